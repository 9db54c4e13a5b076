/*
 * Checks the point entity from drawing to storage. The drawing tests set up a mapping, draw a
 * marker and read the recorded calls; the editing test follows one point through moves, scaling,
 * snaps, grips and export. The storage tests cover three forms, a tagged archive, nested chunks
 * and version-dependent records, and mostly compare exact bytes before reading them into a fresh
 * point. Since a fresh point has its own defaults, a value equal to the default proves nothing
 * about reading, so the tests use other values where they check that one comes back.
 */
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/KZVChunk.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/DxfOutObjects.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/render/RecordingDrawContext.h"

#include "platform/fw/DeviceMetrics.h"
#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/zeichna/document/SymbolTestSupport.h"

#include <gtest/gtest.h>

using namespace Zeichna;
using symbol_test::Load;
using symbol_test::RecordingListener;
using symbol_test::Store;
using test_support::Bytes;
using test_support::Le32;
using test_support::LeFloat;

namespace {

// Maps a square of worldWidth units onto 1000 pixels, so the default gives 10 pixels per unit; the
// marker sizes expected below depend on that ratio.
void Ortho(RecordingDrawContext& dc, float worldWidth = 100)
{
    dc.SetMapping(fRect(0, worldWidth, worldWidth, 0), RECT{0, 0, 1000, 1000}, 0);
}

// Lists the names of the recorded calls in order, without pen and brush changes, so that a test
// compares only what was drawn and not how often attributes were set.
std::vector<std::string> Ops(const RecordingDrawContext& dc)
{
    std::vector<std::string> ops;
    for (const auto& c : dc.calls)
        if (c.op != "SetPen" && c.op != "SetBrush") ops.push_back(c.op);
    return ops;
}

} // namespace

TEST(DxfPoint, DefaultPointDrawsACrossOfItsSize)
{
    RecordingDrawContext dc;
    Ortho(dc);
    util::ref_ptr<CDxfPoint> p(new CDxfPoint);
    p->SetPosition(Tensa::Vector3f(1, 2, 3));
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    p->Draw2D(dc, ctx, TravState());
    auto lines = dc.Find("DrawLine");
    ASSERT_EQ(lines.size(), 2u);
    // The size 0.2 is the half width of the cross: the horizontal line runs from 0.8 to 1.2 around
    // x = 1, at the height of the point.
    EXPECT_FLOAT_EQ(lines[0]->model[0].x, 1.0f - 0.2f);
    EXPECT_FLOAT_EQ(lines[0]->model[1].x, 1.0f + 0.2f);
    EXPECT_DOUBLE_EQ(lines[0]->model[0].z, 3.0);
    EXPECT_FLOAT_EQ(lines[1]->model[0].y, 2.0f - 0.2f);
    const auto& b = p->GetBounds();
    // The bounds include the marker in x and y but have no depth, because the marker lies flat at
    // z = 3.
    EXPECT_FLOAT_EQ(b.minimum.x, 0.8f);
    EXPECT_FLOAT_EQ(b.maximum.y, 2.2f);
    EXPECT_FLOAT_EQ(b.minimum.z, 3.0f);
    EXPECT_FLOAT_EQ(b.maximum.z, 3.0f);
}

TEST(DxfPoint, DotsAndMarkerlessPoints)
{
    RecordingDrawContext dc;
    Ortho(dc);
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    // A cross of size 0 has no arms to draw and comes out as a single dot of size 1. The dot style
    // below uses the point size itself, 3, and passes the other value of the closed flag.
    util::ref_ptr<CDxfPoint> plain(new CDxfPoint(Tensa::Vector3f(1, 1, 0), 0.0f, CDxfPoint::StyleCross));
    plain->Draw2D(dc, ctx, TravState());
    util::ref_ptr<CDxfPoint> dot(new CDxfPoint(Tensa::Vector3f(1, 1, 0), 3.0f, CDxfPoint::StyleDot));
    dot->Draw2D(dc, ctx, TravState());
    auto sizes = dc.Find("SetPointSize");
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0]->fsize, 1.0f);
    EXPECT_TRUE(sizes[0]->closed);
    EXPECT_EQ(sizes[1]->fsize, 3.0f);
    EXPECT_FALSE(sizes[1]->closed);
    EXPECT_EQ(dc.Find("DrawPoints").size(), 2u);

    dc.Clear();
    // The cast gives a style number that has no marker. Such a point must draw nothing, even
    // though its size is not 0.
    util::ref_ptr<CDxfPoint> none(new CDxfPoint(Tensa::Vector3f(1, 1, 0), 1.0f, static_cast<CDxfPoint::PointStyle>(6)));
    none->Draw2D(dc, ctx, TravState());
    EXPECT_TRUE(Ops(dc).empty());
}

TEST(DxfPoint, ScreenRelativeSizeKeepsItsPixels)
{
    fw::ScopedDeviceMetrics screen(fw::DeviceCaps::FromPixels(1920, 1080));
    RecordingDrawContext dc;
    Ortho(dc, 100); // 10 pixels per unit
    util::ref_ptr<CDxfPoint> p(new CDxfPoint);
    // In mode 0 the size is a share of the screen, not world units. The 108 pixels worked out
    // below, divided by 10 pixels per unit, give 10.8 units.
    p->SetPointSizeMode(0);
    // min(1920, 1080) x 0.5 x 0.2 = 108 pixels.
    EXPECT_NEAR(p->MarkerHalfWidth(dc), 10.8f, 1e-4);
    p->SetPointSize(1e-6f);
    // 1080 x 0.5 x 0.000001 is far below one pixel, so the width is raised to 1 pixel, which is
    // 0.1 units here.
    EXPECT_NEAR(p->MarkerHalfWidth(dc), 0.1f, 1e-6); // at least one pixel
}

TEST(DxfPoint, FilledMarkersDrawTheirOutlineOnlyWhenItShows)
{
    RecordingDrawContext dc;
    Ortho(dc);
    util::ref_ptr<CDxfPoint> p(new CDxfPoint(Tensa::Vector3f(5, 5, 0), 1.0f, CDxfPoint::StyleTriangle));
    p->SetFilled(1);
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    // With outline and fill in the same colour, an outline around a full fill would not be seen
    // and is left out.
    ctx.m_crColor = ctx.m_crFillColor = 0xFF;
    p->Draw2D(dc, ctx, TravState());
    EXPECT_EQ(Ops(dc), (std::vector<std::string>{"DrawTriangles"}));
    dc.Clear();
    // A hatch leaves gaps, so the outline is drawn again although the colours are still equal.
    p->SetFillStyle(2);
    p->Draw2D(dc, ctx, TravState());
    EXPECT_EQ(Ops(dc), (std::vector<std::string>{"DrawTriangles", "DrawPolyline"}));
}

TEST(DxfPoint, EditingAndTransforms)
{
    util::ref_ptr<CDxfPoint> p(new CDxfPoint(Tensa::Vector3f(1, 2, 3), 0.5f, CDxfPoint::StyleSquare));
    RecordingListener l;
    p->Connect(CDxfPoint::PropPosition, &l, 0);
    // Setting the position it already has must not reach the listener; only the next call, with a
    // different z, does.
    p->SetPosition(Tensa::Vector3f(1, 2, 3));
    EXPECT_TRUE(l.heard.empty());
    p->SetPosition(Tensa::Vector3f(1, 2, 4));
    ASSERT_EQ(l.heard.size(), 1u);
    // An index with all bits set means that the property changed as a whole, not one element of a
    // list.
    EXPECT_EQ(l.heard[0].index, ~uint64_t{0});

    p->MoveGrip(0, p->GetPosition(), Tensa::Vector3f(7, 8, 9), fRect(), 1);
    EXPECT_EQ(p->GetPosition(), Tensa::Vector3f(7, 8, 9));
    // Scaling by 2 about the origin doubles the coordinates but leaves the marker size at 0.5.
    p->Scale3D_(2, 2, 2, Tensa::Vector3f(0, 0, 0));
    EXPECT_EQ(p->GetPosition(), Tensa::Vector3f(14, 16, 18));
    EXPECT_EQ(p->GetPointSize(), 0.5f);
    p->Translate(Tensa::Vector3f(1, 1, 1));
    EXPECT_EQ(p->GetBasePoint(), Tensa::Vector3d(15, 17, 19));

    util::PodVector<Tensa::Vector3f> snaps;
    // A point offers itself for node snaps only, not as the end of something. The list is still
    // empty here, so the count of 1 below comes from the node request.
    p->GetSnaps(Entity::SnapEndPoint, snaps);
    EXPECT_TRUE(snaps.Empty());
    p->GetSnaps(Entity::SnapNode, snaps);
    ASSERT_EQ(snaps.Size(), 1u);
    util::PodVector<Grip> grips;
    EXPECT_EQ(p->GetGrips(grips), 1u);
    EXPECT_EQ(grips[0].entity, p.get());

    util::ref_ptr<dxfout::EntityObject> out(p->DxfOut());
    auto* point = dynamic_cast<dxfout::PointObject*>(out.get());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetKind(), 7);
    EXPECT_EQ(point->m_position, Tensa::Vector3f(15, 17, 19));
}

TEST(DxfPointStorage, DefaultArchiveRecord)
{
    util::ref_ptr<CDxfPoint> p(new CDxfPoint(Tensa::Vector3f(1, 2, 3), 0.2f, CDxfPoint::StyleCross));
    const std::string bytes = Store([&](fw::CArchive& ar) { p->Serialize(ar); });
    // The object's part comes first: a 0, tag 4 with the style word 0x2000, and the closing 0. The
    // point's part follows with tag 1 and the position. Size 0.2 and the cross are defaults and
    // are not written.
    EXPECT_EQ(bytes, Bytes({0, 4, 0x00, 0x20, 0, 1}) + LeFloat(1) + LeFloat(2) + LeFloat(3) + Bytes({0}));

    util::ref_ptr<CDxfPoint> q(new CDxfPoint);
    // The object's part is empty here. Then tag 3 brings the marker style as four bytes, tag 2 the
    // size and tag 1 the position; the reader accepts them in this order although the writer puts
    // no such demand on it.
    Load(Bytes({0, 0, 3}) + Le32(4) + Bytes({2}) + LeFloat(0.5f) + Bytes({1}) + LeFloat(4) + LeFloat(5) + LeFloat(6) +
             Bytes({0}),
         [&](fw::CArchive& ar) { q->Serialize(ar); });
    EXPECT_EQ(q->GetPointStyle(), CDxfPoint::StyleCircle);
    EXPECT_EQ(q->GetPointSize(), 0.5f);
    EXPECT_EQ(q->GetPosition(), Tensa::Vector3f(4, 5, 6));
    EXPECT_EQ(q->GetStyle(), 0x2000); // no style tag: the constructed word stays
    // Tag 4 is known in the object's part but not in the point's, where it now stands, so the
    // reader must throw.
    EXPECT_THROW(Load(Bytes({0, 0, 4, 0}), [&](fw::CArchive& ar) { q->Serialize(ar); }), fw::ArchiveException);
}

TEST(DxfPointStorage, ArchivedBlockRestoresPointsByClass)
{
    CDxfDraw draw;
    auto* p = new CDxfPoint(Tensa::Vector3f(1, 2, 3), 0.7f, CDxfPoint::StyleSquare);
    p->SetLayer(draw.GetDefaultLayer());
    draw.GetMainBlock()->AddEntity(p);
    // All three tables go through one archive, and the loading code below has to read them in this
    // same order. The point refers to its layer, so layers are written before blocks.
    const std::string bytes = Store([&](fw::CArchive& ar) {
        ar.WriteObject(draw.GetLinetypes());
        ar.WriteObject(draw.GetLayers());
        ar.WriteObject(draw.GetBlocks());
    });
    util::ref_ptr<SymbolTable> linetypes;
    util::ref_ptr<SymbolTable> layers;
    util::ref_ptr<SymbolTable> blocks;
    Load(bytes, [&](fw::CArchive& ar) {
        linetypes = ar.ReadObjectOf<SymbolTable>();
        layers = ar.ReadObjectOf<SymbolTable>();
        blocks = ar.ReadObjectOf<SymbolTable>();
    });
    auto* block = dynamic_cast<Block*>(blocks->GetItem(0));
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->GetNumEntities(), 1u);
    auto* read = dynamic_cast<CDxfPoint*>(block->GetEntity(0));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->IsLive());
    EXPECT_EQ(read->GetParent(), block);
    // The point must be tied to the layer that was just loaded, not to the one in the drawing it
    // was saved from. The layer's own entity list has to lead back to the same point.
    EXPECT_EQ(read->GetLayer(), layers->GetItem(0));
    EXPECT_EQ(read->GetPointSize(), 0.7f);
    EXPECT_EQ(static_cast<Layer*>(layers->GetItem(0))->GetFirstEntity(), read);
    // Takes the point out of its block while the loaded block and layer tables are both still
    // alive.
    block->RemoveAllEntities();
}

TEST(DxfPointStorage, ChunkTenRoundTrip)
{
    test_support::TempFolder dir;
    CDxfDraw draw;
    util::ref_ptr<CDxfPoint> p(new CDxfPoint(Tensa::Vector3f(1, 2, 3), 0.5f, CDxfPoint::StyleCircle));
    p->SetColor(0x00AABBCC);
    p->SetGroupNr(4);
    {
        CBinOutputFile out;
        out.Open(dir.Wide("p.bin"));
        p->SaveChunk(out, &draw);
        out.Close();
    }
    const std::string bytes = test_support::ReadFile(dir.Path("p.bin"));
    // 12 header bytes, the nested chunk 17 with 32, and 20 for position, size and marker style
    // make 64. The point's own data therefore starts at 12 + 32 = 44.
    ASSERT_EQ(bytes.size(), 64u);
    EXPECT_EQ(bytes.substr(0, 12), Le32(10) + Le32(1) + Le32(64));
    EXPECT_EQ(bytes.substr(12, 12), Le32(17) + Le32(1) + Le32(32));
    EXPECT_EQ(bytes.substr(44), LeFloat(1) + LeFloat(2) + LeFloat(3) + LeFloat(0.5f) + Le32(4));

    CBinInputFile in;
    ASSERT_TRUE(in.Open(dir.Wide("p.bin")));
    CKZVChunk chunk;
    // The caller reads the outer header and passes it on; ReadChunk continues with the nested
    // chunk behind it.
    ASSERT_TRUE(chunk.ReadChunkHeader(&in));
    util::ref_ptr<CDxfPoint> q(new CDxfPoint);
    EXPECT_EQ(q->ReadChunk(in, chunk), 1);
    EXPECT_EQ(q->GetPosition(), Tensa::Vector3f(1, 2, 3));
    EXPECT_EQ(q->GetPointStyle(), CDxfPoint::StyleCircle);
    EXPECT_EQ(q->GetColor(), 0x00AABBCCu);
    EXPECT_EQ(q->GetGroupNr(), 4);
    EXPECT_EQ(q->GetLayerNr(), 65535); // no layer: -1
}

TEST(DxfPointStorage, ObjectRecordsOfOldAndNewVersions)
{
    test_support::TempFolder dir;
    util::ref_ptr<CDxfPoint> p(new CDxfPoint(Tensa::Vector3f(1, 2, 3), 0.5f, CDxfPoint::StyleSquare));
    p->SetColor(0x00302010);
    {
        CBinOutputFile out;
        out.Open(dir.Wide("o.bin"));
        p->SaveObject(out, nullptr, 0x13131409u, 1);
        // The same point is written for three versions in a row. The second record is 8 bytes
        // longer than the first, because it also holds the size and the marker style.
        p->SaveObject(out, nullptr, 0x13131410u, 1);
        p->SaveObject(out, nullptr, 100, 1);
        out.Close();
    }
    const std::string bytes = test_support::ReadFile(dir.Path("o.bin"));
    // Type 6, group, layer, the colour words 0x0010 (the style word's low
    // byte 0, red 0x10) and 0x2030 (green, blue).
    const std::string head = Bytes({6, 0}) + Le32(0) + Le32(0) + Le32(0x0010) + Le32(0x2030);
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    // The first record is the 18 bytes of head plus 12 for the position. Nothing in it names the
    // version, so the reader has to be told.
    ASSERT_EQ(bytes.size(), 30u + 38u + 22u);

    CBinInputFile in;
    ASSERT_TRUE(in.Open(dir.Wide("o.bin")));
    util::ref_ptr<CDxfPoint> old(new CDxfPoint);
    // The caller takes the type number off the stream before ReadObject reads the rest.
    EXPECT_EQ(in.usRead(), 6);
    old->ReadObject(in, 0x13131409u);
    // This version has no size or style, so the reader supplies 0.2, the cross and size mode 0;
    // the saved 0.5 and the square are lost.
    EXPECT_EQ(old->GetPointSize(), 0.2f);
    EXPECT_EQ(old->GetPointStyle(), CDxfPoint::StyleCross);
    EXPECT_EQ(old->GetPointSizeMode(), 0);
    EXPECT_EQ(old->GetPosition(), Tensa::Vector3f(1, 2, 3));
    EXPECT_EQ(old->GetColor(), 0x00302010u);

    util::ref_ptr<CDxfPoint> recent(new CDxfPoint);
    // Finding the type 6 here also proves that the first record was read to its exact end.
    EXPECT_EQ(in.usRead(), 6);
    recent->ReadObject(in, 0x13131410u);
    EXPECT_EQ(recent->GetPointSize(), 0.5f);
    EXPECT_EQ(recent->GetPointStyle(), CDxfPoint::StyleSquare);
}
