/*
 * Works out frame times, the playback range, the print picture's size and the refresh rate from
 * plain numbers; only RefreshRateMeter keeps state between calls.
 */
#include "program/windows/view3d/3DWindowLoop.h"

#include <algorithm>
#include <cstdio>

double AdvanceAnimTime(double tAnim, double speed, double dt, double tStart, double tEnd)
{
    tAnim += speed * dt;
    // The overshoot is dropped: in a range of 0 to 10, a step to 10.1 gives 0, not 0.1. A time
    // equal to tEnd is still shown.
    return tAnim > tEnd ? tStart : tAnim;
}

void PlaybackRange(double t0, double t1, double tMin, double tMax, double& tStart, double& tEnd)
{
    // Ranges that do not overlap give tStart above tEnd.
    tStart = std::max(tMin, t0);
    tEnd = std::min(t1, tMax);
}

void PrintPictureSize(int w, int h, uint32_t maxTextureWidth, uint32_t maxTextureHeight, int& pw, int& ph)
{
    pw = ph = 0;
    if (w < 1 || h < 1) return;
    const double mw = std::clamp<uint32_t>(maxTextureWidth, 1, 2048);
    const double mh = std::clamp<uint32_t>(maxTextureHeight, 1, 2048);
    // One divisor for both sides keeps the shape, and 1.0 as its least value prevents enlarging.
    // With 4096 textures, 4000 × 3000 gives 1.953 and so 2048 × 1536.
    const double s = std::max({w / mw, h / mh, 1.0});
    pw = int(w / s);
    ph = int(h / s);
}

bool RefreshRateMeter::AddRefresh(double duration, bool playing)
{
    // A clock that did not move gives no rate.
    if (!(duration > 0)) return false;
    double rate = m_dRate;
    if (!playing) {
        rate = 1.0 / duration;
        // Playback averages only its own refreshes.
        m_dSum = 0;
        m_nCount = 0;
    } else {
        m_dSum += duration;
        // Until the 60th refresh the old rate stands; 60 refreshes in 1.2 s then give 50.
        if (++m_nCount >= 60) {
            rate = 60.0 / m_dSum;
            m_dSum = 0;
            m_nCount = 0;
        }
    }
    if (rate == m_dRate) return false;
    m_dRate = rate;
    return true;
}

std::wstring RefreshRateText(double rate)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "** 3D Refresh: %.1lf ms, %.1lf fps", 1000.0 / rate, rate);
    return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}
