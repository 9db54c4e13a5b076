/*
 * Checks how CDxfSolid, a face with four corners, draws, picks, moves, transforms and stores
 * itself. Each test builds a solid, mostly through the Solid helper, calls it and compares the
 * outcome with values worked out by hand. Drawing goes to a recording context or device, whose
 * calls are then looked up by name. Storage is tested in three byte forms: the archive through
 * Store and Load, the chunk through ChunkBytes and ReadChunkBytes, and the project record through
 * a temporary file.
 */
#include "platform/fw/DeviceMetrics.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/RecordingDevice.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/KZVChunk.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/DxfOutFaceObjects.h"
#include "platform/util/CopyOp.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/render/DrawContextGDI.h"
#include "zeichna/render/RecordingDrawContext.h"

#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/zeichna/document/SymbolTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Zeichna;
using symbol_test::Bytes;
using symbol_test::Le32;
using symbol_test::LeFloat;
using symbol_test::Load;
using symbol_test::RecordingListener;
using symbol_test::Store;
using V2f = Tensa::Vector2f;
using V3f = Tensa::Vector3f;

namespace {

// The constructor gets bare pointers and no count, so the list must hold four corners. The one
// normal serves the whole face.
util::ref_ptr<CDxfSolid> Solid(std::vector<V3f> c)
{
    const V3f n(0, 0, 1);
    return util::ref_ptr<CDxfSolid>(new CDxfSolid(c.data(), &n, false));
}

std::string Vec(float x, float y, float z)
{
    return LeFloat(x) + LeFloat(y) + LeFloat(z);
}

std::string ChunkBytes(const CDxfSolid& solid)
{
    test_support::TempFolder dir;
    {
        CBinOutputFile out;
        out.Open(dir.Wide("c.bin"));
        solid.SaveChunk(out, nullptr);
        out.Close();
    }
    return test_support::ReadFile(dir.Path("c.bin"));
}

// Returns -1 when the file can't be opened or its header can't be read, before the solid is
// touched; otherwise the result of ReadChunk. A test that expects 0 thus also proves that the
// header was accepted.
int ReadChunkBytes(const std::string& bytes, CDxfSolid& solid)
{
    test_support::TempFolder dir;
    test_support::WriteFile(dir.Path("c.bin"), bytes);
    CBinInputFile in;
    if (!in.Open(dir.Wide("c.bin"))) return -1;
    CKZVChunk chunk;
    if (!chunk.ReadChunkHeader(&in)) return -1;
    return solid.ReadChunk(in, chunk);
}

} // namespace

TEST(DxfSolid, DefaultsAndTheirArchiveRecord)
{
    util::ref_ptr<CDxfSolid> solid(new CDxfSolid);
    EXPECT_EQ(solid->GetNormal(3), V3f(0, 0, 1));
    EXPECT_EQ(solid->GetTextureCoord(2), V2f(1, 1));
    EXPECT_EQ(solid->GetTextureTileX(), 1.0f);
    // The default normal, texture coordinates and tile size checked above take no room in the
    // bytes. The corners are written even at zero, each behind its own code, 10 to 13, and a 0
    // closes the record.
    const std::string bytes = Store([&](fw::CArchive& ar) { solid->Serialize(ar); });
    const std::string corner = Vec(0, 0, 0);
    // Entity and common records end at once; then only the corners.
    EXPECT_EQ(bytes, Bytes({0, 0, 10}) + corner + Bytes({11}) + corner + Bytes({12}) + corner + Bytes({13}) + corner +
                         Bytes({0}));
    EXPECT_EQ(solid->GetRuntimeClass()->m_lpszClassName, std::string("CDxfSolid"));
}

TEST(DxfSolid, EdgeFlagsHideEdgesFromDrawingPickingAndSegments)
{
    auto solid = Solid({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}});
    solid->SetTextureTiling(true);
    RecordingListener heard;
    solid->Connect(CDxfSolid::PropEdgeFlags, &heard, 0);
    solid->SetEdgeFlags(0x0F);
    // The edge flags sit in the high byte and the tiling bit is the lowest: 0x0F << 8 | 0x01 =
    // 0x0F01.
    EXPECT_EQ(solid->GetFlagWord(), 0x0F01);
    EXPECT_EQ(heard.Ids(), std::vector<int>{CDxfSolid::PropEdgeFlags});
    // One bit hides one edge; with all four set there is nothing left to count as a segment or to
    // offer a midpoint.
    EXPECT_EQ(solid->GetSegmentCount(), 0);
    util::PodVector<V3f> mids;
    solid->GetSnaps(Entity::SnapMidPoint, mids);
    EXPECT_TRUE(mids.Empty());

    RecordingDrawContext dc;
    dc.SetMapping(fRect(0, 10, 10, 0), RECT{0, 0, 100, 100}, 0);
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    solid->Draw2D(dc, ctx, TravState());
    EXPECT_TRUE(dc.Find("DrawLine").empty());
    EXPECT_TRUE(dc.Find("DrawPolyline").empty());

    // First edge hidden: the others in edge order 3-0, 1-2, 2-3.
    solid->SetEdgeFlags(0x01);
    dc.Clear();
    solid->Draw2D(dc, ctx, TravState());
    const auto lines = dc.Find("DrawLine");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->model[0], Tensa::Vector3d(0, 3, 0));
    EXPECT_EQ(lines[1]->model[0], Tensa::Vector3d(4, 0, 0));
    EXPECT_EQ(lines[2]->model[0], Tensa::Vector3d(4, 3, 0));
    // Segment numbers skip hidden edges. With edge 0-1 hidden, number 0 is the edge 3-0 and number
    // 1 the edge 1-2, both 3 long, and the last parameter equals the length.
    const auto first = solid->GetSegment(0);
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->LastParameter(), 3.0, 1e-12);
    EXPECT_NEAR(solid->GetSegment(1)->LastParameter(), 3.0, 1e-12); // corner 1 to 2

    // A triangle: the edge from corner 2 to the repeated corner is empty.
    auto tri = Solid({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {4, 3, 0}});
    // The empty edge still counts, so the number stays 4, but asking for it gives null; a loop
    // over the segments has to test each result.
    EXPECT_EQ(tri->GetSegmentCount(), 4);
    EXPECT_FALSE(tri->GetSegment(3));
    EXPECT_FALSE(tri->GetSegment3D(3));

    // Filled: one textured face; the highlighted outline otherwise.
    solid->SetEdgeFlags(0);
    solid->SetFilled(1);
    dc.Clear();
    solid->Draw2D(dc, ctx, TravState());
    ASSERT_EQ(dc.Find("DrawSolid").size(), 1u);
    EXPECT_EQ(dc.Find("DrawSolid")[0]->fsize, 1.0f); // tiling on: the tiles go along
    // With this flag Draw2D hands the solid to the sorting list instead of drawing it. Hence one
    // collected solid and no direct DrawSolid call.
    TravContext sorting(nullptr, TravContext::FlagCollectSortSolids, nullptr, nullptr);
    dc.Clear();
    solid->Draw2D(dc, sorting, TravState());
    dc.DrawSortSolids(0, nullptr);
    EXPECT_EQ(dc.Find("DrawSortSolids")[0]->count, 1u);
    EXPECT_TRUE(dc.Find("DrawSolid").empty());
}

TEST(DxfSolid, PickHitsVisibleEdgesOnly)
{
    auto solid = Solid({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    solid->SetFilled(1);
    RecordingDrawContext dc;
    // Ten pixels per unit, so a pick box reaching 2 pixels to each side covers 0.2 units. The
    // point at y = 0.05 is half a pixel from the edge and hits; (5, 5) is 50 pixels from the edges
    // and misses, although the face is filled.
    dc.SetMapping(fRect(0, 100, 100, 0), RECT{0, 0, 1000, 1000}, 0);
    util::PodVector<char> picks;
    // The pick box is in window pixels, so the world point is mapped first. Pick has to run
    // between BeginSelect and EndSelect, and p must live as long as the context that was given its
    // address.
    const auto pickAt = [&](float x, float y) {
        const V2f p(x, y);
        TravContext ctx(nullptr, &picks, &p, 0);
        POINT w{};
        dc.MapPoint(p, w);
        dc.BeginSelect(RECT{w.x - 2, w.y - 2, w.x + 2, w.y + 2});
        const bool hit = solid->Pick(dc, ctx, TravState());
        dc.EndSelect();
        return hit;
    };
    EXPECT_FALSE(pickAt(5, 5)); // inside, away from the edges
    EXPECT_TRUE(pickAt(5, 0.05f));
    solid->SetEdgeFlags(0x01); // the edge along y = 0 hidden
    EXPECT_FALSE(pickAt(5, 0.05f));
}

TEST(DxfSolid, DraggedRectangleCornerTakesItsNeighbours)
{
    struct Case {
        const char* name;
        std::vector<V3f> corners;
        std::vector<V3f> expected;
    };
    // With the first side along x the neighbours follow: corner 0 goes to (1, -1), corner 1 takes
    // the new y and becomes (4, -1), corner 3 takes the new x and becomes (1, 3), and corner 2
    // stays. With the first side along y, corner 0 moves alone.
    const Case cases[] = {
        {"along x first", {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}}, {{1, -1, 0}, {4, -1, 0}, {4, 3, 0}, {1, 3, 0}}},
        {"along y first", {{0, 0, 0}, {0, 3, 0}, {4, 3, 0}, {4, 0, 0}}, {{1, -1, 0}, {0, 3, 0}, {4, 3, 0}, {4, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto solid = Solid(c.corners);
        solid->MoveGrip(0, c.corners[0], V3f(1, -1, 0), fRect(), 7);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(solid->GetPoint(i), c.expected[static_cast<size_t>(i)]) << i;
    }
}

TEST(DxfSolid, TransformsTurnTheNormalsWithTheFace)
{
    auto solid = Solid({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    // A quarter turn about x: the face normal (0, 0, 1) becomes (0, -1, 0).
    solid->Rotate3D_(M_PI / 2, 0, 0, V3f(0, 0, 0));
    EXPECT_NEAR(solid->GetNormal(0).x, 0.0f, 1e-6f);
    // Only the axis is checked; a turn in either sense passes.
    EXPECT_NEAR(std::fabs(solid->GetNormal(0).y), 1.0f, 1e-6f);
    EXPECT_NEAR(solid->GetNormal(0).z, 0.0f, 1e-6f);
    // The inverse transpose keeps it upright to a face stretched along x:
    // a slanted face z = x scaled by 2 in x has the normal (-1, 0, 2)/sqrt 5.
    const V3f slant[4] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}};
    // Unit normal of the plane z = x. The inverse transpose halves its x, giving (-0.5, 0, 1),
    // which is then normalised. Scaled like a point it would become (-2, 0, 1), no longer
    // perpendicular to the stretched edge (2, 0, 1).
    const V3f n(-1 / std::sqrt(2.0f), 0, 1 / std::sqrt(2.0f));
    util::ref_ptr<CDxfSolid> s(new CDxfSolid(slant, &n, false));
    s->Scale3D_(2, 1, 1, V3f(0, 0, 0));
    EXPECT_NEAR(s->GetNormal(2).x, -1 / std::sqrt(5.0f), 1e-6f);
    EXPECT_NEAR(s->GetNormal(2).z, 2 / std::sqrt(5.0f), 1e-6f);
    // A translation leaves them.
    s->Translate(V3f(5, 5, 5));
    EXPECT_NEAR(s->GetNormal(2).x, -1 / std::sqrt(5.0f), 1e-6f);
}

TEST(DxfSolid, ChunkKeepsFacesButNotEdgeFlags)
{
    auto solid = Solid({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}});
    solid->SetEdgeFlags(0x05);
    solid->SetTextureTiling(true);
    solid->SetTextureTileX(2.5f);
    const std::string bytes = ChunkBytes(*solid);
    // Header, common chunk of 32 bytes, then the body.
    ASSERT_EQ(bytes.size(), 12u + 32 + 48 + 48 + 2 + 32 + 8 + 2);
    // The second header word is the version, the third, at offset 8, the size. The corners start
    // at 12 + 32 = 44.
    EXPECT_EQ(bytes.substr(0, 8), Le32(13) + Le32(3));
    EXPECT_EQ(bytes.substr(44, 12), Vec(1, 2, 3));
    // The flag word in memory is 0x0501, but the chunk stores 1: the high byte with the edge flags
    // is left out, so the solid read back shows all its edges.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), Bytes({1, 0})); // the texture flags alone

    util::ref_ptr<CDxfSolid> back(new CDxfSolid);
    ASSERT_EQ(ReadChunkBytes(bytes, *back), 1);
    EXPECT_EQ(back->GetPoint(3), V3f(10, 11, 12));
    EXPECT_EQ(back->GetEdgeFlags(), 0);
    EXPECT_TRUE(back->IsTextureTiling());
    EXPECT_EQ(back->GetTextureTileX(), 2.5f);

    // Yellow in an older chunk means transparent; version 3 does not.
    auto yellow = Solid({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    yellow->SetColor(0xFFFF00);
    std::string v2 = ChunkBytes(*yellow);
    v2.replace(4, 4, Le32(2));
    util::ref_ptr<CDxfSolid> old(new CDxfSolid);
    ASSERT_EQ(ReadChunkBytes(v2, *old), 1);
    EXPECT_TRUE(old->IsTransparent());
    util::ref_ptr<CDxfSolid> current(new CDxfSolid);
    ASSERT_EQ(ReadChunkBytes(ChunkBytes(*yellow), *current), 1);
    EXPECT_FALSE(current->IsTransparent());

    // A chunk cut short loads nothing of its body.
    util::ref_ptr<CDxfSolid> cut(new CDxfSolid);
    std::string shortened = bytes.substr(0, bytes.size() - 20);
    // The size word is set to the new length, 164 instead of 184, so header and file agree and the
    // lack shows only in the body. The bytes of corner 0 are still present, yet it stays (0, 0,
    // 0): the body is taken as a whole or not at all.
    shortened.replace(8, 4, Le32(static_cast<int32_t>(shortened.size())));
    EXPECT_EQ(ReadChunkBytes(shortened, *cut), 0);
    EXPECT_EQ(cut->GetPoint(0), V3f(0, 0, 0));
}

TEST(DxfSolid, ArchiveRoundTripAndDamagedRecords)
{
    auto solid = Solid({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}});
    // The normals differ from corner to corner, so swapped entries or one normal copied to all
    // would be noticed.
    const V3f normals[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}};
    solid->SetNormals(normals);
    const V2f uv[4] = {{0, 0}, {2, 0}, {1, 1}, {0, 1}};
    solid->SetTextureCoords(uv);
    solid->SetEdgeFlags(0x02);
    solid->SetTextureTileY(3);
    const std::string bytes = Store([&](fw::CArchive& ar) { solid->Serialize(ar); });
    util::ref_ptr<CDxfSolid> back(new CDxfSolid);
    Load(bytes, [&](fw::CArchive& ar) { back->Serialize(ar); });
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back->GetPoint(i), solid->GetPoint(i));
        EXPECT_EQ(back->GetNormal(i), normals[i]);
        EXPECT_EQ(back->GetTextureCoord(i), uv[i]);
    }
    EXPECT_EQ(back->GetEdgeFlags(), 0x02);
    EXPECT_EQ(back->GetTextureTileY(), 3.0f);

    const std::string head = Bytes({0, 0});
    for (const std::string& bad : {head + Bytes({44, 0}), head + Bytes({10}) + LeFloat(1), head + Bytes({41, 1})}) {
        // In the second record code 10 announces a corner, but only 4 of its 12 bytes follow. The
        // target starts with corners other than zero, so anything overwritten before the exception
        // would show.
        auto target = Solid({{7, 7, 7}, {8, 8, 8}, {9, 9, 9}, {7, 8, 9}});
        EXPECT_THROW(Load(bad, [&](fw::CArchive& ar) { target->Serialize(ar); }), fw::ArchiveException);
        EXPECT_EQ(target->GetPoint(0), V3f(7, 7, 7));
        EXPECT_EQ(target->GetFlagWord(), 0);
    }
}

TEST(DxfSolid, ProjectRecordsOfEachGeneration)
{
    constexpr uint32_t kNewest = 0x13131442u;
    auto solid = Solid({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 1, 1}});
    solid->SetColor(0x00332211);
    solid->SetFilled(1);
    solid->SetGroupNr(7);
    solid->SetTextureTiling(true);
    solid->SetTextureTileX(4);
    test_support::TempFolder dir;
    {
        CBinOutputFile out;
        out.Open(dir.Wide("p.bin"));
        solid->WriteToProFile(out, kNewest, nullptr);
        out.Close();
    }
    const std::string bytes = test_support::ReadFile(dir.Path("p.bin"));
    // 3 words, 12 coordinates, 12 normal values, layer, texture 1 + 8, tiles 3.
    ASSERT_EQ(bytes.size(), 4u * (3 + 12 + 12 + 1 + 9 + 3));
    // The colour is split over two words: its low byte 0x11 is in the first, while 0x22 and 0x33
    // share the second. The words are written as floats, which hold whole numbers of this size
    // exactly.
    EXPECT_EQ(bytes.substr(0, 12), LeFloat(0x0411) + LeFloat(0x2233) + LeFloat(7));
    // Coordinates are stored in hundredths: x = 1 becomes 100, and reading divides again.
    EXPECT_EQ(bytes.substr(12, 4), LeFloat(100));

    const auto read = [&](const std::string& record, uint32_t version, CDxfSolid& target) {
        test_support::WriteFile(dir.Path("r.bin"), record);
        CBinInputFile in;
        in.Open(dir.Wide("r.bin"));
        return target.ReadFromProFile(in, version);
    };
    util::ref_ptr<CDxfSolid> back(new CDxfSolid);
    ASSERT_EQ(read(bytes, kNewest, *back), 1);
    EXPECT_NEAR(back->GetPoint(1).y, 5.0f, 1e-5f);
    EXPECT_EQ(back->GetColor(), 0x00332211u);
    EXPECT_EQ(back->GetFillColor(), 0x00332211u);
    EXPECT_EQ(back->GetGroupNr(), 7);
    EXPECT_TRUE(back->IsFilled());
    EXPECT_EQ(back->GetTextureTileX(), 4.0f);
    EXPECT_TRUE(back->IsTextureTiling());

    // The oldest form: a colour index, x and y only; the normal is the plane's.
    const std::string oldest = LeFloat(2) + LeFloat(0) + LeFloat(0) + LeFloat(100) + LeFloat(0) + LeFloat(100) +
                               LeFloat(100) + LeFloat(0) + LeFloat(100);
    util::ref_ptr<CDxfSolid> old(new CDxfSolid);
    // Nine floats: the colour index and four pairs in hundredths. The third pair, (100, 100),
    // becomes corner 2 at (1, 1), and z, which isn't stored, becomes 0.
    ASSERT_EQ(read(oldest, 0x13131314u, *old), 1);
    EXPECT_EQ(old->GetPoint(2), V3f(1, 1, 0));
    EXPECT_EQ(old->GetNormal(0), V3f(0, 0, 1));

    // Damaged records change nothing.
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"cut short", bytes.substr(0, bytes.size() - 4)},
        {"colour word not a number", LeFloat(NAN) + bytes.substr(4)},
        {"group out of range", bytes.substr(0, 8) + LeFloat(70000) + bytes.substr(12)},
    };
    for (const auto& [name, record] : damaged) {
        SCOPED_TRACE(name);
        // The short record lacks just its last float and its corners are complete, yet the target
        // keeps its own. Reading therefore has to check the whole record before it changes the
        // solid.
        auto target = Solid({{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}});
        EXPECT_EQ(read(record, kNewest, *target), 0);
        EXPECT_EQ(target->GetPoint(0), V3f(9, 9, 9));
        EXPECT_EQ(target->GetGroupNr(), 0);
    }
}

TEST(DxfSolid, CloneSharesTheTextureAndDxfOutTakesTheFace)
{
    util::ref_ptr<CTextureEntry> texture(new CTextureEntry);
    auto solid = Solid({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    solid->SetTextureEntry(texture.get());
    solid->SetEdgeFlags(0x06);
    util::ref_ptr<CDxfSolid> copy(static_cast<CDxfSolid*>(solid->Clone(util::CopyOp())));
    // The same pointer, not an equal copy: the clone refers to the texture of its source.
    EXPECT_EQ(copy->GetTextureEntry(), texture.get());
    EXPECT_EQ(copy->GetStoredTextureNumber(), 0);
    util::ref_ptr<dxfout::EntityObject> out(solid->DxfOut());
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetKind(), dxfout::EntityObject::KindFace3D);
    const auto* face = static_cast<const dxfout::Face3DObject*>(out.get());
    EXPECT_EQ(face->m_nEdgeFlags, 0x06);
    EXPECT_EQ(face->m_corners[2], V3f(1, 1, 0));
}

TEST(DxfSolid, DepthSortAsksTheSolidsThemselves)
{
    fw::ScopedDeviceMetrics metrics(fw::DeviceCaps{1280, 1024, 338, 270, 96, 96});
    // A test's own access, cleared again, leaves the solids answering.
    DrawContextGDI::SetSolidAccess({});
    CDC cdc(std::make_unique<gdi::RecordingDevice>());
    auto* device = static_cast<gdi::RecordingDevice*>(cdc.m_hDC);
    DrawContextGDI dc;
    dc.SetMapping(fRect(0, 100, 100, 0), RECT{0, 0, 1000, 1000}, 0);
    dc.BeginDraw(&cdc);
    auto solid = Solid({{1, 1, 0}, {3, 1, 0}, {3, 2, 0}, {1, 2, 0}});
    solid->SetFilled(1);
    POINT corners[4];
    float depth = -1;
    ASSERT_TRUE(solid->CalcDepth(dc, corners, depth));
    // Corner 1 is (3, 1): x is 3 * 10 = 30, and y runs downwards in the window, 1000 - 1 * 10 =
    // 990.
    EXPECT_EQ(corners[1].x, 30);
    EXPECT_EQ(corners[1].y, 990);
    // Forgets earlier calls, so the polygon counted below comes from the sorted drawing alone. The
    // solid is queued, drawn from the list and flushed before the device is asked.
    device->Clear();
    dc.AddSortSolid(solid.get());
    dc.DrawSortSolids(0, nullptr);
    dc.Flush();
    const auto faces = device->Calls("PolyPolygon");
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].points.size(), 4u);
    dc.EndDraw();
}
