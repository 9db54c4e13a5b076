// Writing a generated drawing of about 40 MB as DXF, and reading the written
// file back, so that the two speeds stand side by side (bytes of file per
// second). The file lives in the temporary folder and is removed at the end.
#include "platform/fw/CodePage.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/interchange/DxfReader.h"
#include "zeichna/interchange/DxfWriter.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

using namespace Zeichna;
using V3f = Tensa::Vector3f;

namespace {

// Lines, polylines of eight bulged points, texts and arcs in turn, spread
// over a plan of a few hundred metres: about 40 MB at release 14.
constexpr int kEntities = 96000;

CDxfDraw& Drawing()
{
    static std::unique_ptr<CDxfDraw> drawing = [] {
        auto d = std::make_unique<CDxfDraw>();
        for (int i = 0; i < kEntities; ++i) {
            const float x = static_cast<float>(i % 1000) * 0.37f, y = static_cast<float>(i / 1000) * 1.13f;
            switch (i % 4) {
            case 0:
                d->AddEntityImpl(new CDxfLine(V3f(x, y, 0), V3f(x + 2.5f, y + 0.75f, 0), V3f(0, 0, 1), 0), false);
                break;
            case 1: {
                Tensa::Vector2f pts[8];
                for (int k = 0; k < 8; ++k) pts[k] = Tensa::Vector2f(x + 0.5f * k, y + std::sin(0.3f * k));
                auto* line = new CDxfLine(pts, 8, 0.0f, false, V3f(0, 0, 1), 0);
                line->SetBulge(3, 0.25f);
                d->AddEntityImpl(line, false);
                break;
            }
            case 2:
                d->AddEntityImpl(new CDxfText(V3f(x, y, 0), L"Brake mark " + std::to_wstring(i), 0.35f, 0.1f, 0),
                                 false);
                break;
            default: d->AddEntityImpl(new CDxfArc(V3f(x, y, 0), 1.25f, 0.2, 2.1, V3f(0, 0, 1), 0), false); break;
            }
        }
        return d;
    }();
    return *drawing;
}

const std::filesystem::path& FilePath()
{
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("colvex-dxf-bench-" + std::to_string(::getpid()) + ".dxf");
    return path;
}

std::wstring WidePath()
{
    return fw::FromUtf8(FilePath().string());
}

void BM_DxfWrite(benchmark::State& state)
{
    CDxfDraw& drawing = Drawing();
    for (auto _ : state) {
        DxfWriter writer(1);
        writer.SetDrawing(&drawing, 0, nullptr);
        if (!writer.WriteDXF(WidePath())) state.SkipWithError("the file could not be written");
    }
    const auto size = static_cast<int64_t>(std::filesystem::file_size(FilePath()));
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["file_MB"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_DxfWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// The collecting alone, for the share of the writing it takes.
void BM_DxfCollect(benchmark::State& state)
{
    CDxfDraw& drawing = Drawing();
    for (auto _ : state) {
        DxfWriter writer(1);
        writer.SetDrawing(&drawing, 0, nullptr);
        benchmark::DoNotOptimize(writer.GetNextHandle());
    }
}
BENCHMARK(BM_DxfCollect)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DxfReadWritten(benchmark::State& state)
{
    if (!std::filesystem::exists(FilePath())) {
        DxfWriter writer(1);
        writer.SetDrawing(&Drawing(), 0, nullptr);
        writer.WriteDXF(WidePath());
    }
    const auto size = static_cast<int64_t>(std::filesystem::file_size(FilePath()));
    for (auto _ : state) {
        CDxfDraw back;
        DxfReader reader;
        reader.Read(WidePath().c_str(), &back, 0);
        benchmark::DoNotOptimize(back.GetNumEntities());
    }
    state.SetBytesProcessed(state.iterations() * size);
    std::filesystem::remove(FilePath());
}
BENCHMARK(BM_DxfReadWritten)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
