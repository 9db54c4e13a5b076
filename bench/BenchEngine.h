#pragma once
// The scene engine as the 3D window has it, on the recording device or on the
// OpenGL drawing device, made and torn down in the root's order. A bench that
// leaves engine objects of its own releases them in its destructor, which
// runs first.
#include "platform/d3d/GLDevice.h"
#include "platform/d3d/RecordingDevice.h"
#include "platform/fw/MessageService.h"
#include "program/scene/AdapterList.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/HardwareBuffer.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/MeshManager.h"
#include "program/scene/Pass.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/TextureManager.h"

#include <optional>

enum class BenchDevice { Recording, OpenGL };

struct BenchEngine {
    std::optional<d3d::ScopedRecordingDirect3D> recording;
    std::optional<d3d::ScopedGLDirect3D> gl;
    fw::ScopedRecordingMessages messages;
    dx::AdapterList list;
    std::optional<dx::HardwareBufferManager> registry;
    std::optional<dx::RenderSystem> rs;
    std::optional<dx::ResourceGroupManager> groups;
    std::optional<dx::MaterialManager> materials;
    std::optional<dx::TextureManager> textures;
    std::optional<dx::MeshManager> meshes;
    bool ready = false;

    explicit BenchEngine(BenchDevice device = BenchDevice::Recording)
    {
        if (device == BenchDevice::OpenGL)
            gl.emplace();
        else
            recording.emplace();
        ready = dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL);
        if (!ready) return;
        registry.emplace();
        dx::g_pHardwareBuffers = &*registry;
        rs.emplace();
        groups.emplace();
        materials.emplace();
        textures.emplace();
        meshes.emplace();
    }
    ~BenchEngine()
    {
        meshes.reset();
        textures.reset();
        materials.reset();
        groups.reset();
        dx::ProcessPendingPasses();
        rs.reset();
        registry.reset();
        dx::g_pHardwareBuffers = nullptr;
        if (ready) dx::ReleaseDirect3D(list);
    }
};
