/*
 * Drives the plan view's vehicle drag with made-up presses, moves and releases and compares the
 * vehicles' live state, entered start values and stored start states with hand-worked numbers. The
 * base fixture creates a view on a recording window and puts recorders behind the impact,
 * base-values and multibody links; a derived fixture couples a trailer to the first vehicle. Tests
 * give points in world metres, which become device pixels before they reach the view's tool
 * dispatcher. Because the drag keeps its state in globals, the fixture resets them on both sides
 * of each test.
 */
#include "platform/fw/KeyState.h"
#include "platform/fw/Profile.h"
#include "program/core/AppFrameLink.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/app/ColvexApp.h"
#include "program/core/ProgramState.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/PlanViewLinks.h"
#include "program/windows/planview/VehicleDrag.h"
#include "program/project/UndoRedo.h"
#include "program/model/vehicle/CarList.h"
#include "tests/program/windows/planview/PlanViewTestSupport.h"
#include "tests/program/windows/planview/RecordingPlanViewWindow.h"
#include "tests/program/windows/planview/ToolTestSupport.h"
#include "platform/fw/CodePage.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::wstring>;
using Tensa::Vector3d;
constexpr double kPi = std::numbers::pi;

class RecordingFrame : public AppFrameLink {
public:
    // Any bar other than 1006 counts as hidden, and so does 1006 until a test sets the flag.
    bool IsToolBarVisible(int barId) override { return barId == 1006 && kinematicsBar; }
    bool kinematicsBar = false;
};

class RecordingImpact : public PlanViewImpactLink {
public:
    // Slot 0 counts the reports for box 1373, slot 1 those for any other box.
    void UpdateCollisionReport(int box) override { ++reports[box == 1373 ? 0 : 1]; }
    int reports[2] = {};
};

class RecordingBaseValues : public BaseValuesDlgLink {
public:
    void UpdateBaseValuesDlg(bool multibody) override { calls.push_back(multibody ? L"base mb" : L"base"); }
    Calls calls;
};

class RecordingMultibody : public MultibodyDragLink {
public:
    // Rounds to hundredths, so that floating-point noise cannot spoil a comparison of call lists:
    // 3.0000001 m gives 300 and an angle of 0.25 gives 25.
    static std::wstring Text(const Vector3d& v)
    {
        return std::to_wstring(std::lround(v.x * 100)) + L"," + std::to_wstring(std::lround(v.y * 100)) + L"," +
               std::to_wstring(std::lround(v.z * 100));
    }
    void SelectSubsystem(int32_t subsystem, bool select) override
    {
        calls.push_back(L"select " + std::to_wstring(subsystem) + (select ? L" on" : L" off"));
    }
    // The whole system and the selected subsystem have separate positions, so the recorded numbers
    // show which of the two a drag started from.
    Vector3d GetRefPosition(bool selectedOnly) override { return selectedOnly ? selectedPos : wholePos; }
    Vector3d GetRefPhi(bool selectedOnly) override { return selectedOnly ? Vector3d() : wholePhi; }
    void SetInitPosition(const Vector3d& pos, bool selectedOnly) override
    {
        // The new position is kept as well as recorded, so a later GetRefPosition returns the
        // moved place. A test that drags twice has to put the old position back in between.
        calls.push_back(L"position " + Text(pos) + (selectedOnly ? L" selected" : L""));
        (selectedOnly ? selectedPos : wholePos) = pos;
    }
    void SetInitOrientation(const Vector3d& phi, bool selectedOnly, bool update) override
    {
        // Only recorded: the angles that GetRefPhi returns stay as they were. A trailing 0 marks a
        // call made without an update.
        calls.push_back(L"orientation " + Text(phi) + (selectedOnly ? L" selected" : L"") + (update ? L"" : L" 0"));
    }
    void AssembleJoints(bool update) override { calls.push_back(update ? L"assemble" : L"assemble 0"); }
    Vector3d wholePos{1.0, 1.0, 0.0}, wholePhi{0.0, 0.0, 0.25}, selectedPos{-1.0, 0.0, 0.0};
    Calls calls;
};

// The multibody system's pick: one subsystem whose element lies at a point.
class OneSubsystem : public ModelServices {
public:
    // Reports a hit however far away the point is, so the caller has to judge the distance. For
    // (20.1, 20) the distance is 0.1.
    bool NearestMultibodySubsystem(Tensa::Vector2f q, double& distance, int& element, int& subsystem) override
    {
        distance = std::hypot(q.x - at.x, q.y - at.y);
        element = 1;
        subsystem = 2;
        return true;
    }
    Tensa::Vector2f at{20.0f, 20.0f};
};

// The plan view on a 1000 × 600 client at zoom 2 centred on the origin: a
// pixel is 5 cm and device (500, 300) is the origin, y growing upwards. The
// positioning tool (code 18) is on.
class VehicleDragTest : public PlanViewTest {
protected:
    // The profile, the frame link and fresh view parameters are in place before the view is
    // created. The parameters are saved first, since they are global and outlive the fixture.
    VehicleDragTest()
        : m_window(1000, 600), m_impactLink(&m_impact), m_baseValuesLink(&m_baseValues), m_multibodyLink(&m_multibody)
    {
        fw::SetAppProfile(&m_profile);
        SetFrameLink(&m_frame);
        m_savedParams = g_ViewParams;
        g_ViewParams.Reset();
        ResetGlobals();
        m_view = std::make_unique<CColvexView>();
        EXPECT_EQ(m_view->OnCreate(&m_window), 0);
        m_view->OnSize(0, 1000, 600);
        m_view->SetupViewMapping();
        m_app.SetActiveDxf(m_app.GetActiveDxf());
        g_DrawHandler.SetAction(nullptr, 18);
    }
    // The tool is switched off while the view still exists, and the view goes before the saved
    // parameters return, so nothing it does on its way out can alter them. The frame link and the
    // profile point at members of this fixture and must not stay installed.
    ~VehicleDragTest() override
    {
        g_DrawHandler.SetAction(nullptr, 0);
        m_view.reset();
        ResetGlobals();
        g_ViewParams = m_savedParams;
        SetFrameLink(nullptr);
        fw::SetAppProfile(nullptr);
    }

    // Pick state 0 stands for the start positions; -1 means that no vehicle or no subsystem is
    // being dragged.
    static void ResetGlobals()
    {
        g_nMBPickState = 0;
        g_nDragCar = -1;
        g_nDragMBSubsystem = -1;
        g_bModified = 0;
    }

    // Rounds to the nearest pixel, so points on multiples of 5 cm are hit exactly: (2.25, 0.9)
    // becomes (545, 282). Other points may be off by up to half a pixel, 2.5 cm.
    static POINT At(double x, double y)
    {
        return POINT{int32_t(std::lround(500 + x / 0.05)), int32_t(std::lround(300 - y / 0.05))};
    }

    // The worked example car standing in its start position: body corners
    // (±2.25, ±0.9) about its centre when it heads along x.
    static CCar& Standing(int index, double x, double y, double heading, double vx = 0.0, double vy = 0.0)
    {
        CCar& car = WorkedExample(index);
        car.GetDynParams().SetPos(x, y, 0.0);
        car.GetDynParams().SetPhi(0.0, 0.0, heading);
        car.GetDynParams().SetVel(vx, vy, 0.0);
        // The dynamic state is set first and then carried into the entered values and the stored
        // start state, so that all three agree when a drag begins.
        car.ModelToUser();
        car.ReplaceDataSets();
        return car;
    }

    // Press, one move and the release, through the view's tool dispatcher.
    int32_t Press(POINT from) { return m_view->ToolLButtonDown(from); }
    void Move(POINT to) { m_view->ToolMouseMove(to); }
    void Release(POINT at) { m_view->ToolLButtonUp(at); }
    // Returns what the press picked. The move and the release are sent even after a press that
    // picked nothing, which lets tests check that such a drag has no effect.
    int32_t Drag(POINT from, POINT to)
    {
        const int32_t picked = Press(from);
        Move(to);
        Release(to);
        return picked;
    }

    CColvexView& View() { return *m_view; }

    fw::Profile m_profile;
    CColvexApp m_app;
    CarList& m_list = m_app.m_CarList;
    StatusTexts m_status;
    RecordingFrame m_frame;
    RecordingImpact m_impact;
    RecordingBaseValues m_baseValues;
    RecordingMultibody m_multibody;
    RecordingPlanViewWindow m_window;
    // Members are destroyed in reverse order: the links go before the recorders they point at, and
    // the view, declared last, would go before its window and the links.
    ScopedPlanViewLink<PlanViewImpactLink> m_impactLink;
    ScopedPlanViewLink<BaseValuesDlgLink> m_baseValuesLink;
    ScopedPlanViewLink<MultibodyDragLink> m_multibodyLink;
    CViewParams m_savedParams;
    std::unique_ptr<CColvexView> m_view;
};

// Compares x and y only; z is left to the caller. A tolerance of 0 demands a value that has not
// changed at all.
void ExpectXY(const Vector3d& v, double x, double y, double tolerance = 1e-6)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
}

TEST_F(VehicleDragTest, TheCentreMovesAVehicleAndACornerTurnsIt)
{
    // The grab offset survives a move: a centre at (0, 0.22) pressed at (0, 0) and dragged by (3,
    // 4) ends at (3, 4.22), not under the cursor. In a turn the centre stays and a velocity of
    // (10, 0) becomes (0, 10), provided that it follows the heading.
    struct Case {
        const char* name;
        double y0;
        Tensa::Vector2d press, to;
        int32_t velocityFollows;
        double x, y, heading, vx, vy;
    };
    // A press 0.22 m from the centre moves; one on the front-left corner
    // turns about the centre, here by 90°: atan2(2.25, -0.9) - atan2(0.9, 2.25).
    const Case cases[] = {
        {"move", 0.22, {0, 0}, {3, 4}, 1, 3, 4.22, 0, 10, 0},
        {"turn", 0.0, {2.25, 0.9}, {-0.9, 2.25}, 1, 0, 0, kPi / 2, 0, 10},
        {"turn, velocity kept", 0.0, {2.25, 0.9}, {-0.9, 2.25}, 0, 0, 0, kPi / 2, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCar& car = Standing(0, 0.0, c.y0, 0.0, 10.0);
        // Decides whether the velocity is turned together with the vehicle; with 0 it keeps its
        // direction in the world.
        car.m_bCopyBaseValues = c.velocityFollows;
        m_baseValues.calls.clear();
        EXPECT_EQ(Press(At(c.press.x, c.press.y)), 1);
        EXPECT_EQ(g_nDragCar, 0);
        EXPECT_EQ(m_list.GetCurrentIndex(), 0);
        // The mode is 0.1 for a pick by the centre and 4.0 for one by a corner. An expected
        // heading of 0 marks the move case here.
        EXPECT_EQ(View().m_dDragMode, c.heading == 0.0 ? 0.1 : 4.0);
        Move(At(c.to.x, c.to.y));
        // The state and the entered start values follow every move.
        ExpectXY(car.GetCOGPos(), c.x, c.y);
        EXPECT_NEAR(car.GetOrient().z, c.heading, 1e-6);
        ExpectXY(car.GetDynParams().GetVel(), c.vx, c.vy);
        ExpectXY(car.m_AxleData.startPos, c.x, c.y);
        EXPECT_NEAR(car.m_AxleData.startPhi.z, c.heading, 1e-6);
        ExpectXY(car.m_AxleData.startVel, c.vx, c.vy);
        // The release comes at the point of the last move and must not apply the way a second
        // time, so the same numbers are expected again.
        Release(At(c.to.x, c.to.y));
        ExpectXY(car.GetCOGPos(), c.x, c.y);
        EXPECT_NEAR(car.GetOrient().z, c.heading, 1e-6);
        ExpectXY(car.GetDynParams().GetVel(), c.vx, c.vy);
        // The stored start state is the new one.
        ASSERT_NE(car.GetInitialPos(), nullptr);
        ExpectXY(car.GetInitialPos()->pos, c.x, c.y);
        // The drag replaces the stored start state and does not append to it, so one data set
        // remains.
        EXPECT_EQ(car.GetDataSetCount(), 1u);
        EXPECT_EQ(g_bModified, 1);
        EXPECT_EQ(m_baseValues.calls, (Calls{L"base", L"base", L"base"}));
    }
    EXPECT_EQ(m_status.texts.size(), 3u) << "one coordinate text per move";
    // The texts pile up over the three cases, so index 1 belongs to the first turn, which shows an
    // angle instead of coordinates.
    EXPECT_EQ(m_status.texts[1].substr(0, 3), L"\u03C6 =");
}

TEST_F(VehicleDragTest, FromFiveMetresOnAPickOnlyMakesTheVehicleCurrent)
{
    // A 22 m vehicle: a press 5.2 m ahead of its centre lies 5.89 m from the front corners.
    g_nCars = 2;
    Standing(0, 40.0, 0.0, 0.0);
    CCar& bus = Standing(1, 0.0, 0.0, 0.0);
    bus.m_dLength = 22.0;
    // The front lies at 10 + 1 = 11 m and the half width is 1 m, so the press at 5.2 m is
    // sqrt(5.8² + 1²) = 5.89 m from the front corners. The centre is nearer, but beyond the 5 m
    // within which a pick starts a drag.
    bus.m_dWheelX[0] = 10.0;
    bus.m_dFrontOverhang = 1.0;
    bus.m_dWidth = 2.0;
    EXPECT_EQ(Press(At(5.2, 0)), 1);
    EXPECT_EQ(g_nDragCar, 1);
    EXPECT_EQ(m_list.GetCurrentIndex(), 1);
    // From five metres on the mode holds the pick distance itself, where a nearer pick leaves 0.1
    // or 4.0.
    EXPECT_NEAR(View().m_dDragMode, 5.2, 1e-5);
    Move(At(8, 3));
    Release(At(8, 3));
    ExpectXY(bus.GetCOGPos(), 0, 0, 0);
    EXPECT_EQ(bus.GetOrient().z, 0.0);

    // Nothing under the cursor: the press picks nothing and the drag that follows does nothing.
    g_bModified = 0;
    // The nearest corner of the long vehicle, (-11, 1), is about 11 m away. A miss clears the
    // dragged vehicle but leaves the current one selected.
    EXPECT_EQ(Press(At(-12, 12)), 0);
    EXPECT_EQ(g_nDragCar, -1);
    EXPECT_EQ(m_list.GetCurrentIndex(), 1);
    Move(At(0, 0));
    Release(At(0, 0));
    EXPECT_EQ(g_bModified, 0);
    ExpectXY(g_Cars[0].GetCOGPos(), 40, 0, 0);
}

// Snapshot counter n's action number and data flag.
std::pair<int32_t, int32_t> SnapshotHeader(int32_t n)
{
    // The two numbers are 4-byte integers at offsets 48 and 52, hence the minimum of 56 bytes. A
    // shorter file gives (-1, -1), which equals none of the expected pairs and so fails the
    // comparison. The bytes are copied out because the buffer need not be aligned for integers.
    const std::string bytes = test_support::ReadFile(fw::ToUtf8(g_UndoRedo.GetSnapshotName(n)));
    if (bytes.size() < 56) return {-1, -1};
    int32_t action = 0, withData = 0;
    std::memcpy(&action, bytes.data() + 48, 4);
    std::memcpy(&withData, bytes.data() + 52, 4);
    return {action, withData};
}

TEST_F(VehicleDragTest, StartDragsCarryUnusedTargetsAndTargetDragsSwitchThemOn)
{
    const test_support::ScopedTempDir tmp;
    const int32_t savedUndo = g_bUndoOn;
    g_bUndoOn = 1;
    // Starts the numbering afresh: the first drag below writes snapshot 1000 and the second 1001.
    g_UndoRedo.Reset();

    CCar& car = Standing(0, 0.0, 0.0, 0.0);
    // Slot 3 is the one intermediate target in use. The other nine and the rest position are
    // unused and have to follow the start position.
    car.SetTargetPos(Vector3d(30, 5, 0), Vector3d(0, 0, 1), kTargetIntermediate, 3);
    Drag(At(0, 0), At(2, 1));
    ExpectXY(car.GetCOGPos(), 2, 1);
    for (int slot = 0; slot < 10; ++slot) {
        SCOPED_TRACE(slot);
        ExpectXY(car.m_Targets[slot].Pos, slot == 3 ? 30 : 2, slot == 3 ? 5 : 1);
        EXPECT_EQ(car.IsTargetPosValid(kTargetIntermediate, slot), slot == 3 ? 1 : 0);
    }
    ExpectXY(car.m_RestTarget.Pos, 2, 1);
    // Action 3 stands for a dragged start position and 6, further down, for a dragged rest
    // position.
    EXPECT_EQ(SnapshotHeader(1000), std::make_pair(3, 1));

    // The rest position: picked where the start is, dragged, switched on; the start stays.
    g_nMBPickState = 1;
    // Start and rest both lie at (2, 1) by now, so only the pick state decides which of them is
    // taken. The way (3, -3) brings the rest position to (5, -2).
    EXPECT_EQ(Drag(At(2, 1), At(5, -2)), 1);
    Vector3d rest, restPhi;
    EXPECT_EQ(car.GetTargetPos(rest, restPhi, kTargetRest, 0), 1);
    ExpectXY(rest, 5, -2);
    ExpectXY(car.GetCOGPos(), 2, 1);
    // The pick state outlasts a target drag, whereas a multibody drag sets it back to 0.
    EXPECT_EQ(g_nMBPickState, 1);
    // Every undo step keeps the stored histories, so that undoing it keeps the last run.
    EXPECT_EQ(SnapshotHeader(1001), std::make_pair(6, 1));
    // No base-values refresh outside the start positions and the multibody system.
    EXPECT_EQ(m_baseValues.calls, (Calls{L"base", L"base", L"base"}));

    // Done while the temporary folder still exists, since that is destroyed only at the end of the
    // test.
    g_UndoRedo.Reset();
    g_bUndoOn = savedUndo;
}

// A train: the worked example car heading along x at the origin, towing in
// slot 1 a one-axle trailer (type 5) at (-6, 0) heading 0.1 whose drawbar
// eye meets the head's hitch.
class VehicleDragTrainTest : public VehicleDragTest {
protected:
    VehicleDragTrainTest()
    {
        CCar& head = Standing(0, 0.0, 0.0, 0.0, 10.0);
        head.UserToModel();
        CCar& trailer = g_Cars[1];
        g_nCars = 2;
        trailer.m_nType = 5;
        trailer.m_AxleData.axles = 1;
        trailer.m_AxleData.cogPos = 50.0;
        trailer.m_AxleData.track[0] = 1.8;
        trailer.m_AxleData.emptyMass = 600.0;
        trailer.m_dLength = 3.0;
        trailer.m_dWidth = 2.0;
        trailer.m_dHeight = 2.0;
        trailer.m_dFrontOverhang = 1.5;
        // The hitch lies 6 - 2.385 m ahead of the trailer's centre.
        const double reach = 6.0 - (head.m_dLength - head.m_dFrontOverhang - head.m_dWheelX[1]);
        // The hitch lies straight ahead along the world's x axis, but the trailer is turned by
        // 0.1, so the reach is split along its own axes: 3.615 m gives a drawbar of about 3.597 m
        // and a lateral offset of about -0.361 m.
        trailer.m_dDrawbarLength = reach * std::cos(0.1);
        trailer.m_dEyeLateral = -reach * std::sin(0.1);
        trailer.m_AxleData.startPhi = Vector3d(0, 0, 0.1);
        // The coupling is entered on both sides, the head naming its trailer and the trailer its
        // towing vehicle, before the train is brought into line.
        head.m_nTowedTrailer = 1;
        trailer.m_nTowingVehicle = 0;
        UpdateCoupledTrain(1);
    }
    CCar& Head() { return g_Cars[0]; }
    CCar& Trailer() { return g_Cars[1]; }
};

TEST_F(VehicleDragTrainTest, MovingTheHeadMovesTheTrainAlong)
{
    // Checks the fixture's geometry first: the coupling has to leave the trailer at -6 m, or the
    // positions expected below would mean nothing.
    ExpectXY(Trailer().GetCOGPos(), -6, 0, 1e-9);
    Press(At(0, 0));
    Move(At(3, 4));
    // The trailer follows during the move already, by the same (3, 4), and not only when the train
    // is coupled again on release.
    ExpectXY(Trailer().GetCOGPos(), -3, 4);
    ExpectXY(Trailer().m_AxleData.startPos, -3, 4);
    Release(At(3, 4));
    ExpectXY(Head().GetCOGPos(), 3, 4);
    ExpectXY(Trailer().GetCOGPos(), -3, 4);
    EXPECT_NEAR(Trailer().GetOrient().z, 0.1, 1e-9);
    ExpectXY(Trailer().GetInitialPos()->pos, -3, 4);
}

TEST_F(VehicleDragTrainTest, TurningTheHeadTurnsTheTrainAboutIt)
{
    // Taken before the drag, because the trailer's velocity results from the coupling and is not a
    // number set by the fixture.
    const Vector3d v0 = Trailer().GetDynParams().GetVel();
    const double speed = std::hypot(v0.x, v0.y);
    // A press near the front-left corner, turned 90° about the head's centre.
    Press(At(2.0, 0.9));
    ASSERT_EQ(View().m_dDragMode, 4.0);
    Move(At(-0.9, 2.0));
    const double h = 0.1 + kPi / 2;
    // The trailer stood 6 m behind the head's centre, at (-6, 0); a quarter turn about that centre
    // takes it to (0, -6) and adds 90° to its heading of 0.1.
    ExpectXY(Trailer().GetCOGPos(), 0, -6);
    EXPECT_NEAR(Trailer().GetOrient().z, h, 1e-6);
    EXPECT_NEAR(Trailer().m_AxleData.startPhi.z, h, 1e-6);
    // During the move the trailer's speed is laid along its new heading. After the release it has
    // to equal the original velocity turned by 90°, (-vy, vx).
    ExpectXY(Trailer().GetDynParams().GetVel(), speed * std::cos(h), speed * std::sin(h));
    Release(At(-0.9, 2.0));
    // Coupled again: the whole train turned as one.
    EXPECT_NEAR(Head().GetOrient().z, kPi / 2, 1e-6);
    ExpectXY(Head().GetDynParams().GetVel(), 0, 10);
    ExpectXY(Trailer().GetCOGPos(), 0, -6);
    EXPECT_NEAR(Trailer().GetOrient().z, h, 1e-6);
    ExpectXY(Trailer().GetDynParams().GetVel(), -v0.y, v0.x);
}

TEST_F(VehicleDragTrainTest, AMovedTurntableTrailerSwingsItsDrawbarAndLeavesTheHeadInPlace)
{
    // Two axles 4 m apart, the turntable on the front one, a 3 m drawbar.
    CCar& trailer = Trailer();
    trailer.m_nType = 6;
    trailer.m_AxleData.axles = 2;
    trailer.m_AxleData.axleDist[0] = 4.0;
    trailer.m_AxleData.track[1] = 1.8;
    trailer.m_dLength = 7.0;
    trailer.m_dFrontOverhang = 1.5;
    trailer.m_dDrawbarLength = 3.0;
    trailer.m_dEyeLateral = 0.0;
    trailer.m_AxleData.startPhi = Vector3d();
    UpdateCoupledTrain(1);
    const Vector3d start = trailer.GetCOGPos();
    ASSERT_NEAR(start.y, 0.0, 1e-9);

    // Press and release share the same x, so the trailer is shifted sideways only, by twenty whole
    // pixels.
    Drag(At(start.x, 0.0), At(start.x, 1.0));
    // The turntable 1 m beside the hitch line, 3 m behind the hitch.
    const double angle = std::atan2(-1.0, 3.0);
    EXPECT_NEAR(trailer.m_Sim.steer[0], angle, 1e-6);
    EXPECT_NEAR(trailer.m_dInitSteer, angle, 1e-6);
    ExpectXY(Head().GetCOGPos(), 0, 0, 1e-9);
    EXPECT_NEAR(Head().GetOrient().z, 0.0, 1e-9);
    // Coupled on release: the drawbar keeps its length, the trailer its heading.
    const Vector3d hitch =
        Head().GetDynParams().GetLocalToWorldTransform().matrix * Head().HitchPoint(trailer) + Head().GetCOGPos();
    // The trailer's heading is still 0, so the offset of the turntable can be added without
    // turning it first.
    const Vector3d turntable = trailer.GetCOGPos() + Vector3d(trailer.m_dWheelX[1], 0, 0);
    EXPECT_NEAR(std::hypot(hitch.x - turntable.x, hitch.y - turntable.y), 3.0, 1e-6);
    // The cursor moved 1 m, but a 3 m drawbar at this angle reaches only 3 · 0.316 = 0.949 m
    // sideways, so coupling draws the trailer a little back towards the hitch line.
    EXPECT_NEAR(trailer.GetCOGPos().y, 3.0 * std::sin(-angle), 1e-6);
    EXPECT_NEAR(trailer.GetOrient().z, 0.0, 1e-9);
}

TEST_F(VehicleDragTest, DroppedOccupantRidesWithTheVehicleBelowIt)
{
    CCar& carrier = Standing(0, 10.0, 0.0, 0.0, 8.0, 1.0);
    carrier.GetDynParams().SetPosZ(0.75);
    CCar& occupant = Standing(1, 0.0, 0.0, 0.0);
    occupant.m_nType = 8;
    // The drop point lies 0.5 m ahead and 0.2 m beside the carrier's centre, well inside its body
    // of ±2.25 by ±0.9 m. The occupant then takes over the carrier's height and velocity.
    Drag(At(0, 0), At(10.5, 0.2));
    ExpectXY(occupant.GetCOGPos(), 10.5, 0.2);
    EXPECT_NEAR(occupant.GetCOGPos().z, 0.75, 1e-9);
    ExpectXY(occupant.GetDynParams().GetVel(), 8, 1);
    ExpectXY(occupant.m_AxleData.startVel, 8, 1);

    // Dropped beside it: set down on the ground, its own velocity kept.
    Drag(At(10.5, 0.2), At(10.5, 5.0));
    EXPECT_NEAR(occupant.GetCOGPos().z, occupant.m_dCogHeight, 1e-9);
}

TEST_F(VehicleDragTest, TheKinematicModelPutsAVehicleOntoItsPathOnRelease)
{
    // Speed 10 along the heading of 0.3, so that a change of direction can be told from a change
    // of speed.
    CCar& car = Standing(0, 0.0, 10.0, 0.3, 10.0 * std::cos(0.3), 10.0 * std::sin(0.3));
    car.AddTrackPoint({0, 5});
    car.AddTrackPoint({20, 5});
    for (const int32_t model : {0, 1}) {
        SCOPED_TRACE(model);
        g_nSimModel = model;
        // The second round presses and releases at the same point, (10, 6), where the first one
        // left the vehicle. What changes there comes from the path alone: y goes to 5 and the
        // heading to 0, while the speed stays 10.
        Drag(At(car.GetCOGPos().x, car.GetCOGPos().y), At(10, 6));
        ExpectXY(car.GetCOGPos(), 10, model ? 5 : 6);
        EXPECT_NEAR(car.GetOrient().z, model ? 0.0 : 0.3, 1e-9);
        ExpectXY(car.m_AxleData.startPos, 10, model ? 5 : 6);
        EXPECT_NEAR(std::hypot(car.GetDynParams().GetVel().x, car.GetDynParams().GetVel().y), 10.0, 1e-9);
        EXPECT_NEAR(car.GetDynParams().GetVel().y, model ? 0.0 : 10.0 * std::sin(0.3), 1e-9);
    }
}

TEST_F(VehicleDragTest, TheMultibodySystemIsDraggedWholeOrBySubsystemAndEndsInStartMode)
{
    OneSubsystem services;
    // The services are a local object, so the pointer is withdrawn at the end of the test before
    // the object goes.
    SetModelServices(&services);
    Standing(0, -10.0, -10.0, 0.0);
    m_frame.kinematicsBar = true;
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift);
        // Created anew in each round, so that a pressed Shift key does not reach beyond its round.
        fw::ScopedKeyState keys;
        if (shift) keys.keys.Press(fw::VK_SHIFT);
        m_multibody.calls.clear();
        m_baseValues.calls.clear();
        // The element at (20, 20) is picked 0.1 m away, by its centre: the system moves.
        EXPECT_EQ(Press(At(20.1, 20.0)), 1);
        EXPECT_EQ(g_nMBPickState, 3);
        EXPECT_EQ(g_nDragCar, 0);
        // With Shift held only the picked subsystem is dragged; -1 stands for the whole system.
        EXPECT_EQ(g_nDragMBSubsystem, shift ? 2 : -1);
        EXPECT_EQ(m_list.GetCurrentIndex(), -1);
        Move(At(22.1, 21.0));
        Release(At(22.1, 21.0));
        EXPECT_EQ(g_nMBPickState, 0);
        // The way is (2, 1): the whole system goes from (1, 1) to (3, 2), the selected subsystem
        // from (-1, 0) to (1, 1). Position and orientation are set twice with equal values, by the
        // move and by the release, but the joints are assembled only once, at the end.
        const Calls whole{L"select 2 on",        L"position 300,200,0", L"orientation 0,0,25",
                          L"position 300,200,0", L"orientation 0,0,25", L"assemble"};
        const Calls selected{L"select 2 on",
                             L"position 100,100,0 selected",
                             L"orientation 0,0,0 selected",
                             L"position 100,100,0 selected",
                             L"orientation 0,0,0 selected",
                             L"assemble"};
        EXPECT_EQ(m_multibody.calls, shift ? selected : whole);
        EXPECT_EQ(m_baseValues.calls, (Calls{L"base mb", L"base mb", L"base mb"}));
        // The recorder has kept the dragged positions; without this the second round would start
        // from the moved places.
        m_multibody.wholePos = Vector3d(1, 1, 0);
        m_multibody.selectedPos = Vector3d(-1, 0, 0);
    }
    EXPECT_EQ(m_impact.reports[0], 4) << "the kinematics bar's report after every drag call";
    ExpectXY(g_Cars[0].GetCOGPos(), -10, -10, 0);

    // Without a vehicle the system cannot be dragged.
    m_multibody.calls.clear();
    g_nCars = 0;
    Drag(At(20.1, 20.0), At(22.1, 21.0));
    EXPECT_EQ(m_multibody.calls, Calls{L"select 2 on"});
    SetModelServices(nullptr);
}

TEST_F(VehicleDragTest, TrainWalksStopAfterATableOfVehicles)
{
    // 0 tows 1, 1 tows 2 and 2 claims to tow 1 again: a broken chain that loops.
    for (int i = 0; i < 3; ++i) Standing(i, 10.0 * i, 0.0, 0.0);
    // The walk from 0 would run 1, 2, 1, 2 and so on without end if it followed the links alone.
    g_Cars[0].m_nTowedTrailer = 1;
    g_Cars[1].m_nTowedTrailer = 2;
    g_Cars[2].m_nTowedTrailer = 1;
    g_Cars[1].m_nTowingVehicle = 0;
    g_Cars[2].m_nTowingVehicle = 1;
    g_nSimModel = 0;
    // No release follows, so the positions show the walk of a single move. A second visit to
    // vehicle 1 would put it at 12 instead of 11.
    Press(At(0, 0));
    Move(At(1, 0));
    // Each vehicle of the walk moves once.
    ExpectXY(g_Cars[0].GetCOGPos(), 1, 0);
    ExpectXY(g_Cars[1].GetCOGPos(), 11, 0);
    ExpectXY(g_Cars[2].GetCOGPos(), 21, 0);
}

} // namespace
