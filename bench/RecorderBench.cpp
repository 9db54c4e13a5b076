// The recorder's acceleration text of four vehicles with 250,000 data sets
// each, beside a plain loop that formats and writes the same lines; and the
// recorder's interval query on 1,000,000 samples, beside std::lower_bound; and
// the reading of a recorder file of 16,000 rows of 12 channels, beside a plain
// loop that reads the same file and converts its numbers.
#include "program/vehicle/Car.h"
#include "program/vehicle/CarList.h"
#include "program/vehicle/DataSet.h"
#include "program/vehicledata/RecorderAccess.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kCars = 4;
constexpr int kSets = 250000;

void RecorderAt(double p[3])
{
    p[0] = 1.2;
    p[1] = -0.3;
    p[2] = 0.5;
}

void FillHistories()
{
    static bool filled = false;
    if (filled) return;
    filled = true;
    g_nCars = kCars;
    for (int c = 0; c < kCars; ++c) {
        CCar& car = g_Cars[c];
        for (int i = 0; i < kSets; ++i) {
            CDataSet* s = car.CreateDataSet();
            const double t = 0.001 * i;
            s->time = t;
            s->phi = Tensa::Vector3d(0.01 * std::sin(t), 0.02 * std::cos(t), 0.3 * t);
            s->avel = Tensa::Vector3d(0.01 * std::cos(t), -0.02 * std::sin(t), 0.3);
            s->aacc = Tensa::Vector3d(-0.01 * std::sin(t), -0.02 * std::cos(t), 0.0);
            car.AddDataSetAtEnd(s);
        }
    }
    SetRecorderPositionSource(&RecorderAt);
}

std::string TempFile()
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/colvex-recorder-bench.txt";
}

void BM_WriteCarRecordListText(benchmark::State& state)
{
    FillHistories();
    const std::string path = TempFile();
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (!WriteCarRecordListText(fd)) state.SkipWithError("write failed");
        state.SetBytesProcessed(state.bytes_processed() + ::lseek(fd, 0, SEEK_CUR));
        ::close(fd);
    }
    ::unlink(path.c_str());
}
BENCHMARK(BM_WriteCarRecordListText)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same lines from the stored angles alone, each written at once.
void BM_PlainFormatAndWrite(benchmark::State& state)
{
    FillHistories();
    const std::string path = TempFile();
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        for (int c = 0; c < kCars; ++c) {
            for (const CDataSet* s = g_Cars[c].GetFirstPos(); s; s = s->next) {
                char line[96];
                const int n = std::snprintf(line, sizeof line, "%6.3f  %6.3f  %6.3f  %6.3f\r\n", s->time, s->avel.z,
                                            s->aacc.z, s->phi.z);
                if (::write(fd, line, static_cast<size_t>(n)) != n) state.SkipWithError("write failed");
            }
        }
        state.SetBytesProcessed(state.bytes_processed() + ::lseek(fd, 0, SEEK_CUR));
        ::close(fd);
    }
    ::unlink(path.c_str());
}
BENCHMARK(BM_PlainFormatAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same lines gathered into 64 KiB blocks: what one write per line costs.
void BM_PlainFormatBuffered(benchmark::State& state)
{
    FillHistories();
    const std::string path = TempFile();
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::string block;
        block.reserve(1 << 16);
        for (int c = 0; c < kCars; ++c) {
            for (const CDataSet* s = g_Cars[c].GetFirstPos(); s; s = s->next) {
                char line[96];
                const int n = std::snprintf(line, sizeof line, "%6.3f  %6.3f  %6.3f  %6.3f\r\n", s->time, s->avel.z,
                                            s->aacc.z, s->phi.z);
                block.append(line, static_cast<size_t>(n));
                if (block.size() > (1 << 16) - 96) {
                    if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
                        state.SkipWithError("write failed");
                    block.clear();
                }
            }
        }
        if (!block.empty() && ::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
            state.SkipWithError("write failed");
        state.SetBytesProcessed(state.bytes_processed() + ::lseek(fd, 0, SEEK_CUR));
        ::close(fd);
    }
    ::unlink(path.c_str());
}
BENCHMARK(BM_PlainFormatBuffered)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kSamples = 1000000;

CCar& SampledCar()
{
    static CCar car;
    if (car.m_UdsSamples.Empty()) {
        for (int i = 0; i < kSamples; ++i) car.m_UdsSamples.PushBack(UdsSample{});
        for (int i = 0; i < kSamples; ++i) {
            const double t = 0.001 * i;
            car.m_UdsSamples[i].t = t;
            car.m_UdsSamples[i].vxint = 10 + t;
            car.m_UdsSamples[i].sx = 10 * t + t * t / 2;
        }
    }
    return car;
}

std::vector<double> QueryTimes()
{
    std::vector<double> times(4096);
    unsigned x = 12345;
    for (double& t : times) {
        x = x * 1103515245u + 12345u;
        t = (x >> 8) % 1000000 * 0.001;
    }
    return times;
}

void BM_UdsGetData(benchmark::State& state)
{
    const CCar& car = SampledCar();
    const std::vector<double> times = QueryTimes();
    double o[9];
    size_t k = 0;
    for (auto _ : state) {
        const int r = car.UdsGetData(times[k++ & 4095], 0.25, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &o[6], &o[7],
                                     &o[8]);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(o[7]);
    }
}
BENCHMARK(BM_UdsGetData);

// Two searches of a plain array of the same times.
void BM_PlainLowerBound(benchmark::State& state)
{
    std::vector<double> samples(kSamples);
    for (int i = 0; i < kSamples; ++i) samples[static_cast<size_t>(i)] = 0.001 * i;
    const std::vector<double> times = QueryTimes();
    size_t k = 0;
    for (auto _ : state) {
        const double t = times[k++ & 4095];
        const auto a = std::lower_bound(samples.begin(), samples.end(), t);
        const auto b = std::lower_bound(samples.begin(), samples.end(), t + 0.25);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_PlainLowerBound);

// A recorder file of 16,000 rows of 12 channels with decimal commas.
const std::string& RecorderFilePath()
{
    static std::string path;
    if (!path.empty()) return path;
    const char* tmp = std::getenv("TMPDIR");
    path = std::string(tmp && *tmp ? tmp : "/tmp") + "/recorder-bench.asc";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fputs("[FILEID]\nbench\n[DATADESCRIPTION]\nTIME AL AQ WI VR BFELD1 BFELD2 STATUS x Weg_x Weg_y psi_ROU\n[DATA]\n", f);
    for (int i = 0; i < 16000; ++i) {
        const double t = 0.001 * i;
        std::string row = std::to_string(t);
        for (int c = 1; c < 12; ++c) row += "\t" + std::to_string(std::sin(t * c) * 10.0);
        for (char& ch : row)
            if (ch == '.') ch = ',';
        std::fputs((row + "\r\n").c_str(), f);
    }
    std::fclose(f);
    return path;
}

long FileSize(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size;
}

void BM_ReadRecorderFile(benchmark::State& state)
{
    const std::string& path = RecorderFilePath();
    const std::wstring wide(path.begin(), path.end());
    static CCar car;
    for (auto _ : state) {
        car.GetUdsValues(wide);
        benchmark::DoNotOptimize(car.m_UdsSamples.Data());
    }
    if (car.m_UdsSamples.Size() != 16000) state.SkipWithError("not every row was read");
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}
BENCHMARK(BM_ReadRecorderFile)->Unit(benchmark::kMillisecond);

// The same file line by line with every number converted and summed.
void BM_PlainReadNumbers(benchmark::State& state)
{
    const std::string& path = RecorderFilePath();
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        char line[256];
        double sum = 0.0;
        while (std::fgets(line, sizeof line, f)) {
            for (char* p = line; *p; ++p)
                if (*p == ',') *p = '.';
            const char* p = line;
            char* end = nullptr;
            for (double v = std::strtod(p, &end); end != p; v = std::strtod(p, &end)) {
                sum += v;
                p = end;
            }
        }
        std::fclose(f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}
BENCHMARK(BM_PlainReadNumbers)->Unit(benchmark::kMillisecond);

} // namespace
