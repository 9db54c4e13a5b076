// The step the fuzzy driver runs for every vehicle and simulation step: inputs
// set by name, inference, output read by name.
#include "fuzzy/ExpertSystem.h"
#include "platform/fw/MessageService.h"
#include "tests/fuzzy/FuzzyTestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// Counts the allocations of the whole program while a test asks for it.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

} // namespace

void* operator new(std::size_t size)
{
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

TEST(DriverStep, NamesAreFoundByTheirAsciiUpperCase)
{
    fw::ScopedRecordingMessages messages;
    ExpertSystem es;
    fuzzy_test::BuildSmallBase(es);
    // Stored as "ÄRGER": only ASCII letters are raised.
    es.AddMSFkt(L"Ärger", L"t", 0, 1, 1, 2, 0, 1, 1, 0);
    ASSERT_EQ(es.AddRule(L"4", L"if ärger = t then out = up"), 0); // "äRGER" names no variable
    es.DeleteRule(3);
    ASSERT_EQ(es.AddRule(L"4", L"if Ärger = t then out = up"), 1);

    struct Case {
        const wchar_t* name;
        int found;
    };
    const Case cases[] = {
        {L"in", 1},    {L"IN", 1}, {L"iN", 1},  {L"out", 1}, {L"Ärger", 1}, {L"ÄRGER", 1},
        {L"ärger", 0}, {L"i", 0},  {L"inn", 0}, {L"", 0},    {L"on", 0},    {L"in ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "name \"" << c.name << "\"");
        EXPECT_EQ(es.SetInput(c.name, 0.5), c.found);
        double out = -1;
        EXPECT_EQ(es.GetOutput(c.name, &out), c.found);
        if (!c.found) {
            EXPECT_EQ(out, 0.0);
        }
    }
}

TEST(DriverStep, RunsWithoutAllocating)
{
    // Names longer than a string keeps without allocating.
    ExpertSystem es;
    es.AddMSFkt(L"alpha", L"neg", -2, -1, -1, 0, 0, 1, 1, 0);
    es.AddMSFkt(L"alpha", L"pos", 0, 1, 1, 2, 0, 1, 1, 0);
    es.AddMSFkt(L"lenk", L"left", -20, -10, -10, 0, 0, 1, 1, 0);
    es.AddMSFkt(L"lenk", L"right", 0, 10, 10, 20, 0, 1, 1, 0);
    es.AddRule(L"1", L"if alpha = neg then lenk = left");
    es.AddRule(L"2", L"if alpha = pos then lenk = right");
    int done = 0;
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 100; ++i) {
        double out = 0;
        const int set = es.SetInput(L"alpha", (i - 50) / 25.0);
        es.SetInput(L"distance", 1.0); // unknown: refused without allocating either
        es.Infere();
        const double expected = i < 50 ? -10.0 : i > 50 ? 10.0 : 0.0;
        if (set && es.GetOutput(L"LENK", &out) && std::fabs(out - expected) < 1e-9) ++done;
    }
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    // Only one term is active at a time, so the output is its centroid.
    EXPECT_EQ(done, 100);
}
