/*
 * Tests the octree that stores a point cloud, and what is built on it: selection, deletion,
 * saving, archiving, drawing, moving and text import. A leaf takes up to 5000 points and then
 * splits into octants around the middle of its box; deleting points can merge nodes again or leave
 * no root at all. Selected points form a block at the end of their leaf, so selecting reorders the
 * points, and the tests identify them by colour. Window selections need BeginSelect on the draw
 * context first and EndSelect after.
 */
#include "zeichna/survey/PointCloud.h"

#include "platform/util/CopyOp.h"

#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/render/RecordingDrawContext.h"
#include "zeichna/survey/Triangulator.h"

#include "tests/support/TempFolder.h"
#include "tests/zeichna/document/SymbolTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace Zeichna;
using symbol_test::Bytes;
using symbol_test::Le32;
using symbol_test::LeFloat;
using symbol_test::Load;
using symbol_test::Store;
using V3f = Tensa::Vector3f;

namespace {

using Ref = util::ref_ptr<PointCloud>;

Ref Cloud()
{
    return Ref(new PointCloud);
}

// Leaves of the tree in slot order, with their depth.
void Leaves(const PointCloud::Node* n, std::vector<const PointCloud::LeafNode*>& out)
{
    // Octants without points have a null slot, and an empty cloud has a null root.
    if (!n) return;
    if (n->IsLeaf()) {
        out.push_back(static_cast<const PointCloud::LeafNode*>(n));
        return;
    }
    for (const auto* c : n->child) Leaves(c, out);
}

std::vector<const PointCloud::LeafNode*> Leaves(const PointCloud& c)
{
    std::vector<const PointCloud::LeafNode*> out;
    Leaves(c.GetRoot(), out);
    return out;
}

// n points on a 3D grid of 0.1 steps, coloured by index.
Ref GridCloud(int n)
{
    Ref c = Cloud();
    // Both divisions are integer ones, so x runs fastest, then y, then z. Point 4321 has the steps
    // 1, 216 % 20 = 16 and 10, which is (0.1, 1.6, 1.0).
    for (int i = 0; i < n; ++i)
        c->AddPoint(V3f(float(i % 20) * 0.1f, float(i / 20 % 20) * 0.1f, float(i / 400) * 0.1f), uint32_t(i));
    return c;
}

// A view of world (0,0)-(100,100) on 200 x 200 pixels, selecting in a pixel rectangle.
struct View {
    // Two pixels per unit with y turned over: world (35, 50) is pixel (70, 200 - 100).
    View() { dc.SetMapping(fRect(0, 100, 100, 0), RECT{0, 0, 200, 200}, 1); }
    RecordingDrawContext dc;
};

} // namespace

TEST(PointCloud, LeavesSplitAtTheFiveThousandAndFirstPointAroundTheBoxMiddle)
{
    Ref c = Cloud();
    // 5000 points spread over [0, 10] x [0, 4] x [0, 2]: the middle is (5, 2, 1).
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (int i = 0; i < 4998; ++i) c->AddPoint(V3f(10 * u(rng), 4 * u(rng), 2 * u(rng)), 0);
    // These two corners fix the box whatever the random points are, so its middle is exactly (5,
    // 2, 1). They also bring the leaf to 5000, its limit.
    c->AddPoint(V3f(0, 0, 0), 0);
    c->AddPoint(V3f(10, 4, 2), 0);
    ASSERT_TRUE(c->GetRoot()->IsLeaf());
    EXPECT_EQ(c->GetNumPoints(), 5000);

    c->AddPoint(V3f(5, 2, 1), 0xFF); // exactly at the middle: the upper octant, 0
    const PointCloud::Node* root = c->GetRoot();
    ASSERT_FALSE(root->IsLeaf());
    EXPECT_EQ(root->count, 5001u);
    EXPECT_EQ(root->centre, V3f(5, 2, 1));
    const auto leaves = Leaves(*c);
    EXPECT_LE(leaves.size(), 8u);
    uint32_t total = 0;
    for (const auto* l : leaves) total += l->count;
    EXPECT_EQ(total, 5001u);
    const auto* octant0 = static_cast<const PointCloud::LeafNode*>(root->child[0]);
    ASSERT_NE(octant0, nullptr);
    // The new point is the last of its leaf: the old points are shared out first and it is
    // appended after them.
    EXPECT_EQ(octant0->points[octant0->count - 1].first, V3f(5, 2, 1));
    // Every point sits in the octant its signs name.
    for (int o = 0; o < 8; ++o) {
        const auto* l = static_cast<const PointCloud::LeafNode*>(root->child[o]);
        if (!l) continue;
        for (uint32_t i = 0; i < l->count; ++i) {
            const V3f& p = l->points[i].first;
            // A bit is set where the coordinate is below the centre: (7, 1, 0.5) gives 0 + 2 + 4 =
            // 6. Equality sets no bit.
            EXPECT_EQ((p.x < 5) + 2 * (p.y < 2) + 4 * (p.z < 1), o);
        }
    }
}

TEST(PointCloud, PointsThatNoSplitSeparatesDoNotOverflow)
{
    Ref same = Cloud();
    // Equal points fall into the same octant at any depth, so splitting would go on for ever. The
    // 5001st is refused instead and the leaf stays whole.
    for (int i = 0; i < 5001; ++i) same->AddPoint(V3f(0, 0, 0), 0);
    EXPECT_EQ(same->GetNumPoints(), 5000);
    EXPECT_TRUE(same->GetRoot()->IsLeaf());

    Ref apart = Cloud();
    for (int i = 0; i < 5000; ++i) apart->AddPoint(V3f(0, 0, 0), 0);
    // The box has to include the new point before the split. Its middle is then 0.5 on each axis
    // and parts the two places; the middle of the old box, (0, 0, 0), would put both into octant
    // 0.
    EXPECT_TRUE(apart->AddPoint(V3f(1, 1, 1), 0));
    EXPECT_EQ(apart->GetNumPoints(), 5001);
    EXPECT_EQ(Leaves(*apart).size(), 2u);
    // More equal points go on filling their own leaf until it too is full.
    for (int i = 0; i < 10; ++i) apart->AddPoint(V3f(0, 0, 0), 0);
    EXPECT_EQ(apart->GetNumPoints(), 5001);
}

TEST(PointCloud, PointsWithoutAPlaceOrWithAMarkAreMended)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Ref c = Cloud();
    EXPECT_FALSE(c->AddPoint(V3f(nan, 0, 0), 0));
    EXPECT_FALSE(c->AddPoint(V3f(0, inf, 0), 0));
    EXPECT_FALSE(c->AddPoint(V3f(0, 0, -inf), 0));
    // Large but still finite as a float, so the point is accepted.
    EXPECT_TRUE(c->AddPoint(V3f(3e38f, -3e38f, 0), 0));
    EXPECT_TRUE(c->AddPoint(V3f(1, 1, 0), 0x80FF0000u));
    EXPECT_EQ(c->GetNumPoints(), 2);
    std::vector<uint32_t> colours;
    c->ForEachPoint([&](const PointCloud::Point& p, bool) { colours.push_back(p.second); });
    EXPECT_EQ(colours.back(), 0x00FF0000u);
}

TEST(PointCloud, SelectionKeepsTheSelectedAtTheEndOfTheirLeaf)
{
    Ref c = Cloud();
    for (int i = 0; i < 10; ++i) c->AddPoint(V3f(5.0f + float(i) * 10, 50, 0), uint32_t(i));
    View v;
    // The point at (35, 50) is pixel (70, 100).
    v.dc.BeginSelect(RECT{67, 97, 74, 104});
    EXPECT_TRUE(c->SelectPointAt(v.dc, Tensa::Vector2f(36, 50), 0));
    v.dc.EndSelect();
    const auto* leaf = Leaves(*c)[0];
    EXPECT_EQ(leaf->selected, 1u);
    // The picked point has been moved to the last slot, because the selected block ends at the end
    // of the leaf. Its colour 3 tells which point it is.
    EXPECT_EQ(leaf->points[9].second, 3u);
    EXPECT_EQ(c->GetNumSelectedPoints(), 1u);

    // A window over x 0..50 toggles points 0..4: point 3 goes off, the others on.
    v.dc.BeginSelect(RECT{0, 79, 101, 121});
    EXPECT_TRUE(c->SelectPointInRect(v.dc, 2));
    v.dc.EndSelect();
    std::set<uint32_t> selected;
    c->ForEachPoint([&](const PointCloud::Point& p, bool sel) {
        if (sel) selected.insert(p.second);
        // The mark bit lies in the colour word, so one left behind would change the point's
        // colour.
        EXPECT_EQ(p.second & PointCloud::kMark, 0u);
    });
    EXPECT_EQ(selected, (std::set<uint32_t>{0, 1, 2, 4}));

    // The result tells whether anything changed, so a second call gives false.
    EXPECT_TRUE(c->SelectAll(0));
    EXPECT_FALSE(c->SelectAll(0));
    EXPECT_TRUE(c->SelectInvert());
    EXPECT_EQ(c->GetNumSelectedPoints(), 0u);
    EXPECT_FALSE(c->SelectNone());

    // Nothing in the pick rectangle.
    v.dc.BeginSelect(RECT{150, 10, 160, 20});
    EXPECT_FALSE(c->SelectPointAt(v.dc, Tensa::Vector2f(77, 93), 0));
    v.dc.EndSelect();
}

TEST(PointCloud, CopiesHoldTheSamePointsAndNoSelection)
{
    Ref c = GridCloud(6000);
    c->SelectAll(0);
    Ref copy(static_cast<PointCloud*>(c->Clone(util::CopyOp())));
    EXPECT_EQ(copy->GetNumPoints(), 6000);
    EXPECT_EQ(copy->GetNumSelectedPoints(), 0u);
    std::vector<uint32_t> a, b;
    c->ForEachPoint([&](const PointCloud::Point& p, bool) { a.push_back(p.second); });
    copy->ForEachPoint([&](const PointCloud::Point& p, bool) { b.push_back(p.second); });
    // Equal lists in visiting order show that the copy has the same leaf order, not just the same
    // points.
    EXPECT_EQ(a, b);
    EXPECT_EQ(copy->GetBounds().minimum, c->GetBounds().minimum);
    EXPECT_EQ(copy->GetBounds().maximum, c->GetBounds().maximum);
}

TEST(PointCloud, DeletingCollapsesNodesAndCanEmptyTheCloud)
{
    // 5000 points near the origin and 1000 far to the right, taken by a window.
    Ref d = Cloud();
    for (int i = 0; i < 6000; ++i)
        d->AddPoint(V3f(float(i % 20) * 0.1f + (i >= 5000 ? 50.0f : 0.0f), float(i / 20 % 20) * 0.1f, 0), uint32_t(i));
    ASSERT_FALSE(d->GetRoot()->IsLeaf());
    EXPECT_FALSE(d->DeleteSelectedPoints());
    View v;
    // The window starts at world x 45. The near points end at 1.9 and the far ones begin at 50, so
    // exactly 1000 are taken.
    v.dc.BeginSelect(RECT{90, 0, 200, 200});
    EXPECT_TRUE(d->SelectPointInRect(v.dc, 0));
    v.dc.EndSelect();
    ASSERT_EQ(d->GetNumSelectedPoints(), 1000u);
    EXPECT_TRUE(d->DeleteSelectedPoints());
    // The 5000 points left fit into one leaf again, so the split root has to turn back into a
    // leaf.
    ASSERT_TRUE(d->GetRoot()->IsLeaf());
    EXPECT_EQ(d->GetNumPoints(), 5000);
    EXPECT_LT(d->GetBounds().maximum.x, 2.0f);
    // Only the near points are left.
    bool kept = true;
    d->ForEachPoint([&](const PointCloud::Point& p, bool) { kept = kept && p.second < 5000; });
    EXPECT_TRUE(kept);

    Ref c = GridCloud(6000);
    c->SelectAll(0);
    EXPECT_TRUE(c->DeleteSelectedPoints());
    EXPECT_EQ(c->GetNumPoints(), 0);
    EXPECT_EQ(c->GetRoot(), nullptr);
    // Without points the box is reported as zeros, not as an inverted or infinite one.
    EXPECT_EQ(c->GetBounds().minimum, V3f(0, 0, 0));
    EXPECT_EQ(c->GetBounds().maximum, V3f(0, 0, 0));
}

TEST(PointCloud, SavesSelectionsOfThreeOrMorePointsInTheCLocale)
{
    test_support::TempFolder dir;
    struct Case {
        int selected;
        std::string text;
    };
    // Below three selected points nothing is written, yet the call still returns true. The colour
    // 0x030201 comes out as 1 2 3, low byte first.
    const Case cases[] = {
        {2, ""},
        {3, "1 2 0.5 255 0 0\n1.5 -2 1E+06 1 2 3\n0 0 0 0 0 0\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.selected);
        Ref c = Cloud();
        if (k.selected == 3) c->AddPoint(V3f(0, 0, 0), 0);
        c->AddPoint(V3f(1.5f, -2, 1e6f), 0x030201);
        c->AddPoint(V3f(1, 2, 0.5f), 0x0000FF);
        c->SelectAll(0);
        c->AddPoint(V3f(9, 9, 9), 0); // added after: not selected, never written
        ASSERT_EQ(c->GetNumSelectedPoints(), uint32_t(k.selected));
        const std::string path = dir.Path("colvex_points.asc").string();
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(c->SaveSelectedPoints(f));
        // The caller opened the file and closes it; until then the text may still sit in the
        // stream's buffer.
        std::fclose(f);
        std::string text = dir.Read("colvex_points.asc");
        // The order is the leaf's: the selected block runs from the back.
        std::multiset<std::string> lines, want;
        for (size_t s = 0, e; (e = text.find('\n', s)) != std::string::npos; s = e + 1)
            lines.insert(text.substr(s, e - s));
        for (size_t s = 0, e; (e = k.text.find('\n', s)) != std::string::npos; s = e + 1)
            want.insert(k.text.substr(s, e - s));
        EXPECT_EQ(lines, want);
    }
}

TEST(PointCloud, HandsItsSelectionToTheTriangulator)
{
    Ref c = Cloud();
    c->AddPoint(V3f(0, 0, 0), 0);
    c->AddPoint(V3f(1, 0, 0), 0);
    Triangulator t;
    t.Init(0.1f);
    c->SelectAll(0);
    // Two points make no triangle, so nothing is handed over; with the third all of them are.
    c->GetSelectedPoints(t);
    EXPECT_TRUE(t.GetRawPoints().empty());
    c->AddPoint(V3f(0, 1, 2), 0);
    c->SelectAll(0);
    c->GetSelectedPoints(t);
    EXPECT_EQ(t.GetRawPoints().size(), 3u);
}

TEST(PointCloud, ArchiveRoundTripsPointsAndSize)
{
    Ref c = Cloud();
    c->AddPoint(V3f(1, 2, 3), 0x123456);
    c->AddPoint(V3f(-1, 0.5f, 0), 0xFF);
    c->SetPointSize(2.0f);
    const std::string bytes = Store([&](fw::CArchive& ar) { c->Serialize(ar); });
    // The qualified call skips the override and writes the base part alone. This gives the prefix
    // of a cloud's bytes without spelling it out here.
    const std::string common = Store([&](fw::CArchive& ar) { Cloud()->CDxfObject::Serialize(ar); });
    // Tag 1 brings a count and then 16 bytes per point, three floats and the colour. Tag 2 brings
    // the point size, written when it is not 1, and tag 0 ends the list.
    EXPECT_EQ(bytes, common + Bytes({1}) + Le32(2) + LeFloat(1) + LeFloat(2) + LeFloat(3) + Le32(0x123456) +
                         LeFloat(-1) + LeFloat(0.5f) + LeFloat(0) + Le32(0xFF) + Bytes({2}) + LeFloat(2) + Bytes({0}));
    Ref back = Cloud();
    Load(bytes, [&](fw::CArchive& ar) { back->Serialize(ar); });
    EXPECT_EQ(back->GetNumPoints(), 2);
    EXPECT_EQ(back->GetPointSize(), 2.0f);

    // Size 1 and no points: the end tag alone.
    EXPECT_EQ(Store([&](fw::CArchive& ar) { Cloud()->Serialize(ar); }), common + Bytes({0}));
}

TEST(PointCloud, RefusesDamagedArchives)
{
    const std::string common = Store([&](fw::CArchive& ar) { Cloud()->CDxfObject::Serialize(ar); });
    auto point = [](float x, float y, float z, uint32_t colour) {
        return LeFloat(x) + LeFloat(y) + LeFloat(z) + Le32(colour);
    };
    struct Case {
        const char* name;
        std::string body;
        int cause; // -1: loads
        int points;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // After a failed load the cloud is empty, even where a whole point came before the error, as
    // in the first case. Points that are not finite are no error: they are skipped, so four stored
    // points leave one.
    const Case cases[] = {
        {"count beyond the bytes", Bytes({1}) + Le32(0x7FFFFFFF) + point(0, 0, 0, 0), fw::ArchiveException::endOfFile,
         0},
        {"cut point", Bytes({1}) + Le32(1) + LeFloat(1), fw::ArchiveException::endOfFile, 0},
        {"unknown tag", Bytes({3}), fw::ArchiveException::genericException, 0},
        {"no end tag", Bytes({2}) + LeFloat(3), fw::ArchiveException::endOfFile, 0},
        {"points without a place",
         Bytes({1}) + Le32(4) + point(nan, 0, 0, 0) + point(inf, 0, 0, 0) + point(0, 0, -inf, 0) +
             point(3e38f, -3e38f, 0, 0) + Bytes({0}),
         -1, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Ref c = Cloud();
        if (k.cause < 0) {
            Load(common + k.body, [&](fw::CArchive& ar) { c->Serialize(ar); });
        } else {
            try {
                Load(common + k.body, [&](fw::CArchive& ar) { c->Serialize(ar); });
                ADD_FAILURE() << "loaded";
            } catch (const fw::ArchiveException& e) {
                EXPECT_EQ(e.m_cause, k.cause);
            }
        }
        EXPECT_EQ(c->GetNumPoints(), k.points);
    }
}

TEST(PointCloud, LoadedMarksAndNaNsDoNotSpoilTheSelection)
{
    const std::string common = Store([&](fw::CArchive& ar) { Cloud()->CDxfObject::Serialize(ar); });
    // Nine good points, one NaN and one colour with its top bit set. The NaN is dropped on
    // loading, which leaves 10, and the bit is cleared so that it cannot pass for a selection
    // mark.
    std::string body = Bytes({1}) + Le32(11);
    for (int i = 0; i < 9; ++i) body += LeFloat(10.0f + float(i)) + LeFloat(10) + LeFloat(0) + Le32(0);
    body += LeFloat(std::numeric_limits<float>::quiet_NaN()) + LeFloat(10) + LeFloat(0) + Le32(0);
    body += LeFloat(90) + LeFloat(90) + LeFloat(0) + Le32(0x80FF0000u); // far outside the window below
    Ref c = Cloud();
    Load(common + body + Bytes({0}), [&](fw::CArchive& ar) { c->Serialize(ar); });
    EXPECT_EQ(c->GetNumPoints(), 10);
    View v;
    v.dc.BeginSelect(RECT{10, 170, 50, 190}); // world x 5..25, y 5..15
    EXPECT_TRUE(c->SelectPointInRect(v.dc, 0));
    v.dc.EndSelect();
    EXPECT_EQ(c->GetNumSelectedPoints(), 9u);
    c->ForEachPoint([&](const PointCloud::Point& p, bool selected) {
        if (p.first.x == 90) {
            EXPECT_FALSE(selected);
            EXPECT_EQ(p.second, 0x00FF0000u);
        }
    });
}

TEST(PointCloud, DrawsPointsAndTheSelectionOnlyWhereSeen)
{
    Ref c = Cloud();
    for (int i = 0; i < 10; ++i) c->AddPoint(V3f(float(i) + 10, 50, 0), uint32_t(i));
    // More than 5000 points force a split, which gives the ten near points a leaf of their own.
    // The far leaves can then be left out as a whole.
    for (int i = 0; i < 6000; ++i) c->AddPoint(V3f(500 + float(i % 100), 500 + float(i / 100), 0), 7);
    c->SelectAll(0);
    View v;
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    ctx.m_crHighlight = 0x00FFFF;
    c->Draw2D(v.dc, ctx, TravState());
    // The far points are culled; the cloud is not selected, so all in their own colours.
    size_t drawn = 0;
    // Points may be drawn in several calls, so the counts are added up.
    for (const auto* call : v.dc.Find("DrawPoints")) drawn += call->count;
    EXPECT_EQ(drawn, 10u);
    EXPECT_EQ(v.dc.Find("SetPointSize").back()->fsize, 1.0f);
    EXPECT_EQ(c->GetLocalMenuID(), 242u);

    util::PodVector<Grip> grips;
    EXPECT_EQ(c->GetGrips(grips), 8u);
    util::PodVector<V3f> snaps;
    c->GetSnaps(Entity::SnapNode, snaps);
    EXPECT_EQ(snaps.Size(), 0u);
    EXPECT_EQ(c->DxfOut(), nullptr);
}

TEST(PointCloud, MovesAndTransformsItsPoints)
{
    Ref c = GridCloud(6000);
    const V3f centre = c->GetRoot()->centre;
    const V3f lo = c->GetBounds().minimum;
    c->Translate(V3f(10, 0, 0));
    EXPECT_EQ(c->GetBounds().minimum, V3f(lo.x + 10, lo.y, lo.z));
    EXPECT_EQ(c->GetBasePoint(), Tensa::Vector3d(V3f(lo.x + 10, lo.y, lo.z)));
    // The centre keeps its value from the split and does not follow the points. After a move the
    // octant signs therefore no longer describe where the points are.
    EXPECT_EQ(c->GetRoot()->centre, centre);
    // A quarter turn about the origin: x -> y.
    Tensa::AffineTransformation3d turn;
    turn.matrix = Tensa::Matrix3d();
    // This maps (x, y) to (-y, x), so the lowest x of 10 becomes the lowest y.
    turn.matrix(0, 0) = 0, turn.matrix(0, 1) = -1, turn.matrix(1, 0) = 1, turn.matrix(1, 1) = 0, turn.matrix(2, 2) = 1;
    c->Transform3D(turn, Entity::TransformRotates);
    EXPECT_NEAR(c->GetBounds().minimum.y, 10.0f, 1e-5f);
    EXPECT_EQ(c->GetRoot()->centre, centre);
    EXPECT_EQ(c->GetNumPoints(), 6000);
}

TEST(PointCloud, RegistersAsThePointCloudKindOfTheImport)
{
    PointCloud::RegisterKind(); // other tests put their own kinds in
    test_support::TempFolder dir;
    dir.Write("colvex_three.XYZ", "1 2 3\n4 5 6 255 0 0\n7 8 9\n");
    CDxfDraw draw;
    EXPECT_EQ(ImportPointCloudText(dir.Wide("colvex_three.XYZ"), &draw), 1);
    ASSERT_EQ(draw.GetEntities().Size(), 1u);
    auto* cloud = dynamic_cast<PointCloud*>(draw.GetEntities()[0].get());
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->GetNumPoints(), 3);
    EXPECT_TRUE(cloud->IsSelected());
    EXPECT_NE(cloud->GetGroupNr(), 0);
    EXPECT_TRUE(IsPointCloud(cloud));
}

TEST(PointCloud, ImportRefusesDamagedTextFiles)
{
    PointCloud::RegisterKind();
    test_support::TempFolder dir;
    std::string binary;
    for (int i = 0; i < 4096; ++i) binary.push_back(char(i * 7 + 1));
    std::string big;
    big.reserve(2500000 * 14);
    for (int i = 0; i < 2500000; ++i) big += std::to_string(i) + " " + std::to_string(i % 1000) + " 2\n";
    struct Case {
        const char* name;
        std::string text;
        size_t clouds;
        int points; // in the first cloud
    };
    // A line needs three finite numbers to become a point; other lines are skipped, and a file
    // without any point adds no cloud. A cloud takes at most 1,000,000 points, so 2,500,000 make
    // two full ones and a half.
    const Case cases[] = {
        {"empty", "", 0, 0},
        {"binary", binary, 0, 0},
        {"one line of 10 MB", std::string(10 * 1024 * 1024, '7') + "\n", 0, 0},
        {"one and two numbers", "1\n2 3\n4 5 6\n", 1, 1},
        {"nan and inf", "nan 1 2\n1 inf 2\n1 2 -inf\n3 4 5\n", 1, 1},
        {"2,500,000 points", big, 3, 1000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("colvex_in.xyz", c.text);
        CDxfDraw draw;
        ImportPointCloudText(dir.Wide("colvex_in.xyz"), &draw);
        ASSERT_EQ(draw.GetEntities().Size(), c.clouds);
        if (c.clouds == 0) continue;
        auto* first = dynamic_cast<PointCloud*>(draw.GetEntities()[0].get());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetNumPoints(), c.points);
    }
}
