// The time tables in the table dialog's report: a braking table of 100,000
// rows of a four-axle vehicle filled into a report and stored back, beside a
// plain loop that copies the same rows into per-cent numbers and a plain
// stable sort of the same rows by time; and the report's window scrolling to
// rows spread over the table, beside a plain virtual list showing the same
// texts from an array. The window benches need a display (xvfb-run).
#include "platform/ui/ReportView.h"
#include "platform/ui/UiApp.h"
#include "program/windows/manoeuvres/SimTableRecords.h"
#include "program/model/vehicle/SimTableData.h"

#include <benchmark/benchmark.h>

#include <wx/frame.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kWheels = 8;

// The rows come in rising time, 0.01 apart, and the wheel values run from -0.5 to -0.599 and start
// over every 100 rows. Row 250 has time 2.5 and eight values of -0.55.
CSimTableData BrakingTable()
{
    CSimTableData table;
    table.m_Braking.resize(kRows);
    for (int r = 0; r < kRows; ++r) {
        CSimBrakingData& row = table.m_Braking[static_cast<size_t>(r)];
        row.m_dTime = 0.01 * r;
        row.m_dAcceleration = -0.06;
        row.m_Values.assign(kWheels, -0.5 - 0.001 * (r % 100));
    }
    return table;
}

void BM_FillReport(benchmark::State& state)
{
    const CSimTableData table = BrakingTable();
    for (auto _ : state) {
        ui::ReportControl report;
        table.FillReport(report, 1, kWheels);
        benchmark::DoNotOptimize(report.GetRecordCount());
        // The records are cleared with the clock stopped, so the result shows the filling and not
        // the tearing down of 100,000 records.
        state.PauseTiming();
        report.ResetContent(true);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FillReport)->Unit(benchmark::kMillisecond);

void BM_FillPlainLoop(benchmark::State& state)
{
    const CSimTableData table = BrakingTable();
    for (auto _ : state) {
        std::vector<std::vector<double>> cells;
        cells.reserve(kRows);
        for (const CSimBrakingData& row : table.m_Braking) {
            // Ten cells a row: the time as it is, then the acceleration and the eight wheel values
            // times 100, so -0.06 becomes -6 and -0.5 becomes -50.
            std::vector<double> items{row.m_dTime, row.m_dAcceleration * 100};
            for (double v : row.m_Values) items.push_back(v * 100);
            cells.push_back(std::move(items));
        }
        benchmark::DoNotOptimize(cells.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FillPlainLoop)->Unit(benchmark::kMillisecond);

void BM_StoreReport(benchmark::State& state)
{
    CSimTableData table = BrakingTable();
    ui::ReportControl report;
    table.FillReport(report, 1, kWheels);
    // The records in reverse time order, the worst case for inserting in order.
    ui::ReportControl reversed;
    for (int r = kRows - 1; r >= 0; --r) {
        // The cast is unchecked and relies on the report holding CSimTableRecord objects only, as
        // does the one on the source report below.
        auto* record = static_cast<CSimTableRecord*>(AddSimTableRecord(reversed, 1, kWheels));
        // Ten items a record, the eight wheels and the two columns before them. The first record
        // made here takes the source's last row, time 999.99.
        for (int i = 0; i < kWheels + 2; ++i)
            record->SetItemValue(i, static_cast<CSimTableRecord*>(report.GetRecord(r))->GetItemValue(i));
    }
    for (auto _ : state) {
        table.StoreReport(reversed, 1);
        benchmark::DoNotOptimize(table.m_Braking.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_StoreReport)->Unit(benchmark::kMillisecond);

void BM_StorePlainSort(benchmark::State& state)
{
    const CSimTableData source = BrakingTable();
    std::vector<CSimBrakingData> reversed(source.m_Braking.rbegin(), source.m_Braking.rend());
    for (auto _ : state) {
        // Copied afresh in every pass, because sorting in place would hand the next pass rows
        // already in order. The copy is therefore part of the measured time.
        std::vector<CSimBrakingData> rows = reversed;
        std::stable_sort(rows.begin(), rows.end(),
                         [](const CSimBrakingData& a, const CSimBrakingData& b) { return a.m_dTime < b.m_dTime; });
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_StorePlainSort)->Unit(benchmark::kMillisecond);

bool StartToolkit()
{
    return ui::StartApp();
}

// A virtual list of the same texts from an array.
class PlainList : public wxListCtrl {
public:
    // Keeps a reference to the texts, so they must outlive the control, and reads texts[0] for the
    // number of columns, so there must be at least one row.
    PlainList(wxWindow* parent, std::vector<std::vector<wxString>>& texts)
        : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(900, 500), wxLC_REPORT | wxLC_VIRTUAL), m_texts(texts)
    {
        for (size_t c = 0; c < texts[0].size(); ++c)
            InsertColumn(static_cast<long>(c), "column", wxLIST_FORMAT_CENTRE, 100);
        SetItemCount(static_cast<long>(texts.size()));
    }
    wxString OnGetItemText(long item, long column) const override
    {
        // No range check: the row count given to SetItemCount and the columns inserted in the
        // constructor keep the requests inside the array.
        return m_texts[static_cast<size_t>(item)][static_cast<size_t>(column)];
    }

private:
    std::vector<std::vector<wxString>>& m_texts;
};

// Rows spread over the whole table, far apart.
int RowAt(int64_t step)
{
    // 37813 shares no factor with 100,000, so each row comes up once before one repeats: steps 1,
    // 2 and 3 give 37813, 75626 and 13439. The step is 64 bits wide because the product passes the
    // range of a 32-bit int after 56,792 steps.
    return static_cast<int>((step * 37813) % kRows);
}

void BM_ReportViewScrollToRow(benchmark::State& state)
{
    if (!StartToolkit()) {
        state.SkipWithError("no display");
        return;
    }
    CSimTableData table;
    table.m_Braking.resize(kRows);
    for (int r = 0; r < kRows; ++r) {
        table.m_Braking[static_cast<size_t>(r)].m_dTime = 0.01 * r;
        // The value -0.5 corresponds to the text "-50.0 %" that the plain list shows in its cells.
        table.m_Braking[static_cast<size_t>(r)].m_Values.assign(kWheels, -0.5);
    }
    ui::ReportControl report;
    table.FillReport(report, 1, kWheels);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "report", wxDefaultPosition, wxSize(1000, 600));
    auto* view = new ui::ReportView(frame, 100, report);
    view->SetSize(900, 500);
    frame->Show();
    // Handles the events of showing the frame before the clock starts, so that opening the window
    // is not measured.
    wxYield();
    int64_t step = 0;
    for (auto _ : state) {
        view->ShowRow(RowAt(++step));
        // Paints at once. Without it the repaint would wait for the event loop, which does not run
        // inside the timed loop.
        view->Update();
    }
    // A frame's deletion can be put off until events are handled, so they are pumped once more
    // while the report the view was given still exists.
    frame->Destroy();
    wxYield();
}
BENCHMARK(BM_ReportViewScrollToRow)->Unit(benchmark::kMillisecond);

void BM_PlainListScrollToRow(benchmark::State& state)
{
    if (!StartToolkit()) {
        state.SkipWithError("no display");
        return;
    }
    std::vector<std::vector<wxString>> texts(kRows, std::vector<wxString>(kWheels + 2, "-50.0 %"));
    // Declared after the texts and destroyed before they go out of scope, since the list inside it
    // reads them by reference.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "plain", wxDefaultPosition, wxSize(1000, 600));
    auto* list = new PlainList(frame, texts);
    frame->Show();
    wxYield();
    int64_t step = 0;
    for (auto _ : state) {
        const long row = RowAt(++step);
        list->EnsureVisible(row);
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        list->Update();
    }
    frame->Destroy();
    wxYield();
}
BENCHMARK(BM_PlainListScrollToRow)->Unit(benchmark::kMillisecond);

} // namespace
