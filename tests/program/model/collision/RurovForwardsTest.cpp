/*
 * Drives the forward impact controller through its public calls and reads the outcome from the
 * global collision state, the stored list, the vehicles and the displayed texts. In mode 0 the
 * restitution is searched for a target separation speed; in mode 1 it is used as given. Either way
 * the final impact is stored and the fields are refreshed. Much of the state is global, so the
 * fixture sets up the same head-on impact for each test and empties the list before and after.
 */
#include "program/model/collision/RurovForwards.h"

#include "program/model/collision/CollDetector.h"
#include "program/model/collision/ImpactSequence.h"
#include "program/model/collision/RurovList.h"
#include "tests/program/model/collision/CollisionTestSupport.h"

#include <cmath>

namespace {

using collision_test::ImpactTest;
using Tensa::Vector3d;

// The head-on set-up of the impact sequence's tests: 1000 kg and Iz 1500
// kg m² each at (-2, 0) and (2, 0), 10 and -10 m/s, impact point 0, contact
// plane along y, μ 0.6: the impact sticks. A fully plastic impact leaves
// both at rest (s0 = 0), a fully elastic one separates them at 20 m/s.
class ForwardCalc : public ImpactTest {
protected:
    // The controller must be shown, because restitution changes and position restores are ignored
    // while it is hidden.
    ForwardCalc()
    {
        PlaceHeadOn();
        g_RurovList.RemoveAll();
        m_dlg.Show(true);
    }
    ~ForwardCalc() override { g_RurovList.RemoveAll(); }

    CRurovForwardsDlg m_dlg;
};

// By symmetry each vehicle leaves at half the separation speed, so vehicle 1 ends at −10 k. The 5
// km/h target gives k = 1.3889 / 20 = 0.069444, and 30 m/s would need 1.5, which is cut to 1.
TEST_F(ForwardCalc, RestitutionFromTheTargetSeparationSpeed)
{
    // The separation speed grows as 20 k m/s, so one secant step hits it.
    struct Case {
        const char* name;
        double target, k;
    } const cases[] = {
        {"5 km/h", 5 / 3.6, 0.069444},
        {"no separation: fully plastic", 0.0, 0.0},
        {"beyond the elastic one: clamped to 1", 30.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Calculate overwrites the global k with its result, so each case needs the same starting
        // value again.
        g_CoeffRest = 0.5;
        m_dlg.m_nInputMode = 0;
        m_dlg.m_dTargetSepSpeed = c.target;
        m_dlg.Calculate();
        EXPECT_NEAR(g_CoeffRest, c.k, 1e-6);
        EXPECT_EQ(m_dlg.m_nInputMode, 0);
        // The final calculation uses it and is stored.
        CRurovData record;
        ASSERT_EQ(g_RurovList.GetRurov(0, &record), 1);
        EXPECT_NEAR(record.coeffRest, c.k, 1e-6);
        EXPECT_NEAR(g_Cars[0].m_ImpactVel.x, -10.0 * c.k, 1e-5);
    }
    EXPECT_TRUE(m_messages.service.shown.empty());
    EXPECT_EQ(g_bRurovToolActive, 0);
}

TEST_F(ForwardCalc, UnreachableTargetKeepsTheRestitutionGiven)
{
    // Frictionless, with vehicle 1 also sliding along the plane at 0.1 m/s:
    // even the fully plastic impact leaves exactly 0.1 m/s of separation.
    g_Cars[0].GetVel().y = 0.1;
    g_CoeffFriction = 0.0;
    g_CoeffRest = 0.3;
    m_dlg.m_nInputMode = 0;
    m_dlg.m_dTargetSepSpeed = 5 / 3.6;
    m_dlg.Calculate();
    ASSERT_EQ(m_messages.service.shown.size(), 1u);
    EXPECT_EQ(m_messages.service.shown[0].text, m_app.AppMyLoadString(kStrSepSpeedUnreachable, 0));
    EXPECT_EQ(m_messages.service.shown[0].type, fw::MB_OK);
    // The controller falls back to mode 1 and still completes the impact with the k of 0.3 it was
    // given, hence −10 · 0.3 = −3 m/s.
    EXPECT_EQ(m_dlg.m_nInputMode, 1);
    EXPECT_EQ(g_CoeffRest, 0.3);
    EXPECT_NEAR(g_Cars[0].m_ImpactVel.x, -3.0, 1e-9);
}

TEST_F(ForwardCalc, ResultsShownAndPairFreed)
{
    g_CoeffRest = 1.0;
    m_app.m_nUnitV = 1; // miles per hour
    g_Mps2Vel = 1 / 0.44704;
    g_CollDetector.Reset();
    g_CollDetector.GetPair(0, 1)->contactTime = 1.5;
    g_CollDetector.GetPair(0, 1)->overlapArea = 0.2f;
    g_CollDetector.AddPair(0, 1);
    g_CollDetector.AddPair(1, 0);
    // The vehicles are named in reverse order on purpose: the entry and the pending contact of (0,
    // 1) must still be found.
    g_RurovCar1 = 1;
    g_RurovCar2 = 0;
    m_dlg.Calculate();
    // Detected again from scratch: the entry free, no pending (0, 1); (1, 0) stays.
    EXPECT_EQ(g_CollDetector.GetPair(0, 1)->contactTime, CCollDetector::kFree);
    EXPECT_EQ(g_CollDetector.GetPair(0, 1)->overlapArea, 0.0f);
    CollisionPair pending;
    // PopContact removes what it returns, so the second call proves that (1, 0) was the only
    // contact left.
    ASSERT_EQ(g_CollDetector.PopContact(&pending), 1);
    EXPECT_EQ(pending.car1, 1);
    EXPECT_EQ(g_CollDetector.PopContact(&pending), 0);
    // The result fields follow the order of the chosen vehicles. Vehicle 0 has to be first again
    // for the first angle to be the one along −x.
    g_RurovCar1 = 0;
    g_RurovCar2 = 1;
    m_dlg.Calculate();
    // Vehicle 1 rebounds along -x: -180°, not 180°.
    EXPECT_EQ(m_dlg.GetItemText(kFieldPostAngle1), L"-180.00");
    EXPECT_EQ(m_dlg.GetItemText(kFieldPostAngle2), L"0.00");
    // The fully elastic 20 m/s divided by 0.44704 is 44.74 mph.
    EXPECT_EQ(m_dlg.GetItemText(kFieldSepSpeed), L"Separation speed reached: 44.74 [mph]");
}

TEST_F(ForwardCalc, SetRestitutionOnlyWhileShown)
{
    m_dlg.Show(false);
    g_CoeffRest = 0.5;
    // The arguments are the input mode, the restitution and the target separation speed. While
    // hidden, the call changes no k and stores no collision.
    m_dlg.SetRestitution(1, 0.2, 1.0);
    EXPECT_EQ(g_CoeffRest, 0.5);
    EXPECT_EQ(g_RurovList.GetCount(), 0);
    EXPECT_EQ(IsRurovForwardsDlgVisible(), 0);

    m_dlg.Show(true);
    EXPECT_EQ(IsRurovForwardsDlgVisible(), 1);
    // A k passed while the separation speed is prescribed is the k calculated with.
    m_dlg.m_nInputMode = 0;
    m_dlg.SetRestitution(1, 0.2, 1.0);
    EXPECT_EQ(m_dlg.m_nInputMode, 1);
    EXPECT_EQ(g_CoeffRest, 0.2);
    EXPECT_NEAR(g_Cars[0].m_ImpactVel.x, -2.0, 1e-9);

    // Mode 0 ignores the 0.9 and searches for 2 m/s, giving k = 2 / 20 = 0.1. The target is also
    // written to the profile as the default.
    m_dlg.SetRestitution(0, 0.9, 2.0);
    EXPECT_EQ(m_dlg.m_nInputMode, 0);
    EXPECT_NEAR(g_CoeffRest, 0.1, 1e-9);
    EXPECT_EQ(m_profile.GetString(L"PARAMETERS", L"DEFVSEP", L""), L"2.000000");

    // Zero is a valid friction coefficient and must not be taken for a missing value.
    m_dlg.SetContactFriction(0.0);
    EXPECT_EQ(g_CoeffFriction, 0.0);
}

TEST_F(ForwardCalc, NewCollisionAndStartStates)
{
    g_Cars[0].m_PostImpact.valid = 1;
    g_CurRurovNo = 2;
    m_dlg.NewRurov();
    // Collision numbers count from 0 internally but from 1 in the field, so number 3 is displayed
    // as 4. Starting a new collision also invalidates the vehicle's earlier post-impact state.
    EXPECT_EQ(g_CurRurovNo, 3);
    EXPECT_EQ(g_LastRurovNo, 3);
    EXPECT_EQ(m_dlg.GetItemText(kFieldRurovNo), L"4");
    EXPECT_EQ(g_Cars[0].m_PostImpact.valid, 0);

    g_Cars[0].m_AxleData.startAVel.z = 0.25;
    g_Cars[1].m_AxleData.startAVel.z = -0.5;
    // Leftover values that loading has to replace, so that an old rotation does not survive in the
    // x component.
    g_PostImpactAVel1[0] = g_PostImpactAVel1[1] = 3.0;
    struct Case {
        int car1, car2;
        double result;
    } const cases[] = {{0, 1, -0.5}, {0, -1, 0.25}, {-1, 5, 0.0}};
    // The result is the yaw rate of the last vehicle that could be loaded: the second if there is
    // one, otherwise the first, and 0 when neither index names a placed vehicle.
    for (const Case& c : cases) {
        g_RurovCar1 = c.car1;
        g_RurovCar2 = c.car2;
        EXPECT_EQ(m_dlg.LoadCarStates(), c.result) << c.car1 << ", " << c.car2;
    }
    // The second vehicle is still the unusable index 5 from the last case, so only the first is
    // loaded. Its 10 m/s appear as 36 because this speed is kept in km/h.
    g_RurovCar1 = 0;
    m_dlg.LoadCarStates();
    EXPECT_EQ(g_PostImpactAVel1[0], 0.0);
    EXPECT_EQ(g_PostImpactAVel1[2], 0.25);
    EXPECT_NEAR(g_PostImpactSpeed1, 36.0, 1e-9);
}

TEST_F(ForwardCalc, RecalculationTakesThePairThatOverlaps)
{
    // Standing 50 m away, this vehicle cannot overlap vehicle 0, which makes the chosen pair (0,
    // 2) a wrong one.
    PlaceCar(2, 50.0, 0.0, 0.0, 0.0);
    g_RurovCar2 = 2;
    g_CoeffRest = 0.0;
    g_bClipCol = 0;
    m_dlg.OnCalcImpact();
    EXPECT_EQ(g_RurovCar2, 2);
    // With this switch on, the pair is replaced by the overlapping (0, 1) before calculating; with
    // it off, the choice above stayed. The plastic impact then brings vehicle 1 to rest.
    g_bClipCol = 1;
    m_dlg.OnCalcImpact();
    EXPECT_EQ(g_RurovCar1, 0);
    EXPECT_EQ(g_RurovCar2, 1);
    EXPECT_NEAR(g_Cars[1].m_ImpactVel.x, 0.0, 1e-9);
}

TEST_F(ForwardCalc, RestoringPositionsReloadsTheCurrentCollision)
{
    g_CoeffRest = 0.4;
    m_dlg.Calculate();
    SaveAllCurrPos(1);
    g_CoeffRest = 0.9;
    g_ImpactImpulse[0] = 0.0;
    // Restoring slot 0 leaves the collision data alone; only slot 1 reloads them, which brings
    // back k = 0.4 and the impulse −1000 · 10 · (1 + 0.4) = −14000 N·s.
    RestoreAllCurrPos(0);
    EXPECT_EQ(g_CoeffRest, 0.9);
    RestoreAllCurrPos(1);
    EXPECT_EQ(g_CoeffRest, 0.4);
    EXPECT_NEAR(g_ImpactImpulse[0], -14000.0, 1e-6);
    // Not while the controller is hidden.
    m_dlg.Show(false);
    g_CoeffRest = 0.9;
    RestoreAllCurrPos(1);
    EXPECT_EQ(g_CoeffRest, 0.9);
}

TEST_F(ForwardCalc, PickedImpactPointOutsideTheOverlapIsReported)
{
    // The outlines overlap for x in [-0.385, 0.115]; the point itself stays as picked.
    struct Case {
        double x;
        size_t messages;
    } const cases[] = {{0.0, 0u}, {1.0, 1u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // Messages accumulate in the service, so they are cleared to count those of one case.
        m_messages.service.shown.clear();
        const double point[2] = {c.x, 0.0};
        ValidateImpactPoint(point);
        ASSERT_EQ(m_messages.service.shown.size(), c.messages);
        if (c.messages) {
            EXPECT_EQ(m_messages.service.shown[0].text, m_app.AppMyLoadString(kStrImpactPointOutside, 0));
            EXPECT_EQ(m_messages.service.shown[0].type, fw::MB_OK | fw::MB_ICONEXCLAMATION);
        }
        EXPECT_EQ(point[0], c.x);
    }
}

// The display text is treated as data: the number goes in at a floating-point conversion with its
// width and precision, and %% becomes a single percent sign. Conversions that expect other
// argument types, such as %s and %n, stay as plain characters, since handing them a double through
// printf would be undefined.
TEST(NumberAtConversion, TakesTheConversionNeverTheText)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* result;
    } const cases[] = {
        {L"v = %.2lf [km/h]", L"v = 12.35 [km/h]"}, {L"%6.1f%%", L"  12.3%"},
        {L"100%% at %g", L"100% at 12.345"},        {L"no number", L"no number"},
        {L"%s and %n stay", L"%s and %n stay"},
    };
    for (const Case& c : cases) EXPECT_EQ(PutNumberAtConversion(c.text, 12.345), c.result) << c.text;
}

} // namespace
