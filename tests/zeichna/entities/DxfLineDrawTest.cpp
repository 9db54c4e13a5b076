/*
 * Draws CDxfLine objects into a RecordingDrawContext, which keeps the calls it receives, and
 * checks which primitives come out, how many points they carry and where those lie in the model.
 * Tests that draw or pick set a mapping first, because arc steps and pick hits depend on pixels,
 * then pass a TravContext along and search the recorded calls, clearing them between drawings
 * whose call lists are compared. Other tests need no drawing context and ask the line itself for
 * grips, snaps or its pick extent, and one covers the angle helper NormalizeArc.
 */
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/NormalizeArc.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

using namespace Zeichna;
using V2f = Tensa::Vector2f;
using V3f = Tensa::Vector3f;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Maps a square world area with one corner at the origin onto 1000 by 1000 pixels, y pointing up
// in the world and down on the screen. At the default width of 100 a unit takes 10 pixels, so
// world (50, 40) lands on pixel (500, 600); the pick rectangles further down rely on this.
void Ortho(RecordingDrawContext& dc, float worldWidth = 100)
{
    dc.SetMapping(fRect(0, worldWidth, worldWidth, 0), RECT{0, 0, 1000, 1000}, 0);
}

util::ref_ptr<CDxfLine> Planar(std::vector<V2f> pts, bool closed = false)
{
    return util::ref_ptr<CDxfLine>(new CDxfLine(pts.data(), pts.size(), 0, closed, V3f(0, 0, 1), 0));
}

// Pen and brush calls are dropped, so the comparison covers the order and number of drawing calls
// and does not depend on how often the style is set.
std::vector<std::string> Ops(const RecordingDrawContext& dc)
{
    std::vector<std::string> ops;
    for (const auto& c : dc.calls)
        if (c.op != "SetPen" && c.op != "SetBrush") ops.push_back(c.op);
    return ops;
}

// Searches all points of one call, whatever their order, and ignores z. The tolerance absorbs the
// rounding of float coordinates.
bool HasModelPoint(const RecordingDrawContext::Call& call, double x, double y)
{
    for (const auto& p : call.model)
        if (std::fabs(p.x - x) < 1e-5 && std::fabs(p.y - y) < 1e-5) return true;
    return false;
}

} // namespace

TEST(DxfLineDraw, PlainLinesPointsAndFilledOutlines)
{
    RecordingDrawContext dc;
    Ortho(dc);
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    // Both vertices coincide, so there is no side with a length and the line shows as a dot.
    Planar({{1, 1}, {1, 1}})->Draw2D(dc, ctx, TravState());
    EXPECT_EQ(Ops(dc), (std::vector<std::string>{"DrawPoints"}));

    dc.Clear();
    auto tri = Planar({{0, 0}, {4, 0}, {2, 3}}, true);
    tri->SetFilled(1);
    tri->Draw2D(dc, ctx, TravState());
    ASSERT_EQ(Ops(dc), (std::vector<std::string>{"DrawPolygon"}));
    // The stored list of a closed triangle has four entries, the last a copy of the first; the
    // polygon must get the three real vertices.
    EXPECT_EQ(dc.Find("DrawPolygon")[0]->count, 3u);

    dc.Clear();
    // The fill flag stays set here. Being open is enough to turn the filled polygon into an
    // outline.
    tri->SetClosed(false);
    tri->Draw2D(dc, ctx, TravState());
    EXPECT_EQ(Ops(dc), (std::vector<std::string>{"DrawPolyline"}));

    // Dragging vertex 1 redraws only the two pieces that meet there.
    dc.Clear();
    auto four = Planar({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    ctx.m_nDragGrip = 1;
    four->Draw2D(dc, ctx, TravState());
    const auto lines = dc.Find("DrawLine");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(HasModelPoint(*lines[0], 0, 0));
    EXPECT_TRUE(HasModelPoint(*lines[1], 2, 0));
}

TEST(DxfLineDraw, WideClosedLineIsFilledAndMitred)
{
    RecordingDrawContext dc;
    Ortho(dc);
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    auto square = Planar({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true);
    square->SetLeftWidth(1);
    square->SetRightWidth(1);
    square->SetFilled(1);
    square->Draw2D(dc, ctx, TravState());
    const auto strips = dc.Find("DrawTriangleStrip");
    ASSERT_EQ(strips.size(), 4u);
    // The first side runs from the mitred corners of the last side to its own.
    EXPECT_TRUE(HasModelPoint(*strips[0], 1, 1));
    // The vertices run counterclockwise, so the left edge lies inside. A width of 1 on each side
    // moves corner (0, 0) to (1, 1) on the left and to (-1, -1) on the right.
    EXPECT_TRUE(HasModelPoint(*strips[0], 3, 1));
    EXPECT_TRUE(HasModelPoint(*strips[0], -1, -1));
    EXPECT_TRUE(HasModelPoint(*strips[0], 5, -1));
    // Outlines in an orthographic view: two long edges per side, no caps.
    EXPECT_EQ(dc.Find("DrawLine").size(), 8u);
}

TEST(DxfLineDraw, ArcsAreCutIntoTwoTo720Steps)
{
    RecordingDrawContext dc;
    Ortho(dc);
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    // A radius of 0.0011 covers a hundredth of a pixel.
    auto tiny = Planar({{50, 50}, {50.0022f, 50}});
    tiny->SetBulge(0, 1);
    tiny->Draw2D(dc, ctx, TravState());
    // A half circle at the finest view resolution would want about 1770 steps.
    dc.SetViewRes(10000);
    auto huge = Planar({{0, 50}, {20000, 50}});
    huge->SetBulge(0, 1);
    huge->Draw2D(dc, ctx, TravState());
    const auto polylines = dc.Find("DrawPolyline");
    ASSERT_EQ(polylines.size(), 2u);
    // A polyline of n steps has n + 1 points: the lower limit of 2 steps gives 3, the upper limit
    // of 720 gives 721.
    EXPECT_EQ(polylines[0]->count, 3u);
    EXPECT_EQ(polylines[1]->count, 721u);
}

TEST(DxfLineDraw, LengthText)
{
    // Precision, factor and unit come from the current settings, so the expected text follows
    // whatever length unit is set.
    const int precision = GetLinearPrecision();
    const double factor = g_LibSettings.GetLengthFactor();
    const wchar_t* unit = g_LibSettings.GetLengthUnitName();
    wchar_t expected[128];

    RecordingDrawContext dc;
    Ortho(dc);
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    // A 3-4-5 triangle standing upright: the true length is 5 and its run in the xy plane is 3, so
    // the text shows both. The flat line below has equal lengths and shows one number.
    V3f slope[2] = {V3f(0, 0, 0), V3f(3, 0, 4)};
    util::ref_ptr<CDxfLine> line(new CDxfLine(slope, 2, false));
    line->SetShowDimension(1);
    line->Draw2D(dc, ctx, TravState());
    auto texts = dc.Find("DrawTextW");
    ASSERT_EQ(texts.size(), 1u);
    std::swprintf(expected, 128, L"%.*f %ls (%.*f %ls)", precision, 5 * factor, unit, precision, 3 * factor, unit);
    EXPECT_EQ(texts[0]->text, expected);

    dc.Clear();
    auto flat = Planar({{0, 0}, {3, 4}});
    flat->SetShowDimension(1);
    flat->Draw2D(dc, ctx, TravState());
    texts = dc.Find("DrawTextW");
    ASSERT_EQ(texts.size(), 1u);
    std::swprintf(expected, 128, L"%.*f %ls", precision, 5 * factor, unit);
    EXPECT_EQ(texts[0]->text, expected);
}

TEST(DxfLineDraw, GripsAndTheirMoves)
{
    auto arc = Planar({{0, 0}, {2, 0}});
    arc->SetBulge(0, 1);
    util::PodVector<Grip> grips;
    // An arc's middle grip sits between its vertices, giving the order start, middle, end. On the
    // straight line below the middle grip comes last, at index 2.
    ASSERT_EQ(arc->GetGrips(grips), 3u);
    EXPECT_EQ(grips[1].index, 1);
    EXPECT_NEAR(grips[1].position.x, 1, 1e-6);
    EXPECT_NEAR(grips[1].position.y, -1, 1e-6);
    EXPECT_EQ(grips[2].position, V3f(2, 0, 0));
    // Through (1, -2): the circle about (1, -0.75) with radius 1.25.
    arc->MoveGrip(1, grips[1].position, V3f(1, -2, 0), fRect(), 7);
    EXPECT_EQ(arc->GetPoint(0), V3f(0, 0, 0));
    EXPECT_EQ(arc->GetPoint(1), V3f(2, 0, 0));
    EXPECT_NEAR(arc->GetBulge(0), 2.0, 1e-5); // sagitta 2 over half chord 1
    // The last argument limits the axes: with 1 just x follows the target (3, 1, 9), and y and z
    // stay 0.
    arc->MoveGrip(2, grips[2].position, V3f(3, 1, 9), fRect(), 1);
    EXPECT_EQ(arc->GetPoint(1), V3f(3, 0, 0));

    auto line = Planar({{0, 0}, {2, 2}});
    grips.Clear();
    ASSERT_EQ(line->GetGrips(grips), 3u);
    EXPECT_EQ(grips[2].position, V3f(1, 1, 0));
    // Pulling the middle grip of a straight side from (1, 1) to (2, 1) shifts both vertices by (1,
    // 0), where the same pull on an arc bends it.
    line->MoveGrip(2, grips[2].position, V3f(2, 1, 0), fRect(), 7);
    EXPECT_EQ(line->GetPoint(0), V3f(1, 0, 0));
    EXPECT_EQ(line->GetPoint(1), V3f(3, 2, 0));

    // Grips and snaps of a tilted line are world points.
    auto tilted = Planar({{0, 0}, {2, 0}, {2, 2}}, true);
    // Changing the normal keeps world positions and recomputes the stored ones: world (2, 2, 0)
    // becomes (2, 0, -2). A grip given in stored coordinates would therefore fail the z check.
    tilted->SetNormal(V3f(0, -1, 0));
    grips.Clear();
    tilted->GetGrips(grips);
    util::PodVector<V3f> snaps;
    tilted->GetSnaps(Entity::SnapEndPoint, snaps);
    // Three end points, not four: the closing copy adds no second snap on the first vertex.
    ASSERT_EQ(snaps.Size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const V3f w = tilted->GetWorldPoint(i);
        EXPECT_NEAR(snaps[i].x, w.x, 1e-6);
        EXPECT_NEAR(grips[i].position.z, w.z, 1e-6);
    }
}

TEST(DxfLineDraw, MidpointSnapsIncludeTheClosingSide)
{
    auto square = Planar({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
    util::PodVector<V3f> snaps;
    square->GetSnaps(Entity::SnapMidPoint, snaps);
    ASSERT_EQ(snaps.Size(), 4u);
    EXPECT_EQ(snaps[3], V3f(0, 0.5f, 0));
    snaps.Clear();
    // Centre snaps belong to arcs, and this square has straight sides alone.
    square->GetSnaps(Entity::SnapCenter, snaps);
    EXPECT_TRUE(snaps.Empty());
}

TEST(DxfLineDraw, Picking)
{
    RecordingDrawContext dc;
    Ortho(dc);
    auto line = Planar({{0, 50}, {10, 50}});
    util::PodVector<char> picks;
    const V2f at(5, 50.2f);
    TravContext ctx(nullptr, &picks, &at, 0);
    // Ten pixels around (500, 500) cover x from 4.5 to 5.5 and y from 49.5 to 50.5, which the line
    // at y = 50 crosses. The next rectangle lies near y = 89.5 and misses it.
    dc.BeginSelect(RECT{45, 495, 55, 505});
    EXPECT_TRUE(line->Pick(dc, ctx, TravState()));
    EXPECT_FALSE(picks.Empty());
    dc.EndSelect();
    dc.BeginSelect(RECT{45, 100, 55, 110});
    EXPECT_FALSE(line->Pick(dc, ctx, TravState()));
    dc.EndSelect();

    // A wide arc is hit on its outline, not on its centre line.
    auto wide = Planar({{40, 50}, {60, 50}});
    // A half circle of radius 10 about (50, 50), running below the chord. The widths of 2 put its
    // edges at radii 8 and 12.
    wide->SetBulge(0, 1);
    wide->SetLeftWidth(2);
    wide->SetRightWidth(2);
    dc.BeginSelect(RECT{498, 598, 502, 602}); // (50, 40): on the centre line
    EXPECT_FALSE(wide->Pick(dc, ctx, TravState()));
    dc.EndSelect();
    dc.BeginSelect(RECT{498, 618, 502, 622}); // (50, 38): the outer edge
    EXPECT_TRUE(wide->Pick(dc, ctx, TravState()));
    dc.EndSelect();
}

// The pick extent of a wide line holds its band and mitred corners, and no
// more: the last side of an open line has no join to take corners from.
TEST(DxfLineDraw, WidePickExtentStaysAtTheLine)
{
    struct Case {
        const char* name;
        bool closed;
    } cases[] = {{"open", false}, {"closed", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto wide = Planar({{100, 100}, {104, 100}, {104, 104}, {100, 104}}, c.closed);
        wide->SetLeftWidth(0.5f);
        wide->SetRightWidth(0.5f);
        PickExtent extent;
        ASSERT_TRUE(wide->GetPickExtent(extent));
        // The band's edges lie 0.5 beside the corners; the box may add a
        // width around them, not reach out to the origin.
        for (const float lo : {extent.box.minimum.x, extent.box.minimum.y}) {
            EXPECT_LE(lo, 99.5f);
            EXPECT_GE(lo, 98.0f);
        }
        for (const float hi : {extent.box.maximum.x, extent.box.maximum.y}) {
            EXPECT_GE(hi, 104.5f);
            EXPECT_LE(hi, 106.0f);
        }
    }
}

TEST(DxfLine, NormalizeArcAngles)
{
    // With 0 the angle is brought into 0 to 2π, with 1 into -π to π. -7 needs two full turns
    // added, so a single correction step would not do.
    EXPECT_NEAR(NormalizeArc(-7.0f, 0), 4 * kPi - 7, 1e-5); // 5.5664
    EXPECT_NEAR(NormalizeArc(7.0f, 0), 7 - 2 * kPi, 1e-5);
    EXPECT_NEAR(NormalizeArc(-1.0f, 0), 2 * kPi - 1, 1e-5);
    EXPECT_NEAR(NormalizeArc(4.0f, 1), 4 - 2 * kPi, 1e-5);
    EXPECT_NEAR(NormalizeArc(-1.0f, 1), -1, 1e-6);
}
