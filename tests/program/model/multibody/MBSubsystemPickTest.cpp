/*
 * Checks how a subsystem of bodies is found under a point of the plan and how its box is drawn.
 * The fixture supplies one body as subsystem 40000, and tests add a second one where they need a
 * choice. The same search is tried directly on the system and through PickCarAt, and the same
 * drawing directly and through the scene link. Those indirect paths reach the system by
 * g_pMBSystem, which the tests set for their duration and put back.
 */
#include "program/app/AppModelServices.h"
#include "program/model/multibody/MBSystem.h"
#include "program/windows/planview/AppSceneLink.h"
#include "program/windows/planview/VehicleDrag.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarPicking.h"
#include "tests/program/model/multibody/MBTestSupport.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <gtest/gtest.h>

class MBSubsystemPick : public MBTest {
protected:
    // One body at (10, 0, 1), heading 0, a = 1, b = c = 0.5, System 40000.
    MBSubsystemPick()
    {
        CMultiBodyElement& b = Add({10, 0, 1});
        b.SetShape(1, 0.5, 0.5, 2);
        b.System = 40000;
    }
};

TEST_F(MBSubsystemPick, FindsTheSubsystemWhoseBoxHoldsThePoint)
{
    double d = 0;
    bool nearCentre = false;
    EXPECT_EQ(system.FindSubsystemAt(10.2f, 0.1f, d, nearCentre), 40000);
    // The distance runs from the body's centre: the square root of 0.2² + 0.1² is 0.2236.
    EXPECT_NEAR(d, 0.223607, 1e-6);
    EXPECT_TRUE(nearCentre); // below 0.4 × the box's width of 1
    EXPECT_EQ(system.FindSubsystemAt(10.9f, 0.0f, d, nearCentre), 40000);
    EXPECT_FALSE(nearCentre);
    // The box ends at x = 11. A miss also resets the distance to 1e30 and clears nearCentre, so no
    // values of an earlier hit remain.
    EXPECT_EQ(system.FindSubsystemAt(12.0f, 0.0f, d, nearCentre), -1);
    EXPECT_EQ(d, 1e30);
    EXPECT_FALSE(nearCentre);

    // A second model turned by 90° about (10, 2): its long axis lies along y,
    // and at an equal distance the lower number stays.
    CMultiBodyElement& b = Add({10, 2, 1});
    b.SetShape(1, 0.5, 0.5, 2);
    b.SetInitPhi({0, 0, M_PI / 2});
    b.System = 30000;
    EXPECT_EQ(system.FindSubsystemAt(10.0f, 2.9f, d, nearCentre), 30000);
    // After the turn the box spans only 9.5 to 10.5 in x, so 10.9 misses; unturned, it would have
    // been a hit.
    EXPECT_EQ(system.FindSubsystemAt(10.9f, 2.0f, d, nearCentre), -1);
    // y = 1 is the edge of the turned box, which spans 1 to 3, and counts as inside. The box of
    // 40000 ends at y = 0.5.
    EXPECT_EQ(system.FindSubsystemAt(10.0f, 1.0f, d, nearCentre), 30000);
    EXPECT_NEAR(d, 1.0, 1e-6);

    CMBSystem empty;
    EXPECT_EQ(empty.FindSubsystemAt(0, 0, d, nearCentre), -1);
}

TEST_F(MBSubsystemPick, ThePositioningToolPicksTheSubsystemThroughTheModelServices)
{
    CMBSystem* const saved = g_pMBSystem;
    g_pMBSystem = &system;
    SetModelServices(&ApplicationModelServices());
    double distance = 0;
    // The start values differ from every expected result, so the pick must write both.
    int kind = -1, subsystem = -2;
    EXPECT_EQ(PickCarAt({10.2f, 0.1f}, 0, distance, kind, &subsystem), -1);
    EXPECT_EQ(subsystem, 40000);
    EXPECT_EQ(kind, 1);
    EXPECT_NEAR(distance, 0.223607, 1e-6);
    EXPECT_EQ(PickCarAt({12.0f, 0.0f}, 0, distance, kind, &subsystem), -1);
    EXPECT_EQ(subsystem, -1);
    // The checks above are all EXPECTs, which do not end the test, so the globals are put back
    // even after a failure.
    SetModelServices(nullptr);
    g_pMBSystem = saved;
}

TEST_F(MBSubsystemPick, DrawsTheBoxAndItsAxesInThePlaneOfTheReferencePoint)
{
    Zeichna::RecordingDrawContext dc;
    system.DrawSubsystemBox(dc, 40000, false);
    const auto frames = dc.Find("DrawPolyline");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0]->closed);
    const std::vector<Tensa::Vector3d> box = {{9, -0.5, 1}, {11, -0.5, 1}, {11, 0.5, 1}, {9, 0.5, 1}};
    EXPECT_EQ(frames[0]->model, box);
    const auto axes = dc.Find("DrawLines");
    ASSERT_EQ(axes.size(), 1u);
    const std::vector<Tensa::Vector3d> lines = {{9, 0, 1}, {11, 0, 1}, {10, -0.5, 1}, {10, 0.5, 1}};
    EXPECT_EQ(axes[0]->model, lines);

    // A turned subsystem draws its box turned about its reference point.
    dc.Clear();
    system.Body(0).SetInitPhi({0, 0, M_PI / 2});
    system.DrawSubsystemBox(dc, 40000, false);
    ASSERT_EQ(dc.Find("DrawPolyline").size(), 1u);
    // The first corner lies at (-1, -0.5) from the reference point. A turn by 90° makes that (0.5,
    // -1), which is (10.5, -1) in the plan.
    const Tensa::Vector3d corner = dc.Find("DrawPolyline")[0]->model[0];
    EXPECT_NEAR(corner.x, 10.5, 1e-9);
    EXPECT_NEAR(corner.y, -1, 1e-9);

    dc.Clear();
    system.DrawSubsystemBox(dc, 12345, false); // no such subsystem
    // -1 stands for the whole system, which has no bodies here, so nothing is drawn either.
    CMBSystem().DrawSubsystemBox(dc, -1, false);
    EXPECT_TRUE(dc.calls.empty());
}

TEST_F(MBSubsystemPick, ThePlanViewDrawsThePickedSubsystemsBox)
{
    CMultiBodyElement& other = Add({0, 0, 0});
    other.SetShape(0.5, 0.5, 0.5, 2);
    other.System = 30000;
    CMBSystem* const saved = g_pMBSystem;
    const int32_t savedPick = g_nDragMBSubsystem;
    g_pMBSystem = &system;
    AppSceneLink link;
    Zeichna::RecordingDrawContext dc;

    g_nDragMBSubsystem = 40000;
    system.SelectSubsystem(40000, true);
    link.DrawMultibodySelection(dc);
    auto frames = dc.Find("DrawPolyline");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->model[0], Tensa::Vector3d(9, -0.5, 1));
    EXPECT_EQ(frames[0]->pen.color, 0u);

    // Nothing picked: the whole system's box about its first body.
    dc.Clear();
    // The selection made in the system above is left as it is, so the larger box shows that
    // g_nDragMBSubsystem decides what is drawn.
    g_nDragMBSubsystem = -1;
    link.DrawMultibodySelection(dc);
    // Fetched again, because the entries found before belonged to the calls that Clear removed.
    frames = dc.Find("DrawPolyline");
    ASSERT_EQ(frames.size(), 1u);
    // The corner takes x and y from the body at the origin, 0 - 0.5, but z = 1 from the system's
    // first body.
    EXPECT_EQ(frames[0]->model[0], Tensa::Vector3d(-0.5, -0.5, 1)); // reaches round the body at the origin
    g_nDragMBSubsystem = savedPick;
    g_pMBSystem = saved;
}
