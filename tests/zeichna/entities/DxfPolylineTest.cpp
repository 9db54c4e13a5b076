/*
 * Checks polylines used as meshes, both grids of M rows by N columns and free faces over a vertex
 * list. Line, triangle and normal lists are derived from the vertices and faces when asked for,
 * and changes that affect them empty them again; many tests therefore build, change, see an empty
 * list and build once more. Further tests cover drawing and picking, which build the lists they
 * need, and the archive record, including damaged ones that must be refused. Mirroring, export and
 * grips are checked on the same small meshes, so the indices can be followed by hand.
 */
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/DxfOutLineObjects.h"
#include "platform/util/CopyOp.h"
#include "zeichna/entities/DxfPolyline.h"
#include "zeichna/render/RecordingDrawContext.h"

#include "tests/zeichna/document/SymbolTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Zeichna;
using symbol_test::Bytes;
using symbol_test::Le32;
using symbol_test::Load;
using symbol_test::RecordingListener;
using symbol_test::Store;
using V3f = Tensa::Vector3f;

namespace {

// Widens the 16-bit indices to int, so that a whole list can be compared with a plain list of
// numbers.
std::vector<int> List(const util::PodVector<int16_t>& v)
{
    return std::vector<int>(v.begin(), v.end());
}

// Row i, column j becomes vertex i * n + j at (j, i, 0). The index lists expected below rely on
// this numbering: in a grid with n = 3, vertex 4 is row 1, column 1.
std::vector<V3f> Grid(int m, int n)
{
    std::vector<V3f> pts;
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) pts.emplace_back(static_cast<float>(j), static_cast<float>(i), 0.0f);
    return pts;
}

// The points are local to this function, so the polyline has to hold its own copy by the time it
// returns.
util::ref_ptr<DxfPolyline> PolygonMesh(int m, int n, bool closedM, bool closedN)
{
    const std::vector<V3f> pts = Grid(m, n);
    return util::ref_ptr<DxfPolyline>(new DxfPolyline(pts.data(), m, n, closedM, closedN));
}

util::ref_ptr<DxfPolyline> Polyface(std::vector<V3f> pts, std::vector<Face> faces)
{
    return util::ref_ptr<DxfPolyline>(new DxfPolyline(pts.data(), pts.size(), faces.data(), faces.size()));
}

// Pass -1 as the last corner for a triangle.
Face Quad(int a, int b, int c, int d)
{
    Face f;
    f.v[0] = static_cast<int16_t>(a), f.v[1] = static_cast<int16_t>(b), f.v[2] = static_cast<int16_t>(c),
    f.v[3] = static_cast<int16_t>(d);
    return f;
}

} // namespace

TEST(DxfPolyline, ConstructorsSetTheKindWord)
{
    auto grid = PolygonMesh(2, 3, false, true);
    EXPECT_EQ(grid->GetPoints().Size(), 6u);
    // 0x30 is 0x10 for a grid plus 0x20 for closed in N. Closing N alone does not make IsClosed
    // true. The 9 of the closed line further down is 8 for a 3D polyline plus 1 for closed.
    EXPECT_EQ(grid->GetFlags2() & 0xFFF, 0x30u);
    EXPECT_FALSE(grid->IsClosedM());
    EXPECT_FALSE(grid->IsClosed());
    EXPECT_EQ(grid->GetVertexCountN(), 3);
    const V3f pts[2] = {{0, 0, 0}, {1, 0, 0}};
    util::ref_ptr<DxfPolyline> line(new DxfPolyline(pts, 2, true));
    EXPECT_EQ(line->GetFlags2() & 0xFFF, 9u);
    EXPECT_EQ(line->GetRuntimeClass()->m_lpszClassName, std::string("DxfPolyline"));
}

TEST(DxfPolyline, IndexListsOfGridsAndFaces)
{
    struct Case {
        const char* name;
        util::ref_ptr<DxfPolyline> mesh;
        std::vector<int> lines;
        std::vector<int> lastTriangles; // the last quadrilateral's pair
    };
    // Each vertex adds the edge to the next row first, then the edge to the next column, and a
    // closed direction wraps to its start: with 2 x 3 closed in N, vertex 2 adds 2-5 and 2-0. A
    // quadrilateral a, b, c, d is split into a b c and c d a, so the wrapped one with corners 2,
    // 0, 3, 5 gives 2 0 3 and 3 5 2.
    const Case cases[] = {
        {"open 2 x 2", PolygonMesh(2, 2, false, false), {0, 2, 0, 1, 1, 3, 2, 3}, {0, 1, 3, 3, 2, 0}},
        {"2 x 3 closed in N",
         PolygonMesh(2, 3, false, true),
         {0, 3, 0, 1, 1, 4, 1, 2, 2, 5, 2, 0, 3, 4, 4, 5, 5, 3},
         {2, 0, 3, 3, 5, 2}},
        {"3 x 2 closed in M",
         PolygonMesh(3, 2, true, false),
         {0, 2, 0, 1, 1, 3, 2, 4, 2, 3, 3, 5, 4, 0, 4, 5, 5, 1},
         {4, 5, 1, 1, 0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.mesh->BuildLineIndices();
        c.mesh->BuildTriangles();
        EXPECT_EQ(List(c.mesh->GetLineIndices()), c.lines);
        const std::vector<int> tris = List(c.mesh->GetTriangleIndices());
        // Must stop the test for a short list, as tris.end() - 6 would otherwise point before its
        // beginning.
        ASSERT_GE(tris.size(), 6u);
        EXPECT_EQ(std::vector<int>(tris.end() - 6, tris.end()), c.lastTriangles);
    }
    EXPECT_EQ(PolygonMesh(2, 3, false, true)->GetTriangleIndices().Size(), 0u); // built on demand only

    const std::vector<V3f> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}, {2, 1, 0}};
    auto quad = Polyface(square, {Quad(0, 1, 2, 3), Quad(4, 5, 6, -1)});
    quad->BuildLineIndices();
    quad->BuildTriangles();
    // Every face starts with its closing edge, 3-0 for the quadrilateral and 6-4 for the triangle,
    // and then goes round. The triangles fan out from the first corner.
    EXPECT_EQ(List(quad->GetLineIndices()), (std::vector<int>{3, 0, 0, 1, 1, 2, 2, 3, 6, 4, 4, 5, 5, 6}));
    EXPECT_EQ(List(quad->GetTriangleIndices()), (std::vector<int>{0, 1, 2, 0, 2, 3, 4, 5, 6}));
    RecordingListener heard;
    quad->Connect(DxfPolyline::PropEdgeFlags, &heard, 0);
    // Bit k hides the edge that starts at corner k. 5 is bits 0 and 2, so 0-1 and 2-3 disappear
    // while 3-0 and 1-2 stay.
    quad->SetEdgeFlags(0, 5);
    EXPECT_TRUE(quad->GetLineIndices().Empty()); // dropped by the change
    quad->BuildLineIndices();
    EXPECT_EQ(List(quad->GetLineIndices()), (std::vector<int>{3, 0, 1, 2, 6, 4, 4, 5, 5, 6}));
    EXPECT_EQ(heard.heard.size(), 1u);
}

TEST(DxfPolyline, EdgeFlagListGrowsOnlyForHiddenEdges)
{
    auto mesh = Polyface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {Quad(0, 1, 2, -1)});
    RecordingListener heard;
    mesh->Connect(DxfPolyline::PropEdgeFlags, &heard, 0);
    // A face without an entry counts as having no hidden edges, so storing 0 past the end changes
    // nothing: the list does not grow and nobody is told.
    mesh->SetEdgeFlags(5, 0);
    EXPECT_EQ(mesh->GetNumEdgeFlags(), 0u);
    EXPECT_TRUE(heard.heard.empty());
    // The list grows to index 5 and fills the entries before it with 0. The index is not held
    // against the number of faces, which is 1 here.
    mesh->SetEdgeFlags(5, 2);
    EXPECT_EQ(mesh->GetNumEdgeFlags(), 6u);
    EXPECT_EQ(mesh->GetEdgeFlags(4), 0);
    EXPECT_EQ(mesh->GetEdgeFlags(5), 2);
    EXPECT_EQ(mesh->GetEdgeFlags(9), 0);
    ASSERT_EQ(heard.heard.size(), 1u);
    EXPECT_EQ(heard.heard[0].index, 5u);

    // The angle is kept between 0 and pi: 4.0 is cut to pi and -1 is raised to 0.
    mesh->SetCreaseAngle(4.0);
    EXPECT_EQ(mesh->GetCreaseAngle(), 3.141592653589793);
    mesh->SetCreaseAngle(-1);
    EXPECT_EQ(mesh->GetCreaseAngle(), 0.0);

    // Copies keep the edge flags; added faces reach the lists.
    util::ref_ptr<DxfPolyline> copy(static_cast<DxfPolyline*>(mesh->Clone(util::CopyOp())));
    EXPECT_EQ(copy->GetEdgeFlags(5), 2);
    mesh->BuildLineIndices();
    // The list was built just before, so this shows that adding a face drops it. The new triangle
    // has the same three edges as the first, and shared edges are not merged: 2 faces x 3 edges x
    // 2 indices give 12.
    mesh->AddFace(Quad(2, 1, 0, -1));
    mesh->BuildLineIndices();
    EXPECT_EQ(mesh->GetLineIndices().Size(), 12u);
}

TEST(DxfPolyline, NormalsByCreaseAngle)
{
    // Two triangles sharing the edge 1-2: flat in z = 0, or the second
    // folded up by 90 degrees about that edge.
    const std::vector<V3f> flat = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    const std::vector<Face> pair = {Quad(0, 1, 2, -1), Quad(2, 1, 3, -1)};

    auto faceted = Polyface(flat, pair);
    faceted->BuildTriangles();
    // Without a crease angle each face has one normal, which all three of its corners use.
    EXPECT_EQ(List(faceted->GetNormalIndices()), (std::vector<int>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(faceted->GetMeshNormals().Size(), 2u);
    EXPECT_EQ(faceted->GetMeshNormals()[1], V3f(0, 0, 1));

    auto smooth = Polyface(flat, pair);
    smooth->SetCreaseAngle(0.1);
    smooth->BuildTriangles();
    // Corners in order: 0 (v0), 1 (v1), 2 (v2) | 3 (v2), 4 (v1), 5 (v3).
    EXPECT_EQ(List(smooth->GetNormalIndices()), (std::vector<int>{0, 1, 2, 2, 1, 3}));
    // The faces lie in one plane, so their angle of 0 is within the crease and the corners at
    // vertices 1 and 2 are joined. Six corners minus two leave four normals.
    ASSERT_EQ(smooth->GetMeshNormals().Size(), 4u);
    for (const V3f& n : smooth->GetMeshNormals()) EXPECT_EQ(n, V3f(0, 0, 1));

    // Reversing drops the computed normals, and they must be built again. The indices come out the
    // same; only the direction turns.
    smooth->SetReverseNormals(true);
    EXPECT_TRUE(smooth->GetMeshNormals().Empty());
    smooth->BuildTriangles();
    EXPECT_EQ(List(smooth->GetNormalIndices()), (std::vector<int>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(smooth->GetMeshNormals()[1], V3f(0, 0, -1));

    // Folded by a right angle: a crease of exactly 90 degrees does not join,
    // a wider one does.
    const std::vector<V3f> folded = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const std::vector<Face> around = {Quad(0, 1, 2, -1), Quad(0, 3, 1, -1)};
    auto exact = Polyface(folded, around);
    exact->SetCreaseAngle(M_PI / 2);
    exact->BuildTriangles();
    // Nothing is joined, so all six corners have a normal of their own, unlike the mesh without a
    // crease angle, which stores one per face.
    EXPECT_EQ(exact->GetMeshNormals().Size(), 6u);
    auto wide = Polyface(folded, around);
    wide->SetCreaseAngle(M_PI / 2 + 0.01);
    wide->BuildTriangles();
    ASSERT_EQ(wide->GetMeshNormals().Size(), 4u);
    // Face normals (0,0,1) and (0,1,0); the shared corners 0 and 1 get their
    // normalised sum.
    const V3f shared = wide->GetMeshNormals()[static_cast<size_t>(wide->GetNormalIndices()[0])];
    EXPECT_NEAR(shared.x, 0.0f, 1e-6f);
    EXPECT_NEAR(shared.y, 1 / std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(shared.z, 1 / std::sqrt(2.0f), 1e-6f);
}

TEST(DxfPolyline, DrawingAndPicking)
{
    auto mesh = PolygonMesh(2, 2, false, false);
    RecordingDrawContext dc;
    dc.SetMapping(fRect(0, 10, 10, 0), RECT{0, 0, 100, 100}, 0);
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    mesh->Draw3D(dc, ctx, TravState());
    ASSERT_EQ(dc.Find("DrawIndexedLines").size(), 1u);
    // The count is in lines, not indices: the four edges of a single quadrilateral. The triangles
    // below are counted in the same way, two for one quadrilateral.
    EXPECT_EQ(dc.Find("DrawIndexedLines")[0]->count, 4u);
    EXPECT_TRUE(mesh->GetTriangleIndices().Empty()); // not filled: no triangles
    mesh->SetFilled(1);
    dc.Clear();
    mesh->Draw3D(dc, ctx, TravState());
    ASSERT_EQ(dc.Find("DrawIndexedTriangles").size(), 1u);
    EXPECT_EQ(dc.Find("DrawIndexedTriangles")[0]->count, 2u);

    util::PodVector<char> picks;
    TravContext pick(nullptr, &picks, nullptr, 0);
    // Picking works only between BeginSelect and EndSelect here, with a rectangle that covers the
    // whole window.
    dc.BeginSelect(RECT{0, 0, 100, 100});
    EXPECT_TRUE(mesh->Pick(dc, pick, TravState()));
    dc.EndSelect();
    EXPECT_FALSE(picks.Empty());
}

TEST(DxfPolyline, ArchiveRecordAndMirroring)
{
    const std::vector<V3f> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}, {2, 1, 0}};
    auto mesh = Polyface(pts, {Quad(0, 1, 2, 3), Quad(4, 5, 6, -1)});
    mesh->SetEdgeFlags(0, 1);
    const std::string bytes = Store([&](fw::CArchive& ar) { mesh->Serialize(ar); });
    // The base class writes its part first, so its length tells where the mesh's own tags begin.
    const std::string lineRecord = Store([&](fw::CArchive& ar) { mesh->CDxfLine::Serialize(ar); });
    const std::string tail = bytes.substr(lineRecord.size());
    // Tag 1 and the count take 5 bytes, and two faces of four 16-bit corners take 16, which puts
    // the next tag at 21. Tag 2 follows with a count of 1 and one byte of edge flags, then 11 and
    // the closing 0.
    EXPECT_EQ(tail.substr(0, 5), Bytes({1}) + Le32(2));
    EXPECT_EQ(tail.substr(21), Bytes({2}) + Le32(1) + Bytes({1, 11, 0}));

    util::ref_ptr<DxfPolyline> back(new DxfPolyline);
    Load(bytes, [&](fw::CArchive& ar) { back->Serialize(ar); });
    ASSERT_EQ(back->GetNumFaces(), 2u);
    EXPECT_EQ(back->GetFace(1).v[2], 6);
    EXPECT_EQ(back->GetEdgeFlags(0), 1);
    EXPECT_TRUE(back->IsPolyfaceMesh());

    // Damaged records: counts beyond the bytes, faces outside the vertices,
    // grids that do not match, unknown tags.
    const std::string line = lineRecord;
    // Writes the four corners low byte first, as the record holds them; -1 becomes FF FF.
    const auto face = [](int a, int b, int c, int d) {
        std::string s;
        for (int v : {a, b, c, d}) s += Bytes({v & 0xFF, (v >> 8) & 0xFF});
        return s;
    };
    // The line part holds seven vertices, so 7 is the first index outside, and a 2 x 2 grid needs
    // four, not seven. The first two records promise 1000 faces and 99 flags but carry far fewer
    // bytes. The last one does supply all 32768 x 12 bytes, so it is refused for its count and not
    // for missing data.
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"face count", line + Bytes({1}) + Le32(1000) + face(0, 1, 2, 3) + Bytes({0})},
        {"flag count", line + Bytes({1}) + Le32(1) + face(0, 1, 2, 3) + Bytes({2}) + Le32(99) + Bytes({0})},
        {"index past the vertices", line + Bytes({1}) + Le32(1) + face(0, 1, 7, -1) + Bytes({0})},
        {"negative index", line + Bytes({1}) + Le32(1) + face(0, -2, 1, -1) + Bytes({0})},
        {"grid", line + Bytes({4}) + Le32(2) + Bytes({5}) + Le32(2) + Bytes({10, 0})},
        {"tag", line + Bytes({9, 0})},
        {"more vertices than 16-bit indices reach",
         Bytes({0, 0, 1}) + Le32(32768) + Bytes({0}) + std::string(32768 * 12, '\0') + Bytes({0, 11, 0})},
    };
    for (const auto& [name, record] : damaged) {
        SCOPED_TRACE(name);
        util::ref_ptr<DxfPolyline> target(new DxfPolyline);
        // Throwing is not enough: a refused record must also leave no faces and no mesh flag in
        // the target, or later index building would work on unchecked corners.
        EXPECT_THROW(Load(record, [&](fw::CArchive& ar) { target->Serialize(ar); }), fw::ArchiveException);
        EXPECT_EQ(target->GetNumFaces(), 0u);
        EXPECT_FALSE(target->IsPolyfaceMesh());
    }

    // Mirroring turns a face inside out, so the corner order is reversed while the first corner
    // stays: 0 1 2 3 becomes 0 3 2 1. In the triangle 4 5 6 only the used corners swap, and -1
    // stays last.
    mesh->Mirror_(Tensa::Line3d(Tensa::Vector3d(0, 0, 0), Tensa::Vector3d(0, 1, 0)));
    EXPECT_EQ(mesh->GetFace(0).v[1], 3);
    EXPECT_EQ(mesh->GetFace(0).v[3], 1);
    EXPECT_EQ(mesh->GetFace(1).v[1], 6);
    EXPECT_EQ(mesh->GetFace(1).v[2], 5);
    EXPECT_EQ(mesh->GetEdgeFlags(0), 1);
    // Moving does not change the orientation, so the order from the mirroring must remain.
    mesh->Translate(V3f(1, 0, 0));
    EXPECT_EQ(mesh->GetFace(0).v[1], 3);

    util::ref_ptr<dxfout::EntityObject> out(mesh->DxfOut());
    const auto* poly = dynamic_cast<const dxfout::PolylineObject*>(out.get());
    ASSERT_TRUE(poly);
    // 64 marks a polyface mesh in DXF. Its faces number vertices from 1, so corner 4 is written as
    // 5, and 0 stands for the missing fourth corner.
    EXPECT_EQ(poly->m_nFlags, 64);
    ASSERT_EQ(poly->m_faces.Size(), 2u);
    EXPECT_EQ(poly->m_faces[1]->m_nIndices[3], 0);
    EXPECT_EQ(poly->m_faces[1]->m_nIndices[0], 5);
}

TEST(DxfPolyline, MeshGripsMoveVertices)
{
    auto mesh = PolygonMesh(2, 2, false, false);
    util::PodVector<Grip> grips;
    EXPECT_EQ(mesh->GetGrips(grips), 4u);
    EXPECT_EQ(grips[3].position, V3f(1, 1, 0));
    // Built beforehand so that the empty list after the move means it was dropped, not that it
    // never existed.
    mesh->BuildLineIndices();
    // Each vertex has one grip, and the grip's number is the vertex number.
    mesh->MoveGrip(3, grips[3].position, V3f(2, 2, 1), fRect(), 7);
    EXPECT_EQ(mesh->GetPoint(3), V3f(2, 2, 1));
    EXPECT_TRUE(mesh->GetLineIndices().Empty());
    util::PodVector<V3f> snaps;
    // For a mesh, midpoints give no snaps; each of the four vertices counts as an end point.
    mesh->GetSnaps(Entity::SnapMidPoint, snaps);
    EXPECT_TRUE(snaps.Empty());
    mesh->GetSnaps(Entity::SnapEndPoint, snaps);
    EXPECT_EQ(snaps.Size(), 4u);
}
