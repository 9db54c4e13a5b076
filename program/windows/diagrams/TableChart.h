#pragma once
// The chart beside the table dialog's report: one scatter line per wheel
// column over time, with axis titles and a legend, in a fixed grey look.
#include "platform/ui/DrawingSurface.h"
#include "zeichna/render/DrawContextGDI.h"

#include <string>
#include <utility>
#include <vector>

namespace ui {
class ReportControl;
}

struct TableChartSeries {
    std::wstring name;
    std::vector<std::pair<double, double>> points; // (time [s], value), ascending time
};

// The series of the report's columns from the third on, named by their
// captions; none while the report has no rows.
std::vector<TableChartSeries> BuildTableChartSeries(const ui::ReportControl& report);

class CTableChart : public ui::DrawingSurface {
public:
    CTableChart(wxWindow* parent, int id);

    void SetTitle(const std::wstring& title) { m_strTitle = title; }
    void ShowLegend(bool show) { m_bLegend = show; }
    // Replaces the series; the axis titles are set only while there are series.
    void SetSeries(std::vector<TableChartSeries> series, const std::wstring& xTitle, const std::wstring& yTitle);
    const std::vector<TableChartSeries>& GetSeries() const { return m_series; }
    const std::wstring& GetXTitle() const { return m_strXTitle; }
    const std::wstring& GetYTitle() const { return m_strYTitle; }
    void Redraw();

    // The chart on any context, in the device rectangle.
    void Draw(Zeichna::DrawContext& dc, const RECT& client) const;

private:
    std::vector<TableChartSeries> m_series;
    std::wstring m_strTitle, m_strXTitle, m_strYTitle;
    bool m_bLegend = false;
    Zeichna::DrawContextGDI m_dc;
};
