/*
 * Draws vehicles with DrawCarAtPosition into a recording device context and checks the result by
 * looking up lines, rectangles and circles at known coordinates. A test takes a car from
 * WorkedExample, changes the fields it is about, draws a pose and then queries the recording. The
 * recording grows until m_dc.Clear(), so tests that count calls over several drawings clear it in
 * between. With a DXF writer the body, wheels and direction line go to the writer in world
 * coordinates instead. SetCarBitmapCorners and IsPointNear are also called directly.
 */
#include "program/windows/planview/CarDrawing.h"
#include "program/windows/planview/CarDrawList.h"
#include "program/core/RasterImages.h"
#include "program/model/vehicle/Car3DModel.h"
#include "tests/program/windows/planview/PlanViewTestSupport.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "platform/fw/CodePage.h"
#include "platform/tensa/Matrix3.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfOutLineObjects.h"
#include "zeichna/interchange/DxfWriter.h"

#include <numbers>

namespace {

using V3 = Tensa::Vector3d;
constexpr double kPi = std::numbers::pi;

// The default pose is the origin, unturned and heading along +x, where vehicle axes and world axes
// coincide. Expected coordinates can then be read straight off the car's dimensions unless a test
// passes a pose of its own.
class PoseDrawing : public PlanViewTest {
protected:
    // A body drawing of one line through the marker point (7, 7).
    static void MarkBody(CCar& car)
    {
        // The marker lies well outside a car 4.5 m long that stands at the origin, so a hit at (7,
        // 7, 0) means that the body drawing was used.
        car.m_pDxfCar->AddEntityImpl(
            new Zeichna::CDxfLine(Tensa::Vector3f(7, 7, 0), Tensa::Vector3f(7, 8, 0), Tensa::Vector3f(0, 0, 1), 0),
            false);
    }
    // The parameters are in a different order from those of DrawCarAtPosition, which takes kind
    // before index and time before status. They are plain numbers that convert into one another,
    // so swapping two would still compile. Tests that need a writer or steering angles call
    // DrawCarAtPosition themselves.
    void Draw(int index, const V3& pos = V3(), const V3& phi = V3(), const V3& dir = V3(1, 0, 0), uint16_t kind = 0,
              int secondary = 0, uint16_t status = 0, double time = 0.0)
    {
        DrawCarAtPosition(m_dc, nullptr, pos, phi, dir, nullptr, kind, index, time, status, nullptr, nullptr,
                          secondary);
    }
};

// One table covers what depends on m_nType: the number of wheel rectangles, the two circles and
// the drawbar triangle. Walls and trees have no circle, and type 5 is the one row with the
// triangle's three lines.
TEST_F(PoseDrawing, WhatEachKindOfVehicleShows)
{
    const struct {
        const char* what;
        uint16_t type;
        size_t wheels;
        bool cogCircle, couplingCircle;
        size_t drawbarLines;
    } cases[] = {
        {"car", 0, 4, true, false, 0},          {"pedestrian", 11, 0, true, false, 0},
        {"occupant", 8, 0, true, false, 0},     {"wall", 2, 0, false, false, 0},
        {"tree", 3, 0, false, false, 0},        {"semitrailer", 7, 4, true, true, 0},
        {"trailer load", 10, 4, true, true, 0}, {"drawbar trailer", 5, 4, true, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        // The counts below are exact, so calls left over from the previous case would make them
        // wrong.
        m_dc.Clear();
        CCar& car = WorkedExample(0);
        car.m_nType = c.type;
        MarkBody(car);
        Draw(0);
        EXPECT_TRUE(Touched(V3(7, 7, 0)));              // the body
        EXPECT_TRUE(HasLine(V3(0, 0, 0), V3(1, 0, 0))); // direction line
        EXPECT_EQ(Rectangles(), c.wheels);
        size_t cog = 0, coupling = 0;
        for (const Circle& circle : Circles()) {
            // The circles are told apart by radius: 0.15 at the origin is the centre of gravity,
            // 0.1 is the coupling. A comparison adds 0 or 1 to the count.
            cog += std::fabs(circle.radius - 0.15) < 1e-4 && circle.centre.Length() < 1e-5;
            coupling += std::fabs(circle.radius - 0.1) < 1e-4;
        }
        EXPECT_EQ(cog, c.cogCircle ? 1u : 0u);
        EXPECT_EQ(coupling, c.couplingCircle ? 1u : 0u);
        size_t lines = 0;
        // Lines that start at the marker point belong to the body and are left out. What remains
        // is the direction line plus the drawbar, so 1 + 3 = 4 for type 5.
        for (const auto* l : m_dc.Find("DrawLine")) lines += (l->model[0] - V3(7, 7, 0)).Length() > 1e-6;
        EXPECT_EQ(lines, 1 + c.drawbarLines);
    }
}

TEST_F(PoseDrawing, DrawbarTriangleAndCoupling)
{
    CCar& car = WorkedExample(0);
    car.m_nType = 5;
    car.m_dWheelX[0] = -1.0;
    car.m_dWheelY[0] = 0.8;
    car.m_dDrawbarLength = 1.5;
    car.m_dHitchHeight = 0.5;
    Draw(0);
    // k = 0.7 x 0.8 = 0.56 on either side of wheel 0; the apex L = 1.5 ahead of it.
    const V3 A(-1, 0.56, 0.5), B(-1, -0.56, 0.5), C(0.5, 0, 0.5);
    EXPECT_TRUE(HasLine(A, B));
    EXPECT_TRUE(HasLine(A, C));
    EXPECT_TRUE(HasLine(B, C));
    // Two circles are expected, and index 0 relies on the coupling being drawn before the centre
    // of gravity. The coupling sits at the apex, x = -1 + 1.5 = 0.5, at hitch height.
    const auto circles = Circles();
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_LT((circles[0].centre - C).Length(), 1e-5);
    EXPECT_NEAR(circles[0].radius, 0.1, 1e-4);
}

// For type 6 the drawbar triangle and the first axle turn together by the steering angle.
TEST_F(PoseDrawing, TurntableAxleTurnsWithTheDrawbar)
{
    CCar& car = WorkedExample(0);
    car.m_nType = 6;
    // Both front wheels share x = -1 and lie at y = 0.8 and -0.8, which puts the middle of the
    // axle, the point everything turns about, at (-1, 0).
    car.m_dWheelX[0] = car.m_dWheelX[1] = -1.0;
    car.m_dWheelY[0] = 0.8;
    car.m_dWheelY[1] = -0.8;
    car.m_dDrawbarLength = 1.5;
    car.m_dHitchHeight = 0.5;
    const double a = 0.3, s = std::sin(a), c = std::cos(a);
    // One angle per wheel: the front pair turns by 0.3 rad and the rear pair stays straight.
    const double steer[4] = {a, a, 0, 0};
    DrawCarAtPosition(m_dc, nullptr, V3(), V3(), V3(1, 0, 0), steer, 0, 0, 0.0, 0, nullptr, nullptr, 0);
    // The base points 0.56 m either side of wheel 0's axle point, across the
    // drawbar direction (c, s); the apex L ahead of their midpoint.
    const V3 A(-1 - 0.56 * s, 0.56 * c, 0.5), B(-1 + 0.56 * s, -0.56 * c, 0.5), C(-1 + 1.5 * c, 1.5 * s, 0.5);
    EXPECT_TRUE(HasLine(A, B));
    EXPECT_TRUE(HasLine(A, C));
    EXPECT_TRUE(HasLine(B, C));
    // Wheel 0's rectangle centred at (-1 - 0.8 s, 0.8 c), 0.6 m long along (c, s).
    const V3 centre(-1 - 0.8 * s, 0.8 * c, 0);
    // This is the rear right corner of the wheel, 0.3 back and 0.1 to the right in its own turned
    // axes. With s = 0.296 and c = 0.955 the centre moves from (-1, 0.8) to about (-1.236, 0.764)
    // and the corner lies near (-1.493, 0.580). A wheel that turned on the spot would miss it.
    EXPECT_TRUE(Touched(centre + V3(-0.3 * c + 0.1 * s, -0.3 * s - 0.1 * c, 0)));
}

TEST_F(PoseDrawing, TwinTyresSitInwardsAndCrossesFollowTheOption)
{
    CCar& car = WorkedExample(0);
    // Wheels 2 and 3 are the rear pair at y = 0.75 and y = -0.75. Four wheels and two twins give
    // the six rectangles expected below.
    for (const int i : {2, 3}) {
        car.m_WheelData[i].twinTires = 1;
        car.m_WheelData[i].twinSpacing = 0.3;
    }
    Refresh().m_bDrawWheelCross = 1;
    Draw(0);
    EXPECT_EQ(Rectangles(), 6u);
    // The left rear twin 0.3 m to the right of y = 0.75, the right one 0.3 m to the left of -0.75.
    EXPECT_TRUE(Touched(V3(-1.35 - 0.3, 0.45 - 0.1, 0)));
    EXPECT_TRUE(Touched(V3(-1.35 - 0.3, -0.45 - 0.1, 0)));
    // A twin placed outwards would have its centre at y = 0.75 + 0.3 = 1.05, so nothing may be
    // drawn there.
    EXPECT_FALSE(Touched(V3(-1.35 - 0.3, 1.05 - 0.1, 0)));
    // Both diagonals of each of the six rectangles, and the direction line.
    EXPECT_EQ(m_dc.Find("DrawLine").size(), 6u * 2 + 1);
}

// The hitch belongs to the drawing of the towing car, but its overhang and height are set on the
// trailer. The two vehicles are linked from both sides, by m_nTowingVehicle and m_nTowedTrailer.
TEST_F(PoseDrawing, TowingVehicleDrawsItsHitch)
{
    CCar& car = WorkedExample(0);
    CCar& trailer = WorkedExample(1);
    trailer.m_nType = 5;
    trailer.m_nTowingVehicle = 0;
    trailer.m_dHitchOverhang = 0.5;
    trailer.m_dHitchHeight = 0.5;
    car.m_nTowedTrailer = 1;
    Draw(0);
    // The rear end at 2.25 - 4.5 = -2.25; the bar reaches 0.5 + 0.15 behind it,
    // the cross bar stands 0.5 behind it.
    EXPECT_TRUE(HasLine(V3(-2.25, 0, 0.5), V3(-2.9, 0, 0.5)));
    EXPECT_TRUE(HasLine(V3(-2.75, -0.15, 0.5), V3(-2.75, 0.15, 0.5)));
}

// The recorded line is 1 m long whatever the speed, and it is given in vehicle axes. A world
// direction along y therefore appears as (1, 0, 0) once the car is turned by 90 degrees. When dir
// is zero, startVel takes its place.
TEST_F(PoseDrawing, DirectionLineInVehicleAxes)
{
    CCar& car = WorkedExample(0);
    car.m_AxleData.startVel = V3(0, 5, 0);
    const struct {
        const char* what;
        V3 phi, dir, expected;
    } cases[] = {
        {"standing: the initial velocity", V3(0, 0, 0), V3(0, 0, 0), V3(0, 1, 0)},
        {"standing, turned 90 degrees", V3(0, 0, kPi / 2), V3(0, 0, 0), V3(1, 0, 0)},
        {"moving along world y, turned 90 degrees", V3(0, 0, kPi / 2), V3(0, 3, 0), V3(1, 0, 0)},
        {"moving along world x", V3(0, 0, 0), V3(2, 0, 0), V3(1, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_dc.Clear();
        Draw(0, V3(), c.phi, c.dir);
        EXPECT_TRUE(HasLine(V3(0, 0, 0), c.expected, 1e-9 + 1e-6));
    }
}

// With kind 0 the secondary flag chooses between two colours. The intermediate kind wins over that
// flag: its row passes secondary = 1 and still expects 0x404040. The colour is read from the
// single centre of gravity circle.
TEST_F(PoseDrawing, PoseColourByKind)
{
    WorkedExample(0);
    const struct {
        uint16_t kind;
        int secondary;
        uint32_t color;
    } cases[] = {{0, 0, 0x0000FF}, {0, 1, 0x00FF00}, {kCarPoseIntermediate, 1, 0x404040}, {kCarPoseRest, 0, 0x808080}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        m_dc.Clear();
        Draw(0, V3(), V3(), V3(1, 0, 0), c.kind, c.secondary);
        const auto circles = Circles();
        ASSERT_EQ(circles.size(), 1u);
        EXPECT_EQ(circles[0].color, c.color);
    }
}

// The photograph takes the place of the body drawing, while the wheels, the circle and the
// direction line are still drawn.
TEST_F(PoseDrawing, PhotographReplacesTheBody)
{
    const test_support::TempFolder dir;
    test_support::WriteFile(dir / "car.bmp", test_support::Bmp24(450, 180));
    CCar& car = WorkedExample(0);
    MarkBody(car);
    ASSERT_TRUE(car.m_DxfTime.LoadCarBitmap(fw::FromUtf8((dir / "car.bmp").string())));
    // A changed matrix with processing switched on gives the texture a reason to use its colour
    // matrix; after the drawing it must report that it does not.
    car.m_DxfTime.PlaceCarBitmap()->m_ColorMatrix[0] = 3;
    car.m_DxfTime.PlaceCarBitmap()->m_bColorProcessing = 1;
    Draw(0, V3(10, 5, 0.5), V3(0, 0, kPi / 2), V3(0, 1, 0));
    EXPECT_FALSE(Touched(V3(7, 7, 0)));
    EXPECT_EQ(Rectangles(), 4u);                  // the four wheels
    ASSERT_EQ(m_dc.Find("DrawSolid").size(), 1u); // the photograph
    EXPECT_FALSE(car.m_DxfTime.PlaceCarBitmap()->GetTexture()->GetUseColorMatrix());
    // The rear left corner of the photograph in world coordinates: (-2.25, 0.9) turned by 90
    // degrees is (-0.9, -2.25), added to (10, 5). The direction line checked below is recorded in
    // vehicle axes, although both come from the same drawing.
    EXPECT_TRUE(Touched(V3(9.1, 2.75, 0)));
    EXPECT_EQ(Circles().size(), 1u);
    EXPECT_TRUE(HasLine(V3(0, 0, 0), V3(1, 0, 0)));
}

TEST_F(PoseDrawing, PhotographCornersFollowThePose)
{
    WorkedExample(0);
    const test_support::TempFolder dir;
    test_support::WriteFile(dir / "car.bmp", test_support::Bmp24(450, 180));
    C2DCarBitmap photo;
    photo.Load(fw::FromUtf8((dir / "car.bmp").string()), true, true);
    ASSERT_TRUE(photo.HasTexture());
    // Half height 4.5 x 0.5 / 450 x 180 = 0.9 m; rear -2.25, front 2.25; turned 90 degrees.
    SetCarBitmapCorners(photo, 0, V3(10, 5, 0.5), V3(0, 0, kPi / 2));
    // The corners run rear left, front left, front right, rear right as seen from the vehicle. A
    // different order would mirror or turn the picture.
    const Tensa::Vector2d expected[4] = {{9.1, 2.75}, {9.1, 7.25}, {10.9, 7.25}, {10.9, 2.75}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(photo.m_Corners[k].x, expected[k].x, 1e-5) << k;
        EXPECT_NEAR(photo.m_Corners[k].y, expected[k].y, 1e-5) << k;
    }
    // Without pixels the photograph has no height.
    photo.Clear();
    // Both corners on the rear edge fall together when the height is zero, and at the origin that
    // means y is exactly 0.
    SetCarBitmapCorners(photo, 0, V3(), V3());
    EXPECT_EQ(photo.m_Corners[0].y, 0.0f);
}

// The status word decides which solids of the time-dependent drawing are filled, chosen by group
// number. Bit 0x1 fills group 20, 0x4 group 40 and 0x2 group 41, while group 50 is filled as soon
// as one of the four tested bits is set.
TEST_F(PoseDrawing, LampsOfRecorderVehiclesFollowTheStatusWord)
{
    CCar& car = WorkedExample(0);
    MarkBody(car);
    Zeichna::CDxfDraw& timed = *car.m_DxfTime.AddDrawing();
    for (const uint16_t group : {20, 40, 41, 50})
        timed.AppendToSolid(0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0x123456, 0, group, nullptr, nullptr);
    // Display bit 3 selects the time-dependent drawing instead of the body.
    Refresh().m_RefreshMode = 1u << 3;
    // Returns the state of the first solid with the given group number, and also false when there
    // is none. The cast relies on the drawing holding just the solids appended above.
    auto filled = [&](uint16_t group) {
        for (const auto& e : timed.GetEntities()) {
            const auto* o = static_cast<const Zeichna::CDxfObject*>(e.get());
            if (o->GetGroupNr() == group) return o->IsFilled() != 0;
        }
        return false;
    };
    const struct {
        bool recorder;
        uint16_t status;
        bool g20, g40, g41, g50;
    } cases[] = {
        {true, 0x1, true, false, false, true},   {true, 0x4, false, true, false, true},
        {true, 0x2, false, false, true, true},   {true, 0x8, false, false, false, true},
        {true, 0x0, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        car.m_bUdsCar = c.recorder;
        m_dc.Clear();
        Draw(0, V3(), V3(), V3(1, 0, 0), 0, 0, c.status, 1.0);
        EXPECT_FALSE(Touched(V3(7, 7, 0))); // the time-dependent drawing replaces the body
        EXPECT_EQ(filled(20), c.g20);
        EXPECT_EQ(filled(40), c.g40);
        EXPECT_EQ(filled(41), c.g41);
        EXPECT_EQ(filled(50), c.g50);
    }
    // Without recorder data the status word changes nothing.
    car.m_bUdsCar = 0;
    Draw(0, V3(), V3(), V3(1, 0, 0), 0, 0, 0xF, 1.0);
    EXPECT_FALSE(filled(50));
    // Without display bit 3 the body drawing is drawn.
    Refresh().m_RefreshMode = 0;
    m_dc.Clear();
    Draw(0);
    EXPECT_TRUE(Touched(V3(7, 7, 0)));
}

// m_bNoRedraw suppresses drawing on the screen, but printing goes ahead in spite of it.
TEST_F(PoseDrawing, NothingWithoutADeviceOrWhileRedrawIsOff)
{
    WorkedExample(0);
    Refresh().m_bNoRedraw = 1;
    m_dc.Clear();
    Draw(0);
    EXPECT_TRUE(m_dc.calls.empty());
    m_cdc.m_bPrinting = true;
    Draw(0);
    EXPECT_FALSE(m_dc.calls.empty());
}

TEST_F(PoseDrawing, WriterTakesTheBodyWheelsAndDirectionThroughThePose)
{
    CCar& car = WorkedExample(0);
    car.m_pDxfCar->AddEntityImpl(
        new Zeichna::CDxfLine(Tensa::Vector3f(0, 0, 0), Tensa::Vector3f(1, 0, 0), Tensa::Vector3f(0, 0, 1), 0), false);
    Zeichna::DxfWriter writer;
    // Turned 90 degrees at (10, 5, 0.5): the ground frame lies 0.5 m below, at (10, 5, 0).
    DrawCarAtPosition(m_dc, &writer, V3(10, 5, 0.5), V3(0, 0, kPi / 2), V3(0, 2, 0), nullptr, 0, 0, 0.0, 0, nullptr,
                      nullptr, 0);
    std::vector<const Zeichna::dxfout::LineObject*> lines;
    for (const auto& e : writer.GetEntities()) {
        const auto* line = dynamic_cast<const Zeichna::dxfout::LineObject*>(e.get());
        // The assertion also guards the uses below, which dereference the stored pointers. The
        // order counts too: the body comes first, then the wheels, and the direction line is last.
        ASSERT_NE(line, nullptr); // no circle goes to the file
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 1u + 4 * 4 + 1); // body, four wheels of four lines, direction
    auto near = [](const Tensa::Vector3f& p, const V3& q) { return (V3(p.x, p.y, p.z) - q).Length() < 1e-5; };
    EXPECT_TRUE(near(lines[0]->m_start, V3(10, 5, 0)));
    EXPECT_TRUE(near(lines[0]->m_end, V3(10, 6, 0)));
    // Wheel 0 at (1.35, 0.75), 0.6 long and 0.2 wide, turned onto world axes.
    EXPECT_TRUE(near(lines[1]->m_start, V3(10 - 0.75 + 0.1, 5 + 1.35 - 0.3, 0)));
    const auto* direction = lines.back();
    EXPECT_TRUE(near(direction->m_start, V3(10, 5, 0)));
    EXPECT_TRUE(near(direction->m_end, V3(10, 6, 0)));
    // Drawing a line of the same colour through DXFLine yields the expected colour number without
    // repeating the conversion here.
    Zeichna::DxfWriter reference;
    DXFLine(&reference, 0, 0, 0, 1, 0, 0, car.m_Colors[0]);
    EXPECT_EQ(direction->m_nColor, reference.GetEntities()[0]->m_nColor);
    EXPECT_FALSE(Touched(V3(1, 0, 0)));
    EXPECT_EQ(Circles().size(), 1u); // the circle stays on the screen
}

// With kImpactOutlineIndex in place of a vehicle index the lines are recorded in world
// coordinates, and no centre of gravity circle is drawn.
TEST_F(PoseDrawing, ImpactOutlineAtTheWorldPose)
{
    CCar& car = WorkedExample(0);
    MarkBody(car);
    Draw(kImpactOutlineIndex, V3(10, 5, 0), V3(0, 0, kPi / 2), V3(0, 3, 0));
    EXPECT_TRUE(Touched(V3(7, 7, 0)));
    EXPECT_TRUE(HasLine(V3(10, 5, 0), V3(10, 6, 0)));
    // Wheels at world positions without a further transform: wheel 0 at (10 - 0.75, 5 + 1.35).
    EXPECT_EQ(Rectangles(), 4u);
    EXPECT_TRUE(Touched(V3(10 - 0.75 + 0.1, 5 + 1.35 - 0.3, 0)));
    EXPECT_TRUE(Circles().empty());
    for (const auto& [c, pen] : WithPens("DrawLine")) {
        // Starting at x = 10 singles out the direction line, since the body marker starts at x =
        // 7.
        if (c->model[0].x == 10.0) {
            EXPECT_EQ(pen, 0xFF0000u);
        }
    }
}

// The tolerance holds for each axis on its own and is not a distance: the first pair is about
// 0.173 apart and still near at 0.1. The added 1e-12 absorbs rounding in differences such as 1.1 -
// 1. The two failing pairs differ in opposite directions, so the sign must not matter.
TEST(PointNear, EveryAxisWithinTheTolerance)
{
    const V3 a(1, 2, 3);
    EXPECT_TRUE(IsPointNear(a, V3(1.1, 1.9, 3.1), 0.1 + 1e-12));
    EXPECT_FALSE(IsPointNear(a, V3(1, 2, 3.2), 0.1));
    EXPECT_FALSE(IsPointNear(a, V3(0.8, 2, 3), 0.1));
}

} // namespace
