#pragma once
// The program's device made as at start-up, on a recording factory, with the
// registry of hardware buffers and a render system; released however the
// test ends.
#include "platform/d3d/RecordingDevice.h"
#include "platform/fw/MessageService.h"
#include "program/scene/AdapterList.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/HardwareBuffer.h"
#include "program/scene/RenderSystem.h"

#include <gtest/gtest.h>

#include <memory>

namespace test_scene {

struct DeviceFixture : ::testing::Test {
    DeviceFixture()
    {
        if (!dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL)) ADD_FAILURE() << "no device";
        dx::g_pHardwareBuffers = &registry;
        renderSystem = std::make_unique<dx::RenderSystem>();
    }
    ~DeviceFixture() override
    {
        renderSystem.reset();
        dx::g_pHardwareBuffers = nullptr;
        dx::ReleaseDirect3D(list);
    }
    static d3d::RecordingConfig& Config() { return d3d::ScopedRecordingDirect3D::Config(); }
    d3d::RecordingDevice* Device() const { return d3d::ScopedRecordingDirect3D::Last()->LastDevice(); }
    d3d::RecordingDirect3D* Factory() const { return d3d::ScopedRecordingDirect3D::Last(); }

    d3d::ScopedRecordingDirect3D scope;
    fw::ScopedRecordingMessages messages;
    dx::AdapterList list;
    dx::HardwareBufferManager registry;
    std::unique_ptr<dx::RenderSystem> renderSystem;
};

} // namespace test_scene
