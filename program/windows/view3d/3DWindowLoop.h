#pragma once
// The arithmetic of the 3D window's frame loop that needs no window: the
// animation time of a frame and the refresh rate the status bar shows.
#include <cstdint>
#include <string>

// The animation time after a frame: it advances by speed × dt and starts
// again at tStart once it has passed tEnd, so the playback repeats.
double AdvanceAnimTime(double tAnim, double speed, double dt, double tStart, double tEnd);

// The playback range: the stored results' range t0..t1 narrowed to the
// 3D options' window tMin..tMax.
void PlaybackRange(double t0, double t1, double tMin, double tMax, double& tStart, double& tEnd);

// The size of the picture a print of w × h pixels renders off-screen: at most
// the device's texture size and 2048 a side, the page's shape kept; the print
// stretches it to the page. 0 × 0 for an empty page.
void PrintPictureSize(int w, int h, uint32_t maxTextureWidth, uint32_t maxTextureHeight, int& pw, int& ph);

// The refresh rate of the 3D view: each single refresh while idle, the mean
// of 60 refreshes while playing.
class RefreshRateMeter {
public:
    // One refresh of duration seconds; true when the rate to show changed.
    bool AddRefresh(double duration, bool playing);
    // The next refresh is shown whatever its rate.
    void Reset() { m_dRate = 0; }
    double Rate() const { return m_dRate; }

private:
    double m_dSum = 0; // [s]
    int32_t m_nCount = 0;
    double m_dRate = 0; // [1/s], the rate shown last
};

// "** 3D Refresh: %.1lf ms, %.1lf fps" for the rate.
std::wstring RefreshRateText(double rate);
