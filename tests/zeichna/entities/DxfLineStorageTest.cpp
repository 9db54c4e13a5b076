/*
 * Checks how CDxfLine is stored and handed on in four forms: the binary chunk, the archive record,
 * the project file record and the objects for the DXF writer. Expected bytes are built by hand
 * from little-endian pieces, compared with what the line writes, and fed back into a fresh line.
 * Damaged input must be refused and leave the receiving line as it was. Arcs are the point to
 * watch: a line works with bulges, while chunks and project records carry radii, so values are
 * converted on the way.
 */
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/KZVChunk.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfOutLineObjects.h"

#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/zeichna/document/SymbolTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace Zeichna;
using symbol_test::Load;
using symbol_test::Store;
using test_support::Bytes;
using test_support::Le32;
using test_support::LeFloat;
using V2f = Tensa::Vector2f;
using V3f = Tensa::Vector3f;

namespace {

util::ref_ptr<CDxfLine> Planar(std::vector<V2f> pts, bool closed = false)
{
    return util::ref_ptr<CDxfLine>(new CDxfLine(pts.data(), pts.size(), 0, closed, V3f(0, 0, 1), 0));
}

// Copying the four bytes allows any offset, aligned or not.
float FloatAt(const std::string& bytes, size_t at)
{
    float f;
    std::memcpy(&f, bytes.data() + at, 4);
    return f;
}

// Three consecutive floats, the form in which points and normals appear in the expected bytes.
std::string Vec(float x, float y, float z)
{
    return LeFloat(x) + LeFloat(y) + LeFloat(z);
}

// Reads one chunk from the bytes; the answer of ReadChunk.
int ReadChunkBytes(const std::string& bytes, CDxfLine& line)
{
    test_support::TempFolder dir;
    test_support::WriteFile(dir.Path("c.bin"), bytes);
    CBinInputFile in;
    // A file that will not open or a header that cannot be read gives -1, which keeps such
    // failures apart from the 0 of a refused chunk and the 1 of an accepted one.
    if (!in.Open(dir.Wide("c.bin"))) return -1;
    CKZVChunk chunk;
    if (!chunk.ReadChunkHeader(&in)) return -1;
    return line.ReadChunk(in, chunk);
}

std::string ChunkBytes(const CDxfLine& line)
{
    test_support::TempFolder dir;
    {
        // The output lives in its own block and is closed before the file is read back, so the
        // bytes are complete by then.
        CBinOutputFile out;
        out.Open(dir.Wide("c.bin"));
        line.SaveChunk(out, nullptr);
        out.Close();
    }
    return test_support::ReadFile(dir.Path("c.bin"));
}

} // namespace

TEST(DxfLineStorage, ChunkElevenRoundTrip)
{
    auto tri = Planar({{0, 0}, {2, 0}, {1, 2}}, true);
    tri->SetBulge(0, 1);
    tri->SetColor(0x00112233);
    tri->SetLeftWidth(0.25f);
    const std::string bytes = ChunkBytes(*tri);
    // Header, common chunk (32 bytes), widths, then n = 4 with the closing copy.
    ASSERT_EQ(bytes.size(), 12u + 32 + 8 + 4 + 48 + 4 + 4 + 4 + 4 + 4 + 12);
    EXPECT_EQ(bytes.substr(0, 8), Le32(11) + Le32(4));
    // Offset 44 follows the 12 header bytes and the 32 of the common chunk. The left and right
    // widths come first, then the point count, which here includes the closing copy.
    EXPECT_EQ(bytes.substr(44, 12), LeFloat(0.25f) + LeFloat(0) + Le32(4));
    // Points start at 56 and take 12 bytes each, so the fourth, the closing copy, is at 56 + 36.
    EXPECT_EQ(bytes.substr(56 + 36, 12), Vec(0, 0, 0));
    EXPECT_EQ(bytes.substr(104, 4), Le32(1));
    EXPECT_NEAR(FloatAt(bytes, 108), 1.0f, 1e-6f); // the radius of the half circle
    EXPECT_EQ(bytes.substr(112, 8), Le32(0x00112233) + Le32(0));
    EXPECT_EQ(bytes.substr(bytes.size() - 12), Vec(0, 0, 1));

    util::ref_ptr<CDxfLine> back(new CDxfLine);
    ASSERT_EQ(ReadChunkBytes(bytes, *back), 1);
    EXPECT_TRUE(back->IsClosed());
    // The copy counted in the file is not a vertex of its own: four stored points give three
    // vertices again.
    EXPECT_EQ(back->GetNumPoints(), 3);
    EXPECT_FLOAT_EQ(back->GetBulge(0), 1.0f);
    EXPECT_EQ(back->GetLeftWidth(), 0.25f);
    EXPECT_EQ(back->GetColor(), 0x00112233u);
}

TEST(DxfLineStorage, ChunkCountsBeyondTheBytesAreRefused)
{
    auto line = Planar({{0, 0}, {2, 0}});
    line->SetBulge(0, 0.5f);
    const std::string good = ChunkBytes(*line);
    // The point count follows the header, the common chunk and the two widths. Two points of 12
    // bytes later comes the count of the radii.
    const size_t nAt = 12 + 32 + 8;
    const size_t mAt = nAt + 4 + 24;
    // 0x40000000 points of 12 bytes would need 0x300000000 bytes, which is 0 when cut to 32 bits,
    // so a size check done in 32 bits would let the count through.
    for (auto [at, value] :
         {std::pair<size_t, int32_t>{nAt, 100}, {nAt, -1}, {nAt, 0x40000000}, {mAt, 20}, {mAt, -5}}) {
        std::string bad = good;
        bad.replace(at, 4, Le32(value));
        util::ref_ptr<CDxfLine> target(new CDxfLine);
        EXPECT_EQ(ReadChunkBytes(bad, *target), 0) << at << " " << value;
        // A bad radius count is met after the points have been read, yet the line must stay empty:
        // a chunk is taken over whole or not at all.
        EXPECT_TRUE(target->GetPoints().Empty());
        EXPECT_TRUE(target->GetBulges().Empty());
    }
}

TEST(DxfLineStorage, ChunkVersionZero)
{
    // Common chunk of version 0 (group 3, layer 1), the colour words
    // 0x0544 (style 5, red 0x44) and 0x5566, the fill words, no colour or
    // style after the radii.
    const std::string common = Le32(17) + Le32(0) + Le32(20) + Le32(3) + Le32(1);
    // Each colour is split over two words. The first holds red in its low byte, the second green
    // in its high and blue in its low byte: 0x0544 and 0x5566 give red 0x44, green 0x55 and blue
    // 0x66, which read as 0x00665544.
    const std::string body = Le32(0x0544) + Le32(0x5566) + Le32(0x0211) + Le32(0x2233) + LeFloat(0) + LeFloat(0) +
                             Le32(2) + Vec(0, 0, 0) + Vec(6, 0, 0) + Le32(1) + LeFloat(5);
    const std::string bytes =
        Le32(11) + Le32(0) + Le32(static_cast<int32_t>(12 + common.size() + body.size())) + common + body;
    util::ref_ptr<CDxfLine> line(new CDxfLine);
    ASSERT_EQ(ReadChunkBytes(bytes, *line), 1);
    EXPECT_EQ(line->GetColor(), 0x00665544u);
    EXPECT_EQ(line->GetStyle(), 5);
    EXPECT_EQ(line->GetFillColor(), 0x00332211u);
    EXPECT_EQ(line->GetGroupNr(), 3);
    EXPECT_EQ(line->GetNumPoints(), 2);
    // Radius 5 on a chord of 6: tan(asin(3/5) / 2) = 1/3.
    EXPECT_NEAR(line->GetBulge(0), 1.0 / 3.0, 1e-6);
}

TEST(DxfLineStorage, ArchiveRecords)
{
    auto line = Planar({{1, 2}, {3, 4}, {5, 6}});
    const std::string plain = Store([&](fw::CArchive& ar) { line->Serialize(ar); });
    // After two leading bytes the record is a run of tagged blocks ended by a zero tag. Tag 1
    // brings the point count, the closed flag and the points; this line has no arcs or widths, so
    // no other block is written.
    EXPECT_EQ(plain, Bytes({0, 0, 1}) + Le32(3) + Bytes({0}) + Vec(1, 2, 0) + Vec(3, 4, 0) + Vec(5, 6, 0) + Bytes({0}));

    const std::string twoPoints = Bytes({0, 0, 1}) + Le32(2) + Bytes({0}) + Vec(0, 0, 0) + Vec(6, 0, 0);
    util::ref_ptr<CDxfLine> radii(new CDxfLine);
    // The same number 5 is sent under two tags. Tag 2 holds radii, so 5 on a chord of 6 becomes
    // the bulge 1/3; tag 8 holds bulges and 5 is kept unchanged.
    Load(twoPoints + Bytes({2}) + Le32(1) + LeFloat(5) + Bytes({0}), [&](fw::CArchive& ar) { radii->Serialize(ar); });
    EXPECT_NEAR(radii->GetBulge(0), 1.0 / 3.0, 1e-6);
    util::ref_ptr<CDxfLine> bulges(new CDxfLine);
    Load(twoPoints + Bytes({8}) + Le32(1) + LeFloat(5) + Bytes({0}), [&](fw::CArchive& ar) { bulges->Serialize(ar); });
    EXPECT_EQ(bulges->GetBulge(0), 5.0f);

    // Everything else the record holds comes back.
    auto full = Planar({{0, 0}, {1, 0}, {1, 1}}, true);
    full->SetStyle(CDxfLine::StyleSplineFit);
    full->SetRightWidth(0.5f);
    // Setting a width at vertex 1 also creates the record of vertex 0, which is why two records
    // are expected after loading.
    full->SetRightStartWidth(1, 0.75f);
    full->SetDefEndWidth(2);
    full->SetThickness(3);
    full->SetPLineGen(true);
    full->SetDimArrowLength(0.5f);
    full->SetNormal(V3f(0, 1, 0));
    full->SetBulge(1, 0.25f);
    const std::string bytes = Store([&](fw::CArchive& ar) { full->Serialize(ar); });
    util::ref_ptr<CDxfLine> back(new CDxfLine);
    Load(bytes, [&](fw::CArchive& ar) { back->Serialize(ar); });
    EXPECT_TRUE(back->IsClosed());
    // Three vertices and the closing copy.
    EXPECT_EQ(back->GetPoints().Size(), 4u);
    // Compared in stored coordinates, which are relative to the normal, so points and normal have
    // to come back together.
    EXPECT_EQ(back->GetPoint(2), full->GetPoint(2));
    EXPECT_EQ(back->GetSplineMode(), 1); // from the style's spline bit
    EXPECT_EQ(back->GetRightWidth(), 0.5f);
    EXPECT_EQ(back->GetVertexWidths().Size(), 2u);
    EXPECT_EQ(back->GetDefEndWidth(), 2.0f);
    EXPECT_EQ(back->GetThickness(), 3.0f);
    EXPECT_TRUE(back->IsPLineGen());
    EXPECT_EQ(back->GetDimArrowLength(), 0.5f);
    EXPECT_EQ(back->GetNormal(), V3f(0, 1, 0));
    EXPECT_EQ(back->GetBulge(1), 0.25f);
}

// A record replaces only the lists it holds.
TEST(DxfLineStorage, ArchiveRecordsWithoutListsKeepTheLinesLists)
{
    auto line = Planar({{1, 1}, {2, 1}, {3, 2}});
    line->SetRightStartWidth(1, 0.75f);
    // Tag 4 alone carries the left width. Points and vertex widths have no block here and must
    // survive the load.
    Load(Bytes({0, 0, 4}) + LeFloat(2) + Bytes({0}), [&](fw::CArchive& ar) { line->Serialize(ar); });
    EXPECT_EQ(line->GetLeftWidth(), 2.0f);
    ASSERT_EQ(line->GetNumPoints(), 3);
    EXPECT_EQ(line->GetPoint(2), V3f(3, 2, 0));
    EXPECT_EQ(line->GetVertexWidths().Size(), 2u);

    // Points alone: the widths stay, the points are the record's.
    Load(Bytes({0, 0, 1}) + Le32(2) + Bytes({1}) + Vec(5, 5, 1) + Vec(6, 5, 1) + Bytes({0}),
         [&](fw::CArchive& ar) { line->Serialize(ar); });
    EXPECT_TRUE(line->IsClosed());
    // The record holds two points and the closed flag; the third entry is the closing copy added
    // on loading. Unlike in the chunk, the count leaves that copy out.
    ASSERT_EQ(line->GetPoints().Size(), 3u);
    EXPECT_EQ(line->GetPoint(0), V3f(5, 5, 1));
    EXPECT_EQ(line->GetPoint(1), V3f(6, 5, 1));
    EXPECT_EQ(line->GetPoint(2), V3f(5, 5, 1));
    EXPECT_EQ(line->GetVertexWidths().Size(), 2u);
}

TEST(DxfLineStorage, BadArchiveRecordsChangeNothing)
{
    const std::string head = Bytes({0, 0});
    const std::vector<std::string> bad = {
        head + Bytes({17, 0}),                                                   // unknown tag
        head + Bytes({1}) + Le32(1000) + Bytes({0}) + Vec(1, 1, 1) + Bytes({0}), // more vertices than bytes
        head + Bytes({1}) + Le32(-2) + Bytes({0, 0}),
        head + Bytes({8}) + Le32(0x7FFFFFFF) + Bytes({0}),
        head + Bytes({2}) + Le32(3) + LeFloat(1) + Bytes({0}),
        head + Bytes({9}) + Le32(2) + LeFloat(1) + LeFloat(1) + LeFloat(1) + LeFloat(1) + Bytes({0}),
    };
    for (const std::string& bytes : bad) {
        // The line starts with points of its own, so a load that cleared or partly filled it
        // before failing would show.
        auto line = Planar({{7, 7}, {8, 8}});
        EXPECT_THROW(Load(bytes, [&](fw::CArchive& ar) { line->Serialize(ar); }), fw::ArchiveException);
        EXPECT_EQ(line->GetNumPoints(), 2);
        EXPECT_EQ(line->GetPoint(0), V3f(7, 7, 0));
        EXPECT_TRUE(line->GetBulges().Empty());
        EXPECT_TRUE(line->GetVertexWidths().Empty());
    }
}

TEST(DxfLineStorage, ProjectRecords)
{
    constexpr uint32_t kVersion = 0x13131442u;
    auto line = Planar({{0, 0}, {2, 0}, {4, 0}});
    line->SetColor(0x00302010);
    line->SetBulge(0, 1);    // radius 1
    line->SetBulge(1, 0.5f); // chord 2: 1 / sin(2 atan 0.5) = 1 / 0.8 = 1.25
    test_support::TempFolder dir;
    {
        CBinOutputFile out;
        out.Open(dir.Wide("p.bin"));
        EXPECT_EQ(line->WriteToProFile(out, kVersion, nullptr), 1);
        out.Close();
    }
    const std::string bytes = test_support::ReadFile(dir.Path("p.bin"));
    // One record per segment, each of 21 floats: three points give two records of 84 bytes.
    ASSERT_EQ(bytes.size(), 2u * 21 * 4);
    // Even the colour words are written as floats. The first is the mark 0x8000 plus red 0x10, the
    // second is green 0x20 and blue 0x30 packed as 0x2030; the group follows.
    EXPECT_EQ(bytes.substr(0, 12), LeFloat(0x8010) + LeFloat(0x2030) + LeFloat(0));
    EXPECT_EQ(bytes.substr(84, 4), LeFloat(0x0010));    // the mark only in the first record
    EXPECT_NEAR(FloatAt(bytes, 15 * 4), 100.0f, 1e-4f); // radius · 100
    EXPECT_NEAR(FloatAt(bytes, 84 + 15 * 4), 125.0f, 1e-4f);

    CBinInputFile in;
    ASSERT_TRUE(in.Open(dir.Wide("p.bin")));
    util::ref_ptr<CDxfLine> back(new CDxfLine);
    // Each call reads one record and appends its segment. The second record begins where the first
    // ended, so two records make three points, not four.
    EXPECT_EQ(back->ReadFromProFile(in, kVersion), 1);
    EXPECT_EQ(back->ReadFromProFile(in, kVersion), 1);
    EXPECT_EQ(back->ReadFromProFile(in, kVersion), 0); // nothing left
    ASSERT_EQ(back->GetPoints().Size(), 3u);
    EXPECT_EQ(back->GetPoint(2), V3f(4, 0, 0));
    // Until ConvertToBulges runs, the bulge list holds the radii from the file: 1 and 1.25. It is
    // as long as the point list, the last radius being repeated, so the values must not be used as
    // bulges before the conversion.
    ASSERT_EQ(back->GetBulges().Size(), 3u);
    EXPECT_NEAR(back->GetBulge(0), 1.0f, 1e-6f);
    EXPECT_NEAR(back->GetBulge(1), 1.25f, 1e-6f);
    EXPECT_EQ(back->GetBulge(2), back->GetBulge(1));
    EXPECT_EQ(back->GetColor(), 0x00302010u);
    EXPECT_EQ(back->GetLayerNr(), 65535); // written without a drawing
    back->ConvertToBulges();
    EXPECT_NEAR(back->GetBulge(0), 1.0f, 1e-6);
    EXPECT_NEAR(back->GetBulge(1), 0.5f, 1e-6);
    // The last vertex has no following one and thus no chord, so its repeated radius turns into 0.
    EXPECT_EQ(back->GetBulge(2), 0.0f);
}

TEST(DxfLineStorage, BadProjectRecordsChangeNothing)
{
    constexpr uint32_t kVersion = 0x13131442u;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Builds one record in file order: two colour words, group, start, end, eleven further floats
    // and the layer, 3 + 6 + 11 + 1 = 21 floats.
    const auto record = [](float w1, float w2, float group, float layer) {
        std::string r = LeFloat(w1) + LeFloat(w2) + LeFloat(group) + Vec(0, 0, 0) + Vec(100, 0, 0);
        for (float f : {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}) r += LeFloat(f);
        return r + LeFloat(layer);
    };
    ASSERT_EQ(record(0, 0, 0, 0).size(), 84u);
    // Numbers that are meant as integers arrive as floats. NaN and values outside the integer's
    // range have no defined conversion in C++, so they must be caught before the cast; 70000 also
    // exceeds the 16 bits of a colour word. The last entry is one float short.
    const std::vector<std::string> bad = {record(nan, 0, 0, 0),
                                          record(0, 70000, 0, 0),
                                          record(0, 0, -3, 0),
                                          record(0, 0, 1e10f, 0),
                                          record(0, 0, 0, nan),
                                          record(0, 0, 0, 1e6f),
                                          record(0, 0, 0, 0).substr(0, 80)};
    test_support::TempFolder dir;
    for (const std::string& bytes : bad) {
        test_support::WriteFile(dir.Path("r.bin"), bytes);
        CBinInputFile in;
        ASSERT_TRUE(in.Open(dir.Wide("r.bin")));
        util::ref_ptr<CDxfLine> line(new CDxfLine);
        EXPECT_EQ(line->ReadFromProFile(in, kVersion), 0);
        EXPECT_TRUE(line->GetPoints().Empty());
        // Colour and group still have their defaults, so no header value was taken before a later
        // field failed.
        EXPECT_EQ(line->GetColor(), Entity::ColorByLayer);
        EXPECT_EQ(line->GetGroupNr(), 0);
    }
    test_support::WriteFile(dir.Path("r.bin"), record(0x8001, 0x0203, 32000, 4));
    CBinInputFile in;
    ASSERT_TRUE(in.Open(dir.Wide("r.bin")));
    util::ref_ptr<CDxfLine> line(new CDxfLine);
    EXPECT_EQ(line->ReadFromProFile(in, kVersion), 1);
    EXPECT_EQ(line->GetGroupNr(), 32000);
    EXPECT_EQ(line->GetLayerNr(), 4);
    // The upper byte of the first word 0x8001 goes into the style, the lower one is red.
    EXPECT_EQ(line->GetStyle(), 0x80);
    // Coordinates are stored times 100, so 100 in the record is 1 in the line.
    EXPECT_EQ(line->GetPoint(1), V3f(1, 0, 0));
}

TEST(DxfLineStorage, HandOffToTheDxfWriter)
{
    auto plain = Planar({{1, 2}, {3, 4}});
    plain->SetThickness(2);
    // The result depends on the line's content: two vertices without arcs or widths become a LINE,
    // arcs or vertex widths need a POLYLINE with 2D vertices, and the 3D line with three points
    // becomes a POLYLINE with 3D vertices.
    util::ref_ptr<dxfout::EntityObject> a(plain->DxfOut());
    ASSERT_TRUE(a);
    EXPECT_STREQ(a->GetTypeWord(), "LINE");
    auto* lineObject = dynamic_cast<dxfout::LineObject*>(a.get());
    ASSERT_TRUE(lineObject);
    EXPECT_EQ(lineObject->m_start, V3f(1, 2, 0));
    EXPECT_EQ(lineObject->m_end, V3f(3, 4, 0));
    EXPECT_EQ(lineObject->m_fThickness, 2.0f);

    auto bulged = Planar({{0, 0}, {2, 0}, {2, 2}}, true);
    bulged->SetBulge(1, 0.5f);
    bulged->SetLeftStartWidth(0, 0.25f);
    bulged->SetRightStartWidth(0, 0.5f);
    util::ref_ptr<dxfout::EntityObject> b(bulged->DxfOut());
    auto* poly = dynamic_cast<dxfout::PolylineObject*>(b.get());
    ASSERT_TRUE(poly);
    EXPECT_STREQ(poly->GetTypeWord(), "POLYLINE");
    // In DXF, flag 1 marks a closed polyline, so the writer gets three vertices and no closing
    // copy.
    EXPECT_EQ(poly->m_nFlags, 1);
    ASSERT_EQ(poly->m_vertices.Size(), 3u);
    auto* v0 = dynamic_cast<dxfout::Polyline2dVertex*>(poly->m_vertices[0].get());
    auto* v1 = dynamic_cast<dxfout::Polyline2dVertex*>(poly->m_vertices[1].get());
    ASSERT_TRUE(v0 && v1);
    // DXF knows one width per end, so the left 0.25 and the right 0.5 are added.
    EXPECT_EQ(v0->m_fStartWidth, 0.75f);
    EXPECT_EQ(v1->m_fBulge, 0.5f);
    EXPECT_EQ(poly->m_vertices[2]->m_point, V3f(2, 2, 0));

    V3f pts[2] = {V3f(0, 0, 1), V3f(1, 1, 2)};
    util::ref_ptr<CDxfLine> space(new CDxfLine(pts, 2, false));
    space->AddPoint(V3f(2, 0, 3), 0);
    util::ref_ptr<dxfout::EntityObject> c(space->DxfOut());
    auto* poly3 = dynamic_cast<dxfout::PolylineObject*>(c.get());
    ASSERT_TRUE(poly3);
    // DXF flag 8 marks a 3D polyline and 32 each of its vertices; both are needed together, and
    // every vertex keeps its own z.
    EXPECT_EQ(poly3->m_nFlags, 8);
    EXPECT_EQ(poly3->m_vertices[2]->m_point, V3f(2, 0, 3));
    EXPECT_EQ(poly3->m_vertices[2]->m_nVertexFlags, 32);
}
