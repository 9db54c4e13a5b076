// The occupant coupling: reading a kinematics file of 100 MB, drawing one
// frame of 200 ellipsoids and 20,000 finite-element triangles in the plan
// view, and writing the six include files for a vehicle of 100,000 stored
// steps; each beside a plain loop over the same data.
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/core/ProgramState.h"
#include "program/model/coupling/MadymoFiles.h"
#include "program/model/coupling/MadymoKin3.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DataSet.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Ellipsoids and a model of nodes x nodes grid triangles, `frames` frames.
std::string MakeFile(int ellipsoids, int gridSide, int frames)
{
    // The loops further down must write exactly as many node and triangle lines as these two
    // counts announce in the header. A side of 100 gives 10,000 nodes and 2 * 99 * 99 = 19,602
    // triangles; a side of 101 gives 20,000 triangles.
    const int nodes = gridSide * gridSide;
    const int triangles = 2 * (gridSide - 1) * (gridSide - 1);
    std::string s = "KIN3\nt\nc\n" + std::to_string(ellipsoids) + " 0 0 0 0 0 0 0 0 0 0 0 1\n";
    for (int e = 0; e < ellipsoids; ++e) s += "0.1 0.2 0.3 2\n";
    s += std::to_string(nodes) + " 1 0\npart\nparams\n1 0\n" + std::to_string(triangles) + "\n";
    for (int r = 0; r + 1 < gridSide; ++r)
        for (int c = 0; c + 1 < gridSide; ++c) {
            // Node numbers in the file start at 1 and run row by row. With a side of 100 the first
            // cell has a = 1 and gives the triangles 1 2 101 and 2 102 101, both wound the same
            // way round.
            const int a = r * gridSide + c + 1;
            s += std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + gridSide) + "\n";
            s += std::to_string(a + 1) + " " + std::to_string(a + gridSide + 1) + " " + std::to_string(a + gridSide) +
                 "\n";
        }
    for (int f = 0; f < frames; ++f) {
        s += std::to_string(5 * f) + "\n";
        for (int e = 0; e < ellipsoids; ++e) s += std::to_string(0.01 * e) + " 0.5 0.8 0.1 0 0 1\n";
        // The nodes must come in the order the triangles number them: the column is n % gridSide
        // and the row n / gridSide, spaced 0.01 apart.
        for (int n = 0; n < nodes; ++n)
            s += std::to_string(0.01 * (n % gridSide)) + " " + std::to_string(0.01 * (n / gridSide)) + " 0.25\n";
    }
    return s;
}

std::filesystem::path WriteTemp(const std::string& name, const std::string& text)
{
    const auto path = std::filesystem::temp_directory_path() / name;
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the caller opens it. Binary mode keeps the size on disk equal to text.size(),
    // which the byte rates rely on.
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
    // Building and writing the file stay outside the timed loop. The same object is loaded again
    // on each pass.
    for (auto _ : state) benchmark::DoNotOptimize(kin3.Load(path.wstring()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    std::filesystem::remove(path);
    // The profile is a local of this function, so the global pointer to it has to be cleared
    // before it goes out of scope.
    fw::SetAppProfile(nullptr);
}
// 445 frames of 10,200 lines: about 100 MB.
BENCHMARK(BM_ReadKinematics)->Arg(445)->Unit(benchmark::kMillisecond);

// The same file read line by line, every number taken with strtod into one array.
void BM_ReadKinematicsPlainLoop(benchmark::State& state)
{
    const std::string text = MakeFile(200, 100, int(state.range(0)));
    const auto path = WriteTemp("occupant_plain.kn3", text);
    std::vector<double> numbers;
    // An estimate, not a bound: a node line such as "0.010000 0.010000 0.25" takes 23 bytes with
    // its newline and holds three numbers, so the vector may still grow on the first pass. clear()
    // keeps the capacity for the passes after it.
    numbers.reserve(text.size() / 8);
    for (auto _ : state) {
        numbers.clear();
        FILE* f = std::fopen(path.c_str(), "r");
        char line[256];
        while (f && std::fgets(line, sizeof line, f)) {
            char* p = line;
            for (;;) {
                char* end = nullptr;
                const double v = std::strtod(p, &end);
                // strtod leaves end at p when it finds no number, which happens at the end of a
                // line and at header words such as "part".
                if (end == p) break;
                numbers.push_back(v);
                p = end;
            }
        }
        if (f) std::fclose(f);
        benchmark::DoNotOptimize(numbers.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadKinematicsPlainLoop)->Arg(445)->Unit(benchmark::kMillisecond);

// A context that only counts the end points it is given, so that the figure
// is the drawing's own.
class CountingContext : public Zeichna::RecordingDrawContext {
public:
    using RecordingDrawContext::DrawLines;
    void SetPen(const Zeichna::PenStyle&) override { ++pens; }
    void Flush() override {}
    void DrawLines(size_t n, const Tensa::Vector3d* p) override
    {
        // n counts line segments and p holds two end points for each, so n = 3 adds 6 points and
        // reads p[5]. Reading the last one into sum makes the result depend on the data passed in.
        points += 2 * n;
        sum += p[2 * n - 1].x;
    }
    void DrawLines(size_t n, const Tensa::Vector2d* p, double) override
    {
        points += 2 * n;
        sum += p[2 * n - 1].x;
    }
    size_t pens = 0, points = 0;
    double sum = 0;
};

// Arg 0: into the recording context, which keeps every call; 1: counted only.
void BM_DrawFramePlanView(benchmark::State& state)
{
    fw::Profile profile;
    fw::SetAppProfile(&profile);
    fw::ScopedRecordingMessages messages;
    const auto path = WriteTemp("occupant_draw.kn3", MakeFile(200, 101, 1)); // 20,000 triangles
    CMadymoKin3 kin3;
    kin3.Load(path.wstring());
    Zeichna::RecordingDrawContext recording;
    CountingContext counting;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            // Without this the recorded calls would pile up from pass to pass. Clearing is part of
            // the measured time.
            recording.Clear();
            kin3.Draw2D(recording, 0);
            benchmark::DoNotOptimize(recording.calls.size());
        } else {
            kin3.Draw2D(counting, 0);
            benchmark::DoNotOptimize(counting.sum);
        }
    }
    // points grows over all passes, so it is divided by their number to give the end points of one
    // frame.
    if (state.range(0) == 1) state.counters["points"] = double(counting.points) / double(state.iterations());
    std::filesystem::remove(path);
    fw::SetAppProfile(nullptr);
}
BENCHMARK(BM_DrawFramePlanView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same points transformed and summed, without a drawing context.
void BM_DrawFramePlainLoop(benchmark::State& state)
{
    fw::Profile profile;
    fw::SetAppProfile(&profile);
    fw::ScopedRecordingMessages messages;
    const auto path = WriteTemp("occupant_loop.kn3", MakeFile(200, 101, 1));
    CMadymoKin3 kin3;
    kin3.Load(path.wstring());
    // The file was written with a single frame. The reference stays good because kin3 is not
    // loaded again.
    const auto& frame = kin3.Frames().front();
    for (auto _ : state) {
        double sum = 0;
        // Shapes and motions share the index e: the points come from the ellipsoid, the placement
        // from the frame.
        for (size_t e = 0; e < frame.ellipsoids.size(); ++e)
            for (const auto& p : kin3.Ellipsoids()[e].points) sum += frame.ellipsoids[e].Apply(p).x;
        // Triangles hold node numbers that start at 1, hence the - 1 on the index. 20,000
        // triangles add 60,000 values.
        for (const auto& t : kin3.Triangles())
            for (int k = 0; k < 3; ++k) sum += frame.nodes[size_t(t[size_t(k)] - 1)].x;
        benchmark::DoNotOptimize(sum);
    }
    std::filesystem::remove(path);
    fw::SetAppProfile(nullptr);
}
BENCHMARK(BM_DrawFramePlainLoop)->Unit(benchmark::kMillisecond);

// A solver folder in the temporary folder and vehicle 0 with 100,000 stored
// steps 1 ms apart, driving along x at 10 m/s; the collision at 50 s, a 150 ms
// pulse and 4 s of simulation.
struct IncludeScene {
    // Sets up global state that the destructor puts back, so only one scene may exist at a time.
    // The members are initialised before this body runs, so folder and profile can be used here.
    IncludeScene()
    {
        fw::SetAppProfile(&profile);
        g_strProjectFileName.clear();
        std::filesystem::create_directories(folder / "inc");
        std::ofstream(folder / "solver3d") << "solver";
        g_nCars = 1;
        CCar& car = g_Cars[0];
        car.m_dWidth = 1.8;
        car.m_dFrontOverhang = 0.9;
        car.m_dWheelX[0] = 1.2;
        car.m_dCogHeight = 0.55;
        for (int i = 0; i < 100000; ++i) {
            CDataSet* set = car.CreateDataSet();
            set->time = 0.001 * i;
            // With t = 0.001 * i the position is (10 t, 0.5 sin t), and the velocity below is its
            // derivative. Step 50,000 lies at 50 s and x = 500 m.
            set->pos = Tensa::Vector3d(0.01 * i, 0.5 * std::sin(0.001 * i), 0.55);
            set->vel = Tensa::Vector3d(10.0, 0.5 * std::cos(0.001 * i), 0);
            set->phi = Tensa::Vector3d(0, 0, 0.05 * std::sin(0.001 * i));
            car.AddDataSetAtEnd(set);
        }
        values.solverPath = (folder / "solver3d").wstring();
        values.resultsFolder = folder.wstring();
        values.params.tStart = 50.0;
        values.params.pulseDurationIndex = 15;
        values.params.maxSimTimeIndex = 19;
    }
    ~IncludeScene()
    {
        // Destroying the car and building a new one in the same place drops the 100,000 steps and
        // resets every field. The two lines belong together, since the global array must hold a
        // live car afterwards.
        g_Cars[0].~CCar();
        new (&g_Cars[0]) CCar();
        g_nCars = 0;
        // With an error code a failed removal does not throw out of the destructor, which would
        // end the program.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        fw::SetAppProfile(nullptr);
    }
    fw::Profile profile;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "occupant_bench_solver";
    MadymoRunValues values;
};

// Adds up the files directly in the folder; subfolders are not entered.
uintmax_t IncludeBytes(const std::filesystem::path& inc)
{
    uintmax_t bytes = 0;
    for (const auto& e : std::filesystem::directory_iterator(inc)) bytes += e.file_size();
    return bytes;
}

void BM_WriteIncludeFiles(benchmark::State& state)
{
    IncludeScene scene;
    for (auto _ : state)
        if (!WriteIncludeFiles(scene.values)) state.SkipWithError("not written");
    state.counters["bytes"] = double(IncludeBytes(scene.folder / "inc"));
}
BENCHMARK(BM_WriteIncludeFiles)->Unit(benchmark::kMillisecond);

// The same steps walked once for every sample the motion files hold (the
// pulse's window and the simulation time at 5 ms), and as many "%lf" lines
// written into six files as the writers write.
void BM_WriteIncludeFilesPlainLoop(benchmark::State& state)
{
    IncludeScene scene;
    // One untimed run of the real writers tells how many bytes the plain loop has to match.
    WriteIncludeFiles(scene.values);
    const uintmax_t bytes = IncludeBytes(scene.folder / "inc");
    const std::filesystem::path plain = scene.folder / "plain";
    std::filesystem::create_directories(plain);
    // The 0.15 and 4.0 repeat the pulse and simulation time chosen by index in IncludeScene and
    // must change with them. The window runs from 49.85 s to 54.05 s, about 4,200 samples.
    const double t0 = scene.values.params.tStart - 0.15, t1 = scene.values.params.tStart + 4.0 + 0.05;
    for (auto _ : state) {
        std::vector<const CDataSet*> samples;
        const CDataSet* s = g_Cars[0].GetFirstPos();
        for (double t = t0; t <= t1; t += 0.001) {
            while (s && s->next && s->next->time <= t) s = s->next;
            samples.push_back(s);
        }
        uintmax_t written = 0;
        for (int k = 0; k < 6 && written < bytes; ++k) {
            FILE* f = std::fopen((plain / ("f" + std::to_string(k) + ".inc")).c_str(), "wb");
            if (!f) break;
            // File k is filled until the running total reaches (k + 1) sixths of the target: for
            // 600 bytes at 100, 200 and so on. What one file overshoots by its last line the next
            // writes less. The samples start again from the first when they run out.
            for (size_t i = 0; written < bytes * (k + 1) / 6; i = (i + 1) % samples.size()) {
                const int n = std::fprintf(f, "%lf %lf\r\n", samples[i]->time, samples[i]->pos.x);
                // A failed write returns a negative count; adding 1 instead keeps the loop finite.
                written += uintmax_t(n > 0 ? n : 1);
            }
            std::fclose(f);
        }
        benchmark::DoNotOptimize(written);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_WriteIncludeFilesPlainLoop)->Unit(benchmark::kMillisecond);

} // namespace
