/*
 * Tests small helpers around the vehicle data: the warning about static deflection, the tyre width
 * read from a size text, the copying of kinematics texts and the choice of a scale step. The
 * fixture redirects beeps and popups to itself, so a test can count the warnings and compare their
 * texts. The scale step test needs no vehicles and runs without the fixture.
 */
#include "tests/program/model/manoeuvres/ManoeuvreTestSupport.h"

#include "program/core/MessageBoxes.h"
#include "program/model/manoeuvres/ScaleStep.h"
#include "program/model/manoeuvres/VehicleChecks.h"

namespace {

class VehicleChecks : public ManoeuvreTest {
protected:
    // The counter is static because the handler lambda captures nothing, so it outlives a test and
    // must be set back here.
    VehicleChecks()
    {
        beeps = 0;
        SetBeepHandler([] { ++beeps; });
        SetAppMessageOutput(&output);
    }
    // Both hooks are taken out again, since the message output points to a member that dies with
    // the fixture.
    ~VehicleChecks() override
    {
        SetBeepHandler(nullptr);
        SetAppMessageOutput(nullptr);
    }

    struct Output : AppMessageOutput {
        bool SetStatusText(const std::wstring&) override { return false; }
        void ShowPopup(const std::wstring& text) override { popups.push_back(text); }
        std::vector<std::wstring> popups;
    } output;
    static inline int beeps = 0;
};

TEST_F(VehicleChecks, StaticDeflectionOutsideItsRange)
{
    g_nCars = 2;
    for (int c = 0; c < 2; ++c) {
        CCar& car = g_Cars[c];
        car.m_AxleData.axles = 2;
        for (int w = 0; w < 4; ++w) {
            car.m_WheelData[w].stiffness = 30000.0;
            car.m_dStaticLoad[w] = 3000.0; // 0.1 m
        }
        // A third axle the vehicle does not have is never examined.
        car.m_dStaticLoad[4] = 1e9;
    }
    g_Cars[1].m_strBoxName = L"2  truck";
    CheckStaticDeflection();
    EXPECT_TRUE(output.popups.empty());
    EXPECT_EQ(beeps, 0);

    // No stiffness counts as 0.1 N/m: 0.06 N already sinks 0.6 m.
    g_Cars[1].m_WheelData[3].stiffness = 0.0;
    g_Cars[1].m_dStaticLoad[3] = 0.06;
    CheckStaticDeflection();
    // Only the second vehicle is reported, with one popup and one beep, and the text ends in its
    // box name.
    ASSERT_EQ(output.popups.size(), 1u);
    EXPECT_EQ(output.popups[0], LoadAppString(6100) + L" 2  truck");
    EXPECT_EQ(beeps, 1);

    // 1200 N on 30000 N/m. The second vehicle is still wrong, so this call reports both and the
    // total goes from 1 to 3.
    g_Cars[0].m_dStaticLoad[0] = 30000.0 * 0.04; // 4 cm
    CheckStaticDeflection();
    EXPECT_EQ(output.popups.size(), 3u);
}

TEST_F(VehicleChecks, TyreWidthFromTheSizeText)
{
    struct Case {
        const wchar_t* text;
        double width;
    };
    // The leading number decides: 185 and 205 are millimetres, while 7, 7.50 and 31 are inches. A
    // text that does not begin with a number gives 0.185 m.
    const Case cases[] = {
        {L"185/65-14", 0.185},
        {L"7.50-16", 7.5 * 25.4 / 1000},
        {L"7-16", 7.0 / 1000 * 25.4},
        {L"31x10.50-15", 31.0 / 1000 * 25.4},
        {L"205 R16", 0.205},
        {L"", 0.185},
        {L"/65", 0.185},
        {L"nothing", 0.185},
    };
    for (const Case& c : cases) EXPECT_NEAR(ParseTireWidth(c.text), c.width, 1e-12) << c.text;
}

TEST_F(VehicleChecks, KinematicsTextsAreCopiedOnTheirOwn)
{
    CarKinParams a;
    a.vstDs[0] = L"first";
    a.vstTiE[7] = L"last of 25";
    a.vstReactionTime = L"single";
    a.vstDvEntered[8] = 3;
    a.vstReactionBoundary = 4;
    a.vstEscapeTime = 1.5;
    a.vstReactionEntered = 7;
    a.preValues[0] = 2.5;
    CarKinParams b;
    CarKinParams::CopyStrings(b, a);
    // Changed after the copy: b must hold its own text.
    a.vstDs[0][0] = L'F';
    EXPECT_EQ(b.vstDs[0], L"first");
    EXPECT_EQ(b.vstTiE[7], L"last of 25");
    EXPECT_EQ(b.vstReactionTime, L"single");
    EXPECT_EQ(b.vstDvEntered[8], 3);
    EXPECT_EQ(b.vstReactionBoundary, 4);
    EXPECT_EQ(b.vstEscapeTime, 1.5);
    EXPECT_EQ(b.vstReactionEntered, 7);
    // Only the text part: the dialog-bar blocks stay.
    EXPECT_EQ(b.preValues[0], 0.0);
}

TEST(ScaleStep, ReadableSteps)
{
    struct Case {
        double range;
        int n;
        double step;
    };
    // The step is not simply rounded up: 37 / 10 = 3.7 gives 5, but 120 / 4 = 30 gives 20. The
    // sign of the range does not count, n = 0 acts here like 10, and the tiny and the huge range
    // both give 1.
    const Case cases[] = {
        {37, 10, 5}, {0.37, 10, 0.05}, {37, 0, 5},  {-120, 4, 20}, {0.00005, 10, 1},
        {8, 1, 10},  {10, 1, 10},      {1.2, 1, 1}, {3.0, 1, 2},   {1e308, 1, 1},
    };
    for (const Case& c : cases) EXPECT_NEAR(GetScaleStep(c.range, c.n), c.step, 1e-12) << c.range << " " << c.n;
}

} // namespace
