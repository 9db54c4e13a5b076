// A triangulated survey of 20,000 selected triangles, as the plan view's
// triangulation command leaves it, turned into slope polygons: every line
// becomes a polygon and the lines leave the drawing. Beside it the plain
// loop over the same triangles: their points copied into polygon records.
#include "platform/tensa/Vector3.h"
#include "program/windows/planview/LinesToSlopePolygons.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

constexpr int kColumns = 100;
constexpr int kTriangles = 20000;

// Two triangles per cell of a 1 m grid, the heights a gentle slope.
std::vector<Tensa::Vector3f> SurveyTriangles()
{
    std::vector<Tensa::Vector3f> points;
    points.reserve(kTriangles * 3);
    for (int t = 0; t < kTriangles; ++t) {
        const int cell = t / 2;
        const float x = float(cell % kColumns), y = float(cell / kColumns);
        const auto p = [](float px, float py) { return Tensa::Vector3f(px, py, 0.02f * px + 0.01f * py); };
        if (t % 2 == 0) {
            points.push_back(p(x, y));
            points.push_back(p(x + 1, y));
            points.push_back(p(x + 1, y + 1));
        } else {
            points.push_back(p(x, y));
            points.push_back(p(x + 1, y + 1));
            points.push_back(p(x, y + 1));
        }
    }
    return points;
}

void FillSurvey(Zeichna::CDxfDraw& drawing, const std::vector<Tensa::Vector3f>& points)
{
    for (size_t i = 0; i < points.size(); i += 3)
        drawing.AddEntityImpl(new Zeichna::CDxfLine(&points[i], 3, true), true);
}

void BM_SelectedLinesToSlopePolygons(benchmark::State& state)
{
    const std::vector<Tensa::Vector3f> points = SurveyTriangles();
    // Built and torn down outside the timing.
    std::optional<Zeichna::CDxfDraw> drawing;
    std::optional<TerrainLists> terrain;
    size_t polygons = 0;
    for (auto _ : state) {
        state.PauseTiming();
        terrain.reset();
        drawing.reset();
        drawing.emplace();
        FillSurvey(*drawing, points);
        terrain.emplace();
        state.ResumeTiming();
        polygons = AddSlopePolygonsFromSelectedLines(*drawing, terrain->m_SlopePolygons);
        if (drawing->DeleteSelectedObjects()) drawing->Update();
    }
    if (polygons != kTriangles || drawing->GetNumEntities() != 0) state.SkipWithError("not every line was converted");
    state.counters["polygons"] = double(polygons);
}
BENCHMARK(BM_SelectedLinesToSlopePolygons)->Unit(benchmark::kMillisecond);

struct PlainPolygon {
    std::vector<Tensa::Vector3d> points;
    uint16_t group = 0;
    double mu = 0.8;
    uint32_t color = 0, fill = 0;
};

void BM_SelectedLinesPlainLoop(benchmark::State& state)
{
    const std::vector<Tensa::Vector3f> points = SurveyTriangles();
    for (auto _ : state) {
        std::vector<PlainPolygon> polygons;
        polygons.reserve(kTriangles);
        uint32_t g = 32001;
        for (size_t i = 0; i < points.size(); i += 3) {
            PlainPolygon& p = polygons.emplace_back();
            for (size_t k = i; k < i + 3; ++k) p.points.emplace_back(points[k]);
            p.group = static_cast<uint16_t>(g < 0xFFFF ? g++ : 0xFFFF);
        }
        benchmark::DoNotOptimize(polygons.data());
    }
}
BENCHMARK(BM_SelectedLinesPlainLoop)->Unit(benchmark::kMillisecond);

} // namespace
