/*
 * Checks the vehicle keywords in both directions: SetCarParam turns an exchanged value into a
 * field of g_Cars, a global or a call to a link, and GetCarParam writes the state of one vehicle
 * as text into g_ServerCardata. Most tests set a value, look at the stored field in internal
 * units, then publish and compare the text or number. The rest cover what must have no effect,
 * such as inexact names, bad indices and values out of range.
 */
#include "AutomationTestSupport.h"

#include "kzvlib/CLocaleText.h"

#include <cmath>
#include <cstdlib>

namespace {

using CarKeywords = AutomationTest;

// Reads a published value back as a number. A missing name fails the test but does not stop it.
// strtod gives 0 for an empty text, so where emptiness matters the tests compare GetValue itself.
double Published(const char* name)
{
    EXPECT_TRUE(g_ServerCardata.Has(name)) << name;
    return std::strtod(g_ServerCardata.GetValue(name).c_str(), nullptr);
}

TEST_F(CarKeywords, SetAndPublishInTheExchangedUnits)
{
    CCar& car = g_Cars[2];
    // The vehicle is set while g_nCars is still 0: the setter goes by the slot, not by the number
    // of vehicles.
    app.SetCarParam("WHEELBASE", 2, 2.7);
    // Percent outside, a fraction inside: 90 becomes 0.9. Wheels are stored in left and right
    // pairs, so the right wheel of axle 2 is index 3 and its left one, in STIFFNESS_A2L, index 2.
    app.SetCarParam("FYMAX_R2", 2, 90.0);
    app.SetCarParam("ANGLE_YAW", 2, 90.0);
    app.SetCarParam("TAR_POS_YAW", 2, 180.0);
    app.SetCarParam("INTER_POS_X", 2, 7.5);
    app.SetCarParam("STIFFNESS_A2L", 2, 25000.0);
    app.SetCarParam("TAR_EES", 2, 33.0);
    // A switch takes the whole part of the number: 1.9 is stored as 1, not rounded to 2.
    app.SetCarParam("USETMEASY", 2, 1.9);
    app.SetCarParam("STOPPOSVALID", 2, 1.0);
    EXPECT_DOUBLE_EQ(car.m_AxleData.axleDist[0], 2.7);
    EXPECT_DOUBLE_EQ(car.m_WheelData[3].fyMax, 0.9);
    EXPECT_DOUBLE_EQ(car.m_AxleData.startPhi.z, M_PI / 2);
    EXPECT_DOUBLE_EQ(car.m_RestTarget.Phi.z, M_PI);
    EXPECT_DOUBLE_EQ(car.m_Targets[0].Pos.x, 7.5);
    EXPECT_DOUBLE_EQ(car.m_WheelData[2].stiffness, 25000.0);
    // This target is held by the optimizer link and not by the vehicle, so it is checked there.
    EXPECT_DOUBLE_EQ(optimizer.target[2], 33.0);
    EXPECT_EQ(car.m_nTyreModel, 1);
    EXPECT_EQ(car.m_RestTarget.bValid, 1);

    g_nCars = 3;
    app.GetCarParam(2);
    // Published into the start names; none is added.
    EXPECT_EQ(g_ServerCardata.Size(), 187u);
    EXPECT_EQ(g_ServerCardata.GetValue("FYMAX_R2"), "90.000000");
    EXPECT_EQ(g_ServerCardata.GetValue("WHEELBASE"), "2.700000");
    EXPECT_EQ(g_ServerCardata.GetValue("USETMEASY"), "1");
    EXPECT_EQ(g_ServerCardata.GetValue("NROFCARS"), "3");
    // Comes from the optimizer link, which answers 10 plus the vehicle index, here 2.
    EXPECT_EQ(g_ServerCardata.GetValue("EES"), "12.000000");
    EXPECT_DOUBLE_EQ(Published("ANGLE_YAW"), 90.0);
    EXPECT_DOUBLE_EQ(Published("TAR_POS_YAW"), 180.0);
    EXPECT_DOUBLE_EQ(Published("TAR_EES"), 33.0);
    // UPDATESCREEN can be set but is no published value, so it must not appear in the table.
    EXPECT_FALSE(g_ServerCardata.Has("UPDATESCREEN"));
}

TEST_F(CarKeywords, SpeedKeepsItsDirection)
{
    CCar& car = g_Cars[0];
    car.m_AxleData.startVel = Tensa::Vector3d(0, 5, 0);
    // Speeds are exchanged in km/h and stored in m/s: 36 becomes 10. Only the length of the vector
    // changes, so (0, 5, 0) becomes (0, 10, 0).
    app.SetCarParam("VEL", 0, 36.0);
    EXPECT_NEAR(car.m_AxleData.startVel.x, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(car.m_AxleData.startVel.y, 10.0);
    // A standing vehicle has no direction to keep; with heading 0 the speed goes along x.
    car.m_AxleData.startVel = Tensa::Vector3d(0, 0, 0);
    app.SetCarParam("VEL_PRE_IMP", 0, 36.0);
    EXPECT_DOUBLE_EQ(car.m_AxleData.startVel.x, 10.0);
    EXPECT_DOUBLE_EQ(car.m_AxleData.startVel.y, 0.0);
    // The counterpart: the direction turns to 90 degrees while the speed stays 10.
    app.SetCarParam("VEL_DIR", 0, 90.0);
    EXPECT_NEAR(car.m_AxleData.startVel.x, 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(car.m_AxleData.startVel.y, 10.0);
}

TEST_F(CarKeywords, CogAxleMovesTheCentreOfGravityNotTheAxles)
{
    CCar& car = g_Cars[1];
    car.m_AxleData.axles = 2;
    car.m_AxleData.axleDist[0] = 2.5;
    car.m_AxleData.cogPos = 40.0;
    car.m_AxleData.emptyMass = 1000.0;
    car.m_AxleData.startPos = Tensa::Vector3d(3, 4, 0.5);
    // The keyword is in centimetres, the field in percent of the wheelbase: 125 cm of 2.5 m is 50
    // %. The start position is that of the centre of gravity, so x must go from 3 to 2.75 for the
    // axles to stay where they are.
    app.SetCarParam("COG_AXLE", 1, 125.0);
    EXPECT_DOUBLE_EQ(car.m_AxleData.cogPos, 50.0);
    // 10 % of 2.5 m forward, along heading 0.
    EXPECT_NEAR(car.m_AxleData.startPos.x, 3.0 - 0.25, 1e-9);
    EXPECT_NEAR(car.m_AxleData.startPos.y, 4.0, 1e-9);
    app.GetCarParam(1);
    EXPECT_DOUBLE_EQ(Published("COG_AXLE"), 125.0);
}

TEST_F(CarKeywords, ExactKeywordsOnlyAndReadOnlyFamilies)
{
    CCar& car = g_Cars[0];
    car.m_AxleData.axleDist[0] = 2.5;
    // Values other than the 9.0 sent below, so that a write to these read-only fields would show.
    car.m_WheelState[0].travel = 0.02;
    car.m_WheelState[0].phi = 1.0;
    app.SetCarParam("COEFF_REST", 0, 0.4);
    EXPECT_DOUBLE_EQ(g_CoeffRest, 0.4);
    EXPECT_DOUBLE_EQ(g_SecCollK, 0.1);
    // This name begins with the whole of COEFF_REST, so matching by prefix would change the wrong
    // coefficient.
    app.SetCarParam("COEFF_REST2", 0, 0.7);
    EXPECT_DOUBLE_EQ(g_SecCollK, 0.7);
    EXPECT_DOUBLE_EQ(g_CoeffRest, 0.4);
    // The first three miss WHEELBASE by case, a trailing space and a missing letter; the others
    // name wheel state that can be published but not set.
    for (const char* k : {"wheelbase", "WHEELBASE ", "WHEELBAS", "SUSPTRAVEL_1L", "TYRE_PHI1", "TYRE_WCX1"})
        app.SetCarParam(k, 0, 9.0);
    EXPECT_DOUBLE_EQ(car.m_AxleData.axleDist[0], 2.5);
    EXPECT_DOUBLE_EQ(car.m_WheelState[0].travel, 0.02);
    EXPECT_DOUBLE_EQ(car.m_WheelState[0].phi, 1.0);
    // Indices outside the vehicle slots touch nothing.
    app.SetCarParam("WHEELBASE", 32, 9.0);
    app.SetCarParam("WHEELBASE", -1, 9.0);
    app.GetCarParam(40);
    // Nothing has been published before in this test, so empty texts prove that the bad index
    // stopped the whole call, even for the vehicle count, which belongs to no single vehicle.
    EXPECT_EQ(g_ServerCardata.GetValue("WHEELBASE"), "");
    EXPECT_EQ(g_ServerCardata.GetValue("NROFCARS"), "");
    // g_Cars also holds an exchange slot; the 9.0 sent with a bad index must not land there
    // either.
    EXPECT_DOUBLE_EQ(g_Cars[kExchangeSlot].m_AxleData.axleDist[0], 0.0);
}

TEST_F(CarKeywords, ImpactAngleIsAUnitDirection)
{
    // The fixture starts with (100, 0): the length of the vector does not matter for the published
    // angle. Setting an angle replaces it by one of length 1.
    app.GetCarParam(0);
    EXPECT_DOUBLE_EQ(Published("IMPACT_ANGLE"), 0.0);
    app.SetCarParam("IMPACT_ANGLE", 0, 90.0);
    EXPECT_NEAR(g_ContactPlaneDir.x, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(g_ContactPlaneDir.y, 1.0);
    // A zero vector has no direction and is published as 0 degrees.
    g_ContactPlaneDir = Tensa::Vector2d(0, 0);
    app.GetCarParam(0);
    EXPECT_DOUBLE_EQ(Published("IMPACT_ANGLE"), 0.0);
}

TEST_F(CarKeywords, ScreenSwitches)
{
    ASSERT_NE(g_pRefreshParams, nullptr);
    // The stored flag is the opposite of the keyword: 0 sets m_bNoRedraw and 1 clears it.
    app.SetCarParam("SCREENREFRESH", 0, 0.0);
    EXPECT_EQ(g_pRefreshParams->m_bNoRedraw, 1);
    app.SetCarParam("SCREENREFRESH", 0, 1.0);
    EXPECT_EQ(g_pRefreshParams->m_bNoRedraw, 0);
    app.GetCarParam(0);
    EXPECT_EQ(g_ServerCardata.GetValue("SCREENREFRESH"), "1");
    host.mainFrame = true;
    app.SetCarParam("UPDATESCREEN", 0, 0.0);
    EXPECT_EQ(g_pRefreshParams->m_bNoRedraw, 1);
    // The whole log is compared, so this also proves that the SCREENREFRESH calls asked for no
    // repaint. UPDATESCREEN with 0 stops redrawing and still invalidates the frame once.
    EXPECT_EQ(host.log, std::vector<std::wstring>{L"invalidate frame"});
}

TEST_F(CarKeywords, WheelWorldCoordinatesStandOnTheStaticDeflection)
{
    CCar& car = g_Cars[0];
    // Index 1 is published under the number 2. At heading 0 the offsets simply add to the
    // position: 10 + 1.2 and 20 - 0.8.
    car.m_dWheelX[1] = 1.2;
    car.m_dWheelY[1] = -0.8;
    car.m_dTireRadius[0] = 0.3;
    // Without a spring the static deflection is 0, so only a compressed wheel lifts the point.
    car.m_WheelState[1].travel = -0.1;
    car.GetDynParams().SetPos(10, 20, 0);
    app.GetCarParam(0);
    EXPECT_DOUBLE_EQ(Published("TYRE_WCX2"), 11.2);
    EXPECT_DOUBLE_EQ(Published("TYRE_WCY2"), 19.2);
    // The radius 0.3 plus the 0.1 by which the wheel is compressed.
    EXPECT_DOUBLE_EQ(Published("TYRE_WCZ2"), 0.4);
    // Travel the other way adds nothing, so the height stays at the radius of 0.3.
    car.m_WheelState[1].travel = 0.5;
    app.GetCarParam(0);
    EXPECT_DOUBLE_EQ(Published("TYRE_WCZ2"), 0.3);
}

} // namespace

namespace {

// The keywords take what the windows take: a value out of range leaves the old one.
TEST_F(CarKeywords, ValuesOutOfTheWindowsRangesLeaveTheOldOne)
{
    CCar& car = g_Cars[1];
    car.m_AxleData.axleDist[0] = 2.5;
    // Each row points at the field its keyword would change. The old values of the three
    // coefficients are those the fixture sets, so the two must be changed together.
    const struct {
        const char* keyword;
        double bad;
        double* field;
        double old;
    } cases[] = {
        {"COEFF_REST", 3.0, &g_CoeffRest, 0.1},
        {"COEFF_FRICTION", -2.0, &g_CoeffFriction, 0.6},
        {"COEFF_REST2", 1e308, &g_SecCollK, 0.1},
        {"WHEELBASE", 0.0, &car.m_AxleData.axleDist[0], 2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        app.SetCarParam(c.keyword, 1, c.bad);
        EXPECT_EQ(*c.field, c.old);
    }
    // A value within the range is still taken, so the refusals above are due to the value and not
    // to the keyword.
    app.SetCarParam("COEFF_REST", 1, 0.5);
    EXPECT_EQ(g_CoeffRest, 0.5);
}

} // namespace
