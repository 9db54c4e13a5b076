// The optimiser's searches on worker processes (the built program) give the
// serial results to the last bit: every result, the counters, the best set
// and where the vehicles stand after it, for each search method; and when
// the workers fail or judge otherwise, the search goes on here with the same
// results.
#include "tests/program/app/OptimizerScene.h"

#include "platform/fw/EventPump.h"
#include "program/app/OptimizerWorkerPool.h"
#include "tests/support/SourcePaths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using optimizer_scene::Program;
using optimizer_scene::SameBits;

// What a search gives with every trial here, and then on the pool.
struct Both {
    std::vector<double> serial;
    std::vector<double> pooled;
};

Both SearchBothWays(Program& program, OptimizerWorkerPool& pool, int manualAbort = 1)
{
    Both both;
    SetOptimizerTrialPool(nullptr);
    program.Search(manualAbort);
    both.serial = program.Results();
    SetOptimizerTrialPool(&pool);
    program.Search(manualAbort);
    both.pooled = program.Results();
    SetOptimizerTrialPool(nullptr);
    return both;
}

class OptimizerWorkers : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_pool = std::make_unique<OptimizerWorkerPool>(test_support::BuiltProgram(), 3); }
    static void TearDownTestSuite() { s_pool.reset(); }

    static std::unique_ptr<OptimizerWorkerPool> s_pool;
    Program program;
};
std::unique_ptr<OptimizerWorkerPool> OptimizerWorkers::s_pool;

TEST_F(OptimizerWorkers, EachSearchMethodGivesTheSerialResults)
{
    struct Case {
        const char* name;
        int method;
        bool speedsOnly;
        bool headingsAndPositions;
    };
    const Case cases[] = {
        {"random search", kOptMethodRandom, false, false},
        {"random search over headings and positions", kOptMethodRandom, false, true},
        {"pattern search of the speeds", kOptMethodPattern, true, false},
        {"line search of the speeds", kOptMethodLineSearch, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        program.progress.stopAt = 24;
        // Each search starts from the scene with the case's settings.
        auto configure = [&c] {
            COptimizer& opt = g_Optimizer;
            opt.m_nMethod = c.method;
            if (c.speedsOnly)
                opt.m_bVaryImpactXY = opt.m_bVaryContactAngle = opt.m_bVaryRestitution = opt.m_bVaryFriction = 0;
            opt.m_bVaryHeadings = opt.m_bVaryPositions = c.headingsAndPositions ? 1 : 0;
        };
        Both both;
        SetOptimizerTrialPool(nullptr);
        program.Place();
        configure();
        g_Optimizer.Optimize(1, nullptr, nullptr);
        both.serial = program.Results();
        const int answered = s_pool->Answered();
        SetOptimizerTrialPool(s_pool.get());
        program.Place();
        configure();
        g_Optimizer.Optimize(1, nullptr, nullptr);
        both.pooled = program.Results();
        SetOptimizerTrialPool(nullptr);
        EXPECT_TRUE(s_pool->LastRefusal().empty()) << s_pool->LastRefusal();
        // The workers took the trials, not only the first one that checks them.
        EXPECT_GT(s_pool->Answered() - answered, 4);
        EXPECT_GT(g_Optimizer.m_nEvaluations, 4);
        EXPECT_TRUE(SameBits(both.pooled, both.serial));
    }
}

TEST_F(OptimizerWorkers, TheUsersEscStopsTheSearchAfterTheTrialsAlreadyBack)
{
    program.progress.stopAt = 40;
    program.Search();
    const std::vector<double> serial = program.Results();
    const int serialCount = g_Optimizer.GetResultCount();

    // Esc is pressed while the tenth trial is shown; the search on workers
    // finds it while it waits for the next.
    fw::ScopedEventPump events;
    struct EscAt : optimizer_scene::StopAfter {
        fw::ScriptedEventPump* pump = nullptr;
        void ShowProgress(double e, double best, int n) override
        {
            StopAfter::ShowProgress(e, best, n);
            if (n == 10) pump->queue.push_back({fw::PendingEvent::KeyDown, 0x1B});
        }
    } esc;
    esc.pump = &events.pump;
    esc.stopAt = 40;
    g_pOptimizerFrame = &esc;
    SetOptimizerTrialPool(s_pool.get());
    program.Search();
    SetOptimizerTrialPool(nullptr);
    g_pOptimizerFrame = &program.progress;

    const int count = g_Optimizer.GetResultCount();
    EXPECT_GE(count, 10);
    EXPECT_LT(count, serialCount);
    // What it stored is the serial search's beginning, result for result.
    const std::vector<double> pooled = program.Results();
    const size_t perResult = 15;
    ASSERT_GE(pooled.size(), perResult * static_cast<size_t>(count));
    EXPECT_TRUE(SameBits(std::vector<double>(pooled.begin(), pooled.begin() + perResult * count),
                         std::vector<double>(serial.begin(), serial.begin() + perResult * count)));
}

// Workers that go wrong: the search goes on here and its results stay the serial ones.
TEST(OptimizerWorkersGoingWrong, TheSearchGoesOnHereWithTheSerialResults)
{
    struct Case {
        const char* mode;
        int answersAtMost;
    };
    // A worker that judges the first trial otherwise takes no other; one that
    // dies leaves its trials to this process; one that refuses takes none.
    const Case cases[] = {{"wrong", 1}, {"die:3", 3 * 2 + 2}, {"refuse", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        test_support::ScopedEnv mode("COLVEX_FAKE_WORKER", c.mode);
        Program program;
        program.progress.stopAt = 12;
        OptimizerWorkerPool pool(COLVEX_FAKE_WORKER, 2);
        const Both both = SearchBothWays(program, pool);
        EXPECT_TRUE(SameBits(both.pooled, both.serial));
        EXPECT_LE(pool.Answered(), c.answersAtMost);
        EXPECT_EQ(g_Optimizer.GetResultCount(), 12);
    }
}

// A trial starts from its own start state, whatever ran before it in the
// same process: a run in which the first vehicle barely moves leaves it
// within a millionth of a radian of its start heading, and the next trial
// still starts from the heading the user gave.
TEST(OptimizerScene, ATrialAfterAVehicleThatBarelyMovedGivesItsOwnError)
{
    Program program;
    program.progress.stopAt = 24;
    program.configure = optimizer_scene::LineSearchOfTheSpeeds;
    program.Search();
    COptimizer& opt = g_Optimizer;

    auto prepared = [&opt](double speed0, double speed1) {
        opt.m_Trial = opt.m_Best;
        opt.m_Trial.dSpeed[0] = speed0;
        opt.m_Trial.dSpeed[1] = speed1;
        opt.ResetToStart(0);
        opt.PrepareParameterSet(0, 0, 0);
        OptTrialJob job;
        job.set = opt.m_Trial;
        job.starts = CaptureTrialStarts();
        return job;
    };
    const OptTrialJob trial = prepared(60.0001, 35.0001);
    const OptTrialJob barelyMoving = prepared(0.0002, 20.0);
    const double first = opt.RunPreparedTrial(trial);
    opt.RunPreparedTrial(barelyMoving);
    const double heading = g_Cars[0].GetDynParams().GetPhi().z;
    EXPECT_NE(heading, 0.0);
    EXPECT_LT(std::fabs(heading), 1e-6);
    const double again = opt.RunPreparedTrial(trial);
    EXPECT_EQ(std::bit_cast<uint64_t>(again), std::bit_cast<uint64_t>(first)) << again << " " << first;
}

// The serial search of the scene as the program ran it when these figures
// were taken (FNV-1a over the bytes of every number Results gives): every
// trial prepared through the plan view's reset, so that a faster reset has
// to give the same search to the last bit.
TEST(OptimizerScene, SerialSearchGivesItsPinnedResults)
{
    Program program;
    program.progress.stopAt = 60;
    program.Search();
    const std::vector<double> results = program.Results();
    uint64_t digest = 14695981039346656037ull;
    for (const double x : results) {
        const uint64_t bits = std::bit_cast<uint64_t>(x);
        for (int k = 0; k < 8; ++k) digest = (digest ^ ((bits >> (8 * k)) & 0xFF)) * 1099511628211ull;
    }
    EXPECT_EQ(g_Optimizer.m_nEvaluations + g_Optimizer.m_nCacheHits, 60);
    EXPECT_EQ(results.size(), 931u);
    EXPECT_EQ(digest, 922297327772050276u);
}

// Started by hand, without the socket the program hands its workers, the
// worker start says what is missing and ends with an error.
TEST(OptimizerWorkerStart, WithoutItsSocketItSaysWhatIsMissing)
{
    const std::string command =
        "exec 3>&-; exec '" + test_support::BuiltProgram() + "' " + kOptimizerWorkerOption + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string said;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) said += buffer;
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(said, "colvex100: --optimizer-worker is the optimiser's own start; its socket is missing\n");
}

} // namespace
