// Saving and opening a large project: 100,000 scene entities, ten vehicles
// with 10,000 stored steps each and a 16-body multibody system with 10,000
// stored states per body. Bytes per second are those of the file; faults are
// the page faults of one open.
#include "platform/fw/CodePage.h"
#include "platform/fw/TempFolder.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/model/multibody/MBSystem.h"
#include "program/project/ProjectFile.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "zeichna/entities/DxfLine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kCars = 10;
constexpr int kSteps = 10000;
constexpr int kEntities = 100000;
constexpr int kBodies = 16;

struct Project {
    CarList list;
    CRefreshParams refresh;
    std::filesystem::path folder;
    std::wstring path;
    uint64_t bytes = 0;

    Project()
    {
        folder = *fw::PrivateTempDir() / "projectbench";
        std::filesystem::create_directories(folder);
        path = fw::FromUtf8((folder / "large.pro").string());
        Build();
        SaveProject(path, kProOpSave, 0);
        bytes = std::filesystem::file_size(folder / "large.pro");
    }
    ~Project()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    void Build()
    {
        for (int i = 0; i < kCars; ++i) {
            CCar& car = *list.AddCar(i == 0);
            car.m_nWheels = 4;
            car.FreeAllDataSets();
            for (int s = 0; s < kSteps; ++s) {
                CDataSet* set = car.CreateDataSet();
                set->time = 0.005 * s;
                set->pos = {0.1 * s, 3.0 * i, 0.0};
                car.AddDataSetAtEnd(set);
            }
            car.SetInitialPos(car.GetFirstPos());
            car.SetCurrentPos(car.GetFirstPos());
        }
        CMBSystem& mb = *g_pMBSystem;
        mb.m_bUseODE = false;
        for (int k = 0; k < kBodies; ++k) {
            CMultiBodyElement& b = *mb.AddBody();
            b.SetInitPos({0.5 * k, 0, 1});
            for (int s = 0; s < kSteps; ++s) {
                CMBBodyState state;
                state.m_dTime = 0.001 * s;
                state.m_Pos = {0.5 * k + 0.001 * s, 0, 1};
                state.m_Vel = {1, 0, 0};
                state.m_dEnergy = 0.5;
                b.m_History.push_back(state);
            }
        }
        for (int k = 0; k + 1 < kBodies; ++k) {
            CMBJoint& j = *mb.AddJoint();
            j.m_nBody1 = k;
            j.m_nBody2 = k + 1;
            j.m_pBody1 = &mb.Body(size_t(k));
            j.m_pBody2 = &mb.Body(size_t(k + 1));
            j.JointPos1 = {0.25, 0, 0};
            j.JointPos2 = {-0.25, 0, 0};
        }
        for (int k = 0; k < kEntities; ++k) {
            const Tensa::Vector3f points[3] = {{float(k), 0, 0}, {float(k), 1, 0}, {float(k) + 1, 1, 0}};
            g_DxfDraw.AddEntityImpl(new Zeichna::CDxfLine(points, 3, false), false);
        }
    }

    // What the dispatcher's reset leaves before an open.
    void Reset()
    {
        list.RemoveAll();
        for (int i = 0; i < kMaxCars; ++i) g_Cars[i].FreeAll();
        g_nCars = 0;
        g_DxfDraw.ClearAll();
        g_pMBSystem->Clear();
    }
};

Project& TheProject()
{
    static Project project;
    return project;
}

long PageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// User and system time of this process [s].
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The project's file made by a child process, so that this process never
// holds the project and a child forked from it starts as fresh as the program.
struct FirstOpenFile {
    std::filesystem::path folder;
    std::wstring path;
    uint64_t bytes = 0;

    FirstOpenFile()
    {
        folder = *fw::PrivateTempDir() / ("projectbench-first-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        path = fw::FromUtf8((folder / "large.pro").string());
        const pid_t child = fork();
        if (child == 0) {
            Project& p = TheProject();
            std::error_code failed;
            std::filesystem::copy_file(p.folder / "large.pro", folder / "large.pro", failed);
            std::error_code ignored;
            std::filesystem::remove_all(p.folder, ignored);
            _exit(failed ? 1 : 0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        std::error_code ignored;
        bytes = std::filesystem::file_size(folder / "large.pro", ignored);
    }
    ~FirstOpenFile()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// Runs work in a fresh child of this process, as a program just started
// would: every page it takes is new to it. The child's time, processor time
// and page faults.
struct ChildResult {
    int status = -1;
    double seconds = 0;
    double cpuSeconds = 0;
    long faults = 0;
};

template <class Work>
bool RunInFreshChild(Work work, ChildResult& out)
{
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        ChildResult r;
        const long faultsBefore = PageFaults();
        const double cpuBefore = CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        r.status = work();
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        r.cpuSeconds = CpuSeconds() - cpuBefore;
        r.faults = PageFaults() - faultsBefore;
        const bool written = write(fds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    const bool got = read(fds[0], &out, sizeof out) == static_cast<ssize_t>(sizeof out);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return got && out.status == 0;
}

template <class Work>
void TimeFirstUse(benchmark::State& state, Work work)
{
    static FirstOpenFile file;
    if (file.bytes == 0) {
        state.SkipWithError("no project file");
        return;
    }
    long faults = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        ChildResult r;
        if (!RunInFreshChild([&] { return work(file); }, r)) {
            state.SkipWithError("the first use failed");
            break;
        }
        state.SetIterationTime(r.seconds);
        faults += r.faults;
        cpuSeconds += r.cpuSeconds;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.bytes));
    state.counters["faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
    // The child's own processor time [ms]: the time less the waits for a loaded machine.
    state.counters["cpu_ms"] = benchmark::Counter(1e3 * cpuSeconds, benchmark::Counter::kAvgIterations);
}

// Comes before any bench that builds the project in this process. Goal:
// >= 1 GB/s; the anchor is the next bench.
void BM_OpenProjectFirst(benchmark::State& state)
{
    TimeFirstUse(state, [](const FirstOpenFile& file) { return OpenProject(file.path); });
}
BENCHMARK(BM_OpenProjectFirst)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The anchor of the first open: the same file read by one fread into memory
// the child takes fresh, as the open takes the project's memory fresh; what a
// program's first use of that much memory costs on this machine.
void BM_FreadIntoFreshMemoryFirst(benchmark::State& state)
{
    TimeFirstUse(state, [](const FirstOpenFile& file) {
        std::vector<char> bytes(file.bytes);
        FILE* in = std::fopen(fw::ToUtf8(file.path).c_str(), "rb");
        if (!in) return 1;
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
        std::fclose(in);
        return got == bytes.size() ? 0 : 1;
    });
}
BENCHMARK(BM_FreadIntoFreshMemoryFirst)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_SaveProject(benchmark::State& state)
{
    Project& p = TheProject();
    for (auto _ : state) {
        if (SaveProject(p.path, kProOpSave, 0) != 0) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.bytes));
    state.counters["file_MB"] = static_cast<double>(p.bytes) / 1e6;
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->UseRealTime();

// A project opened again: the memory the last one used is there to be reused.
void BM_OpenProject(benchmark::State& state)
{
    Project& p = TheProject();
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.Reset();
        const long faultsBefore = PageFaults();
        state.ResumeTiming();
        if (OpenProject(p.path) != 0) state.SkipWithError("open failed");
        faults += PageFaults() - faultsBefore;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.bytes));
    state.counters["faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same file's bytes read and written again by plain stdio calls.
void BM_PlainFileCopy(benchmark::State& state)
{
    Project& p = TheProject();
    const std::string from = (p.folder / "large.pro").string();
    const std::string to = (p.folder / "plain.bin").string();
    std::string bytes(p.bytes, '\0');
    for (auto _ : state) {
        FILE* in = std::fopen(from.c_str(), "rb");
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
        std::fclose(in);
        FILE* out = std::fopen(to.c_str(), "wb");
        std::fwrite(bytes.data(), 1, got, out);
        std::fclose(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.bytes));
}
BENCHMARK(BM_PlainFileCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
