// The recorder window's commands, modes, mouse and text export, without the
// window: the window in ui/ draws the feedback and shows the texts.
#include "kzvlib/CLocaleText.h"
#include "platform/fw/File.h"
#include "platform/fw/MessageService.h"
#include "platform/tensa/Units.h"
#include "program/core/AppHelpers.h"
#include "program/project/diagrams/RecorderWnd.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicledata/UdsDialogValues.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr double kTimeScale = 500.0; // world units per second
using Tensa::kRadToDeg;
// A zoom narrower than this share of the full range keeps the range.
constexpr double kMinZoomShare = 0.01;

const wchar_t* const kMeanQuestion = L"Mittelwert als Korrekturen \u00fcbernehmen ?";

CUDSWndCore* g_pRecorderWindow = nullptr;

// Each byte becomes one wide character, which holds for the plain ASCII text that the formats here
// produce.
std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

// The right and bottom edges lie outside, so two strips sharing an edge never both claim a pixel.
// A zeroed rectangle, as before the first drawing, holds no point.
bool Inside(const RECT& r, POINT p)
{
    return r.right > r.left && p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

struct Values {
    double al = 0, aq = 0, phi = 0, v = 0, vxint = 0, vyint = 0, sv = 0, sx = 0, sy = 0;
};

// With dt 0 the callers take the result as the state at t. With any other dt they take the
// integrals as the gain from t to t + dt, and dt is negative when a drag ran to the left.
Values Get(const CCar& car, double t, double dt)
{
    Values o;
    car.UdsGetData(t, dt, &o.al, &o.aq, &o.phi, &o.v, &o.vxint, &o.vyint, &o.sv, &o.sx, &o.sy);
    return o;
}

// vxint and vyint at the start time, less the corrections times it: what
// the shown velocities count from.
void StartVelocities(const CCar& car, double& cvx, double& cvy)
{
    const double start = car.m_dUdsStartTime;
    // With an offset of 0.5, a start at 2 s and vxint 3 there, cvx is 3 - 0.5 * 2 = 2. A reading
    // of vxint 7 at 4 s then counts as 7 - 4 * 0.5 - 2 = 3 m/s, and the start itself as 0.
    const Values s = Get(car, start, 0.0);
    cvx = s.vxint - car.m_dUdsAlOffset * start;
    cvy = s.vyint - car.m_dUdsAqOffset * start;
}

} // namespace

// What the start-time and correction dialogs ask of the window.
class CUDSWndCore::DialogLink : public UdsWindowLink {
public:
    explicit DialogLink(CUDSWndCore& owner) : m_owner(owner) {}
    virtual ~DialogLink() = default;
    // Gives the dialogs -1 instead of a stale m_nCar, so they get an index only while it names a
    // vehicle in use.
    int SelectedCar() const override { return m_owner.SelectedCar() ? m_owner.m_nCar : -1; }
    void Redraw() override { m_owner.Repaint(); }
    void ClearStartTimeFlags() override { m_owner.ClearStartTimeFlags(); }

private:
    CUDSWndCore& m_owner;
};

CUDSWndCore::CUDSWndCore() : m_pDialogLink(new DialogLink(*this))
{
    g_pRecorderWindow = this;
    g_pUDSWnd = m_pDialogLink;
}

CUDSWndCore::~CUDSWndCore()
{
    // Each global is cleared only if it still points here, so destroying an older window leaves a
    // newer one registered. This comes before the delete, or g_pUDSWnd would be left pointing at a
    // freed link.
    if (g_pRecorderWindow == this) g_pRecorderWindow = nullptr;
    if (g_pUDSWnd == m_pDialogLink) g_pUDSWnd = nullptr;
    delete m_pDialogLink;
}

CUDSWndCore* RecorderWindow()
{
    return g_pRecorderWindow;
}

// The table follows the order of Kind and must change with it. The kind is not checked, so it has
// to lie in 0..kKinds - 1; the reference returned lets callers set or toggle the switch.
int& CUDSWndCore::ShowSwitch(int kind)
{
    int* const switches[kKinds] = {&m_bShowAcc,    &m_bShowPhi,    &m_bShowVel,   &m_bShowDist,
                                   &m_bShowBfeld1, &m_bShowBfeld2, &m_bShowStatus};
    return *switches[kind];
}

void CUDSWndCore::OnCurrentCarChanged(int car)
{
    // The index has to be stored first, since the calls below work on the selected vehicle. If it
    // names none, the caption stays as it was.
    m_nCar = car;
    CalcRanges();
    UpdateDiagramMenu();
    if (const CCar* selected = SelectedCar()) SetCaption(L"UDS (" + selected->GetBoxName() + L")");
    Repaint();
}

void CUDSWndCore::UpdateDiagramMenu()
{
    for (int kind = 0; kind < kKinds; ++kind) {
        m_bItemEnabled[kind] = false;
        ShowSwitch(kind) = 0;
    }
    const CCar* car = SelectedCar();
    if (!car) return;
    auto has = [car](int channel) { return car->m_nUdsChannel[channel] >= 0; };
    // One acceleration channel is enough, because the velocity and distance integrals follow from
    // it. Only this case switches diagrams on: with just channels 3 and 4, the angle, velocity and
    // distance items are enabled but nothing is shown yet.
    if (has(1) || has(2)) {
        m_bItemEnabled[kAcc] = m_bItemEnabled[kVel] = m_bItemEnabled[kDist] = true;
        m_bShowAcc = m_bShowVel = 1;
    }
    if (has(3)) m_bItemEnabled[kPhi] = true;
    if (has(4)) m_bItemEnabled[kVel] = m_bItemEnabled[kDist] = true;
    if (has(5)) m_bItemEnabled[kBfeld1] = true;
    if (has(6)) m_bItemEnabled[kBfeld2] = true;
    if (has(7)) m_bItemEnabled[kStatus] = true;
}

void CUDSWndCore::Reset()
{
    for (CCar& car : g_Cars) car.InitUdsData();
    for (int kind = 0; kind < kKinds; ++kind) ShowSwitch(kind) = kind == kAcc ? 1 : 0;
    // Going through SetModes also closes a start-time dialog that is still open. The drag flags
    // are cleared separately, as SetModes does not touch them.
    SetModes(0, 0, 0, 0);
    m_bReadoutDrag = m_nZoomDrag = m_bMeanDrag = m_bStartTimeDrag = 0;
    Repaint();
}

// All four modes are set in one call, and the callers pass at most one that is not 0, which keeps
// the modes exclusive. The members change before the dialog is opened or closed, so code run from
// there already finds the new state.
void CUDSWndCore::SetModes(int readout, int zoom, int mean, int startTime)
{
    const int wasStartTime = m_bStartTimeMode;
    m_bReadout = readout;
    m_nZoomMode = zoom;
    m_bMean = mean;
    m_bStartTimeMode = startTime;
    // The start-time dialog is open exactly while its mode is on.
    if (wasStartTime != startTime) ShowStartTimeDialog(startTime != 0);
}

// Has to be kept in step with the switch in OnCommand by hand. Ids that OnCommand answers with
// false, such as ID_HIDE, ID_OFFSETS and ID_PRINT, are left out.
std::vector<int> CUDSWndCore::HandledCommands()
{
    std::vector<int> ids(std::begin(kDiagramItems), std::end(kDiagramItems));
    ids.insert(ids.end(),
               {ID_SHOW_FED, ID_ALL_OFF, ID_READOUT, ID_START_TIME, ID_ZOOM_RECT, ID_ZOOM_TIME, ID_ZOOM_VALUES, ID_MEAN,
                ID_RESET_VIEW, ID_GRID, ID_NOTHING, ID_SMOOTH1, ID_SMOOTH3, ID_SMOOTH5, ID_SMOOTH7, ID_COPY});
    return ids;
}

// A command that changes the view leaves the switch with break and shares the one Repaint at the
// end. ID_NOTHING and ID_COPY return early; CopyToSimulation asks the frame for the redraw itself.
bool CUDSWndCore::OnCommand(int id)
{
    for (int kind = 0; kind < kKinds; ++kind)
        if (id == kDiagramItems[kind]) {
            int& on = ShowSwitch(kind);
            on = !on;
            Repaint();
            return true;
        }
    switch (id) {
    case ID_SHOW_FED:
        // Only adds to what is shown: no diagram is switched off, and distance and both bfeld
        // diagrams keep their state.
        if (const CCar* car = SelectedCar()) {
            if (car->m_nUdsChannel[1] >= 0) m_bShowAcc = m_bShowVel = 1;
            if (car->m_nUdsChannel[3] >= 0) m_bShowPhi = 1;
            if (car->m_nUdsChannel[4] >= 0) m_bShowVel = 1;
            if (car->m_nUdsChannel[7] >= 0) m_bShowStatus = 1;
        }
        break;
    case ID_ALL_OFF:
        for (int kind = 0; kind < kKinds; ++kind) ShowSwitch(kind) = 0;
        break;
    // Choosing the active mode again ends it; choosing another starts that one and ends the rest.
    case ID_READOUT: SetModes(!m_bReadout, 0, 0, 0); break;
    case ID_START_TIME: SetModes(0, 0, 0, !m_bStartTimeMode); break;
    case ID_ZOOM_RECT:
    case ID_ZOOM_TIME:
    case ID_ZOOM_VALUES: {
        // The numbers 1, 2 and 3 are what m_nZoomMode and m_nZoomDrag are compared with elsewhere.
        // Choosing the time zoom in mode 1 gives 2, and choosing it again gives 0.
        const int mode = id == ID_ZOOM_RECT ? 1 : id == ID_ZOOM_TIME ? 2 : 3;
        SetModes(0, m_nZoomMode == mode ? 0 : mode, 0, 0);
        break;
    }
    case ID_MEAN: SetModes(0, 0, !m_bMean, 0); break;
    case ID_RESET_VIEW:
        // Must run before the copies, because it computes the full ranges they take over.
        CalcRanges();
        m_rngTime = m_fullTime, m_rngAcc = m_fullAcc, m_rngPhi = m_fullPhi, m_rngVel = m_fullVel;
        m_rngDist = m_fullDist;
        break;
    case ID_GRID: m_bGrid = !m_bGrid; break;
    case ID_NOTHING: return true;
    case ID_SMOOTH1: m_nSmooth = 1; break;
    case ID_SMOOTH3: m_nSmooth = 3; break;
    case ID_SMOOTH5: m_nSmooth = 5; break;
    case ID_SMOOTH7: m_nSmooth = 7; break;
    case ID_COPY:
        if (SelectedCar()) CopyToSimulation();
        return true;
    default: return false;
    }
    Repaint();
    return true;
}

bool CUDSWndCore::IsCommandEnabled(int id) const
{
    for (int kind = 0; kind < kKinds; ++kind)
        if (id == kDiagramItems[kind]) return m_bItemEnabled[kind];
    // Besides the diagram items only the copy needs a vehicle. Every other id counts as enabled,
    // even one that OnCommand does not handle.
    return id != ID_COPY || SelectedCar() != nullptr;
}

bool CUDSWndCore::IsCommandChecked(int id) const
{
    for (int kind = 0; kind < kKinds; ++kind)
        if (id == kDiagramItems[kind]) return Shown(kind) != 0;
    switch (id) {
    case ID_READOUT: return m_bReadout != 0;
    case ID_ZOOM_RECT: return m_nZoomMode == 1;
    case ID_ZOOM_TIME: return m_nZoomMode == 2;
    case ID_ZOOM_VALUES: return m_nZoomMode == 3;
    case ID_GRID: return m_bGrid != 0;
    case ID_MEAN: return m_bMean != 0;
    case ID_START_TIME: return m_bStartTimeMode != 0;
    case ID_SMOOTH1: return m_nSmooth == 1;
    case ID_SMOOTH3: return m_nSmooth == 3;
    case ID_SMOOTH5: return m_nSmooth == 5;
    case ID_SMOOTH7: return m_nSmooth == 7;
    default: return false;
    }
}

// Linear between the plot's edges: with columns 100..600 showing 0..2500, column 200 gives 500,
// which is one second. Columns outside the plot extrapolate, and a plot without width gives the
// range's left end instead of a division by zero.
double CUDSWndCore::WorldX(int px) const
{
    const RECT& r = m_rcPlot;
    if (r.right <= r.left) return m_rngTime.min;
    return m_rngTime.min + (px - r.left) * (m_rngTime.max - m_rngTime.min) / (r.right - r.left);
}

double CUDSWndCore::WorldY(int kind, int py) const
{
    const Range* ranges[kKinds] = {&m_rngAcc,    &m_rngPhi,    &m_rngVel,   &m_rngDist,
                                   &m_rngBfeld1, &m_rngBfeld2, &m_rngStatus};
    if (kind < 0 || kind >= kKinds) return 0.0;
    const RECT& r = m_rcPlotOf[kind];
    const Range& y = *ranges[kind];
    if (r.bottom <= r.top) return y.min;
    // Pixel rows grow downward, so the top row is the maximum. With rows 50..150 showing
    // -200..300, row 70 gives 300 - 20 * 500 / 100 = 200.
    return y.max - (py - r.top) * (y.max - y.min) / (r.bottom - r.top);
}

// The corrections are applied while formatting: an offset comes off the acceleration directly and,
// times t, off its integral. The recorded values stay uncorrected, so a changed offset takes
// effect at the next reading.
std::wstring CUDSWndCore::ReadoutText(double t) const
{
    const CCar* car = SelectedCar();
    if (!car) return {};
    const double ka = car->m_dUdsAlOffset, kq = car->m_dUdsAqOffset, k = car->m_dUdsSpeedFactor;
    double cvx = 0, cvy = 0;
    StartVelocities(*car, cvx, cvy);
    const Values o = Get(*car, t, 0.0);
    std::string text = KZVLib::FormatC("t=%6.3f   ", t);
    if (m_bShowAcc) text += KZVLib::FormatC("ax=%6.2f ay=%6.2f ", o.al - ka, o.aq - kq);
    if (m_bShowVel)
        text += KZVLib::FormatC("v=%4.1f, vxint=%4.1f, vyint=%4.1f ", o.v * k, (o.vxint - t * ka - cvx) * g_Mps2Vel,
                                (o.vyint - t * kq - cvy) * g_Mps2Vel);
    if (m_bShowPhi) text += KZVLib::FormatC("phi=%5.1f ", o.phi * kRadToDeg);
    return Wide(text);
}

std::wstring CUDSWndCore::MeanText(double t0, double t1) const
{
    const CCar* car = SelectedCar();
    const double dt = t1 - t0;
    // dt is a divisor below, so an empty interval gives no text.
    if (!car || dt == 0.0) return {};
    const double ka = car->m_dUdsAlOffset, kq = car->m_dUdsAqOffset, k = car->m_dUdsSpeedFactor;
    const Values d = Get(*car, t0, dt);
    std::string text = KZVLib::FormatC("t0=%6.3f t1=%6.3f dt=%6.3f   ", t0, t1, dt);
    if (m_bShowAcc) {
        // The gain of an integral divided by its duration is the mean: 6 m/s gained in 2 s is 3
        // m/s², and an offset of 0.5 leaves 2.5. The velocity change is corrected to 6 - 2 * 0.5 =
        // 5 m/s before the conversion.
        text += KZVLib::FormatC("ax=%6.2f ay=%6.2f ", d.vxint / dt - ka, d.vyint / dt - kq);
        text +=
            KZVLib::FormatC("vx=%6.2f vy=%6.2f  ", (d.vxint - dt * ka) * g_Mps2Vel, (d.vyint - dt * kq) * g_Mps2Vel);
        // A constant offset adds half its value times dt squared to the distance, so 0.5 over 2 s
        // takes off 1 m.
        text += KZVLib::FormatC("sx=%6.2f sy=%6.2f  ", d.sx - 0.5 * ka * dt * dt, d.sy - 0.5 * kq * dt * dt);
    }
    if (m_bShowVel) {
        text += KZVLib::FormatC("v=%6.2f ", d.v * k);
        text += KZVLib::FormatC("dis=%6.2f ", d.sv * k);
    }
    return Wide(text);
}

// The active mode decides which drag begins. From then on OnMouseMove and OnLeftUp go by the drag
// flag set here, not by the mode.
void CUDSWndCore::OnLeftDown(POINT pt)
{
    CCar* car = SelectedCar();
    if (!car) return;
    const int bottom = LineBottom();
    m_ptDown = m_ptLast = pt;
    if (m_bStartTimeMode) {
        m_bStartTimeDrag = 1;
        SetMarkCursor(true);
        HoldMouse(false);
        // The next move or the release removes this line by inverting it again at m_ptLast, so
        // m_ptLast must name the column last drawn.
        InvertVLine(pt.x, 0, bottom);
        // Written to the vehicle at once and on every move, which leaves the release nothing to
        // store.
        car->m_dUdsStartTime = WorldX(pt.x) / kTimeScale;
        ShowStartTime();
    } else if (m_bReadout) {
        m_bReadoutDrag = 1;
        SetMarkCursor(true);
        HoldMouse(false);
        InvertVLine(pt.x, 0, bottom);
        m_vCursor[0] = static_cast<float>(WorldX(pt.x));
        m_vCursor[1] = 0;
    } else if (m_bMean) {
        m_bMeanDrag = 1;
        SetMarkCursor(true);
        HoldMouse(false);
        InvertVLine(pt.x, 0, bottom);
        m_fMeanX0 = static_cast<float>(WorldX(pt.x));
        // Stays 1 until the first move and tells the later handlers that only the start line is on
        // the screen.
        m_bMeanFirst = 1;
    } else if (m_nZoomMode) {
        // A press outside the three strips that can be zoomed returns before m_nZoomDrag is set
        // and so starts no drag.
        m_nZoomStrip = -1;
        for (int kind : {kAcc, kVel, kDist})
            if (Shown(kind) && Inside(m_rcStrip[kind], pt)) {
                m_nZoomStrip = kind;
                break;
            }
        if (m_nZoomStrip < 0) return;
        // Indexed by Kind: the null is the angle's place, and the slots after the distance are
        // null as well. The strip found above is one of the three that have a range.
        const Range* drawn[kKinds] = {&m_rngAcc, nullptr, &m_rngVel, &m_rngDist};
        m_rngZoomY = *drawn[m_nZoomStrip];
        const RECT& plot = m_rcPlotOf[m_nZoomStrip];
        // WorldX measures with m_rcPlot and WorldY with m_rcPlotOf, so both must describe the
        // pressed strip before any position is converted.
        m_rcPlot = plot;
        HoldMouse(true);
        // The right edge is exclusive, so in a plot of 100..600 a press at 650 becomes 599. The
        // inner max keeps the upper bound from falling below the lower one in an empty plot, which
        // std::clamp does not allow.
        m_ptDown.x = m_ptLast.x = std::clamp(pt.x, plot.left, std::max(plot.left, plot.right - 1));
        m_ptDown.y = m_ptLast.y = std::clamp(pt.y, plot.top, std::max(plot.top, plot.bottom - 1));
        m_vDown[0] = m_vCursor[0] = static_cast<float>(WorldX(m_ptDown.x));
        m_vDown[1] = m_vCursor[1] = static_cast<float>(WorldY(m_nZoomStrip, m_ptDown.y));
        m_nZoomDrag = m_nZoomMode;
        m_bFirstShow = 1;
        // This line marks the fixed edge of the zoom. As m_bFirstShow is set, the first move does
        // not erase it, and the repaint after the release clears it.
        if (m_nZoomDrag == 2) InvertVLine(m_ptDown.x, plot.top, plot.bottom);
        if (m_nZoomDrag == 3) InvertHLine(m_ptDown.y, plot.left, plot.right);
    }
}

void CUDSWndCore::OnMouseMove(POINT pt)
{
    CCar* car = SelectedCar();
    if (!car) return;
    const int bottom = LineBottom();
    if (m_bStartTimeDrag) {
        InvertVLine(m_ptLast.x, 0, bottom);
        InvertVLine(pt.x, 0, bottom);
        m_ptLast = pt;
        car->m_dUdsStartTime = WorldX(pt.x) / kTimeScale;
        ShowStartTime();
    } else if (m_bReadoutDrag) {
        InvertVLine(m_ptLast.x, 0, bottom);
        InvertVLine(pt.x, 0, bottom);
        m_ptLast = pt;
        m_vCursor[0] = static_cast<float>(WorldX(pt.x));
        ShowStatusText(ReadoutText(m_vCursor[0] / kTimeScale));
    } else if (m_bMeanDrag) {
        // The line where the drag began stays until the release.
        if (!m_bMeanFirst) InvertVLine(m_ptLast.x, 0, bottom);
        InvertVLine(pt.x, 0, bottom);
        m_bMeanFirst = 0;
        m_ptLast = pt;
        const double t0 = m_fMeanX0 / kTimeScale, t1 = WorldX(pt.x) / kTimeScale;
        // Back on the start column the previous text stays, since MeanText would return an empty
        // one.
        if (t1 - t0 != 0.0) ShowStatusText(MeanText(t0, t1));
    } else if (m_nZoomDrag) {
        // The pointer may leave the plot area; its point does not.
        const RECT& plot = m_rcPlotOf[m_nZoomStrip];
        const POINT p{std::clamp(pt.x, plot.left, std::max(plot.left, plot.right - 1)),
                      std::clamp(pt.y, plot.top, std::max(plot.top, plot.bottom - 1))};
        // Calling this twice with the same point removes the feedback, as the rectangle is
        // anchored at m_ptDown. That is why m_ptLast keeps the clamped point and not the raw
        // pointer position.
        auto draw = [&](POINT at) {
            if (m_nZoomDrag == 2)
                InvertVLine(at.x, plot.top, plot.bottom);
            else if (m_nZoomDrag == 3)
                InvertHLine(at.y, plot.left, plot.right);
            else
                InvertRect(m_ptDown, at);
        };
        if (!m_bFirstShow) draw(m_ptLast);
        m_bFirstShow = 0;
        draw(p);
        m_ptLast = p;
        m_vCursor[0] = static_cast<float>(WorldX(p.x));
        m_vCursor[1] = static_cast<float>(WorldY(m_nZoomStrip, p.y));
    }
}

void CUDSWndCore::OnLeftUp(POINT pt)
{
    // Done before any early return, so the mouse is let go even if the vehicle is no longer
    // selected.
    LetMouseGo();
    SetMarkCursor(false);
    CCar* car = SelectedCar();
    if (!car) {
        m_bStartTimeDrag = m_bReadoutDrag = m_bMeanDrag = m_nZoomDrag = 0;
        return;
    }
    const int bottom = LineBottom();
    if (m_bStartTimeDrag) {
        InvertVLine(m_ptLast.x, 0, bottom);
        m_bStartTimeDrag = 0;
        Repaint();
    } else if (m_bReadoutDrag) {
        InvertVLine(m_ptLast.x, 0, bottom);
        m_bReadoutDrag = 0;
    } else if (m_bMeanDrag) {
        if (m_bShowAcc && fw::ShowMessage(kMeanQuestion, fw::MB_YESNO | fw::MB_ICONQUESTION) == fw::IDYES) {
            const double c = (WorldX(pt.x) - m_fMeanX0) / kTimeScale;
            if (c != 0.0) {
                // The gains are taken without the present offsets, so the mean replaces an old
                // correction and does not add to it. A gain of 1 m/s over 4 s sets an offset of
                // 0.25.
                const Values d = Get(*car, m_fMeanX0 / kTimeScale, c);
                car->m_dUdsAlOffset = d.vxint / c;
                car->m_dUdsAqOffset = d.vyint / c;
                Repaint();
            }
        }
        // If the pointer never moved, m_ptLast is still the start point and this one inversion
        // removes the only line.
        InvertVLine(m_ptLast.x, 0, bottom);
        // The start line stays until now once the drag has moved.
        if (!m_bMeanFirst) InvertVLine(m_ptDown.x, 0, bottom);
        m_bMeanDrag = 0;
    } else if (m_nZoomDrag) {
        // Runs the release point through the move handling, so that m_vCursor holds the final
        // corner when ZoomRelease reads it.
        OnMouseMove(pt);
        ZoomRelease();
    }
}

void CUDSWndCore::ZoomRelease()
{
    const int mode = m_nZoomDrag;
    m_nZoomDrag = 0;
    Range* drawn[kKinds] = {&m_rngAcc, nullptr, &m_rngVel, &m_rngDist};
    const Range* full[kKinds] = {&m_fullAcc, nullptr, &m_fullVel, &m_fullDist};
    if (m_nZoomStrip < 0 || !drawn[m_nZoomStrip]) return;
    auto clampX = [this](double x) { return std::clamp(x, m_rngTime.min, std::max(m_rngTime.min, m_rngTime.max)); };
    auto clampY = [this](double y) { return std::clamp(y, m_rngZoomY.min, std::max(m_rngZoomY.min, m_rngZoomY.max)); };
    // The corners were rounded to float on the way, so they are held inside the ranges that were
    // drawn when the zoom began.
    const double x0 = clampX(m_vDown[0]), x1 = clampX(m_vCursor[0]);
    const double y0 = clampY(m_vDown[1]), y1 = clampY(m_vCursor[1]);
    // Mode 3 leaves the time alone and mode 2 the values. The limit is measured against the full
    // range: with 5000 units, or 10 s, a drag narrower than 50 units, or 0.1 s, changes nothing.
    // Both directions are tested separately, so a flat rectangle can still zoom the time.
    if (mode != 3 && std::fabs(x1 - x0) >= kMinZoomShare * (m_fullTime.max - m_fullTime.min))
        m_rngTime = {std::min(x0, x1), std::max(x0, x1)};
    if (mode != 2) {
        m_rngZoomY = {std::min(y0, y1), std::max(y0, y1)};
        const Range& f = *full[m_nZoomStrip];
        if (m_rngZoomY.max - m_rngZoomY.min >= kMinZoomShare * (f.max - f.min)) *drawn[m_nZoomStrip] = m_rngZoomY;
    }
    Repaint();
}

int CUDSWndCore::ExportText(int carIndex, const std::wstring& path) const
{
    const CCar* car = IsCarIndex(carIndex) ? &g_Cars[carIndex] : nullptr;
    // Written even when the index names no vehicle; the file then holds this heading alone.
    std::string out = "t [sec] \t ax [m/ss] \t ay [m/ss] \t axint [km/h] \t ayint [km/h]\r\n";
    if (car) {
        const double ka = car->m_dUdsAlOffset, kq = car->m_dUdsAqOffset;
        double cvx = 0, cvy = 0;
        StartVelocities(*car, cvx, cvy);
        for (size_t i = 0; i < car->m_UdsSamples.Size(); ++i) {
            const double t = car->m_UdsSamples[i].t;
            const Values o = Get(*car, t, 0.0);
            // Converted with the fixed km/h factor and not with g_Mps2Vel, so the columns match
            // their heading whatever unit the display uses.
            out +=
                KZVLib::FormatC("%lf \t%lf \t%lf \t%lf \t%lf\r\n", t, o.al - ka, o.aq - kq,
                                (o.vxint - t * ka - cvx) * Tensa::kMsToKmh, (o.vyint - t * kq - cvy) * Tensa::kMsToKmh);
        }
    }
    fw::CFile file;
    if (!file.Open(path, fw::CFile::modeCreate | fw::CFile::modeWrite | fw::CFile::typeBinary)) return 0;
    try {
        file.Write(out.data(), static_cast<uint32_t>(out.size()));
        // Close stands inside the try so that a failure on closing is also reported as 0.
        file.Close();
    } catch (const fw::FileException&) {
        file.Abort();
        return 0;
    }
    return 1;
}
