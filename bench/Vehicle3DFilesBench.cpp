// Reading the vehicle model files: a W61 text model and an FCE car model of
// about 10 MB each, from memory, beside a plain loop over the same bytes.
#include "program/model/vehicle/Car3DModelFiles.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Times ParseW61 and ParseFCE on model files built in memory, each beside a loop that does far
// less with the same bytes. W61Text and FceBytes generate their file once, on the first call, and
// hand the same string to the reader and to its plain loop, so both rates count the same bytes.
// Each bench fetches its string before the timed loop, which keeps the generation out of the
// measurement. The counts below set both the header fields and the amount of data written after
// them, so the two must change together.
constexpr int kW61Corners = 100000;
constexpr int kW61Triangles = 110000;
constexpr int kFceCorners = 60000;
constexpr int kFceTriangles = 150000;

const std::string& W61Text()
{
    static const std::string text = [] {
        std::string s = "V62CAR\n" + std::to_string(kW61Corners) + " " + std::to_string(kW61Triangles) +
                        " 90000\n0.5 0.5 0.25\n--\n";
        char line[128];
        for (int i = 0; i < kW61Corners; ++i) {
            std::snprintf(line, sizeof line, "%f %f %f\n", std::sin(i * 0.01), 0.001 * (i % 1500), std::cos(i * 0.02));
            s += line;
        }
        s += "--\n";
        for (int i = 0; i < kW61Corners; ++i) s += "0.000000 1.000000 0.000000\n";
        s += "--\n";
        for (int i = 0; i < kW61Triangles; ++i) {
            // Corner indexes count from 0 and wrap at the corner count: triangle 99999 gets 99999
            // 0 1, and the last 10,000 triangles reuse the first corners. The longest line is 72
            // characters, well inside the buffer.
            std::snprintf(line, sizeof line, "%d %d %d 0.125000 0.250000 0.375000 0.500000 0.625000 0.750000\n",
                          i % kW61Corners, (i + 1) % kW61Corners, (i + 2) % kW61Corners);
            s += line;
        }
        return s;
    }();
    return text;
}

// Writes the low byte first whatever the machine's own order: 0x00101014 becomes 14 10 10 00. The
// string must already reach at + 4, since nothing here grows it.
void Put(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}
void PutF(std::string& s, size_t at, float f)
{
    uint32_t v;
    // Copies the float's bits instead of converting its value, so 1.0f is stored as 0x3F800000 and
    // not as the integer 1.
    std::memcpy(&v, &f, 4);
    Put(s, at, v);
}

const std::string& FceBytes()
{
    static const std::string bytes = [] {
        // Layout: the header, n positions of 12 bytes, n second vectors of 12 bytes, then t
        // records of 56 bytes, 9,848,248 bytes in all. The string starts zeroed, so every field
        // not written below reads as 0.
        const size_t header = 0x2038, n = kFceCorners, t = kFceTriangles;
        std::string s(header + n * 24 + t * 56, '\0');
        Put(s, 0, 0x00101014);
        Put(s, 0x08, uint32_t(t));
        Put(s, 0x0C, uint32_t(n));
        Put(s, 0x14, 0);
        // These offsets count from the end of the header: 720,000 for the second vectors and
        // 1,440,000 for the triangles.
        Put(s, 0x18, uint32_t(n * 12));
        Put(s, 0x1C, uint32_t(n * 24));
        Put(s, 0x11C, 2);
        // Two triangle counts, 149,000 and 1,000, which must add up to the total stored at 0x08.
        Put(s, 0x720, uint32_t(t - 1000));
        Put(s, 0x724, 1000);
        std::memcpy(&s[0xE28], ":HB", 3);
        // Name slots are 64 bytes apart, and the zero fill ends each name.
        std::memcpy(&s[0xE28 + 64], ":HLFW", 5);
        for (size_t i = 0; i < n; ++i) {
            PutF(s, header + i * 12, std::sin(float(i)));
            PutF(s, header + i * 12 + 8, float(i % 700) * 0.01f);
            PutF(s, header + n * 12 + i * 12 + 4, 1);
        }
        for (size_t i = 0; i < t; ++i) {
            const size_t at = header + n * 24 + i * 56;
            for (size_t c = 0; c < 3; ++c) {
                // Wraps at the corner count, so triangle 59999 uses 59999, 0 and 1 and no index
                // leaves the table.
                Put(s, at + 4 + c * 4, uint32_t((i + c) % n));
                PutF(s, at + 32 + c * 4, 0.25f * float(c));
            }
            Put(s, at + 28, i % 10 == 0 ? 0x8 : 0);
        }
        return s;
    }();
    return bytes;
}

void W61Read(benchmark::State& state)
{
    const std::string& text = W61Text();
    for (auto _ : state) {
        // A fresh model for each pass keeps triangles from piling up; its construction and release
        // are part of the time.
        ModelTriangles model;
        benchmark::DoNotOptimize(ParseW61(text, 4.5, model));
        benchmark::DoNotOptimize(model.body.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(W61Read)->Unit(benchmark::kMillisecond);

// The plain loop: every number of the same text converted and summed.
void W61PlainLoop(benchmark::State& state)
{
    const std::string& text = W61Text();
    for (auto _ : state) {
        double sum = 0;
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            float v;
            const auto [next, ec] = std::from_chars(p, end, v);
            if (ec == std::errc()) {
                sum += v;
                p = next;
            } else {
                // from_chars skips no white space, so blanks, line ends, letters and lone dashes
                // are stepped over one character at a time. In the first line V fails, 62 is read
                // as a number, and C, A and R fail again.
                ++p;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(W61PlainLoop)->Unit(benchmark::kMillisecond);

void FceRead(benchmark::State& state)
{
    const std::string& bytes = FceBytes();
    for (auto _ : state) {
        ModelTriangles model;
        benchmark::DoNotOptimize(ParseFCE(bytes, model));
        benchmark::DoNotOptimize(model.body.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(FceRead)->Unit(benchmark::kMillisecond);

// The plain loop: each triangle record's corners looked up and copied once.
void FcePlainLoop(benchmark::State& state)
{
    const std::string& bytes = FceBytes();
    const size_t header = 0x2038, n = kFceCorners;
    for (auto _ : state) {
        std::vector<float> corners;
        // Eight floats for each of three corners make 24 per triangle, so the vector never grows
        // in the loop. It is allocated anew in each pass, as the reader's model is.
        corners.reserve(size_t(kFceTriangles) * 24);
        for (size_t i = 0; i < size_t(kFceTriangles); ++i) {
            const char* record = bytes.data() + header + n * 24 + i * 56;
            for (size_t c = 0; c < 3; ++c) {
                uint32_t index;
                std::memcpy(&index, record + 4 + c * 4, 4);
                float v[8];
                // v takes the position, the second vector and one value from each of the two float
                // triples in the record: 3 + 3 + 1 + 1.
                std::memcpy(v, bytes.data() + header + (index % n) * 12, 12);
                std::memcpy(v + 3, bytes.data() + header + n * 12 + (index % n) * 12, 12);
                std::memcpy(v + 6, record + 32 + c * 4, 4);
                std::memcpy(v + 7, record + 44 + c * 4, 4);
                corners.insert(corners.end(), v, v + 8);
            }
        }
        benchmark::DoNotOptimize(corners.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(FcePlainLoop)->Unit(benchmark::kMillisecond);

} // namespace
