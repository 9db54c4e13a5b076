/*
 * Checks the text that g_ValuesWnd writes about driving phases and motion: the manoeuvre list, the
 * phase table with its avoidance block, and the trajectory rows. The fixture loads a small
 * language file, directs the global writer into a recording sink and fixes the font height and
 * speed factor the expected strings rest on. A test then fills slots of g_Cars, appends phases or
 * data sets, calls one Write method and compares the recorded groups, whole or line by line.
 * Because the writer, cars and unit factors are globals, the fixture puts them back and looping
 * tests call Reset() and clear the sink between cases.
 */
#include "program/project/diagrams/ValuesWnd.h"

#include "kzvlib/KZVWinApp.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/DataSet.h"
#include "tests/program/project/diagrams/ReportLines.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using reportlines::CountStarting;
using reportlines::Lines;
using reportlines::LineStarting;

// Text n reads "Sn", format texts "Sn %.2f"; the editor's category menu
// names braking, acceleration, wet friction, reaction and synchronisation.
std::string LanguageFile(bool withMenu)
{
    // Two kinds of text are told apart here: these ids are plain, while those in the second loop
    // carry one %.2f each. An expected line such as "S1142 1.50" therefore proves both which text
    // was chosen and which value went into it.
    std::string lng;
    for (int id : {5138, 5137, 5136, 1143, 6203, 1145, 1147, 5230, 40054, 5145, 5146, 2645, 40216, 5223, 5224})
        lng += std::to_string(id) + "\tS" + std::to_string(id) + "\n";
    // The heading 2057 is lower case so that START VALUES in the output proves the conversion to
    // capitals. Texts 40076 and 40077 end in a colon because the unit is put before it, as in
    // "S40076 [m/ss]: ".
    lng += "2057\tstart values\n40076\tS40076:\n40077\tS40077:\n5220\tS5220 %s\n";
    for (int id : {6206, 1141, 1148, 1142, 6202, 2097, 2098, 2099, 6213, 6214, 6215, 6216, 6217, 6218, 6226,
                   6227, 6228, 6229, 1144, 6204, 5225, 5217, 5218, 5219, 1146, 6210, 6211, 6212, 6201, 6209,
                   1155, 6219, 6207, 6208, 5221, 5222, 600,  601,  602,  603,  604,  605,  606,  607})
        lng += std::to_string(id) + "\tS" + std::to_string(id) + " %.2f\n";
    // The & marks and the Ctrl+B part after the tab must not reach the report: "S&ynchronisation"
    // has to come out as SYNCHRONISATION, and "&Braking\tCtrl+B" as BRAKING or Braking.
    if (withMenu)
        lng += "menu\t187\n\tpopup\t&Add\n\t\titem\t125\t&Reaction\n\t\titem\t110\t&Braking\tCtrl+B\n"
               "\t\titem\t112\t&Acceleration\n\t\titem\t251\t&Wet friction\n\t\titem\t116\tS&ynchronisation\n"
               "\tend\nend\n";
    return lng;
}

class ManoeuvreReportTest : public CarTest {
protected:
    ManoeuvreReportTest()
    {
        m_folder.Write("test.lng", LanguageFile(true));
        m_folder.Write("nomenu.lng", LanguageFile(false));
        m_app.GetResourceHandler().SetLangDir(m_folder.Wide());
        // The result is only stored here, because the fatal ASSERT macros of GoogleTest return
        // from the function and cannot be used in a constructor. SetUp() checks the flag before
        // the test body runs.
        m_bLoaded = m_app.GetResourceHandler().SetLangFile(L"test.dll") == 1;
        m_oldHeight = g_ValuesWnd.GetTextFontHeight();
        g_ValuesWnd.SetTextFontHeight(-11);
        g_ValuesWnd.SetSink(&m_sink);
        // This is the double just below 3.6. It still prints 10 m/s as 36.00, so the expected
        // texts hold for a factor that is not exactly 3.6.
        g_Mps2Vel = 3.5999999999999996;
    }
    ~ManoeuvreReportTest() override
    {
        // The sink is a member of the fixture and dies right after this body, so the global writer
        // must let go of it first or it would keep a dangling pointer.
        g_ValuesWnd.SetSink(nullptr);
        g_ValuesWnd.SetTextFontHeight(m_oldHeight);
        // Units go back to metric here and not at the end of a test, so a failed ASSERT, which
        // leaves the test early, cannot carry feet into the next one.
        g_Mps2Vel = 3.6;
        g_m2Ft = 1.0;
        m_app.m_nUnitWay = 0;
    }
    void SetUp() override { ASSERT_TRUE(m_bLoaded) << "the test language file did not load"; }

    // A two-axle car with four wheels, each carrying 3000 N on friction 1.
    static CCar& Add(const wchar_t* box)
    {
        // Takes the next slot of the global array and raises the count in the same step, so the
        // order of the Add() calls decides the order of vehicles in the report.
        CCar& car = g_Cars[g_nCars++];
        MakeCar(car);
        car.m_nWheels = 4;
        car.m_dCogHeight = 0;
        car.m_strBoxName = box;
        car.m_strDriver = L"driver";
        for (int i = 0; i < 4; ++i) {
            car.m_dStaticLoad[i] = 3000;
            car.m_Sim.mu[i] = 1.0;
        }
        return car;
    }
    // Inserting at the current number of sequences appends, so phases keep the order in which a
    // test adds them; a later GetSeqPointer(2) relies on this.
    static void AddPhase(CCar& car, const CNewSeq50& p) { car.AddSequence(car.GetNrOfSequences(), p); }
    static CNewSeq50 Phase(int16_t type)
    {
        CNewSeq50 p;
        p.type = type;
        return p;
    }
    // Way and position follow from constant speed since time zero: t = 1 and vx = 10 give a way of
    // 10 m and x = 10. Sets are appended at the end, so callers add them in rising time.
    static CDataSet* AddSet(CCar& car, double t, double vx)
    {
        CDataSet* set = car.CreateDataSet();
        set->time = t;
        set->way = vx * t;
        set->pos = {vx * t, 0, 0};
        set->vel = {vx, 0, 0};
        car.AddDataSetAtEnd(set);
        return set;
    }

    std::wstring Text() const { return m_sink.Text(); }

    test_support::TempFolder m_folder;
    KZVLib::CKZVWinApp m_app;
    RecordingReportSink m_sink;
    bool m_bLoaded = false;
    int m_oldHeight = -11;
};

// The sign of values[28] decides the line: a positive number is written as a distance, a negative
// one as a duration without its sign (-1.5 gives 1.50), and zero leaves just the ramp line without
// a phase heading.
TEST_F(ManoeuvreReportTest, BrakingPhaseWritesItsLengthAsDistanceOrDuration)
{
    struct Case {
        const char* name;
        double ramp, length;
        bool imperial;
        std::vector<std::wstring> lines, absent;
    };
    const Case cases[] = {
        {"length 0: ramp only", 3, 0, false, {L"S5137", L"S6206 3.00"}, {L"BRAKING", L"S1141", L"S1142", L"S1143"}},
        {"duration", 0, -1.5, false, {L"BRAKING", L"S1142 1.50", L"S1143"}, {L"S5137", L"S1141"}},
        {"distance", 0, 12, false, {L"S1141 12.00"}, {L"S1142"}},
        {"distance in feet", 0, 12, true, {L"S1141 39.37"}, {L"S1142"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a fresh start the car of the previous case would be reported again and the
        // counts of exactly one would fail.
        Reset();
        m_sink.groups.clear();
        // The unit switch and the conversion factor are separate globals and have to agree. With
        // both set, 12 m becomes 12 / 0.3048 = 39.37 ft.
        m_app.m_nUnitWay = c.imperial ? 1 : 0;
        g_m2Ft = c.imperial ? 1 / 0.3048 : 1.0;
        CCar& car = Add(L"A");
        CNewSeq50 p = Phase(SeqType::Braking);
        p.values[26] = c.ramp;
        p.values[28] = c.length;
        AddPhase(car, p);
        g_ValuesWnd.WriteManoeuvres();
        const std::wstring text = Text();
        for (const std::wstring& line : c.lines) EXPECT_EQ(CountStarting(text, line), 1u) << line;
        for (const std::wstring& line : c.absent) EXPECT_EQ(CountStarting(text, line), 0u) << line;
    }
}

TEST_F(ManoeuvreReportTest, BrakingLevelsGiveTheMeanDecelerationAndAreRestored)
{
    CCar& car = Add(L"A");
    CNewSeq50 p = Phase(SeqType::Braking);
    p.values[28] = 10;
    const double levels[4] = {50, 50, 30, 30};
    std::copy(levels, levels + 4, p.values);
    AddPhase(car, p);
    // Each wheel gets a different level that is not zero, so a level that is cleared, swapped or
    // left at the phase's value after the report shows up in the comparison.
    for (int i = 0; i < kMaxWheels; ++i) car.m_Sim.level[i] = 0.01 * (i + 1);
    // A copy by value, taken before the call: the writer works on the car's own simulation state
    // to find the mean deceleration and has to put it back.
    const CarSimState before = car.m_Sim;

    g_ValuesWnd.WriteManoeuvres();
    const std::wstring text = Text();
    for (const wchar_t* line : {L"S6213 50.00", L"S6216 50.00", L"S6214 30.00", L"S6217 30.00"})
        EXPECT_EQ(CountStarting(text, line), 1u) << line;
    EXPECT_EQ(CountStarting(text, L"S6215"), 0u);
    // 3000 N a wheel at levels 0.5, 0.5, 0.3, 0.3: -(2 · 1500 + 2 · 900) · 9.81 / 12000 = -3.924.
    EXPECT_EQ(LineStarting(text, L"S1144"), L"S1144 -3.92");
    // The loop runs to kMaxWheels and not to the four wheels in use, so slots behind the last
    // wheel are covered too.
    for (int i = 0; i < kMaxWheels; ++i) {
        EXPECT_EQ(car.m_Sim.level[i], before.level[i]) << i;
        EXPECT_EQ(car.m_Sim.mu[i], before.mu[i]) << i;
    }

    // The wet-friction law rewrites the frictions while it evaluates: they come back too.
    car.m_Sim.wetK = 5;
    car.m_Sim.wetN = 2;
    g_ValuesWnd.WriteManoeuvres();
    for (int i = 0; i < kMaxWheels; ++i) EXPECT_EQ(car.m_Sim.mu[i], before.mu[i]) << i;
}

// The speed enters the law in m/s: 20 km/h is 5.56 m/s, 5.56^0.24 is about 1.509, and 23.8 /
// (1.509 · 2.24) gives the 7.04 expected below.
TEST_F(ManoeuvreReportTest, WetFrictionWithoutValuesUsesTheDefaultLaw)
{
    AddPhase(Add(L"A"), Phase(SeqType::WetFriction));
    g_ValuesWnd.WriteManoeuvres();
    // a(v) = 2 · 11.9 / (v^0.24 · 2.24) at 20 and 80 km/h.
    EXPECT_EQ(LineStarting(Text(), L"S40076"), L"S40076 [m/ss]: \t7.04");
    EXPECT_EQ(LineStarting(Text(), L"S40077"), L"S40077 [m/ss]: \t5.05");
    EXPECT_EQ(CountStarting(Text(), L"WET FRICTION"), 1u);
}

// The report needs the initial set (10 m/s, written as 36.00) while the car stands at the later
// one. Afterwards both the current set and the edited speed must be back.
TEST_F(ManoeuvreReportTest, StartPointReportsTheInitialSpeedAndLeavesTheCurrentState)
{
    CCar& car = Add(L"A");
    CDataSet* initial = AddSet(car, 0.0, 10.0);
    CDataSet* later = AddSet(car, 1.0, 4.0);
    car.SetInitialPos(initial);
    car.ReadDataSet(later);
    // Has to follow ReadDataSet(). The value 3 differs from the 4 m/s stored in the later set, so
    // a writer that merely read that set again instead of restoring the state would fail the last
    // check.
    car.GetDynParams().SetVel({3, 0, 0}); // edited since the set was read
    AddPhase(car, Phase(SeqType::StartPoint));

    g_ValuesWnd.WriteManoeuvres();
    EXPECT_EQ(CountStarting(Text(), L"START VALUES"), 1u);
    EXPECT_EQ(LineStarting(Text(), L"S1155"), L"S1155 36.00");
    EXPECT_EQ(LineStarting(Text(), L"S6219"), L"S6219 0.80");
    EXPECT_EQ(car.GetCurrentPos(), later);
    EXPECT_EQ(car.GetDynParams().GetVel().x, 3.0);
}

TEST_F(ManoeuvreReportTest, LaneChangeHeadingAndPhaseNamesComeFromTheEditorMenu)
{
    CCar& car = Add(L"A");
    CNewSeq50 p = Phase(SeqType::Braking);
    p.values[28] = 10;
    p.values[27] = SteerMode::LaneChange;
    // The 1 selects text 5224, which fills the %s of text 5220 and gives the line "S5220 S5224".
    p.values[30] = 1;
    AddPhase(car, p);
    AddPhase(car, Phase(SeqType::Synchronisation));
    CNewSeq50 plain = Phase(SeqType::Acceleration);
    plain.values[28] = 5;
    AddPhase(car, plain);

    g_ValuesWnd.WriteManoeuvres();
    EXPECT_EQ(CountStarting(Text(), L"BRAKING"), 1u);
    EXPECT_EQ(CountStarting(Text(), L"SYNCHRONISATION"), 1u);
    EXPECT_EQ(CountStarting(Text(), L"ACCELERATION"), 1u);
    EXPECT_EQ(CountStarting(Text(), L"S40054"), 1u);
    EXPECT_EQ(LineStarting(Text(), L"S5220"), L"S5220 S5224");
    // Reading the steering mode of a phase without one leaves its stored 0 alone.
    EXPECT_EQ(car.GetSeqPointer(2)->values[27], 0.0);

    // Without the menu the names and the lane-change heading are empty.
    ASSERT_EQ(m_app.GetResourceHandler().SetLangFile(L"nomenu.dll"), 1);
    m_sink.groups.clear();
    g_ValuesWnd.WriteManoeuvres();
    EXPECT_EQ(CountStarting(Text(), L"BRAKING"), 0u);
    EXPECT_EQ(CountStarting(Text(), L"S40054"), 0u);
    EXPECT_EQ(CountStarting(Text(), L"S1141 10.00"), 1u);
}

// Recorded groups come as one title and then, for each vehicle, a name group and a row group,
// hence five for two cars. With flags 0 the row groups drop out and three remain.
TEST_F(ManoeuvreReportTest, PhaseTableRowsFollowPointPhasesAndDirection)
{
    CNewSeq50 start = Phase(SeqType::StartPoint);
    start.tLast = 0.5;
    start.wayLast = 4;
    start.velLast = {10, 0, 0};
    AddPhase(Add(L"A"), start);
    CNewSeq50 back = Phase(SeqType::Braking);
    // Turns the rows round: the values of the last record open the table and those of the begin
    // close it, with the ramp end between them. The speeds 2, 3 and 5 m/s appear as 7.2, 10.8 and
    // 18.0.
    back.isPreStart = 1;
    back.tBegin = 2.0;
    back.wayBegin = 3.0;
    // The velocities of this phase point along y, so a table that took the x component instead of
    // the magnitude would show 0.0.
    back.velBegin = {0, 5, 0};
    back.tLast = 1.0;
    back.wayLast = 1.5;
    back.velLast = {0, 2, 0};
    back.hasRamp = 1;
    back.rampEndTime = 1.5;
    back.rampEndWay = 2.0;
    back.velRampEnd = {0, 3, 0};
    AddPhase(Add(L"B"), back);

    g_ValuesWnd.WritePhaseTable(0x20);
    ASSERT_EQ(m_sink.groups.size(), 5u);
    EXPECT_EQ(m_sink.groups[1].stops, (std::vector<double>{6.0, 11.0, 16.0}));
    EXPECT_EQ(m_sink.groups[1].text, L"\r\n\r\nA : driver\r\n");
    // The start point has no start row: its end row comes first.
    EXPECT_EQ(m_sink.groups[2].text, L"S5146\r\n\r\nS2645\r\n\t0.50 \t4.00 \t36.0\r\n");
    // The backward phase starts where it was recorded last and ends where it was entered.
    EXPECT_EQ(m_sink.groups[4].text, L"S5146\r\n\r\n\t1.00 \t1.50 \t7.2\r\n"
                                     L"S5137\r\n\t1.50 \t2.00 \t10.8\r\n"
                                     L"Braking\r\n\t2.00 \t3.00 \t18.0\r\n");

    m_sink.groups.clear();
    g_ValuesWnd.WritePhaseTable(0);
    ASSERT_EQ(m_sink.groups.size(), 3u);
    EXPECT_EQ(m_sink.groups[0].text, L"\r\nS5145\r\n");
    EXPECT_EQ(m_sink.groups[2].text, L"\r\n\r\nB : driver\r\n");
    EXPECT_EQ(CountStarting(Text(), L"S5146"), 0u);
}

// The programme's 0.2 m/s² is v² / 2s = 4 / 20. Against a highest deceleration of 0.5 the gap is
// 0.3 and one block is written; against 0.51 it is 0.31 and the second block appears.
TEST_F(ManoeuvreReportTest, AvoidanceAddsTheProgrammeBlockOnlyBeyondThreeTenths)
{
    // Reaction entered at 2 m/s 10 m out, braking from standstill: the programme's deceleration is 0.2 m/s².
    for (const double highest : {-0.5, -0.51}) {
        SCOPED_TRACE(highest);
        Reset();
        m_sink.groups.clear();
        // The writer gets its highest deceleration from this friction times 9.81, so the division
        // makes it land on the value of the case.
        g_dDefMue = highest / 9.81;
        CCar& car = Add(L"A");
        CNewSeq50 reaction = Phase(SeqType::Reaction);
        reaction.wayBegin = 10;
        reaction.velBegin = {2, 0, 0};
        AddPhase(car, reaction);
        AddPhase(car, Phase(SeqType::Braking));
        AddPhase(car, Phase(SeqType::StartPoint));

        g_ValuesWnd.WritePhaseTable(0x40);
        ASSERT_EQ(m_sink.groups.size(), 3u);
        EXPECT_EQ(m_sink.groups[2].stops, (std::vector<double>{14.0, 19.0}));
        const std::wstring text = m_sink.groups[2].text;
        EXPECT_EQ(CountStarting(text, L"S40216"), 1u);
        EXPECT_EQ(LineStarting(text, L"S600"), highest == -0.5 ? L"S600 -0.50" : L"S600 -0.51");
        const size_t blocks = highest == -0.5 ? 1u : 2u;
        // S602 stands once in each block, whereas S601 belongs to the added block alone, hence
        // blocks - 1.
        EXPECT_EQ(CountStarting(text, L"S602"), blocks);
        EXPECT_EQ(CountStarting(text, L"S601"), blocks - 1);
        EXPECT_EQ(CountStarting(text, L"S605"), 1u);
    }
}

TEST(TrajectoryRowTimes, WholeStepsThenTheEnd)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double start, end, step;
        std::vector<double> rows;
    };
    // Rows lie at start + k · step, and the end closes the list: 0.13, 0.53, 0.93, then 1.0
    // because 1.33 would be past it. A step that is zero, negative, infinite or not a number
    // leaves the start and end; equal start and end give no row.
    const Case cases[] = {
        {"last row apart", 0.13, 1.0, 0.4, {0.13, 0.53, 0.93, 1.0}},
        {"end one step on", 0.0, 0.3, 0.1, {0.0, 0.1, 0.2, 0.3}},
        {"within 1e-9 of the end", 0.0, 1.0 + 5e-10, 0.5, {0.0, 0.5, 1.0 + 5e-10}},
        {"zero step", 0.0, 2.0, 0.0, {0.0, 2.0}},
        {"negative step", -1.0, 2.0, -0.1, {-1.0, 2.0}},
        {"step not a number", 0.0, 2.0, nan, {0.0, 2.0}},
        {"infinite step", 0.0, 2.0, inf, {0.0, 2.0}},
        {"no results", 0.0, 0.0, 0.1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> rows = CValuesWnd::TrajectoryRowTimes(c.start, c.end, c.step);
        ASSERT_EQ(rows.size(), c.rows.size());
        // The tolerance must stay well below 5e-10, or the third case could not tell a last row at
        // 1.0 from one at the true end.
        for (size_t k = 0; k < rows.size(); ++k) EXPECT_NEAR(rows[k], c.rows[k], 1e-12) << k;
    }
    // Ten steps of 0.1 reach 1.0 only within rounding: one row shows 1.000.
    const std::vector<double> tenths = CValuesWnd::TrajectoryRowTimes(0.0, 1.0, 0.1);
    ASSERT_EQ(tenths.size(), 11u);
    EXPECT_NEAR(tenths[9], 0.9, 1e-12);
    // Compared exactly, because the last row has to be the end that was passed in and not a sum of
    // rounded steps.
    EXPECT_EQ(tenths[10], 1.0);
}

TEST_F(ManoeuvreReportTest, TrajectoriesSampleEveryVehicleAtTheRowTimes)
{
    CRefreshParams refresh;
    // Creating the object must also make it the global one, otherwise the step set in the loop
    // would not reach the writer.
    ASSERT_EQ(g_pRefreshParams, &refresh);
    CCar& a = Add(L"A");
    AddSet(a, 0.0, 10.0);
    AddSet(a, 1.0, 10.0);
    // Without data sets of its own this car still gets rows at the times set by the motion of A, 0
    // to 1 s: eleven with step 0.1, two with step 0.
    Add(L"B"); // no motion

    for (const double step : {0.1, 0.0}) {
        SCOPED_TRACE(step);
        refresh.m_dTIncr = step;
        m_sink.groups.clear();
        g_ValuesWnd.WriteTrajectories();
        ASSERT_EQ(m_sink.groups.size(), 1u);
        std::vector<double> stops;
        for (int i = 0; i < 10; ++i) stops.push_back(3.0 * i);
        EXPECT_EQ(m_sink.groups[0].stops, stops);
        const std::wstring text = Text();
        const size_t rows = step > 0 ? 11u : 2u;
        // Two matches, since the row at 1 s is written once under each vehicle.
        EXPECT_EQ(CountStarting(text, L"1.000  "), 2u);
        EXPECT_EQ(CountStarting(text, L"0.500  "), step > 0 ? 2u : 0u);
        EXPECT_EQ(LineStarting(text, L"1.000  \t"), L"1.000  \t10.00\t0.00\t0.00\t0.00\t0.00\t0.00\t36.00\t0.00\t0.00");
        // Vehicle B's rows hold only their times.
        const std::vector<std::wstring> lines = Lines(text);
        const auto b = std::find(lines.begin(), lines.end(), L"B : driver");
        ASSERT_NE(b, lines.end());
        // A time such as "0.500" has five characters plus two blanks, so a length of exactly 7
        // means that no values follow it. The search starts at B's name, which keeps A's rows out.
        EXPECT_EQ(
            std::count_if(b, lines.end(), [](const std::wstring& l) { return l.size() == 7 && l.ends_with(L"  "); }),
            static_cast<long>(rows));
        EXPECT_EQ(CountStarting(text, L"t[s] \tx [m]"), 2u);
    }
}

} // namespace
