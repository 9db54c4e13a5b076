// The recorder samples of one vehicle as up to seven strips over a common
// time axis, with the ranges they are drawn over.
#include "kzvlib/CLocaleText.h"
#include "platform/gdi/DC.h"
#include "platform/tensa/Units.h"
#include "program/core/AppHelpers.h"
#include "program/project/diagrams/RecorderWnd.h"
#include "program/model/manoeuvres/ScaleStep.h"
#include "program/model/vehicle/Car.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using Tensa::Vector2d;
using Tensa::Vector3f;

// Time positions in the drawing are seconds times this factor, so a sample at 2 s lies at x =
// 1000. The time range, the curves, the status bars and the start marker must share it, and the
// axis labels divide by it again.
constexpr double kTimeScale = 500.0; // world units per second
using Tensa::kRadToDeg;
// Absolute limit, applied to a span in whatever unit the tested range has, not relative to its
// size.
constexpr double kFlat = 1e-10;
// Colours hold red in the lowest byte and blue in the third, so 0x0000FF is red.
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00, kBlack = 0, kGridGrey = 0xC0C0C0;
constexpr uint32_t kPenDot = 2;
// A tick loop never runs longer than this, whatever the range.
constexpr int kMaxTicks = 10000;

constexpr uint32_t kStrTimeAxis = 6000;
// Has a second use beside naming the title: DrawAxes recognises the status strip by this id, so it
// must stay equal to the title in the last row of kKindInfo.
constexpr uint32_t kStrStatusAxis = 6006;
// Lane labels take consecutive ids from here, 6007 to 6012 for six lanes. The next id, 6013, is
// already the title of the distance strip.
constexpr uint32_t kStrFirstLane = 6007;

// Displayed quantities.
enum Code {
    kCodePhi = 100,
    kCodeAccCurves = 101,
    kCodeSpeed = 102,
    kCodeBfeld1 = 103,
    kCodeBfeld2 = 104,
    kCodeStatus = 105,
    kCodeAl = 1010,
    kCodeAq = 1011,
    kCodeVx = 1020,
    kCodeVy = 1022,
    kCodeSpeedDist = 1025,
    kCodeSx = 1026,
    kCodeSy = 1027,
};

// The divisor undoes the factor that the curves are scaled up by, so that tick labels show real
// values: an acceleration drawn at 250 is labelled 2.50.
struct KindInfo {
    double divisor;
    uint32_t yTitle;
    int code;
};
// Indexed by the strip kind, so the rows must keep the same order as the range pointers in
// DrawDiagrams.
const KindInfo kKindInfo[CUDSWndCore::kKinds] = {
    {100, 6001, kCodeAccCurves}, {1, 6002, kCodePhi},    {100, 6003, kCodeSpeed}, {10, 6013, kCodeSpeedDist},
    {1, 6004, kCodeBfeld1},      {1, 6005, kCodeBfeld2}, {1, 6006, kCodeStatus},
};

// The raw field a displayed quantity is made from.
double Field(const UdsSample& s, int code)
{
    switch (code) {
    case kCodeAl: return s.al;
    case kCodeAq: return s.aq;
    case kCodePhi: return s.phi;
    case kCodeVx: return s.vxint;
    case kCodeVy: return s.vyint;
    case kCodeSpeed: return s.v;
    case kCodeSpeedDist: return s.sv;
    case kCodeSx: return s.sx;
    case kCodeSy: return s.sy;
    case kCodeBfeld1: return s.bfeld1;
    case kCodeBfeld2: return s.bfeld2;
    default: return 0.0;
    }
}

// Must list the same codes as Field. The codes for the acceleration pair and the status are left
// out because neither stands for one numeric field: the pair is drawn as two curves and the status
// as bits.
bool KnownCode(int code)
{
    switch (code) {
    case kCodeAl:
    case kCodeAq:
    case kCodePhi:
    case kCodeVx:
    case kCodeVy:
    case kCodeSpeed:
    case kCodeSpeedDist:
    case kCodeSx:
    case kCodeSy:
    case kCodeBfeld1:
    case kCodeBfeld2: return true;
    default: return false;
    }
}

// The range must hold a sensible start value beforehand, since the old limits take part in the
// comparison.
void Widen(CUDSWndCore::Range& r, double v)
{
    r.min = std::min(r.min, v);
    r.max = std::max(r.max, v);
}

bool Flat(const CUDSWndCore::Range& r)
{
    return std::fabs(r.max - r.min) <= kFlat;
}

// 10 % of the span below, 10 % of the widened span above.
CUDSWndCore::Range Padded(double lo, double hi)
{
    // The upper margin is measured from the already lowered minimum, so it is slightly larger: 0
    // to 100 becomes -10 to 111. A span of zero gets no margin and stays flat.
    const double m = lo - 0.1 * (hi - lo);
    return {m, hi + 0.1 * (hi - m)};
}

// Copies character by character without decoding, which is enough for the digits, signs and points
// of formatted numbers.
std::wstring Widen(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

// The angle is in tenths of a degree, so 900 gives text that runs upwards.
Zeichna::FontStyle ArialFont(int height, int angle)
{
    Zeichna::FontStyle font;
    font.SetFaceName(L"Arial");
    font.height = std::abs(height);
    font.weight = 500;
    font.pitchAndFamily = gdi::VARIABLE_PITCH;
    font.escapement = font.orientation = angle;
    return font;
}

// First tick of an axis: a tick exactly at a positive minimum is skipped.
double FirstTick(double min, double step)
{
    // Truncation goes towards zero, so a negative minimum already lands inside the range: -130
    // with step 50 gives -100. A positive one lands at or below the minimum and needs one more
    // step: 130 gives 100, then 150. The step must not be zero.
    double a = std::trunc(min / step) * step;
    if (min > 0) a += step;
    return a;
}

} // namespace

int CUDSWndCore::Shown(int kind) const
{
    switch (kind) {
    case kAcc: return m_bShowAcc;
    case kPhi: return m_bShowPhi;
    case kVel: return m_bShowVel;
    case kDist: return m_bShowDist;
    case kBfeld1: return m_bShowBfeld1;
    case kBfeld2: return m_bShowBfeld2;
    case kStatus: return m_bShowStatus;
    default: return 0;
    }
}

// Averages the raw field around sample i, then applies the recorder's offsets and the drawing
// scale. An unknown code or an index outside the recording gives 0. The time t serves the offset
// terms and does not select a sample, so callers pass the time that belongs to i.
float CUDSWndCore::GetSmoothedValue(const CCar& car, int code, int i, double t) const
{
    const int n = static_cast<int>(car.m_UdsSamples.Size());
    if (!KnownCode(code) || i < 0 || i >= n) return 0.0f;
    double field = Field(car.m_UdsSamples[i], code);
    if (m_nSmooth != 1) {
        int w = m_nSmooth;
        int f = w / 2;
        // Sample 0 borrows the value from further inside, and the rules below then apply to the
        // moved index. With a width of 7 it moves to 3, gets the five-wide window and averages
        // samples 1 to 5.
        if (i == 0) i = f;
        if (i == 1 || i == n - 2) w = 1, f = 0;
        if (i == 2 || i == n - 3) w = 3, f = 1;
        if (i == 3 || i == n - 4) w = 5, f = 2;
        // The rules above widen the window whatever the recording's length;
        // a window is never wider than the samples on both sides.
        if (i >= n) i = n - 1;
        // Keeps the window symmetric and inside the recording. With 5 samples and i = 3 the rules
        // above end at a half width of 2, but just one sample follows, so the half width becomes 1
        // and samples 2 to 4 are averaged. The last sample stands alone.
        f = std::max(0, std::min({f, i, n - 1 - i}));
        w = 2 * f + 1;
        double sum = 0.0;
        for (int k = i - f; k <= i + f; ++k) sum += Field(car.m_UdsSamples[k], code);
        field = sum / w;
    }
    // A constant offset in the acceleration grows with t in the speed and with half of t squared
    // in the distance. That is why the same two offsets appear in three forms below, while the
    // speed factor scales the speed and distance of the other source.
    const double ka = car.m_dUdsAlOffset, kq = car.m_dUdsAqOffset, k = car.m_dUdsSpeedFactor;
    double v = 0.0;
    switch (code) {
    case kCodeAl: v = (field - ka) * 100.0; break;
    case kCodeAq: v = (field - kq) * 100.0; break;
    case kCodePhi: v = field * kRadToDeg; break;
    case kCodeVx: v = (field - t * ka) * g_Mps2Vel * 100.0; break;
    case kCodeVy: v = (field - t * kq) * g_Mps2Vel * 100.0; break;
    case kCodeSpeed: v = field * 100.0 * k; break;
    case kCodeSpeedDist: v = field * 10.0 * k; break;
    case kCodeSx: v = (field - 0.5 * ka * t * t) * 10.0; break;
    case kCodeSy: v = (field - 0.5 * kq * t * t) * 10.0; break;
    default: v = field; break;
    }
    return static_cast<float>(v);
}

// Bisects for the last sample strictly before the start time, so the samples must be in ascending
// time. With times 0, 1, 2, 3, 4 a start of 2.5 gives index 2 and a start of exactly 2 gives index
// 1. A start at or before the first sample gives 0, one after the end gives the last but one. An
// empty recording also gives 0, so callers check the count first.
int CUDSWndCore::StartSample(const CCar& car) const
{
    const int n = static_cast<int>(car.m_UdsSamples.Size());
    if (n < 1) return 0;
    int lo = 0, hi = n - 1, mid = n / 2;
    // Ends when lo and hi are neighbours. Until then mid lies strictly between them, so the
    // interval shrinks with each pass.
    while (hi - lo > 1) {
        if (car.m_UdsSamples[mid].t < car.m_dUdsStartTime)
            lo = mid;
        else
            hi = mid;
        mid = (lo + hi) / 2;
    }
    return lo;
}

// Derives the drawing ranges from the selected car's samples and marks channels without variation.
// It writes to the car as well as to the window.
void CUDSWndCore::CalcRanges()
{
    CCar* selected = SelectedCar();
    if (!selected) return;
    CCar& car = *selected;
    const size_t n = car.m_UdsSamples.Size();
    // Too few samples for a curve: time, acceleration and angle get fixed ranges, and the
    // remaining ranges keep their former values.
    if (n < 2) {
        m_rngTime = m_fullTime = {0, 100};
        m_rngAcc = m_fullAcc = {0, 100};
        m_rngPhi = m_fullPhi = {0, 180};
        return;
    }
    const double ka = car.m_dUdsAlOffset, kq = car.m_dUdsAqOffset, k = car.m_dUdsSpeedFactor;
    const double start = car.m_dUdsStartTime;
    // Zeroed first, so that an output the call leaves alone counts as 0.
    double o[9] = {};
    car.UdsGetData(start, 0.0, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &o[6], &o[7], &o[8]);
    const double cvx = o[4] - ka * start;
    const double cvy = o[5] - kq * start;
    const int s = StartSample(car);
    const double ts = car.m_UdsSamples[s].t;
    const double vxs = GetSmoothedValue(car, kCodeVx, s, ts);
    const double vys = GetSmoothedValue(car, kCodeVy, s, ts);
    const double xs = GetSmoothedValue(car, kCodeSx, s, ts);
    const double ys = GetSmoothedValue(car, kCodeSy, s, ts);
    const double wx = vxs / g_Mps2Vel / 100.0;
    const double wy = vys / g_Mps2Vel / 100.0;

    // These ranges start at the first sample's values, so that a recording lying wholly above zero
    // does not pull zero into its range.
    const UdsSample& first = car.m_UdsSamples[0];
    Range time{first.t, first.t}, acc{first.al, first.al}, phi{first.phi, first.phi}, vel{first.v, first.v};
    Range b1{first.bfeld1, first.bfeld1}, b2{first.bfeld2, first.bfeld2};
    Range vxc, vyc, sx, sy, dist;
    for (size_t i = 0; i < n; ++i) {
        const UdsSample& u = car.m_UdsSamples[i];
        const double t = u.t;
        Widen(time, t);
        Widen(acc, u.al);
        Widen(acc, u.aq);
        Widen(phi, u.phi);
        Widen(vel, u.v);
        Widen(vxc, u.vxint - t * ka - cvx);
        Widen(vyc, u.vyint - t * kq - cvy);
        // The speed factor is applied here for the distance, so the final scaling below multiplies
        // by 10 alone. The speed gets its factor only in that later step.
        Widen(dist, u.sv * k);
        Widen(sx, u.sx - 0.5 * ka * t * t);
        Widen(sy, u.sy - 0.5 * kq * t * t);
        Widen(b1, u.bfeld1);
        Widen(b2, u.bfeld2);
    }
    // Kept in the recorder's own units, without the drawing factors.
    m_rngVxc = vxc, m_rngVyc = vyc, m_rngSx = sx, m_rngSy = sy;

    // A channel entry of -1 marks a quantity that does not vary. The range is still stored, so the
    // strip can be set up regardless.
    if (Flat(time)) car.m_nUdsChannel[0] = -1;
    m_rngTime = {time.min * kTimeScale, time.max * kTimeScale};

    // Both acceleration components share one range, so the channel counts as flat only if the two
    // are constant and equal.
    if (Flat(acc)) car.m_nUdsChannel[1] = -1;
    const Range a = Padded(acc.min, acc.max);
    m_rngAcc = {a.min * 100.0, a.max * 100.0};

    const double vm = 100.0 * g_Mps2Vel;
    m_rngVel = Padded(std::min({vel.min * 100.0 * k, vm * vxc.min - wx, vm * vyc.min - wy}),
                      std::max({vel.max * 100.0 * k, vm * vxc.max - wx, vm * vyc.max - wy}));
    // Tested on the combined and padded range, so the tachometer speed and both integrated speeds
    // must be flat together.
    if (Flat(m_rngVel)) car.m_nUdsChannel[4] = -1;

    m_rngDist = Padded(std::min({dist.min * 10.0, 10.0 * sx.min + std::trunc(-xs), 10.0 * sy.min + std::trunc(-ys)}),
                       std::max({dist.max * 10.0, 10.0 * sx.max + std::trunc(-xs), 10.0 * sy.max + std::trunc(-ys)}));

    if (Flat(phi)) car.m_nUdsChannel[3] = -1;
    // The angle gets no padding, so its extremes touch the edge of the plot area.
    m_rngPhi = {phi.min * kRadToDeg, phi.max * kRadToDeg};

    if (Flat(b1)) car.m_nUdsChannel[5] = -1;
    if (Flat(b2)) car.m_nUdsChannel[6] = -1;
    m_rngBfeld1 = b1;
    m_rngBfeld2 = b2;
    // Fixed, because the status strip shows eight lanes of height 10 and not a measured quantity.
    m_rngStatus = {0, 80};

    // The second set repeats the working ranges, so after a call with two or more samples both
    // sets agree.
    m_fullTime = m_rngTime, m_fullAcc = m_rngAcc, m_fullPhi = m_rngPhi, m_fullVel = m_rngVel;
    m_fullBfeld1 = m_rngBfeld1, m_fullBfeld2 = m_rngBfeld2, m_fullDist = m_rngDist, m_fullStatus = m_rngStatus;
}

// Stacks the shown kinds from top to bottom in equal strips. For each one SetupStrip fixes the
// mapping and the font, DrawAxes uses the whole strip, and DrawCurves then narrows the clip to the
// plot area. Curves before axes would cut off the labels.
void CUDSWndCore::DrawDiagrams(CDC* dc, const RECT& rect)
{
    const CCar* car = SelectedCar();
    // The early exits come before BeginDraw, so that BeginDraw and EndDraw stay paired.
    if (!dc || !car || car->m_UdsSamples.Size() < 2) return;
    m_nStrips = 0;
    // Counted before anything is drawn, because the strip height and the font size in SetupStrip
    // both depend on it.
    for (int kind = 0; kind < kKinds; ++kind) m_nStrips += Shown(kind) ? 1 : 0;
    if (m_nStrips == 0) return;

    dc->SetROP2(gdi::R2_COPYPEN);
    // A hidden kind is left with empty rectangles instead of those from an earlier drawing.
    for (RECT& r : m_rcStrip) r = RECT{};
    for (RECT& r : m_rcPlotOf) r = RECT{};
    // Whole-number division: a height of 500 in three strips gives 166 each and leaves 2 units
    // free at the bottom.
    const int h = (rect.bottom - rect.top) / m_nStrips;
    // Same order as kKindInfo; both are indexed by kind.
    const Range* ranges[kKinds] = {&m_rngAcc,    &m_rngPhi,    &m_rngVel,   &m_rngDist,
                                   &m_rngBfeld1, &m_rngBfeld2, &m_rngStatus};
    m_pDraw->BeginDraw(dc);
    int c = 0;
    for (int kind = 0; kind < kKinds; ++kind) {
        if (!Shown(kind)) continue;
        ++c;
        m_rcStrip[kind] = RECT{rect.left, rect.top + (c - 1) * h, rect.right, rect.top + c * h};
        // A copy, because SetupStrip shrinks its argument to the plot area while m_rcStrip keeps
        // the full strip.
        RECT plot = m_rcStrip[kind];
        const Range& y = *ranges[kind];
        const int f = SetupStrip(dc, plot, m_rngTime.min, m_rngTime.max, y.min, y.max);
        m_rcPlotOf[kind] = plot;
        const KindInfo& info = kKindInfo[kind];
        DrawAxes(dc, f, m_rngTime.min, m_rngTime.max, y.min, y.max, info.divisor, kStrTimeAxis, info.yTitle);
        DrawCurves(dc, f, m_rngTime.min, m_rngTime.max, y.min, y.max, info.code);
    }
    m_pDraw->EndDraw();
}

// Takes the whole strip in rect and hands back the plot area in it. Returns the font height, which
// the axes and curves of the strip must use so that the margins fit.
int CUDSWndCore::SetupStrip(CDC* dc, RECT& rect, double xMin, double xMax, double yMin, double yMax)
{
    Zeichna::DrawContext& g = *m_pDraw;
    const RECT strip = rect;
    g.SetClipRect(strip);
    // Fewer strips are taller, so the font is a smaller share of the height: one strip of 600
    // gives 20, three strips of 200 give 14. Printing reduces that by a fifth.
    const double d = m_nStrips <= 1 ? 30 : m_nStrips == 2 ? 18 : m_nStrips == 3 ? 14 : m_nStrips == 4 ? 10 : 8;
    double fd = (strip.bottom - strip.top) / d;
    if (dc && dc->IsPrinting()) fd *= 0.8;
    const int f = static_cast<int>(fd);

    g.SetFont(ArialFont(f, 0));
    const Tensa::Vector2f size = g.GetStrSize(Widen(KZVLib::FormatC("%7.2f", -888.88)));
    const int w = static_cast<int>(size.x);
    const int gh = static_cast<int>(size.y);
    // Margins follow the measured text. With a text height of 16 and a number width of 50 the left
    // margin is 90, for the numbers and the turned title, the bottom 24, the top and right 8 each.
    rect.top = strip.top + gh / 2;
    rect.bottom = strip.bottom - (gh + gh / 2);
    rect.left = strip.left + (5 * gh / 2 + w);
    rect.right = strip.right - gh / 2;
    m_rcPlot = rect;

    // The world maps onto the plot area; the clip stays the whole strip, so
    // that ticks and labels beside the plot area are drawn.
    g.SetIdentity();
    // Maps the value range onto the plot area, with yMax at the top edge because device
    // coordinates grow downwards.
    const Zeichna::WVT wvt(Zeichna::fRect(static_cast<float>(xMin), static_cast<float>(yMax), static_cast<float>(xMax),
                                          static_cast<float>(yMin)),
                           rect, 0);
    // Extends that mapping to the strip's edges. If 0 to 2000 covers 90 to 490, one pixel is 5
    // units, so a strip edge at 0 lies at -450, and the plot area still shows exactly the wanted
    // range.
    g.SetMapping(
        Zeichna::fRect(wvt.DevToLogX(static_cast<float>(strip.left)), wvt.DevToLogY(static_cast<float>(strip.top)),
                       wvt.DevToLogX(static_cast<float>(strip.right)), wvt.DevToLogY(static_cast<float>(strip.bottom))),
        strip, 0);
    return f;
}

void CUDSWndCore::DrawAxes(CDC* dc, int fontHeight, double xMin, double xMax, double yMin, double yMax, double divisor,
                           uint32_t xTitle, uint32_t yTitle)
{
    const double sx = GetScaleStep(xMax - xMin, 5);
    const double sy = GetScaleStep(yMax - yMin, 5);
    // A step of zero would be a divisor in FirstTick. Leaving here also omits the frame, and it
    // comes before the background mode is changed, so nothing needs restoring.
    if (sx == 0.0 || sy == 0.0) return;
    Zeichna::DrawContext& g = *m_pDraw;
    const Zeichna::FontStyle flat = ArialFont(fontHeight, 0);
    const Zeichna::FontStyle turned = ArialFont(fontHeight, 900);
    const int oldBk = dc ? dc->SetBkMode(gdi::TRANSPARENT) : 0;
    g.SetFont(flat);
    const Tensa::Vector2f size = g.GetStrSize(Widen(KZVLib::FormatC("%7.2f", -888.88)));
    const Zeichna::WVT& wvt = g.GetWVT();
    // Text sizes come in pixels but positions are in world units, and the two axes have different
    // scales. Hence lh is the text height measured along y and lx the same height measured along
    // x.
    const double lh = std::fabs(wvt.DevToLogDY(size.y));
    const double lw = std::fabs(wvt.DevToLogDX(size.x));
    const double lx = std::fabs(wvt.DevToLogDX(size.y));

    auto line = [&](double x0, double y0, double x1, double y1) {
        g.DrawLine(Vector2d(x0, y0), Vector2d(x1, y1), 0.0);
    };
    auto text = [&](double x, double y, const std::wstring& s) {
        g.DrawTextW(Vector3f(static_cast<float>(x), static_cast<float>(y), 0.0f), s);
    };
    const Zeichna::PenStyle grid{kPenDot, 0, kGridGrey};
    const Zeichna::PenStyle black{0, 0, kBlack};

    double last = FirstTick(xMin, sx);
    g.SetTextAlign(gdi::TA_CENTER | gdi::TA_TOP);
    const double ax = FirstTick(xMin, sx);
    // Positions are computed from the index and not summed up, so rounding errors do not build up
    // over many ticks.
    for (int k = 0; k < kMaxTicks && ax + k * sx <= xMax; ++k) {
        const double x = ax + k * sx;
        last = x;
        if (m_bGrid) {
            g.SetPen(grid);
            line(x, yMin, x, yMax);
        }
        g.SetPen(black);
        line(x, yMin - lh / 4, x, yMin + lh / 4);
        text(x, yMin - lh / 2, Widen(KZVLib::FormatC("%4.2f", x / kTimeScale)));
    }
    g.SetPen(black);
    const std::wstring xText = LoadAppString(xTitle);
    const double tw = std::fabs(wvt.DevToLogDX(g.GetStrSize(xText).x));
    // The axis title goes beside the numbers if it clears half the width of the last label.
    // Otherwise it moves inside the plot area, just above the axis.
    if (last + lw / 2 <= xMax + 0.4 * lx - tw) {
        g.SetTextAlign(gdi::TA_RIGHT | gdi::TA_TOP);
        text(xMax + 0.4 * lx, yMin - lh / 2, xText);
    } else {
        g.SetTextAlign(gdi::TA_RIGHT | gdi::TA_BOTTOM);
        text(xMax - 0.1 * lx, yMin + lh / 2, xText);
    }

    if (yTitle == kStrStatusAxis) {
        g.SetTextAlign(gdi::TA_RIGHT | gdi::TA_BOTTOM);
        // The lines mark the lower edges of the status bars: lane b has its bar from 70 - 10b up
        // to 75 - 10b.
        for (int y = 70; y >= 0; y -= 10) {
            if (m_bGrid) {
                g.SetPen(grid);
                line(xMin, y, xMax, y);
            }
            g.SetPen(black);
            // Labels stop at y = 20, the sixth lane: y = 70 takes id 6007 and y = 20 takes 6012.
            if (y >= 20) text(xMin - lx / 2, y, LoadAppString(kStrFirstLane + static_cast<uint32_t>(70 - y) / 10));
        }
    } else {
        g.SetTextAlign(gdi::TA_RIGHT | gdi::TA_TOP);
        const double ay = FirstTick(yMin, sy);
        for (int k = 0; k < kMaxTicks && ay + k * sy <= yMax; ++k) {
            const double y = ay + k * sy;
            if (m_bGrid) {
                g.SetPen(grid);
                line(xMin, y, xMax, y);
            }
            g.SetPen(black);
            line(xMin - lx / 4, y, xMin + lx / 4, y);
            // The text hangs from its top edge, so raising it by half a line centres it on the
            // tick.
            text(xMin - lx / 2, y + lh / 2, Widen(KZVLib::FormatC("%5.2f", y / divisor)));
        }
        g.SetFont(turned);
        g.SetTextAlign(gdi::TA_CENTER | gdi::TA_BOTTOM);
        text(xMin - lx - lw, (yMin + yMax) / 2, LoadAppString(yTitle));
        // Back to level text after the turned title.
        g.SetFont(flat);
    }

    // The frame comes last so that it covers the dotted grid lines at the edges.
    g.SetPen(black);
    line(xMin, yMin, xMax, yMin);
    line(xMax, yMin, xMax, yMax);
    line(xMax, yMax, xMin, yMax);
    line(xMin, yMax, xMin, yMin);
    if (dc) dc->SetBkMode(oldBk);
}

// Here kind is one of the displayed-quantity codes, not the strip index. SetupStrip must have run
// for the strip, since the mapping and m_rcPlot are taken from it.
void CUDSWndCore::DrawCurves(CDC* dc, int fontHeight, double xMin, double xMax, double yMin, double yMax, int kind)
{
    CCar* selected = SelectedCar();
    if (!selected || selected->m_UdsSamples.Size() < 2) return;
    CCar& car = *selected;
    Zeichna::DrawContext& g = *m_pDraw;
    g.SetFont(ArialFont(fontHeight, 0));
    if (dc) {
        // The corners go through the current mapping and are then sorted, because y runs the other
        // way on the device. The clip keeps curves that leave the range from running over the
        // labels.
        POINT a{}, b{};
        g.MapPoint(Vector2d(xMin, yMax), a);
        g.MapPoint(Vector2d(xMax, yMin), b);
        dc->IntersectClipRect(RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    }
    // Fills the status bars and the start marker's triangle.
    const Zeichna::BrushStyle brush{0, 0, g_Cars[0].m_Colors[0]};
    g.SetBrush(brush);
    g.SetPen({0, 0, kRed});

    const int n = static_cast<int>(car.m_UdsSamples.Size());
    // Drawing changes the recording: both end samples get status 15, which sets bits 0 to 3 and
    // clears the higher ones, and they keep it after the call. CCar::CopyUdsData reads the same
    // status words.
    car.m_UdsSamples[0].status = 15;
    car.m_UdsSamples[n - 1].status = 15;

    // The values at the start sample serve as zero points for the speed and distance curves below.
    const int s = StartSample(car);
    const double ts = car.m_UdsSamples[s].t;
    const double vxs = GetSmoothedValue(car, kCodeVx, s, ts);
    const double vys = GetSmoothedValue(car, kCodeVy, s, ts);
    const double ss = GetSmoothedValue(car, kCodeSpeedDist, s, ts);
    const double xs = GetSmoothedValue(car, kCodeSx, s, ts);
    const double ys = GetSmoothedValue(car, kCodeSy, s, ts);
    const double start = car.m_dUdsStartTime;

    // Samples 1 to n - 2, joined; the first and the last are not drawn.
    util::PodVector<Vector2d> points;
    // Fills the shared point list anew for each curve. Three samples yield a single point, so at
    // least four are needed before a line appears.
    auto curve = [&](uint32_t color, auto&& value) {
        points.Clear();
        for (int i = 1; i <= n - 2; ++i) {
            const double t = car.m_UdsSamples[i].t;
            points.PushBack(Vector2d(t * kTimeScale, value(i, t)));
        }
        if (points.Size() < 2) return;
        g.SetPen({0, 0, color});
        g.DrawPolyline(points.Size(), points.Data(), 0.0, false);
    };
    // The code is captured by value because the parameter is gone once the inner function is
    // returned.
    auto shown = [&](int code) { return [&, code](int i, double t) { return GetSmoothedValue(car, code, i, t); }; };
    switch (kind) {
    case kCodeAccCurves:
        curve(kRed, shown(kCodeAl));
        curve(kBlue, shown(kCodeAq));
        break;
    case kCodePhi: curve(kRed, shown(kCodePhi)); break;
    case kCodeSpeed:
        // Both integrated speeds are shown relative to the start sample and pass through zero
        // there, while the tachometer speed is drawn unshifted.
        curve(kRed, [&](int i, double t) { return GetSmoothedValue(car, kCodeVx, i, t) - vxs; });
        curve(kBlue, [&](int i, double t) { return GetSmoothedValue(car, kCodeVy, i, t) - vys; });
        curve(kGreen, shown(kCodeSpeed));
        break;
    case kCodeSpeedDist:
        // The motion at the start sample is taken out of the distances.
        curve(kRed, [&](int i, double t) {
            // Speeds carry a factor of 100 and distances one of 10, so dividing by 10 brings the
            // start speed to the distance scale before it is turned into metres per second and
            // multiplied by the elapsed time.
            return GetSmoothedValue(car, kCodeSx, i, t) - xs - (vxs / 10) * g_Vel2Mps * (t - start);
        });
        curve(kBlue, [&](int i, double t) {
            return GetSmoothedValue(car, kCodeSy, i, t) - ys - (vys / 10) * g_Vel2Mps * (t - start);
        });
        curve(kGreen, [&](int i, double t) { return GetSmoothedValue(car, kCodeSpeedDist, i, t) - ss; });
        break;
    case kCodeBfeld1: curve(kRed, shown(kCodeBfeld1)); break;
    case kCodeBfeld2: curve(kRed, shown(kCodeBfeld2)); break;
    case kCodeStatus: {
        // One lane per status bit; a bar from where the bit is set to where
        // it is cleared again.
        int from[8] = {}, to[8] = {};
        bool hasFrom[8] = {}, hasTo[8] = {};
        for (int i = 1; i <= n - 2; ++i) {
            const UdsSample& u = car.m_UdsSamples[i];
            const UdsSample& p = car.m_UdsSamples[i - 1];
            const int now = static_cast<int>(u.status), before = static_cast<int>(p.status);
            for (int b = 0; b < 8; ++b) {
                const int bit = 1 << b;
                if ((now & bit) && !(before & bit)) {
                    // Cut to whole drawing units, which are steps of 2 ms.
                    from[b] = static_cast<int>(u.t * kTimeScale);
                    hasFrom[b] = true;
                }
                if (!(now & bit) && (before & bit)) {
                    to[b] = static_cast<int>(p.t * kTimeScale);
                    hasTo[b] = true;
                }
                if (hasFrom[b] && hasTo[b]) {
                    // Bit 0 lies between 70 and 75, bit 7 between 0 and 5. A bar fills half of its
                    // lane, so neighbouring lanes stay apart.
                    const double top = 75 - 10 * b, bottom = 70 - 10 * b;
                    const Vector2d bar[4] = {{static_cast<double>(from[b]), top},
                                             {static_cast<double>(to[b]), top},
                                             {static_cast<double>(to[b]), bottom},
                                             {static_cast<double>(from[b]), bottom}};
                    g.DrawPolygon(4, bar, 0.0);
                    // Both ends are used up, so the next bar in this lane needs a new pair.
                    hasFrom[b] = hasTo[b] = false;
                }
            }
        }
        break;
    }
    default: break;
    }

    // Drawn after the curves to lie on top of them, but still within the plot area's clip.
    DrawStartMarker(xMin, xMax, yMin, yMax, start);

    if (kind == kCodeAccCurves || kind == kCodeSpeed) {
        static const wchar_t* const acc[] = {L"ax", L"ay"};
        static const wchar_t* const speed[] = {L"vxint", L"vyint", L"vtach"};
        const wchar_t* const* texts = kind == kCodeAccCurves ? acc : speed;
        const int count = kind == kCodeAccCurves ? 2 : 3;
        const float gap = g.GetStrSize(std::wstring(L"XX")).x;
        g.SetTextAlign(gdi::TA_LEFT | gdi::TA_TOP);
        // The pen position runs in pixels, as text widths do, and is converted to world units for
        // each word.
        float x = static_cast<float>(m_rcPlot.left) + gap;
        for (int k = 0; k < count; ++k) {
            const std::wstring legend = texts[k];
            g.SetTextColor(g_Cars[k].m_Colors[0]);
            Tensa::Vector2f at;
            g.GetWVT().DevToLog(POINT{static_cast<int32_t>(x), m_rcPlot.top}, at);
            g.DrawTextW(Vector3f(at.x, at.y, 0.0f), legend);
            x += g.GetStrSize(legend).x + gap;
        }
    }
    // Drops the clip altogether, not just the plot area's part, so the next strip relies on
    // SetupStrip to set its own.
    if (dc) dc->SelectClipRgn(nullptr);
}

// A triangle standing on its tip at the start time on the lower axis, with a line up through the
// full height. The caller's brush fills it.
void CUDSWndCore::DrawStartMarker(double xMin, double xMax, double yMin, double yMax, double startTime)
{
    Zeichna::DrawContext& g = *m_pDraw;
    const double x = startTime * kTimeScale;
    // Taken from the visible range, so the marker keeps its proportion to the plot area at any
    // scale. For times 0 to 2000 and a start at 1 s the tip is at 500 and the upper corners at 480
    // and 520.
    const double d = (xMax - xMin) / 100;
    const double b = yMin + (yMax - yMin) / 30;
    g.SetPen({0, 0, kBlack});
    const Vector2d mark[3] = {{x, yMin}, {x - d, b}, {x + d, b}};
    g.DrawPolygon(3, mark, 0.0);
    g.DrawLine(Vector2d(x, yMin), Vector2d(x, yMax), 0.0);
}
