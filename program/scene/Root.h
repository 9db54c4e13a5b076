#pragma once
// The engine's root: owns the timer, the render queue, the render system, the
// buffer registry, the resource managers and the frame statistics, publishes
// each through its global pointer, and runs the frame.
#include "platform/util/HashMap.h"
#include "program/scene/FontManager.h"
#include "program/scene/FrameTime.h"
#include "program/scene/HardwareBuffer.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/MeshManager.h"
#include "program/scene/OverlayManager.h"
#include "program/scene/RenderQueue.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/Tessellator.h"
#include "program/scene/TextureManager.h"
#include "program/scene/Timer.h"

#include <cstdint>

namespace dx {

class SceneManager;

class Root {
public:
    Root();
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;
    ~Root();

    // False when a listener vetoed the frame or refused its end.
    bool RenderOneFrame();
    void AddFrameListener(FrameListener* listener);
    void RemoveFrameListener(FrameListener* listener);
    void ResetFrameStatistics();

    uint32_t GetFrameCount() const { return m_nFrameCount; }
    SceneManager* GetFirstSceneManager() const { return m_pFirstSceneManager; }
    int32_t GetSceneManagerCount() const { return m_nSceneManagers; }

    // [ms]; the interval between frames is averaged over it.
    uint32_t m_nAveragingWindow = 0;

private:
    friend class SceneManager;

    struct ListenerHash {
        uint64_t operator()(FrameListener* l) const noexcept
        {
            return uint32_t(uint32_t(reinterpret_cast<uintptr_t>(l)) * 2654435767u);
        }
    };
    // Publishes the frame time while it lives.
    struct PublishedFrameTime : FrameTime {
        PublishedFrameTime() { g_pFrameTime = this; }
        ~PublishedFrameTime() { g_pFrameTime = nullptr; }
    };

    bool FrameStarted();
    bool FrameEnded();
    uint32_t Stamp();

    Timer m_Timer;
    RenderQueue m_RenderQueue;
    RenderSystem m_RenderSystem;
    HardwareBufferManager m_HardwareBuffers;
    ResourceGroupManager m_ResourceGroups;
    MaterialManager m_Materials;
    TextureManager m_Textures;
    FontManager m_Fonts;
    MeshManager m_Meshes;
    PublishedFrameTime m_FrameTime;
    OverlayManager m_Overlays;
    Tessellator m_Tessellator;
    FrameTimeRing m_StartRing, m_EndRing, m_EventRing;
    uint32_t m_nFrameCount = 0;
    util::HashMap<FrameListener*, char, ListenerHash> m_Listeners;
    SceneManager* m_pFirstSceneManager = nullptr;
    int32_t m_nSceneManagers = 0;
};

} // namespace dx

extern dx::Root* g_pRoot;
