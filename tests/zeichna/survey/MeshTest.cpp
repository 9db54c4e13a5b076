/*
 * Checks the geometry, the object tree and the drawing of triangular and four-sided survey meshes.
 * A root mesh gets its corners from side lengths, an offset and a rotation; a sub-mesh takes two
 * corners from a side of its parent, so a change at the root has to run down the chain.
 * AddSubObject gives the parent its reference, and the root's ref_ptr then keeps the tree alive
 * behind the raw pointers. Drawings go to a recording context whose calls are compared in order.
 */
#include "zeichna/survey/Mesh3Object.h"
#include "zeichna/survey/Mesh4Object.h"

#include "platform/util/CopyOp.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Zeichna;
using V2d = Tensa::Vector2d;
using V3f = Tensa::Vector3f;

namespace {

const double kRoot3 = std::sqrt(3.0);

using Mesh3 = util::ref_ptr<CMesh3Object>;
using Mesh4 = util::ref_ptr<CMesh4Object>;

// The do-while makes one statement of the two checks, so the macro also works as the body of a for
// without braces. The point expression is evaluated twice.
#define EXPECT_POINT(p, ex, ey)                                                                                        \
    do {                                                                                                               \
        EXPECT_NEAR((p).x, (ex), 1e-9);                                                                                \
        EXPECT_NEAR((p).y, (ey), 1e-9);                                                                                \
    } while (0)

// A plan view of 100 x 100 m on a recording context: texts are drawn.
void Plan(RecordingDrawContext& dc)
{
    dc.SetMapping(fRect(-50, 50, 50, -50), RECT{0, 0, 1000, 1000}, 0);
}

std::vector<std::wstring> Texts(const RecordingDrawContext& dc)
{
    std::vector<std::wstring> out;
    for (const auto* c : dc.Find("DrawTextW")) out.push_back(c->text);
    return out;
}

// Changes the global unit system for one scope and puts the old value back at its end, also when a
// failed ASSERT leaves the test early.
struct UnitSystem {
    explicit UnitSystem(int system) : m_old(g_LibSettings.m_nUnitSystem) { g_LibSettings.m_nUnitSystem = system; }
    ~UnitSystem() { g_LibSettings.m_nUnitSystem = m_old; }
    int m_old;
};

} // namespace

// The point lies at distance da from a and db from b, left of the direction a to b. In the first
// case its foot is (9 + 16 - 25) / 8 = 0 along the base and its height 3, giving (0, 3). Swapping
// the ends with their distances reverses the direction, so the point lands below.
TEST(CalcPoint, LeftOfTheBaseOrTheOriginWhenNoTriangle)
{
    struct Case {
        const char* name;
        V2d a, b;
        double da, db;
        V2d expected;
    } cases[] = {
        {"right angle, left of +x", V2d(0, 0), V2d(4, 0), 3, 5, V2d(0, 3)},
        {"left of -x is below", V2d(4, 0), V2d(0, 0), 5, 3, V2d(0, -3)},
        {"equilateral", V2d(0, 0), V2d(0, -4), 4, 4, V2d(2 * kRoot3, -2)},
        {"touching", V2d(0, 0), V2d(2, 0), 1, 1, V2d(1, 0)},
        {"no triangle", V2d(0, 0), V2d(1, 0), 1, 3, V2d(0, 0)},
        {"coincident base", V2d(5, 5), V2d(5, 5), 1, 1, V2d(0, 0)},
        {"not a number", V2d(0, 0), V2d(1, 0), std::nan(""), 1, V2d(0, 0)},
    };
    // Failure is reported as the origin, not as a or b: the base at (5, 5) also gives (0, 0). The
    // value alone does not tell it from a real corner there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_POINT(CalcPoint(c.a, c.b, c.da, c.db), c.expected.x, c.expected.y);
    }
}

TEST(MeshData, DefaultsFollowTheUnitSystemAndSquaresGetTheirDiagonal)
{
    EXPECT_EQ(CMesh3Data().m_dSide[2], 4.0);
    {
        UnitSystem imperial(1);
        EXPECT_EQ(CMesh3Data().m_dSide[0], 3.048);
        EXPECT_EQ(CMesh4Data().m_dSide[3], 3.048);
    }
    const CMesh4Data d(2.0, 1);
    for (double s : d.m_dSide) EXPECT_EQ(s, 2.0);
    EXPECT_EQ(d.m_dDiagonal, 2.8284271247461903);
    EXPECT_EQ(d.m_nMeshType, 1);
    CMesh3Data three(1.5);
    three.m_bMirrored = true;
    CMesh3Data copy;
    copy = three;
    EXPECT_EQ(copy, three);
}

TEST(Mesh3, RootCornersFromSidesRotationAndMirror)
{
    // Without rotation the first side runs down from P0 (0, 0) to P1 (0, -4). Left of that
    // direction is +x, which puts P2 at (2 * kRoot3, -2); mirroring moves it to the -x side.
    Mesh3 m(new CMesh3Object());
    EXPECT_POINT(m->GetGlobPoint(0), 0, 0);
    EXPECT_POINT(m->GetGlobPoint(1), 0, -4);
    EXPECT_POINT(m->GetGlobPoint(2), 2 * kRoot3, -2);
    EXPECT_POINT(m->GetGlobPoint(3), 0, 0);
    EXPECT_EQ(m->GetInsertionPos(), 2);
    EXPECT_EQ(m->IsTopMost(), 1);

    CMesh3Data data;
    data.m_bMirrored = true;
    m->SetData(data);
    EXPECT_POINT(m->GetGlobPoint(2), -2 * kRoot3, -2);

    data = CMesh3Data(1.0);
    data.m_dSide[2] = 3.0;
    m->SetData(data);
    EXPECT_POINT(m->GetGlobPoint(2), 0, 0);

    // Offset and rotation are kept as P0 and the direction of P0->P1.
    m->SetData(CMesh3Data(4.0));
    // The setters are followed by UpdateMeshPoints before corners are read. A quarter turn takes
    // the first side from -y to +x, so P1 is (1 + 4, 2).
    m->SetOffsetPoint(V2d(1, 2));
    m->SetRotationAngle(std::acos(-1.0) / 2);
    m->UpdateMeshPoints();
    EXPECT_POINT(m->GetGlobPoint(1), 5, 2);
    EXPECT_POINT(m->GetOffsetPoint(), 1, 2);
    EXPECT_NEAR(m->GetRotationAngle(), std::acos(-1.0) / 2, 1e-12);
}

TEST(Mesh3, SubMeshesShareASideAndFollowTheirRoot)
{
    Mesh3 root(new CMesh3Object());
    // The count of 1 below is the root's reference: these raw pointers stay valid while the root
    // holds them and need no delete.
    auto* across = new CMesh3Object(CMesh3Object::Side1Across, 4.0);
    auto* over = new CMesh3Object(CMesh3Object::Side1Over, 4.0);
    root->AddSubObject(across);
    root->AddSubObject(over);
    root->UpdateMeshPoints();
    EXPECT_EQ(across->GetRefCount(), 1);
    EXPECT_EQ(across->GetParentObject(), root.get());
    EXPECT_EQ(across->IsTopMost(), 0);
    // Across sets the mirror flag and so puts the new triangle beyond the shared side. Over lays
    // it on the parent, where equal sides make all three corners coincide.
    EXPECT_TRUE(across->GetData().m_bMirrored);
    EXPECT_FALSE(over->GetData().m_bMirrored);
    EXPECT_POINT(across->GetGlobPoint(0), 0, 0);
    EXPECT_POINT(across->GetGlobPoint(1), 0, -4);
    EXPECT_POINT(across->GetGlobPoint(2), -2 * kRoot3, -2);
    for (int i = 0; i < 3; ++i) EXPECT_POINT(over->GetGlobPoint(i), root->GetGlobPoint(i).x, root->GetGlobPoint(i).y);

    // A grandchild on side 2 of the mirrored sub-mesh, then the root changes: all follow.
    auto* grand = new CMesh3Object(CMesh3Object::Side2Across, 4.0);
    across->AddSubObject(grand);
    CMesh3Data bigger(6.0);
    // The root's first side grows from 4 to 6, so the shared length stored in across is
    // overwritten too. The parent has to be updated before grand, which takes corners 1 and 2 from
    // it.
    root->SetData(bigger);
    EXPECT_POINT(across->GetGlobPoint(1), 0, -6);
    EXPECT_NEAR(across->GetData().m_dSide[0], 6.0, 1e-12);
    EXPECT_POINT(grand->GetGlobPoint(1), across->GetGlobPoint(1).x, across->GetGlobPoint(1).y);
    EXPECT_POINT(grand->GetGlobPoint(2), across->GetGlobPoint(2).x, across->GetGlobPoint(2).y);

    // Dragging any corner of a sub-mesh moves the whole chain from its root.
    util::PodVector<Grip> grips;
    EXPECT_EQ(grand->GetGrips(grips), 3u);
    // The grip names the root as its entity, not grand, so a caller passing the move to that
    // entity needs to know nothing about parents.
    EXPECT_EQ(grips[2].entity, root.get());
    const V3f from = grips[2].position;
    grips[2].entity->MoveGrip(2, from, from + V3f(1, 2, 0), fRect(), 0);
    EXPECT_POINT(root->GetOffsetPoint(), 1, 2);
    EXPECT_POINT(across->GetGlobPoint(0), 1, 2);
    EXPECT_EQ(across->GetTransformRoot(false), root.get());
    EXPECT_EQ(grand->GetTransformRoot(true), grand); // the parent is not selected
}

TEST(Mesh3, MovesAndTurnsOnlyThroughItsRoot)
{
    Mesh3 root(new CMesh3Object());
    auto* sub = new CMesh3Object(0, 4.0);
    root->AddSubObject(sub);
    sub->Translate(V3f(3, 0, 0));
    EXPECT_POINT(root->GetOffsetPoint(), 3, 0);
    EXPECT_POINT(sub->GetGlobPoint(0), 3, 0);

    root->Rotate_(0.3, Tensa::Vector2f(1, 0));
    EXPECT_POINT(root->GetOffsetPoint(), 1 + 2 * std::cos(0.3), 2 * std::sin(0.3));
    EXPECT_NEAR(root->GetRotationAngle(), 0.3, 1e-12);
    // In the plan the third angle alone counts: -0.3 undoes the turn above in spite of the 1.0 and
    // 2.0.
    root->Rotate3D_(1.0, 2.0, -0.3, V3f(1, 0, 0));
    EXPECT_POINT(root->GetOffsetPoint(), 3, 0);
    EXPECT_NEAR(root->GetRotationAngle(), 0.0, 1e-12);

    // Scaling and mirroring leave it as it is.
    root->Scale3D_(2, 2, 2, V3f(0, 0, 0));
    root->Mirror_(Tensa::Line3d(Tensa::Vector3d(0, 0, 0), Tensa::Vector3d(1, 0, 0)));
    EXPECT_POINT(root->GetGlobPoint(1), 3, -4);
}

TEST(Mesh3, NewColourCarriesTheTextColoursThatFollowedTheLines)
{
    Mesh3 m(new CMesh3Object());
    m->SetColor(0x00FF00);
    EXPECT_EQ(m->GetLineColor(), 0x00FF00u);
    EXPECT_EQ(m->GetDistanceColor(), 0x00FF00u);
    EXPECT_EQ(m->GetMeshNumberColor(), 0xFF0000u);
    EXPECT_EQ(m->GetPointNameColor(), 0x0000FFu);
}

TEST(Mesh3, TextSizeGoesDownTheChainAndCopiesKeepTheirSubMeshes)
{
    Mesh3 root(new CMesh3Object());
    auto* sub = new CMesh3Object(1, 2.0);
    root->AddSubObject(sub);
    root->SetTextSize(0.5f);
    // This takes a factor, not a size: 0.5 * 2 = 1, and the sub-mesh gets the result.
    root->ChangeTextSize(2.0f);
    EXPECT_EQ(sub->GetTextSize(), 1.0f);

    // A default CopyOp copies the sub-meshes and hangs them under the new parent; one made with -1
    // leaves them out.
    util::CopyOp all;
    Mesh3 copy(static_cast<CMesh3Object*>(root->Clone(all)));
    ASSERT_EQ(copy->GetNumSubObjects(), 1);
    EXPECT_NE(copy->GetSubMeshAt(0), sub);
    EXPECT_EQ(copy->GetSubMeshAt(0)->GetParentMesh(), copy.get());
    util::CopyOp selectedOnly(-1);
    Mesh3 bare(static_cast<CMesh3Object*>(root->Clone(selectedOnly)));
    EXPECT_EQ(bare->GetNumSubObjects(), 0);

    // Unlinking drops the parent's reference.
    util::ref_ptr<CMesh3Object> hold(sub);
    sub->UnlinkFromParentObject();
    EXPECT_EQ(root->GetNumSubObjects(), 0);
    EXPECT_EQ(sub->GetRefCount(), 1);
}

TEST(Mesh4, CornersOfRootsAndSubMeshes)
{
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        Mesh4 root(new CMesh4Object(2, 4.0, type));
        EXPECT_POINT(root->GetGlobPoint(0), 0, 0);
        EXPECT_POINT(root->GetGlobPoint(1), 0, -4);
        EXPECT_POINT(root->GetGlobPoint(2), 4, -4);
        EXPECT_POINT(root->GetGlobPoint(3), 4, 0);
    }
    Mesh4 root(new CMesh4Object());
    auto* left = new CMesh4Object(0, 4.0, 0);
    root->AddSubObject(left);
    // The root's side P0-P1 is side P3-P2 of this sub-mesh, stored at index 2. Its length belongs
    // to the parent, so the 7.0 entered below is replaced by 4.0.
    CMesh4Data data = left->GetData();
    data.m_dSide[2] = 7.0; // re-measured on the parent
    left->SetData(data);
    EXPECT_POINT(left->GetGlobPoint(2), 0, -4);
    EXPECT_POINT(left->GetGlobPoint(3), 0, 0);
    EXPECT_POINT(left->GetGlobPoint(0), -4, 0);
    EXPECT_POINT(left->GetGlobPoint(1), -4, -4);
    EXPECT_EQ(left->GetData().m_dSide[2], 4.0);

    // Any position beyond 2 shares side 4.
    for (int pos : {3, 7}) {
        SCOPED_TRACE(pos);
        // Here the sub-mesh's P1 is the root's P0 and its P2 the root's P3. Both passes therefore
        // lay a square on the same place above the root.
        auto* right = new CMesh4Object(pos, 4.0, 0);
        root->AddSubObject(right);
        right->UpdateMeshPoints();
        EXPECT_POINT(right->GetGlobPoint(1), 0, 0);
        EXPECT_POINT(right->GetGlobPoint(2), 4, 0);
        EXPECT_POINT(right->GetGlobPoint(0), 0, 4);
        EXPECT_POINT(right->GetGlobPoint(3), 4, 4);
    }
}

TEST(Mesh4, TreeWalksAndParents)
{
    Mesh4 root(new CMesh4Object());
    auto* a = new CMesh4Object(0, 4.0, 0);
    auto* b = new CMesh4Object(1, 4.0, 0);
    auto* c = new CMesh4Object(3, 4.0, 0);
    root->AddSubObject(a);
    a->AddSubObject(b);
    root->AddSubObject(c);
    EXPECT_EQ(root->GetRecNrOfObjects(), 4);
    EXPECT_EQ(root->GetNumSubObjects(), 2);
    EXPECT_EQ(root->GetSubObject(1), c);
    EXPECT_EQ(root->GetSubObject(2), nullptr);
    const CMesh4Object* expected[] = {root.get(), a, b, c};
    for (int i = 0; i < 4; ++i) {
        // The counter runs on through the whole search, so a new lookup has to start it at 0. The
        // search is depth first: index 2 finds b, the child of a, before c.
        int counter = 0;
        EXPECT_EQ(root->GetDxfObject(i, &counter), expected[i]) << i;
    }
    int counter = 0;
    EXPECT_EQ(root->GetDxfObject(4, &counter), nullptr);

    c->SetParentObject(a);
    EXPECT_EQ(root->GetNumSubObjects(), 1);
    EXPECT_EQ(a->GetSubObject(1), c);
    EXPECT_EQ(c->GetRefCount(), 1);
    // Without this reference c would be deleted when its parent is taken away, before the checks
    // below.
    util::ref_ptr<CMesh4Object> hold(c);
    c->SetParentObject(nullptr);
    EXPECT_EQ(c->IsTopMost(), 1);
    EXPECT_EQ(c->GetRefCount(), 1);
}

TEST(MeshDrawing, LinesTextsAndNumbersInDrawingOrder)
{
    Mesh3 first(new CMesh3Object());
    first->SetShowDistances(1);
    first->SetShowPointNames(1);
    first->SetShowMeshNumber(1);
    auto* sub = new CMesh3Object(0, 4.0);
    first->AddSubObject(sub);
    first->UpdateMeshPoints();
    Mesh4 second(new CMesh4Object());
    second->SetShowDistances(0);
    second->SetShowPointNames(1);
    second->SetShowMeshNumber(1);

    RecordingDrawContext dc;
    Plan(dc);
    // One context serves both drawings because its counter numbers the meshes: root 1, sub-mesh 2,
    // square 3. The point names of the square use that number too, as in P3.1.
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    first->Draw2D(dc, ctx, TravState());
    second->Draw2D(dc, ctx, TravState());
    EXPECT_EQ(ctx.m_nCounter, 3);
    // Three sides of each triangle and four sides plus the diagonal of the square.
    EXPECT_EQ(dc.Find("DrawLine").size(), 3u + 3u + 5u);
    EXPECT_EQ(Texts(dc),
              (std::vector<std::wstring>{L"4.00 m", L"P1", L"4.00 m", L"P2", L"4.00 m", L"P3", L"M01", // the root
                                         L"4.00 m", L"P1", L"4.00 m", L"P2", L"4.00 m", L"P3", L"M02", // its sub-mesh
                                         L"P3.1", L"P3.2", L"P3.3", L"P3.4", L"M03"}));

    // Imperial distances.
    UnitSystem imperial(1);
    RecordingDrawContext feet;
    Plan(feet);
    TravContext again(nullptr, 0, nullptr, nullptr);
    Mesh3 lone(new CMesh3Object(2, 3.048));
    lone->SetShowDistances(1);
    lone->Draw2D(feet, again, TravState());
    EXPECT_EQ(Texts(feet)[0], L"10.00 ft");

    // The longest distance a damaged file can hold still makes a whole text.
    RecordingDrawContext huge;
    Plan(huge);
    // Feet still apply here. 1e300 m is about 3.28e300 ft: 301 digits before the point and six
    // more characters in ".00 ft", so 307 in all.
    lone->SetData(CMesh3Data(1e300));
    lone->Draw2D(huge, again, TravState());
    size_t longest = 0;
    for (const auto& t : Texts(huge)) longest = std::max(longest, t.size());
    EXPECT_GT(longest, 300u); // 3.28e300 ft, every digit
}

TEST(MeshDrawing, TheLineColourUnlessTheTraversalForcesOne)
{
    Mesh3 m(new CMesh3Object());
    m->SetLineColor(0x123456);
    RecordingDrawContext dc;
    Plan(dc);
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    m->Draw2D(dc, ctx, TravState());
    ASSERT_FALSE(dc.Find("SetPen").empty());
    EXPECT_EQ(dc.Find("SetPen").back()->pen.color, 0x123456u);
    dc.Clear();
    ctx.m_bForcedColor = true;
    ctx.m_crColor = 0x00FFFF;
    m->Draw2D(dc, ctx, TravState());
    EXPECT_EQ(dc.Find("SetPen").back()->pen.color, 0x00FFFFu);

    // A mesh placed with the colour of its layer draws in the colour the traversal resolved.
    Mesh3 byLayer(new CMesh3Object());
    byLayer->SetColor(0x00FF00);
    byLayer->SetColor(Entity::ColorByLayer);
    ASSERT_EQ(byLayer->GetLineColor(), Entity::ColorByLayer);
    byLayer->SetShowDistances(1);
    dc.Clear();
    TravContext resolved(nullptr, 0, nullptr, nullptr);
    // No colour is forced here. ColorByLayer is a marker that no pen can use, so the mesh falls
    // back on the colour in the context.
    resolved.m_crColor = 0x445566;
    byLayer->Draw2D(dc, resolved, TravState());
    EXPECT_EQ(dc.Find("SetPen").back()->pen.color, 0x445566u);
}
