/*
 * Writes drawings into project-file blocks of several versions and reads them back, and also reads
 * blocks put together byte by byte for layouts the writer refuses. The fixture's Write and Read go
 * through files in a temporary folder and pass the version along, because the block layout depends
 * on it and reader and writer must be given the same one. The tests inspect the raw bytes through
 * fixed offsets as well as the drawing that results. For damaged blocks they expect the result 2,
 * one message and an empty drawing.
 */
#include "program/project/ProjectDrawing.h"

#include "tests/program/app/AppTestSupport.h"
#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfTrace.h"
#include "zeichna/survey/CrossProps.h"
#include "zeichna/survey/RoadBuild.h"
#include "zeichna/survey/StreetProps.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Zeichna;
using test_support::Bytes;
using test_support::Le16;
using test_support::Le32;
using test_support::LeFloat;
using V2 = Tensa::Vector2f;
using V3 = Tensa::Vector3f;

constexpr int32_t kCurrent = 0x13131442;

// The layer is taken from the same drawing that receives the line, since the layer table is
// written with it. A list of one point is allowed and gives a polyline without any segment.
void AddPolyline(CDxfDraw& draw, std::vector<V2> points)
{
    const util::ref_ptr<CDxfLine> line(new CDxfLine(points.data(), points.size(), 0.0f, false, V3(0, 0, 1), 0.0f));
    line->SetLayer(draw.GetOrCreateLayer(std::wstring(L"0")));
    draw.AddEntityImpl(line.get(), false);
}

// Makes a unit square whose left edge is at x, so that different x values give traces that do not
// coincide.
void AddTrace(CDxfDraw& draw, float x)
{
    const V3 corners[4] = {V3(x, 0, 0), V3(x + 1, 0, 0), V3(x + 1, 1, 0), V3(x, 1, 0)};
    const util::ref_ptr<CDxfTrace> trace(new CDxfTrace(corners, V3(0, 0, 1), 0.0f));
    trace->SetLayer(draw.GetOrCreateLayer(std::wstring(L"0")));
    draw.AddEntityImpl(trace.get(), false);
}

// Counts exact classes only, so an entity of a derived class is not included.
int CountOf(const CDxfDraw& draw, const char* className)
{
    int n = 0;
    for (const auto& e : draw.GetEntities()) n += IsExactClass(e.get(), className) ? 1 : 0;
    return n;
}

// Reads four little-endian bytes, starting with the highest. The cast to unsigned char keeps bytes
// from 0x80 up from being sign-extended and spoiling the bits above them.
int32_t I32At(const std::string& s, size_t at)
{
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(s[at + k]);
    return static_cast<int32_t>(v);
}

// Offsets in a block written up to 0x13131411: gap, header size, seven byte
// sizes, 56 reserved bytes, then the counts.
constexpr size_t kSizesAt = 3;
// The eight 32-bit words from here are seven counts and the state word. Traces are the fourth, at
// +12, road properties the seventh, at +24, and the state is at +28.
constexpr size_t kWideCountsAt = 3 + 28 + 56;
// Comes to 215: the gap byte plus the 214 that the size word holds, which counts its own two
// bytes. The entity lists begin here.
constexpr size_t kWideHeaderEnd = kWideCountsAt + 32 + 72 + 24;

class ProjectDrawing : public AppTest {
protected:
    // The inner scope closes the file before it is read back. Since the block starts at offset 0,
    // the end position reported by the writer must equal the file length.
    std::string Write(const CDxfDraw& draw, int32_t version)
    {
        uint64_t end = 0;
        {
            CBinOutputFile out;
            EXPECT_TRUE(out.Open(folder.Wide("d.pro")));
            EXPECT_EQ(WriteDrawingToProFile(out, draw, end, version), 0);
            out.Close();
        }
        const std::string bytes = folder.Read("d.pro");
        EXPECT_EQ(end, bytes.size());
        return bytes;
    }
    // left receives the number of bytes not consumed. It matters because whatever follows the
    // block in a project file is read from where this reader stops.
    int Read(const std::string& bytes, CDxfDraw& draw, int32_t version, uint64_t* left = nullptr)
    {
        folder.Write("in.pro", bytes);
        CBinInputFile in;
        EXPECT_TRUE(in.Open(folder.Wide("in.pro")));
        const int result = ReadDrawingFromProFile(in, draw, version, false);
        if (left) *left = in.GetRemaining();
        return result;
    }
    test_support::TempFolder folder;
};

TEST_F(ProjectDrawing, EmptyDrawingAtTheCurrentVersion)
{
    CDxfDraw draw;
    draw.m_nState = 2;
    const std::string bytes = Write(draw, kCurrent);
    // At this version fourteen 32-bit words follow the size word, and the eighth is the state. The
    // size word still reads 214, although only 56 bytes stand between it and the texture count.
    std::string expected = Bytes({0}) + Le16(214);
    for (int k = 0; k < 7; ++k) expected += Le32(0);
    expected += Le32(2);
    for (int k = 0; k < 6; ++k) expected += Le32(0);
    expected += Le16(0);        // no textures
    expected += Le32(kCurrent); // the drawing's objects follow
    ASSERT_GE(bytes.size(), expected.size());
    EXPECT_EQ(bytes.substr(0, expected.size()), expected);

    CDxfDraw back;
    // Starts at 1 so that the expected 0 has to come from Read.
    uint64_t left = 1;
    ASSERT_EQ(Read(bytes, back, kCurrent, &left), 0);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(back.m_nState, 2);
    EXPECT_EQ(back.GetNumEntities(), 0u);
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(ProjectDrawing, PolylinesBecomeSegmentRecords)
{
    CDxfDraw draw;
    AddPolyline(draw, {V2(0, 0), V2(1, 0), V2(2, 1), V2(3, 1), V2(4, 0)});
    // One point makes no segment, so this polyline leaves nothing in the file and only one line
    // comes back.
    AddPolyline(draw, {V2(9, 9)});
    const std::string bytes = Write(draw, 0x13131410);
    // Five points give four segments of 21 floats each, 84 in all. At this version the size word
    // counts floats, so the list takes 4 * 84 = 336 bytes.
    EXPECT_EQ(I32At(bytes, kSizesAt), 84);     // lines: segments x 21
    EXPECT_EQ(I32At(bytes, kWideCountsAt), 4); // four segments
    // Four records of 21 floats, then the layer table: layer 0 is on.
    EXPECT_EQ(I32At(bytes, kWideHeaderEnd + 4 * 84), 1);

    CDxfDraw back;
    ASSERT_EQ(Read(bytes, back, 0x13131410), 0);
    ASSERT_EQ(CountOf(back, "CDxfLine"), 1);
    const auto* line = static_cast<const CDxfLine*>(back.GetEntity(0));
    // The four stored segments are joined again into a single polyline with the original five
    // points.
    ASSERT_EQ(line->GetNumPoints(), 5);
    EXPECT_NEAR(line->GetPoint(2).x, 2.0f, 1e-5f);
    EXPECT_NEAR(line->GetPoint(4).y, 0.0f, 1e-5f);
}

TEST_F(ProjectDrawing, OldestListVersionsStoreNoEntities)
{
    CDxfDraw draw;
    draw.m_nState = 1;
    AddPolyline(draw, {V2(0, 0), V2(1, 0)});
    AddTrace(draw, 0);
    const std::string bytes = Write(draw, 0x131313a0);
    // Header only: seven byte sizes and eight counts, all 0 but the state word.
    ASSERT_EQ(bytes.size(), kWideHeaderEnd);
    // Runs over the seven counts only; the eighth word is the state and is checked separately
    // below.
    for (int k = 0; k < 7; ++k) EXPECT_EQ(I32At(bytes, kWideCountsAt + 4 * k), 0) << k;
    EXPECT_EQ(I32At(bytes, kWideCountsAt + 28), 1);
    CDxfDraw back;
    ASSERT_EQ(Read(bytes, back, 0x131313a0), 0);
    EXPECT_EQ(back.GetNumEntities(), 0u);

    // The sixteen-bit and the oldest headers are read, never written.
    CBinOutputFile out;
    ASSERT_TRUE(out.Open(folder.Wide("old.pro")));
    uint64_t end = 0;
    // The version is refused before anything is written, so the file stays empty and the caller
    // gets the result 2 with a message.
    EXPECT_EQ(WriteDrawingToProFile(out, draw, end, 0x13131392), 2);
    EXPECT_EQ(out.GetLength(), 0u);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, Str(1116));
}

TEST_F(ProjectDrawing, TracesAreStoredOnce)
{
    CDxfDraw draw;
    AddTrace(draw, 0);
    AddTrace(draw, 5);
    // Covers versions that keep traces in the list and versions that keep them among the objects;
    // neither may lose or double them.
    for (int32_t version : {0x131313b3, 0x13131400, 0x13131410, kCurrent}) {
        SCOPED_TRACE(version);
        CDxfDraw back;
        ASSERT_EQ(Read(Write(draw, version), back, version), 0);
        EXPECT_EQ(CountOf(back, "CDxfTrace"), 2);
    }
    // Where the objects carry the traces, the list holds none.
    EXPECT_EQ(I32At(Write(draw, 0x13131410), kWideCountsAt + 12), 0);
    EXPECT_EQ(I32At(Write(draw, 0x13131400), kWideCountsAt + 12), 2);

    // A file that keeps a trace in both places reads it once.
    CDxfDraw one;
    // Such a file is made by hand: the trace is written alone to get its list record, which is
    // then inserted into a block whose objects already hold the same trace.
    AddTrace(one, 0);
    std::string record;
    {
        CBinOutputFile out;
        ASSERT_TRUE(out.Open(folder.Wide("t.pro")));
        static_cast<const CDxfTrace*>(one.GetEntity(0))->WriteToProFile(out, 0x13131410, &one);
        out.Close();
        record = folder.Read("t.pro");
    }
    std::string both = Write(one, 0x13131410);
    // The fourth size word becomes 16, the floats of one trace record, and the fourth count
    // becomes 1, so that the header announces the inserted record.
    both.replace(kSizesAt + 12, 4, Le32(16));
    both.replace(kWideCountsAt + 12, 4, Le32(1));
    both.insert(kWideHeaderEnd, record);
    CDxfDraw back;
    ASSERT_EQ(Read(both, back, 0x13131410), 0);
    EXPECT_EQ(CountOf(back, "CDxfTrace"), 1);
}

TEST_F(ProjectDrawing, OldestLayoutMakesEverySegmentAPolyline)
{
    // 160 raw bytes: lines byte size at 4, lines count at 128, state at 140.
    std::string header(160, '\0');
    // Two records of five floats take 2 * 5 * 4 = 40 bytes.
    header.replace(4, 4, Le32(40));
    header.replace(128, 2, Le16(2));
    header.replace(140, 2, Le16(1));
    // Records without colour words: a colour index and two points in cm.
    std::string lines;
    // The segments run from (0, 0) to (100, 100) and from (500, 0) to (600, 100). Centimetres
    // become metres on reading, so the second starts at x = 5 and ends at y = 1.
    for (float x : {0.0f, 500.0f}) lines += LeFloat(3) + LeFloat(x) + LeFloat(0) + LeFloat(x + 100) + LeFloat(100);
    CDxfDraw back;
    uint64_t left = 1;
    ASSERT_EQ(Read(Bytes({0}) + header + lines, back, 0x13131315, &left), 0);
    EXPECT_EQ(left, 0u);
    ASSERT_EQ(CountOf(back, "CDxfLine"), 2);
    const auto* second = static_cast<const CDxfLine*>(back.GetEntity(1));
    EXPECT_NEAR(second->GetPoint(0).x, 5.0f, 1e-5f);
    EXPECT_NEAR(second->GetPoint(1).y, 1.0f, 1e-5f);
    EXPECT_EQ(back.m_nState, 1);
}

TEST_F(ProjectDrawing, SixteenBitCountsWithARoadPropertyRecord)
{
    // Header of 0x1313131b to 0x13131392: seven byte sizes, 56 bytes, then
    // fourteen 16-bit words (seven counts, the state word, six more).
    std::string block = Bytes({0}) + Le16(214) + Le32(36);
    for (int k = 0; k < 5; ++k) block += Le32(0);
    // The road property list takes 800 bytes: a group number, a kind and 198 values, 200 floats in
    // all.
    block += Le32(800) + std::string(56, '\0');
    for (int count : {1, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0}) block += Le16(static_cast<uint16_t>(count));
    // One segment beginning a polyline (style bit 0x80 in the first word).
    for (float v : {float(0x8000), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 300.0f, 400.0f, 0.0f}) block += LeFloat(v);
    block += LeFloat(32001) + LeFloat(0) + std::string(198 * 4, '\0');
    CDxfDraw back;
    uint64_t left = 1;
    ASSERT_EQ(Read(block, back, 0x13131320, &left), 0);
    EXPECT_EQ(left, 0u);
    ASSERT_EQ(CountOf(back, "CDxfLine"), 1);
    EXPECT_NEAR(static_cast<const CDxfLine*>(back.GetEntity(0))->GetPoint(1).y, 4.0f, 1e-5f);
    EXPECT_EQ(back.m_nState, 2);
}

TEST_F(ProjectDrawing, ListLongerThanItsRecordsIsPassedOver)
{
    CDxfDraw draw;
    AddPolyline(draw, {V2(0, 0), V2(1, 0)});
    AddTrace(draw, 3);
    std::string bytes = Write(draw, 0x13131400);
    // Traces come before lines: eight bytes more behind the trace's record.
    const size_t traceBytes = 16 * 4;
    // The size says 72 bytes while the count still says one trace of 64. The reader has to move on
    // by the size; going by the count, it would take the eight filler bytes for the start of the
    // line list.
    bytes.replace(kSizesAt + 12, 4, Le32(traceBytes + 8));
    bytes.insert(kWideHeaderEnd + traceBytes, std::string(8, '\x7f'));
    CDxfDraw back;
    uint64_t left = 1;
    ASSERT_EQ(Read(bytes, back, 0x13131400, &left), 0);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(CountOf(back, "CDxfTrace"), 1);
    EXPECT_EQ(CountOf(back, "CDxfLine"), 1);
}

TEST_F(ProjectDrawing, DamagedBlocksLeaveAnEmptyDrawing)
{
    CDxfDraw draw;
    AddPolyline(draw, {V2(0, 0), V2(1, 0), V2(2, 0)});
    AddTrace(draw, 3);
    const std::string good = Write(draw, 0x13131400);
    const std::string current = Write(draw, kCurrent);
    // Without entities of its own the object generation is its version word and a count of 0.
    const std::string objects = Write(CDxfDraw(), 0x13131410);
    // Overwrites bytes in place without changing the length, so each case damages one field and
    // the offsets of the others still hold.
    const auto with = [](std::string s, size_t at, const std::string& bytes) {
        return s.replace(at, bytes.size(), bytes);
    };
    // The texture count stands behind the lists and the layer table.
    const size_t texturesAt = good.size() - 2;
    // Makes sure that the last two bytes really are the texture count, here 0, before a case below
    // overwrites them.
    ASSERT_EQ(good.substr(texturesAt), Le16(0));

    struct Case {
        const char* what;
        std::string bytes;
        int32_t version;
        uint32_t message;
    };
    // The offsets follow the layout at 0x13131400: traces first, 64 bytes for the one trace, then
    // the lines, so header end + 64 + 40 cuts inside the first line record. In the block without
    // entities the last eight bytes are the object version and its count, hence size - 8 for the
    // version. A block without even the gap byte gets message 1127, the others 1117.
    const Case cases[] = {
        {"no gap byte", "", 0x13131400, 1127},
        {"oldest header cut short", Bytes({0}) + std::string(100, '\0'), 0x13131315, 1117},
        {"header cut short", good.substr(0, 50), 0x13131400, 1117},
        {"negative count", with(good, kWideCountsAt + 12, Le32(-1)), 0x13131400, 1117},
        {"negative byte size", with(good, kSizesAt, Le32(-84)), 0x13131400, 1117},
        {"byte size past the end", with(good, kSizesAt, Le32(1 << 20)), 0x13131400, 1117},
        {"count past the end", with(good, kWideCountsAt, Le32(100000)), 0x13131400, 1117},
        {"road properties past the end", with(good, kWideCountsAt + 24, Le32(10)), 0x13131400, 1117},
        {"cut inside the lines", good.substr(0, kWideHeaderEnd + 64 + 40), 0x13131400, 1117},
        {"cut inside the layer table", good.substr(0, good.size() - 300), 0x13131400, 1117},
        {"texture count past the end", with(good, texturesAt, Le16(500)), 0x13131400, 1117},
        {"cut inside the objects", current.substr(0, current.size() - 3), kCurrent, 1117},
        {"objects of no known version", with(objects, objects.size() - 8, Le32(0x12345678)), 0x13131410, 1117},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.service.shown.clear();
        CDxfDraw back;
        // The drawing starts with a trace of its own, so an empty result shows that a failed read
        // also removes what was there before.
        AddTrace(back, 9);
        EXPECT_EQ(Read(c.bytes, back, c.version), 2);
        EXPECT_EQ(back.GetNumEntities(), 0u);
        // One message, whatever the drawing's own readers found.
        ASSERT_EQ(messages.service.shown.size(), 1u);
        EXPECT_EQ(messages.service.shown[0].text, Str(c.message));
    }
}

} // namespace

// Two checks of road records. At the current version a street and a roundabout are built, written
// and read, and their value arrays must agree bit for bit. Then a block for 0x13131320 is put
// together from the same street and a record of kind 2: only the street may come back, with its
// line colours replaced by white.
TEST_F(ProjectDrawing, RoadRecordsKeepTheirVectorsAndOldStreetsGetWhiteLines)
{
    CDxfDraw draw;
    const util::ref_ptr<StreetProps> street(new StreetProps);
    street->m_bStraight = 0;
    street->m_nLanes = 3;
    street->m_fMarkWidth = 0.25f;
    // Any colour other than white will do: if the old version took the colour from the record, the
    // last check would show it.
    for (auto& c : street->m_aLineColors) c = 0x123456;
    const util::ref_ptr<CrossProps> cross(new CrossProps);
    cross->m_bRoundabout = 1;
    cross->m_nLanes = 2;
    // BuildRoad returns the group number under which the drawing keeps the properties; both
    // drawings are searched by it below.
    const uint16_t gs = BuildRoad(draw, *street);
    const uint16_t gc = BuildRoad(draw, *cross);

    CDxfDraw back;
    ASSERT_EQ(Read(Write(draw, kCurrent), back, kCurrent), 0);
    ASSERT_EQ(back.GetNumRoadProps(), 2u);
    for (const uint16_t g : {gs, gc}) {
        RoadProps* read = back.FindRoadProps(g);
        ASSERT_NE(read, nullptr);
        float a[RoadProps::kProRecordValues], b[RoadProps::kProRecordValues];
        EXPECT_EQ(draw.FindRoadProps(g)->GetProRecord(a), read->GetProRecord(b));
        // Compares the whole arrays as bytes, so GetProRecord has to fill all of their values on
        // both sides.
        EXPECT_EQ(std::memcmp(a, b, sizeof a), 0) << g;
    }

    // Before 0x131313a3 a street's lines were white whatever the record held;
    // a record of an unknown kind is passed over.
    std::string block = Bytes({0}) + Le16(214) + Le32(36);
    for (int k = 0; k < 5; ++k) block += Le32(0);
    block += Le32(800) + std::string(56, '\0');
    for (int count : {0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 0, 0}) block += Le16(static_cast<uint16_t>(count));
    float values[RoadProps::kProRecordValues];
    street->GetProRecord(values);
    for (const float kind : {0.0f, 2.0f}) {
        // Kind 0 is the street, filed under 32001; kind 2 gets a number of its own, so one
        // remaining entry means it was skipped and not merged.
        block += LeFloat(kind == 0.0f ? 32001.0f : 32002.0f) + LeFloat(kind);
        for (float v : values) block += LeFloat(v);
    }
    CDxfDraw old;
    ASSERT_EQ(Read(block, old, 0x13131320), 0);
    ASSERT_EQ(old.GetNumRoadProps(), 1u);
    const auto* white = dynamic_cast<const StreetProps*>(old.FindRoadProps(32001));
    ASSERT_NE(white, nullptr);
    for (const auto c : white->m_aLineColors) EXPECT_EQ(c, 0xFFFFFFu);
    // The mark width still comes from the record, so only the colours are overridden.
    EXPECT_EQ(white->m_fMarkWidth, 0.25f);
}
