/*
 * Turns the rows of a report into point series and paints them as a line chart with markers, grid,
 * range labels and an optional legend. BuildTableChartSeries reads the report into plain data,
 * SetSeries stores that data, and Redraw merely invalidates the surface. The painting happens
 * later, when the surface calls the callback set in the constructor, which wraps the device
 * context and passes it to Draw. Draw changes no member, so it can also paint on a context
 * supplied by a caller.
 */
#include "program/windows/diagrams/TableChart.h"

#include "kzvlib/CLocaleText.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/ReportControl.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Tensa::Vector2d;
using Tensa::Vector3f;

// The grey appearance and the office palette, fixed.
constexpr uint32_t kBackground = gdi::RGB(240, 240, 240);
constexpr uint32_t kPlotArea = gdi::RGB(255, 255, 255);
constexpr uint32_t kAxis = gdi::RGB(96, 96, 96);
constexpr uint32_t kGrid = gdi::RGB(208, 208, 208);
constexpr uint32_t kText = gdi::RGB(32, 32, 32);
constexpr uint32_t kPalette[] = {gdi::RGB(79, 129, 189),  gdi::RGB(192, 80, 77),  gdi::RGB(155, 187, 89),
                                 gdi::RGB(128, 100, 162), gdi::RGB(75, 172, 198), gdi::RGB(247, 150, 70)};
constexpr int kFontHeight = 12;
constexpr int kMargin = 8;

// Starts inverted, with lo above hi, so the first Add sets both ends and an untouched range can
// still be recognised.
struct Range {
    double lo = std::numeric_limits<double>::max();
    double hi = std::numeric_limits<double>::lowest();
    void Add(double v)
    {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // A single value still spans a visible range.
    void Widen()
    {
        // Still inverted means that no finite value was added, and 0 to 1 stands in.
        if (lo > hi) lo = 0, hi = 1;
        // Equal values would make the divisor in px and py zero. A column that holds 5 throughout
        // is drawn over 4.5 to 5.5, which puts its line in the middle.
        if (hi - lo < 1e-9) lo -= 0.5, hi += 0.5;
    }
};

} // namespace

// Item 0 of a record is the time shared by the series, and item 1 is passed over, so a report with
// two columns or fewer yields no series even when it has rows.
std::vector<TableChartSeries> BuildTableChartSeries(const ui::ReportControl& report)
{
    std::vector<TableChartSeries> series;
    if (report.GetRecordCount() == 0) return series;
    for (int column = 2; column < report.GetColumnCount(); ++column) {
        TableChartSeries s;
        s.name = report.GetColumn(column)->GetCaption();
        for (int r = 0; r < report.GetRecordCount(); ++r) {
            const ui::ReportRecord* record = report.GetRecord(r);
            const ui::ReportRecordItemNumber* t = record->GetNumberItem(0);
            const ui::ReportRecordItemNumber* v = record->GetNumberItem(column);
            // A missing number item counts as 0, so the series keeps one point per record.
            s.points.emplace_back(t ? t->GetValue() : 0.0, v ? v->GetValue() : 0.0);
        }
        // The polyline joins points in vector order, so rows entered out of order have to be
        // sorted by time. The stable sort keeps rows with equal times in report order.
        std::stable_sort(s.points.begin(), s.points.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        series.push_back(std::move(s));
    }
    return series;
}

CTableChart::CTableChart(wxWindow* parent, int id) : ui::DrawingSurface(parent, id, wxSize(300, 240))
{
    // Draw must run between BeginDraw and EndDraw, because m_dc is attached to the paint's device
    // context just for that span.
    SetRedraw([this](CDC& dc, const RECT& client) {
        m_dc.BeginDraw(&dc);
        Draw(m_dc, client);
        m_dc.EndDraw();
    });
}

void CTableChart::SetSeries(std::vector<TableChartSeries> series, const std::wstring& xTitle,
                            const std::wstring& yTitle)
{
    // Nothing is repainted here; the caller follows up with Redraw.
    m_series = std::move(series);
    if (!m_series.empty()) {
        m_strXTitle = xTitle;
        m_strYTitle = yTitle;
    }
}

void CTableChart::Redraw()
{
    Surface().Invalidate();
}

void CTableChart::Draw(Zeichna::DrawContext& dc, const RECT& client) const
{
    // At least one unit each way keeps the mapping from collapsing while the window has no size.
    const int w = std::max<int>(client.right - client.left, 1);
    const int h = std::max<int>(client.bottom - client.top, 1);
    // World units are device pixels with y upwards, so texts and lines share one mapping.
    dc.SetIdentity();
    dc.SetMapping(Zeichna::fRect(0.0f, static_cast<float>(h), static_cast<float>(w), 0.0f), client, 0);
    dc.SetPen(Zeichna::PenStyle{5, 0, 0});
    dc.SetBrush(Zeichna::BrushStyle{0, 0, kBackground});
    dc.DrawRectT(client);

    Zeichna::FontStyle font;
    font.Height(dc, static_cast<float>(kFontHeight), Vector3f(1, 0, 0));
    font.SetFaceName(L"Arial");
    dc.SetFont(font);
    dc.SetTextColor(kText);
    // Takes y downwards like the device coordinates and flips it for the upward world axis: in a
    // chart 240 high, yDown 20 becomes world y 220.
    auto text = [&](int x, int yDown, const std::wstring& s) {
        dc.DrawTextW(Vector3f(static_cast<float>(x), static_cast<float>(h - yDown), 0.0f), s);
    };
    if (!m_strTitle.empty()) text(kMargin, kMargin + kFontHeight, m_strTitle);

    // The plot area leaves room for the title, the axis titles and the legend.
    const int legendWidth = m_bLegend && !m_series.empty() ? std::min(w / 3, 90) : 0;
    // With a 300 by 240 client at the origin and a 90 wide legend, the plot runs from 32 to 202
    // across and from 28 to 208 down.
    RECT plot{client.left + kMargin + 2 * kFontHeight, client.top + 2 * kMargin + kFontHeight,
              client.right - kMargin - legendWidth, client.bottom - kMargin - 2 * kFontHeight};
    // A plot of ten pixels or less in either direction is left out, so the code below works with a
    // positive width and height.
    if (plot.right <= plot.left + 10 || plot.bottom <= plot.top + 10) return;
    dc.SetBrush(Zeichna::BrushStyle{0, 0, kPlotArea});
    dc.SetPen(Zeichna::PenStyle{0, 1, kAxis});
    dc.DrawRectT(plot);
    if (m_series.empty()) return;

    // One range pair covers all the series, so their lines can be compared on the same axes.
    // Values that are not finite stay out, since an infinity would ruin the scale.
    Range x, y;
    for (const TableChartSeries& s : m_series)
        for (const auto& [t, v] : s.points) {
            if (std::isfinite(t)) x.Add(t);
            if (std::isfinite(v)) y.Add(v);
        }
    x.Widen();
    y.Widen();
    auto px = [&](double t) {
        return static_cast<int>(std::lround(plot.left + (t - x.lo) / (x.hi - x.lo) * (plot.right - plot.left)));
    };
    // Larger values lie higher, hence the subtraction from the bottom. With a range of 0 to 100
    // and a plot from 28 to 208, the value 25 lands at 208 - 45 = 163.
    auto py = [&](double v) {
        return static_cast<int>(std::lround(plot.bottom - (v - y.lo) / (y.hi - y.lo) * (plot.bottom - plot.top)));
    };
    dc.SetPen(Zeichna::PenStyle{0, 1, kGrid});
    for (int i = 1; i < 4; ++i) {
        // Multiplying before dividing limits the rounding error: a plot from 28 to 208 gets lines
        // at 73, 118 and 163.
        const int gy = plot.top + i * (plot.bottom - plot.top) / 4;
        dc.DrawLineT(plot.left + 1, gy, plot.right - 1, gy);
    }
    for (size_t k = 0; k < m_series.size(); ++k) {
        const TableChartSeries& s = m_series[k];
        // The palette repeats after its last entry, so the seventh series has the colour of the
        // first.
        const uint32_t colour = kPalette[k % std::size(kPalette)];
        std::vector<POINT> pts;
        pts.reserve(s.points.size());
        // A point that is not finite is dropped, and the line then joins its neighbours directly.
        for (const auto& [t, v] : s.points)
            if (std::isfinite(t) && std::isfinite(v)) pts.push_back({px(t), py(v)});
        dc.SetPen(Zeichna::PenStyle{0, 2, colour});
        if (pts.size() > 1) dc.DrawPolylineT(pts.size(), pts.data(), false);
        // Markers, so that a single point shows too.
        dc.SetBrush(Zeichna::BrushStyle{0, 0, colour});
        dc.SetPen(Zeichna::PenStyle{0, 1, colour});
        for (const POINT& p : pts) dc.DrawRectT(p.x - 2, p.y - 2, p.x + 3, p.y + 3);
        if (legendWidth > 0) {
            // Legend rows are 16 pixels apart, so the third one starts 32 below the top of the
            // plot.
            const int ly = plot.top + static_cast<int>(k) * (kFontHeight + 4);
            dc.DrawRectT(plot.right + 6, ly + 3, plot.right + 14, ly + 11);
            text(plot.right + 18, ly + kFontHeight, s.name);
        }
    }
    dc.SetTextColor(kText);
    // The %g format keeps six significant digits, so 1234567 reads 1.23457e+06. Its output is
    // plain ASCII, which is why widening it character by character works.
    auto number = [](double v) {
        const std::string s = KZVLib::FormatC("%g", v);
        return std::wstring(s.begin(), s.end());
    };
    text(client.left + 2, plot.top + kFontHeight, number(y.hi));
    text(client.left + 2, plot.bottom, number(y.lo));
    text(plot.left, plot.bottom + kFontHeight + 2, number(x.lo));
    const std::wstring right = number(x.hi);
    // Right-aligns the label by an estimate of 6 pixels per character; "12.5" starts 24 pixels
    // left of the plot's edge.
    text(plot.right - 6 * static_cast<int>(right.size()), plot.bottom + kFontHeight + 2, right);
    if (!m_strXTitle.empty()) text((plot.left + plot.right) / 2, client.bottom - 4, m_strXTitle);
    if (!m_strYTitle.empty()) text(plot.left + 4, plot.top - 4, m_strYTitle);
}
