// The array tools applied through the input bar: a 100 × 100 rectangular
// array of one selected line (9,999 copies, groups renumbered) and a polar
// array of 3,600 items of 100 selected lines, beside a plain loop that copies
// and moves the same lines; and the live preview while the pointer sets the
// row spacing.
#include "tests/zeichna/tools/ToolTestSupport.h"

#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/render/DrawContextGDI.h"
#include "zeichna/tools/ArrayAction.h"
#include "zeichna/tools/ArrayPolarAction.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using Tensa::Vector3f;

namespace {

// Reports itself as shown without opening a window, so code that asks about the bar finds it
// visible.
struct ShownBar : Zeichna::DrawInputBar {
    bool IsBarVisible() const override { return true; }
    void ShowBar() override {}
};

// One drawing with its handler, view and input bar. The view is built from dc and handler, so
// these are declared before it; draw stands first, so it is destroyed last.
struct Scene {
    explicit Scene(int lines)
    {
        dc.SetMapping(Zeichna::fRect(-50, 50, 50, -50), RECT{0, 0, 200, 200}, 1);
        view.SetHWnd(&window);
        handler.SetActiveViewport(&view);
        handler.SetDxfPointer(draw.get());
        handler.SetInputBar(&toolbar, &bar);
        // Line i runs from (10, 0.1 i) to (12, 0.1 i); with 100 lines the last one lies at y =
        // 9.9.
        for (int i = 0; i < lines; ++i) {
            const Vector3f pts[2] = {{10, 0.1f * float(i), 0}, {12, 0.1f * float(i), 0}};
            const util::ref_ptr<Zeichna::CDxfLine> line(new Zeichna::CDxfLine(pts, 2, false));
            line->SetGroupNr(1);
            draw->AddEntityImpl(line.get(), true);
        }
    }
    ~Scene()
    {
        // The action ends while the handler still has its bar and drawing. The pointers are then
        // cleared because toolbar and bar, declared after the handler, are destroyed before it.
        handler.SetAction(nullptr, 0);
        handler.SetInputBar(nullptr, nullptr);
        handler.SetDxfPointer(nullptr);
    }
    // Gives the running tool one answer: the text goes into the bar and is then executed.
    void Type(const wchar_t* text)
    {
        bar.TypeOver(text);
        bar.OnExecute();
    }

    std::unique_ptr<Zeichna::CDxfDraw> draw = std::make_unique<Zeichna::CDxfDraw>();
    Zeichna::DrawHandler handler;
    Zeichna::DrawContextGDI dc;
    tool_test::OffscreenWindow window{200, 200};
    Zeichna::Viewport view{dc, handler};
    ShownBar toolbar;
    tool_test::RecordingBar bar{nullptr};
};

void BM_RectangularArray100x100(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Scene>(1);
        state.ResumeTiming();
        s->handler.SetCurrDrawAction(61);
        // The two counts come first, then the two spacings; the tool asks for them in this order.
        for (const wchar_t* t : {L"100", L"100", L"1", L"1"}) s->Type(t);
        benchmark::DoNotOptimize(s->draw->GetNumEntities());
        state.PauseTiming();
        // 100 × 100 = 10,000 counts the source line as well as its 9,999 copies. The scene is then
        // freed with the clock stopped.
        if (s->draw->GetNumEntities() != 10000) state.SkipWithError("wrong number of copies");
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RectangularArray100x100)->Unit(benchmark::kMillisecond);

void BM_PolarArray3600Of100Lines(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Scene>(100);
        state.ResumeTiming();
        s->handler.SetCurrDrawAction(62);
        // Centre, number of items and angle, in the order the tool asks for them.
        for (const wchar_t* t : {L"0;0", L"3600", L"360"}) s->Type(t);
        benchmark::DoNotOptimize(s->draw->GetNumEntities());
        state.PauseTiming();
        // 3,600 items × 100 lines = 360,000, the 100 source lines included.
        if (s->draw->GetNumEntities() != 360000) state.SkipWithError("wrong number of copies");
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PolarArray3600Of100Lines)->Unit(benchmark::kMillisecond);

// The same copies made by hand: clone, move, keep.
void BM_PlainLoopCopies(benchmark::State& state)
{
    const auto count = static_cast<size_t>(state.range(0));
    const Vector3f pts[2] = {{10, 0, 0}, {12, 0, 0}};
    const util::ref_ptr<Zeichna::CDxfLine> source(new Zeichna::CDxfLine(pts, 2, false));
    for (auto _ : state) {
        std::vector<util::ref_ptr<Zeichna::CDxfLine>> copies;
        copies.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            util::ref_ptr<Zeichna::CDxfLine> c(new Zeichna::CDxfLine(*source));
            // Lays the copies out in rows of 100: copy 250 moves by (50, 2).
            c->Translate(Vector3f(float(i % 100), float(i / 100), 0));
            copies.push_back(std::move(c));
        }
        benchmark::DoNotOptimize(copies.data());
        state.PauseTiming();
        // The clones are released off the clock, so the loop times making them and not freeing
        // them.
        copies.clear();
        state.ResumeTiming();
    }
}
// The counts match the two arrays: 10,000 − 1 copies, and 360,000 − 100.
BENCHMARK(BM_PlainLoopCopies)->Arg(9999)->Arg(359900)->Unit(benchmark::kMillisecond);

// One pointer move while the row spacing is picked: 99 copies rebuilt and
// only the tool's feedback drawn again.
void BM_RowSpacingPreviewMove(benchmark::State& state)
{
    Scene s(1);
    s.handler.SetCurrDrawAction(61);
    s.Type(L"100");
    s.Type(L"100");
    // Pixel (100, 100) is the middle of the 200 × 200 window and so the world origin. This click
    // starts the pick that the moves below continue.
    s.view.LeftButtonDown(POINT{100, 100}, Vector3f(0, 0, 0));
    s.view.LeftButtonUp(POINT{100, 100}, Vector3f(0, 0, 0));
    int k = 0;
    for (auto _ : state) {
        // Runs from 0.10 to 0.59 in 50 steps and starts again, so no move repeats the spacing of
        // the one before.
        const float y = 0.1f + 0.01f * float(k++ % 50);
        // The view has 2 pixels per unit with y upwards. The pixel hardly changes, 99 for y = 0.1
        // and 98 for y = 0.59; the world point carries the fine step.
        s.view.MouseMove(POINT{100, int(100 - 2 * y)}, Vector3f(0, y, 0));
    }
}
BENCHMARK(BM_RowSpacingPreviewMove)->Unit(benchmark::kMicrosecond);

} // namespace
