// The bar's layer combo over a table of 10,000 layers (the idle comparison
// with nothing changed, and a rename reaching the closed control at the next
// idle) and 1,000 linetype samples on the recording device, each beside a
// plain loop over the same data.
#include "platform/gdi/DC.h"
#include "platform/gdi/RecordingDevice.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/propui/LayerPickers.h"
#include "zeichna/propui/StyleItems.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLayers = 10000;
constexpr int kSamples = 1000;

// What the closed control shows: the entry text of the selection.
struct ShownText : Zeichna::LayerBarModel::View {
    void EntriesChanged() override {}
    void EntryInserted(int) override {}
    void EntryRemoved(int) override {}
    void EntryChanged(int index) override { changed = index; }
    void RedrawBar() override { ++redraws; }
    int changed = -1;
    int redraws = 0;
};

struct LayerTable {
    LayerTable()
    {
        table = new Zeichna::SymbolTable(kLayers);
        for (int i = 0; i < kLayers; ++i) table->InsertItem(size_t(i), new Zeichna::Layer(L"Layer " + std::to_wstring(i)));
        table->Activate(kLayers / 2);
    }
    util::ref_ptr<Zeichna::SymbolTable> table;
};

void BM_LayerComboIdleUnchanged(benchmark::State& state)
{
    LayerTable t;
    ShownText view;
    Zeichna::LayerBarModel bar(&view);
    bar.SetLayers(t.table.get());
    for (auto _ : state) benchmark::DoNotOptimize(bar.OnIdleUpdate());
}
BENCHMARK(BM_LayerComboIdleUnchanged)->Unit(benchmark::kMicrosecond);

// The same comparison as a plain loop: the active layer against a copy.
void BM_PlainIdleCompare(benchmark::State& state)
{
    LayerTable t;
    const auto* layer = static_cast<const Zeichna::Layer*>(t.table->GetActive());
    const std::wstring name = layer->GetName();
    const uint32_t color = layer->GetColor();
    for (auto _ : state) {
        const auto* active = static_cast<const Zeichna::Layer*>(t.table->GetActive());
        benchmark::DoNotOptimize(active->GetName() == name && active->GetColor() == color && !active->IsOff());
    }
}
BENCHMARK(BM_PlainIdleCompare)->Unit(benchmark::kMicrosecond);

void BM_LayerComboRenameAtIdle(benchmark::State& state)
{
    LayerTable t;
    ShownText view;
    Zeichna::LayerBarModel bar(&view);
    bar.SetLayers(t.table.get());
    auto* layer = static_cast<Zeichna::Layer*>(t.table->GetActive());
    int n = 0;
    for (auto _ : state) {
        layer->SetName(L"Renamed " + std::to_wstring(++n));
        bar.OnIdleUpdate();
        if (bar.Entries()[size_t(bar.GetCurSel())] != layer->GetName()) state.SkipWithError("rename not shown");
    }
}
BENCHMARK(BM_LayerComboRenameAtIdle)->Unit(benchmark::kMicrosecond);

// A plain rename: the name set and the shown copy replaced.
void BM_PlainRename(benchmark::State& state)
{
    LayerTable t;
    std::vector<std::wstring> shown(kLayers);
    auto* layer = static_cast<Zeichna::Layer*>(t.table->GetActive());
    int n = 0;
    for (auto _ : state) {
        layer->SetName(L"Renamed " + std::to_wstring(++n));
        shown[kLayers / 2] = layer->GetName();
        benchmark::DoNotOptimize(shown.data());
    }
}
BENCHMARK(BM_PlainRename)->Unit(benchmark::kMicrosecond);

const double kPattern[] = {0.5, -0.25, 0.0, -0.25};

void BM_LinetypeSamples(benchmark::State& state)
{
    CDC dc(std::make_unique<gdi::RecordingDevice>(fw::DeviceCaps{1920, 1080, 480, 270, 96, 96}));
    auto* device = static_cast<gdi::RecordingDevice*>(dc.GetSafeHdc());
    for (auto _ : state) {
        device->Clear();
        for (int i = 0; i < kSamples; ++i)
            Zeichna::DrawLinetypeSample(dc, RECT{0, 18 * i, 75, 18 * i + 18}, kPattern, 4, 4);
    }
}
BENCHMARK(BM_LinetypeSamples)->Unit(benchmark::kMillisecond);

// The same dashes computed in a plain loop, without the device.
void BM_PlainDashes(benchmark::State& state)
{
    std::vector<int> ends;
    ends.reserve(kSamples * 16);
    for (auto _ : state) {
        ends.clear();
        for (int i = 0; i < kSamples; ++i) {
            const double step = 67.0 / (4 * 1.0);
            double a = 0;
            for (int k = 0; k < 4; ++k)
                for (double p : kPattern) {
                    a += step * std::fabs(p);
                    ends.push_back(int(std::floor(a + 0.5)));
                }
        }
        benchmark::DoNotOptimize(ends.data());
    }
}
BENCHMARK(BM_PlainDashes)->Unit(benchmark::kMillisecond);

} // namespace
