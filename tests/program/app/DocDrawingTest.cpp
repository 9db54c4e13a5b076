/*
 * These tests call the document's drawing, friction, multibody, camera and sensor methods and then
 * look at what changed behind them. Most calls go as JSON requests through the dispatch table to
 * one document; a few go to the document directly. The effects land in global state such as the
 * drawing, the body system, the friction polygons and the car table, or in a recorder that stands
 * in for the windows. Because the drawing and the body system are global, the fixture empties both
 * before each test, and afterwards empties the drawing again and puts the earlier bodies back.
 */
#include "program/app/ColvexDoc.h"
#include "program/core/SceneDrawing.h"
#include "program/app/DocDispatch.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "tests/program/app/AutomationTestSupport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/entities/DxfSolid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using automation::Json;

// A colour word with red in the low byte, as the drawing keeps it.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    // Rgb(0x12, 0x34, 0x56) gives 0x563412. Each part must fit in 8 bits, since nothing is masked
    // and a larger value would spill into the next colour.
    return r | (g << 8) | (b << 16);
}

class DocDrawing : public AutomationTest {
protected:
    // The table gets a function that returns the document, so the address is fetched when a call
    // needs it. The document is declared before the table and therefore outlives it.
    DocDrawing() : table(automation::BuildDocumentTable([this] { return &doc; }))
    {
        SetDdeHost(&windows);
        g_DxfDraw.RemoveAllEntities();
        // The copy must be taken before Clear, because the destructor refills the global system
        // from it.
        saved = g_pMBSystem->Snapshot();
        g_pMBSystem->Clear();
    }
    ~DocDrawing() override
    {
        g_DxfDraw.RemoveAllEntities();
        *g_pMBSystem = saved.Snapshot();
    }

    // Builds one request and returns the whole reply, in which the tests look for "result", "out"
    // or "error". The parameters are matched by position, so their order is part of what is
    // tested.
    Json Call(const char* method, Json params)
    {
        return table.Dispatch({{"id", 1}, {"method", method}, {"params", std::move(params)}});
    }

    // Reads the list anew on each call. Index 0 is the entity added first, which the tests use to
    // tell old entities from new ones.
    std::vector<Zeichna::Entity*> Entities() const
    {
        std::vector<Zeichna::Entity*> all;
        for (size_t i = 0; i < g_DxfDraw.GetNumEntities(); ++i) all.push_back(g_DxfDraw.GetEntity(i));
        return all;
    }

    // Records what reaches the windows.
    struct Windows : DdeHost {
        // The two redraw requests leave different texts, so a test can tell which one was made,
        // how often and in what order.
        void InvalidateMainFrame() override { log.push_back("invalidate frame"); }
        void RedrawPlanView() override { log.push_back("redraw view"); }
        void SetCameraParameters(const Camera& c) override { cameras.push_back(c); }
        std::vector<std::string> log;
        std::vector<Camera> cameras;
    } windows;

    TerrainLists terrain;
    CMBSystem saved;
    CColvexDoc doc;
    automation::AutoTable table;
};

// The first word travels as a signed 16-bit number: 65536 - 32750 = 32786 = 0x8012. After the two
// colour words come x and y of the start, x and y of the end, and last the two heights.
TEST_F(DocDrawing, LinesTakeColourAndStyleFromTheTwoWordsAndChain)
{
    // 0x8012: style byte 0x80 (new line), red 0x12; 0x3456: green 0x34, blue 0x56.
    ASSERT_FALSE(Call("AddDxfLine", {-32750, 0x3456, 0, 0, 1, 0, 5, 6}).contains("error"));
    ASSERT_EQ(Entities().size(), 1u);
    const auto* first = dynamic_cast<Zeichna::CDxfLine*>(Entities()[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetColor(), Rgb(0x12, 0x34, 0x56));
    ASSERT_EQ(first->GetNumPoints(), 2);
    // The drawing's lines are planar: later points keep the first one's height.
    EXPECT_EQ(first->GetPoint(0), Tensa::Vector3f(0, 0, 5));
    EXPECT_EQ(first->GetPoint(1).x, 1.0f);
    EXPECT_EQ(first->GetPoint(1).y, 0.0f);
    // A line invalidates the frame once, while points and circles ask for a redraw of the view
    // instead.
    EXPECT_EQ(windows.log, std::vector<std::string>{"invalidate frame"});

    // Style byte 0: the second point goes onto the same line.
    Call("AddDxfLine", {0x0012, 0x3456, 1, 0, 2, 2, 6, 7});
    // The call carries two points, but the line grows only from 2 to 3: its start (1, 0) is
    // already the end of the line and is not added again.
    ASSERT_EQ(Entities().size(), 1u);
    ASSERT_EQ(first->GetNumPoints(), 3);
    EXPECT_EQ(first->GetPoint(2).x, 2.0f);
    EXPECT_EQ(first->GetPoint(2).y, 2.0f);

    // Bit 0x80 again: another line, in its own colour.
    Call("AddDxfLine", {static_cast<int16_t>(0x80ff), 0x0000, 5, 5, 6, 6, 0, 0});
    // The new entity has to leave the first line at 3 points, otherwise the style bit would have
    // been ignored and the chain continued.
    ASSERT_EQ(Entities().size(), 2u);
    EXPECT_EQ(first->GetNumPoints(), 3);
    EXPECT_EQ(Entities()[1]->GetColor(), Rgb(0xff, 0, 0));
}

TEST_F(DocDrawing, PointsAndCirclesAreAddedAndRedrawn)
{
    // Here the colour is a single number that reaches the entity unchanged, unlike the two words
    // of a line. The coordinates follow as x, y, z, and the circle takes its radius last.
    Call("AddDxfPoint", {0x00ff00, 1.5, 2.5, 3.5});
    Call("AddDxfCircle", {0x0000ff, -1, 2, 0.5, 4});
    const std::vector<Zeichna::Entity*> all = Entities();
    ASSERT_EQ(all.size(), 2u);

    const auto* point = dynamic_cast<Zeichna::CDxfPoint*>(all[0]);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetPosition(), Tensa::Vector3f(1.5f, 2.5f, 3.5f));
    // Size and style are not parameters of the call; the method chooses them itself.
    EXPECT_FLOAT_EQ(point->GetPointSize(), 0.2f);
    EXPECT_EQ(point->GetPointStyle(), Zeichna::CDxfPoint::StyleCross);
    EXPECT_EQ(point->GetColor(), 0x00ff00u);

    const auto* circle = dynamic_cast<Zeichna::CDxfCircle*>(all[1]);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetCenter(), Tensa::Vector3f(-1, 2, 0.5f));
    EXPECT_FLOAT_EQ(circle->GetRadius(), 4.0f);
    // The caller gives no normal either, so the circle lies flat in the xy plane at its centre's
    // height.
    EXPECT_EQ(circle->GetNormal(), Tensa::Vector3f(0, 0, 1));
    EXPECT_EQ(circle->GetColor(), 0x0000ffu);
    EXPECT_EQ(windows.log, (std::vector<std::string>{"redraw view", "redraw view"}));
}

TEST_F(DocDrawing, SolidCornersOfTheFirstSelectedSolidInDrawingOrder)
{
    // Adds a rectangle 1 wide and 2 high whose left edge is at x. For x = 20 the corners run (20,
    // 0), (21, 0), (21, 2), (20, 2), so the x values in a reply tell which solid answered.
    const auto addSolid = [](float x, bool select) {
        const Tensa::Vector3f corners[4] = {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 2, 0}, {x, 2, 0}};
        const util::ref_ptr<Zeichna::CDxfSolid> solid(new Zeichna::CDxfSolid(corners, nullptr, false));
        g_DxfDraw.AddEntityImpl(solid.get(), select);
    };
    // Eight numbers hold the four corners as x, y pairs. The ninth shows that what lies beyond
    // them comes back as it was sent.
    const Json sent = {9, 9, 9, 9, 9, 9, 9, 9, 9};

    // A solid is present but not selected, so the call has nothing to report: it answers false and
    // returns the array untouched.
    addSolid(10, false);
    // The explicit array call makes the nine numbers one parameter instead of nine.
    Json reply = Call("GetSolidCoordinates", Json::array({sent}));
    EXPECT_EQ(reply["result"], false);
    EXPECT_EQ(reply["out"]["pArray"], sent);

    // Selected in the reverse of drawing order: drawing order decides.
    addSolid(20, false);
    // The solid at 30 is selected while it is added, and the one at 20 only afterwards. An answer
    // by order of selection would therefore start with 30.
    addSolid(30, true);
    g_DxfDraw.Select(Entities()[1], 0);
    reply = Call("GetSolidCoordinates", Json::array({sent}));
    EXPECT_EQ(reply["result"], true);
    EXPECT_EQ(reply["out"]["pArray"], (Json{20, 0, 21, 0, 21, 2, 20, 2, 9}));
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(DocDrawing, ArraysThatCannotBeReadShowTheMessageAndChangeNothing)
{
    // With a selected solid in place the call would succeed, so each failure below must come from
    // the array itself.
    const Tensa::Vector3f corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const util::ref_ptr<Zeichna::CDxfSolid> solid(new Zeichna::CDxfSolid(corners, nullptr, false));
    g_DxfDraw.AddEntityImpl(solid.get(), true);

    // Seven numbers are one short of the eight needed, and the text "8" is not converted to a
    // number.
    const std::map<std::string, Json> solidArrays = {
        {"seven numbers", Json{1, 2, 3, 4, 5, 6, 7}},
        {"not an array", Json("corners")},
        {"a text inside", Json{1, 2, 3, 4, 5, 6, 7, "8"}},
        {"nothing", Json()},
    };
    for (const auto& [name, array] : solidArrays) {
        SCOPED_TRACE(name);
        // Cleared in each round, so that the count of one below belongs to this case alone.
        messages.service.shown.clear();
        const Json reply = Call("GetSolidCoordinates", Json::array({array}));
        EXPECT_EQ(reply["result"], false);
        EXPECT_EQ(reply["out"]["pArray"], array);
        ASSERT_EQ(messages.service.shown.size(), 1u);
        EXPECT_EQ(messages.service.shown[0].text, L"Failed to access array data");
    }

    struct PolygonCase {
        const char* name;
        int count;
        Json points;
    };
    // A count of n needs 2n numbers: 3 points need 6, and the first case sends 5. The negative
    // count comes with a readable pair, so it is the count that is refused there.
    const PolygonCase polygonCases[] = {
        {"one number short of the count", 3, Json{0, 0, 1, 0, 1}},
        {"not an array", 1, Json(2.0)},
        {"a text inside", 1, Json{0, "1"}},
        {"negative count", -1, Json{0, 0}},
    };
    for (const PolygonCase& c : polygonCases) {
        SCOPED_TRACE(c.name);
        messages.service.shown.clear();
        Call("AddFrictionPoly", {0.5, c.count, c.points});
        EXPECT_EQ(g_FrictionPolygons.GetPolygonCount(false), 0);
        ASSERT_EQ(messages.service.shown.size(), 1u);
        EXPECT_EQ(messages.service.shown[0].text, L"Failed to access array data");
    }
}

// The count of 3 takes six numbers and gives the triangle (0, 0), (4, 0), (4, 3) at height 0.
TEST_F(DocDrawing, FrictionPolygonTakesTheCountedPairs)
{
    // A pair past the count is not read.
    Call("AddFrictionPoly", {0.35, 3, {0, 0, 4, 0, 4, 3, 99, 99}});
    ASSERT_EQ(g_FrictionPolygons.GetPolygonCount(false), 1);
    const SlopePolygon* polygon = g_FrictionPolygons.GetPolygon(0, false);
    EXPECT_DOUBLE_EQ(polygon->m_dMue, 0.35);
    std::vector<Tensa::Vector3d> points;
    polygon->GetVertices3D(points);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1], Tensa::Vector3d(4, 0, 0));
    EXPECT_EQ(points[2], Tensa::Vector3d(4, 3, 0));
    // At x = 3 the slanted side from (0, 0) to (4, 3) is at y = 2.25, so (3, 1) lies below it and
    // inside.
    EXPECT_TRUE(polygon->IsPointInside(3, 1));
    EXPECT_DOUBLE_EQ(doc.GetPolyFriction(0), 0.35);
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(DocDrawing, StoredBodyValuesReadAtAnyTimeAndShapeLimitsHold)
{
    // Body 0 is the control: its nine values are set to 123 and must keep it while body 1 is
    // written. The reference is used after a second AddBody, which relies on bodies staying where
    // they are.
    CMultiBodyElement& other = *g_pMBSystem->AddBody();
    g_pMBSystem->AddBody();
    for (double* v : {&other.m_dFrictionCars, &other.m_dFrictionGround, &other.m_dStiffness, &other.m_dHysteresis,
                      &other.m_dMass, &other.m_dA, &other.m_dB, &other.m_dC, &other.m_dN})
        *v = 123.0;
    struct Case {
        int number;
        double set, read;
    };
    // Values below a limit are raised to it: 0.0005 and -2.0 become 0.001 for numbers 111 and 113,
    // and 0.5 becomes 1.0 for number 114. Values above the limit, such as 0.3 and 4.0, pass
    // unchanged.
    const Case cases[] = {
        {106, 0.7, 0.7},      {107, 0.55, 0.55}, {108, 2.5e5, 2.5e5}, {109, 0.2, 0.2}, {110, 75.0, 75.0},
        {111, 0.0005, 0.001}, {112, 0.3, 0.3},   {113, -2.0, 0.001},  {114, 0.5, 1.0}, {114, 4.0, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        ASSERT_FALSE(Call("SetMBDefVal", {1, c.number, c.set}).contains("error"));
        // Body 1 has been given no stored states, and the time makes no difference for these
        // numbers, not even a negative one.
        for (const double t : {0.0, 3.5, -1e10})
            EXPECT_DOUBLE_EQ(Call("GetMBDefVal", {t, 1, c.number})["result"].get<double>(), c.read);
        EXPECT_EQ(doc.GetMBDefVal(0, 0, static_cast<int16_t>(c.number)), 123.0);
    }
    // Reads the fields directly, so that a setter and getter that mixed up the same two numbers
    // would still be noticed. Number 114 was set twice, and the later 4.0 counts.
    const CMultiBodyElement& body = g_pMBSystem->Body(1);
    EXPECT_DOUBLE_EQ(body.m_dStiffness, 2.5e5);
    EXPECT_DOUBLE_EQ(body.m_dA, 0.001);
    EXPECT_DOUBLE_EQ(body.m_dN, 4.0);
    // The expected radius is the length of the three stored values after limiting, about
    // 0.3000033, and not of the values sent.
    EXPECT_DOUBLE_EQ(body.m_dRadius, std::sqrt(0.001 * 0.001 + 0.3 * 0.3 + 0.001 * 0.001)) << "the radius follows";
}

TEST_F(DocDrawing, BodyIndexOutsideTheListOrUnknownNumberGivesZeroAndChangesNothing)
{
    CMultiBodyElement& body = *g_pMBSystem->AddBody();
    body.m_dMass = 80.0;
    body.m_dStiffness = 1e5;
    // A copy and not a reference, so it keeps the values from before the calls.
    const CMultiBodyElement before = body;
    // With a single body only index 0 exists. The index 1 is the first one past the end, and
    // -32768 is the smallest a 16-bit index can be.
    for (const int index : {-1, -32768, 1, 200}) {
        SCOPED_TRACE(index);
        doc.SetMBDefVal(static_cast<int16_t>(index), 110, 5.0);
        doc.SetMBDefVal(static_cast<int16_t>(index), 111, 5.0);
        EXPECT_EQ(doc.GetMBDefVal(0, static_cast<int16_t>(index), 110), 0.0);
    }
    // The numbers used in these tests run from 100 to 126, so 99 and 127 are the neighbours just
    // outside.
    for (const int number : {99, 127, 0, -110}) {
        SCOPED_TRACE(number);
        doc.SetMBDefVal(0, static_cast<int16_t>(number), 5.0);
        EXPECT_EQ(doc.GetMBDefVal(0, 0, static_cast<int16_t>(number)), 0.0);
    }
    // Values read at a time are not set.
    doc.SetMBDefVal(0, 100, 5.0);
    doc.SetMBDefVal(0, 115, 5.0);
    EXPECT_EQ(body.m_dMass, before.m_dMass);
    EXPECT_EQ(body.m_dStiffness, before.m_dStiffness);
    EXPECT_EQ(body.m_dA, before.m_dA);
    EXPECT_EQ(body.m_InitPos, before.m_InitPos);
    EXPECT_EQ(body.m_InitVel, before.m_InitVel);
}

TEST_F(DocDrawing, ValuesAtATimeComeFromTheBodysStateAtThatTime)
{
    // Two bodies come first, so the one under test has index 2 and an answer taken from body 0 or
    // 1 would show.
    g_pMBSystem->AddBody();
    g_pMBSystem->AddBody();
    CMultiBodyElement& body = *g_pMBSystem->AddBody();
    // Two stored states; at 1.25 s, a quarter of the way from the first.
    CMBBodyState s0, s1;
    s1.m_dTime = 5.0;
    // Both arrays list the six vectors in the same order, so index g names the same quantity in
    // either state. Index 1 is the angles, which the loop treats separately.
    Tensa::Vector3d* v0[] = {&s0.m_Pos, &s0.m_Phi, &s0.m_Vel, &s0.m_Omega, &s0.m_Acc, &s0.m_AngAcc};
    Tensa::Vector3d* v1[] = {&s1.m_Pos, &s1.m_Phi, &s1.m_Vel, &s1.m_Omega, &s1.m_Acc, &s1.m_AngAcc};
    // Each component gets its own start value, and x, y and z grow by 4, 8 and 12. A quarter of
    // the way adds 1, 2 and 3, so a swapped group or axis changes the result.
    for (int g = 0; g < 6; ++g) {
        // The angles are read back from the blended orientation: they stay put here.
        const double scale = g == 1 ? 0.01 : 1.0;
        *v0[g] = scale * Tensa::Vector3d(10.0 * g, 10.0 * g + 1, 10.0 * g + 2);
        *v1[g] = *v0[g] + (g == 1 ? Tensa::Vector3d() : Tensa::Vector3d(4, 8, 12));
    }
    // The angles are answered from the orientation, so each quaternion has to be built from the
    // same angles that the test expects back.
    for (CMBBodyState* s : {&s0, &s1}) {
        Tensa::Matrix3d r;
        r.RotZYX(s->m_Phi.x, s->m_Phi.y, s->m_Phi.z);
        s->m_Quat.Set(r);
    }
    body.m_History = {s0, s1};

    // The numbers do not follow the order of the vectors: angular velocity starts at 121 and
    // acceleration at 118.
    const int firsts[] = {100, 103, 115, 121, 118, 124}; // position, angles, velocity, angular velocity, accelerations
    for (int g = 0; g < 6; ++g)
        for (int k = 0; k < 3; ++k) {
            const int number = firsts[g] + k;
            SCOPED_TRACE(number);
            // For number 115, the x velocity, this is 20 + 0.25 * (24 - 20) = 21.
            const double expected = (*v0[g])[k] + 0.25 * ((*v1[g])[k] - (*v0[g])[k]);
            // A tolerance is needed because the angles pass through a matrix and a quaternion on
            // the way.
            EXPECT_NEAR(Call("GetMBDefVal", {1.25, 2, number})["result"].get<double>(), expected, 1e-6);
        }
    // A single stored state gives no state at a time.
    body.m_History.resize(1);
    EXPECT_EQ(doc.GetMBDefVal(1.25, 2, 100), 0.0);
}
TEST_F(DocDrawing, CameraGoesToTheThreeDWindow)
{
    Call("SetCameraParameters", {1.5, -2, 3, 0.25, -0.5, 35, 2});
    ASSERT_EQ(windows.cameras.size(), 1u);
    const DdeHost::Camera& c = windows.cameras[0];
    // The six floats are compared in one go, so two swapped parameters fail the test.
    EXPECT_EQ(std::vector<float>({c.posX, c.posY, c.posZ, c.rotX, c.rotY, c.focalLength}),
              std::vector<float>({1.5f, -2.f, 3.f, 0.25f, -0.5f, 35.f}));
    EXPECT_EQ(c.relMode, 2);
    // Without windows nothing is there to take it.
    SetDdeHost(nullptr);
    EXPECT_FALSE(Call("SetCameraParameters", {1, 2, 3, 4, 5, 6, 1}).contains("error"));
}

TEST_F(DocDrawing, SensorConeOfAVehicleInTheTable)
{
    // Sets the limit that the index is checked against: 0 and 1 are valid, 2 is the first refused.
    g_nCars = 2;
    Call("Set3DSensorCone", {1, 0.5, -0.25, 1.0, 0.6, 35, 0x7f0000ff, 3});
    const CCar& car = g_Cars[1];
    EXPECT_EQ(car.m_dAfterRollover[0], 0.5);
    EXPECT_EQ(car.m_dAfterRollover[1], -0.25);
    EXPECT_EQ(car.m_dAfterRollover[2], 1.0);
    EXPECT_FLOAT_EQ(car.m_fSensorAngle, 0.6f);
    EXPECT_FLOAT_EQ(car.m_fSensorRange, 35.0f);
    EXPECT_EQ(car.m_SensorColor, 0x7f0000ffu);
    EXPECT_EQ(car.m_bSensor, 1);
    // The colour -1 keeps its bits and becomes 0xffffffff. The last parameter is not a plain
    // nonzero test: 3 was stored as 1, but -1 is stored as 0.
    Call("Set3DSensorCone", {1, 0.5, -0.25, 1.0, 0.6, 35, -1, -1});
    EXPECT_EQ(car.m_SensorColor, 0xffffffffu);
    EXPECT_EQ(car.m_bSensor, 0);

    // Below 0 and at the vehicle count: ignored.
    for (const int index : {-1, 2}) {
        SCOPED_TRACE(index);
        Call("Set3DSensorCone", {index, 9, 9, 9, 9, 9, 9, 1});
        // For index -1 the first car is inspected, for index 2 the slot just past the count. Both
        // must still hold their starting values, not the nines.
        const CCar& other = g_Cars[index < 0 ? 0 : index];
        EXPECT_EQ(other.m_dAfterRollover[0], 0.0);
        EXPECT_EQ(other.m_fSensorAngle, 0.7853f);
        EXPECT_EQ(other.m_bSensor, 0);
    }
}

TEST_F(DocDrawing, RowsCarryTheInterfacesNames)
{
    // Each key is a dispatch number, each list the parameter names in calling order.
    const std::map<int, std::vector<std::string>> rows = {
        {24, {"pArray"}},
        {47, {"dFriction", "sPointCnt", "dPointArr"}},
        {50, {"scm1", "scm2", "fx1", "fy1", "fx2", "fy2", "fz1", "fz2"}},
        {51, {"dTime", "sBody", "sVal"}},
        {54, {"fPosX", "fPosY", "fPosZ", "fRotX", "fRotY", "fFocalLength", "sRelMode"}},
        {105, {"lColor", "fx", "fy", "fz"}},
        {111, {"iCar", "fx", "fy", "fz", "fPhi", "fDist", "rgba", "bEnabled"}},
        {115, {"lColor", "fx", "fy", "fz", "fRadius"}},
        {120, {"sBody", "sIndex", "dVal"}},
    };
    const Json described = table.Dispatch({{"id", 1}, {"method", "$describe"}})["result"]["methods"];
    std::map<int, std::vector<std::string>> found;
    for (const Json& m : described) {
        const int dispid = m["dispid"].get<int>();
        // Other methods are passed over, but a listed number that is absent from the description
        // leaves a gap in the map and fails the comparison.
        if (!rows.count(dispid)) continue;
        for (const Json& p : m["params"]) found[dispid].push_back(p["name"].get<std::string>());
    }
    EXPECT_EQ(found, rows);
    // The out mark is what sends the array back to the caller under "out" in the reply.
    EXPECT_TRUE(table.Find(24)->params[0].out);
}

} // namespace
