/*
 * Turns the visible curves of a diagram into a DXF drawing. Each curve is sampled at a fixed step
 * in x, with its transform applied, and becomes a chain of line segments. The value range found on
 * the way fixes the height of the axes, ticks, grid, sequence lines and legend, so the curves have
 * to be drawn first. The entity count taken after the curves separates them from this frame, which
 * is later moved behind them. At the end the whole drawing is grouped, shifted, stretched in y and
 * written.
 */
#include "program/core/AppHelpers.h"
#include "program/core/RefreshParams.h"
#include "program/core/UnitTexts.h"
#include "program/project/diagrams/DiaWindow.h"
#include "program/project/diagrams/DiaWindowTexts.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DataSet.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/entities/DxfText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using Tensa::Vector2f;
using Tensa::Vector3f;

constexpr uint32_t kGridColor = 0xC0C0C0;
constexpr float kTextHeight = 0.4f;
// More lines than any sensible grid; a tiny grid size would otherwise make millions.
constexpr int kMaxGridLines = 10000;

// Holds the drawing by reference, so the drawing must outlive it. Coordinates arrive as double and
// are narrowed to float here, in one place.
class DiagramDrawing {
public:
    explicit DiagramDrawing(Zeichna::CDxfDraw& draw) : m_draw(draw) {}
    // A curve passes true for its first segment and false for those that follow, which marks where
    // a new chain begins. Single lines such as ticks and grid keep the default and start anew.
    void Line(double x1, double y1, double x2, double y2, uint32_t color, bool start = true)
    {
        m_draw.AppendToLine(static_cast<float>(x1), static_cast<float>(y1), 0, static_cast<float>(x2),
                            static_cast<float>(y2), 0, color, start ? 0x80 : 0, 0, 0, 0, 0, 0, 0, nullptr, 0, 0);
    }
    void Text(double x, double y, const std::wstring& text, uint32_t color = 0)
    {
        auto* t =
            new Zeichna::CDxfText(Vector3f(static_cast<float>(x), static_cast<float>(y), 0), text, kTextHeight, 0, 0);
        t->SetColor(color);
        m_draw.AddEntityImpl(t, false);
    }

private:
    Zeichna::CDxfDraw& m_draw;
};

std::wstring Number(double v)
{
    return Format(L"%.2f", v);
}

} // namespace

// Returns 1 when the file was written and 0 when the step is too small or writing failed.
int CDiaWindow::ExportDxf(const std::wstring& path, float step) const
{
    // The negated comparison turns away NaN too. The limit also keeps the division by step below
    // well defined.
    if (!(step >= 0.001f)) return 0;
    Zeichna::CDxfDraw draw;
    DiagramDrawing out(draw);
    const double xMin = m_Range.left, xMax = m_Range.right;
    // Applied to the tick labels alone; positions in the drawing stay in the unit of the x range.
    const double u = OnDistanceAxis() ? g_m2Ft : 1.0;
    // The smallest of the three sizes, so one index is valid in both curve lists. A negative
    // m_nCurves counts as 0.
    const int count =
        static_cast<int>(std::min({m_XCurves.size(), m_YCurves.size(), static_cast<size_t>(std::max(m_nCurves, 0))}));
    auto usable = [&](int j) { return m_YCurves[j].m_bVisible && !m_YCurves[j].m_Values.empty(); };

    double lo = 1e30, hi = -1e30;
    // Cut towards 0 to a multiple of step: with step 0.5, an xMin of 1.23 starts at 1.0 and one of
    // -1.23 at -1.0.
    const double x0 = std::trunc(xMin / step) * step;
    for (int i = 0; i < count; ++i) {
        if (!usable(i)) continue;
        const std::vector<double>& xv = m_XCurves[i].m_Values;
        const std::vector<double>& yv = m_YCurves[i].m_Values;
        const size_t n = std::min(xv.size(), yv.size());
        const DiaTransform t = GetCurveTransform(i);
        // Carried from sample to sample while x rises, so each curve needs a fresh one.
        DiaSampleCursor cursor;
        bool started = false, first = true;
        float px = 0, py = 0;
        for (uint64_t k = 0;; ++k) {
            // Computed from the index instead of summed up, so rounding errors do not add up along
            // the curve.
            const float x = static_cast<float>(x0 + static_cast<double>(k) * step);
            // Runs up to one step past xMax, so the last segment can reach the right end of the
            // axis.
            if (!(x < xMax + step)) break;
            double value = 0;
            if (!SampleCurve(xv, yv, n, t, x, 2, cursor, value)) continue;
            // Two decimals, as the value text shows them.
            char text[64];
            std::snprintf(text, sizeof text, "%.2lf", value);
            const float y = std::strtof(text, nullptr);
            // Uses the rounded y, so the frame fits the points as they are drawn.
            lo = std::min(lo, static_cast<double>(y)), hi = std::max(hi, static_cast<double>(y));
            if (started) {
                out.Line(px, py, x, y, DiaCurveColor(i), first);
                first = false;
            }
            started = true, px = x, py = y;
        }
    }

    // Both limits take in 0, because the x axis is drawn at y 0 and must lie inside the frame.
    double yTop = std::max<double>(Conv2even125(static_cast<float>(hi + 0.00001), 0), 0);
    const double yBottom = std::min<double>(Conv2even125(static_cast<float>(lo - 0.00001), 0), 0);
    // With both limits at 0 the height would be nothing; the top then becomes 1.
    if (yTop - yBottom < 0.001) yTop = yBottom + 1;
    // The y factor applied at the end. For a range of -20 to 50 it is 10 / 50 = 0.2. Sizes that
    // should survive the stretching are divided by k beforehand: 0.1 / k is 0.5 here and ends up
    // as 0.1 again.
    const double k = 10 / std::max({std::fabs(yBottom), std::fabs(yTop), 0.001});
    const size_t frame = static_cast<size_t>(draw.GetNumEntities());

    out.Line(0, yBottom, 0, yTop, 0);
    out.Line(xMin, 0, xMax, 0, 0);

    // One spacing for both directions, taken from the larger half: -20 to 50 gives 5, so marks
    // stand at 0 to 45 upwards and down to -20.
    const double ys = std::max(std::fabs(yBottom) / 10, yTop / 10);
    for (int i = 0; i < 10 && i * ys <= yTop; ++i) {
        out.Line(-0.1, i * ys, 0.1, i * ys, 0);
        out.Text(0.1, i * ys, Number(i * ys));
    }
    for (int i = 0; i < 10 && -i * ys >= yBottom; ++i) {
        out.Line(-0.1, -i * ys, 0.1, -i * ys, 0);
        out.Text(0.1, -i * ys, Number(-i * ys));
    }
    const double xt = Conv2even125(static_cast<float>(xMax + 0.00001), 0);
    if (xt > 0) {
        const double xs =
            std::max<double>(std::fabs(Conv2even125(static_cast<float>(xMin - 0.00001), 0)) / 10, xt / 10);
        // The break below leaves just the inner loop, so reaching one end of the range does not
        // drop the marks on the other side.
        for (int dir : {1, -1})
            for (int i = 0; i < 10; ++i) {
                const double x = dir * i * xs;
                if (dir > 0 ? x > xMax : x < xMin) break;
                out.Line(x, -0.1 / k, x, 0.1 / k, 0);
                out.Text(x, -0.4 / k, Number(x * u));
            }
    }

    if (DiaGrid()) {
        // Without refresh parameters the size is 0 and the smallest spacing of 0.1 applies.
        const double size = g_pRefreshParams ? g_pRefreshParams->m_dGridSize : 0;
        const double g = DiaXAxis() == 0 || m_bImported ? std::max(size * g_m2Ft, 0.1) : std::max(size, 0.1);
        for (int i = 0; i < kMaxGridLines && i * g < xMax; ++i) out.Line(i * g, yBottom, i * g, yTop, kGridColor);
        for (int i = 0; i < kMaxGridLines && -i * g > xMin; ++i) out.Line(-i * g, yBottom, -i * g, yTop, kGridColor);
        // Reuses the spacing of the y ticks, so horizontal grid lines and marks coincide.
        for (int i = 0; i < kMaxGridLines && ys > 0 && i * ys < yTop; ++i)
            out.Line(xMin, i * ys, xMax, i * ys, kGridColor);
        for (int i = 0; i < kMaxGridLines && ys > 0 && -i * ys > yBottom; ++i)
            out.Line(xMin, -i * ys, xMax, -i * ys, kGridColor);
    }

    if (DiaSeqLines() && !m_bImported && !m_bMultibody) {
        const bool timeAxis = DiaXAxis() == 0;
        // Height of the sequence names above yTop. It grows after each curve handled here, so the
        // names of different curves get separate rows.
        double r = 0.99999994;
        for (int i = 0; i < count; ++i) {
            const CCar* car = m_YCurves[i].m_pCar;
            if (!car || !usable(i)) continue;
            const DiaTransform t = GetCurveTransform(i);
            for (int q = 0; q < car->GetNrOfSeqLines(); ++q) {
                const SeqLine* line = car->GetSeqLine(q);
                const CDataSet* set = line ? line->set : nullptr;
                // Without a data set the position is 0 before the transform, and the line is drawn
                // without a name.
                const double p = !set ? 0 : (timeAxis ? set->time : set->way) + BuiltShift(*car);
                const double X = (p + t.ox) * t.sx;
                out.Line(X, yBottom, X, yTop, DiaCurveColor(i));
                if (!set) continue;
                const std::wstring name = GetSeqTypeName(line->type, nullptr);
                if (!name.empty()) out.Text(X, yTop + r, name, DiaCurveColor(i));
            }
            r += 0.44;
        }
    }

    std::wstring axis = OnDistanceAxis() ? LoadAppString(401) + L" [m]" : LoadAppString(402) + L" [s]";
    if (OnDistanceAxis()) ReplaceWayUnitStringBr(axis);
    out.Text(xMax, -0.8 / k, axis);
    std::wstring units;
    for (int i = 0; i < count; ++i) {
        if (!usable(i) || units.find(m_YCurves[i].m_strUnit) != std::wstring::npos) continue;
        if (!units.empty()) units += L", ";
        units += m_YCurves[i].m_strUnit;
    }
    out.Text(0.1, yTop + 0.4, units);
    out.Text(xMax, yTop, m_strTitle);
    // Counts usable curves, so hidden ones leave no gap in the legend. It is raised before use,
    // which keeps the row at yTop free for the title.
    int m = 0;
    for (int i = 0; i < count; ++i)
        if (usable(i)) out.Text(xMax, yTop - 0.44 * ++m, m_YCurves[i].m_strName, DiaCurveColor(i));

    // The frame goes behind the curves; then everything is one group with
    // y bottom at 0 and the larger half of the range 10 units tall.
    draw.SelectAll(frame, 0);
    draw.DoBack();
    draw.SelectAll(0, 0);
    draw.GroupSelected(0, draw.GetNextGroupNr());
    // The shift has to precede the scaling, which works from the origin. A range of -20 to 50
    // moves to 0 to 70 and, with k 0.2, becomes 0 to 14.
    draw.ShiftSelected(Vector2f(0, 0), Vector2f(0, static_cast<float>(-yBottom)), 0);
    draw.ScaleSelected(1, static_cast<float>(k), 1, Vector3f(0, 0, 0));
    draw.SelectNone();
    // A file that could not be written is no export.
    return WriteDXFNew(path, &draw, 0) ? 1 : 0;
}
