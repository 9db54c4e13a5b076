/*
 * Checks how the property grid shows selected lines and polylines, and how edits in the grid
 * travel back to them. Apart from the plain bulge arithmetic, a test puts entities into a Scene,
 * builds a PropertiesDlgModel on its handler and calls CountSelection, which fills the proxies and
 * the grid. Type, Choose and Check then change a grid item and notify the model, which refreshes
 * the dependent items at once. The entities are compared after ApplyAll. Grid lengths are in
 * display units, so drawing lengths are multiplied by F(), while angles and bulges go in unscaled.
 */
#include "zeichna/propui/LineProxies.h"

#include "platform/fw/MessageService.h"
#include "tests/zeichna/propui/PropUiTestSupport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zeichna;
using Tensa::Vector3f;

namespace {

// Pairs a drawing with the handler that works on it. The destructor detaches the handler before
// either member is destroyed. Entities added here are selected, because CountSelection works on
// the selection.
struct Scene {
    Scene() { handler.SetDxfPointer(&draw); }
    ~Scene() { handler.SetDxfPointer(nullptr); }
    CDxfLine* Line(Vector3f a, Vector3f b)
    {
        const Vector3f p[2] = {a, b};
        return Add(new CDxfLine(p, 2, false));
    }
    CDxfLine* Add(CDxfLine* line)
    {
        // The local reference holds the new entity across the call. The raw pointer handed back is
        // usable as long as the drawing keeps the entity.
        const util::ref_ptr<CDxfLine> held(line);
        draw.AddEntityImpl(line, true);
        return line;
    }
    CDxfDraw draw;
    DrawHandler handler;
};

// Factor from drawing units to the units of the grid: a stored length of 5 is expected there as 5
// * F().
double F()
{
    return g_LibSettings.GetLengthFactor();
}

// Acts as a user's entry: the value goes into the item first, then the model is told, since it
// gets just the item and has to find the new value there. For point items data picks the
// coordinate: 0 is x, 1 is y, 2 is z. A missing item ends this helper with a failure, but the
// calling test runs on.
void Type(PropertiesDlgModel& m, int id, double value, uint64_t data = 0)
{
    PropGridItem* item = m.Grid().Find(id, data);
    ASSERT_NE(item, nullptr) << id;
    item->SetDouble(value);
    m.OnGridNotify(3, *item);
}

// A missing item gives NaN, which fails every EXPECT_NEAR, so the test reports it without
// dereferencing null.
double Shown(const PropertiesDlgModel& m, int id, uint64_t data = 0)
{
    const PropGridItem* item = m.Grid().Find(id, data);
    return item ? item->GetDouble() : NAN;
}

void ExpectPoint(const Vector3f& p, float x, float y, float z)
{
    EXPECT_NEAR(p.x, x, 1e-5f);
    EXPECT_NEAR(p.y, y, 1e-5f);
    EXPECT_NEAR(p.z, z, 1e-5f);
}

} // namespace

// The start point is the anchor of these edits. Length 10 on the vector (3, 4) of length 5 doubles
// it to (6, 8). The XY length uses x and y alone: from (1, 1, 5) to (4, 5, 0) it is 5, so typing
// 10 gives (1 + 6, 1 + 8) and the end keeps its z of 0. A delta of -2 puts the end's x at 1 - 2 =
// -1.
TEST(LineProxies, ShowsSegmentValuesAndMovesTheEndAsTyped)
{
    propui_test::EnglishStrings language;
    struct Case {
        const char* what;
        Vector3f start, end;
        int id;
        double typed; // display units
        Vector3f expected;
    } cases[] = {
        {"length", {0, 0, 0}, {3, 4, 0}, 2204, 10.0, {6, 8, 0}},
        {"angle keeps z", {0, 0, 2}, {3, 4, 2}, 2206, 90.0, {0, 5, 2}},
        {"delta", {1, 1, 1}, {3, 4, 0}, 2203, -2.0, {-1, 4, 0}},
        {"end point", {0, 0, 0}, {3, 4, 0}, 2202, 7.0, {7, 4, 0}},
        {"XY length", {1, 1, 5}, {4, 5, 0}, 2205, 10.0, {7, 9, 0}},
        // A vertical line has no XY direction: the end stays put, no NaN.
        {"XY length of a vertical line", {1, 1, 0}, {1, 1, 3}, 2205, 2.0, {1, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        CDxfLine* line = s.Line(c.start, c.end);
        PropertiesDlgModel m(s.handler);
        m.CountSelection();
        ASSERT_EQ(m.Proxies().size(), 1u);
        // 2206 is an angle in degrees and is typed as it stands. The other items are lengths and
        // go through the display factor.
        const bool lengthLike = c.id != 2206;
        Type(m, c.id, lengthLike ? c.typed * F() : c.typed);
        m.ApplyAll();
        ExpectPoint(line->GetWorldPoint(1), c.expected.x, c.expected.y, c.expected.z);
        ExpectPoint(line->GetWorldPoint(0), c.start.x, c.start.y, c.start.z);
        // Shown gives NaN for a missing item too, so this also checks that the three items exist.
        for (int id : {2204, 2205, 2206}) EXPECT_FALSE(std::isnan(Shown(m, id))) << id;
    }

    Scene s;
    s.Line({0, 0, 0}, {3, 4, 0});
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    // The line lies flat, so length and XY length agree at 5. The angle is atan2(4, 3), about
    // 53.1301 degrees.
    EXPECT_NEAR(Shown(m, 2204), 5.0 * F(), 1e-5);
    EXPECT_NEAR(Shown(m, 2205), 5.0 * F(), 1e-5);
    EXPECT_NEAR(Shown(m, 2206), 53.1301, 1e-4);
    EXPECT_NEAR(Shown(m, 2203, 1), 4.0 * F(), 1e-5);
    // A typed length moves the end and refreshes the rest of the category.
    Type(m, 2204, 10.0 * F());
    // Nothing has been applied yet, so the refresh must come from the notification alone: 10 along
    // (0.6, 0.8) gives an end x of 6 and a y delta of 8.
    EXPECT_NEAR(Shown(m, 2202, 0), 6.0 * F(), 1e-5);
    EXPECT_NEAR(Shown(m, 2203, 1), 8.0 * F(), 1e-5);
    EXPECT_NEAR(Shown(m, 2205), 10.0 * F(), 1e-4);
    // Angles above a turn are brought into one.
    Type(m, 2206, 450.0);
    // 450 - 360 = 90 degrees: the line of length 10 now points along y, so the end's x becomes 0.
    EXPECT_NEAR(Shown(m, 2206), 90.0, 1e-4);
    EXPECT_NEAR(Shown(m, 2202, 0), 0.0, 1e-4);
}

// An item for several lines shows a value where they agree: the lengths 5 and 2 differ, so 2204 is
// empty. A typed length is applied along each line's own direction: (3, 4) becomes (6, 8), and the
// upright line from (1, 0) ends at (1, 10).
TEST(LineProxies, DifferingLinesShowEmptyAndATypedLengthReachesBoth)
{
    propui_test::EnglishStrings language;
    fw::ScopedRecordingMessages messages;
    Scene s;
    CDxfLine* a = s.Line({0, 0, 0}, {3, 4, 0});
    CDxfLine* b = s.Line({1, 0, 0}, {1, 2, 0});
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    EXPECT_TRUE(m.Grid().Find(2204)->IsEmpty());
    EXPECT_FALSE(m.Grid().Find(2201, 2)->IsEmpty()) << "both start at z 0";

    // Out of range: one box, neither line changes.
    Type(m, 2204, -1.0 * F());
    EXPECT_EQ(messages.service.shown.size(), 1u);
    // The refused entry does not stay in the item: the lengths still differ, so it is empty again.
    EXPECT_TRUE(m.Grid().Find(2204)->IsEmpty());

    Type(m, 2204, 10.0 * F());
    EXPECT_FALSE(m.Grid().Find(2204)->IsEmpty());
    m.ApplyAll();
    ExpectPoint(a->GetWorldPoint(1), 6, 8, 0);
    ExpectPoint(b->GetWorldPoint(1), 1, 10, 0);
    // Still the one box of the refused entry; the valid length adds none.
    EXPECT_EQ(messages.service.shown.size(), 1u);
}

// The grid holds the total width and the line half of it on either side, so 3 becomes 1.5 left and
// 1.5 right. The line loses its 3D mark, yet its end keeps the z of 1.
TEST(LineProxies, AWidthMakesA3DLineTwoDimensional)
{
    propui_test::EnglishStrings language;
    Scene s;
    CDxfLine* line = s.Line({0, 0, 0}, {3, 4, 1});
    line->SetPolyline3D(true);
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    Type(m, 2009, 3.0 * F());
    m.ApplyAll();
    EXPECT_FALSE(line->IsPolyline3D());
    EXPECT_FLOAT_EQ(line->GetLeftWidth(), 1.5f);
    EXPECT_FLOAT_EQ(line->GetRightWidth(), 1.5f);
    ExpectPoint(line->GetWorldPoint(1), 3, 4, 1);
}

// A proxy presents a start and an end even when the entity has fewer than two vertices. Applying a
// colour must not write those points back, or the short lines would gain vertices.
TEST(LineProxies, LinesWithFewerThanTwoVerticesKeepTheirCount)
{
    propui_test::EnglishStrings language;
    Scene s;
    const Vector3f one[1] = {{2, 3, 0}};
    CDxfLine* single = s.Add(new CDxfLine(one, 1, false));
    CDxfLine* empty = s.Add(new CDxfLine());
    CDxfLine* line = s.Line({0, 0, 0}, {3, 4, 0});
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    ASSERT_EQ(m.Proxies().size(), 3u);
    // The short ones read as a point: their own vertex, or the origin.
    for (const auto& proxy : m.Proxies()) {
        const auto* p = dynamic_cast<const PropertiesDlgModel::TempLine*>(proxy.get());
        ASSERT_NE(p, nullptr);
        // Matched by entity, so the check does not depend on the order of the proxies.
        if (p->GetEntity() == single) ExpectPoint(p->GetEndPoint(), 2, 3, 0);
        if (p->GetEntity() == empty) ExpectPoint(p->GetEndPoint(), 0, 0, 0);
    }
    PropGridItem* color = m.Grid().Find(Entity::PropColor);
    ASSERT_NE(color, nullptr);
    color->SetColor(0x0000FF);
    m.ApplyAll();
    EXPECT_EQ(single->GetPoints().Size(), 1u);
    EXPECT_EQ(empty->GetPoints().Size(), 0u);
    ExpectPoint(single->GetWorldPoint(0), 2, 3, 0);
    EXPECT_EQ(line->GetColor(), 0x0000FFu);
    EXPECT_EQ(single->GetColor(), 0x0000FFu);
}

namespace {

CDxfLine* Polyline2D(Scene& s, std::initializer_list<Tensa::Vector2f> points, bool closed)
{
    const std::vector<Tensa::Vector2f> p(points);
    return s.Add(new CDxfLine(p.data(), p.size(), 0.0f, closed, Vector3f(0, 0, 1), 0.0f));
}

// The index is the position in the item's list of choices; in the vertex item it equals the vertex
// number, counted from 0.
void Choose(PropertiesDlgModel& m, int id, int index)
{
    PropGridItem* item = m.Grid().Find(id);
    ASSERT_NE(item, nullptr) << id;
    item->SetIndex(index);
    m.OnGridNotify(3, *item);
}

void Check(PropertiesDlgModel& m, int id, bool on)
{
    PropGridItem* item = m.Grid().Find(id);
    ASSERT_NE(item, nullptr) << id;
    item->SetBool(on);
    m.OnGridNotify(3, *item);
}

} // namespace

// For a chord c and a bulge b the radius is c * (1 + b * b) / (4 * b): with c = 2 and b = 0.5 that
// is 2.5 / 2 = 1.25. The sign carries over both ways. A radius below half the chord cannot span
// it, so 0.5 and 1e-6 give bulge 0. Bulge 0 is a straight segment and gives radius 0, where the
// formula would divide by zero.
TEST(LineProxies, BulgeAndRadiusOnAChordOfTwo)
{
    struct Case {
        bool fromBulge;
        float given, expected;
    } cases[] = {
        {true, 1.0f, 1.0f},    {false, 1.0f, 1.0f},    {false, 0.5f, 0.0f}, {true, 0.5f, 1.25f},
        {true, -0.5f, -1.25f}, {false, -1.25f, -0.5f}, {true, 0.0f, 0.0f},  {false, 1e-6f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.fromBulge ? RadiusFromBulge(c.given, 2.0f) : BulgeFromRadius(c.given, 2.0f), c.expected, 1e-5f)
            << (c.fromBulge ? "bulge " : "radius ") << c.given;
}

// The segment items describe the segment that starts at the current vertex, which is vertex 0
// after loading.
TEST(LineProxies, PolylineSegmentItemsFollowTheCurrentVertex)
{
    propui_test::EnglishStrings language;
    Scene s;
    CDxfLine* line = Polyline2D(s, {{0, 0}, {2, 0}, {2, 2}}, false);
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    ASSERT_EQ(m.Proxies().size(), 1u);
    EXPECT_TRUE(m.WantsVertexMarker());
    // The start point item of a single line is absent here; the vertex item takes over, with one
    // choice per vertex.
    EXPECT_EQ(m.Grid().Find(2201), nullptr);
    ASSERT_NE(m.Grid().Find(kVertexIndexItem), nullptr);
    EXPECT_EQ(m.Grid().Find(kVertexIndexItem)->Constraints().size(), 3u);
    EXPECT_NEAR(Shown(m, 2204), 2.0 * F(), 1e-5);

    // A bulge gives its radius on this chord of 2, a radius its bulge.
    Type(m, 2207, 1.0);
    EXPECT_NEAR(Shown(m, 2208), 1.0 * F(), 1e-5);
    Type(m, 2208, 0.5 * F());
    EXPECT_NEAR(Shown(m, 2207), 0.0, 1e-6);
    Type(m, 2208, 1.25 * F());
    EXPECT_NEAR(Shown(m, 2207), 0.5, 1e-5);

    // The last vertex of an open polyline starts no segment.
    Choose(m, kVertexIndexItem, 2);
    EXPECT_NEAR(Shown(m, CDxfLine::PropVertices, 1), 2.0 * F(), 1e-5);
    for (int id : {2204, 2205, 2206, 2207, 2208}) {
        EXPECT_TRUE(m.Grid().Find(id)->IsReadOnly()) << id;
        EXPECT_TRUE(m.Grid().Find(id)->IsEmpty()) << id;
    }
    // The delta is empty as well, as there is no next vertex to measure to.
    EXPECT_TRUE(m.Grid().Find(2203, 0)->IsEmpty());
    // Closed, it describes the closing segment back to vertex 0.
    Check(m, CDxfLine::PropClosed, true);
    EXPECT_FALSE(m.Grid().Find(2204)->IsReadOnly());
    // From (2, 2) back to (0, 0) the length is sqrt(4 + 4) and the x delta is 0 - 2.
    EXPECT_NEAR(Shown(m, 2204), std::sqrt(8.0) * F(), 1e-5);
    EXPECT_NEAR(Shown(m, 2203, 0), -2.0 * F(), 1e-5);
    Type(m, 2203, 0.0, 0); // vertex 0 moves under vertex 2
    m.ApplyAll();
    EXPECT_TRUE(line->IsClosed());
    // Closing stores a fourth point that repeats vertex 0. The count is asserted because point 3
    // is read below.
    ASSERT_EQ(line->GetPoints().Size(), 4u);
    ExpectPoint(line->GetWorldPoint(0), 2, 0, 0);
    SCOPED_TRACE("the closing copy follows vertex 0");
    ExpectPoint(line->GetWorldPoint(3), 2, 0, 0);
    // Vertex 0 now lies on vertex 1 at (2, 0), and the bulge typed for it earlier is still kept.
    EXPECT_NEAR(line->GetBulge(0), 0.5f, 1e-5f);
}

// A current vertex makes sense for one polyline. With two selected, the marker and the whole
// geometry category go, while options that can apply to both remain.
TEST(LineProxies, VertexItemsOnlyForOnePolyline)
{
    propui_test::EnglishStrings language;
    Scene s;
    Polyline2D(s, {{0, 0}, {2, 0}, {2, 2}}, false);
    Polyline2D(s, {{0, 0}, {1, 0}, {1, 1}}, false);
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    EXPECT_EQ(m.Proxies().size(), 2u);
    EXPECT_FALSE(m.WantsVertexMarker());
    EXPECT_EQ(m.Grid().Find(kCategoryGeometry), nullptr);
    EXPECT_EQ(m.Grid().Find(kVertexIndexItem), nullptr);
    EXPECT_NE(m.Grid().Find(CDxfLine::PropClosed), nullptr) << "the options stay";
}

TEST(LineProxies, PolylineFormWidthsAndPlanarVertices)
{
    propui_test::EnglishStrings language;
    {
        // A width turns a 3D polyline into a 2D one.
        Scene s;
        const Vector3f p[3] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 2}};
        CDxfLine* line = s.Add(new CDxfLine(p, 3, false));
        ASSERT_TRUE(line->IsPolyline3D());
        PropertiesDlgModel m(s.handler);
        m.CountSelection();
        // The item reads the opposite way to its id: ticked means two-dimensional.
        EXPECT_FALSE(m.Grid().Find(CDxfLine::PropPolyline3D)->GetBool());
        Type(m, 2009, 2.0 * F());
        EXPECT_TRUE(m.Grid().Find(CDxfLine::PropPolyline3D)->GetBool());
        m.ApplyAll();
        EXPECT_FALSE(line->IsPolyline3D());
        EXPECT_FLOAT_EQ(line->GetLeftWidth(), 1.0f);
    }
    {
        // Clearing two-dimensional drops widths and bulges.
        Scene s;
        CDxfLine* line = Polyline2D(s, {{0, 0}, {2, 0}, {2, 2}}, false);
        line->SetBulge(0, 0.5f);
        line->SetLeftWidth(0.2f);
        PropertiesDlgModel m(s.handler);
        m.CountSelection();
        Check(m, CDxfLine::PropPolyline3D, false);
        // The grid shows the width as 0 at once, before the polyline itself is changed.
        EXPECT_NEAR(Shown(m, 2009), 0.0, 1e-9);
        m.ApplyAll();
        EXPECT_TRUE(line->IsPolyline3D());
        EXPECT_FLOAT_EQ(line->GetLeftWidth(), 0.0f);
        EXPECT_FLOAT_EQ(line->GetBulge(0), 0.0f);
    }
    {
        // A 2D polyline stays in one plane through the moved vertex.
        Scene s;
        CDxfLine* line = Polyline2D(s, {{0, 0}, {2, 0}, {2, 2}}, false);
        PropertiesDlgModel m(s.handler);
        m.CountSelection();
        Choose(m, kVertexIndexItem, 1);
        Type(m, CDxfLine::PropVertices, 5.0 * F(), 2);
        m.ApplyAll();
        // Typing z 5 for vertex 1 lifts the other two vertices along with it, while their x and y
        // stay.
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(line->GetWorldPoint(i).z, 5.0f, 1e-5f) << i;
        ExpectPoint(line->GetWorldPoint(2), 2, 2, 5);
    }
}

// Under these masks the grid shrinks to the geometry category, and the coordinates to x and y. The
// first vertex's y of 0.05 reads 5.00 % with mask 926, 0.05 % with 990 and as a plain length with
// 398, which also brings in the angle.
TEST(LineProxies, RestrictingMasksOfAProfile)
{
    propui_test::EnglishStrings language;
    struct Case {
        int32_t mask;
        std::wstring y;
        bool angle;
    } cases[] = {
        {926, L"5.00 %", false},
        {990, L"0.05 %", false},
        {398, FormatGridDouble(g_LibSettings.m_strLinearFormat, 0.05 * F()), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // The mask is global. It is put back right after CountSelection, before the first
        // assertion that could leave the test, so later tests see the old value.
        const int32_t old = GetChangeSelMode();
        SetChangeSelMode(c.mask);
        Scene s;
        Polyline2D(s, {{0, 0.05f}, {1, 0.02f}, {2, 0.03f}}, false);
        PropertiesDlgModel m(s.handler);
        m.CountSelection();
        SetChangeSelMode(old);
        ASSERT_EQ(m.Grid().Categories().size(), 1u);
        const PropGridItem& geometry = *m.Grid().Categories()[0];
        EXPECT_EQ(geometry.GetID(), kCategoryGeometry);
        std::vector<int> ids;
        for (const auto& item : geometry.Children()) ids.push_back(item->GetID());
        std::vector<int> expected = {kVertexIndexItem, CDxfLine::PropVertices};
        if (c.angle) expected.push_back(2206);
        EXPECT_EQ(ids, expected);
        const PropGridItem* vertex = m.Grid().Find(CDxfLine::PropVertices, 2);
        ASSERT_NE(vertex, nullptr);
        EXPECT_EQ(vertex->Children().size(), 2u);
        EXPECT_EQ(vertex->Children()[1]->GetValueText(), c.y);
    }
}
