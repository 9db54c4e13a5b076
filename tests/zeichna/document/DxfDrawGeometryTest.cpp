/*
 * Checks the geometry a drawing derives from its own entities: the convex hull of the selection,
 * triangulation, and the removal of lines along the axes. Each test fills a drawing through the
 * small helpers, runs one operation and looks at what was added, removed and selected. New
 * entities are found by layer or by their index behind the old ones. Vertices are compared as
 * sets, since the order in which an operation delivers them is left open. The hull tests also
 * record messages, because too few points raise a warning.
 */
#include "zeichna/document/DxfDraw.h"

#include "platform/fw/MessageService.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfPoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

using namespace Zeichna;
using V3 = Tensa::Vector3f;

namespace {

CDxfLine* AddLine(CDxfDraw& draw, std::initializer_list<V3> points, bool closed = false, bool select = false)
{
    auto* line = new CDxfLine(std::data(points), points.size(), closed);
    draw.AddEntityImpl(line, select);
    return line;
}

CDxfPoint* AddPoint(CDxfDraw& draw, V3 p, bool select)
{
    auto* point = new CDxfPoint(p, 0.1f, CDxfPoint::StyleCross);
    draw.AddEntityImpl(point, select);
    return point;
}

std::vector<const CDxfLine*> LinesOn(const CDxfDraw& draw, const std::wstring& layer)
{
    std::vector<const CDxfLine*> lines;
    for (const auto& e : draw.GetEntities())
        if (e->GetLayer() && e->GetLayer()->GetName() == layer) lines.push_back(dynamic_cast<const CDxfLine*>(e.get()));
    return lines;
}

// The vertices as a set of (x, y) pairs, order aside.
std::set<std::pair<float, float>> PlanPoints(const CDxfLine& line)
{
    std::set<std::pair<float, float>> s;
    for (int i = 0; i < line.GetNumPoints(); ++i) s.insert({line.GetPoint(i).x, line.GetPoint(i).y});
    return s;
}

// Sets the global minimum distance for one test and puts the old value back on every way out, also
// when an ASSERT ends the test early.
class MinTriangDist {
public:
    explicit MinTriangDist(float d) : m_old(g_LibSettings.m_fMinTriangDist) { g_LibSettings.m_fMinTriangDist = d; }
    ~MinTriangDist() { g_LibSettings.m_fMinTriangDist = m_old; }

private:
    float m_old;
};

} // namespace

TEST(DxfDrawGeometry, HullOfTheSelectionReplacesLayer255)
{
    fw::ScopedRecordingMessages messages;
    CDxfDraw draw;
    // At height 3, so that the zero height of the hull checked below shows that heights are
    // dropped.
    AddLine(draw, {{0, 0, 3}, {4, 0, 3}, {4, 4, 3}, {0, 4, 3}}, true, true);
    AddLine(draw, {{2, 2, 0}, {2.001f, 2, 0}}, false, true); // inside, and closer than 0.01 to itself
    AddLine(draw, {{9, 9, 0}, {10, 9, 0}}, false, false);    // not selected
    draw.GetEntity(0)->SetColor(1);

    draw.CalcConvHullSelected(-100, 100, 0x00ABCDEF);
    EXPECT_TRUE(messages.service.shown.empty());
    const auto hulls = LinesOn(draw, L"255");
    ASSERT_EQ(hulls.size(), 1u);
    const CDxfLine* hull = hulls[0];
    ASSERT_NE(hull, nullptr);
    EXPECT_TRUE(hull->IsClosed());
    EXPECT_EQ(hull->GetNumPoints(), 4);
    EXPECT_EQ(PlanPoints(*hull), (std::set<std::pair<float, float>>{{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
    EXPECT_EQ(hull->GetPoint(0).z, 0.0f);
    EXPECT_EQ(hull->GetColor(), 0x00ABCDEFu);
    EXPECT_EQ(hull->GetGroupNr(), 32001);
    // Two lines were selected before; the hull takes over the selection from them.
    EXPECT_EQ(draw.GetNumSelectedObjects(), 1);
    EXPECT_EQ(draw.GetFirstSelected(), hull);

    // Again with the hull selected: the old hull goes, a new one takes its place.
    draw.CalcConvHullSelected(-100, 100, 0x00ABCDEF);
    ASSERT_EQ(LinesOn(draw, L"255").size(), 1u);
    // The hull was the only selected entity, so the second one is built from its corners and must
    // match the square, which lies on layer 0.
    EXPECT_EQ(PlanPoints(*LinesOn(draw, L"255")[0]), PlanPoints(*LinesOn(draw, L"0")[0]));
    // Three lines and one hull. If the old hull stayed, there would be five.
    EXPECT_EQ(draw.GetNumEntities(), 4u);
}

TEST(DxfDrawGeometry, HullClampsLineVerticesInY)
{
    fw::ScopedRecordingMessages messages;
    CDxfDraw draw;
    AddLine(draw, {{0, -10, 0}, {5, 10, 0}, {10, -10, 0}}, false, true);
    // With the range -1 to 1, the heights in y of -10 and 10 become -1 and 1, while x stays as it
    // is.
    draw.CalcConvHullSelected(-1, 1, 5);
    const auto hulls = LinesOn(draw, L"255");
    ASSERT_EQ(hulls.size(), 1u);
    EXPECT_EQ(PlanPoints(*hulls[0]), (std::set<std::pair<float, float>>{{0, -1}, {5, 1}, {10, -1}}));
}

TEST(DxfDrawGeometry, HullOfTooFewPointsWarnsAndAddsAnEmptyPolyline)
{
    fw::ScopedRecordingMessages messages;
    CDxfDraw draw;
    AddLine(draw, {{0, 0, 0}, {5, 0, 0}}, false, true);
    // Two points enclose no area. A closed polyline without vertices is added even so, and code
    // that reads layer 255 must be ready for it.
    draw.CalcConvHullSelected(-1, 1, 5);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, g_LibSettings.GetString(441));
    EXPECT_NE(messages.service.shown[0].type & fw::MB_ICONWARNING, 0u);
    const auto hulls = LinesOn(draw, L"255");
    ASSERT_EQ(hulls.size(), 1u);
    EXPECT_EQ(hulls[0]->GetNumPoints(), 0);
    EXPECT_TRUE(hulls[0]->IsClosed());
}

TEST(DxfDrawGeometry, HullTakesEighteenPointsOfASelectedCircle)
{
    fw::ScopedRecordingMessages messages;
    CDxfDraw draw;
    draw.AddEntityImpl(new CDxfCircle(V3(0, 0, 0), 1, V3(0, 0, 1), 0), true);
    // The range -5 to 5 lies outside the radius 1, so no y is clamped. Points on a circle are all
    // corners of their hull, so none drops out and the count shows how many were taken.
    draw.CalcConvHullSelected(-5, 5, 5);
    const auto hulls = LinesOn(draw, L"255");
    ASSERT_EQ(hulls.size(), 1u);
    EXPECT_EQ(hulls[0]->GetNumPoints(), 18);
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST(DxfDrawGeometry, TriangulateTurnsLineVerticesIntoRedTrianglesOfOneHighGroup)
{
    // Set before Triangulate, and in force until the test ends.
    MinTriangDist distance(0.1f);
    CDxfDraw draw;
    // Each corner has its own height, so a lost or exchanged height shows.
    auto* square = AddLine(draw, {{0, 0, 1}, {2, 0, 2}, {2, 2, 3}, {0, 2, 4}}, true, true);
    square->SetGroupNr(7);
    // The distance counts in plan only: (0.05, 0) is 0.05 from (0, 0) and is left out, though the
    // heights 9 and 1 are far apart.
    AddLine(draw, {{0.05f, 0, 9}, {0, 0.05f, 9}}); // within 0.1 of a vertex taken before

    draw.Triangulate();
    // Four corners give two triangles. They follow the two source lines, which stay at 0 and 1.
    ASSERT_EQ(draw.GetNumEntities(), 4u);
    EXPECT_FALSE(square->IsSelected());
    EXPECT_EQ(draw.GetNumSelectedObjects(), 2);
    std::map<std::pair<float, float>, float> heights{{{0, 0}, 1}, {{2, 0}, 2}, {{2, 2}, 3}, {{0, 2}, 4}};
    std::set<std::pair<float, float>> corners;
    for (size_t i = 2; i < 4; ++i) {
        const auto* triangle = dynamic_cast<const CDxfLine*>(draw.GetEntity(i));
        ASSERT_NE(triangle, nullptr);
        EXPECT_TRUE(triangle->IsSelected());
        EXPECT_TRUE(triangle->IsClosed());
        EXPECT_EQ(triangle->GetNumPoints(), 3);
        EXPECT_EQ(triangle->GetColor(), 255u);
        EXPECT_EQ(triangle->GetGroupNr(), 32008); // groups 7 and 0: next is 8
        for (int k = 0; k < 3; ++k) {
            const V3 p = triangle->GetPoint(static_cast<size_t>(k));
            corners.insert({p.x, p.y});
            // Looking up an unknown corner would insert it with height 0, so the number of
            // different corners is checked after the loop as well.
            EXPECT_EQ(p.z, heights[std::make_pair(p.x, p.y)]); // heights are kept
        }
    }
    EXPECT_EQ(corners.size(), 4u);

    // Two points are not enough: nothing changes, the selection stays.
    CDxfDraw few;
    AddLine(few, {{0, 0, 0}, {1, 0, 0}}, false, true);
    few.Triangulate();
    EXPECT_EQ(few.GetNumEntities(), 1u);
    EXPECT_EQ(few.GetNumSelectedObjects(), 1);
}

TEST(DxfDrawGeometry, TriangulateSelectedTakesSelectedLinesAndPoints)
{
    MinTriangDist distance(0.1f);
    CDxfDraw draw;
    AddPoint(draw, {0, 0, 0}, true);
    AddPoint(draw, {3, 0, 0}, true);
    // Not selected: if it were taken, (9, 9) would turn up among the corners below.
    AddPoint(draw, {9, 9, 0}, false);
    AddLine(draw, {{0, 3, 0}, {3, 3, 0}}, false, true);
    draw.TriangulateSelected();
    // The four sources stay and two triangles follow at 4 and 5. Their corners mix the two points
    // with the ends of the line.
    ASSERT_EQ(draw.GetNumEntities(), 6u);
    EXPECT_EQ(draw.GetNumSelectedObjects(), 2);
    std::set<std::pair<float, float>> corners;
    for (size_t i = 4; i < 6; ++i)
        for (const auto& p : PlanPoints(*dynamic_cast<const CDxfLine*>(draw.GetEntity(i)))) corners.insert(p);
    EXPECT_EQ(corners, (std::set<std::pair<float, float>>{{0, 0}, {3, 0}, {0, 3}, {3, 3}}));

    // Fewer than three points: the selection is released, nothing is added.
    CDxfDraw few;
    AddPoint(few, {0, 0, 0}, true);
    AddPoint(few, {1, 0, 0}, true);
    few.TriangulateSelected();
    EXPECT_EQ(few.GetNumEntities(), 2u);
    EXPECT_FALSE(few.HasSelection());
}

TEST(DxfDrawGeometry, RemoveSymLinesTakesTwoPointAxisLinesAtTheEdges)
{
    struct Case {
        int flags;
        std::vector<int> kept; // tags of the lines that stay
    };
    const Case cases[] = {
        {0x0, {0, 1, 2, 3, 4, 5, 6}},
        {0x2, {1, 2, 3, 4, 6}},
        {0x1, {0, 1, 2, 3, 5, 6}},
        {0x3, {1, 2, 3, 6}},
    };
    for (const Case& c : cases) {
        CDxfDraw draw;
        // The box runs from (0, 0) to (10.005, 6).
        AddLine(draw, {{0, 3, 0}, {5, 3, 0}});             // 0 horizontal from the left edge to the middle
        AddLine(draw, {{0, 1, 0}, {3, 1, 0}, {6, 1, 0}});  // 1 three points along a horizontal
        AddLine(draw, {{2, 2, 0}, {8, 2, 0}});             // 2 horizontal, away from the edges
        AddLine(draw, {{2, 0, 0}, {8, 6, 0}});             // 3 slanted from corner to corner
        AddLine(draw, {{4, 6, 0}, {4, 2, 0}});             // 4 vertical from the top
        // Its ends differ by 0.0001 in y, which still counts as horizontal.
        AddLine(draw, {{10.005f, 0, 0}, {4, 0.0001f, 0}}); // 5 nearly horizontal, right edge
        AddLine(draw, {{0, 2, 0}, {0, 4, 0}});             // 6 vertical on the left edge, away from top and bottom
        // The colour serves as a tag, since indices shift once lines are removed.
        for (size_t i = 0; i < draw.GetNumEntities(); ++i) draw.GetEntity(i)->SetColor(static_cast<uint32_t>(i));
        draw.Select(draw.GetEntity(0), 0);
        draw.RemoveSymLines(c.flags);
        std::vector<int> kept;
        for (const auto& e : draw.GetEntities()) kept.push_back(static_cast<int>(e->GetColor()));
        EXPECT_EQ(kept, c.kept) << "flags " << c.flags;
        const bool firstKept = std::find(kept.begin(), kept.end(), 0) != kept.end();
        EXPECT_EQ(draw.GetNumSelectedObjects(), firstKept ? 1 : 0);
    }
}
