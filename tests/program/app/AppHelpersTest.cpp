/*
 * Checks the program-wide helpers that turn profile entries into global unit factors and packed
 * colours, pump pending events for a set time, and send out titles and messages. Each test puts
 * its input into the fixture's in-memory profile, a manual clock or a global, calls the helper,
 * and compares what came back with the globals and the profile. The factors are process globals,
 * so a reading replaces whatever the one before left there.
 */
#include "program/core/AppHelpers.h"

#include "AppTestSupport.h"
#include "platform/fw/Clock.h"
#include "platform/fw/EventPump.h"
#include "program/core/ProgramState.h"
#include "zeichna/document/LibSettings.h"

#include <vector>

namespace {

using AppHelpers = AppTest;

// Factors are compared for exact equality, so a value that differs in its last bit fails. Settings
// 5 and -1 take the factors and the code of setting 0, yet m_nUnitV keeps the raw number.
TEST_F(AppHelpers, VelocityFactorsByUnitSetting)
{
    // The program's own table; the second of each pair is the reciprocal of the first.
    struct Case {
        int unitV;
        double mps2Vel, vel2Mps;
        int code;
    };
    const Case cases[] = {
        {0, 3.5999999999999996, 0.2777777777777778, 0},
        {1, 2.236997452308457, 0.4470277777777778, 1},
        {2, 1.0, 1.0, 2},
        {3, 3.2894736842105265, 0.304, 3},
        {5, 3.5999999999999996, 0.2777777777777778, 0},
        {-1, 3.5999999999999996, 0.2777777777777778, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unitV);
        profile.WriteInt(L"PARAMETERS", L"UNITV", c.unitV);
        ReadUnitSettings(&app);
        EXPECT_EQ(app.m_nUnitV, c.unitV);
        EXPECT_EQ(g_Mps2Vel, c.mps2Vel);
        EXPECT_EQ(g_Vel2Mps, c.vel2Mps);
        EXPECT_EQ(Zeichna::g_LibSettings.m_nVelocityUnit, c.code);
    }
}

std::vector<double> LengthMassForceFactors()
{
    // The order matters: the tests compare this list position by position, each factor next to its
    // reverse, 14 values in all.
    return {g_m2Ft,    g_Ft2m,      g_m2In,      g_In2m,    g_kg2Lb,   g_Lb2kg, g_Nm2Ftlb,
            g_Ftlb2Nm, g_Npm2Lbpin, g_Lbpin2Npm, g_kg2Slug, g_Slug2kg, g_N2Lbf, g_Lbf2N};
}

TEST_F(AppHelpers, ImperialFactorsOnlyForUnitWayOne)
{
    profile.WriteInt(L"PARAMETERS", L"UNITWAY", 1);
    ReadUnitSettings(&app);
    EXPECT_EQ(app.m_nUnitWay, 1);
    EXPECT_EQ(Zeichna::g_LibSettings.m_nUnitSystem, 1);
    const std::vector<double> imperial = {3.280839895013123,
                                          0.3048,
                                          39.37007874015748,
                                          0.0254,
                                          2.204634140964307,
                                          0.45359,
                                          0.73731,
                                          1.3562816183152269,
                                          0.005710174388725831,
                                          175.126,
                                          0.06852177964766101,
                                          14.5939,
                                          0.2247342517473088,
                                          4.4497};
    EXPECT_EQ(LengthMassForceFactors(), imperial);

    // The imperial factors are still in the globals when this loop begins, so a reading that
    // merely left them alone for other settings would fail.
    for (int way : {2, 0}) {
        profile.WriteInt(L"PARAMETERS", L"UNITWAY", way);
        ReadUnitSettings(&app);
        EXPECT_EQ(app.m_nUnitWay, way);
        EXPECT_EQ(LengthMassForceFactors(), std::vector<double>(14, 1.0)) << way;
        EXPECT_EQ(Zeichna::g_LibSettings.m_nUnitSystem, 0);
    }
}

// Only the low eight bits of a stored component count: 300 becomes 300 - 256 = 44 and -1 becomes
// 255. Red lies in the lowest byte, green is shifted by 8 and blue by 16. The reduced values go
// back into the profile, and so do defaults that had no entry, such as 173 for LIGHTSB.
TEST_F(AppHelpers, ColorsReduceToEightBitsAndAreWrittenBack)
{
    Colors3D colors;
    profile.WriteInt(L"3DCOLORS", L"SIGNALR", 300);
    profile.WriteInt(L"3DCOLORS", L"WHITEB", -1);
    EXPECT_EQ(ReadColors3D(colors), 1);
    EXPECT_EQ(colors.signal, 44u | 128u << 8);
    EXPECT_EQ(profile.GetInt(L"3DCOLORS", L"SIGNALR", 0), 44);
    EXPECT_EQ(colors.lights, 252u | 254u << 8 | 173u << 16);
    EXPECT_EQ(colors.brake, 255u);
    EXPECT_EQ(colors.bumper, 64u | 64u << 8 | 64u << 16);
    EXPECT_EQ(colors.window, 255u << 8 | 255u << 16);
    EXPECT_EQ(colors.white, 192u | 192u << 8 | 255u << 16);
    EXPECT_EQ(profile.GetInt(L"3DCOLORS", L"WHITEB", 0), 255);
    EXPECT_EQ(profile.GetInt(L"3DCOLORS", L"LIGHTSB", 0), 173);
}

TEST_F(AppHelpers, PumpMessagesDispatchesUntilTheTimeIsUp)
{
    fw::ScopedManualClock clock;
    fw::ScopedEventPump events;
    clock.clock.tickCount = 0xFFFFFFF0u; // the wait spans the wrap of the tick count
    // A hundred events are far more than 50 ms can take at 10 ms each, so time ends the loop after
    // five and not an empty queue.
    for (int i = 0; i < 100; ++i) events.pump.queue.push_back({fw::PendingEvent::Other, 0});
    events.pump.onDispatch = [&](const fw::PendingEvent&) { clock.clock.tickCount += 10; };

    const uint32_t end = PumpMessages(50);
    EXPECT_EQ(events.pump.dispatched, 5);
    // The unsigned sum wraps to 0x22, which is smaller than the start. A plain "now < end"
    // comparison would stop before the first dispatch.
    EXPECT_EQ(end, 0xFFFFFFF0u + 50u);
}

TEST_F(AppHelpers, TitleAndMessageOutput)
{
    g_strProjectFileName.clear();
    EXPECT_EQ(DocumentTitle(nullptr, L"Colvex"), L"Colvex - ");
    g_strProjectFileName = L"crash.pro";
    EXPECT_EQ(DocumentTitle(nullptr, L"Colvex"), L"Colvex - crash.pro");
    EXPECT_EQ(DocumentTitle(L"Other", L"Colvex"), L"Other");
    g_strProjectFileName.clear();

    ShowAppMessage(L"nobody listens", false); // no main frame: nothing happens

    struct Output : AppMessageOutput {
        bool SetStatusText(const std::wstring& text) override
        {
            status.push_back(text);
            return true;
        }
        void ShowPopup(const std::wstring& text) override { popups.push_back(text); }
        std::vector<std::wstring> status, popups;
    } output;
    // The output is registered by address and lives on this stack frame, so it is taken out again
    // before the test ends. The flag picks the way: false goes to the status line, true to a
    // popup.
    SetAppMessageOutput(&output);
    ShowAppMessage(L"running", false);
    ShowAppMessage(L"done", true);
    SetAppMessageOutput(nullptr);
    EXPECT_EQ(output.status, std::vector<std::wstring>{L"running"});
    EXPECT_EQ(output.popups, std::vector<std::wstring>{L"done"});
}

} // namespace
