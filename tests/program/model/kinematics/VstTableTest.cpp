/*
 * Checks the solver for a table of eight driving phases between nine boundaries, and the loading,
 * storing, clearing and editing of that table. Phase i starts at boundary i + 1 with v'[i + 1] and
 * ends at boundary i with v[i], so time runs towards index 0. Cells hold text, speeds in km/h, and
 * a flag that separates typed inputs from results. SolveVstTable drops old results, then fills
 * what the inputs determine, pass by pass. CarKinParams keeps a stored copy that later changes to
 * the table do not touch.
 */
#include "program/model/kinematics/VstTable.h"

#include "platform/fw/Profile.h"
#include "program/model/kinematics/CarKinParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Marks the cell as typed, which is what keeps its text through a calculation; a text without the
// flag is treated as an old result.
void In(VstCell& cell, const wchar_t* text)
{
    cell = {text, true};
}

TEST(VstSolver, BrakingToRestInOnePass)
{
    // From rest backwards: √(2 · 8 · 20) = 17.89 m/s is 64.40 km/h at the start of the phase,
    // reached after 17.89 / 8 = 2.24 s.
    VstTable t;
    In(t.ds[0], L"20");
    In(t.a[0], L"-8");
    In(t.vPrime[0], L"0");
    SolveVstTable(t, 1);
    EXPECT_EQ(t.v[0], L"0.00");
    EXPECT_EQ(t.vPrime[1].text, L"64.40");
    EXPECT_FALSE(t.vPrime[1].input);
    EXPECT_EQ(t.dt[0].text, L"2.24");
    // A solved phase also closes its end boundary: with no speed change given, dv becomes 0 and v
    // equals v'. Boundary 1 ends phase 1, which is not solved, so v[1] stays empty although v'[1]
    // is known.
    EXPECT_EQ(t.dv[0].text, L"0.00");
    EXPECT_EQ(t.siE[0], L"20.00");
    EXPECT_EQ(t.tiE[0], L"2.24");
    // the later phases add nothing to the sums
    EXPECT_EQ(t.siE[7], L"20.00");
    EXPECT_EQ(t.tiE[7], L"2.24");
    EXPECT_EQ(t.v[1], L"");
}

// 50 km/h at boundary 2; phase 1 brakes at 5 m/s² over 10 m, phase 0 at 8 m/s²
// over 5 m. Phase 0 is treated before phase 1 has given v'[1].
TEST(VstSolver, AnEarlierSpeedReachesLaterPhasesOnlyInAFurtherPass)
{
    VstTable t;
    In(t.vPrime[2], L"50");
    In(t.ds[1], L"10");
    In(t.a[1], L"-5");
    In(t.ds[0], L"5");
    In(t.a[0], L"-8");

    VstTable once = t;
    SolveVstTable(once, 1);
    // 50 km/h is 13.89 m/s, and 13.89² - 2 · 5 · 10 = 92.9 leaves 9.64 m/s, or 34.70 km/h, at
    // boundary 1.
    const double b = 50 / 3.6, e1 = std::sqrt(b * b - 100);
    EXPECT_EQ(once.vPrime[1].text, FormatVstNumber(e1 * 3.6));
    EXPECT_EQ(once.dt[1].text, FormatVstNumber((e1 - b) / -5));
    EXPECT_EQ(once.dt[0].text, L"");
    EXPECT_EQ(once.vPrime[0].text, L"");

    VstTable twice = t;
    SolveVstTable(twice, 2);
    // The second pass reads v'[1] back from its text, so the expected values must start from the
    // speed rounded to two decimals, not from e1. The leading 0 lets stod read an empty cell as 0
    // instead of throwing, and the comparison then fails normally.
    const double b0 = std::stod(L"0" + twice.vPrime[1].text) / 3.6, e0 = std::sqrt(b0 * b0 - 80);
    EXPECT_EQ(twice.vPrime[0].text, FormatVstNumber(e0 * 3.6));
    EXPECT_EQ(twice.dt[0].text, FormatVstNumber((e0 - b0) / -8));
    EXPECT_EQ(twice.siE[1], L"15.00");

    VstTable none = t;
    // With no pass at all, nothing is derived.
    SolveVstTable(none, 0);
    EXPECT_EQ(none.vPrime[1].text, L"");
}

TEST(VstSolver, EachRuleSolvesItsPhase)
{
    // 36 km/h (10 m/s) at the end and 72 km/h (20 m/s) at the start over 2 s:
    // a = -5 m/s², ds = 30 m, whichever two values complete the set.
    struct Case {
        // An empty string stands for a cell left open. Each row gives just three of the five
        // values. For "ds a start", 20² - 2 · 5 · 30 = 100 gives the end speed of 10 m/s; for "ds
        // dt end", 2 · 30 / 2 - 10 gives the start speed of 20 m/s.
        const char* name;
        const wchar_t *ds, *a, *dt, *end, *start;
    } cases[] = {
        {"ds a end", L"30.00", L"-5.00", L"", L"36.00", L""},
        {"ds a start", L"30.00", L"-5.00", L"", L"", L"72.00"},
        {"ds dt end", L"30.00", L"", L"2.00", L"36.00", L""},
        {"ds end start", L"30.00", L"", L"", L"36.00", L"72.00"},
        {"a dt end", L"", L"-5.00", L"2.00", L"36.00", L""},
        {"a dt start", L"", L"-5.00", L"2.00", L"", L"72.00"},
        {"a end start", L"", L"-5.00", L"", L"36.00", L"72.00"},
        {"dt end start", L"", L"", L"2.00", L"36.00", L"72.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VstTable t;
        // Only a cell with text is flagged as input, so the open ones are free to be filled.
        t.ds[0] = {c.ds, *c.ds != 0};
        t.a[0] = {c.a, *c.a != 0};
        t.dt[0] = {c.dt, *c.dt != 0};
        t.vPrime[0] = {c.end, *c.end != 0};
        t.vPrime[1] = {c.start, *c.start != 0};
        SolveVstTable(t, 1);
        EXPECT_EQ(t.ds[0].text, L"30.00");
        EXPECT_EQ(t.a[0].text, L"-5.00");
        EXPECT_EQ(t.dt[0].text, L"2.00");
        EXPECT_EQ(t.vPrime[0].text, L"36.00");
        EXPECT_EQ(t.vPrime[1].text, L"72.00");
        EXPECT_EQ(t.v[0], L"36.00");
        EXPECT_EQ(t.dv[0].text, L"0.00");
    }
}

TEST(VstSolver, SpeedChangeAtABoundaryAddsToTheEndSpeed)
{
    // a collision at boundary 0 costs 18 km/h: v = v' + dv
    VstTable t;
    // v[0] = 18 + 18 = 36 km/h is the speed at which the phase ends. Braking at 5 m/s² for 2 s
    // before it adds 10 m/s, hence 72 km/h at the start; using v' alone would give 54.
    In(t.vPrime[0], L"18");
    In(t.dv[0], L"18");
    In(t.a[0], L"-5");
    In(t.dt[0], L"2");
    // Boundary 8 is the start of phase 7 and the end of none, so no phase can close it.
    In(t.vPrime[8], L"10");
    SolveVstTable(t, 1);
    EXPECT_EQ(t.v[0], L"36.00");
    EXPECT_EQ(t.vPrime[1].text, L"72.00");
    EXPECT_EQ(t.ds[0].text, L"30.00");
    // boundary 8 closes with a speed change of 0 when none is given
    EXPECT_EQ(t.dv[8].text, L"0.00");
    EXPECT_EQ(t.v[8], L"10.00");
}

TEST(VstSolver, GuardedRulesLeaveThePhaseUntouched)
{
    struct Case {
        // In order, the rows would divide by a = 0, take the root of 0 - 2 · 5 · 30 = -300, divide
        // by dt = 0 and divide by ds = 0. The last has only two known values, too few for a rule.
        const char* name;
        const wchar_t *ds, *a, *dt, *end, *start;
    } cases[] = {
        {"no acceleration between two speeds", L"", L"0", L"", L"36", L"72"},
        {"speed would have to be imaginary", L"30", L"-5", L"", L"", L"0"},
        {"no duration", L"30", L"", L"0", L"36", L""},
        {"no distance", L"0", L"", L"", L"36", L"72"},
        {"nothing about the speeds", L"30", L"-5", L"", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VstTable t;
        t.ds[0] = {c.ds, *c.ds != 0};
        t.a[0] = {c.a, *c.a != 0};
        t.dt[0] = {c.dt, *c.dt != 0};
        t.vPrime[0] = {c.end, *c.end != 0};
        t.vPrime[1] = {c.start, *c.start != 0};
        // The copy shows that even three passes leave the phase's cells as they were, including
        // texts such as "30" that a result would show as "30.00".
        const VstTable before = t;
        SolveVstTable(t, 3);
        EXPECT_EQ(t.ds[0].text, before.ds[0].text);
        EXPECT_EQ(t.dt[0].text, before.dt[0].text);
        EXPECT_EQ(t.a[0].text, before.a[0].text);
        // An unsolved phase does not close its end boundary either: dv gets no default 0 and v
        // stays empty even where v' is typed.
        EXPECT_EQ(t.dv[0].text, L"");
        EXPECT_EQ(t.v[0], L"");
    }
}

TEST(VstSolver, ResultCellsAreRecomputedInputsKept)
{
    VstTable t;
    In(t.ds[0], L"20");
    In(t.a[0], L"-8");
    In(t.vPrime[0], L"0");
    // Neither text carries the input flag, so both must go before solving; kept, they would act as
    // known values.
    t.dt[3].text = L"99.00"; // a stale result
    t.v[5] = L"12.00";
    SolveVstTable(t, 1);
    EXPECT_EQ(t.dt[3].text, L"");
    EXPECT_EQ(t.v[5], L"");
    // Still "20" and not "20.00": inputs are not reformatted.
    EXPECT_EQ(t.ds[0].text, L"20");
}

TEST(VstSolver, UnreadableTextsCountAsUnknown)
{
    // A thousand nines overflow a double just as 1e999 does, though every character is a digit.
    const std::wstring longText(1000, L'9');
    for (const std::wstring& bad : {std::wstring(L"abc"), std::wstring(L"1e999"), std::wstring(L"nan"),
                                    std::wstring(L"-inf"), longText, std::wstring(L"\x4e00")}) {
        SCOPED_TRACE(std::string(bad.begin(), bad.begin() + std::min<size_t>(bad.size(), 10)));
        // The 7 shows that a failed parse leaves the target alone, so callers keep their previous
        // value.
        double x = 7;
        EXPECT_FALSE(ParseVstNumber(bad, x));
        EXPECT_EQ(x, 7);
        VstTable t;
        In(t.ds[0], L"20");
        In(t.a[0], bad.c_str());
        In(t.vPrime[0], L"0");
        In(t.dt[1], bad.c_str());
        SolveVstTable(t, 2);
        // Without the acceleration, only the distance and the end speed are known, so the start
        // speed cannot follow. The sums skip unreadable cells: the distance still counts its 20,
        // while the time has nothing to add.
        EXPECT_EQ(t.vPrime[1].text, L"");
        EXPECT_EQ(t.tiE[7], L"0.00");
        EXPECT_EQ(t.siE[7], L"20.00");
    }
    double x = 0;
    EXPECT_TRUE(ParseVstNumber(L" +12.5", x));
    EXPECT_EQ(x, 12.5);
}

TEST(VstRecord, RoundTripAndDamagedValues)
{
    CarKinParams kin;
    kin.vstDs[2] = L"3.00";
    kin.vstDsEntered[2] = 1;
    kin.vstDv[8] = L"5.00";
    kin.vstDvEntered[8] = 7; // only 1 marks an input
    // Boundaries outside 0 to 8 are pulled to the nearest end, 12 to 8 and -4 to 0, so they can
    // index the table. The non-finite numbers below load as 0.
    kin.vstTimeOriginBoundary = 12;
    kin.vstReactionBoundary = -4;
    kin.vstAvoidDecel = std::nan("");
    kin.vstPermittedSpeed = INFINITY;
    kin.vstComment = L"note";
    kin.vstReactionTime = L"1.00";
    kin.vstReactionEntered = 1;

    const VstTable t = LoadVstTable(kin);
    EXPECT_TRUE(t.ds[2].input);
    EXPECT_FALSE(t.dv[8].input);
    EXPECT_EQ(t.timeOrigin, 8);
    EXPECT_EQ(t.reaction, 0);
    EXPECT_EQ(t.avoidDecel, 0);
    EXPECT_EQ(t.permittedSpeed, 0);

    CarKinParams back;
    StoreVstTable(t, back);
    EXPECT_EQ(back.vstDs[2], L"3.00");
    EXPECT_EQ(back.vstDsEntered[2], 1);
    // The 7 was loaded as not entered, so storing writes a plain 0 in its place.
    EXPECT_EQ(back.vstDvEntered[8], 0);
    EXPECT_EQ(back.vstComment, L"note");
    EXPECT_EQ(back.vstReactionTime, L"1.00");
    EXPECT_EQ(back.vstReactionEntered, 1);
}

TEST(VstRecord, ClearStoresNothingUntilTheNextCalculation)
{
    CarKinParams kin;
    VstTable t;
    In(t.ds[0], L"20");
    In(t.a[0], L"-8");
    In(t.vPrime[0], L"0");
    SolveVstTable(t, 1);
    StoreVstTable(t, kin);

    // Clearing works on the table alone; the record changes only when a table is stored in it.
    ClearVstTable(t);
    EXPECT_EQ(t.ds[0].text, L"");
    EXPECT_FALSE(t.ds[0].input);
    EXPECT_EQ(t.siE[0], L"");
    // selecting the vehicle again reads its stored table
    const VstTable again = LoadVstTable(kin);
    EXPECT_EQ(again.ds[0].text, L"20");
    EXPECT_TRUE(again.ds[0].input);
    EXPECT_EQ(again.vPrime[1].text, L"64.40");
}

TEST(VstRecord, ClearKeepsTheAvoidabilityFields)
{
    // These fields sit beside the phase grid, and clearing the grid leaves both their values and
    // their input flag.
    VstTable t;
    In(t.reactionTime, L"1.00");
    t.permittedSpeed = 13;
    t.reaction = 3;
    ClearVstTable(t);
    EXPECT_EQ(t.reactionTime.text, L"1.00");
    EXPECT_TRUE(t.reactionTime.input);
    EXPECT_EQ(t.permittedSpeed, 13);
    EXPECT_EQ(t.reaction, 3);
}

TEST(VstEditing, InsertAndDeleteMovePhasesWithTheirStates)
{
    auto table = [] {
        VstTable t;
        // Each text encodes its original index, j for ds and 10 · i for v', so a moved cell tells
        // where it came from. The alternating flags reveal a text that moved without its state.
        for (int j = 0; j < 8; ++j) t.ds[j] = {FormatVstNumber(j), j % 2 == 1};
        for (int i = 0; i < 9; ++i) t.vPrime[i] = {FormatVstNumber(10 * i), i % 2 == 0};
        return t;
    };
    struct Case {
        const char* name;
        bool insert;
        int k;
        const wchar_t* ds[8];
        // Inserting at 2 pushes the old phase 7 and the 70 of boundary 7 out, while boundary 8
        // keeps its 80. Deleting moves higher cells down one place, but boundary 7 keeps its 70
        // and boundary 8 is emptied, so 70 appears twice after deleting at 1.
        const wchar_t* vPrime[9];
    } cases[] = {
        {"insert at 2",
         true,
         2,
         {L"0.00", L"1.00", L"", L"2.00", L"3.00", L"4.00", L"5.00", L"6.00"},
         {L"0.00", L"10.00", L"", L"20.00", L"30.00", L"40.00", L"50.00", L"60.00", L"80.00"}},
        {"delete at 1",
         false,
         1,
         {L"0.00", L"2.00", L"3.00", L"4.00", L"5.00", L"6.00", L"7.00", L""},
         {L"0.00", L"20.00", L"30.00", L"40.00", L"50.00", L"60.00", L"70.00", L"70.00", L""}},
        {"delete at 7",
         false,
         7,
         {L"0.00", L"1.00", L"2.00", L"3.00", L"4.00", L"5.00", L"6.00", L""},
         {L"0.00", L"10.00", L"20.00", L"30.00", L"40.00", L"50.00", L"60.00", L"70.00", L""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VstTable t = table();
        const VstTable before = t;
        if (c.insert)
            InsertVstPhase(t, c.k);
        else
            DeleteVstPhase(t, c.k);
        for (int j = 0; j < 8; ++j) {
            EXPECT_EQ(t.ds[j].text, c.ds[j]) << j;
            // a moved cell keeps its input state, an emptied one is a result cell
            if (*c.ds[j]) {
                // stoi stops at the decimal point, so "3.00" gives back index 3.
                const int from = std::stoi(c.ds[j]);
                EXPECT_EQ(t.ds[j].input, before.ds[from].input) << j;
            } else {
                EXPECT_FALSE(t.ds[j].input) << j;
            }
        }
        for (int i = 0; i < 9; ++i) EXPECT_EQ(t.vPrime[i].text, c.vPrime[i]) << i;
    }
    for (int k : {0, 7, -1}) {
        VstTable t = table();
        InsertVstPhase(t, k);
        // Phase 7 is the one an insertion would push out, so its text shows whether anything
        // moved.
        EXPECT_EQ(t.ds[7].text, L"7.00") << "insert out of 1..6 does nothing";
    }
}

TEST(VstProfile, PassesFromTheProfile)
{
    fw::Profile& profile = fw::AppProfile();
    // A negative count is raised to 0, which means no calculation; only a missing key gives the
    // default of 1.
    for (auto [stored, passes] : {std::pair{L"3", 3}, {L"0", 0}, {L"-2", 0}}) {
        profile.WriteString(L"VST", L"IKMAX", stored);
        EXPECT_EQ(VstPassesFromProfile(), passes) << passes;
    }
    // Removing the key tests the default and also clears the value the loop left in the shared
    // profile.
    profile.DeleteKey(L"VST", L"IKMAX");
    EXPECT_EQ(VstPassesFromProfile(), 1);
}

} // namespace
