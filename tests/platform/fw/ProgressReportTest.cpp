#include "platform/fw/ProgressReport.h"

#include "platform/fw/Clock.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressReport, TheWindowComesLateMovesAFewTimesASecondAndTakesTheCancel)
{
    fw::ScopedManualClock clock;
    fw::ScopedRecordingProgress progress;
    {
        fw::ProgressReport report(L"plan.dxf");
        // Each step below follows the one before by the milliseconds given;
        // the window appears after 500 and is moved at most every 200.
        struct Step {
            uint32_t after;
            uint64_t done;
            bool shown;
        };
        const Step steps[] = {{100, 10, false}, {399, 20, false}, {1, 30, true},
                              {199, 40, false}, {1, 50, true},    {50, 60, false}};
        std::vector<int> expected{0};
        for (const Step& s : steps) {
            SCOPED_TRACE(s.done);
            clock.clock.tickCount += s.after;
            EXPECT_FALSE(report.Step(s.done, 100));
            ASSERT_EQ(progress.service.windows.size(), 1u - (s.done < 30));
            if (s.shown) expected.push_back(int(s.done));
            if (!progress.service.windows.empty()) {
                EXPECT_EQ(progress.service.windows[0].positions, expected);
            }
        }
        EXPECT_EQ(progress.service.windows[0].captions[0], L"plan.dxf");
        // More done than the whole, and a whole of nothing, stay within the gauge.
        clock.clock.tickCount += 200;
        report.Step(500, 100);
        clock.clock.tickCount += 200;
        report.Step(5, 0);
        EXPECT_EQ(progress.service.windows[0].positions.back(), 0);
        EXPECT_EQ(progress.service.windows[0].positions[progress.service.windows[0].positions.size() - 2], 100);

        // The Cancel is seen at the next update and stays.
        progress.service.cancelAt = 70;
        clock.clock.tickCount += 200;
        EXPECT_TRUE(report.Step(70, 100));
        EXPECT_TRUE(report.Step(71, 100));
        EXPECT_TRUE(report.Cancelled());
        EXPECT_FALSE(progress.service.windows[0].destroyed);
    }
    EXPECT_TRUE(progress.service.windows[0].destroyed);

    // Without a form to show it nothing is made, and nothing cancels.
    fw::SetProgressService(nullptr);
    fw::ProgressReport quiet(L"x");
    clock.clock.tickCount += 10000;
    EXPECT_FALSE(quiet.Step(1, 2));
}

} // namespace
