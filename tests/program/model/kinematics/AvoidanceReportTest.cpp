/*
 * Checks the avoidance report of a vehicle and the search for a start speed or a braking that
 * avoids the collision. The report tests lay out the phases by hand and compare the text line by
 * line. The search tests replace the simulation with a host that decides by a fixed threshold
 * whether a forward run collides, so the number of runs can be predicted. The search changes
 * global switches and which vehicles are active, and most search tests end by checking that these
 * have been put back.
 */
#include "program/model/kinematics/AvoidanceReport.h"

#include "kzvlib/CLocaleText.h"
#include "program/model/collision/OptimizerHost.h"
#include "program/model/collision/RurovForwards.h"
#include "program/core/AutomationLinks.h"
#include "program/model/vehicle/ForwardRun.h"
#include "platform/fw/EventPump.h"
#include "program/model/vehicle/SimHelpers.h"
#include "tests/program/model/manoeuvres/ManoeuvreTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

std::wstring Fmt(const wchar_t* format, double value)
{
    std::wstring out;
    KZVLib::FormatDoubles(format, {value}, out);
    return out;
}

std::vector<std::wstring> Lines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

class AvoidanceReportTest : public ManoeuvreTest {
protected:
    AvoidanceReportTest()
    {
        // The conversion factor is global, so the old value is kept for the destructor to restore.
        m_vel = g_Mps2Vel;
        g_Mps2Vel = 3.6;
        texts = {{600, L"a1 [m/s²]: %.2f"},  {601, L"a2 [m/s²]: %.2f"}, {602, L"vv [km/h]: %.1f"},
                 {603, L"trv [s]: %.2f"},    {604, L"sv [m]: %.1f"},    {605, L"av [m/s²]: %.2f"},
                 {606, L"v1' [km/h]: %.1f"}, {620, L"no avoidance"},    {40216, L"Avoidance"}};
    }
    ~AvoidanceReportTest() override { g_Mps2Vel = m_vel; }

    std::wstring Report(const CCar& car)
    {
        // An id that is not in the table gives an empty text.
        return AvoidanceReport(car, [this](uint32_t id) { return texts[id]; });
    }

    // Reaction of 1 s over 14 m at 14 m/s, braking without a threshold time;
    // the braking the programme actually does follows from the reaction
    // phase's entry way and speed.
    static CCar& WithProgramme(double entryWay)
    {
        CCar& car = LoadedCar();
        g_nCars = 1;
        // The phases are listed from last to first, so index 0 is the braking and index 1 the
        // reaction before it.
        Build(car, {Phase(SeqType::Braking), Phase(SeqType::Reaction), Phase(SeqType::StartPoint)});
        CNewSeq50& braking = *car.GetSeqPointer(0);
        braking.values[26] = 0;
        braking.velBegin = {14, 0, 0};
        CNewSeq50& reaction = *car.GetSeqPointer(1);
        reaction.tBegin = 0, reaction.tLast = 1;
        // The entry way sets the deceleration the programme reaches: from 14 m/s over 20 m it is
        // 14²/(2·20) = 4.9 m/s².
        reaction.wayLast = 14, reaction.wayBegin = entryWay;
        reaction.velLast = {14, 0, 0};
        reaction.velBegin = {0, 0, 0};
        return car;
    }

    std::map<uint32_t, std::wstring> texts;
    double m_vel = 0;
};

TEST_F(AvoidanceReportTest, BothBlocksWhenTheProgrammeBrakesLess)
{
    const CCar& car = WithProgramme(20); // 196 / 40 = 4.9 m/s² against 0.8 g
    double av, a1, trv1, vv1, sv1, a2, trv2, vv2, sv2, vpAct, vpMax;
    // The expected numbers come from the same calculation the report uses, so the checks with them
    // test the order, units and formats of the lines. Only the two decelerations are fixed texts,
    // 7.85 being 0.8 · 9.81 rounded.
    ASSERT_EQ(car.GetAvoidance(av, a1, trv1, vv1, sv1, a2, trv2, vv2, sv2, vpAct, vpMax), 1);
    const auto lines = Lines(Report(car));
    ASSERT_GE(lines.size(), 17u);
    // The title comes from the text "Avoidance" and is put into capitals by the report.
    EXPECT_EQ(lines[0], L"AVOIDANCE");
    EXPECT_EQ(lines[1], L"");
    EXPECT_EQ(lines[2], L"a1 [m/s²]: 7.85");
    EXPECT_EQ(lines[3], PutNumberAtConversion(L"vv [km/h]: %.1f", vv1 * 3.6));
    EXPECT_EQ(lines[5], PutNumberAtConversion(L"trv [s]: %.2f", trv1));
    EXPECT_EQ(lines[7], L"");
    EXPECT_EQ(lines[8], L"a2 [m/s²]: 4.90");
    EXPECT_EQ(lines[9], PutNumberAtConversion(L"vv [km/h]: %.1f", vv2 * 3.6));
    EXPECT_EQ(lines[14], L"");
    EXPECT_EQ(lines[15], PutNumberAtConversion(L"av [m/s²]: %.2f", av));
}

TEST_F(AvoidanceReportTest, SecondBlockLeftOutForAlmostEqualDecelerations)
{
    // The entry way is chosen backwards from the wanted 7.7 m/s². That is only 0.148 below the
    // possible braking, against almost 3 in the test before.
    const CCar& car = WithProgramme(196 / (2 * 7.7)); // 7.7 against 7.848
    const std::wstring report = Report(car);
    EXPECT_EQ(report.find(L"a2"), std::wstring::npos);
    EXPECT_NE(report.find(L"a1"), std::wstring::npos);
    EXPECT_NE(report.find(L"av"), std::wstring::npos);
}

TEST_F(AvoidanceReportTest, MissingPhasesAndTextsThatAreNoFormats)
{
    g_nCars = 1;
    LoadedCar().InitSequences(1);
    CCar bare;
    // Without the needed phases the message stands alone, without title or blocks.
    EXPECT_EQ(Report(bare), L"no avoidance");

    // A text that has no conversion for a number is put out unchanged. Applying "%s" to a double
    // would read it as a pointer.
    texts[603] = L"%s";
    texts[602] = L"speed";
    const std::wstring report = Report(WithProgramme(20));
    EXPECT_NE(report.find(L"\r\n%s\r\n"), std::wstring::npos);
    EXPECT_NE(report.find(L"\r\nspeed\r\n"), std::wstring::npos);
}

// A host whose forward run collides while vehicle 0 starts above 30.5 km/h
// or brakes below 4.05 m/s².
class CollidingHost : public OptimizerHost {
public:
    CollidingHost() { SetOptimizerHost(this); }
    ~CollidingHost() override { SetOptimizerHost(nullptr); }
    void SendCommand(int id) override
    {
        commands.push_back(id);
        // Every command is logged, but only a forward run counts as a run and sets the collision
        // flag.
        if (id != kCmdRunForward) return;
        ++runs;
        // The switches are noted at the moment of the run, because the search has put them back by
        // the time a test can look.
        flags.push_back({g_bCollisionDetection, g_EndSim, g_bUndoOn, g_bAutoSecondaryCollisions});
        active.push_back({g_Cars[0].IsActive(), g_Cars[1].IsActive()});
        const double v = std::hypot(g_Cars[0].m_AxleData.startVel.x, g_Cars[0].m_AxleData.startVel.y);
        // Both thresholds lie halfway between two steps of the search, 30 and 31 km/h or 4.0 and
        // 4.1 m/s², so rounding in the steps cannot change the outcome.
        g_bCollisionFound = always || (byBraking ? braking(g_Cars[0]) < 4.05 : v > 30.5 / 3.6);
        // The event is queued while the run is in progress, so the search can notice it only
        // afterwards.
        if (abortAfter && runs == abortAfter) pump->queue.push_back({event, key});
    }
    void BeginOperation() override { ++operations; }
    void EndOperation() override { --operations; }

    std::function<double(const CCar&)> braking = [](const CCar&) { return 0.0; };
    std::vector<int> commands;
    std::vector<std::vector<int>> flags;
    std::vector<std::vector<bool>> active;
    int runs = 0, operations = 0, abortAfter = 0;
    bool always = false, byBraking = false;
    fw::ScriptedEventPump* pump = nullptr;
    fw::PendingEvent::Kind event = fw::PendingEvent::KeyDown;
    int key = 27;
};

class KineticAvoidance : public ManoeuvreTest {
protected:
    KineticAvoidance()
    {
        LoadedCar().InitSequences(1);
        g_nCars = 2;
        MakeCar(g_Cars[1]);
        g_Cars[0].m_AxleData.startVel = {0, 50 / 3.6, 0};
        // This vehicle is inactive but takes part in the search, so it must be activated for the
        // runs and deactivated again at the end.
        g_Cars[1].Deactivate();
        SetHasMainWindow(true);
        fw::SetEventPump(&pump);
        host.pump = &pump;
        g_bUserAbort = 0;
        // Each switch starts at the opposite of the value the runs need, so both the setting and
        // the restoring can be seen.
        g_bCollisionDetection = 0, g_EndSim = 1, g_bUndoOn = 1, g_bAutoSecondaryCollisions = 1;
        // the braking tried is what the search last set
        host.braking = [this](const CCar&) { return tried; };
        search.vehicle = 0;
        search.startSpeed = 50 / 3.6;
        search.takesPart = {true, true};
        search.progress = [this](double x) { tried = x, shown.push_back(x); };
    }
    ~KineticAvoidance() override
    {
        fw::SetEventPump(nullptr);
        g_bUserAbort = 0;
    }

    void ExpectRestored()
    {
        EXPECT_EQ(g_bCollisionDetection, 0);
        EXPECT_EQ(g_EndSim, 1);
        EXPECT_EQ(g_bUndoOn, 1);
        EXPECT_EQ(g_bAutoSecondaryCollisions, 1);
        EXPECT_TRUE(g_Cars[0].IsActive());
        EXPECT_FALSE(g_Cars[1].IsActive());
        EXPECT_EQ(host.operations, 0);
        for (const auto& f : host.flags) EXPECT_EQ(f, (std::vector<int>{1, 0, 0, 0}));
        ASSERT_FALSE(host.commands.empty());
        // After the last run the display has to go back to the first step, so this command must be
        // the final one.
        EXPECT_EQ(host.commands.back(), kCmdShowFirstStep);
    }

    fw::ScriptedEventPump pump;
    CollidingHost host;
    KineticAvoidanceSearch search;
    double tried = 0;
    std::vector<double> shown;
};

TEST_F(KineticAvoidance, LowerSpeedFound)
{
    const KineticAvoidanceResult r = SearchKineticAvoidance(search);
    EXPECT_TRUE(r.avoided);
    // The speed falls by 1 km/h per run, and 50 down to 30 makes 21 runs. At 31 km/h the host
    // still reports a collision.
    EXPECT_EQ(r.runs, 21);
    EXPECT_NEAR(r.startSpeed * 3.6, 30, 1e-9);
    EXPECT_EQ(Fmt(L"%.1lf", r.startSpeed * 3.6), L"30.0");
    // The vehicle keeps the speed that was found; only the switches and the active states are put
    // back.
    EXPECT_NEAR(std::hypot(g_Cars[0].m_AxleData.startVel.x, g_Cars[0].m_AxleData.startVel.y), r.startSpeed, 1e-12);
    EXPECT_EQ(host.active[0], (std::vector<bool>{true, true}));
    ExpectRestored();
}

TEST_F(KineticAvoidance, HarderBrakingFound)
{
    search.mode = KineticAvoidanceMode::IncreaseBraking;
    host.byBraking = true;
    const KineticAvoidanceResult r = SearchKineticAvoidance(search);
    EXPECT_TRUE(r.avoided);
    EXPECT_DOUBLE_EQ(r.braking, 4.1);
    // The braking rises from 0.0 in steps of 0.1 to 4.1 m/s², which makes 42 runs.
    EXPECT_EQ(r.runs, 42);
    // the start speed stays the one given
    EXPECT_NEAR(g_Cars[0].m_AxleData.startVel.y, 50 / 3.6, 1e-12);
    ExpectRestored();
}

TEST_F(KineticAvoidance, CollisionInEveryRun)
{
    host.always = true;
    KineticAvoidanceResult r = SearchKineticAvoidance(search);
    EXPECT_FALSE(r.avoided);
    EXPECT_LE(r.startSpeed, 0);
    // The search stops at the first speed that is not positive. Rounding may leave a tiny positive
    // rest where 0 is meant, and one more step then ends just above −1 km/h.
    EXPECT_GT(r.startSpeed, -1 / 3.6);
    ExpectRestored();

    search.mode = KineticAvoidanceMode::IncreaseBraking;
    // The list still holds the speeds of the first search.
    shown.clear();
    r = SearchKineticAvoidance(search);
    // The values tried run from 0.0 to 9.9 m/s², so the search gives up after 100 runs.
    EXPECT_EQ(r.runs, 100);
    EXPECT_DOUBLE_EQ(shown.back(), 9.9);
    EXPECT_EQ(Fmt(L"%.2lf", r.braking), L"9.90");
}

TEST_F(KineticAvoidance, UserAbortEndsAfterTheCurrentRun)
{
    // With a collision in every run the search cannot succeed, so only the abort can end it after
    // three runs.
    host.always = true;
    struct Case {
        fw::PendingEvent::Kind event;
        int key;
        KineticAvoidanceMode mode;
    } cases[] = {{fw::PendingEvent::KeyDown, 27, KineticAvoidanceMode::ReduceSpeed},
                 {fw::PendingEvent::MouseDown, 0x01, KineticAvoidanceMode::IncreaseBraking}};
    for (const Case& c : cases) {
        host.runs = 0;
        host.abortAfter = 3;
        host.event = c.event, host.key = c.key;
        search.mode = c.mode;
        const KineticAvoidanceResult r = SearchKineticAvoidance(search);
        // Three runs in the second case also show that the first abort does not carry over into a
        // new search.
        EXPECT_EQ(r.runs, 3) << c.key;
        EXPECT_FALSE(r.avoided);
        ExpectRestored();
    }
}

TEST_F(KineticAvoidance, VehiclesLeftOutAndBadInput)
{
    search.takesPart = {true, false};
    // This is the reverse of the fixture's setup: an active vehicle that is left out must be
    // inactive during the runs and active again afterwards.
    g_Cars[1].Activate();
    SearchKineticAvoidance(search);
    EXPECT_EQ(host.active[0], (std::vector<bool>{true, false}));
    EXPECT_TRUE(g_Cars[1].IsActive());

    host.commands.clear();
    // Only two vehicles exist, so this index is out of range. Bad input is refused before any
    // command is sent, even the one that shows the first step.
    search.vehicle = 7;
    EXPECT_EQ(SearchKineticAvoidance(search).runs, 0);
    search.vehicle = 0;
    search.startSpeed = NAN;
    EXPECT_EQ(SearchKineticAvoidance(search).runs, 0);
    EXPECT_TRUE(host.commands.empty());
}

} // namespace
