#pragma once
// The times a frame passes on: the smoothed interval between frames, from
// rings of millisecond stamps, and the scaled time of the animation.
#include <cstdint>
#include <memory>

namespace dx {

class FrameTimeRing {
public:
    static constexpr uint32_t kCapacity = 100;

    FrameTimeRing() : m_pStamps(std::make_unique<uint32_t[]>(kCapacity)) {}
    // The mean interval in seconds between the stamps kept within the window
    // [ms] of the newest, at least one interval and at most 99.
    double Push(uint32_t stamp, uint32_t window);
    void Reset() { m_nCount = m_nOldest = m_nNext = 0; }
    uint32_t GetCount() const { return m_nCount; }

private:
    uint32_t m_nCount = 0;
    std::unique_ptr<uint32_t[]> m_pStamps;
    uint32_t m_nOldest = 0;
    uint32_t m_nNext = 0;
};

struct FrameTime {
    double m_dLastFrameTime = 0.0; // scaled [s]
    double m_dTimeScale = 1.0;
    double m_dTotalTime = 0.0; // scaled, accumulated [s]
};

struct FrameEvent {
    double m_dTimeSinceLastEvent = 0.0; // [s]
    double m_dTimeSinceLastFrame = 0.0; // [s]
};

class FrameListener {
public:
    virtual ~FrameListener() = default;
    // False vetoes the frame.
    virtual bool OnFrameStarted(const FrameEvent& event) = 0;
    virtual bool OnFrameEnded(const FrameEvent& event) = 0;
};

} // namespace dx

extern dx::FrameTime* g_pFrameTime;
