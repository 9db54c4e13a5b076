// The occupant replay: reading a large kinematics file, and drawing one frame
// of many ellipsoids and finite-element triangles in the plan view, beside a
// plain loop that transforms the same points.
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/coupling/MadymoKin3.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Ellipsoids and a model of nodes x nodes grid triangles, `frames` frames.
std::string MakeFile(int ellipsoids, int gridSide, int frames)
{
    const int nodes = gridSide * gridSide;
    const int triangles = 2 * (gridSide - 1) * (gridSide - 1);
    std::string s = "KIN3\nt\nc\n" + std::to_string(ellipsoids) + " 0 0 0 0 0 0 0 0 0 0 0 1\n";
    for (int e = 0; e < ellipsoids; ++e) s += "0.1 0.2 0.3 2\n";
    s += std::to_string(nodes) + " 1 0\npart\nparams\n1 0\n" + std::to_string(triangles) + "\n";
    for (int r = 0; r + 1 < gridSide; ++r)
        for (int c = 0; c + 1 < gridSide; ++c) {
            const int a = r * gridSide + c + 1;
            s += std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + gridSide) + "\n";
            s += std::to_string(a + 1) + " " + std::to_string(a + gridSide + 1) + " " + std::to_string(a + gridSide) +
                 "\n";
        }
    for (int f = 0; f < frames; ++f) {
        s += std::to_string(5 * f) + "\n";
        for (int e = 0; e < ellipsoids; ++e) s += std::to_string(0.01 * e) + " 0.5 0.8 0.1 0 0 1\n";
        for (int n = 0; n < nodes; ++n)
            s += std::to_string(0.01 * (n % gridSide)) + " " + std::to_string(0.01 * (n / gridSide)) + " 0.25\n";
    }
    return s;
}

std::filesystem::path WriteTemp(const std::string& name, const std::string& text)
{
    const auto path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

void BM_ReadKinematics(benchmark::State& state)
{
    fw::Profile profile;
    fw::SetAppProfile(&profile);
    fw::ScopedRecordingMessages messages;
    const std::string text = MakeFile(200, 100, int(state.range(0)));
    const auto path = WriteTemp("occupant_bench.kn3", text);
    CMadymoKin3 kin3;
    for (auto _ : state) benchmark::DoNotOptimize(kin3.Load(path.wstring()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    std::filesystem::remove(path);
    fw::SetAppProfile(nullptr);
}
BENCHMARK(BM_ReadKinematics)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_DrawFramePlanView(benchmark::State& state)
{
    fw::Profile profile;
    fw::SetAppProfile(&profile);
    fw::ScopedRecordingMessages messages;
    const auto path = WriteTemp("occupant_draw.kn3", MakeFile(200, 101, 1));  // 20,000 triangles
    CMadymoKin3 kin3;
    kin3.Load(path.wstring());
    Zeichna::RecordingDrawContext dc;
    for (auto _ : state) {
        dc.Clear();
        kin3.Draw2D(dc, 0);
        benchmark::DoNotOptimize(dc.calls.size());
    }
    std::filesystem::remove(path);
    fw::SetAppProfile(nullptr);
}
BENCHMARK(BM_DrawFramePlanView)->Unit(benchmark::kMillisecond);

// The same points transformed and summed, without a drawing context.
void BM_DrawFramePlainLoop(benchmark::State& state)
{
    fw::Profile profile;
    fw::SetAppProfile(&profile);
    fw::ScopedRecordingMessages messages;
    const auto path = WriteTemp("occupant_loop.kn3", MakeFile(200, 101, 1));
    CMadymoKin3 kin3;
    kin3.Load(path.wstring());
    const auto& frame = kin3.Frames().front();
    for (auto _ : state) {
        double sum = 0;
        for (size_t e = 0; e < frame.ellipsoids.size(); ++e)
            for (const auto& p : kin3.Ellipsoids()[e].points) sum += frame.ellipsoids[e].Apply(p).x;
        for (const auto& t : kin3.Triangles())
            for (int k = 0; k < 3; ++k) sum += frame.nodes[size_t(t[size_t(k)] - 1)].x;
        benchmark::DoNotOptimize(sum);
    }
    std::filesystem::remove(path);
    fw::SetAppProfile(nullptr);
}
BENCHMARK(BM_DrawFramePlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace
