// The recorder's acceleration text of four vehicles with 250,000 data sets
// each, beside a plain loop that formats and writes the same lines; and the
// recorder's interval query on 1,000,000 samples, beside std::lower_bound; and
// the reading of a recorder file of 16,000 rows of 12 channels, beside a plain
// loop that reads the same file and converts its numbers; the copy of 16,000
// samples into the stored motion, beside a plain loop that computes and
// stores the same poses; and the painting of the seven diagrams of 16,000
// samples at 1920 x 1080, beside the same curves as polylines.
#include "platform/fw/MessageService.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/RasterDevice.h"
#include "program/project/diagrams/RecorderWnd.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/DataSet.h"
#include "program/model/vehicledata/RecorderAccess.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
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
    // The library may call a benchmark function several times while it settles the iteration
    // count, and three benches share these histories. Without the flag, each call would append
    // another 250,000 sets to the four vehicles.
    static bool filled = false;
    if (filled) return;
    filled = true;
    g_nCars = kCars;
    for (int c = 0; c < kCars; ++c) {
        CCar& car = g_Cars[c];
        for (int i = 0; i < kSets; ++i) {
            CDataSet* s = car.CreateDataSet();
            // The rates and accelerations are the first and second time derivatives of the angles,
            // so each set is consistent in itself. At i = 10000, t is 10, phi.z is 3.0, avel.z is
            // 0.3 and aacc.z is 0.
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
    // An unset and an empty TMPDIR both lead to /tmp. The three text benches use the same path one
    // after another, and each removes the file when it is done.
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
        // O_TRUNC starts each iteration with an empty file, so the offset after writing equals the
        // bytes of this iteration. They are added to the total so far because SetBytesProcessed
        // replaces the value.
        state.SetBytesProcessed(state.bytes_processed() + ::lseek(fd, 0, SEEK_CUR));
        ::close(fd);
    }
    ::unlink(path.c_str());
}
// Real time also counts waiting for the file system, which the CPU time of the thread would leave
// out of the byte rate.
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
                // A line here takes 32 bytes, or 33 once the time reaches 100.000 and outgrows its
                // six columns, so 96 leaves ample room.
                char line[96];
                const int n = std::snprintf(line, sizeof line, "%6.3f  %6.3f  %6.3f  %6.3f\r\n", s->time, s->avel.z,
                                            s->aacc.z, s->phi.z);
                // One system call per line makes 1,000,000 calls per iteration. A short write
                // counts as a failure too, since the result must equal n.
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
                // The block is flushed once it exceeds 65,440 bytes. Before an append it therefore
                // holds at most that many, and with a line of at most 95 characters it stays
                // within the reserved 65,536 and never has to grow.
                if (block.size() > (1 << 16) - 96) {
                    if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
                        state.SkipWithError("write failed");
                    block.clear();
                }
            }
        }
        // The last lines usually end below the flush threshold, so the rest must go out here or
        // the file would lose its tail.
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
    // The car outlives the call, so the million samples are built once and later calls find them
    // present.
    if (car.m_UdsSamples.Empty()) {
        for (int i = 0; i < kSamples; ++i) car.m_UdsSamples.PushBack(UdsSample{});
        for (int i = 0; i < kSamples; ++i) {
            // The times rise strictly from 0 to 999.999, as a binary search needs. Speed and
            // distance belong to a constant acceleration of 1 from an initial speed of 10: at t =
            // 2, vxint is 12 and sx is 22.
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
    // A fixed seed gives both query benches the same times in the same order. Unsigned arithmetic
    // wraps at 32 bits, which the generator relies on.
    unsigned x = 12345;
    for (double& t : times) {
        x = x * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so eight are dropped. The
        // first x is 3554416254; shifted it is 13884438, the remainder is 884438 and the time
        // 884.438. Results lie between 0 and 999.999, the span of the samples.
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
        // The mask wraps k over the 4096 prepared times and works because that count is a power of
        // two; a different table size needs a different mask.
        const int r =
            car.UdsGetData(times[k++ & 4095], 0.25, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &o[6], &o[7], &o[8]);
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
        // For t above 999.749 this search runs past the last sample and yields end(). That is
        // harmless here because the iterator is not dereferenced.
        const auto b = std::lower_bound(samples.begin(), samples.end(), t + 0.25);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_PlainLowerBound);

// A recorder file of 16,000 rows of 12 channels with decimal commas.
const std::string& RecorderFilePath()
{
    // A filled path also marks the file as written, so both reading benches work on one file that
    // is created on the first call, outside their timed loops.
    static std::string path;
    if (!path.empty()) return path;
    const char* tmp = std::getenv("TMPDIR");
    path = std::string(tmp && *tmp ? tmp : "/tmp") + "/recorder-bench.asc";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    // The twelve column names must match the rows below, which hold the time and eleven sine
    // values.
    std::fputs(
        "[FILEID]\nbench\n[DATADESCRIPTION]\nTIME AL AQ WI VR BFELD1 BFELD2 STATUS x Weg_x Weg_y psi_ROU\n[DATA]\n", f);
    for (int i = 0; i < 16000; ++i) {
        const double t = 0.001 * i;
        // std::to_string writes six decimals, so row 1 begins 0,001000, then 0,010000 and
        // 0,020000, separated by tabs. The commas can replace the points afterwards because no
        // separator contains either.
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
    // The same car is read into on every iteration, so this also checks that a read replaces the
    // earlier samples: appending would give 32,000 after two.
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
        // A row needs at most 132 characters with its line end, so fgets gets it whole and no
        // number is split between two reads.
        char line[256];
        double sum = 0.0;
        while (std::fgets(line, sizeof line, f)) {
            for (char* p = line; *p; ++p)
                if (*p == ',') *p = '.';
            const char* p = line;
            char* end = nullptr;
            // strtod leaves end at p when no number follows, which ends the loop at the line end
            // and at once on the header lines. Tabs are skipped as leading white space.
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

// A recording of 16,000 samples along a curve, in a vehicle the other
// benches leave alone.
constexpr int kRecordedCar = 5;

CCar& RecordedCar()
{
    static bool made = false;
    CCar& car = g_Cars[kRecordedCar];
    if (made) return car;
    made = true;
    // Index 5 needs a count of at least 6. The maximum raises the 4 set by FillHistories but never
    // lowers a larger count.
    g_nCars = static_cast<int16_t>(std::max<int>(g_nCars, kRecordedCar + 1));
    car.m_nWheels = 4;
    car.m_dWheelX[2] = car.m_dWheelX[3] = -1.2;
    car.m_dTireRadius[0] = car.m_dTireRadius[1] = 0.3;
    car.m_dUdsPosX = 1.5;
    for (int i = 0; i < 16000; ++i) {
        UdsSample s{};
        s.t = 0.001 * i;
        s.psi = 0.2 * std::sin(s.t);
        s.wegx = 10.0 * s.t;
        s.wegy = std::cos(s.t);
        s.v = 10.0;
        s.al = std::sin(7 * s.t);
        s.aq = std::cos(5 * s.t);
        s.phi = 0.1 * std::sin(3 * s.t);
        // These channels are integrals that fit together: at t = 4, vxint is 4 and sx is 8, vyint
        // is 2 and sy is 4, and sv is 40 at the constant speed of 10.
        s.vxint = s.t;
        s.vyint = 0.5 * s.t;
        s.sv = 10.0 * s.t;
        s.sx = 0.5 * s.t * s.t;
        s.sy = 0.25 * s.t * s.t;
        s.bfeld1 = i % 100;
        s.bfeld2 = i % 37;
        // The status changes every 1000 samples: 3 for samples 0 to 999, 1 for 1000 to 1999, and
        // so on.
        s.status = (i / 1000) % 2 ? 1 : 3;
        car.m_UdsSamples.PushBack(s);
    }
    return car;
}

// Answers messages with Yes at once, so that a question raised during the timed loop does not wait
// for a user.
class AlwaysYes : public fw::MessageService {
public:
    int Show(const fw::MessageRecord&) override { return fw::IDYES; }
    bool PromptText(const std::wstring&, const std::wstring&, std::wstring&) override { return false; }
};

void BM_CopyToSimulation(benchmark::State& state)
{
    CCar& car = RecordedCar();
    AlwaysYes yes;
    fw::SetMessageService(&yes);
    CUDSWndCore wnd;
    wnd.m_nCar = kRecordedCar;
    for (auto _ : state) {
        wnd.CopyToSimulation();
        benchmark::DoNotOptimize(car.GetFirstPos());
    }
    // The service is a local object, so its pointer must be withdrawn before the function returns.
    fw::SetMessageService(nullptr);
    // The count must still be 16,000 after many iterations, which holds only if each copy replaces
    // the sets of the one before.
    if (car.GetDataSetCount() != 16000) state.SkipWithError("not every sample was stored");
    state.SetItemsProcessed(state.iterations() * 16000);
}
BENCHMARK(BM_CopyToSimulation)->Unit(benchmark::kMillisecond);

// The same poses, velocities and accelerations into a vector of data sets,
// then moved and turned in two passes.
void BM_PlainCopyLoop(benchmark::State& state)
{
    const CCar& car = RecordedCar();
    std::vector<CDataSet> sets;
    for (auto _ : state) {
        // Clearing keeps the vector's memory, so the reservation allocates in the first iteration
        // alone.
        sets.clear();
        sets.reserve(16000);
        for (size_t i = 0; i < car.m_UdsSamples.Size(); ++i) {
            const UdsSample& s = car.m_UdsSamples[i];
            const double c = std::cos(s.psi), sn = std::sin(s.psi);
            CDataSet& d = sets.emplace_back();
            d.time = s.t;
            // The position moves back 0.3 along the heading. Sample 0 has psi 0 and lies at (0,
            // 1), which gives (-0.3, 1).
            d.pos = Tensa::Vector3d(s.wegx - 0.3 * c, s.wegy - 0.3 * sn, 0.0);
            d.phi = Tensa::Vector3d(0.0, 0.0, s.psi);
            d.vel = Tensa::Vector3d(s.v * c, s.v * sn, 0.0);
            d.acc = Tensa::Vector3d(s.al * c - s.aq * sn, s.al * sn + s.aq * c, 0.0);
        }
        // The shift must precede the turn, which is about the origin. Sample 0 goes from (-0.3, 1)
        // to (0.7, 3) and then to about (0.397, 3.055).
        for (CDataSet& d : sets) d.pos += Tensa::Vector3d(1.0, 2.0, 0.0);
        for (CDataSet& d : sets) {
            // Both old coordinates are kept because pos.x is overwritten before pos.y is computed
            // from it.
            const double x = d.pos.x, y = d.pos.y;
            d.pos.x = x * std::cos(0.1) - y * std::sin(0.1);
            d.pos.y = x * std::sin(0.1) + y * std::cos(0.1);
            d.phi.z += 0.1;
        }
        benchmark::DoNotOptimize(sets.data());
    }
    state.SetItemsProcessed(state.iterations() * 16000);
}
BENCHMARK(BM_PlainCopyLoop)->Unit(benchmark::kMillisecond);

constexpr int kScreenW = 1920, kScreenH = 1080;

void BM_PaintRecorderDiagrams(benchmark::State& state)
{
    RecordedCar();
    CUDSWndCore wnd;
    wnd.m_nCar = kRecordedCar;
    // Runs once ahead of the loop, so the ranges are not part of the measured painting.
    wnd.CalcRanges();
    CDC dc(std::make_unique<gdi::RasterDevice>(kScreenW, kScreenH));
    const RECT rect{0, 0, kScreenW, kScreenH};
    for (auto _ : state) {
        // Clearing gives each iteration the same white background. The polyline bench does it too,
        // so its cost is in both times.
        dc.PatBlt(0, 0, kScreenW, kScreenH, gdi::WHITENESS);
        wnd.DrawDiagrams(&dc, rect);
    }
    state.SetItemsProcessed(state.iterations() * 16000 * 11);
}
BENCHMARK(BM_PaintRecorderDiagrams)->Unit(benchmark::kMillisecond);

// The eleven curves of the same samples as polylines through a drawing
// context, one strip each seventh of the height, without axes or smoothing.
void BM_PlainRecorderPolylines(benchmark::State& state)
{
    const CCar& car = RecordedCar();
    const size_t n = car.m_UdsSamples.Size();
    std::vector<std::vector<Tensa::Vector2d>> curves(11);
    auto field = [](const UdsSample& s, int k) {
        const double v[11] = {s.al, s.aq, s.phi, s.vxint, s.vyint, s.v, s.sx, s.sy, s.sv, s.bfeld1, s.bfeld2};
        return v[k];
    };
    // The first and last samples are left out, which gives 15,998 points per curve. Times are
    // scaled by 500, so x runs from 0.5 to 7999 and fits the mapping's width of 8000.
    for (int k = 0; k < 11; ++k)
        for (size_t i = 1; i + 1 < n; ++i)
            curves[k].emplace_back(car.m_UdsSamples[i].t * 500, field(car.m_UdsSamples[i], k));
    CDC dc(std::make_unique<gdi::RasterDevice>(kScreenW, kScreenH));
    Zeichna::DrawContextGDI g;
    // The strip of each curve, in the order of the table in field: al and aq share strip 0, and
    // the three speeds share strip 2. The seventh strip stays empty.
    const int strip[11] = {0, 0, 1, 2, 2, 2, 3, 3, 3, 4, 5};
    for (auto _ : state) {
        dc.PatBlt(0, 0, kScreenW, kScreenH, gdi::WHITENESS);
        g.BeginDraw(&dc);
        for (int k = 0; k < 11; ++k) {
            // Multiplying before dividing keeps the rounding small: strip 5 starts at 5400 / 7 =
            // 771, where 5 times the rounded height of 154 would give 770.
            const int top = strip[k] * kScreenH / 7;
            g.SetIdentity();
            g.SetMapping(Zeichna::fRect(0, 100, 8000, -100), RECT{80, top + 10, kScreenW - 10, top + kScreenH / 7 - 20},
                         0);
            g.DrawPolyline(curves[k].size(), curves[k].data(), 0.0, false);
        }
        g.EndDraw();
    }
    state.SetItemsProcessed(state.iterations() * 16000 * 11);
}
BENCHMARK(BM_PlainRecorderPolylines)->Unit(benchmark::kMillisecond);

} // namespace
