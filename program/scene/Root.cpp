/*
 * Drives a frame from start to end: RenderOneFrame notifies the listeners, updates the render
 * targets and notifies the listeners again. The start and the end are each stamped in
 * milliseconds, and three rings turn the stamps into averaged intervals: start to start, end to
 * end, and over both events. The scaled start interval advances the frame time. A veto at the
 * start skips both the drawing and FrameEnded.
 */
#include "program/scene/Root.h"

#include "program/scene/EngineTextFactory.h"

#include <vector>

dx::Root* g_pRoot = nullptr;
dx::FrameTime* g_pFrameTime = nullptr;

namespace dx {

// Drops the oldest stamp when full, then those outside the window while more than two remain, and
// returns the mean interval in seconds. Stamps 1000, 1016 and 1036 with a window of 100 give 36 /
// (2 * 1000) = 0.018; a window of 0 keeps the last two and gives 0.02. A first stamp gives 0.
double FrameTimeRing::Push(uint32_t stamp, uint32_t window)
{
    if (m_nCount == kCapacity) {
        m_nOldest = (m_nOldest + 1) % kCapacity;
        m_nCount = kCapacity - 1;
    }
    m_pStamps[m_nNext] = stamp;
    m_nNext = (m_nNext + 1) % kCapacity;
    ++m_nCount;
    if (m_nCount < 2) return 0.0;
    while (m_nCount > 2 && stamp - m_pStamps[m_nOldest] > window) {
        m_nOldest = (m_nOldest + 1) % kCapacity;
        --m_nCount;
    }
    const uint32_t span = stamp - m_pStamps[m_nOldest];
    return double(span) / (double(m_nCount - 1) * 1000.0);
}

Root::Root()
{
    m_RenderSystem.SetRenderQueue(&m_RenderQueue);
    m_ResourceGroups.SetRenderQueue(&m_RenderQueue);
    m_Timer.Reset();
    SetSceneTextFactory(&TheEngineTextFactory());
    g_pRoot = this;
}

Root::~Root()
{
    if (GetSceneTextFactory() == &TheEngineTextFactory()) SetSceneTextFactory(nullptr);
    g_pRoot = nullptr;
}

uint32_t Root::Stamp()
{
    return uint32_t(m_Timer.GetTicks() * 1000 / m_Timer.GetFrequency());
}

bool Root::RenderOneFrame()
{
    if (!FrameStarted()) return false;
    m_RenderSystem.UpdateAllRenderTargets();
    return FrameEnded();
}

bool Root::FrameStarted()
{
    // The frame is counted and its time added even when a listener then vetoes it.
    ++m_nFrameCount;
    const uint32_t stamp = Stamp();
    FrameEvent event;
    event.m_dTimeSinceLastEvent = m_EventRing.Push(stamp, m_nAveragingWindow);
    event.m_dTimeSinceLastFrame = m_StartRing.Push(stamp, m_nAveragingWindow);
    m_FrameTime.m_dLastFrameTime = event.m_dTimeSinceLastFrame * m_FrameTime.m_dTimeScale;
    m_FrameTime.m_dTotalTime += m_FrameTime.m_dLastFrameTime;

    auto it = m_Listeners.begin();
    // The listeners already started hear of the end, last first.
    auto endBefore = [&] {
        while (it != m_Listeners.begin()) {
            --it;
            it->key->OnFrameEnded(event);
        }
    };
    try {
        for (; it != m_Listeners.end(); ++it)
            if (!it->key->OnFrameStarted(event)) {
                endBefore();
                return false;
            }
    } catch (...) {
        endBefore();
        throw;
    }
    return true;
}

bool Root::FrameEnded()
{
    const uint32_t stamp = Stamp();
    FrameEvent event;
    event.m_dTimeSinceLastEvent = m_EventRing.Push(stamp, m_nAveragingWindow);
    event.m_dTimeSinceLastFrame = m_EndRing.Push(stamp, m_nAveragingWindow);
    bool all = true;
    for (auto it = m_Listeners.end(); it != m_Listeners.begin();) {
        --it;
        if (!it->key->OnFrameEnded(event)) all = false;
    }
    return all;
}

void Root::AddFrameListener(FrameListener* listener)
{
    m_Listeners.Insert(listener, char(0));
}

void Root::RemoveFrameListener(FrameListener* listener)
{
    m_Listeners.Erase(listener);
}

void Root::ResetFrameStatistics()
{
    m_StartRing.Reset();
    m_EndRing.Reset();
    m_EventRing.Reset();
}

} // namespace dx
