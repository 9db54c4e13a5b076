#pragma once
// The arithmetic of the 3D window's frame loop that needs no window: the
// animation time of a frame and the refresh rate the status bar shows.
#include <cstdint>
#include <string>

// The animation time after a frame: it advances by speed × dt and starts
// again at tStart once it has passed tEnd, so the playback repeats.
double AdvanceAnimTime(double tAnim, double speed, double dt, double tStart, double tEnd);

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
    double m_dSum = 0;  // [s]
    int32_t m_nCount = 0;
    double m_dRate = 0; // [1/s], the rate shown last
};

// "** 3D Refresh: %.1lf ms, %.1lf fps" for the rate.
std::wstring RefreshRateText(double rate);
