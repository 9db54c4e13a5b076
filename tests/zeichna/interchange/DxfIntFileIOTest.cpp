/*
 * Checks reading and writing of the exchange format by CDxfIntFileIO, in its binary and its text
 * variant. Small builders put together records, tables and whole files for a chosen version; the
 * fixture writes them to a temporary folder, reads them into its drawing, and the tests then
 * inspect the entities, layers and textures. Files from Write keep their entities in an object
 * storage behind empty tables, so those are tested by writing and reading back. A read that fails
 * or is cancelled must leave the drawing as it was, which the later tests check against a
 * Snapshot.
 */
#include "zeichna/interchange/DxfIntFileIO.h"

#include "platform/fw/MessageService.h"
#include "platform/fw/ProgressService.h"
#include "tests/support/Bytes.h"
#include "tests/support/SteppingClock.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/document/TextureEntry.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/entities/DxfTrace.h"
#include "zeichna/survey/DxfTrafficLight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <csignal>

using namespace Zeichna;
using namespace test_support;
using V3f = Tensa::Vector3f;

namespace {

// A quarter circle in radians, as a float because records store floats.
constexpr float kQuarter = 1.5707964f;

// Binary records consist of four-byte floats, even for colours, groups and layer numbers; text
// fields are the exception.
std::string Floats(std::initializer_list<float> values)
{
    std::string s;
    for (const float v : values) s += LeFloat(v);
    return s;
}

// Colour words, group and the coordinates of a record, as stored.
struct Words {
    // The two colour words hold 16-bit numbers as float values, not as bit patterns. A float is
    // exact for whole numbers up to 2^24, so 0xC005 is stored as 49157 without loss.
    float a = 0;
    float b = 0;
    float group = 0;
};

// A line record of the binary variant: 84 bytes, 80 before version 103.
std::string LineRecord(int version, Words w, V3f start, V3f end, float layer = 0, float leftWidth = 0, float fillA = 0,
                       float fillB = 0)
{
    std::string r = Floats({w.a, w.b, w.group, start.x, start.y, start.z, end.x, end.y, end.z});
    // The nines differ from the zeros around them, so a reader that took these floats for
    // coordinates would give itself away.
    r += Floats({9, 9, 9, 9, 9, 9}); // not used
    r += Floats({0, leftWidth, 0, fillA, fillB});
    if (version >= 103) r += LeFloat(layer);
    return r;
}

// Up to version 101 the record is 32 bytes of numbers and 40 of text, 72 in all. Later the text
// has its own 200-byte field behind 240 bytes of filler, followed by the layer and a closing
// filler: 512 bytes for version 102 and 516 from 103.
std::string TextRecord(int version, Words w, float angle, const std::string& text, float layer = 0)
{
    std::string r = Floats({w.a, w.b, w.group, 100, 200, 0, 50, angle});
    if (version <= 101) {
        std::string field = text;
        field.resize(40, '\0');
        return r + field;
    }
    r += std::string(240, 'x');
    std::string field = text;
    // Pads with zero bytes. A text of exactly 200 characters therefore leaves no terminator in the
    // field.
    field.resize(200, '\0');
    r += field + LeFloat(layer);
    r += std::string(version >= 103 ? 40 : 36, 'y');
    return r;
}

// Grows with the version: 108 bytes for colours, corners and normals, 112 with the layer, 148 with
// the texture reference and four coordinate pairs, and 160 with the two tile values and the flags.
// The texture reference counts from 1, and 0 means none.
std::string SolidRecord(int version, Words w, float textureRef = 0, float tileX = 0, float flags = 0)
{
    std::string r = Floats({w.a, w.b, w.group});
    r += Floats({0, 0, 0, 100, 0, 0, 100, 100, 0, 0, 100, 0});
    r += Floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
    if (version >= 103) r += LeFloat(0);
    if (version >= 104) r += LeFloat(textureRef) + Floats({0, 0, 1, 0, 1, 1, 0, 1});
    if (version >= 105) r += Floats({tileX, 2.0f, flags});
    return r;
}

// A binary exchange file: the six tables with the records given.
struct BinaryFile {
    // Sets the layout Bytes gives to the file as a whole; the records must have been built for a
    // matching version by the caller.
    int version = 105;
    std::vector<std::string> lines, circles, traces, arcs, texts, solids;
    std::vector<std::string> textures;
    // Appended unchanged behind the solids, where the object storage stands.
    std::string tail;

    std::string Bytes() const
    {
        std::string s = "DXFINTERNFILE_BINARY" + Le32(static_cast<uint32_t>(version));
        for (const auto* table : {&lines, &circles, &traces, &arcs, &texts}) {
            s += Le32(static_cast<uint32_t>(table->size()));
            for (const auto& r : *table) s += r;
        }
        // The solid count comes before the texture list and the solid records after it, so solids
        // cannot share the loop above.
        s += Le32(static_cast<uint32_t>(solids.size()));
        if (version >= 104) {
            s += Le32(static_cast<uint32_t>(textures.size()));
            for (const auto& t : textures) s += Le32(static_cast<uint32_t>(t.size())) + t;
        }
        for (const auto& r : solids) s += r;
        return s + tail;
    }
};

// A text exchange file of the given lines, LF or CR LF at their ends.
std::string TextFile(const std::vector<std::string>& lines, const char* end = "\n")
{
    std::string s;
    for (const auto& l : lines) s += l + end;
    return s;
}

// The six tables of a text file, each a heading, a count and the record lines.
std::vector<std::string> TextTables(int version, std::vector<std::vector<std::string>> tables)
{
    // In the records given here a '|' marks a line break, so "0 0 0|100 100 0" becomes two lines.
    // The count written is that of records, not of lines.
    std::vector<std::string> out = {"DXFINTERNFILE", std::to_string(version)};
    // Tables the caller leaves out are written with the count 0, because all six headings must be
    // there.
    tables.resize(6);
    static const char* names[] = {"LINES", "CIRCLES", "TRACES", "ARCS", "TEXTS", "SOLIDS"};
    for (size_t t = 0; t < 6; ++t) {
        out.push_back(names[t]);
        out.push_back(std::to_string(tables[t].size()));
        for (const auto& r : tables[t]) {
            size_t start = 0;
            for (size_t nl; (nl = r.find('|', start)) != std::string::npos; start = nl + 1)
                out.push_back(r.substr(start, nl - start));
            // The part behind the last '|' has no mark after it and is added here.
            out.push_back(r.substr(start));
        }
    }
    return out;
}

// The texture list holds its entries without owning them; what no solid
// holds is let go here.
void ReleaseTextures(CDxfDraw& d)
{
    // All references are taken before the first is dropped on return, so no entry goes away while
    // the loop still walks the list.
    std::vector<util::ref_ptr<CTextureEntry>> held;
    for (uint64_t i = 0; i < d.GetTextures().GetNrOfTextures(); ++i)
        held.emplace_back(d.GetTextures().GetTextureEntry(i));
}

// Gives null for an entity of another class, which the tests use to check the type.
template <class T>
T* As(Entity* e)
{
    return dynamic_cast<T*>(e);
}

class DxfIntFileTest : public ::testing::Test {
protected:
    // The body runs before the members are destroyed, so the drawing still has its texture list
    // here.
    ~DxfIntFileTest() override { ReleaseTextures(draw); }

    // Uses a new reader each time but the same drawing. Entities from the tables are added to
    // those already there even with append false, so a test may read several files and find their
    // entities one behind the other.
    int Read(const std::string& bytes, bool append = false)
    {
        folder.Write("in.idf", bytes);
        CDxfIntFileIO io;
        io.m_pDraw = &draw;
        return io.Read(folder.Wide("in.idf"), append);
    }

    TempFolder folder;
    CDxfDraw draw;
    // Records messages that would be shown, so tests can check that a read or write reports
    // through its result alone.
    fw::ScopedRecordingMessages messages;
};

// A drawing with one line and one texture, to see that a failed read leaves it so.
struct Snapshot {
    // Holds counts, not contents. A change that keeps the numbers would pass, so tests that need
    // more check single layers or points as well.
    explicit Snapshot(const CDxfDraw& d)
        : entities(d.GetNumEntities()), layers(d.GetNumLayers()), textures(d.GetTextures().GetNrOfTextures())
    {}
    bool operator==(const Snapshot&) const = default;
    uint64_t entities, layers, textures;
};

} // namespace

TEST_F(DxfIntFileTest, HeadersAndVersions)
{
    BinaryFile lower;
    lower.lines = {LineRecord(105, {}, {0, 0, 0}, {100, 0, 0})};
    std::string small = lower.Bytes();
    // The name takes the first 20 bytes, so an equally long one can replace it without moving the
    // version behind it.
    small.replace(0, 20, "dxfinternfile_binary");
    folder.Write("small.idf", small);
    CDxfIntFileIO io;
    io.m_pDraw = &draw;
    // The header test counts case; the binary reader itself upper-cases.
    EXPECT_FALSE(io.IsBinaryFile(folder.Wide("small.idf")));
    EXPECT_EQ(io.Read(folder.Wide("small.idf"), false), 0);
    EXPECT_EQ(draw.GetNumEntities(), 0u);
    EXPECT_EQ(io.ReadBinary(folder.Wide("small.idf"), false), 1);
    EXPECT_EQ(draw.GetNumEntities(), 1u);
    // Emptied so that the count of 0 at the end covers the refused files below.
    draw.RemoveAllEntities();

    // 99 and 109 lie just outside the accepted versions, whose highest is the 108 that Write uses.
    // In the binary variant -1 is stored as four 0xFF bytes.
    for (const int version : {99, 109, -1}) {
        SCOPED_TRACE(version);
        BinaryFile f;
        f.version = version;
        EXPECT_EQ(Read(f.Bytes()), 0);
        EXPECT_EQ(Read(TextFile(TextTables(version, {}))), 0);
    }
    // The heading must match as a whole line; a correct beginning is not enough.
    EXPECT_EQ(Read(TextFile({"DXFINTERNFILEX", "105"})), 0);
    EXPECT_EQ(io.Read(folder.Wide("missing.idf"), false), 0);
    // Without a drawing both directions give 0, even for a path that could be used.
    CDxfIntFileIO unset;
    EXPECT_EQ(unset.Read(folder.Wide("small.idf"), false), 0);
    EXPECT_EQ(unset.Write(folder.Wide("out.idf")), 0);
    EXPECT_EQ(draw.GetNumEntities(), 0u);
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(DxfIntFileTest, LayersByVersion)
{
    // Version 102 has no layer lines: everything lands on the first layer.
    const std::string circle102 = "0 0 0|0 0 0|100 100 0";
    // CR LF endings are tried here as well; a carriage return left on a line would spoil the
    // headings and numbers.
    ASSERT_EQ(Read(TextFile(TextTables(102, {{}, {circle102}}), "\r\n")), 1);
    ASSERT_EQ(draw.GetNumEntities(), 1u);
    EXPECT_EQ(draw.GetEntity(0)->GetLayer(), draw.GetLayer(size_t(0)));
    EXPECT_EQ(draw.GetNumLayers(), 1u);

    // From 103 the layer number n names the layer n + 1, created when missing.
    ASSERT_EQ(Read(TextFile(TextTables(103, {{}, {circle102 + "|5"}}))), 1);
    ASSERT_NE(draw.GetLayer(L"6"), nullptr);
    EXPECT_EQ(draw.GetEntity(1)->GetLayer(), draw.GetLayer(L"6"));

    BinaryFile f;
    f.version = 103;
    // The layer float is cut, not rounded: 5.9 gives 5 and so the layer "6". Rounding would make a
    // layer "7" and a third layer in the count below.
    f.lines = {LineRecord(103, {0, 0, 0}, {0, 0, 0}, {100, 0, 0}, 5.9f)};
    ASSERT_EQ(Read(f.Bytes()), 1);
    EXPECT_EQ(draw.GetEntity(2)->GetLayer(), draw.GetLayer(L"6"));
    EXPECT_EQ(draw.GetNumLayers(), 2u);
}

TEST_F(DxfIntFileTest, ColourStyleGroupAndLineRules)
{
    BinaryFile f;
    f.version = 104;
    // 0x0A05, 0x0304: red 5, green 3, blue 4; style 0x0A. In 0xC005 the style's
    // bit 0x80 starts a line and 0x40 becomes 0x200.
    f.lines = {LineRecord(104, {float(0xC005), float(0x0304), 7}, {0, 0, 0}, {150, 0, 0}, 0, 0.5f, 1, 2),
               LineRecord(104, {0x0A05, 0x0304, 7}, {0, 0, 0}, {150, 150, 0}),
               LineRecord(104, {0x0A05, 0x0304, 7}, {0, 0, 0}, {0, 150, 0})};
    f.circles = {Floats({float(0x0A05), float(0x0304), 9, 0, 0, 0, 200, 200, 0, 0})};
    f.arcs = {Floats({0, 0, 0, 0, 0, 0, 200, 0, kQuarter, 0})};
    ASSERT_EQ(Read(f.Bytes()), 1);
    // Five records give three entities, because the second and third line records extend the first
    // line.
    ASSERT_EQ(draw.GetNumEntities(), 3u);

    auto* line = As<CDxfLine>(draw.GetEntity(0));
    ASSERT_NE(line, nullptr);
    // The first record gives two points and the others one each, their end: 2 + 1 + 1 = 4. The
    // third starts at the origin and not where the second ended, so a continuing record's start is
    // not used.
    EXPECT_EQ(line->GetNumPoints(), 4);
    // Coordinates are divided by 100 on reading, so 150 becomes 1.5.
    EXPECT_EQ(line->GetPoint(1), V3f(1.5f, 0, 0));
    EXPECT_EQ(line->GetPoint(3), V3f(0, 1.5f, 0));
    // Red is the lowest byte, then green, then blue: 5 + 3 * 256 + 4 * 65536 = 262917, the value
    // the circle is checked for below.
    EXPECT_EQ(line->GetColor(), 0x040305u);
    // With the width flag 0x4 (left width 0.005 >= 0.001).
    EXPECT_EQ(line->GetStyle(), 0x204u);
    EXPECT_EQ(line->GetGroupNr(), 7);
    // Before version 105 the fill is the line's own colour.
    EXPECT_EQ(line->GetFillColor(), 0x040305u);

    auto* circle = As<CDxfCircle>(draw.GetEntity(1));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetColor(), 262917u);
    EXPECT_EQ(circle->GetStyle(), 0x0Au);
    EXPECT_EQ(circle->GetGroupNr(), 9);

    auto* arc = As<CDxfArc>(draw.GetEntity(2));
    ASSERT_NE(arc, nullptr);
    EXPECT_FLOAT_EQ(arc->GetRadius(), 2.0f);
    EXPECT_NEAR(arc->GetStartAngle(), 0.0, 1e-7);
    EXPECT_NEAR(arc->GetEndAngle(), M_PI / 2, 1e-6);

    // A record without bit 0x80 and no line yet starts one.
    CDxfDraw fresh;
    BinaryFile single;
    single.lines = {LineRecord(105, {0x0A05, 0x0304, 0}, {100, 0, 0}, {200, 0, 0})};
    folder.Write("single.idf", single.Bytes());
    CDxfIntFileIO io;
    io.m_pDraw = &fresh;
    ASSERT_EQ(io.Read(folder.Wide("single.idf"), false), 1);
    ASSERT_EQ(fresh.GetNumEntities(), 1u);
    EXPECT_EQ(As<CDxfLine>(fresh.GetEntity(0))->GetNumPoints(), 2);
    // Here the record's own start does count, because it begins the line.
    EXPECT_EQ(As<CDxfLine>(fresh.GetEntity(0))->GetPoint(0), V3f(1, 0, 0));
}

TEST_F(DxfIntFileTest, TextAnglesAndFields)
{
    BinaryFile f;
    f.version = 103;
    // The single byte 0xE9 must come out as the character U+00E9. The second text fills its field
    // to the last byte.
    f.texts = {TextRecord(103, {}, 90, "Ab\xE9", 0), TextRecord(103, {}, 0, std::string(200, 'z'), 0)};
    ASSERT_EQ(Read(f.Bytes()), 1);
    auto* text = As<CDxfText>(draw.GetEntity(0));
    ASSERT_NE(text, nullptr);
    // The binary variant stores degrees, so 90 becomes half of pi.
    EXPECT_NEAR(text->GetAngle(), M_PI / 2, 1e-6);
    EXPECT_EQ(text->GetContents(), L"Ab\u00E9");
    EXPECT_FLOAT_EQ(text->GetHeight(), 0.5f);
    EXPECT_EQ(text->GetPosition(), V3f(1, 2, 0));
    // A field without a zero byte is taken whole.
    EXPECT_EQ(As<CDxfText>(draw.GetEntity(1))->GetContents(), std::wstring(200, L'z'));

    // Versions 100 and 101 keep the text in the forty bytes behind the numbers.
    BinaryFile old;
    old.version = 101;
    old.texts = {TextRecord(101, {}, 0, "Old")};
    ASSERT_EQ(Read(old.Bytes()), 1);
    EXPECT_EQ(As<CDxfText>(draw.GetEntity(2))->GetContents(), L"Old");
    // The old record has no layer field, so the text goes to the first layer.
    EXPECT_EQ(draw.GetEntity(2)->GetLayer(), draw.GetLayer(size_t(0)));

    // The text variant takes the angle in radians.
    const std::string record = "0 0 0|100 200 0|50 1.5707964|Hello|0";
    ASSERT_EQ(Read(TextFile(TextTables(105, {{}, {}, {}, {}, {record}}))), 1);
    auto* plain = As<CDxfText>(draw.GetEntity(3));
    ASSERT_NE(plain, nullptr);
    EXPECT_NEAR(plain->GetAngle(), M_PI / 2, 1e-6);
    EXPECT_EQ(plain->GetContents(), L"Hello");
}

TEST_F(DxfIntFileTest, SolidsAndTheirTextures)
{
    BinaryFile v104;
    v104.version = 104;
    v104.solids = {SolidRecord(104, {})};
    BinaryFile v103;
    v103.version = 103;
    v103.solids = {SolidRecord(103, {})};
    ASSERT_EQ(Read(v104.Bytes()), 1);
    // Version 103 stores no texture fields and version 104 stores a zero reference without tiles
    // or flags. Both must give the same plain solid, so one loop checks the two.
    ASSERT_EQ(Read(v103.Bytes()), 1);
    for (size_t i = 0; i < 2; ++i) {
        auto* solid = As<CDxfSolid>(draw.GetEntity(i));
        ASSERT_NE(solid, nullptr);
        EXPECT_EQ(solid->GetTextureTileX(), 0.0f);
        EXPECT_EQ(solid->GetTextureTileY(), 0.0f);
        EXPECT_EQ(solid->GetFlagWord() & 0xFF, 0);
        EXPECT_EQ(solid->GetTextureEntry(), nullptr);
        EXPECT_EQ(solid->GetPoint(2), V3f(1, 1, 0));
    }

    // Version 105 with a texture list: the solid keeps its texture after the
    // final pass over all solids.
    BinaryFile v105;
    // The empty second name makes no entry but keeps its place in the numbering, so the drawing
    // gets one texture while reference 2 finds none.
    v105.textures = {"road.bmp", ""};
    v105.solids = {SolidRecord(105, {}, 1, 3.0f, 0x101), SolidRecord(105, {}, 2), SolidRecord(105, {}, 7)};
    ASSERT_EQ(Read(v105.Bytes()), 1);
    ASSERT_EQ(draw.GetTextures().GetNrOfTextures(), 1u);
    EXPECT_EQ(draw.GetTextures().GetTextureEntry(0)->GetFName(), L"road.bmp");
    // The two solids read before stay at 0 and 1, so the new ones start at 2.
    auto* textured = As<CDxfSolid>(draw.GetEntity(2));
    EXPECT_EQ(textured->GetTextureEntry(), draw.GetTextures().GetTextureEntry(0));
    EXPECT_EQ(textured->GetTextureTileX(), 3.0f);
    // The flags 0x101 are stored as the float 257, and the low byte 1 must reach the solid.
    EXPECT_EQ(textured->GetFlagWord() & 0xFF, 0x01);
    EXPECT_EQ(textured->GetTextureCoord(2), Tensa::Vector2f(1, 1));
    // An empty name and a reference beyond the list give no texture.
    EXPECT_EQ(As<CDxfSolid>(draw.GetEntity(3))->GetTextureEntry(), nullptr);
    EXPECT_EQ(As<CDxfSolid>(draw.GetEntity(4))->GetTextureEntry(), nullptr);
}

TEST_F(DxfIntFileTest, WriteThenReadGoesThroughTheObjectStorage)
{
    draw.AddEntityImpl(new CDxfLine(V3f(0, 0, 0), V3f(3, 4, 0), V3f(0, 0, 1), 0), false);
    draw.AddEntityImpl(new CDxfCircle(V3f(2, 2, 0), 1.0f, V3f(0, 0, 1), 0.0f), false);
    // A layer without entities shows that layers are stored for themselves and not just through
    // what lies on them.
    draw.GetOrCreateLayer(L"Kerbs");
    draw.GetTextures().AddBitmap(L"asphalt.bmp", true);
    // The traffic lights are global and not part of the drawing. Any left by another test would
    // lengthen the last chunk and upset the check of the final 16 bytes.
    CDxfTrafficLight::GetGlobTrafficLights().clear();

    CDxfIntFileIO io;
    io.m_pDraw = &draw;
    ASSERT_EQ(io.Write(folder.Wide("out.idf")), 1);
    const std::string bytes = folder.Read("out.idf");
    // 0x6C is 108, the version Write puts behind the name.
    EXPECT_EQ(bytes.substr(0, 24), std::string("DXFINTERNFILE_BINARY") + Bytes({0x6C, 0, 0, 0}));
    // Five counts of zero for lines, circles, traces, arcs and texts; the line and the circle are
    // in the object storage.
    EXPECT_EQ(bytes.substr(24, 20), std::string(20, '\0'));
    // The solid table: no records, then the texture list.
    EXPECT_EQ(bytes.substr(44, 8 + 4 + 11), Le32(0) + Le32(1) + Le32(11) + "asphalt.bmp");
    // The solid count at 44, texture count at 48, name length at 52 and eleven characters from 56
    // end at 67, where the object storage begins with its own version.
    EXPECT_EQ(bytes.substr(67, 4), Le32(CDxfIntFileIO::kObjectStorageVersion));
    // The traffic-light chunk closes the file.
    EXPECT_EQ(bytes.substr(bytes.size() - 16), Le32(44) + Le32(0) + Le32(16) + Le32(0));

    CDxfDraw back;
    CDxfIntFileIO reader;
    reader.m_pDraw = &back;
    ASSERT_EQ(reader.Read(folder.Wide("out.idf"), false), 1);
    ASSERT_EQ(back.GetNumEntities(), 2u);
    ASSERT_NE(As<CDxfLine>(back.GetEntity(0)), nullptr);
    EXPECT_EQ(As<CDxfLine>(back.GetEntity(0))->GetPoint(1), V3f(3, 4, 0));
    ASSERT_NE(As<CDxfCircle>(back.GetEntity(1)), nullptr);
    EXPECT_NE(back.GetLayer(L"Kerbs"), nullptr);
    ASSERT_EQ(back.GetTextures().GetNrOfTextures(), 1u);
    EXPECT_EQ(back.GetTextures().GetTextureEntry(0)->GetFName(), L"asphalt.bmp");
    EXPECT_TRUE(messages.service.shown.empty());
    // The fixture's destructor releases the textures of its own drawing, not of this one.
    ReleaseTextures(back);
}

TEST_F(DxfIntFileTest, FailedWriteLeavesTheOldFile)
{
    // Enough lines to pass the 4096-byte limit set below; the last check of the test confirms the
    // size.
    for (int i = 0; i < 500; ++i)
        draw.AddEntityImpl(new CDxfLine(V3f(0, 0, 0), V3f(float(i), 1, 0), V3f(0, 0, 1), 0), false);
    folder.Write("old.idf", "old contents");
    CDxfIntFileIO io;
    io.m_pDraw = &draw;
    // Writes beyond 4 KiB fail.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write goes over the limit. Ignored, it lets
    // the write fail with an error that Write can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // The soft limit alone is lowered, so the process may raise it again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int written = io.Write(folder.Wide("old.idf"));
    // Limit and handler are put back before anything is checked, so that a failing check cannot
    // leave the rest of the run under them.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(folder.Read("old.idf"), "old contents");
    // One directory entry means that the failed write left no partial file beside the old one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()),
              1);
    // A folder that does not exist.
    EXPECT_EQ(io.Write(folder.Wide("none/x.idf")), 0);
    // The same object must be able to write again once the limit is gone.
    EXPECT_EQ(io.Write(folder.Wide("old.idf")), 1);
    EXPECT_GT(folder.Read("old.idf").size(), 4096u);
}

// Cancel part-way through a long read leaves the drawing as it was, whether
// the file was to replace its tables or to be merged in.
TEST_F(DxfIntFileTest, ALongReadShowsItsProgressAndCancelLeavesTheDrawingAsItWas)
{
    {
        CDxfDraw big;
        for (int i = 0; i < 60000; ++i)
            big.AddEntityImpl(new CDxfLine(V3f(float(i), 0, 0), V3f(float(i), 1, 0), V3f(0, 0, 1), 0), false);
        // This layer exists in the file alone, so finding it in the drawing after a cancel would
        // show that part of the file was taken over.
        big.GetOrCreateLayer(L"New");
        CDxfIntFileIO io;
        io.m_pDraw = &big;
        ASSERT_EQ(io.Write(folder.Wide("big.idf")), 1);
    }
    draw.AddEntityImpl(new CDxfLine(V3f(0, 0, 0), V3f(3, 4, 0), V3f(0, 0, 1), 0), false);
    draw.GetOrCreateLayer(L"Kerbs");
    const Snapshot before(draw);
    // Held by pointer so that the test can end it before the short read at the bottom.
    auto clock = std::make_unique<test_support::ScopedSteppingClock>();
    CDxfIntFileIO io;
    io.m_pDraw = &draw;
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "merged" : "replacing");
        // Made anew in each pass, so each has its own list of windows and exactly one is expected.
        fw::ScopedRecordingProgress progress;
        progress.service.cancelAt = 1;
        EXPECT_EQ(io.Read(folder.Wide("big.idf"), append), 0);
        ASSERT_EQ(progress.service.windows.size(), 1u);
        EXPECT_EQ(progress.service.windows[0].captions[0], L"big.idf");
        EXPECT_LT(progress.service.windows[0].positions.back(), 100);
        EXPECT_TRUE(progress.service.windows[0].destroyed);
        EXPECT_EQ(Snapshot(draw), before);
        // Snapshot compares numbers only. These checks show that the old layer and line are still
        // there, and not others in equal number.
        EXPECT_NE(draw.GetLayer(L"Kerbs"), nullptr);
        EXPECT_EQ(draw.GetLayer(L"New"), nullptr);
        EXPECT_EQ(As<CDxfLine>(draw.GetEntity(0))->GetPoint(1), V3f(3, 4, 0));
    }
    {
        fw::ScopedRecordingProgress progress;
        EXPECT_EQ(io.Read(folder.Wide("big.idf"), true), 1);
        ASSERT_EQ(progress.service.windows.size(), 1u);
        const std::vector<int>& positions = progress.service.windows[0].positions;
        EXPECT_GE(positions.size(), 4u); // a few updates, not one for each stretch
        // The progress must not run backwards when the read passes from one stage to the next.
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
        EXPECT_GE(positions.back(), 75);
        EXPECT_TRUE(progress.service.windows[0].destroyed);
    }
    clock.reset();
    // Merged in: the drawing's own line stays beside the 60000 from the file.
    EXPECT_EQ(draw.GetNumEntities(), before.entities + 60000);
    EXPECT_NE(draw.GetLayer(L"New"), nullptr);
    // A short read shows no window at all.
    CDxfDraw small;
    small.AddEntityImpl(new CDxfLine(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 0, 1), 0), false);
    CDxfIntFileIO writer;
    writer.m_pDraw = &small;
    ASSERT_EQ(writer.Write(folder.Wide("small.idf")), 1);
    fw::ScopedRecordingProgress progress;
    // The clock has been reset by now, so this read of a single line runs without it.
    EXPECT_EQ(io.Read(folder.Wide("small.idf"), true), 1);
    EXPECT_TRUE(progress.service.windows.empty());
    EXPECT_TRUE(messages.service.shown.empty());
}

// The text form reads its tables before the drawing takes any of them: a
// Cancel there leaves the drawing as it was.
TEST_F(DxfIntFileTest, ALongTextReadShowsItsProgressAndCancelLeavesTheDrawingAsItWas)
{
    // Layer number 4 names the layer "5", which the drawing does not have yet. Its absence after
    // the cancel shows that no table was taken over.
    std::vector<std::string> circles(60000, "0 0 0|0 0 0|100 100 0|4");
    folder.Write("big.idf", TextFile(TextTables(103, {{}, circles})));
    draw.AddEntityImpl(new CDxfLine(V3f(0, 0, 0), V3f(3, 4, 0), V3f(0, 0, 1), 0), false);
    const Snapshot before(draw);
    auto clock = std::make_unique<test_support::ScopedSteppingClock>();
    CDxfIntFileIO io;
    io.m_pDraw = &draw;
    {
        fw::ScopedRecordingProgress progress;
        progress.service.cancelAt = 1;
        EXPECT_EQ(io.Read(folder.Wide("big.idf"), false), 0);
        ASSERT_EQ(progress.service.windows.size(), 1u);
        EXPECT_EQ(progress.service.windows[0].captions[0], L"big.idf");
        EXPECT_LT(progress.service.windows[0].positions.back(), 100);
        EXPECT_TRUE(progress.service.windows[0].destroyed);
        EXPECT_EQ(Snapshot(draw), before);
        EXPECT_EQ(draw.GetLayer(L"5"), nullptr);
    }
    {
        fw::ScopedRecordingProgress progress;
        // Even with append false the table entities join the line already there, which gives the
        // count of 60001 checked below.
        EXPECT_EQ(io.Read(folder.Wide("big.idf"), false), 1);
        ASSERT_EQ(progress.service.windows.size(), 1u);
        const std::vector<int>& positions = progress.service.windows[0].positions;
        EXPECT_GE(positions.size(), 4u);
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
        EXPECT_GE(positions.back(), 75);
        EXPECT_TRUE(progress.service.windows[0].destroyed);
    }
    clock.reset();
    EXPECT_EQ(draw.GetNumEntities(), before.entities + 60000);
    EXPECT_NE(draw.GetLayer(L"5"), nullptr);
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(DxfIntFileTest, EntryPointsChooseByExtension)
{
    draw.AddEntityImpl(new CDxfLine(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 0, 1), 0), false);
    // The second argument marks the entity as selected, so this line alone goes into the file of
    // SaveSelected.
    draw.AddEntityImpl(new CDxfLine(V3f(0, 0, 0), V3f(2, 0, 0), V3f(0, 0, 1), 0), true);
    ASSERT_EQ(SaveSelected(&draw, folder.Wide("sel.IDF")), 1);
    CDxfDraw back;
    // The extension is in capitals here, so its case must not matter for the choice of format.
    ASSERT_EQ(ReadIDF(folder.Wide("sel.IDF"), &back, false), 1);
    ASSERT_EQ(back.GetNumEntities(), 1u);
    EXPECT_EQ(As<CDxfLine>(back.GetEntity(0))->GetPoint(1), V3f(2, 0, 0));

    ASSERT_EQ(WriteIDF(folder.Wide("all.idf"), &draw), 1);
    ASSERT_EQ(ReadIDF(folder.Wide("all.idf"), &back, true), 1);
    // One line from the selection and both from the whole drawing, since append is true.
    EXPECT_EQ(back.GetNumEntities(), 3u);
    // Other extensions still go to the DXF writer.
    ASSERT_EQ(SaveSelected(&draw, folder.Wide("sel.dxf")), 1);
    EXPECT_EQ(folder.Read("sel.dxf").substr(0, 3), "  0");
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(DxfIntFileTest, DamagedFilesLoadNothing)
{
    // A drawing that holds something already, to see it stay as it was.
    draw.AddEntityImpl(new CDxfLine(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 0, 1), 0), false);
    draw.GetTextures().AddBitmap(L"kept.bmp", true);
    const Snapshot before(draw);

    BinaryFile whole;
    whole.textures = {"a.bmp"};
    // 0x8000 is the style bit 0x80 in the upper byte, which starts a line.
    whole.lines = {LineRecord(105, {float(0x8000), 0, 0}, {0, 0, 0}, {100, 0, 0}, 3)};
    whole.circles = {Floats({0, 0, 0, 0, 0, 0, 100, 100, 0, 0})};
    whole.texts = {TextRecord(105, {}, 0, "t", 4)};
    whole.solids = {SolidRecord(105, {}, 1)};
    const std::string binary = whole.Bytes();
    const std::string text = TextFile(TextTables(105, {{"0 0 0|0 0 0|100 0 0|0 0 0|0 0 0|0|0 0|0 0|3"},
                                                       {"0 0 0|0 0 0|100 100 0|2"},
                                                       {},
                                                       {},
                                                       {"0 0 0|0 0 0|10 0|x|1"},
                                                       {"0 0 0|0 0 0|1 0 0|1 1 0|0 1 0|0 0 1|0 0 1|0 0 1|0 0 1|7"}}));

    {
        // Both files must load undamaged first; otherwise a refusal below would prove nothing
        // about the damage.
        CDxfDraw fresh;
        CDxfIntFileIO io;
        io.m_pDraw = &fresh;
        folder.Write("whole.idf", binary);
        folder.Write("whole-text.idf", text);
        ASSERT_EQ(io.Read(folder.Wide("whole.idf"), false), 1);
        ASSERT_EQ(io.Read(folder.Wide("whole-text.idf"), false), 1);
        // The text file's line record continues the binary file's line.
        EXPECT_EQ(fresh.GetNumEntities(), 7u);
        ReleaseTextures(fresh);
    }

    struct Case {
        std::string name;
        std::string bytes;
    };
    std::vector<Case> cases;
    // 21 ends inside the version, 26 inside the line count, 60 inside the line record and 120
    // inside the circle record. The last cut takes a single byte from the final solid.
    for (const size_t cut : {size_t(21), size_t(26), size_t(60), size_t(120), binary.size() / 2, binary.size() - 1})
        cases.push_back({"binary cut at " + std::to_string(cut), binary.substr(0, cut)});
    // The text file's last line is its last solid's layer number.
    const size_t lastLine = text.rfind('\n', text.size() - 2);
    // 16 leaves "10" of the version 105. The last two cuts stop inside the final normal and just
    // before the layer number.
    for (const size_t cut : {size_t(16), size_t(30), size_t(80), text.size() / 2, lastLine - 3, lastLine})
        cases.push_back({"text cut at " + std::to_string(cut), text.substr(0, cut)});
    for (const int32_t count : {-1, 2000000000}) {
        std::string b = binary;
        // The line count follows the 20 characters of the name and the four bytes of the version.
        b.replace(24, 4, Le32(static_cast<uint32_t>(count)));
        cases.push_back({"line count " + std::to_string(count), b});
        std::string t = text;
        // The pattern, line ends included, is 11 characters long, so heading and count are
        // replaced together.
        t.replace(t.find("\nCIRCLES\n1\n"), 11, "\nCIRCLES\n" + std::to_string(count) + "\n");
        cases.push_back({"text circle count " + std::to_string(count), t});
    }
    {
        BinaryFile f = whole;
        f.version = 104;
        // Without solid records the texture list ends the file: count, name length and the five
        // characters of "a.bmp". The count is therefore found 13 bytes before the end.
        f.solids.clear();
        std::string b = f.Bytes();
        b.replace(b.size() - 4 - 4 - 5, 4, Le32(1000));
        cases.push_back({"texture count past the end", b});
        b.replace(b.size() - 4 - 4 - 5, 4, Le32(0xFFFFFFFFu));
        cases.push_back({"negative texture count", b});
    }
    {
        BinaryFile f = whole;
        // A coordinate that is not a number refuses the whole file, whereas colour words of that
        // kind are read as 0, as the end of the test shows.
        f.lines = {LineRecord(105, {}, {0, 0, 0}, {std::numeric_limits<float>::quiet_NaN(), 0, 0})};
        cases.push_back({"coordinate NaN", f.Bytes()});
    }
    {
        // The fixed seed gives the same bytes in every run, so a failure can be repeated. The
        // valid name and version bring the reader as far as the tables.
        std::mt19937 random(85);
        std::string b = "DXFINTERNFILE_BINARY" + Le32(105);
        for (int i = 0; i < (1 << 20); ++i) b += static_cast<char>(random());
        cases.push_back({"random bytes", b});
    }
    {
        BinaryFile f = whole;
        // From version 106 an object storage follows the tables. They are whole here, so the read
        // fails after they have been read, and they must still not reach the drawing.
        f.version = 106;
        f.tail = Le32(0x12345678) + Le32(0);
        cases.push_back({"object storage of an unknown version", f.Bytes()});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.bytes), 0);
        // The drawing is shared by all cases, so a trace left by one would also fail those after
        // it.
        EXPECT_EQ(Snapshot(draw), before);
    }

    // Colour words of NaN and 1e30 read as colour 0 in an otherwise whole file.
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), 1e30f}) {
        BinaryFile f;
        // The same bad value stands for both colour words, the group and the layer, while the
        // coordinates are sound.
        f.circles = {Floats({bad, bad, bad, 0, 0, 0, 100, 100, 0, bad})};
        CDxfDraw fresh;
        folder.Write("colour.idf", f.Bytes());
        CDxfIntFileIO io;
        io.m_pDraw = &fresh;
        ASSERT_EQ(io.Read(folder.Wide("colour.idf"), false), 1);
        EXPECT_EQ(fresh.GetEntity(0)->GetColor(), 0u);
        EXPECT_EQ(As<CDxfObject>(fresh.GetEntity(0))->GetGroupNr(), 0);
        // A bad layer number counts as 0 and leads to the first layer.
        EXPECT_EQ(fresh.GetEntity(0)->GetLayer(), fresh.GetLayer(size_t(0)));
    }
}
