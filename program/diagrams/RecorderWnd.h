#pragma once
// The recorder window without its window: the selected vehicle, the copy of
// its recording into the stored motion, and the stacked diagrams of its
// samples drawn on any drawing context. The window in ui/ derives from it.
#include "zeichna/render/DrawContextGDI.h"

#include <cstdint>

class CCar;
class CDC;

// What the copy asks of the main frame. Headless code cannot reach the frame;
// the application installs a link that does. Without one there is no frame.
class RecorderFrameLink {
public:
    virtual ~RecorderFrameLink() = default;
    virtual bool HasMainFrame() { return false; }
    virtual void SetTimeSlider(double t) { (void)t; }
    virtual void GotoTime(int scrollCode, bool redraw) { (void)scrollCode, (void)redraw; }
    virtual void Invalidate(bool erase) { (void)erase; }
};

RecorderFrameLink& RecorderFrame();
// Installs a link (not owned); null restores the one without a frame.
void SetRecorderFrameLink(RecorderFrameLink* link);

class CUDSWndCore {
public:
    CUDSWndCore() = default;
    virtual ~CUDSWndCore() = default;
    CUDSWndCore(const CUDSWndCore&) = delete;
    CUDSWndCore& operator=(const CUDSWndCore&) = delete;

    // The selected vehicle, or null when m_nCar names none in use (a removed
    // vehicle leaves a stale index behind).
    CCar* SelectedCar() const;

    // Command 7030: asks, then makes the selected vehicle's recording its
    // stored motion, placed at the start pose the vehicle had.
    void CopyToSimulation();

    // Every diagram switched on, stacked in rect of the dc.
    void DrawDiagrams(CDC* dc, const RECT& rect);
    // The ranges drawn and the full ranges from the selected vehicle's
    // samples; channels whose values are constant lose their column.
    void CalcRanges();
    // Maps the world rectangle onto the strip's plot area, which rect
    // becomes; returns the font height.
    int SetupStrip(CDC* dc, RECT& rect, double xMin, double xMax, double yMin, double yMax);
    void DrawAxes(CDC* dc, int fontHeight, double xMin, double xMax, double yMin, double yMax, double divisor,
                  uint32_t xTitle, uint32_t yTitle);
    void DrawCurves(CDC* dc, int fontHeight, double xMin, double xMax, double yMin, double yMax, int kind);
    // The displayed quantity code of sample i at time t, averaged over
    // m_nSmooth samples; 0 for an unknown code.
    float GetSmoothedValue(const CCar& car, int code, int i, double t) const;
    void DrawStartMarker(double xMin, double xMax, double yMin, double yMax, double startTime);

    // The last sample before the start time, or the first.
    int StartSample(const CCar& car) const;

    struct Range {
        double min = 0, max = 0;
    };
    // The diagram kinds, top to bottom.
    enum Kind { kAcc, kPhi, kVel, kDist, kBfeld1, kBfeld2, kStatus, kKinds };

    int m_nCar = -1;
    int m_bShowAcc = 1, m_bShowPhi = 1, m_bShowVel = 1, m_bShowDist = 1, m_bShowBfeld1 = 1, m_bShowBfeld2 = 1,
        m_bShowStatus = 1;
    int m_bGrid = 1;
    // World units: time s x 500; accelerations m/s² x 100; angle degrees;
    // velocities display unit x 100; distances m x 10.
    Range m_rngTime, m_rngAcc, m_rngPhi, m_rngVel, m_rngBfeld1, m_rngBfeld2, m_rngDist;
    Range m_rngZoomY;
    Range m_rngVxc, m_rngSx, m_rngVyc, m_rngSy;
    Range m_rngStatus;
    // As last computed; zooming leaves them.
    Range m_fullTime, m_fullAcc, m_fullPhi, m_fullVel, m_fullBfeld1, m_fullBfeld2, m_fullDist, m_fullStatus;
    RECT m_rcStrip[kKinds] = {};
    int m_nStrips = 0;
    int m_nSmooth = 1;
    RECT m_rcPlot = {};
    Zeichna::DrawContextGDI m_dc;
    // What the diagrams draw on; m_dc unless a test records instead.
    Zeichna::DrawContext* m_pDraw = &m_dc;

private:
    int Shown(int kind) const;
};
