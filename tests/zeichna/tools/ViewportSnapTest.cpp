/*
 * Exercises how a viewport gathers object snap candidates near the cursor, sorts them by distance,
 * and draws and cycles the glyph of the current one. A typical test fills a SnapScene with
 * entities, sets running modes on the handler or one-shot modes on the view, then asks for the
 * list with Snap or drives the mouse handlers. Modes and base point have to be set before Snap,
 * which builds its list from them. ViewportSnapTestAccess reads the view's radius, current index
 * and shown candidate. World (0, 0) maps to pixel (100, 100) of a 200 × 200 window, two pixels to
 * a unit.
 */
#include "tests/zeichna/tools/SnapTestSupport.h"

#include "platform/tensa/Geom2d/Circle.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfPoint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Zeichna;
using tool_test::SnapScene;

namespace {

constexpr double kPi = std::numbers::pi;
// Mode numbers are bit positions: mode 0 gives 1, mode 11 gives 0x800. The number must stay below
// 32.
constexpr uint32_t Bit(int mode)
{
    return 1u << mode;
}

// Compares x and y only, so one place offered under two modes counts twice.
size_t CountAt(const std::vector<Viewport::SnapCandidate>& c, float x, float y)
{
    return size_t(std::count_if(c.begin(), c.end(), [&](const auto& s) {
        return std::fabs(s.point.x - x) < 1e-5f && std::fabs(s.point.y - y) < 1e-5f;
    }));
}

void ExpectPoint(const Viewport::SnapCandidate& c, float x, float y, float z = 0)
{
    EXPECT_NEAR(c.point.x, x, 1e-5);
    EXPECT_NEAR(c.point.y, y, 1e-5);
    EXPECT_NEAR(c.point.z, z, 1e-5);
}

} // namespace

TEST(ObjectSnap, SnapRadiusFollowsApertureAndScale)
{
    SnapScene s;
    s.Line(10, 20, 20, 20);
    s.handler.SetRunningObjectSnapModes(Bit(Entity::SnapEndPoint));
    s.Snap(21, 21);
    // (10 × 1.41 / 2)², as single precision computes it.
    EXPECT_NEAR(ViewportSnapTestAccess::Radius(s.view), 49.7025f, 1e-3f);
}

TEST(ObjectSnap, ModeSetsSwitchCandidatesOff)
{
    SnapScene s;
    s.Line(10, 20, 20, 20);
    // Bit 11 in either set empties the list, whatever else is on. The end point cases expect both
    // ends although (10, 20) lies 11.05 from the cursor: the radius of 7.05 does not drop the far
    // end of a line that was picked.
    struct Case {
        const char* name;
        uint32_t oneShot;
        uint32_t running;
        bool canLine;
        bool snapOn;
        size_t expected;
    } cases[] = {
        {"endpoint running", 0, Bit(0), true, true, 2},
        {"endpoint one-shot", Bit(0), 0, true, true, 2},
        {"bit 11 one-shot", Bit(0) | Bit(11), 0, true, true, 0},
        {"bit 11 running", Bit(0), Bit(11), true, true, 0},
        {"object snap off", Bit(0), 0, true, false, 0},
        // Without a rubber-line origin perpendicular and tangent go.
        {"perpendicular without line", Bit(7), 0, false, true, 0},
        {"perpendicular with line", Bit(7), 0, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both mode sets and the switch are written anew for each case, so none inherits the state
        // of the one before.
        s.view.SetObjectSnapModes(c.oneShot);
        s.handler.SetRunningObjectSnapModes(c.running);
        s.handler.EnableSnapObjects(c.snapOn);
        // The foot of the perpendicular from (15, 0) is (15, 20), inside the segment and 6.08 from
        // the cursor, so the last case has exactly one candidate.
        s.view.SetBasePoint(SnapScene::At(15, 0));
        EXPECT_EQ(s.Snap(21, 21, c.canLine).size(), c.expected);
    }
}

TEST(ObjectSnap, KeepsTheTwentyFiveNearestNearestFirst)
{
    SnapScene s;
    // Thirty points within the pick rectangle about (0, 0), at growing distances.
    for (int i = 0; i < 30; ++i) {
        const double a = i * 0.7;
        // The radii run from 0.1 to 4.45 and all differ, so no two points merge. Distance order
        // equals creation order; the 25 kept end at i = 24 with radius 3.7.
        const float r = 0.1f + 0.15f * float(i);
        s.Add(new CDxfPoint(Tensa::Vector3f(float(r * std::cos(a)), float(r * std::sin(a)), 0), 0.1f,
                            CDxfPoint::StyleCross));
    }
    s.handler.SetRunningObjectSnapModes(Bit(Entity::SnapNode));
    const auto& c = s.Snap(0, 0);
    ASSERT_EQ(c.size(), 25u);
    for (size_t i = 0; i < c.size(); ++i) {
        const float r = 0.1f + 0.15f * float(i);
        EXPECT_NEAR(std::hypot(c[i].point.x, c[i].point.y), r, 1e-5) << i;
    }
    EXPECT_EQ(ViewportSnapTestAccess::Current(s.view), 0);
}

TEST(ObjectSnap, EqualPointsOfOneModeCountOnce)
{
    SnapScene s;
    s.Line(10, 20, 20, 20);
    s.Line(20, 20, 20, 30);
    s.handler.SetRunningObjectSnapModes(Bit(Entity::SnapEndPoint));
    // Four ends are offered and the shared corner merges, which leaves three at distances 1.41,
    // 9.06 and 11.05 from the cursor.
    const auto& c = s.Snap(21, 21);
    ASSERT_FALSE(c.empty());
    ExpectPoint(c[0], 20, 20);
    EXPECT_EQ(c[0].mode, Entity::SnapEndPoint);
    EXPECT_EQ(CountAt(c, 20, 20), 1u);
    // The far ends come after, nearest first.
    ASSERT_EQ(c.size(), 3u);
    ExpectPoint(c[1], 20, 30);
    ExpectPoint(c[2], 10, 20);
}

TEST(ObjectSnap, NearestAndPerpendicular)
{
    SnapScene s;
    s.Line(5, -10, 5, 10);
    s.handler.SetRunningObjectSnapModes(Bit(Entity::SnapNearest));
    auto c = s.Snap(5.5f, 3);
    ASSERT_EQ(c.size(), 1u);
    ExpectPoint(c[0], 5, 3);

    s.handler.SetRunningObjectSnapModes(Bit(Entity::SnapPerpendicular));
    s.view.SetBasePoint(SnapScene::At(-10, 0));
    // With the cursor at y = 1 the nearest point would be (5, 1). The expected (5, 0) is the foot
    // seen from the base point, so the cursor only picks the line.
    c = s.Snap(5.5f, 1);
    ASSERT_EQ(c.size(), 1u);
    ExpectPoint(c[0], 5, 0);
    EXPECT_EQ(c[0].mode, Entity::SnapPerpendicular);
}

TEST(ObjectSnap, NearestNeedsTheExtremumInsideTheRadius)
{
    SnapScene s;
    // A circle about (0, 0) of radius 7 seen from (0.5, −0.5): its nearest
    // point lies 6.29 away, the farthest 7.71 (beyond √49.7 = 7.05).
    s.Add(new CDxfCircle(Tensa::Vector3f(0, 0, 0), 7, Tensa::Vector3f::UNIT_Z, 0));
    s.handler.SetRunningObjectSnapModes(Bit(Entity::SnapNearest));
    const auto& c = s.Snap(0.5f, -0.5f);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_NEAR(std::hypot(c[0].point.x, c[0].point.y), 7, 1e-5);
    // The far extremum lies on the opposite side, at 135°, so the angle tells which of the two was
    // kept.
    EXPECT_NEAR(std::atan2(c[0].point.y, c[0].point.x), -kPi / 4, 1e-5);
}

TEST(ObjectSnap, TangentsToCirclesAndArcs)
{
    SnapScene s;
    CDxfCircle* circle = s.Add(new CDxfCircle(Tensa::Vector3f(0, 0, 0), 10, Tensa::Vector3f::UNIT_Z, 0));
    s.handler.SetRunningObjectSnapModes(Bit(Entity::SnapTangent));
    s.view.SetBasePoint(SnapScene::At(20, 0));
    auto c = s.Snap(5, 8);
    // Seen from (20, 0) the tangent points lie at ±acos(10 / 20) = ±60°, that is (5, ±8.66). The
    // lower one stays in the list although it is 16.66 from the cursor.
    ASSERT_EQ(c.size(), 2u);
    ExpectPoint(c[0], 5, 8.660254f);
    ExpectPoint(c[1], 5, -8.660254f);

    // From on the circle, barely outside it or inside: none.
    for (const float x : {10.00005f, 5.0f}) {
        s.view.SetBasePoint(SnapScene::At(x, 0));
        EXPECT_TRUE(s.Snap(5, 8).empty()) << x;
    }

    s.draw.RemoveEntity(circle);
    // The arc covers only the upper half from 0 to π, so the tangent point at −60° is not on it
    // and drops out.
    s.Add(new CDxfArc(Tensa::Vector3f(0, 0, 0), 10, 0, kPi, Tensa::Vector3f::UNIT_Z, 0));
    s.view.SetBasePoint(SnapScene::At(20, 0));
    c = s.Snap(5, 8);
    ASSERT_EQ(c.size(), 1u);
    ExpectPoint(c[0], 5, 8.660254f);
}

TEST(ObjectSnap, IntersectionsOnlyInsideAndInOnePlane)
{
    SnapScene s;
    s.Line(-5, -5, 5, 5);
    CDxfLine* second = s.Line(-5, 5, 5, -5);
    s.handler.SetRunningObjectSnapModes(Bit(Entity::SnapIntersection));
    auto c = s.Snap(0.5f, 0);
    ASSERT_FALSE(c.empty());
    ExpectPoint(c[0], 0, 0);
    EXPECT_EQ(c[0].mode, Entity::SnapIntersection);

    // The second line lifted into the plane z = 5: apart for Intersection,
    // crossing at height 0 for App. Intersection.
    s.draw.RemoveEntity(second);
    const Tensa::Vector3f raised[2] = {{-5, 5, 5}, {5, -5, 5}};
    s.Add(new CDxfLine(raised, 2, false));
    EXPECT_TRUE(s.Snap(0.5f, 0).empty());
    s.handler.SetRunningObjectSnapModes(Bit(Entity::SnapApparentIntersection));
    c = s.Snap(0.5f, 0);
    ASSERT_FALSE(c.empty());
    // The height is that of the line in the plane z = 0, neither 5 nor the mean 2.5.
    ExpectPoint(c[0], 0, 0, 0);
}

TEST(ObjectSnap, LinesSharingAnEndPointGiveNoIntersection)
{
    SnapScene s;
    s.Line(10, 20, 20, 20);
    s.Line(20, 20, 20, 30);
    // The shared corner (20, 20) is only 1.41 from the cursor, so the list is empty because the
    // lines merely touch at their ends, not because of distance.
    s.handler.SetRunningObjectSnapModes(Bit(Entity::SnapIntersection) | Bit(Entity::SnapApparentIntersection));
    EXPECT_TRUE(s.Snap(21, 21).empty());
}

// Candidates come from the entities near the cursor only, also after the
// drawing changed since the last look: a line moved there, one added, one removed.
TEST(ObjectSnap, NearEntitiesAmongManyFollowingChanges)
{
    SnapScene s;
    std::vector<CDxfLine*> far;
    // These lines stand at x = −45 to −5.08 and reach no higher than y = −30, far from the cursor
    // at (21, 21).
    for (int i = 0; i < 500; ++i) far.push_back(s.Line(-45 + 0.08f * float(i), -40, -45 + 0.08f * float(i), -30));
    CDxfLine* near = s.Line(10, 20, 20, 20);
    s.handler.SetRunningObjectSnapModes(Bit(Entity::SnapEndPoint) | Bit(Entity::SnapIntersection) |
                                        Bit(Entity::SnapNearest));
    auto c = s.Snap(21, 21);
    ASSERT_FALSE(c.empty());
    ExpectPoint(c[0], 20, 20);
    for (const auto& k : c) EXPECT_EQ(k.entity, near);

    // A far line moved across the near one: its ends and the crossing.
    far[0]->Translate(Tensa::Vector3f(63, 55, 0));
    c = s.Snap(21, 21);
    EXPECT_EQ(CountAt(c, 18, 25), 1u);
    const auto crossing = std::find_if(c.begin(), c.end(), [](const auto& k) {
        return k.mode == Entity::SnapIntersection && std::fabs(k.point.x - 18) < 1e-5f &&
               std::fabs(k.point.y - 20) < 1e-5f;
    });
    EXPECT_NE(crossing, c.end());

    // A line added near the cursor is found; the removed near line gives nothing more.
    s.Line(22, 18, 22, 24);
    s.draw.RemoveEntity(near);
    c = s.Snap(21, 21);
    EXPECT_EQ(CountAt(c, 22, 24), 1u);
    EXPECT_EQ(CountAt(c, 20, 20), 0u);
    EXPECT_EQ(CountAt(c, 18, 20), 0u);
    // The far lines that were not moved end at y = −30, so a candidate below −20 would come from
    // one of them.
    for (const auto& k : c) EXPECT_GT(k.point.y, -20.0f);
}

// A line under the cursor crossed by forty others: the crossings nearest
// the cursor make the list, those of the five lines under the cursor found
// twice (once from each line) and so counted once after the cut.
TEST(ObjectSnap, ManyCrossingsLeaveTheNearest)
{
    SnapScene s;
    for (int k = 1; k <= 40; ++k) s.Line(float(k), -1, float(k), 1);
    s.Line(0, 0, 45, 0);
    s.handler.SetRunningObjectSnapModes(Bit(Entity::SnapIntersection));
    const auto& c = s.Snap(0.5f, 0.5f);
    // The limit of 25 applies before equal points merge: the crossings at x = 1 to 5 take ten
    // places, those at x = 6 to 20 take fifteen, and 20 distinct points remain.
    ASSERT_EQ(c.size(), 20u);
    for (size_t i = 0; i < c.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectPoint(c[i], float(i + 1), 0);
    }
}

TEST(ObjectSnap, OneShotModesServeOnePressRunningModesStay)
{
    SnapScene s;
    s.Line(10, 20, 20, 20);
    tool_test::RecordingTool* tool = new tool_test::RecordingTool(&s.handler, "t", nullptr);
    s.handler.SetAction(tool, 1);
    s.view.EnableObjectSnap(Entity::SnapEndPoint, true);
    s.handler.SetRunningObjectSnapModes(Bit(Entity::SnapMidPoint));
    s.view.MouseMove(SnapScene::Px(21, 21), SnapScene::At(21, 21));
    s.view.LeftButtonDown(SnapScene::Px(21, 21), SnapScene::At(21, 21));
    // The press clears the view's own set but leaves the handler's running set as it was.
    EXPECT_EQ(s.view.GetObjectSnapModes(), 0u);
    EXPECT_EQ(s.handler.GetRunningObjectSnapModes(), Bit(Entity::SnapMidPoint));
}

TEST(ObjectSnap, SnapPointTakesObjectSnapBeforeTheGrid)
{
    SnapScene s;
    // The ends lie off the unit grid, so the result shows which snap served: 20.25 is the object
    // snap, 21 the grid.
    s.Line(10.25f, 20.25f, 20.25f, 20.25f);
    s.handler.EnableSnapGrid(true);
    s.handler.SetSnapUnit(1);
    s.handler.SetRunningObjectSnapModes(Bit(Entity::SnapEndPoint));
    // SnapPoint works with the candidates of the last Snap, so this call has to come first; the
    // point passed in, (21.3, 21.3), is then replaced by the end point.
    s.Snap(21, 21);
    Tensa::Vector3f p = SnapScene::At(21.3f, 21.3f);
    EXPECT_TRUE(s.handler.SnapPoint(p));
    EXPECT_NEAR(p.x, 20.25f, 1e-6);
    EXPECT_NEAR(p.y, 20.25f, 1e-6);
    // Without a candidate the grid serves.
    s.handler.SetRunningObjectSnapModes(0);
    s.Snap(21, 21);
    p = SnapScene::At(21.3f, 21.3f);
    EXPECT_TRUE(s.handler.SnapPoint(p));
    EXPECT_EQ(p.x, 21.0f);
    EXPECT_EQ(p.y, 21.0f);
}

TEST(ObjectSnapGlyph, DrawnInNotXorAndErasedByASecondDrawing)
{
    SnapScene s;
    s.Line(0, 0, 10, 0);
    s.handler.SetRunningObjectSnapModes(Bit(Entity::SnapEndPoint));
    const std::vector<uint32_t> before = s.window.Pixels();
    // Sets the shown candidate directly, so that drawing is tested without a candidate search.
    ViewportSnapTestAccess::SetShown(s.view, Viewport::SnapCandidate{s.draw.GetEntity(0), 0, SnapScene::At(0, 0)});
    s.view.ShowObjectSnap(true);
    const std::vector<uint32_t> shown = s.window.Pixels();
    // The hollow square of the end point: two-pixel walls round 15 × 15 pixels.
    size_t set = 0;
    // Column 15 is one past the right wall and must still be white. The walls cover 15 × 15 − 11 ×
    // 11 = 104 pixels, and the count of changed pixels below proves that nothing outside them was
    // touched.
    for (int r = 0; r < 15; ++r)
        for (int c = 0; c < 16; ++c) {
            const bool wall = c < 15 && (c < 2 || c > 12 || r < 2 || r > 12);
            const uint32_t px = shown[size_t((100 + r - 7) * 200 + 100 + c - 7)];
            EXPECT_EQ(px, wall ? 0x00FF00u : 0xFFFFFFu) << r << "," << c;
            set += wall;
        }
    size_t changed = 0;
    for (size_t i = 0; i < shown.size(); ++i) changed += shown[i] != before[i];
    EXPECT_EQ(changed, set);
    // NOT XOR over white leaves the pen's own green; the same pen over that green gives white
    // again, so hiding is simply a second drawing at the same place.
    s.view.ShowObjectSnap(false);
    EXPECT_EQ(s.window.Pixels(), before);
    EXPECT_EQ(ViewportSnapTestAccess::Shown(s.view).entity, nullptr);
}

TEST(ObjectSnapGlyph, StaysWhileTheNearestCandidateKeepsItsPoint)
{
    SnapScene s;
    s.Line(10, 20, 20, 20);
    s.handler.SetRunningObjectSnapModes(Bit(Entity::SnapEndPoint));
    s.handler.SetAction(new tool_test::RecordingTool(&s.handler, "t", nullptr), 1);
    s.view.MouseMove(SnapScene::Px(21, 21), SnapScene::At(21, 21));
    ASSERT_NE(ViewportSnapTestAccess::Shown(s.view).entity, nullptr);
    // Erasing and redrawing at the same place would leave equal pixels too, so the counter is
    // needed to show that the second move did not draw.
    const int acquired = s.window.m_acquired;
    const std::vector<uint32_t> shown = s.window.Pixels();
    s.view.MouseMove(SnapScene::Px(21.5f, 20.5f), SnapScene::At(21.5f, 20.5f));
    EXPECT_EQ(s.window.m_acquired, acquired);
    EXPECT_EQ(s.window.Pixels(), shown);
    // The tool's end takes the glyph away.
    const std::vector<uint32_t> blank(200 * 200, 0xFFFFFFu);
    s.handler.SetAction(nullptr, 0);
    EXPECT_EQ(s.window.Pixels(), blank);
}

TEST(ObjectSnapCycle, TabStepsWrapsSkipsAndWalksBack)
{
    SnapScene s;
    // Three end points near (0, 0); the line's far end lies off the window.
    s.Line(1, 0, 1, 60);
    s.Line(-2, 0, 3, 3);
    s.handler.SetRunningObjectSnapModes(Bit(Entity::SnapEndPoint));
    // The distances are 1, 2, 4.24 and about 60. The last point would map to pixel row −20, yet it
    // stays in the list; only cycling passes over it.
    const auto& c = s.Snap(0, 0);
    ASSERT_EQ(c.size(), 4u);
    ExpectPoint(c[0], 1, 0);
    ExpectPoint(c[1], -2, 0);
    ExpectPoint(c[2], 3, 3);
    ExpectPoint(c[3], 1, 60);
    auto current = [&] { return ViewportSnapTestAccess::Current(s.view); };
    s.view.CycleObjectSnap(false);
    EXPECT_EQ(current(), 1);
    s.view.CycleObjectSnap(false);
    EXPECT_EQ(current(), 2);
    // (1, 60) does not map into the window: skipped.
    s.view.CycleObjectSnap(false);
    EXPECT_EQ(current(), 0);
    // Backwards from 0 the step wraps to 3, which is off the window, and goes on to 2.
    s.view.CycleObjectSnap(true);
    EXPECT_EQ(current(), 2);
    ExpectPoint(ViewportSnapTestAccess::Shown(s.view), 3, 3);
    // Drawn where the candidate lies: (3, 3) is pixel (106, 94).
    EXPECT_EQ(s.window.Pixels()[size_t((94 - 7) * 200 + 106 - 7)], 0x00FF00u);

    // One candidate: nothing moves.
    SnapScene one;
    one.Add(new CDxfPoint(Tensa::Vector3f(1, 1, 0), 0.1f, CDxfPoint::StyleCross));
    one.handler.SetRunningObjectSnapModes(Bit(Entity::SnapNode));
    ASSERT_EQ(one.Snap(0, 0).size(), 1u);
    one.view.CycleObjectSnap(false);
    EXPECT_EQ(ViewportSnapTestAccess::Current(one.view), 0);
    // Snap alone shows no glyph, and cycling a single candidate draws none either.
    EXPECT_EQ(ViewportSnapTestAccess::Shown(one.view).entity, nullptr);
}
