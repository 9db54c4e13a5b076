#pragma once
// The recorder window without its window: the selected vehicle, the copy of
// its recording into the stored motion, and the stacked diagrams of its
// samples drawn on any drawing context. The window in ui/ derives from it.
#include "zeichna/render/DrawContextGDI.h"

#include <cstdint>
#include <string>
#include <vector>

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
    // The menu commands.
    enum : int {
        ID_HIDE = 210,
        ID_SHOW_FED = 211,
        ID_ACC = 212,
        ID_PHI = 213,
        ID_VEL = 214,
        ID_DIST = 2141,
        ID_BFELD1 = 215,
        ID_BFELD2 = 216,
        ID_STATUS = 217,
        ID_ALL_OFF = 218,
        ID_READOUT = 220,
        ID_START_TIME = 221,
        ID_ZOOM_RECT = 223,
        ID_ZOOM_TIME = 2231,
        ID_ZOOM_VALUES = 2232,
        ID_RESET_VIEW = 224,
        ID_GRID = 225,
        ID_MEAN = 226,
        ID_NOTHING = 227,
        ID_SMOOTH1 = 228,
        ID_SMOOTH3 = 229,
        ID_SMOOTH5 = 230,
        ID_SMOOTH7 = 231,
        ID_OFFSETS = 378,
        ID_COPY = 7030,
        ID_PRINT = 32814,
        ID_PREVIEW = 32800,
    };

    // Registers itself as the recorder window of the program and of the
    // dialogs that act on its vehicle; the last one made is the one reached.
    CUDSWndCore();
    virtual ~CUDSWndCore();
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

    // The diagram items of the kinds, top to bottom.
    static constexpr int kDiagramItems[kKinds] = {ID_ACC, ID_PHI, ID_VEL, ID_DIST, ID_BFELD1, ID_BFELD2, ID_STATUS};

    // The vehicle list's current vehicle, and a recorder file just read:
    // the ranges, the diagram items and the title follow it.
    virtual void OnCurrentCarChanged(int car);
    // Grays the diagram items and switches their diagrams off, then enables
    // those the selected vehicle's channels feed.
    void UpdateDiagramMenu();
    // A new or opened project: every vehicle's recorder values reset, the
    // accelerations alone shown, every mode off.
    void Reset();

    // A command of the table that needs no window of its own; false for the
    // others.
    bool OnCommand(int id);
    // The commands OnCommand carries out.
    static std::vector<int> HandledCommands();
    bool IsCommandEnabled(int id) const;
    bool IsCommandChecked(int id) const;
    // The start-time dialog's Cancel.
    void ClearStartTimeFlags() { m_bStartTimeMode = m_bStartTimeDrag = 0; }

    // The mouse in client pixels; nothing without a selected vehicle.
    void OnLeftDown(POINT pt);
    void OnMouseMove(POINT pt);
    void OnLeftUp(POINT pt);
    // The status-bar texts of the readout at t and of the mean over t0..t1
    // (numbers in the C locale); empty without a vehicle.
    std::wstring ReadoutText(double t) const;
    std::wstring MeanText(double t0, double t1) const;
    // The corrected values of a vehicle as a text table; 1 when written, 0
    // when the file cannot be created.
    int ExportText(int car, const std::wstring& path) const;

    // World x of a client pixel column; time is x / 500 in every strip.
    double WorldX(int px) const;
    // World y of a pixel row in a strip's plot area.
    double WorldY(int kind, int py) const;

    int m_bFirstShow = 1;
    int m_bReadout = 0, m_bReadoutDrag = 0;
    int m_nZoomMode = 0, m_nZoomDrag = 0;
    int m_bMean = 0, m_bMeanDrag = 0;
    int m_bStartTimeMode = 0, m_bStartTimeDrag = 0;
    int m_nZoomStrip = -1;
    POINT m_ptLast = {}, m_ptDown = {};
    float m_vCursor[2] = {}, m_vDown[2] = {};
    int m_bMeanFirst = 0;
    float m_fMeanX0 = 0;
    // The plot area of each strip as last drawn.
    RECT m_rcPlotOf[kKinds] = {};
    bool m_bItemEnabled[kKinds] = {true, true, true, true, true, true, true};

protected:
    // What the window does; headless nothing.
    virtual void Repaint() {}
    virtual void SetCaption(const std::wstring& text) { (void)text; }
    virtual void ShowStatusText(const std::wstring& text) { (void)text; }
    // Opens or closes the start-time dialog, and shows the start time in it.
    virtual void ShowStartTimeDialog(bool open) { (void)open; }
    virtual void ShowStartTime() {}
    // The cursor "SHOWMARK" or the arrow; the mouse captured (held inside
    // plot while confine) or let go.
    virtual void SetMarkCursor(bool mark) { (void)mark; }
    virtual void HoldMouse(bool confine) { (void)confine; }
    virtual void LetMouseGo() {}
    // Inverting feedback: drawn twice, it is gone.
    virtual void InvertVLine(int x, int top, int bottom) { (void)x, (void)top, (void)bottom; }
    virtual void InvertHLine(int y, int left, int right) { (void)y, (void)left, (void)right; }
    virtual void InvertRect(POINT a, POINT b) { (void)a, (void)b; }
    // The height the vertical lines run over.
    virtual int LineBottom() const { return m_rcPlot.bottom; }

private:
    int Shown(int kind) const;
    int& ShowSwitch(int kind);
    void SetModes(int readout, int zoom, int mean, int startTime);
    void ZoomRelease();
    class DialogLink;
    DialogLink* m_pDialogLink;
};

// The recorder window while one exists; null otherwise.
CUDSWndCore* RecorderWindow();
