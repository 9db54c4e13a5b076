/*
 * Draws a diagram window with its axes, grid, legend and curves, and reads curve values at the
 * cursor. A paint or a hit test enters through PaintTo; DrawDiagram sets the mapping, gathers the
 * vehicles' offsets and scales and hands them to DrawAxes, which calls DrawCurves for one axis
 * group at a time. With hit set, DrawCurves looks for the nearest curve instead of drawing; with
 * dragMode set, one curve is drawn in a raster mode that a second draw undoes. Drawing, range
 * finding and sampling share GetCurveTransform, so they agree on where a curve lies. The mapping
 * is built from m_Range, which therefore has to be set before drawing.
 */
#include "kzvlib/AppObject.h"
#include "kzvlib/KZVWinApp.h"
#include "platform/gdi/DC.h"
#include "program/core/AppHelpers.h"
#include "program/core/RefreshParams.h"
#include "program/core/UnitTexts.h"
#include "program/project/diagrams/DiaWindow.h"
#include "program/project/diagrams/DiaWindowList.h"
#include "program/project/diagrams/DiaWindowTexts.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/manoeuvres/ScaleStep.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/DataSet.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace {

using Tensa::Vector2f;
using Tensa::Vector3f;

int32_t g_bDiaGrid = 1;

const CCar* CurveVehicle(int v)
{
    return v >= 0 && v < ListedCarCount() ? ListedCar(v) : nullptr;
}

// The eight diagram offsets in their stored order.
void VehicleOffsets(const CCar& c, double d[8])
{
    // Scale i belongs to offset i + 4, and GetCurveTransform relies on this pairing, so the order
    // here can't change alone.
    for (int i = 0; i < 4; ++i) d[i] = c.m_dDiaMirror[i];
    d[4] = c.m_dWayOffset;
    d[5] = c.m_dTimeOffset;
    d[6] = c.m_dDiaOffset2;
    d[7] = c.m_dDiaOffset4;
}

void SetTextColor(CDC* dc, uint32_t color)
{
    if (dc) dc->SetTextColor(color);
}

void SetRop(CDC* dc, int32_t rop)
{
    if (dc) dc->SetROP2(rop);
}

// Visibility is taken from the y curve alone; the flag of the x curve is not looked at.
bool Usable(const CDiaCurve& x, const CDiaCurve& y)
{
    return y.m_bVisible && !x.m_Values.empty() && !y.m_Values.empty();
}

// Takes the text's first number conversion for the value; any other per
// cent sign is shown as it stands, so a language file cannot break the call.
std::wstring FormatOneNumber(const std::wstring& text, double value)
{
    std::wstring out;
    bool done = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'%') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == L'%') {
            out += L'%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < text.size() && std::wcschr(L"-+ #0123456789.l", text[j])) ++j;
        // For "%5.1f s" the scan stops at the f, "%5.1f" is formatted and the loop goes on behind
        // it. For "%d" the letter doesn't fit a double, so the sign is copied and the d follows as
        // ordinary text.
        if (!done && j < text.size() && std::wcschr(L"fFeEgG", text[j])) {
            out += Format(text.substr(i, j - i + 1).c_str(), value);
            done = true;
            i = j;
        } else {
            out += L'%';
        }
    }
    // A text without a usable conversion still shows the number: "Pos" with 2.5 becomes "Pos
    // 2.500".
    return done ? out : out + Format(L" %.3f", value);
}

} // namespace

int32_t& DiaGrid()
{
    return g_bDiaGrid;
}

// Returns a reference so that callers can change the setting. Without g_pRefreshParams they get a
// static that keeps its value between calls, so a reference taken then doesn't lead to the
// settings created later.
int32_t& DiaSeqLines()
{
    static int32_t withoutSettings = 0;
    return g_pRefreshParams ? g_pRefreshParams->m_bDrawSeqLines : withoutSettings;
}

int32_t& DiaFontSize()
{
    static int32_t withoutSettings = 15;
    return g_pRefreshParams ? g_pRefreshParams->m_nDiaFontSize : withoutSettings;
}

uint32_t DiaCurveColor(int j)
{
    static const uint32_t withoutSettings[200] = {};
    // The second modulo brings negative indexes into the table as well: -1 gives 199, and 205
    // gives 5.
    const int i = ((j % 200) + 200) % 200;
    return g_pRefreshParams ? g_pRefreshParams->m_CurveColors[i] : withoutSettings[i];
}

bool CDiaWindow::OnDistanceAxis() const
{
    return DiaXAxis() != 0 && !m_bImported && !m_bMultibody;
}

// Tells whether GetCurveTransform moves the curves of this diagram by the vehicle's offsets. The
// cases must match the ones there, because BuiltShift returns an offset just where this is false;
// a mismatch would shift the sequence lines twice or not at all.
bool CDiaWindow::OffsetTableShifts() const
{
    if (m_bImported || m_bMultibody) return false;
    switch (m_nType) {
    case kDiaSpeed: return true;
    case kDiaWay: return DiaXAxis() != 0 || !MabaOn();
    case kDiaWayAndSpeed: return !MabaOn();
    default: return false;
    }
}

// The part of a sequence line's position that the curve transform does not supply: zero where the
// transform shifts, otherwise the vehicle's time or way offset, depending on the x axis.
double CDiaWindow::BuiltShift(const CCar& car) const
{
    if (OffsetTableShifts()) return 0;
    return DiaXAxis() == 0 ? car.m_dTimeOffset : car.m_dWayOffset;
}

// Callers place a point at ((x + ox) * sx, (y + oy) * sy), so the offset is added before scaling:
// 10 with offset 2 and scale -1 lands at -12. Imported and multibody diagrams, negative indexes
// and missing vehicles get the default transform.
DiaTransform CDiaWindow::GetCurveTransform(int curve) const
{
    DiaTransform t;
    if (m_bImported || m_bMultibody || curve < 0) return t;
    const bool distance = DiaXAxis() != 0;
    const bool maba = MabaOn();
    int v = curve;
    // Index pairs (sx, ox) and (sy, oy) into the eight offsets.
    int xs = 0, xo = 0, ys = 0, yo = 0;
    switch (m_nType) {
    case kDiaSpeed: xs = distance ? 2 : 1, xo = distance ? 6 : 5, ys = 3, yo = 7; break;
    case kDiaWay:
        if (!distance && maba) return t;
        xs = distance ? 0 : 1, xo = distance ? 4 : 5, ys = distance ? 1 : 0, yo = distance ? 5 : 4;
        break;
    case kDiaWayAndSpeed:
        if (maba) return t;
        // Here two curves share a vehicle, the even one for way and the odd one for speed: curve 5
        // is the speed curve of vehicle 2.
        v = curve / 2;
        if (curve % 2 == 0)
            xs = distance ? 0 : 1, xo = distance ? 4 : 5, ys = distance ? 1 : 0, yo = distance ? 5 : 4;
        else
            xs = distance ? 2 : 1, xo = distance ? 6 : 5, ys = 3, yo = 7;
        break;
    default: return t;
    }
    const CCar* car = CurveVehicle(v);
    if (!car) return t;
    double d[8];
    VehicleOffsets(*car, d);
    t.sx = d[xs], t.ox = d[xo], t.sy = d[ys], t.oy = d[yo];
    // The vehicle keeps its way offset in metres, but way values over time
    // are built in the user's length unit.
    if (yo == 4) t.oy *= g_m2Ft;
    return t;
}

// Finds the range of the visible curves after their transforms. Without curves it sets x to 0 and
// leaves yMin and yMax as passed in, which is why the callers fill them with the current range
// first.
void CDiaWindow::CalcDataRange(float& xMin, float& xMax, float& yMin, float& yMax) const
{
    xMin = xMax = 0;
    const CDiaCurveArray& ys = DrawnYCurves();
    if (m_XCurves.empty() || ys.empty()) return;
    double x0 = 1e38, x1 = -1e38, y0 = 1e38, y1 = -1e38;
    // The curve count is raised to 0 before the cast, since a negative value would turn into a
    // huge size_t.
    const size_t n = std::min({static_cast<size_t>(std::max(m_nCurves, 0)), m_XCurves.size(), ys.size()});
    for (size_t i = 0; i < n; ++i) {
        if (!ys[i].m_bVisible) continue;
        const DiaTransform t = GetCurveTransform(static_cast<int>(i));
        const std::vector<double>& xv = m_XCurves[i].m_Values;
        const std::vector<double>& yv = ys[i].m_Values;
        const size_t count = std::min(xv.size(), yv.size());
        for (size_t k = 0; k < count; ++k) {
            const double X = (xv[k] + t.ox) * t.sx, Y = (yv[k] + t.oy) * t.sy;
            x0 = std::min(x0, X), x1 = std::max(x1, X);
            y0 = std::min(y0, Y), y1 = std::max(y1, Y);
        }
    }
    // Nothing visible: an empty range rather than an inverted one.
    if (x0 > x1) x0 = x1 = y0 = y1 = 0;
    // Zero is taken into the y range in all diagrams, but into the x range only when the curves
    // are neither imported nor multibody: x values from 5 to 20 give 0 to 20.
    if (!m_bImported && !m_bMultibody) x0 = std::min(x0, 0.0), x1 = std::max(x1, 0.0);
    y0 = std::min(y0, 0.0), y1 = std::max(y1, 0.0);
    // A flat curve would give a range of zero height, and the mapping and the scale steps divide
    // by the range, so it is widened to at least 0.001.
    if (std::fabs(y1 - y0) < 0.001) y1 = y0 + 0.001;
    if (std::fabs(x1 - x0) < 0.001) x1 = x0 + 0.001;
    xMin = static_cast<float>(x0), xMax = static_cast<float>(x1);
    yMin = static_cast<float>(y0), yMax = static_cast<float>(y1);
}

void CDiaWindow::AutoRange()
{
    float x0 = m_Range.left, x1 = m_Range.right, y0 = m_Range.bottom, y1 = m_Range.top;
    CalcDataRange(x0, x1, y0, y1);
    if (m_bAutoX) m_Range.left = x0, m_Range.right = x1;
    if (m_bAutoY) m_Range.bottom = y0, m_Range.top = y1;
}

// Unlike AutoRange this replaces both axes whatever m_bAutoX and m_bAutoY say, and it repaints.
void CDiaWindow::FitRange()
{
    float x0 = m_Range.left, x1 = m_Range.right, y0 = m_Range.bottom, y1 = m_Range.top;
    CalcDataRange(x0, x1, y0, y1);
    m_Range = Zeichna::fRect(x0, y1, x1, y0);
    if (m_pView) m_pView->Repaint(false);
}

// Leaves room for the labels around the plot, in device pixels that grow with the font: size 15
// gives 45 at the left and right and 30 at the top and bottom.
RECT CDiaWindow::GetDiagramRect() const
{
    RECT r = m_ClientRect;
    r.top += m_nTopBars;
    r.bottom -= m_nStatusBar;
    const int f = DiaFontSize();
    r.left += 3 * f, r.right -= 3 * f;
    r.top += 2 * f, r.bottom -= 2 * f;
    return r;
}

// Has to run before a window point is converted with DevToLog, because DrawDiagram can have left
// the shared draw context mapped to another rectangle.
void CDiaWindow::SetupMapping()
{
    m_DevRect = GetDiagramRect();
    m_pDraw->SetIdentity();
    m_pDraw->SetMapping(m_Range, m_DevRect, 0);
}

// Returns the curve found near hit, or -1; without hit the result is -1 too. dragCurve counts only
// when dragMode is set, and then axes, legend and annotations are left out so that the same draw
// can be repeated to remove it.
int CDiaWindow::DrawDiagram(CDC* dc, const RECT& rect, const POINT* hit, int dragMode, int dragCurve)
{
    Zeichna::DrawContext& g = *m_pDraw;
    m_DevRect = rect;
    g.SetIdentity();
    g.SetMapping(m_Range, m_DevRect, 0);
    g.BeginDraw(dc);
    g.SetPen({0, 0, 0});
    g.SetNullBrush();
    SetRop(dc, gdi::R2_COPYPEN);
    m_nHitCurve = -1;

    const int n = std::max(m_nCurves, 0);
    std::vector<double> ox(static_cast<size_t>(n)), oy(ox.size()), sx(ox.size()), sy(ox.size());
    // Takes the transforms afresh for each draw, which is how the shifted offsets of a dragged
    // vehicle get into the picture.
    auto fill = [&] {
        for (int i = 0; i < n; ++i) {
            const DiaTransform t = GetCurveTransform(i);
            ox[i] = t.ox, oy[i] = t.oy, sx[i] = t.sx, sy[i] = t.sy;
        }
    };
    auto annotations = [&] {
        if (m_pView) m_pView->DrawAnnotations(g);
    };
    const bool vehicleType = !m_bImported && (m_nType == kDiaSpeed || m_nType == kDiaWay);
    if (vehicleType) {
        if (m_nType == kDiaSpeed) m_strTitle = OnDistanceAxis() ? DiaMenuText(341) : LoadAppString(403);
        if (m_nType == kDiaSpeed || DiaXAxis() != 0 || !MabaOn()) {
            fill();
            if (dragMode)
                DrawAxes(dc, dragCurve, dragCurve, 0, ox.data(), oy.data(), sx.data(), sy.data(), hit, dragMode);
            else
                DrawAxes(dc, 0, n - 1, 1, ox.data(), oy.data(), sx.data(), sy.data(), hit, 0);
        } else if (!dragMode) {
            // Way over time with the manoeuvre curves has no vehicle per curve, so null arrays are
            // passed and the default transform applies. Nothing is drawn here during a drag.
            DrawAxes(dc, 0, n - 1, 1, nullptr, nullptr, nullptr, nullptr, hit, 0);
        }
        if (!dragMode) annotations();
    } else if (!dragMode) {
        const bool arrays = m_nType == kDiaWayAndSpeed && !MabaOn() && !m_bImported && !m_bMultibody;
        if (arrays) fill();
        DrawAxes(dc, 0, n - 1, 1, arrays ? ox.data() : nullptr, arrays ? oy.data() : nullptr,
                 arrays ? sx.data() : nullptr, arrays ? sy.data() : nullptr, hit, 0);
        annotations();
    }
    if (m_bMarker) {
        g.SetPen({0, 0, 0});
        const float x = static_cast<float>(m_dMarkerX);
        // The marker spans the whole height of the range, at an x in the units of the curves.
        g.DrawLine(Vector2f(x, m_Range.bottom), Vector2f(x, m_Range.top), 0.0f);
    }
    g.EndDraw();
    return m_nHitCurve;
}

// Prepares the font, the axis groups and the scale steps, draws the surroundings in a plain paint
// and then lets DrawCurves do the curves. The four arrays are indexed by curve and may be null.
void CDiaWindow::DrawAxes(CDC* dc, int first, int last, int allCurves, const double* xOffsets, const double* yOffsets,
                          const double* xScales, const double* yScales, const POINT* hit, int dragMode)
{
    const CDiaCurveArray& ys = DrawnYCurves();
    if (m_XCurves.empty() || ys.empty()) return;
    Zeichna::DrawContext& g = *m_pDraw;
    const int count = static_cast<int>(std::min(m_XCurves.size(), ys.size()));

    Zeichna::FontStyle font;
    font.SetFaceName(L"Arial");
    font.height = DiaFontSize();
    if (dc && dc->IsPrinting()) {
        // In print the font height follows the plot height: 1800 device rows with 2 windows give
        // 30 * 2 = 60. A result below 16 becomes 15, so 420 rows with one window also print at 15.
        const double rows = std::fabs(g.GetWVT().LogToDevDY(m_Range.top - m_Range.bottom));
        const int windows = std::max(g_DiaWindows.GetCount(0), 1);
        font.height = static_cast<int32_t>(std::floor(rows / 60 + 0.5)) * windows;
        if (font.height < 16) font.height = 15;
    }
    g.SetFont(font);

    first = std::max(first, 0);
    last = std::min(last, count - 1);
    bool second = false;
    // A second pass is needed only if a requested curve asks for the second axis.
    for (int j = first; j <= last; ++j) second = second || ys[j].m_bSecondAxis;
    if (allCurves) first = 0, last = std::min(m_nCurves, count) - 1;

    const double xMin = m_Range.left, xMax = m_Range.right, yMin = m_Range.bottom, yMax = m_Range.top;
    // Over distance the curves stay in metres while the axis shows the user's unit. The step is
    // therefore chosen in that unit and divided back, so the labels come out round.
    const double u = OnDistanceAxis() ? g_m2Ft : 1.0;
    // Hit tests and drag draws must not repaint axes, texts or legend, so they go straight to the
    // curves.
    const bool plain = !dragMode && !hit;
    auto tr = [&](int j) {
        DiaTransform t;
        if (xOffsets) t.ox = xOffsets[j];
        if (yOffsets) t.oy = yOffsets[j];
        if (xScales) t.sx = xScales[j];
        if (yScales) t.sy = yScales[j];
        return t;
    };
    auto line = [&](double x0, double y0, double x1, double y1) {
        g.DrawLine(Vector2f(static_cast<float>(x0), static_cast<float>(y0)),
                   Vector2f(static_cast<float>(x1), static_cast<float>(y1)), 0.0f);
    };
    auto text = [&](double x, double y, const std::wstring& s) {
        g.DrawTextW(Vector3f(static_cast<float>(x), static_cast<float>(y), 0), s);
    };
    // Multiples of step strictly inside (lo, hi), or with the ends.
    auto multiples = [](double lo, double hi, double step, bool ends, auto&& each) {
        // Writing the test as !(step > 0) also refuses NaN, and the limit of 20000 keeps a tiny
        // step from stalling the paint.
        if (!(step > 0) || !std::isfinite(lo) || !std::isfinite(hi) || (hi - lo) / step > 20000) return;
        // Each value is k * step rather than a running sum, so rounding errors don't add up and
        // zero is hit exactly at k = 0. From -2.5 to 5 with step 2 the values are -2, 0, 2 and 4.
        for (double k = std::ceil(lo / step); k * step <= hi; ++k) {
            const double v = k * step;
            if (!ends && (v <= lo || v >= hi)) continue;
            if (v < lo) continue;
            each(k, v);
        }
    };

    for (int pass = 0; pass < (second ? 2 : 1); ++pass) {
        // A curve with m_bSecondAxis 0 belongs to the first pass, 1 to the second, and any other
        // nonzero value to both.
        auto inPass = [&](int j) { return pass == 0 ? ys[j].m_bSecondAxis != 1 : ys[j].m_bSecondAxis != 0; };
        g.SetTextAlign(gdi::TA_CENTER | gdi::TA_TOP);
        SetRop(dc, gdi::R2_COPYPEN);
        const Vector2f cell = g.GetStrSize(std::wstring(L"x"));
        const double h = std::max(cell.y, 1.0f), c = std::max(cell.x, 1.0f);
        // The cell size is needed in world units because lines and texts are placed there. The
        // absolute value is taken since the mapping may run downwards.
        const double hW = std::fabs(g.GetWVT().DevToLogDY(static_cast<float>(h)));
        const double cW = std::fabs(g.GetWVT().DevToLogDX(static_cast<float>(c)));

        std::wstring units;
        for (int j = first; j <= last; ++j) {
            if (!inPass(j)) continue;
            const std::wstring& unit = ys[j].m_strUnit;
            // A unit already in the list is not repeated, and an empty unit is always found, so it
            // adds no stray comma.
            if (units.find(unit) != std::wstring::npos) continue;
            if (!units.empty()) units += L", ";
            units += unit;
        }

        // Allows about one x label per 12 character widths, between 1 and 10: a range of 600 with
        // cW at 5 gives 10. In y it is one label per two text heights, at most 8.
        const double nx = std::clamp((xMax - xMin) / std::max(cW, 0.001) / 12, 1.0, 10.0);
        const double ny = std::clamp((yMax - yMin) / std::max(hW, 0.001) * 0.5, 1.0, 8.0);
        const double xStep = GetScaleStep((xMax - xMin) * u, static_cast<int>(nx)) / u;
        const double yStep = GetScaleStep(yMax - yMin, static_cast<int>(ny));

        // Drawn in the first pass only and before the axes and curves, so that these lie on top of
        // it.
        if (pass == 0 && DiaGrid() && plain) {
            g.SetPen({2, 0, 0xC0C0C0});
            const double size = g_pRefreshParams ? g_pRefreshParams->m_dGridSize : 0;
            // The lower limit of 0.1 keeps the step positive when no grid size is set.
            const double grid = DiaXAxis() == 0 || m_bImported ? std::max(size * g_m2Ft, 0.1) : std::max(size, 0.1);
            const bool zeroX = xMin < 0 && 0 < xMax, zeroY = yMin < 0 && 0 < yMax;
            multiples(xMin, xMax, grid, false, [&](double, double x) {
                if (zeroX) line(x, yMin, x, yMax);
            });
            multiples(yMin, yMax, yStep, false, [&](double, double y) {
                if (zeroY) line(xMin, y, xMax, y);
            });
        }

        // The y axis stands at zero if the range contains it and otherwise at the nearer edge: -10
        // to 20 puts it at 0, 5 to 20 at 5. Imported diagrams have it at the left edge.
        const double yAxis = m_bImported ? xMin : std::min(std::max(xMin, 0.0), xMax);
        const double y0 = std::min(std::max(yMin, 0.0), yMax);
        if (plain) {
            g.SetPen({0, 0, 0});
            line(yAxis, yMin, yAxis, yMax);
            const double t = cW * 0.5, s = hW * 0.25;
            // Small ranges get a power of ten in the unit label. A height of 0.004 is multiplied
            // three times to 4, so f is 1000, the label ends in "*1.E-3" and 0.002 is shown as 2.
            // The limit of 20 ends the loop for a range of zero.
            double d = std::fabs(yMax - yMin), f = 1;
            int e = 0;
            while (d < 1 && e < 20) d *= 10, f *= 10, ++e;
            const wchar_t* yFormat = std::fabs(yStep * f) >= 1 ? L"%6.0f" : L"%6.2f";
            g.SetTextAlign(gdi::TA_RIGHT | gdi::TA_TOP);
            const bool zeroTick = pass == 1 && yMax > 0 && yMin != 0;
            multiples(yMin, yMax, yStep, false, [&](double k, double y) {
                // On the first axis the zero label is left out, where it would run into the x axis
                // line.
                if (k == 0 && !zeroTick) return;
                line(yAxis - t, y, yAxis + t, y);
                text(yAxis - t, y + hW * 0.5, Format(yFormat, y * f));
            });
            if (zeroTick && !(yMin < 0 && 0 < yMax)) {
                line(yAxis - t, 0, yAxis + t, 0);
                text(yAxis - t, hW * 0.5, Format(yFormat, 0.0));
            }
            // Both passes use the same axis line, so the first writes its units to the right of it
            // and the second to the left.
            g.SetTextAlign((pass == 0 ? gdi::TA_LEFT : gdi::TA_RIGHT) | gdi::TA_TOP);
            if (dc) dc->SetBkMode(gdi::TRANSPARENT);
            std::wstring label = units;
            if (f != 1) label += Format(L" *1.E-%i", e);
            if (pass == 0)
                text(yAxis + t, std::fabs(yMax) <= std::fabs(yMin) ? yMin : yMax, label);
            else
                text(yAxis - t, yMax, label);

            if (pass == 0) {
                g.SetTextAlign(gdi::TA_CENTER | gdi::TA_TOP);
                line(xMin, y0, xMax, y0);
                const wchar_t* xFormat = std::fabs(xStep * u) >= 1 ? L"%.0f" : L"%.3f";
                multiples(xMin, xMax, xStep, true, [&](double, double x) {
                    line(x, y0 - s, x, y0 + s);
                    text(x, y0 - s, Format(xFormat, x * u));
                });

                std::wstring xUnit = first < static_cast<int>(m_XCurves.size()) ? m_XCurves[first].m_strUnit : L"";
                ReplaceWayUnitStringBr(xUnit);
                // Chooses the side of the x axis for the unit text. The test for a yMin near zero
                // comes first, so the division that follows never has a zero divisor.
                const bool above = std::fabs(yMin) <= 1e-5 || std::fabs(yMax / yMin) > 1;
                text(xMax - static_cast<double>(xUnit.size()) * 1.5 * cW, above ? y0 + hW + s : y0 + s - 1.5 * hW,
                     xUnit);

                g.SetPen({0, 0, 0});
                g.SetNullBrush();
                std::wstring title = m_strTitle + L" ";
                if (allCurves) {
                    title += L": ";
                    // The names come from g_Cars by curve index, so the loop also stops at
                    // kMaxCars.
                    for (int j = first; j <= last && j < kMaxCars; ++j) {
                        if (!Usable(m_XCurves[j], ys[j])) continue;
                        std::wstring name = g_Cars[j].m_strName;
                        const size_t a = name.find_first_not_of(L" \t"), b = name.find_last_not_of(L" \t");
                        // A name made only of blanks has no first character to find and becomes
                        // empty.
                        name = a == std::wstring::npos ? L"" : name.substr(a, b - a + 1);
                        title += name + L", ";
                    }
                }
                Vector2f top;
                // The title belongs a fixed text height above the plot, so the spot is worked out
                // in device pixels and converted back to world units for drawing.
                g.GetWVT().DevToLog(
                    POINT{(m_DevRect.left + m_DevRect.right) / 2, m_DevRect.top - static_cast<int32_t>(h)}, top);
                text(top.x, top.y, title);

                g.SetTextAlign(gdi::TA_LEFT | gdi::TA_TOP);
                int shown = 0;
                for (int j = first; j <= last; ++j) shown += Usable(m_XCurves[j], ys[j]) ? 1 : 0;
                // The legend has 25 entries per column and 40 character widths for each column.
                // With 30 curves it starts 80 widths left of xMax, and entry 27 stands in column
                // 1, row 2, both counted from 0.
                const double start = xMax - (shown / 25 + 1) * 40 * cW;
                int m = 0;
                for (int j = first; j <= last; ++j) {
                    if (!Usable(m_XCurves[j], ys[j])) continue;
                    const uint32_t color = DiaCurveColor(j);
                    const double x = start + (m / 25) * 40 * cW, y = yMax - (m % 25) * hW;
                    SetTextColor(dc, color);
                    text(x + 6 * cW, y, Format(L"%d - %ls", j + 1, ys[j].m_strName.c_str()));
                    g.SetPen({0, 0, color});
                    line(x + 2 * cW, y - 0.5 * hW, x + 6 * cW, y - 0.5 * hW);
                    ++m;
                }
                SetTextColor(dc, 0);
                g.SetTextAlign(gdi::TA_CENTER | gdi::TA_TOP);
            }
        }

        if (plain) {
            for (int j = first; j <= last; ++j) {
                if (!inPass(j) || !Usable(m_XCurves[j], ys[j])) continue;
                const std::vector<double>& xv = m_XCurves[j].m_Values;
                const std::vector<double>& yv = ys[j].m_Values;
                const size_t n = xv.size();
                // Spreads the curve numbers along x so that those of neighbouring curves don't
                // cover each other: with 100 points curve 0 is marked at point 0, curve 1 at 20,
                // curve 2 at 40, and curve 5 is back at 0. The maximum with 1 avoids a modulo by
                // zero.
                size_t k = static_cast<size_t>(static_cast<long long>(static_cast<double>(n) / 5.0 * j) %
                                               static_cast<long long>(std::max<size_t>(n, 1)));
                // The position was taken from the x values, and the y curve can be shorter.
                if (k >= yv.size()) continue;
                const DiaTransform t = tr(j);
                SetTextColor(dc, DiaCurveColor(j));
                text(static_cast<float>((xv[k] + t.ox) * t.sx), static_cast<float>((yv[k] + t.oy) * t.sy),
                     Format(L"%i", j + 1));
            }
        }

        SetTextColor(dc, 0);
        // R2_NOTXORPEN gives back the old pixels when the same curve is drawn a second time; the
        // drag feedback depends on it.
        SetRop(dc, dragMode ? gdi::R2_NOTXORPEN : gdi::R2_COPYPEN);
        DrawCurves(dc, first, last, xOffsets, yOffsets, xScales, yScales, hit, pass == 1);
        g.Flush();
    }
}

// Works on one axis group in one of two ways: with hit it only measures distances and sets
// m_nHitCurve, without it the curves and then the sequence lines are drawn.
void CDiaWindow::DrawCurves(CDC* dc, int first, int last, const double* xOffsets, const double* yOffsets,
                            const double* xScales, const double* yScales, const POINT* hit, int secondGroup)
{
    const CDiaCurveArray& ys = DrawnYCurves();
    if (m_XCurves.empty() || ys.empty()) return;
    Zeichna::DrawContext& g = *m_pDraw;
    const int count = static_cast<int>(std::min(m_XCurves.size(), ys.size()));
    first = std::max(first, 0);
    last = std::min(last, count - 1);
    int markerSize = 4;
    if (dc && dc->IsPrinting()) {
        markerSize = static_cast<int>(g.GetStrSize(std::wstring(L"x")).x);
        if (markerSize < 2) markerSize = 1;
    }
    auto inGroup = [&](int j) { return secondGroup ? ys[j].m_bSecondAxis != 0 : ys[j].m_bSecondAxis != 1; };
    auto tr = [&](int j) {
        DiaTransform t;
        if (xOffsets) t.ox = xOffsets[j];
        if (yOffsets) t.oy = yOffsets[j];
        if (xScales) t.sx = xScales[j];
        if (yScales) t.sy = yScales[j];
        return t;
    };

    // Collects the height for the sequence lines from the transformed y values of the group.
    // Starting at 0 makes the lines always reach the zero level.
    double gy0 = 0, gy1 = 0;
    for (int j = first; j <= last; ++j) {
        if (!inGroup(j)) continue;
        if ((m_bImported || m_bMultibody) && !Usable(m_XCurves[j], ys[j])) continue;
        const DiaTransform t = tr(j);
        for (const double y : ys[j].m_Values) {
            const double Y = (y + t.oy) * t.sy;
            gy0 = std::min(gy0, Y), gy1 = std::max(gy1, Y);
        }
    }

    std::vector<Vector2f> pts;
    // This is a squared distance, so a point must lie less than 5 pixels from the pointer. An
    // offset of 3 and 3 gives 18 and counts; 3 and 4 gives 25 and does not. Later points have to
    // be closer still to replace the find.
    double best = 25;
    for (int j = first; j <= last; ++j) {
        if (!inGroup(j) || !Usable(m_XCurves[j], ys[j])) continue;
        const uint32_t color = DiaCurveColor(j);
        if (m_bParamAxis) {
            g.SetNullPen();
            g.SetBrush({0, 0, color});
        } else {
            g.SetPen({0, 0, color});
        }
        SetTextColor(dc, 0);
        const DiaTransform t = tr(j);
        const std::vector<double>& xv = m_XCurves[j].m_Values;
        const std::vector<double>& yv = ys[j].m_Values;
        const size_t n = std::min(xv.size(), yv.size());
        pts.resize(n);
        for (size_t k = 0; k < n; ++k)
            pts[k] = Vector2f(static_cast<float>((xv[k] + t.ox) * t.sx), static_cast<float>((yv[k] + t.oy) * t.sy));
        // A single point makes no line, so such a curve is neither drawn nor found by a hit test.
        if (n < 2) continue;
        if (hit) {
            const Zeichna::WVT& w = g.GetWVT();
            for (size_t k = 1; k < n; ++k) {
                const double dx = w.LogToDevX(pts[k - 1].x) - hit->x, dy = w.LogToDevY(pts[k - 1].y) - hit->y;
                if (dx * dx + dy * dy < best) best = dx * dx + dy * dy, m_nHitCurve = j;
            }
        } else if (m_bParamAxis) {
            g.DrawMarkers(n, pts.data(), 0.0f, sizeof(Vector2f), markerSize,
                          static_cast<Zeichna::DrawContext::MarkerStyle>(3));
        } else {
            g.DrawPolyline(n, pts.data(), 0.0f, false);
        }
    }

    // Sequence lines must not be drawn in a hit test, and they need vehicles, which imported and
    // multibody curves are not tied to here.
    if (hit || m_bImported || m_bMultibody || !DiaSeqLines()) return;
    const bool timeAxis = DiaXAxis() == 0;
    for (int j = first; j <= last; ++j) {
        const CCar* car = ys[j].m_pCar;
        if (!car || !inGroup(j) || !Usable(m_XCurves[j], ys[j])) continue;
        g.SetPen({0, 0, DiaCurveColor(j)});
        const DiaTransform t = tr(j);
        for (int i = 0; i < car->GetNrOfSeqLines(); ++i) {
            const SeqLine* q = car->GetSeqLine(i);
            // A line without a data set falls back to position 0 before the curve transform.
            const CDataSet* set = q ? q->set : nullptr;
            // The line sits where the curve shows the phase's first data set.
            const double p = !set ? 0 : (timeAxis ? set->time : set->way) + BuiltShift(*car);
            // The line goes through the same transform as the curve, so it moves along in a drag:
            // a phase at 3 s with offset 0.5 and scale 1 stands at 3.5.
            const float X = static_cast<float>((t.ox + p) * t.sx);
            g.DrawLine(Vector2f(X, static_cast<float>(gy0)), Vector2f(X, static_cast<float>(gy1)), 0.0f);
        }
    }
}

// Returns 0 if it can't paint, which is also the index of the first curve. A caller that wants a
// hit therefore has to check first that the view is visible, as HitTest does.
int CDiaWindow::PaintTo(CDC* dc, const POINT* hit)
{
    if (!m_pView || !m_pView->IsVisible() || (dc && dc->IsPrinting())) return 0;
    if (dc) dc->SetMapMode(gdi::MM_TEXT);
    return DrawDiagram(dc, GetDiagramRect(), hit, 0, 0);
}

// Interpolates a curve at the displayed position x. The x values must ascend, n must not exceed
// either vector, and a cursor may be reused only for the same curve and transform. The search goes
// on from the cursor for rising targets and starts over for a smaller one.
bool SampleCurve(const std::vector<double>& xv, const std::vector<double>& yv, size_t n, const DiaTransform& t,
                 double x, int mode, DiaSampleCursor& cursor, double& value)
{
    value = 0;
    if (n == 0) return false;
    // Takes the scale off the target instead of putting it on every point, which works for factors
    // of 1 and -1: a displayed -12 with scale -1 is looked up as 12.
    const double T = x * t.sx;
    // The points before the cursor lay below the earlier target, so below this one too.
    size_t k = T >= cursor.target && cursor.k < n ? cursor.k : 0;
    while (k < n && xv[k] + t.ox < T) ++k;
    cursor.k = k;
    cursor.target = T;
    // k is the first point not below the target and k0 the one before it. Before the first or
    // behind the last point both become the same end point, so the branch for equal x values
    // handles them.
    const size_t k1 = std::min(k, n - 1), k0 = k == 0 || k == n ? k1 : k - 1;
    const double X0 = xv[k0] + t.ox, X1 = xv[k1] + t.ox;
    const double Y0 = (yv[k0] + t.oy) * t.sy, Y1 = (yv[k1] + t.oy) * t.sy;
    if (std::fabs(X1 - X0) <= 1e-6) {
        // Outside the data mode 0 takes the end value, while the higher modes fail: with points at
        // 0 and 10, a target of 12 gives the value at 10 in mode 0 and false in mode 1.
        if (mode >= 1 && std::fabs(X1 - T) > 0.001) return false;
        value = Y1;
        return true;
    }
    if (T + 0.0001 < X0 || X1 < T - 0.0001) return false;
    // Between (0, 0) and (10, 20) a target of 4 gives 0 + 0.4 * 20 = 8.
    value = Y0 + (T - X0) / (X1 - X0) * (Y1 - Y0);
    return true;
}

// Writes the curve values at x as text: mode 0 with numbers and units, mode 1 separated by tabs,
// mode 2 for the given curve alone, even if it is hidden. The result is 0 if a sample failed, but
// its 0 still goes into the text, so the columns stay in place. Without curves, out is not
// touched.
int CDiaWindow::GetValuesAtX(double x, std::wstring& out, int mode, int curve) const
{
    if (m_XCurves.empty() || m_YCurves.empty()) return 0;
    out.clear();
    int result = 1;
    const int count = static_cast<int>(std::min(m_XCurves.size(), m_YCurves.size()));
    int first = 0, last = std::min(m_nCurves, count) - 1;
    if (mode == 2) {
        if (curve < 0 || curve >= count) return 0;
        first = last = curve;
    }
    bool any = false;
    for (int j = first; j <= last; ++j) {
        const std::vector<double>& xv = m_XCurves[j].m_Values;
        const std::vector<double>& yv = m_YCurves[j].m_Values;
        const size_t n = std::min(xv.size(), yv.size());
        if (mode != 2 && (!m_YCurves[j].m_bVisible || n == 0)) continue;
        double value = 0;
        DiaSampleCursor cursor;
        if (!SampleCurve(xv, yv, n, GetCurveTransform(j), x, mode, cursor, value)) result = 0;
        if (mode == 0) {
            // The separator depends on any rather than on j, because hidden curves at the start
            // are skipped.
            if (any) out += L", ";
            out += Format(L"%d: %.2lf %ls", j + 1, value, m_YCurves[j].m_strUnit.c_str());
        } else if (mode == 1) {
            if (any) out += L"\t";
            out += Format(L"%lf", value);
        } else {
            out += Format(L"%.2lf", value);
        }
        any = true;
    }
    return result;
}

// Only stores the marker; it appears with the next DrawDiagram.
void CDiaWindow::SetTimeMarker(int show, double x)
{
    m_bMarker = show;
    m_dMarkerX = x;
}

// Moves the vertical cursor line and updates the readout. Mode 1 removes the old line and draws a
// new one, mode 2 only removes the old one, and other modes only draw.
void CDiaWindow::DrawValueLabels(POINT windowPoint, int mode, double x, int fromOther)
{
    if (m_bDragging || !m_pView) return;
    CDC* dc = m_pView->AcquireDC();
    if (!dc) return;
    Zeichna::DrawContext& g = *m_pDraw;
    SetupMapping();
    dc->SetMapMode(gdi::MM_TEXT);
    Vector2f p;
    if (fromOther)
        p = Vector2f(static_cast<float>(x), (m_Range.bottom + m_Range.top) / 2);
    else
        g.GetWVT().DevToLog(windowPoint, p);
    // R2_NOT inverts the pixels, so a second line at the same place restores them. This works only
    // while m_CursorPos holds the line drawn last.
    dc->SetROP2(gdi::R2_NOT);
    g.BeginDraw(dc);
    g.SetPen({0, 0, 0});
    if (mode == 1) g.DrawLine(Vector2f(m_CursorPos.x, m_Range.bottom), Vector2f(m_CursorPos.x, m_Range.top), 0.0f);
    // Drawing once more at the old position takes the line away, and the readout below then uses
    // that position too.
    if (mode == 2) p = m_CursorPos;
    g.DrawLine(Vector2f(p.x, m_Range.bottom), Vector2f(p.x, m_Range.top), 0.0f);
    m_CursorPos = p;
    g.EndDraw();
    dc->SetROP2(gdi::R2_COPYPEN);
    m_pView->ReleaseDC(dc);

    const double at = p.x;
    std::wstring xText;
    if (m_bImported || m_bMultibody) {
        xText = FormatOneNumber(LoadAppString(1702), at);
    } else if (!OnDistanceAxis()) {
        xText = FormatOneNumber(LoadAppString(1707), at);
    } else {
        // The position is in metres here, so the number is converted and the unit in the text
        // replaced to match.
        xText = FormatOneNumber(LoadAppString(1700), at * g_m2Ft);
        ReplaceWayUnitString(xText);
    }
    if (!m_bImported && !m_bMultibody) {
        ReplaceVelUnitStringBr(xText);
        ReplaceWayUnitStringBr(xText);
        if (const KZVLib::CKZVWinApp* app = KZVLib::GetKZVApp()) {
            app->ReplaceAccelUnitStringBr(xText, 0);
            app->ReplaceAngVelUnitStringBr(xText);
            app->ReplaceEnergyUnitStringBrJ(xText, 0);
        }
    }
    // For these diagram types the x axis is neither time nor distance of a vehicle run, so the
    // text built above is thrown away and written anew.
    switch (m_nType) {
    case 30:
        xText = Format(L" %.2f km/h, ", at);
        ReplaceVelUnitString(xText);
        break;
    case 31:
    case 33:
        xText = Format(L" %.2f m, ", at);
        ReplaceWayUnitString(xText);
        break;
    case 32: xText = Format(L" %.2f \u00b0, ", at); break;
    case 34: xText = Format(L" %.2f, ", at); break;
    default: break;
    }
    std::wstring values;
    GetValuesAtX(at, values, 0, 0);
    m_strReadout = xText + values;
    m_pView->ShowReadout(m_strReadout);
    // Only the window whose button is down passes the position on. The windows that follow have no
    // button down and so don't pass it on again.
    if (m_bButtonDown) (m_pList ? *m_pList : g_DiaWindows).SetCursorAll(at, mode, 0, this);
}

// Follows the cursor of another window. The view gets the position in any case, but the line is
// drawn only if it is visible, not minimised and not itself leading with its button down.
void CDiaWindow::SetCursor(double x, int kind)
{
    if (!m_pView) return;
    m_pView->SetCursor(x, kind);
    if (!m_pView->IsVisible() || m_pView->IsMinimised() || m_bButtonDown) return;
    // The window point is a dummy, since the last argument makes x count instead.
    DrawValueLabels(POINT{0, 0}, kind, x, 1);
}
