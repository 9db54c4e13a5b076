// The bar's layer combo over a table of 10,000 layers (the idle comparison
// with nothing changed, and a rename reaching the closed control at the next
// idle) and 1,000 linetype samples on the recording device, each beside a
// plain loop over the same data; the phase-plan editor's repaint of a
// scrolled view of 200 plans of 100 blocks.
#include "platform/gdi/DC.h"
#include "platform/gdi/RecordingDevice.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/SymbolTable.h"
#include "platform/gdi/Surface.h"
#include "zeichna/propui/LayerPickers.h"
#include "zeichna/propui/PhaseTrackView.h"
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

// 200 plans of 100 phases each, 5 s apart, in an 800 x 600 window scrolled
// to the middle, painted into the window's back buffer.
struct PhasePlans {
    PhasePlans()
    {
        std::vector<Zeichna::CTrafficLightUnit> plans(200);
        for (Zeichna::CTrafficLightUnit& plan : plans)
            for (int i = 0; i < 100; ++i)
                plan.m_Phases.PushBack({float(i) * 5.0f, float(i) * 5.0f + 4.0f, i % 6});
        tracks = std::make_unique<Zeichna::PhasePlanTracks>(plans, 0, 0.0f);
        layout.m_nWidth = 800;
        layout.m_nHeight = 600;
        layout.m_nScrollY = 100 * Zeichna::PhaseTrackLayout::kRowHeight;
        buffer.Resize(800, 600);
    }
    std::unique_ptr<Zeichna::PhasePlanTracks> tracks;
    Zeichna::PhaseTrackLayout layout;
    gdi::BackBuffer buffer;
};

void BM_PhasePlanRepaint(benchmark::State& state)
{
    PhasePlans p;
    for (auto _ : state) {
        Zeichna::PaintPhaseTracks(*p.buffer.Acquire(), *p.tracks, p.layout);
        benchmark::DoNotOptimize(p.buffer.GetPixels());
    }
}
BENCHMARK(BM_PhasePlanRepaint)->Unit(benchmark::kMillisecond);

// The same blocks of the rows in view as plain filled rectangles.
void BM_PlainBlockFills(benchmark::State& state)
{
    PhasePlans p;
    const auto& rows = p.tracks->Rows();
    for (auto _ : state) {
        CDC& dc = *p.buffer.Acquire();
        dc.FillSolidRect(RECT{0, 0, 800, 600}, gdi::RGB(255, 255, 255));
        for (size_t r = 100; r < rows.size() && p.layout.RowTop(r) < 600; ++r)
            for (const Zeichna::PhaseTrackBlock& b : rows[r].m_Blocks) {
                const RECT rect = p.layout.BlockRect(r, b);
                if (rect.right > 110 && rect.left < 800) dc.FillSolidRect(rect, gdi::RGB(255, 0, 0));
            }
        benchmark::DoNotOptimize(p.buffer.GetPixels());
    }
}
BENCHMARK(BM_PlainBlockFills)->Unit(benchmark::kMillisecond);

} // namespace
