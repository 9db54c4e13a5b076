// The values text's pages: splitting and laying out 100,000 lines, and a
// whole print job of it on A4, beside a plain count of its line ends.
#include "platform/fw/DeviceMetrics.h"
#include "platform/fw/Profile.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/RecordingDevice.h"
#include "program/core/RefreshParams.h"
#include "program/windows/frame/PrintLayout.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/PlanViewPrinting.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// The text is built on the first call and kept for the whole run. The line count and the
// pagination fetch it before their timed loops, so building it is not part of their figures.
const std::wstring& ValuesText()
{
    static const std::wstring text = [] {
        std::wstring t;
        // For i = 100 this appends "t = 1.000000 s   v = 3 km/h", since to_wstring prints six
        // decimals and 100 % 97 is 3. Each line, the last included, ends in CR LF, so the plain
        // count finds 100,000 line feeds.
        for (int i = 0; i < 100000; ++i)
            t += L"t = " + std::to_wstring(i * 0.01) + L" s   v = " + std::to_wstring(i % 97) + L" km/h\r\n";
        return t;
    }();
    return text;
}

class BenchValues : public ValuesTextLink {
public:
    // Returns by value, so each call copies the whole text.
    std::wstring Text() override { return ValuesText(); }
};

void BM_PlainLineCount(benchmark::State& state)
{
    const std::wstring& text = ValuesText();
    for (auto _ : state) benchmark::DoNotOptimize(std::count(text.begin(), text.end(), L'\n'));
}
BENCHMARK(BM_PlainLineCount)->Unit(benchmark::kMillisecond);

void BM_PaginateValues(benchmark::State& state)
{
    const std::wstring& text = ValuesText();
    for (auto _ : state) {
        const auto lines = SplitValueLines(text);
        benchmark::DoNotOptimize(PaginateValueLines(lines.size(), 66));
    }
}
BENCHMARK(BM_PaginateValues)->Unit(benchmark::kMillisecond);

// The whole job: every page prepared and printed until the job ends.
void BM_ValuePrintJob(benchmark::State& state)
{
    fw::Profile profile;
    // The profile, the refresh parameters and the link are locals reached through globals. They
    // must outlive the loop, and the globals are reset before the function returns so that none of
    // them dangles.
    fw::SetAppProfile(&profile);
    CRefreshParams refresh;
    g_pRefreshParams = &refresh;
    BenchValues values;
    SetValuesTextLink(&values);
    g_ViewTextFont.lfHeight = -11;
    CColvexView view;
    // The pixels match the paper: 4961 / 600 inches is 210 mm and 7016 / 600 inches is 297 mm.
    const fw::DeviceCaps a4{4961, 7016, 210, 297, 600, 600};
    int pages = 0;
    for (auto _ : state) {
        view.SetPrintMode(kPrintReport, -1);
        // A new device for each job keeps the recorded calls of one pass out of the next.
        CDC dc(std::make_unique<gdi::RecordingDevice>(a4, true));
        ViewPrintInfo info;
        // The loop has no limit of its own and relies on OnPrepareDC to clear continuePrinting.
        // The test sits before OnPrint, so the page that ends the job is not printed, and curPage
        // is then one past the last page.
        for (info.curPage = 1;; ++info.curPage) {
            view.OnPrepareDC(&dc, &info);
            if (!info.continuePrinting) break;
            view.OnPrint(&dc, &info);
        }
        pages = info.curPage - 1;
    }
    state.counters["pages"] = pages;
    SetValuesTextLink(nullptr);
    g_pRefreshParams = nullptr;
    fw::SetAppProfile(nullptr);
}
BENCHMARK(BM_ValuePrintJob)->Unit(benchmark::kMillisecond);

} // namespace
