/*
 * Tests the DXF writer by building small drawings or loose entity objects in memory, writing them
 * to a temporary folder and comparing what lands on disc. The written bytes go through Parse into
 * a flat list of code and value pairs, which Find, ObjectAt, EntityAt, Tail and Value then cut up
 * for exact comparison. Handles, padding and group order are part of these comparisons, so a
 * change to the order in which the writer numbers its objects shows up in many tests at once. The
 * fixture replaces the global colour palette during each test and puts it back afterwards. The
 * last tests read files back through ReadDXF or hand them to ezdxf, which checks the output
 * against readers rather than fixed text.
 */
#include "zeichna/interchange/DxfWriter.h"

#include "platform/fw/MessageService.h"
#include "tests/kzvlib/ToolRunner.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/entities/BlockRef.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfOutCurveObjects.h"
#include "zeichna/entities/DxfOutInsertObject.h"
#include "zeichna/entities/DxfOutSplineObject.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/entities/DxfPolyline.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfSpline.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/entities/DxfTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include <locale.h>
#include <sys/resource.h>

#include <csignal>

using namespace Zeichna;
using V3f = Tensa::Vector3f;
using V3d = Tensa::Vector3d;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The value stays raw text with its padding, so comparing with "     1" checks the six-character
// integer field as well as the number.
struct Group {
    int code;
    std::string value;
    bool operator==(const Group&) const = default;
};
using Groups = std::vector<Group>;

// Lets gtest print a group when a comparison fails; the quotes make the leading blanks of padded
// integers visible.
std::ostream& operator<<(std::ostream& os, const Group& g)
{
    return os << g.code << " '" << g.value << "'";
}

// The groups of a written file; every line must end in CR LF and every code
// line be right-aligned in three characters.
Groups Parse(const std::string& bytes)
{
    Groups out;
    size_t pos = 0;
    std::vector<std::string> lines;
    while (pos < bytes.size()) {
        const size_t end = bytes.find("\r\n", pos);
        if (end == std::string::npos) {
            // The rest of the bytes is dropped here, but the groups parsed so far are still
            // returned, so the caller's own checks also run and report.
            ADD_FAILURE() << "a line without CR LF at byte " << pos;
            break;
        }
        lines.push_back(bytes.substr(pos, end - pos));
        pos = end + 2;
    }
    // Codes and values alternate, so an odd count means a line was lost or split. The loop below
    // then ignores the unpaired last line.
    EXPECT_EQ(lines.size() % 2, 0u);
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const std::string& code = lines[i];
        // Lines are split at CR LF, so a bare LF would still sit inside one; this catches it on
        // code lines. Codes of more than three digits pass.
        EXPECT_TRUE(code.size() >= 3 && code.find('\n') == std::string::npos) << "code line '" << code << "'";
        // stoi skips the padding, so "  0" gives 0 and " 70" gives 70. It throws on a line without
        // a number, which ends the test as a failure.
        out.push_back({std::stoi(code), lines[i + 1]});
    }
    return out;
}

size_t Find(const Groups& g, const Group& wanted, size_t from = 0)
{
    // Code and value must both match exactly. A start of npos simply finds nothing, so the result
    // of one failed search can be passed into the next.
    for (size_t i = from; i < g.size(); ++i)
        if (g[i] == wanted) return i;
    return std::string::npos;
}

size_t Count(const Groups& g, const Group& wanted)
{
    return static_cast<size_t>(std::count(g.begin(), g.end(), wanted));
}

// The groups of the object that starts at index i, up to the next group 0.
Groups ObjectAt(const Groups& g, size_t i)
{
    Groups out;
    // A failed Find gives npos, and npos less a few is still far past the end, so callers may pass
    // such an index and get an empty object.
    if (i >= g.size()) return out;
    out.push_back(g[i]);
    for (size_t k = i + 1; k < g.size() && g[k].code != 0; ++k) out.push_back(g[k]);
    return out;
}

// The groups of the n-th entity of the ENTITIES section.
Groups EntityAt(const Groups& g, size_t n)
{
    // Each group 0 counts as an entity of its own, so the VERTEX and SEQEND parts of a polyline
    // take up numbers too: a polyline of three vertices at 0 puts the next entity at 5.
    size_t i = Find(g, {2, "ENTITIES"});
    if (i == std::string::npos) return {};
    for (++i; i < g.size(); ++i) {
        if (g[i].code != 0) continue;
        if (g[i].value == "ENDSEC") return {};
        // n falls by one per group 0 passed. It is tested before it is lowered, so n = 0 returns
        // the first entity.
        if (n-- == 0) return ObjectAt(g, i);
    }
    return {};
}

// The groups of an object after its first n.
Groups Tail(const Groups& object, size_t n)
{
    // Used to skip the common groups (type, handle, markers, layer) so that a test can compare
    // just the part that belongs to its kind of object.
    return n < object.size() ? Groups(object.begin() + static_cast<ptrdiff_t>(n), object.end()) : Groups();
}

std::string Value(const Groups& object, int code, size_t nth = 0)
{
    for (const Group& gr : object)
        if (gr.code == code && nth-- == 0) return gr.value;
    return "<none>";
}

bool Has(const Groups& object, int code)
{
    return Value(object, code) != "<none>";
}

// Members are built before the constructor body runs, so the drawing is created while the old
// palette is still in place; entities added in the tests see the replaced one.
class DxfWriterTest : public ::testing::Test {
protected:
    // Every index has a colour of its own: index i is 0x010000 + i.
    DxfWriterTest()
    {
        // The palette is global and shared with the other tests of the process, so it is saved
        // here and restored in the destructor, which runs even when an assertion ends the test
        // early.
        std::copy(std::begin(g_LibSettings.m_aColors), std::end(g_LibSettings.m_aColors), std::begin(m_savedColors));
        for (size_t i = 0; i < std::size(g_LibSettings.m_aColors); ++i)
            g_LibSettings.m_aColors[i] = static_cast<uint32_t>(0x010000 + i);
    }
    ~DxfWriterTest() override
    {
        std::copy(std::begin(m_savedColors), std::end(m_savedColors), std::begin(g_LibSettings.m_aColors));
    }

    // Keeps the raw bytes in m_bytes for tests that check padding or line ends, which the parsed
    // groups no longer show in full. A later call replaces them.
    Groups Write(DxfWriter& writer, const char* name = "out.dxf")
    {
        EXPECT_TRUE(writer.WriteDXF(m_folder.Wide(name)));
        m_bytes = m_folder.Read(name);
        return Parse(m_bytes);
    }
    // Takes a new writer for each call, so handles start again at 1 and the expected values do not
    // depend on files written earlier in the test.
    Groups WriteDrawing(DxfVersion version, uint32_t flags = 0, const Tensa::AffineTransformation3d* t = nullptr)
    {
        DxfWriter writer(version);
        writer.SetDrawing(&draw, flags, t);
        return Write(writer);
    }
    // Returns the entity with its own type, so a test can set colour, layer or widths after the
    // drawing already holds it. No test deletes what it passes in.
    template <class T>
    T* Add(T* entity, bool select = false)
    {
        draw.AddEntityImpl(entity, select);
        return entity;
    }

    // Must be at least as long as the global palette, since std::copy does not check the target's
    // size.
    uint32_t m_savedColors[256];
    // The order of these members matters: m_dir is made from m_folder and m_configDir from m_dir,
    // and the drawing comes last so that the environment variable already points into the
    // temporary folder when it is built.
    test_support::TempFolder m_folder;
    std::filesystem::path m_dir = m_folder / "config";
    test_support::ScopedEnv m_configDir{"COLVEX_CONFIG_DIR", m_dir.c_str()};
    std::string m_bytes;
    CDxfDraw draw;
};

} // namespace

// --- File layout, handles and tables ---

TEST_F(DxfWriterTest, AnEmptyDrawingAtRelease14HasTheFixedLayout)
{
    const Groups g = WriteDrawing(1);
    ASSERT_FALSE(g.empty());
    // The 19 bytes are "  0" and CR LF (5), "SECTION" and CR LF (9), "  2" and CR LF (5).
    EXPECT_EQ(m_bytes.substr(0, 19), "  0\r\nSECTION\r\n  2\r\n");
    EXPECT_EQ(g.back(), (Group{0, "EOF"}));
    // The header: version, code page, seed above every handle, unit extents.
    const Groups header = {{9, "$ACADVER"}, {1, "AC1014"},  {9, "$DWGCODEPAGE"}, {3, "ANSI_1252"}, {9, "$HANDSEED"},
                           {5, "1A"},       {9, "$EXTMIN"}, {10, "-1.0"},        {20, "-1.0"},     {30, "-1.0"},
                           {9, "$EXTMAX"},  {10, "1.0"},    {20, "1.0"},         {30, "1.0"},      {9, "$LTSCALE"},
                           {40, "1.0"},     {0, "ENDSEC"}};
    // The first two groups, the section's start and its name, are skipped. The seed 1A is 26 in
    // decimal and lies above the last table handle, 18 or 24 in decimal.
    EXPECT_EQ(Groups(g.begin() + 2, g.begin() + 2 + static_cast<ptrdiff_t>(header.size())), header);

    // TABLE heads take 10 to 18 in their fixed order, each with its count.
    const std::vector<std::pair<std::string, std::string>> tables = {
        {"VPORT", "10"}, {"LTYPE", "11"}, {"LAYER", "12"}, {"STYLE", "13"},       {"DIMSTYLE", "14"},
        {"VIEW", "15"},  {"UCS", "16"},   {"APPID", "17"}, {"BLOCK_RECORD", "18"}};
    // Counts of the records in each table, in the order of the list above: three linetypes, one
    // record each for viewport, layer, style and application, and two block records for model and
    // paper space.
    const std::vector<std::string> counts = {"     1", "     3", "     1", "     1", "     0",
                                             "     0", "     0", "     1", "     2"};
    // Carried from one table to the next, so each search starts at the table before it; a table
    // out of order is not found and fails the assertion.
    size_t at = 0;
    for (size_t i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE(tables[i].first);
        at = Find(g, {2, tables[i].first}, at);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(g[at - 1], (Group{0, "TABLE"}));
        EXPECT_EQ(g[at + 1], (Group{5, tables[i].second}));
        EXPECT_EQ(g[at + 2], (Group{100, "AcDbSymbolTable"}));
        EXPECT_EQ(g[at + 3], (Group{70, counts[i]}));
    }
    // Records of the defaults with the handles the writer gave them.
    for (const auto& [type, handle, name] :
         std::vector<std::tuple<std::string, std::string, std::string>>{{"VPORT", "1", "*Active"},
                                                                        {"LAYER", "2", "0"},
                                                                        {"LTYPE", "3", "BYLAYER"},
                                                                        {"LTYPE", "4", "BYBLOCK"},
                                                                        {"LTYPE", "5", "CONTINUOUS"},
                                                                        {"BLOCK_RECORD", "6", "*MODEL_SPACE"},
                                                                        {"BLOCK_RECORD", "9", "*PAPER_SPACE"},
                                                                        {"STYLE", "C", "STANDARD"},
                                                                        {"APPID", "D", "ACAD"}}) {
        SCOPED_TRACE(type + " " + name);
        // A handle directly follows its object's group 0, so the type is at i - 1. The gap from 6
        // to 9 belongs to model space, whose ENDBLK takes 7 and BLOCK takes 8; paper space fills 9
        // to B in the same way, which puts the style at C.
        const size_t i = Find(g, {5, handle});
        ASSERT_NE(i, std::string::npos);
        EXPECT_EQ(g[i - 1], (Group{0, type}));
        EXPECT_EQ(Value(ObjectAt(g, i - 1), 2), name);
    }
    // Two block definitions, handles after their end markers.
    const Groups model = ObjectAt(g, Find(g, {0, "BLOCK"}));
    EXPECT_EQ(model, (Groups{{0, "BLOCK"},
                             {5, "8"},
                             {100, "AcDbEntity"},
                             {8, "0"},
                             {100, "AcDbBlockBegin"},
                             {2, "*MODEL_SPACE"},
                             {70, "     0"},
                             {10, "0.0"},
                             {20, "0.0"},
                             {30, "0.0"},
                             {3, "*MODEL_SPACE"}}));
    EXPECT_EQ(ObjectAt(g, Find(g, {0, "ENDBLK"})),
              (Groups{{0, "ENDBLK"}, {5, "7"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockEnd"}}));
    EXPECT_EQ(Count(g, {0, "BLOCK"}), 2u);
    // With no entities, the first group 0 after the section's name is ENDSEC, and EntityAt returns
    // nothing.
    EXPECT_TRUE(EntityAt(g, 0).empty());
    // The dictionaries of OBJECTS take E and F.
    const size_t objects = Find(g, {2, "OBJECTS"});
    ASSERT_NE(objects, std::string::npos);
    // The first dictionary is the root: its owner is "0", and it names ACAD_GROUP with a reference
    // to handle F, the second dictionary.
    EXPECT_EQ(ObjectAt(g, objects + 1), (Groups{{0, "DICTIONARY"},
                                                {5, "E"},
                                                {330, "0"},
                                                {100, "AcDbDictionary"},
                                                {280, "     0"},
                                                {281, "     1"},
                                                {3, "ACAD_GROUP"},
                                                {350, "F"}}));
    // The root has eight groups and starts at objects + 1, so the second dictionary starts at
    // objects + 9. Its owner, group 330, must be the root's handle E.
    EXPECT_EQ(
        ObjectAt(g, objects + 9),
        (Groups{{0, "DICTIONARY"}, {5, "F"}, {330, "E"}, {100, "AcDbDictionary"}, {280, "     0"}, {281, "     1"}}));
}

TEST_F(DxfWriterTest, Release12LeavesOutHandlesOfTablesAndTheObjects)
{
    const Groups g = WriteDrawing(0);
    // Group 1 first appears in the header as the value of $ACADVER, so a search from the start of
    // the file finds the version.
    EXPECT_EQ(Value(g, 1), "AC1009");
    // 14 is hexadecimal, 20 in decimal, against 1A for the same empty drawing in release 14, where
    // blocks and dictionaries take handles too.
    EXPECT_EQ(g[Find(g, {9, "$HANDSEED"}) + 1], (Group{5, "14"}));
    for (const char* type : {"VPORT", "LTYPE", "LAYER"}) {
        SCOPED_TRACE(type);
        // Searches for group 0 with the type, which finds the first record and not the table head,
        // where the type's name stands in group 2.
        const Groups record = ObjectAt(g, Find(g, {0, type}));
        ASSERT_FALSE(record.empty());
        EXPECT_FALSE(Has(record, 5));
        EXPECT_FALSE(Has(record, 100));
    }
    EXPECT_FALSE(Has(ObjectAt(g, Find(g, {0, "TABLE"})), 5));
    // Styles and applications keep their handles in every release.
    EXPECT_EQ(Value(ObjectAt(g, Find(g, {0, "STYLE"})), 5), "6");
    // In release 14 the records up to CONTINUOUS take 1 to 5 and the two default blocks 6 to B.
    // Without those blocks the style and the application move down from C and D to 6 and 7.
    EXPECT_EQ(Value(ObjectAt(g, Find(g, {0, "APPID"})), 5), "7");
    for (const Group& absent :
         {Group{2, "BLOCK_RECORD"}, Group{2, "OBJECTS"}, Group{0, "BLOCK"}, Group{100, "AcDbSymbolTable"}})
        EXPECT_EQ(Find(g, absent), std::string::npos) << absent;
    // ENDSEC directly behind the section's name means that the BLOCKS section is written but holds
    // nothing.
    EXPECT_EQ(Find(g, {2, "BLOCKS"}) + 1, Find(g, {0, "ENDSEC"}, Find(g, {2, "BLOCKS"})));
}

TEST_F(DxfWriterTest, DrawingTablesMergeByNameAndBlocksNumberTheirParts)
{
    auto* dashed = new Linetype(L"Dashed");
    const double dashes[] = {0.5, -0.25};
    // A positive element is a dash and a negative one a gap; the total length checked further down
    // is 0.5 + 0.25 = 0.75.
    dashed->SetPattern(dashes, 2);
    draw.AddLinetype(dashed);
    // The drawing refuses a second "continuous"; a renamed entry slips in and
    // the writer drops it as a duplicate of its default.
    auto* renamed = new Linetype(L"Renamed");
    draw.AddLinetype(renamed);
    // The order matters: the name is changed after the drawing has accepted the linetype, so the
    // drawing's own check for duplicates has already been passed.
    renamed->SetName(L"continuous");
    auto* walls = new Layer(L"Walls");
    // Off and frozen reach the file in different places: off turns the colour index negative,
    // frozen sets bit 1 of group 70.
    walls->SetOff(true);
    walls->SetFlags(Layer::FlagFrozen);
    walls->SetColor(0x010003); // index 3
    walls->SetLinetype(dashed);
    draw.AddLayer(walls);
    // The leading asterisk is wanted here: it must come out as "_U2", while the two default blocks
    // keep theirs.
    auto* block = new Block(L"*U2");
    block->AddEntity(new CDxfLine(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 0, 1), 0));
    block->AddEntity(new CDxfLine(V3f(0, 0, 0), V3f(0, 1, 0), V3f(0, 0, 1), 0));
    draw.AddBlock(block);

    // Without flag 0x40 an unused block stays out.
    EXPECT_EQ(Find(WriteDrawing(1), {2, "_U2"}), std::string::npos);

    DxfWriter writer(1);
    writer.SetDrawing(&draw, DxfWriter::AllBlocks, nullptr);
    // Linetypes 14, layer 15; the block: record, two lines, end, block.
    ASSERT_EQ(writer.GetBlocks().Size(), 3u);
    // Blocks 0 and 1 are model and paper space. The defaults end at handle D, "Dashed" takes E and
    // "Walls" F, so this block starts at 0x10. Its record comes first, then its entities, then the
    // end marker, and the BLOCK itself last.
    const auto& b = *writer.GetBlocks()[2];
    EXPECT_EQ(b.m_record->GetHandle(), 0x10);
    EXPECT_EQ(b.m_entities[0]->GetHandle(), 0x11);
    EXPECT_EQ(b.m_entities[1]->GetHandle(), 0x12);
    EXPECT_EQ(b.m_end->GetHandle(), 0x13);
    EXPECT_EQ(b.GetHandle(), 0x14);
    EXPECT_EQ(writer.GetNextHandle(), 0x15u);
    // The three defaults and "Dashed"; the linetype renamed to "continuous" is not a fifth.
    EXPECT_EQ(writer.GetLinetypes().Size(), 4u);
    // The same drawing again: its entities twice with new handles, its tables once.
    Add(new CDxfLine(V3f(0, 0, 0), V3f(5, 0, 0), V3f(0, 0, 1), 0));
    {
        DxfWriter twice(1);
        // A second AddDrawing appends instead of replacing, so the line is there twice. Both
        // copies need handles of their own, because a handle must be unique within a file.
        twice.AddDrawing(&draw, 0, nullptr);
        twice.AddDrawing(&draw, 0, nullptr);
        ASSERT_EQ(twice.GetEntities().Size(), 2u);
        EXPECT_NE(twice.GetEntities()[0]->GetHandle(), twice.GetEntities()[1]->GetHandle());
        // Layer "0" and "Walls": names already in the writer's table are not added again.
        EXPECT_EQ(twice.GetLayers().Size(), 2u);
        EXPECT_EQ(twice.GetLinetypes().Size(), 4u);
    }
    // Takes the line out again, so that the release 2000 file further down has just the tables to
    // show.
    draw.RemoveAllEntities();

    const Groups g = Write(writer);
    // The name is the fifth group of its record, after the type, the handle and two more groups,
    // so four steps back lead to its group 0. The layer records below are found in the same way.
    const Groups ltype = ObjectAt(g, Find(g, {2, "DASHED"}) - 4);
    // Group 73 counts the elements and 40 is their total length without signs, 0.75. Each 49 holds
    // one signed element and is followed by a 74.
    EXPECT_EQ(Tail(ltype, 8),
              (Groups{{73, "     2"}, {40, "0.75"}, {49, "0.5"}, {74, "     0"}, {49, "-0.25"}, {74, "     0"}}));
    const Groups layer = ObjectAt(g, Find(g, {2, "WALLS"}) - 4);
    EXPECT_EQ(Value(layer, 70), "     1");
    // The colour 0x010003 is index 3 in the fixture's palette; the minus sign marks the layer as
    // off, and the whole stays right-aligned in six characters.
    EXPECT_EQ(Value(layer, 62), "    -3");
    EXPECT_EQ(Value(layer, 6), "DASHED");
    // The plot flag 290 belongs to release 2000, where the check below expects it.
    EXPECT_FALSE(Has(layer, 290));
    // Only the two default blocks keep their asterisk.
    EXPECT_EQ(Count(g, {2, "_U2"}), 2u);
    // The name is in group 2 of both BLOCK_RECORD and BLOCK, which makes two, but in group 3 of
    // the BLOCK alone.
    EXPECT_EQ(Count(g, {3, "_U2"}), 1u);

    // Release 2000 keeps the case of names, so the searches use "Walls" and "Dashed" where the
    // release 14 file has capitals.
    DxfWriter r2000(2);
    r2000.SetDrawing(&draw, 0, nullptr);
    const Groups g2000 = Write(r2000, "r2000.dxf");
    const Groups layer2000 = ObjectAt(g2000, Find(g2000, {2, "Walls"}) - 4);
    EXPECT_EQ(Value(layer2000, 6), "Dashed");
    EXPECT_EQ(Value(layer2000, 290), "     1");
    EXPECT_EQ(Value(layer2000, 390), "0");
    // Handle, marker and count follow the table's name at 1 to 3; release 2000 adds a second
    // marker of its own at 4.
    EXPECT_EQ(g2000[Find(g2000, {2, "DIMSTYLE"}) + 4], (Group{100, "AcDbDimStyleTable"}));
    EXPECT_EQ(Value(ObjectAt(g2000, Find(g2000, {0, "BLOCK_RECORD"})), 340), "     0");
}

// --- Numbers, names and texts ---

TEST_F(DxfWriterTest, NumbersAreWrittenAsTheFormatHasThemWhateverTheLocale)
{
    // A decimal comma in the user's locale must not reach the file.
    locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    // newlocale gives null where the German locale is not installed. The test then runs in the
    // current locale and still checks the format of the numbers.
    const locale_t previous = german ? uselocale(german) : static_cast<locale_t>(nullptr);

    const std::vector<std::pair<float, std::string>> floats = {
        {1.0f, "1.0"},     {1e6f, "1e+006"},         {100000.0f, "100000.0"}, {0.5f, "0.5"},        {-0.0f, "-0.0"},
        {1e-7f, "1e-007"}, {-2.5e-20f, "-2.5e-020"}, {123456.7f, "123457.0"}, {1.5e38f, "1.5e+038"}};
    // A scale this small shows that the header writes its numbers in the same form as the
    // entities, with an exponent of three digits.
    draw.SetLinetypeScale(1e-7);
    DxfWriter writer(1);
    writer.SetDrawing(&draw, 0, nullptr);
    // Each line carries two of the values, one as the x of its start and one as the x of its end.
    // Nine values make five lines, and the last end is filled up with 0.
    for (size_t i = 0; i < floats.size(); i += 2) {
        util::ref_ptr<dxfout::LineObject> line(new dxfout::LineObject);
        line->m_start = V3f(floats[i].first, 0, 0);
        line->m_end = V3f(i + 1 < floats.size() ? floats[i + 1].first : 0.0f, 0, 0);
        writer.AddEntityObject(*line);
    }
    const Groups g = Write(writer);
    // Restored only after the file is written, so the writer runs under the German locale. The old
    // locale must be back in use before freelocale, since a locale still in use must not be freed.
    if (german) {
        uselocale(previous);
        freelocale(german);
    }
    for (size_t i = 0; i < floats.size(); ++i) {
        SCOPED_TRACE(floats[i].second);
        // Value i is in line i / 2, under code 10 when i is even and 11 when it is odd. Floats
        // keep six significant digits, so 123456.7 becomes 123457, and a whole number gets ".0"
        // added.
        EXPECT_EQ(Value(EntityAt(g, i / 2), i % 2 ? 11 : 10), floats[i].second);
    }
    EXPECT_EQ(g[Find(g, {9, "$LTSCALE"}) + 1], (Group{40, "1e-007"}));
    // Doubles keep ten digits: the viewport's aspect ratio.
    EXPECT_EQ(Value(ObjectAt(g, Find(g, {0, "VPORT"})), 41), "1.927983539");
    // Codes right-aligned in three, integers in six, handles in hexadecimal.
    EXPECT_NE(m_bytes.find("\r\n 70\r\n     0\r\n"), std::string::npos);
    EXPECT_NE(m_bytes.find("\r\n100\r\nAcDbLine\r\n"), std::string::npos);
}

TEST_F(DxfWriterTest, NamesAreCleanedAfterTheRelease)
{
    // In release 12 the slash at 30 is replaced but the one at 36 stays, because cleaning there
    // covers only the front part of a name; release 2000 replaces both.
    const std::wstring forty = L"abcdefghijklmnopqrstuvwxyzabcd/fghij/lmn"; // '/' at 30 and 36
    ASSERT_EQ(forty.size(), 40u);
    struct Case {
        DxfVersion version;
        std::wstring name;
        std::string written;
    };
    // Releases before 2000 write names in capitals, 2000 keeps the case. Blank, slash and asterisk
    // become underscores, while "-" and "$" stay. Letters outside code page 1252 are written as
    // \U+ with four hexadecimal digits. The literal after \xDF is split because the "e" would
    // otherwise be read as another hexadecimal digit.
    const std::vector<Case> cases = {
        {1, L"Road edge/2", "ROAD_EDGE_2"},
        {0, L"Road edge/2", "ROAD_EDGE_2"},
        {2, L"Road edge/2", "Road_edge_2"},
        {0, forty, "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD_FGHIJ/LMN"},
        {2, forty, "abcdefghijklmnopqrstuvwxyzabcd_fghij_lmn"},
        // Letters of other scripts are letters in every locale; capitals follow
        // the full case mapping, where one letter may become two.
        {1, L"Stra\u00DFe \u00E4", "STRASSE_\xC4"},
        {0, L"\uFB01x \u01C6\u03C9 \u0149", "FIX_\\U+01C4\\U+03A9_\\U+02BCN"},
        {2, L"Stra\u00DFe",
         "Stra\xDF"
         "e"},
        {2, L"\u03A9-$x*", "\\U+03A9-$x_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.written));
        // Each case has its own drawing, so its layer cannot collide with one from an earlier
        // case.
        CDxfDraw d;
        d.AddLayer(new Layer(c.name));
        DxfWriter writer(c.version);
        writer.SetDrawing(&d, 0, nullptr);
        const Groups g = Write(writer);
        // The search starts at the LAYER table, so an equal name in an earlier table cannot
        // satisfy the check.
        const size_t layerTable = Find(g, {2, "LAYER"});
        EXPECT_NE(Find(g, {2, c.written}, layerTable), std::string::npos);
    }
}

TEST_F(DxfWriterTest, TextsAreWrittenInCodePage1252WithEscapesForTheRest)
{
    // A text that fits the code page is written whole at any of the lengths tried here; the one
    // with a foreign letter is cut at 2048 characters.
    const std::wstring longPlain(3000, L'a');
    std::wstring longForeign(3000, L'b');
    longForeign[0] = L'\u0416';
    struct Case {
        std::wstring text;
        std::string written;
    };
    // An escape holds 16 bits, so U+1F600 needs two: 0x1F600 - 0x10000 = 0xF600, which gives D800
    // + 3D and DC00 + 200. A soft hyphen is written as its own byte until another letter in the
    // text needs an escape, and then it is escaped too. CR and LF must be escaped, as raw ones
    // would break the pairs of lines.
    const std::vector<Case> cases = {
        {L"\u00C4rger \u20AC", "\xC4rger \x80"},       {L"a\u0416b", "a\\U+0416b"},
        {L"\U0001F600", "\\U+D83D\\U+DE00"},           {L"soft\u00ADhyphen", "soft\xADhyphen"},
        {L"soft\u00AD\u0416", "soft\\U+00AD\\U+0416"}, {L"two\r\nlines", "two\\U+000D\\U+000Alines"},
        {longPlain, std::string(3000, 'a')},           {longForeign, "\\U+0416" + std::string(2041, 'b')},
    };
    DxfWriter writer(1);
    for (const Case& c : cases) {
        // Both pointers end with the loop's pass, yet the file is written after the loop, so the
        // writer has to keep what it needs from the object.
        util::ref_ptr<CDxfText> text(new CDxfText(V3f(0, 0, 0), c.text, 1.0f, 0.0f, 0));
        util::ref_ptr<dxfout::EntityObject> out(text->DxfOut());
        writer.AddEntityObject(*out);
    }
    const Groups g = Write(writer);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Value(EntityAt(g, i), 1), cases[i].written);
    }
    // The escape takes 7 characters, which leaves room for 2041 of the 2999 letters.
    EXPECT_EQ(Value(EntityAt(g, 7), 1).size(), 2048u);
}

// --- Entities ---

TEST_F(DxfWriterTest, CommonGroupsAppearOnlyWhenTheyDifferFromTheDefaults)
{
    auto* dashed = new Linetype(L"Dashed");
    draw.AddLinetype(dashed);
    auto* walls = new Layer(L"Walls");
    draw.AddLayer(walls);
    Add(new CDxfLine(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 0, 1), 0));
    auto* styled = Add(new CDxfLine(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 0, 1), 0));
    // Index 1 in the fixture's palette, written below as group 62.
    styled->SetColor(0x010001);
    styled->SetLayer(walls);
    styled->SetLinetype(dashed);
    styled->SetLinetypeScale(2.0);
    const Groups g = WriteDrawing(1);

    const Groups plain = EntityAt(g, 0);
    // The defaults end at D, the linetype takes E and the layer F, so the first entity has handle
    // 10. On layer "0" with no colour, linetype or scale of its own it writes just the layer.
    EXPECT_EQ(plain, (Groups{{0, "LINE"},
                             {5, "10"},
                             {100, "AcDbEntity"},
                             {8, "0"},
                             {100, "AcDbLine"},
                             {10, "0.0"},
                             {20, "0.0"},
                             {30, "0.0"},
                             {11, "1.0"},
                             {21, "0.0"},
                             {31, "0.0"}}));
    const Groups other = EntityAt(g, 1);
    // Type, handle and marker come first. The four groups after them have a fixed order: layer,
    // colour, linetype, linetype scale.
    EXPECT_EQ(Groups(other.begin() + 3, other.begin() + 7),
              (Groups{{8, "WALLS"}, {62, "     1"}, {6, "DASHED"}, {48, "2.0"}}));
}

TEST_F(DxfWriterTest, EachKindWritesItsOwnGroups)
{
    DxfWriter writer(1);
    util::ref_ptr<CDxfArc> arc(new CDxfArc(V3f(1, 2, 0), 3, 0, kPi / 2, V3f(0, 0, 1), 0));
    util::ref_ptr<dxfout::EntityObject> arcOut(arc->DxfOut());
    writer.AddEntityObject(*arcOut);

    util::ref_ptr<Block> block(new Block(L"Car"));
    util::ref_ptr<BlockRef> ref(new BlockRef(block.get(), V3d(4, 5, 6), V3d(0, 0, 1), 0, 1, 1, 1));
    util::ref_ptr<dxfout::EntityObject> refOut(ref->DxfOut());
    writer.AddEntityObject(*refOut);

    // The last argument, 0x12, comes out as group 72 = 2 and group 73 = 1 in the comparison below.
    util::ref_ptr<CDxfText> text(new CDxfText(V3f(1, 1, 0), L"Ab", 2.5f, static_cast<float>(kPi / 2), 0x12));
    util::ref_ptr<dxfout::EntityObject> textOut(text->DxfOut());
    writer.AddEntityObject(*textOut);

    const R3POINT control[] = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}};
    // Three control points and degree 2 need 3 + 2 + 1 = 6 knots, which group 72 repeats.
    const double knots[] = {0, 0, 0, 1, 1, 1};
    util::ref_ptr<DxfSpline> spline(new DxfSpline(control, 3, sizeof(R3POINT), knots, 2));
    util::ref_ptr<dxfout::EntityObject> splineOut(spline->DxfOut());
    writer.AddEntityObject(*splineOut);
    // A whole ellipse with a major semi-axis of 4 and a minor one of 2.
    util::ref_ptr<CDxfCircle> ellipse(
        new CDxfCircle(Tensa::Ellipse2f(Tensa::Vector2f(1, 1), Tensa::Vector2f(1, 0), Tensa::Vector2f(0, 1), 4, 2), 0));
    util::ref_ptr<dxfout::EntityObject> ellipseOut(ellipse->DxfOut());
    writer.AddEntityObject(*ellipseOut);
    const Groups g = Write(writer);

    // Added last, so it is entity 4. Group 11 is the major axis as a vector from the centre, 40
    // the ratio of the semi-axes, 2 / 4 = 0.5, and 41 to 42 run from 0 to 2 pi in radians. Five
    // common groups are skipped, because these objects also carry a linetype.
    EXPECT_EQ(Tail(EntityAt(g, 4), 5), (Groups{{100, "AcDbEllipse"},
                                               {10, "1.0"},
                                               {20, "1.0"},
                                               {30, "0.0"},
                                               {11, "4.0"},
                                               {21, "0.0"},
                                               {31, "0.0"},
                                               {40, "0.5"},
                                               {41, "0.0"},
                                               {42, "6.283185307"}}));
    // Objects of entities outside a drawing have no linetype: "Continuous".
    EXPECT_EQ(EntityAt(g, 0)[4], (Group{6, "CONTINUOUS"}));
    // An arc is a circle part followed by an arc part, and its angles are in degrees, unlike the
    // ellipse's: pi / 2 becomes 90.
    EXPECT_EQ(Tail(EntityAt(g, 0), 5), (Groups{{100, "AcDbCircle"},
                                               {10, "1.0"},
                                               {20, "2.0"},
                                               {30, "0.0"},
                                               {40, "3.0"},
                                               {100, "AcDbArc"},
                                               {50, "0.0"},
                                               {51, "90.0"}}));
    // An insert at scale 1 without turn or array: only its name and place.
    EXPECT_EQ(Tail(EntityAt(g, 1), 5),
              (Groups{{100, "AcDbBlockReference"}, {2, "CAR"}, {10, "4.0"}, {20, "5.0"}, {30, "6.0"}}));
    // The angle is a float: pi/2 in single precision is 1.5707963705062866 rad.
    EXPECT_EQ(Tail(EntityAt(g, 2), 5), (Groups{{100, "AcDbText"},
                                               {1, "Ab"},
                                               {10, "1.0"},
                                               {20, "1.0"},
                                               {30, "0.0"},
                                               {40, "2.5"},
                                               {50, "90.0000025"},
                                               {11, "1.0"},
                                               {21, "1.0"},
                                               {31, "0.0"},
                                               {72, "     2"},
                                               {100, "AcDbText"},
                                               {73, "     1"}}));
    const Groups s = EntityAt(g, 3);
    // Group 71 is the degree, 72 the number of knots and 73 the number of control points.
    EXPECT_EQ(Value(s, 71), "     2");
    EXPECT_EQ(Value(s, 72), "     6");
    EXPECT_EQ(Value(s, 73), "     3");
    EXPECT_FALSE(Has(s, 41)); // all weights 1

    // A weight of 0.5 puts a 41 before every control point.
    auto* so = static_cast<dxfout::SplineObject*>(splineOut.get());
    // Changes the same object that the first writer has already written, so the second file
    // differs from the first in this weight alone.
    so->m_weights[1] = 0.5;
    DxfWriter r14(1);
    r14.AddEntityObject(*splineOut);
    const Groups weighted = EntityAt(Write(r14, "w.dxf"), 0);
    // One weight that is not 1 is enough to write all three, so a reader can match weights to
    // control points by their order.
    EXPECT_EQ(Count(weighted, {41, "1.0"}), 2u);
    EXPECT_EQ(Count(weighted, {41, "0.5"}), 1u);
}

TEST_F(DxfWriterTest, Release12WritesSplinesAndEllipsesAsPolylines)
{
    auto* walls = new Layer(L"Walls");
    draw.AddLayer(walls);
    auto* dashed = new Linetype(L"Dashed");
    draw.AddLinetype(dashed);
    // A quadratic Bezier arch: the point at u = 1/2 is (1, 1/2, 0).
    const R3POINT control[] = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}};
    const double knots[] = {0, 0, 0, 1, 1, 1};
    auto* spline = Add(new DxfSpline(control, 3, sizeof(R3POINT), knots, 2));
    spline->SetLayer(walls);
    spline->SetLinetype(dashed);
    // Set on the spline so that the polyline written in its place can be shown to take over layer,
    // linetype and colour.
    spline->SetColor(0x010001);
    // A whole ellipse about (1, 1) with semi-axes 4 along x and 2 along y.
    Add(new CDxfCircle(Tensa::Ellipse2f(Tensa::Vector2f(1, 1), Tensa::Vector2f(1, 0), Tensa::Vector2f(0, 1), 4, 2), 0));
    auto* block = new Block(L"Car");
    block->AddEntity(new DxfSpline(control, 3, sizeof(R3POINT), knots, 2));
    draw.AddBlock(block);
    Add(new BlockRef(block, V3d(7, 8, 0), V3d(0, 0, 1), 0, 1, 1, 1));

    const Groups g14 = WriteDrawing(1);
    // One in the main block and one in "Car". The block is written without AllBlocks because the
    // insert refers to it.
    EXPECT_EQ(Count(g14, {0, "SPLINE"}), 2u);
    EXPECT_EQ(Count(g14, {0, "ELLIPSE"}), 1u);

    const Groups g = WriteDrawing(0);
    EXPECT_EQ(Count(g, {0, "SPLINE"}), 0u);
    EXPECT_EQ(Count(g, {0, "ELLIPSE"}), 0u);
    // Two knots of one span, 50 steps: 51 vertices on the spline's layer, in its colour and linetype.
    const Groups curve = EntityAt(g, 0);
    EXPECT_EQ(curve[0], (Group{0, "POLYLINE"}));
    EXPECT_EQ(Value(curve, 8), "WALLS");
    EXPECT_EQ(Value(curve, 62), "     1");
    EXPECT_EQ(Value(curve, 6), "DASHED");
    // Bit 8 marks a 3D polyline; its vertices carry 32, which the lambda below checks for each one
    // it reads.
    EXPECT_EQ(Value(curve, 70), "     8");
    // Takes the number of the entity and not of the vertex: the POLYLINE is 0, so its first vertex
    // is 1. Returns the coordinates as numbers.
    auto vertex = [&](size_t n) {
        const Groups v = EntityAt(g, n);
        EXPECT_EQ(v[0], (Group{0, "VERTEX"}));
        EXPECT_EQ(Value(v, 70), "    32");
        return std::vector<double>{std::stod(Value(v, 10)), std::stod(Value(v, 20)), std::stod(Value(v, 30))};
    };
    EXPECT_EQ(vertex(1), (std::vector<double>{0, 0, 0}));
    // Entity 26 is vertex 25 of 0 to 50, so u = 25 / 50 = 1/2, the top of the arch.
    EXPECT_EQ(vertex(26), (std::vector<double>{1, 0.5, 0}));
    EXPECT_EQ(vertex(51), (std::vector<double>{2, 0, 0}));
    EXPECT_EQ(EntityAt(g, 52)[0], (Group{0, "SEQEND"}));

    // The ellipse at the drawing's arc step of 0.09 rad: 70 steps round, the last point on the first.
    EXPECT_EQ(EntityAt(g, 53)[0], (Group{0, "POLYLINE"}));
    // The ellipse's POLYLINE is entity 53, so its vertices run from 54 to 124, which is 71 points
    // for 70 steps: 2 pi / 0.09 = 69.8, rounded up. The first lies at the centre plus the major
    // semi-axis, 1 + 4 = 5.
    EXPECT_EQ(vertex(54), (std::vector<double>{5, 1, 0}));
    for (size_t n = 54; n <= 124; ++n) {
        const std::vector<double> p = vertex(n);
        // Checks the ellipse's equation, ((x - 1) / 4)^2 + ((y - 1) / 2)^2 = 1. The tolerance
        // allows for coordinates written with six digits.
        EXPECT_NEAR(std::pow((p[0] - 1) / 4, 2) + std::pow((p[1] - 1) / 2, 2), 1.0, 1e-5) << n;
    }
    EXPECT_EQ(vertex(124), (std::vector<double>{5, 1, 0}));
    EXPECT_EQ(EntityAt(g, 125)[0], (Group{0, "SEQEND"}));
    EXPECT_EQ(EntityAt(g, 126)[0], (Group{0, "INSERT"}));

    // Block definitions follow the same rule.
    const size_t car = Find(g, {2, "CAR"});
    ASSERT_NE(car, std::string::npos);
    // Were the block's spline not replaced, the next POLYLINE after the name would be in ENTITIES,
    // behind the block's ENDBLK, and the comparison would fail.
    EXPECT_LT(Find(g, {0, "POLYLINE"}, car), Find(g, {0, "ENDBLK"}, car));
}

TEST_F(DxfWriterTest, PolylinesWriteTheirVerticesWidthsAndFaces)
{
    // Closed P0, P1, P2, P0: three vertices and the closed flag.
    const Tensa::Vector2f triangle[] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}};
    // The 2.0 is the elevation and comes out as group 30 of the polyline's head; the vertices then
    // hold x and y alone.
    auto* closed = Add(new CDxfLine(triangle, 3, 2.0f, true, V3f(0, 0, 1), 0));
    (void)closed;
    // Widths 0.5 everywhere; start widths 1, 2, 1; a bulge.
    const Tensa::Vector3f open3[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    auto* even = Add(new CDxfLine(open3, 3, false));
    auto* uneven = Add(new CDxfLine(open3, 3, false));
    for (size_t i = 0; i < 3; ++i) {
        // A width is the sum of its left and right halves, so 0.25 on each side is written as 0.5.
        even->SetLeftStartWidth(i, 0.25f);
        even->SetRightStartWidth(i, 0.25f);
        even->SetLeftEndWidth(i, 0.25f);
        even->SetRightEndWidth(i, 0.25f);
        // Halves of 0.5 and 1.0 give start widths of 1, 2 and 1. The end widths are left at 0.
        uneven->SetLeftStartWidth(i, i == 1 ? 1.0f : 0.5f);
        uneven->SetRightStartWidth(i, i == 1 ? 1.0f : 0.5f);
    }
    uneven->SetBulge(1, 0.3f);
    // A polyface mesh of four vertices and two triangles; a 3 by 4 mesh closed in N.
    const V3f corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}};
    // Corners count from 0 and -1 marks a missing fourth one. In the file they count from 1 and 0
    // means none, so {0, 2, 3, -1} is written as 1, 3, 4, 0.
    const Face faces[] = {{{0, 1, 2, -1}}, {{0, 2, 3, -1}}};
    Add(new DxfPolyline(corners, 4, faces, 2));
    V3f grid[12];
    // Three rows of four points: x is the column, i % 4, and y the row, i / 4.
    for (int i = 0; i < 12; ++i) grid[i] = V3f(float(i % 4), float(i / 4), 0);
    Add(new DxfPolyline(grid, 3, 4, false, true));
    const Groups g = WriteDrawing(1);

    // Heads, vertices and SEQENDs are all numbered: the closed line takes 0 to 4, the even one 5
    // to 9, the uneven one 10 to 14, the polyface 15 to 22 (four vertices and two faces) and the
    // mesh 23 to 36.
    const Groups c = EntityAt(g, 0);
    EXPECT_EQ(Tail(c, 4),
              (Groups{{100, "AcDb2dPolyline"}, {66, "     1"}, {10, "0.0"}, {20, "0.0"}, {30, "2.0"}, {70, "     1"}}));
    // The parts are numbered before the whole: vertices E, F and 10, SEQEND 11, and the polyline
    // itself 12, although it is written first.
    EXPECT_EQ(EntityAt(g, 1), (Groups{{0, "VERTEX"},
                                      {5, "E"},
                                      {100, "AcDbEntity"},
                                      {8, "0"},
                                      {100, "AcDbVertex"},
                                      {100, "AcDb2dVertex"},
                                      {10, "0.0"},
                                      {20, "0.0"}}));
    EXPECT_EQ(EntityAt(g, 4), (Groups{{0, "SEQEND"}, {5, "11"}, {100, "AcDbEntity"}, {8, "0"}}));
    EXPECT_EQ(Value(c, 5), "12"); // after its SEQEND

    const Groups e = EntityAt(g, 5);
    // A width shared by all vertices is written once at the head, and the vertices then leave it
    // out.
    EXPECT_EQ(Value(e, 40), "0.5");
    EXPECT_EQ(Value(e, 41), "0.5");
    for (size_t v = 6; v < 9; ++v)
        EXPECT_FALSE(Has(EntityAt(g, v), 40) || Has(EntityAt(g, v), 41) || Has(EntityAt(g, v), 42));

    const Groups u = EntityAt(g, 10);
    EXPECT_FALSE(Has(u, 40));
    EXPECT_FALSE(Has(u, 41)); // every end width is 0: common, and 0 is not written
    EXPECT_EQ(Value(EntityAt(g, 11), 40), "1.0");
    EXPECT_EQ(Value(EntityAt(g, 12), 40), "2.0");
    // One bulge on the polyline makes each vertex write group 42, even where it is 0, just as
    // differing start widths make each write group 40.
    EXPECT_EQ(Value(EntityAt(g, 11), 42), "0.0");
    EXPECT_EQ(Value(EntityAt(g, 12), 42), "0.3");

    const Groups pf = EntityAt(g, 15);
    EXPECT_EQ(Tail(pf, 4), (Groups{{100, "AcDbPolyFaceMesh"},
                                   {66, "     1"},
                                   {70, "    64"},
                                   {71, "     4"},
                                   {72, "     2"},
                                   {10, "0.0"},
                                   {20, "0.0"},
                                   {30, "0.0"}}));
    // The face bit beside the mesh bit marks a polyface vertex; polygon meshes keep 64.
    EXPECT_EQ(Value(EntityAt(g, 16), 70), "   192");
    // nth = 2 asks for the third marker; the two before it are the general ones for entities and
    // vertices.
    EXPECT_EQ(Value(EntityAt(g, 19), 100, 2), "AcDbPolyFaceMeshVertex");
    const Groups face = EntityAt(g, 21);
    // The second of the two faces. Bit 128 without 64 marks a face record, and its position is not
    // used and stays at 0.
    EXPECT_EQ(Tail(face, 4), (Groups{{100, "AcDbFaceRecord"},
                                     {10, "0.0"},
                                     {20, "0.0"},
                                     {30, "0.0"},
                                     {70, "   128"},
                                     {71, "     1"},
                                     {72, "     3"},
                                     {73, "     4"},
                                     {74, "     0"}}));
    EXPECT_EQ(EntityAt(g, 22)[0], (Group{0, "SEQEND"}));

    const Groups mesh = EntityAt(g, 23);
    // 48 is 16 for a polygon mesh plus 32 for closed in N; 71 and 72 give the size as M = 3 and N
    // = 4.
    EXPECT_EQ(Value(mesh, 70), "    48");
    EXPECT_EQ(Value(mesh, 71), "     3");
    EXPECT_EQ(Value(mesh, 72), "     4");
    for (size_t v = 24; v < 36; ++v) EXPECT_EQ(Value(EntityAt(g, v), 70), "    64");
    EXPECT_EQ(EntityAt(g, 36)[0], (Group{0, "SEQEND"}));
}

// --- Transformations ---

TEST_F(DxfWriterTest, ATransformationMovesTheMainBlockButNotBlockDefinitions)
{
    Tensa::AffineTransformation3d turn;
    turn.RotateZ(kPi / 2);
    Add(new CDxfArc(V3f(1, 0, 0), 1, 0, kPi / 2, V3f(0, 0, 1), 0));
    auto* block = new Block(L"B");
    block->AddEntity(new CDxfText(V3f(3, 4, 0), L"t", 1.0f, 0.0f, 0));
    draw.AddBlock(block);
    auto* text = Add(new CDxfText(V3f(3, 4, 0), L"t", 1.0f, 0.0f, 0));
    (void)text;
    const Groups g = WriteDrawing(1, DxfWriter::AllBlocks, &turn);

    const Groups arc = EntityAt(g, 0);
    // The centre (1, 0) turns to (cos 90, sin 90), where the cosine of pi / 2 in double precision
    // is about 6e-17 and not 0. The value shows that coordinates are written as they come, without
    // rounding small ones away.
    EXPECT_EQ(Value(arc, 10), "6.12323e-017");
    EXPECT_EQ(Value(arc, 20), "1.0");
    EXPECT_FALSE(Has(arc, 210));
    // The angles 0 and 90 each grow by the quarter turn. A turn about z leaves the extrusion at
    // its default, so no 210 is written.
    EXPECT_EQ(Value(arc, 50), "90.0");
    EXPECT_EQ(Value(arc, 51), "180.0");
    // The text in the block keeps its own coordinates; the one in the main
    // block turns with its angle.
    const Groups inBlock = ObjectAt(g, Find(g, {1, "t"}) - 6);
    // BLOCKS comes before ENTITIES, so the first text "t" found is the one in the definition. Six
    // groups precede its contents, hence the step back by 6.
    EXPECT_EQ(Value(inBlock, 10), "3.0");
    EXPECT_FALSE(Has(inBlock, 50));
    const Groups turned = EntityAt(g, 1);
    // A quarter turn takes (x, y) to (-y, x), so (3, 4) becomes (-4, 3).
    EXPECT_EQ(Value(turned, 10), "-4.0");
    EXPECT_EQ(Value(turned, 20), "3.0");
    EXPECT_EQ(Value(turned, 50), "90.0");
}

TEST_F(DxfWriterTest, PlaneObjectsReturnToThePlaneOfTheirNewExtrusion)
{
    // The identity leaves an arc under (0, 0, -1) where it was.
    util::ref_ptr<CDxfArc> under(new CDxfArc(V3f(1, 2, 3), 1, 0.5, 1.0, V3f(0, 0, -1), 0));
    util::ref_ptr<dxfout::EntityObject> out(under->DxfOut());
    auto* arc = static_cast<dxfout::ArcObject*>(out.get());
    // Even the identity takes the arc's centre and angles out to world coordinates and back, so an
    // error in either direction would show here.
    arc->Transform(Tensa::AffineTransformation3d());
    EXPECT_NEAR(arc->m_center.x, 1, 1e-6);
    EXPECT_NEAR(arc->m_center.y, 2, 1e-6);
    EXPECT_NEAR(arc->m_center.z, 3, 1e-6);
    EXPECT_NEAR(arc->m_dStart, 0.5, 1e-9);
    EXPECT_NEAR(arc->m_dEnd, 1.0, 1e-9);

    // A 2D polyline under (0, 0, -1) moved by (1, 2, 3): the arbitrary axes of
    // -z are x' = (-1, 0, 0), y' = (0, 1, 0), so world = (-x, y, -z); the
    // vertex (5, 6) at elevation 7 lies at world (-5, 6, -7), moves to
    // (-4, 8, -4) and returns as (4, 8) at elevation 4.
    const Tensa::Vector2f pts[] = {{5, 6}, {0, 0}};
    util::ref_ptr<CDxfLine> line(new CDxfLine(pts, 2, 7.0f, false, V3f(0, 0, -1), 0));
    line->SetBulge(0, 0.5f);
    util::ref_ptr<dxfout::EntityObject> pout(line->DxfOut());
    auto* poly = dynamic_cast<dxfout::PolylineObject*>(pout.get());
    // Two points with a bulge are expected to go out as a polyline object. The assertion also
    // keeps a null pointer from the lines below.
    ASSERT_NE(poly, nullptr);
    Tensa::AffineTransformation3d move;
    move.SetTranslation(V3d(1, 2, 3));
    poly->Transform(move);
    EXPECT_NEAR(poly->m_vertices[0]->m_point.x, 4, 1e-5);
    EXPECT_NEAR(poly->m_vertices[0]->m_point.y, 8, 1e-5);
    EXPECT_NEAR(poly->m_fElevation, 4, 1e-5);
    // A pure translation must not turn the plane, so this is compared exactly and not within a
    // tolerance.
    EXPECT_EQ(poly->m_extrusion, V3f(0, 0, -1));

    // Under the default extrusion a move along z reaches the elevation too.
    util::ref_ptr<CDxfLine> flat(new CDxfLine(pts, 2, 7.0f, false, V3f(0, 0, 1), 0));
    flat->SetBulge(0, 0.5f);
    util::ref_ptr<dxfout::EntityObject> fout(flat->DxfOut());
    auto* fpoly = static_cast<dxfout::PolylineObject*>(fout.get());
    fpoly->Transform(move);
    // Here plane and world axes agree, so the translation is simply added: x = 5 + 1 = 6,
    // elevation 7 + 3 = 10.
    EXPECT_NEAR(fpoly->m_vertices[0]->m_point.x, 6, 1e-5);
    EXPECT_NEAR(fpoly->m_fElevation, 10, 1e-5);

    // An insert turned a quarter: its rotation follows, its extrusion stays.
    util::ref_ptr<Block> block(new Block(L"B"));
    util::ref_ptr<BlockRef> ref(new BlockRef(block.get(), V3d(1, 0, 0), V3d(0, 0, 1), 0.25, 2, 2, 2));
    util::ref_ptr<dxfout::EntityObject> iout(ref->DxfOut());
    auto* insert = static_cast<dxfout::InsertObject*>(iout.get());
    Tensa::AffineTransformation3d turn;
    turn.RotateZ(kPi / 2);
    insert->Transform(turn);
    // Block rotations are in radians, so the quarter turn adds pi / 2 to the 0.25. The insertion
    // point (1, 0, 0) moves to (0, 1, 0).
    EXPECT_NEAR(insert->m_dRotation, 0.25 + kPi / 2, 1e-12);
    EXPECT_NEAR(insert->m_insertPoint.y, 1, 1e-12);
    EXPECT_FALSE(insert->HasExtrusion());
}

// --- Colour index and extrusion test ---

TEST_F(DxfWriterTest, ColoursGoToTheNearestIndexAndExtrusionsAreTestedPerComponent)
{
    // Changes the fixture's palette further; the destructor puts back the original. These entries
    // no longer follow the rule 0x010000 + i.
    g_LibSettings.m_aColors[20] = 0x102030;
    g_LibSettings.m_aColors[30] = 0x102030; // the same colour twice: the lower index
    g_LibSettings.m_aColors[40] = 0xFFFFFF;
    struct Case {
        int32_t colour;
        int index;
    };
    // -2 and -1 are not colours: they map to 256 and 0, which DXF reads as by layer and by block.
    // 0x102031 is one step of blue from entries 20 and 30 and takes the lower index; 0xFEFFFF is
    // one step of red from entry 40.
    for (const Case& c : std::vector<Case>{
             {-2, 256}, {-1, 0}, {0x102030, 20}, {0x102031, 20}, {0xFEFFFF, 40}, {0x010005, 5}, {0x0100FF, 255}})
        EXPECT_EQ(GetNearestDxfColorIndex(c.colour), c.index) << std::hex << c.colour;

    util::ref_ptr<Block> block(new Block(L"B"));
    // Each component may differ by 1e-5 from (0, 0, 1). The second case is off by that much in all
    // three and still counts as the default, while 2e-5 in a single one does not.
    for (const auto& [normal, differs] : std::vector<std::pair<V3d, bool>>{{V3d(0, 0, 1), false},
                                                                           {V3d(1e-5, -1e-5, 1 - 1e-5), false},
                                                                           {V3d(2e-5, 0, 1), true},
                                                                           {V3d(0, 0, 1 + 2e-5), true},
                                                                           {V3d(0, 0, -1), true}}) {
        util::ref_ptr<BlockRef> ref(new BlockRef(block.get(), V3d(), normal, 0, 1, 1, 1));
        util::ref_ptr<dxfout::EntityObject> out(ref->DxfOut());
        EXPECT_EQ(static_cast<dxfout::InsertObject*>(out.get())->HasExtrusion(), differs)
            << normal.x << " " << normal.y << " " << normal.z;
    }
}

// --- Writing the file, entry points ---

TEST_F(DxfWriterTest, AFileThatCannotBeWrittenLeavesNoTraceAndTheObjectsStay)
{
    fw::ScopedRecordingMessages messages;
    Add(new CDxfLine(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 0, 1), 0));
    DxfWriter writer(1);
    writer.SetDrawing(&draw, 0, nullptr);
    // The folder does not exist, and the writer must fail without creating it.
    EXPECT_FALSE(writer.WriteDXF(m_folder.Wide("missing/out.dxf")));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "missing"));
    EXPECT_EQ(WriteDXFNew(m_folder.Wide("missing/out.dxf"), &draw, 0), 0);
    // A failure is reported by the return value alone; no message may be shown to the user.
    EXPECT_TRUE(messages.service.shown.empty());
    // Another path then works; a second file takes new dictionary and table handles.
    const Groups first = Write(writer, "first.dxf");
    // The line gets E when SetDrawing takes it in, and keeps it in each file this writer produces.
    EXPECT_EQ(Value(EntityAt(first, 0), 5), "E");
    const Groups second = Write(writer, "second.dxf");
    EXPECT_EQ(Value(EntityAt(second, 0), 5), "E");
    // The first file gave F and 10 to the dictionaries and 11 to 19 to the nine tables, so the
    // second goes on at 1A. That also shows that the failed attempts before took no handles.
    EXPECT_EQ(second[Find(second, {2, "OBJECTS"}) + 2], (Group{5, "1A"}));
    // Nothing beside the files written.
    size_t files = 0;
    // Looks at the folder itself and not at its subfolders, and counts regular files alone.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 2u);
}

TEST_F(DxfWriterTest, AFailedWriteKeepsTheOldFileAndReportsFailure)
{
    // A file size limit makes the write fail part way, as a full disc would.
    m_folder.Write("kept.dxf", "old contents");
    // Enough lines to take the file well past the limit of 4096 bytes set below.
    for (int i = 0; i < 50; ++i) Add(new CDxfLine(V3f(0, 0, 0), V3f(float(i), 0, 0), V3f(0, 0, 1), 0));
    DxfWriter writer(1);
    writer.SetDrawing(&draw, 0, nullptr);
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write returns an error instead, which is what the writer has to handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowers the soft limit only. The hard limit stays, so the old value can be set again without
    // special rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = writer.WriteDXF(m_folder.Wide("kept.dxf"));
    // Restored before any check, because the limit applies to the whole process and could also cut
    // off a test log written to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(m_folder.Read("kept.dxf"), "old contents");
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path())) files += entry.is_regular_file();
    // The old file and nothing else: a partly written file must not stay behind under another
    // name.
    EXPECT_EQ(files, 1u);
    // Without the limit the same writer replaces the file.
    EXPECT_TRUE(writer.WriteDXF(m_folder.Wide("kept.dxf")));
    EXPECT_GT(m_folder.Read("kept.dxf").size(), 4096u);
}

TEST_F(DxfWriterTest, EntryPointsWriteWholeDrawingsSelectionsAndSingleLines)
{
    Add(new CDxfLine(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 0, 1), 0));
    Add(new CDxfLine(V3f(0, 0, 0), V3f(2, 0, 0), V3f(0, 0, 1), 0));
    ASSERT_EQ(WriteDXFNew(m_folder.Wide("all.dxf"), &draw, 0), 1);
    const Groups all = Parse(m_folder.Read("all.dxf"));
    EXPECT_EQ(Value(EntityAt(all, 1), 11), "2.0");
    // The entry point takes no release and writes release 14.
    EXPECT_EQ(Value(all, 1), "AC1014");

    // Nothing selected: tables and blocks complete, no entities.
    ASSERT_EQ(SaveSelected(&draw, m_folder.Wide("none.dxf")), 1);
    const Groups none = Parse(m_folder.Read("none.dxf"));
    EXPECT_TRUE(EntityAt(none, 0).empty());
    EXPECT_EQ(Count(none, {0, "BLOCK"}), 2u);
    // The second argument selects the entity on adding, so it is the one of three lines that the
    // next file holds.
    draw.AddEntityImpl(new CDxfLine(V3f(0, 0, 0), V3f(3, 0, 0), V3f(0, 0, 1), 0), true);
    ASSERT_EQ(SaveSelected(&draw, m_folder.Wide("one.dxf")), 1);
    const Groups one = Parse(m_folder.Read("one.dxf"));
    EXPECT_EQ(Value(EntityAt(one, 0), 11), "3.0");
    EXPECT_TRUE(EntityAt(one, 1).empty());

    DxfWriter writer;
    DXFLine(&writer, 1, 2, 3, 4, 5, 6, 0x010007);
    Tensa::AffineTransformation3d move;
    move.SetTranslation(V3d(10, 0, 0));
    // 0xFFFFFFFE is -2 as a signed number, which means by layer, so no group 62 is written.
    DXFLineWithTransform(&writer, move, 1, 2, 3, 4, 5, 6, 0xFFFFFFFEu);
    const Groups lines = Write(writer);
    EXPECT_EQ(EntityAt(lines, 0), (Groups{{0, "LINE"},
                                          {5, "E"},
                                          {100, "AcDbEntity"},
                                          {8, "0"},
                                          {62, "     7"},
                                          {100, "AcDbLine"},
                                          {10, "1.0"},
                                          {20, "2.0"},
                                          {30, "3.0"},
                                          {11, "4.0"},
                                          {21, "5.0"},
                                          {31, "6.0"}}));
    // The translation is applied to the start point: 1 + 10 = 11.
    EXPECT_EQ(Value(EntityAt(lines, 1), 10), "11.0");
    EXPECT_FALSE(Has(EntityAt(lines, 1), 62));
}

// --- Round trips ---

namespace {

// A drawing with one entity of each kind the writer knows, on a layer with a
// name to clean and a linetype of its own.
void FillSample(CDxfDraw& d, bool withSpline = true)
{
    auto* dashed = new Linetype(L"Dashed");
    const double dashes[] = {0.5, -0.25};
    dashed->SetPattern(dashes, 2);
    d.AddLinetype(dashed);
    auto* layer = new Layer(L"Road edge/2");
    layer->SetColor(0x010003);
    d.AddLayer(layer);
    auto* line = new CDxfLine(V3f(1, 2, 3), V3f(4, 5, 6), V3f(0, 0, 1), 0);
    line->SetLayer(layer);
    line->SetLinetype(dashed);
    line->SetColor(0x010005);
    d.AddEntityImpl(line, false);
    const Tensa::Vector2f pts[] = {{0, 0}, {10, 0}, {10, 5}};
    auto* wide = new CDxfLine(pts, 3, 1.5f, false, V3f(0, 0, 1), 0);
    for (size_t i = 0; i < 3; ++i) {
        wide->SetLeftStartWidth(i, 0.25f);
        wide->SetRightStartWidth(i, 0.25f);
        wide->SetLeftEndWidth(i, 0.25f);
        wide->SetRightEndWidth(i, 0.25f);
    }
    // 0.5 and the widths of 0.25 are exact in binary and short in decimal, so they can be compared
    // with == after the round trip.
    wide->SetBulge(1, 0.5f);
    d.AddEntityImpl(wide, false);
    d.AddEntityImpl(new CDxfArc(V3f(1, 0, 0), 2, 0, kPi / 2, V3f(0, 0, 1), 0), false);
    d.AddEntityImpl(new CDxfText(V3f(1, 1, 0), L"Stra\u00DFe \u0416", 2.0f, 0.0f, 0), false);
    const V3f corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}};
    // The corners lie at different heights, and the solid is written as a 3DFACE, as the list of
    // types for ezdxf further down shows.
    d.AddEntityImpl(new CDxfSolid(corners, nullptr, false), false);
    const V3f space[] = {{0, 0, 0}, {1, 1, 1}, {2, 0, 2}};
    d.AddEntityImpl(new DxfPolyline(space, 3, false), false);
    auto* block = new Block(L"Car");
    block->AddEntity(new CDxfLine(V3f(0, 0, 0), V3f(4, 0, 0), V3f(0, 0, 1), 0));
    d.AddBlock(block);
    d.AddEntityImpl(new BlockRef(block, V3d(7, 8, 0), V3d(0, 0, 1), kPi / 4, 2, 2, 1), false);
    if (!withSpline) return;
    const R3POINT control[] = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}};
    const double knots[] = {0, 0, 0, 1, 1, 1};
    d.AddEntityImpl(new DxfSpline(control, 3, sizeof(R3POINT), knots, 2), false);
}

} // namespace

TEST_F(DxfWriterTest, WrittenFilesReadBackAsFarAsTheFormatCarriesThem)
{
    FillSample(draw);
    for (DxfVersion version : {0, 1, 2}) {
        SCOPED_TRACE(version);
        DxfWriter writer(version);
        writer.SetDrawing(&draw, 0, nullptr);
        // Each release overwrites the same file, so the loop also covers replacing an existing
        // one.
        ASSERT_TRUE(writer.WriteDXF(m_folder.Wide("trip.dxf")));
        CDxfDraw back;
        ASSERT_EQ(ReadDXF(m_folder.Wide("trip.dxf"), &back, 0), 1);

        // The file holds the cleaned name, so the layer comes back under that and not as "Road
        // edge/2".
        const std::wstring layerName = version >= 2 ? L"Road_edge_2" : L"ROAD_EDGE_2";
        Layer* layer = back.GetLayer(layerName);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->GetColor(), 0x010003u);
        ASSERT_NE(back.GetLinetype(version >= 2 ? L"Dashed" : L"DASHED"), nullptr);
        EXPECT_EQ(back.GetLinetype(version >= 2 ? L"Dashed" : L"DASHED")->GetPatternLength(), 0.75);

        // A polyline comes back as one entity with its vertices inside, so the count matches the
        // drawing's although the file has many more objects.
        ASSERT_EQ(back.GetNumEntities(), 8u);
        auto* line = dynamic_cast<CDxfLine*>(back.GetEntity(0));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetPoint(1), V3f(4, 5, 6));
        EXPECT_EQ(line->GetLayer(), layer);
        EXPECT_EQ(line->GetColor(), 0x010005u);

        auto* wide = dynamic_cast<CDxfLine*>(back.GetEntity(1));
        ASSERT_NE(wide, nullptr);
        ASSERT_EQ(wide->GetPoints().Size(), 3u);
        // The elevation of 1.5 is written once at the polyline's head and comes back as the z of
        // its points.
        EXPECT_EQ(wide->GetPoint(2), V3f(10, 5, 1.5f));
        // The file has the full width of 0.5, which the reader divides evenly between left and
        // right. Unequal halves would not survive this trip.
        EXPECT_EQ(wide->GetLeftStartWidth(0), 0.25f);
        EXPECT_EQ(wide->GetRightEndWidth(2), 0.25f);
        EXPECT_EQ(wide->GetBulge(1), 0.5f);

        auto* arc = dynamic_cast<CDxfArc*>(back.GetEntity(2));
        ASSERT_NE(arc, nullptr);
        // The angle goes through degrees with ten digits, so it is compared within a tolerance.
        EXPECT_NEAR(arc->GetEndAngle(), kPi / 2, 1e-9);
        auto* text = dynamic_cast<CDxfText*>(back.GetEntity(3));
        ASSERT_NE(text, nullptr);
        // The sharp s travels as a byte of code page 1252 and the Cyrillic letter as an escape;
        // both must come back as they were.
        EXPECT_EQ(text->GetContents(), L"Stra\u00DFe \u0416");
        auto* solid = dynamic_cast<CDxfSolid*>(back.GetEntity(4));
        ASSERT_NE(solid, nullptr);
        EXPECT_EQ(solid->GetPoint(2), V3f(1, 1, 1));
        auto* space = dynamic_cast<CDxfLine*>(back.GetEntity(5));
        ASSERT_NE(space, nullptr);
        EXPECT_FALSE(space->IsPlanar());
        EXPECT_EQ(space->GetPoint(2), V3f(2, 0, 2));
        auto* ref = dynamic_cast<BlockRef*>(back.GetEntity(6));
        ASSERT_NE(ref, nullptr);
        ASSERT_NE(ref->GetBlock(), nullptr);
        EXPECT_EQ(ref->GetBlock()->GetNumEntities(), 1u);
        EXPECT_NEAR(ref->GetRotation(), kPi / 4, 1e-9);
        EXPECT_EQ(ref->GetScaleX(), 2.0);
        if (version > 0) {
            EXPECT_NE(dynamic_cast<DxfSpline*>(back.GetEntity(7)), nullptr);
        } else {
            // Release 12 has no splines: the curve comes back as the 3D polyline through its points.
            auto* curve = dynamic_cast<CDxfLine*>(back.GetEntity(7));
            ASSERT_NE(curve, nullptr);
            EXPECT_FALSE(curve->IsPlanar());
            ASSERT_EQ(curve->GetPoints().Size(), 51u);
            EXPECT_EQ(curve->GetPoint(0), V3f(0, 0, 0));
            // Point 25 of 0 to 50 is the middle of the spline, at u = 1/2.
            EXPECT_EQ(curve->GetPoint(25), V3f(1, 0.5f, 0));
            EXPECT_EQ(curve->GetPoint(50), V3f(2, 0, 0));
        }
    }
}

TEST_F(DxfWriterTest, DebiansDxfLibraryLoadsEveryRelease)
{
    if (!colvex_test::PythonModuleNeeded("ezdxf"))
        GTEST_SKIP() << "python3-ezdxf is not installed: the written files cannot be checked (CI has it)";
    // Loads the file and prints the entity types of the model space and of
    // block CAR in order, what it makes of each mesh, then what the audit
    // found, one line each.
    const std::string script = "import sys, ezdxf\n"
                               "doc = ezdxf.readfile(sys.argv[1])\n"
                               "msp = doc.modelspace()\n"
                               "print('TYPES', ' '.join(e.dxftype() for e in msp))\n"
                               "print('BLOCK', ' '.join(e.dxftype() for e in doc.blocks.get('CAR')))\n"
                               "for e in msp.query('POLYLINE'):\n"
                               "    if e.is_poly_face_mesh: print('POLYFACE', len(list(e.faces())))\n"
                               "    if e.is_polygon_mesh: print('MESH', e.dxf.m_count, e.dxf.n_count)\n"
                               "print('LAYER', doc.layers.get(sys.argv[2]).dxf.name)\n"
                               "for e in doc.audit().errors: print('ERROR', e.message)\n";
    // Written to the test's folder, so it goes away with it; the layer's name is passed in because
    // it differs between releases.
    m_folder.Write("check.py", script);

    // Every entity kind the writer knows, and a spline and an ellipse in a block.
    FillSample(draw);
    const R3POINT control[] = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}};
    const double knots[] = {0, 0, 0, 1, 1, 1};
    const Tensa::Ellipse2f whole(Tensa::Vector2f(10, 0), Tensa::Vector2f(1, 0), Tensa::Vector2f(0, 1), 4, 2);
    Add(new CDxfCircle(V3f(5, 5, 0), 2.5f, V3f(0, 0, 1), 0));
    Add(new CDxfCircle(whole, 0));
    auto* arc = Add(new CDxfArc(V3f(20, 0, 0), 2, 0, kPi / 2, V3f(0, 0, 1), 0));
    const Tensa::Ellipse2f quarter(Tensa::Vector2f(20, 0), Tensa::Vector2f(0, 1), Tensa::Vector2f(-1, 0), 2, 0.5f);
    // With an ellipse set, this arc is no longer written as an ARC: the lists below expect a
    // second ELLIPSE in its place, or a POLYLINE in release 12.
    arc->SetEllipse(&quarter);
    Add(new CDxfPoint(V3f(7, 8, 9), 0.2f, static_cast<CDxfPoint::PointStyle>(0)));
    const V3f corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    Add(new CDxfTrace(corners, V3f(0, 0, 1), 0));
    const V3f points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}};
    const Face faces[] = {{{0, 1, 2, -1}}, {{0, 2, 3, -1}}};
    Add(new DxfPolyline(points, 4, faces, 2));
    V3f grid[12];
    for (int i = 0; i < 12; ++i) grid[i] = V3f(float(i % 4), float(i / 4), 0);
    Add(new DxfPolyline(grid, 3, 4, false, true));
    // The block from FillSample is already in the drawing and used by its insert, so what is added
    // here is written in each release without AllBlocks.
    Block* car = draw.GetBlock(L"Car");
    ASSERT_NE(car, nullptr);
    car->AddEntity(new DxfSpline(control, 3, sizeof(R3POINT), knots, 2));
    car->AddEntity(new CDxfCircle(whole, 0));

    struct Case {
        DxfVersion version;
        const char* layer;
        std::string types;
        std::string block;
    };
    // Release 12 has neither SPLINE nor ELLIPSE: each is a POLYLINE there.
    const Case cases[] = {
        {0, "ROAD_EDGE_2",
         "LINE POLYLINE ARC TEXT 3DFACE POLYLINE INSERT POLYLINE CIRCLE POLYLINE POLYLINE POINT TRACE POLYLINE POLYLINE",
         "LINE POLYLINE POLYLINE"},
        {1, "ROAD_EDGE_2",
         "LINE POLYLINE ARC TEXT 3DFACE POLYLINE INSERT SPLINE CIRCLE ELLIPSE ELLIPSE POINT TRACE POLYLINE POLYLINE",
         "LINE SPLINE ELLIPSE"},
        {2, "Road_edge_2",
         "LINE POLYLINE ARC TEXT 3DFACE POLYLINE INSERT SPLINE CIRCLE ELLIPSE ELLIPSE POINT TRACE POLYLINE POLYLINE",
         "LINE SPLINE ELLIPSE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        DxfWriter writer(c.version);
        writer.SetDrawing(&draw, 0, nullptr);
        ASSERT_TRUE(writer.WriteDXF(m_folder.Wide("lib.dxf")));
        const colvex_test::ToolResult r = colvex_test::RunTool(
            {"/usr/bin/python3", (m_folder / "check.py").string(), (m_folder / "lib.dxf").string(), c.layer});
        // The script ends with an error code if ezdxf cannot load the file or the layer is
        // missing; its output then explains why.
        ASSERT_EQ(r.exitCode, 0) << r.output;
        // The whole output is compared, so a single ERROR line from the audit fails the test. The
        // polyface must have 2 faces and the mesh be 3 by 4.
        EXPECT_EQ(r.output,
                  "TYPES " + c.types + "\nBLOCK " + c.block + "\nPOLYFACE 2\nMESH 3 4\nLAYER " + c.layer + "\n");
    }
}

TEST_F(DxfWriterTest, AFileOfSeveralMegabytesReadsBackWhole)
{
    // Past the writer's own buffer several times: no group is cut or lost at its edges.
    // Coordinates of at most six digits, which the format keeps exactly.
    constexpr int kLines = 30000;
    // Both points follow from i alone, so any line read back can be checked without keeping the
    // originals. x goes up to 999.25, and 1e-7 adds a number written with an exponent.
    auto start = [](int i) { return V3f(float(i % 1000), float(i / 1000), 0); };
    auto end = [](int i) { return V3f(float(i % 1000) + 0.25f, 1e-7f, float(i / 1000)); };
    for (int i = 0; i < kLines; ++i) Add(new CDxfLine(start(i), end(i), V3f(0, 0, 1), 0));
    ASSERT_EQ(WriteDXFNew(m_folder.Wide("big.dxf"), &draw, 0), 1);
    // 3 << 20 is 3145728 bytes, so each of the 30000 lines must take about 105 bytes on average.
    EXPECT_GT(std::filesystem::file_size(m_folder / "big.dxf"), size_t(3) << 20);
    CDxfDraw back;
    ASSERT_EQ(ReadDXF(m_folder.Wide("big.dxf"), &back, 0), 1);
    ASSERT_EQ(back.GetNumEntities(), static_cast<uint64_t>(kLines));
    // The count above shows lost or doubled lines; these samples from the start, the middle and
    // the end show shifted or damaged ones.
    for (int i : {0, 1, kLines / 2, kLines - 1}) {
        auto* line = dynamic_cast<CDxfLine*>(back.GetEntity(static_cast<size_t>(i)));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetPoint(0), start(i));
        EXPECT_EQ(line->GetPoint(1), end(i));
    }
}
