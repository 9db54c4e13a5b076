#pragma once
// The engine as the 3D window makes it, in the order the root makes it, on
// the recording device, with the managers that vehicle meshes and models are
// made in.
#include "program/scene/MaterialManager.h"
#include "program/scene/MeshManager.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/TextureManager.h"
#include "tests/program/scene/DeviceFixture.h"

struct VehicleEngine {
    VehicleEngine()
    {
        if (!dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL)) ADD_FAILURE() << "no device";
        dx::g_pHardwareBuffers = &registry;
        renderSystem = std::make_unique<dx::RenderSystem>();
    }
    ~VehicleEngine()
    {
        renderSystem.reset();
        dx::g_pHardwareBuffers = nullptr;
        dx::ReleaseDirect3D(list);
    }
    d3d::ScopedRecordingDirect3D scope;
    fw::ScopedRecordingMessages messages;
    dx::AdapterList list;
    dx::HardwareBufferManager registry;
    std::unique_ptr<dx::RenderSystem> renderSystem;
    dx::ResourceGroupManager groups;
    dx::MaterialManager materials;
    dx::TextureManager textures;
    dx::MeshManager meshes;
};
