// The bar's layer combo over a table of 10,000 layers (the idle comparison
// with nothing changed, and a rename reaching the closed control at the next
// idle) and 1,000 linetype samples on the recording device, each beside a
// plain loop over the same data; the phase-plan editor's repaint of a
// scrolled view of 200 plans of 100 blocks; the layer dialog over 100,000
// layers (filling, and 1,000 renames that change the order applied on OK)
// and the linetype list of 10,000 entries; the object-properties dialog over
// 100,000 selected lines (opening, a colour applied to all, a refill after
// one change) beside a plain loop over the selection's colours.
#include "platform/gdi/DC.h"
#include "platform/gdi/RecordingDevice.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/SymbolTable.h"
#include "platform/gdi/Surface.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/propui/LayerPickers.h"
#include "zeichna/propui/LayerRows.h"
#include "zeichna/propui/LinetypeRecords.h"
#include "zeichna/propui/PhaseTrackView.h"
#include "zeichna/propui/PropertiesDlgModel.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/propui/StyleItems.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cwchar>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Sets both the table size and, halved, the active layer: index 5000. BM_PlainRename writes its
// shown copy at that same index.
constexpr int kLayers = 10000;
constexpr int kSamples = 1000;

// What the closed control shows: the entry text of the selection.
struct ShownText : Zeichna::LayerBarModel::View {
    void EntriesChanged() override {}
    void EntryInserted(int) override {}
    void EntryRemoved(int) override {}
    // Keeps only the index, so what the bar reports to its view adds next to nothing to the timed
    // passes.
    void EntryChanged(int index) override { changed = index; }
    void RedrawBar() override { ++redraws; }
    // -1 means that no entry has been reported as changed yet, since entry indices start at 0.
    int changed = -1;
    int redraws = 0;
};

// Each benchmark builds a table of its own before its loop, so the renames made in one cannot
// reach another.
struct LayerTable {
    LayerTable()
    {
        table = new Zeichna::SymbolTable(kLayers);
        for (int i = 0; i < kLayers; ++i)
            table->InsertItem(size_t(i), new Zeichna::Layer(L"Layer " + std::to_wstring(i)));
        // The middle layer is active, so a search from either end of the table would have 5,000
        // entries to pass.
        table->Activate(kLayers / 2);
    }
    util::ref_ptr<Zeichna::SymbolTable> table;
};

void BM_LayerComboIdleUnchanged(benchmark::State& state)
{
    LayerTable t;
    ShownText view;
    Zeichna::LayerBarModel bar(&view);
    // The table is attached once, before the clock runs. Nothing touches it afterwards, so every
    // timed OnIdleUpdate meets an unchanged table.
    bar.SetLayers(t.table.get());
    for (auto _ : state) benchmark::DoNotOptimize(bar.OnIdleUpdate());
}
BENCHMARK(BM_LayerComboIdleUnchanged)->Unit(benchmark::kMicrosecond);

// The same comparison as a plain loop: the active layer against a copy.
void BM_PlainIdleCompare(benchmark::State& state)
{
    LayerTable t;
    const auto* layer = static_cast<const Zeichna::Layer*>(t.table->GetActive());
    // A string of its own, so the loop compares two separate buffers. The names are equal, which
    // makes the comparison run over all ten characters of "Layer 5000" and go on to the colour.
    const std::wstring name = layer->GetName();
    const uint32_t color = layer->GetColor();
    for (auto _ : state) {
        // The active layer is fetched again in each pass, so the lookup is part of the measured
        // time, as an idle check would need it.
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
        // The counter makes every name new ("Renamed 1", "Renamed 2"), so no pass can find the
        // name it left behind the time before.
        layer->SetName(L"Renamed " + std::to_wstring(++n));
        bar.OnIdleUpdate();
        // Proves that the idle call did the work being timed: the entry at the bar's selection
        // must carry the new name. The comparison itself is inside the timed pass.
        if (bar.Entries()[size_t(bar.GetCurSel())] != layer->GetName()) state.SkipWithError("rename not shown");
    }
}
BENCHMARK(BM_LayerComboRenameAtIdle)->Unit(benchmark::kMicrosecond);

// A plain rename: the name set and the shown copy replaced.
void BM_PlainRename(benchmark::State& state)
{
    LayerTable t;
    // One slot for each layer, as a combo would hold them, though only the active layer's slot is
    // written.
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

// Positive values are dashes, negative ones gaps and zero a dot. The absolute lengths add up to
// 1.0, the pattern length that BM_PlainDashes divides by.
const double kPattern[] = {0.5, -0.25, 0.0, -0.25};

void BM_LinetypeSamples(benchmark::State& state)
{
    CDC dc(std::make_unique<gdi::RecordingDevice>(fw::DeviceCaps{1920, 1080, 480, 270, 96, 96}));
    // The dc takes ownership of the device, and this pointer only borrows it, so it must not be
    // used after dc is gone. The cast is right only while the line above creates a
    // RecordingDevice.
    auto* device = static_cast<gdi::RecordingDevice*>(dc.GetSafeHdc());
    for (auto _ : state) {
        // Drops what the previous pass recorded, so the recording doesn't grow with the number of
        // iterations.
        device->Clear();
        // The samples stand one below the other in rows 18 high: sample 2 covers y 36 to 54, and
        // no two overlap.
        for (int i = 0; i < kSamples; ++i)
            Zeichna::DrawLinetypeSample(dc, RECT{0, 18 * i, 75, 18 * i + 18}, kPattern, 4, 4);
    }
}
BENCHMARK(BM_LinetypeSamples)->Unit(benchmark::kMillisecond);

// The same dashes computed in a plain loop, without the device.
void BM_PlainDashes(benchmark::State& state)
{
    std::vector<int> ends;
    // Four repeats of a four-element pattern give 16 ends a sample. With the room reserved here,
    // and kept by clear(), push_back never reallocates in the timed loop.
    ends.reserve(kSamples * 16);
    for (auto _ : state) {
        ends.clear();
        for (int i = 0; i < kSamples; ++i) {
            // Length of one pattern repeat: 67 / 4 = 16.75.
            const double step = 67.0 / (4 * 1.0);
            double a = 0;
            for (int k = 0; k < 4; ++k)
                for (double p : kPattern) {
                    // The sum stays unrounded and only the stored end is rounded, so errors don't
                    // pile up. The first repeat reaches 8.375, 12.5625, 12.5625 and 16.75, stored
                    // as 8, 13, 13 and 17; the fourth ends at exactly 67.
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
        // Phase i gets the values 5i and 5i + 4, which leaves a gap of 1 before the next: phase 1
        // has 5 and 9, phase 2 starts at 10. The third value cycles through 0 to 5.
        for (Zeichna::CTrafficLightUnit& plan : plans)
            for (int i = 0; i < 100; ++i) plan.m_Phases.PushBack({float(i) * 5.0f, float(i) * 5.0f + 4.0f, i % 6});
        tracks = std::make_unique<Zeichna::PhasePlanTracks>(plans, 0, 0.0f);
        layout.m_nWidth = 800;
        layout.m_nHeight = 600;
        // Scrolls past the first 100 rows, which is why the loop in BM_PlainBlockFills starts at
        // row 100. Change the two together.
        layout.m_nScrollY = 100 * Zeichna::PhaseTrackLayout::kRowHeight;
        // Must match the layout's width and height above, and the literal 800 and 600 in
        // BM_PlainBlockFills.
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
        // Clears the whole view first, so each pass writes the background as well as the blocks,
        // as a repaint does.
        dc.FillSolidRect(RECT{0, 0, 800, 600}, gdi::RGB(255, 255, 255));
        // Ends at the first row whose top is at 600 or below the view. This relies on RowTop
        // growing with the row index.
        for (size_t r = 100; r < rows.size() && p.layout.RowTop(r) < 600; ++r)
            for (const Zeichna::PhaseTrackBlock& b : rows[r].m_Blocks) {
                const RECT rect = p.layout.BlockRect(r, b);
                // Skips blocks that end at x 110 or before and those that start at 800 or after. A
                // block that crosses either limit is still filled at its full width.
                if (rect.right > 110 && rect.left < 800) dc.FillSolidRect(rect, gdi::RGB(255, 0, 0));
            }
        benchmark::DoNotOptimize(p.buffer.GetPixels());
    }
}
BENCHMARK(BM_PlainBlockFills)->Unit(benchmark::kMillisecond);

constexpr int kDialogLayers = 100000;
// Together with kDialogLayers this gives the spacing of the renamed layers: 100000 / 1000 - 1 =
// 99.
constexpr int kRenames = 1000;

// Layers "L000000" ... in name order, the middle one active.
util::ref_ptr<Zeichna::SymbolTable> ManyLayers()
{
    util::ref_ptr<Zeichna::SymbolTable> table(new Zeichna::SymbolTable(kDialogLayers));
    // Layer "0" takes index 0, so the numbered names start with "L000001" at index 1. "0" also
    // sorts before "A" and "L" and therefore stays first after the renames.
    table->InsertItem(0, new Zeichna::Layer(L"0"));
    wchar_t name[16];
    for (int i = 1; i < kDialogLayers; ++i) {
        std::swprintf(name, 16, L"L%06d", i);
        table->InsertItem(size_t(i), new Zeichna::Layer(name));
    }
    table->Activate(kDialogLayers / 2);
    return table;
}

void BM_LayerDialogFill(benchmark::State& state)
{
    const auto table = ManyLayers();
    for (auto _ : state) {
        // A new object in each pass makes Load start from empty rows. Destroying the rows is timed
        // too.
        Zeichna::LayerRows rows;
        rows.Load(*table);
        benchmark::DoNotOptimize(rows.Rows().data());
    }
}
BENCHMARK(BM_LayerDialogFill)->Unit(benchmark::kMillisecond);

// The plain copy of the same names and attributes.
void BM_PlainLayerCopy(benchmark::State& state)
{
    const auto table = ManyLayers();
    for (auto _ : state) {
        std::vector<std::pair<std::wstring, uint32_t>> rows;
        // Reserving up front keeps regrowth out of the comparison, leaving one string copy and one
        // colour for each layer.
        rows.reserve(kDialogLayers);
        for (size_t i = 0; i < table->GetNumItems(); ++i) {
            const auto* layer = static_cast<const Zeichna::Layer*>(table->GetItem(i));
            rows.emplace_back(layer->GetName(), layer->GetColor());
        }
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_PlainLayerCopy)->Unit(benchmark::kMillisecond);

// Every hundredth layer renamed to the front ("A..."), then OK.
void BM_LayerDialogRenamesApplied(benchmark::State& state)
{
    for (auto _ : state) {
        // Apply changes the table, so every pass needs a fresh one. Building it and editing the
        // rows stay off the clock, and only Apply and the check after it are timed.
        state.PauseTiming();
        const auto table = ManyLayers();
        Zeichna::LayerRows rows;
        rows.Load(*table);
        wchar_t name[16];
        for (int k = 0; k < kRenames; ++k) {
            // Picks rows 1, 100, 199 and so on up to 98902 (k = 999), which leaves layer "0" alone
            // and stays inside the 100,000 rows.
            rows.SetCurrent(1 + k * (kDialogLayers / kRenames - 1));
            // Edits a copy of the current row. The rows see the new name only when StoreRow hands
            // it back.
            Zeichna::LayerRow row = *rows.Current();
            std::swprintf(name, 16, L"A%06d", k);
            row.m_strName = name;
            rows.StoreRow(row);
        }
        state.ResumeTiming();
        rows.Apply(*table);
        // "A000000" sorts after "0" and before every "L" name, so it must stand at index 1 once
        // the order has been applied.
        if (table->GetItem(1)->GetName() != L"A000000") state.SkipWithError("not re-sorted");
    }
}
// A fixed count also bounds the untimed setup, which builds 100,000 layers again for each
// iteration.
BENCHMARK(BM_LayerDialogRenamesApplied)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same renames and a plain stable sort of the names.
void BM_PlainRenameSort(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::wstring> names;
        wchar_t name[16];
        for (int i = 1; i < kDialogLayers; ++i) {
            std::swprintf(name, 16, L"L%06d", i);
            names.emplace_back(name);
        }
        state.ResumeTiming();
        for (int k = 0; k < kRenames; ++k) {
            std::swprintf(name, 16, L"A%06d", k);
            // This list has no layer "0", so each index is one lower than the row in
            // BM_LayerDialogRenamesApplied: 0, 99, 198 are the same layers as rows 1, 100, 199.
            names[size_t(k * (kDialogLayers / kRenames - 1))] = name;
        }
        std::stable_sort(names.begin(), names.end());
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(BM_PlainRenameSort)->Unit(benchmark::kMillisecond)->Iterations(5);

// 10,000 linetypes behind the fixed head, each with a four-element pattern.
util::ref_ptr<Zeichna::SymbolTable> ManyLinetypes()
{
    // Three entries for the fixed head and 10,000 behind it. Activate(3) below therefore picks the
    // first one after the head.
    util::ref_ptr<Zeichna::SymbolTable> table(new Zeichna::SymbolTable(10003));
    const double pattern[] = {0.5, -0.25, 0.0, -0.25};
    wchar_t name[16];
    for (int i = 0; i < 10003; ++i) {
        std::swprintf(name, 16, L"LT%05d", i);
        auto* lt = new Zeichna::Linetype(name);
        lt->SetPattern(pattern, 4);
        table->InsertItem(size_t(i), lt);
    }
    table->Activate(3);
    return table;
}

// The plain copy of the same names and patterns.
void BM_PlainLinetypeCopy(benchmark::State& state)
{
    const auto table = ManyLinetypes();
    for (auto _ : state) {
        std::vector<std::pair<std::wstring, std::vector<double>>> rows;
        rows.reserve(table->GetNumItems());
        for (size_t i = 0; i < table->GetNumItems(); ++i) {
            const auto* lt = static_cast<const Zeichna::Linetype*>(table->GetItem(i));
            const auto& p = lt->GetPattern();
            // Each row gets a vector of its own, so the copy costs an allocation for each pattern
            // besides the name.
            rows.emplace_back(lt->GetName(), std::vector<double>(p.Data(), p.Data() + p.Size()));
        }
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_PlainLinetypeCopy)->Unit(benchmark::kMillisecond);

void BM_LinetypeListFill(benchmark::State& state)
{
    const auto table = ManyLinetypes();
    for (auto _ : state) {
        Zeichna::LinetypeRecords records;
        records.Fill(*table);
        benchmark::DoNotOptimize(records.Records().data());
    }
}
BENCHMARK(BM_LinetypeListFill)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

constexpr int kSelectedLines = 100000;

// One drawing of selected lines in two colours, made once for all runs.
struct SelectedLines {
    SelectedLines()
    {
        // The handler is given the drawing once, here; the benchmarks build their models from the
        // handler alone.
        handler.SetDxfPointer(&draw);
        for (int i = 0; i < kSelectedLines; ++i) {
            const Tensa::Vector3f p[2] = {{float(i), 0, 0}, {float(i), 1, 0}};
            const util::ref_ptr<Zeichna::CDxfLine> line(new Zeichna::CDxfLine(p, 2, false));
            line->SetColor(i % 2 ? 0x0000FFu : 0x00FF00u);
            draw.AddEntityImpl(line.get(), true);
        }
    }
    // Built on the first call and then shared, so whatever one benchmark writes to the lines is
    // what later ones find.
    static SelectedLines& Get()
    {
        static SelectedLines lines;
        return lines;
    }
    Zeichna::CDxfDraw draw;
    // Declared after draw and so destroyed before it: the drawing it was given outlives the
    // handler.
    Zeichna::DrawHandler handler;
};

void BM_PropertiesOpenOverLines(benchmark::State& state)
{
    // Fetched before the loop, which keeps the making of 100,000 lines out of the timed passes.
    SelectedLines& s = SelectedLines::Get();
    for (auto _ : state) {
        Zeichna::PropertiesDlgModel m(s.handler);
        m.CountSelection();
        benchmark::DoNotOptimize(m.Grid().Categories().size());
    }
}
BENCHMARK(BM_PropertiesOpenOverLines)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PropertiesApplyColourToLines(benchmark::State& state)
{
    SelectedLines& s = SelectedLines::Get();
    Zeichna::PropertiesDlgModel m(s.handler);
    m.CountSelection();
    uint32_t colour = 0x0000FF;
    for (auto _ : state) {
        Zeichna::PropGridItem* item = m.Grid().Find(Zeichna::Entity::PropColor);
        // Flips between 0xFF0000 and 0x0000FF, so each pass applies a colour that differs from the
        // one before.
        colour ^= 0xFF00FF;
        item->SetColor(colour);
        // The order matters: the item takes the colour, the model is told of the edit, and only
        // then does ApplyAll carry it to the lines.
        m.OnGridNotify(3, *item);
        m.ApplyAll();
    }
}
BENCHMARK(BM_PropertiesApplyColourToLines)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PropertiesRefillAfterOneChange(benchmark::State& state)
{
    SelectedLines& s = SelectedLines::Get();
    Zeichna::PropertiesDlgModel m(s.handler);
    // The selection is counted once, off the clock. The passes time only FillItem over the grid's
    // top-level categories.
    m.CountSelection();
    for (auto _ : state)
        for (const auto& category : m.Grid().Categories()) m.FillItem(*category);
}
BENCHMARK(BM_PropertiesRefillAfterOneChange)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlainSelectionColours(benchmark::State& state)
{
    SelectedLines& s = SelectedLines::Get();
    for (auto _ : state) {
        size_t differ = 0;
        const Zeichna::Entity* first = s.draw.GetFirstSelected();
        // Follows the chain of selected entities. With nothing selected, first is null and the
        // body, which reads first's colour, never runs.
        for (const Zeichna::Entity* e = first; e; e = e->GetNextSelected())
            differ += e->GetColor() != first->GetColor();
        benchmark::DoNotOptimize(differ);
    }
}
BENCHMARK(BM_PlainSelectionColours)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
