/*
 * Builds small DXF files as lists of group code and value, reads them through ReadDXF or
 * DxfReader, and checks the entities, layers, linetypes and blocks that come out, or the format
 * exception. The helpers nest: entity builders give Groups, Section frames them, File adds the
 * EOF, and the fixture's Read or ReadFails writes the bytes to a temporary folder and reads them
 * back. Reads into the fixture's drawing add to what it already holds, so a test that needs a
 * fresh start declares a CDxfDraw of its own. The colour table in g_LibSettings is global, so the
 * fixture restores it after each test.
 */
#include "zeichna/interchange/DxfReader.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Clock.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/ProgressService.h"
#include "tests/support/Files.h"
#include "tests/support/SteppingClock.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/ColorHelpers.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/entities/BlockRef.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfPolyline.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Zeichna;

namespace {

using Groups = std::vector<std::pair<int, std::string>>;

// A DXF text of the groups, one line each for code and value.
std::string Text(const Groups& groups)
{
    std::string out;
    // Values go out unchanged, so a test can pass malformed numbers, zero bytes or overlong texts.
    // A group such as {0, "LINE"} becomes "0\nLINE\n"; the tests that work with line numbers and
    // cut positions count on these two lines for each group.
    for (const auto& [code, value] : groups) out += std::to_string(code) + "\n" + value + "\n";
    return out;
}

// Closes the section with ENDSEC, and that group 0 also ends the last object of the body. Tests
// that need an unfinished section spell out its groups instead.
Groups Section(const char* name, const Groups& body)
{
    Groups g{{0, "SECTION"}, {2, name}};
    g.insert(g.end(), body.begin(), body.end());
    g.push_back({0, "ENDSEC"});
    return g;
}

// The left side is taken by value, so the caller's list stays as it was and sums can be chained.
// Growing a list with it in a loop copies the list on each round, which is why the loops of
// thousands of entities use insert.
Groups operator+(Groups a, const Groups& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string File(const Groups& body)
{
    return Text(body + Groups{{0, "EOF"}});
}
std::string Entities(const Groups& body)
{
    return File(Section("ENTITIES", body));
}

// Googletest builds a new fixture for each test, so the folder and the drawing start empty of
// earlier tests. The table is filled in the constructor's body and therefore after draw has been
// constructed.
class DxfReaderTest : public ::testing::Test {
protected:
    // A colour table where every index has a colour of its own.
    DxfReaderTest()
    {
        // The old table is kept because g_LibSettings outlives the test. m_savedColors must have
        // room for at least as many entries as m_aColors.
        std::copy(std::begin(g_LibSettings.m_aColors), std::end(g_LibSettings.m_aColors), std::begin(m_savedColors));
        // Index 7 becomes 0x010007, for example. With no two indices alike, a comparison with
        // GetColormod(3) cannot pass by chance on another index's colour.
        for (size_t i = 0; i < std::size(g_LibSettings.m_aColors); ++i)
            g_LibSettings.m_aColors[i] = static_cast<COLORREF>(0x010000 + i);
    }
    ~DxfReaderTest() override
    {
        std::copy(std::begin(m_savedColors), std::end(m_savedColors), std::begin(g_LibSettings.m_aColors));
    }

    // Reads the bytes as "name" into the drawing.
    void Read(const std::string& bytes, uint32_t flags = 0, const char* name = "plan.dxf")
    {
        m_folder.Write(name, bytes);
        // A failed ASSERT leaves this helper and not the test that called it, so tests still check
        // a pointer or a count before they use an entity.
        ASSERT_EQ(ReadDXF(m_folder.Wide(name), &draw, flags), 1);
    }
    // The index counts all entities of the drawing, not those of type T. Nth<CDxfArc>(2) is the
    // third entity if that is an arc, and null if it is something else or the drawing is shorter.
    template <class T>
    T* Nth(size_t i) const
    {
        return i < draw.GetNumEntities() ? dynamic_cast<T*>(draw.GetEntity(i)) : nullptr;
    }
    template <class T>
    size_t Count() const
    {
        size_t n = 0;
        // The comparison adds 1 for an entity of type T, or of a type derived from it, and 0 for
        // others.
        for (size_t i = 0; i < draw.GetNumEntities(); ++i) n += dynamic_cast<T*>(draw.GetEntity(i)) != nullptr;
        return n;
    }
    // The message of the format exception, or empty when none came.
    std::wstring ReadFails(const std::string& bytes, uint32_t flags = 0)
    {
        m_folder.Write("bad.dxf", bytes);
        // The counts are taken before the read and compared after it, so a refused file must leave
        // nothing behind in the drawing. They are compared too when no exception came, so this
        // helper suits files that are expected to fail.
        const auto entities = draw.GetNumEntities(), layers = draw.GetNumLayers(), linetypes = draw.GetNumLinetypes(),
                   blocks = draw.GetNumBlocks();
        std::wstring message;
        try {
            // Only DxfFormatException is caught. Any other exception passes through and fails the
            // test.
            ReadDXF(m_folder.Wide("bad.dxf"), &draw, flags);
        } catch (const DxfFormatException& e) {
            message = e.GetMessage();
            EXPECT_TRUE(e.IsKindOf(Tavlin::Exception::GetThisClass()));
        }
        EXPECT_EQ(draw.GetNumEntities(), entities);
        EXPECT_EQ(draw.GetNumLayers(), layers);
        EXPECT_EQ(draw.GetNumLinetypes(), linetypes);
        EXPECT_EQ(draw.GetNumBlocks(), blocks);
        return message;
    }

    // Members are constructed in the order they are declared: the folder, the path inside it, the
    // environment variable that points there, and last the drawing. Moving m_dir above m_folder
    // would use the folder before it exists.
    COLORREF m_savedColors[256];
    test_support::TempFolder m_folder;
    std::filesystem::path m_dir = m_folder / "config";
    test_support::ScopedEnv m_configDir{"COLVEX_CONFIG_DIR", m_dir.c_str()};
    CDxfDraw draw;
};

// A line along the x axis with y at 0. std::to_string writes six decimals, so 1 goes into the file
// as "1.000000".
Groups Line(float x0, float x1, const char* layer = "0")
{
    return {{0, "LINE"}, {8, layer}, {10, std::to_string(x0)}, {20, "0"}, {11, std::to_string(x1)}, {21, "0"}};
}

Groups TextEntity(const std::string& value)
{
    return {{0, "TEXT"}, {8, "0"}, {40, "1"}, {1, value}};
}

const std::wstring& FirstText(const CDxfDraw& d)
{
    // Gives the returned reference something to refer to when the drawing holds no text, so a
    // missing text compares as empty instead of crashing the test.
    static const std::wstring none;
    for (size_t i = 0; i < d.GetNumEntities(); ++i)
        if (auto* t = dynamic_cast<CDxfText*>(d.GetEntity(i))) return t->GetContents();
    return none;
}

} // namespace

// --- Progress and Cancel ---

TEST_F(DxfReaderTest, ALongReadShowsItsProgressAndCancelLeavesTheDrawingAsItWas)
{
    // One entity is there beforehand, so the cancelled read must keep existing content and not
    // merely leave an empty drawing empty.
    Read(Entities(Line(0, 1)));
    Groups body;
    for (int i = 0; i < 20000; ++i) {
        // The layer "NEW" is not in the drawing yet. If a cancelled read left its layer behind,
        // the layer count below would show it.
        const Groups line = Line(float(i), float(i + 1), "NEW");
        body.insert(body.end(), line.begin(), line.end());
    }
    m_folder.Write("big.dxf", Entities(body));
    // Held by pointer so that it can be ended before the test does: both long reads run under this
    // clock, and the short read at the end runs after reset() has removed it.
    auto clock = std::make_unique<test_support::ScopedSteppingClock>();
    const auto entities = draw.GetNumEntities(), layers = draw.GetNumLayers();
    {
        fw::ScopedRecordingProgress progress;
        // Must be set before the read starts, because the recording service answers with a cancel
        // while ReadDXF runs.
        progress.service.cancelAt = 1;
        fw::ScopedRecordingMessages messages;
        // A cancelled read also returns 1, the same as a finished one, and shows no message. The
        // caller can't tell the two apart by the return value.
        EXPECT_EQ(ReadDXF(m_folder.Wide("big.dxf"), &draw, 0), 1);
        ASSERT_EQ(progress.service.windows.size(), 1u);
        EXPECT_EQ(progress.service.windows[0].captions[0], L"big.dxf");
        // The last position stays below 100, which shows that the read stopped early and did not
        // run to the end before it dropped its result.
        EXPECT_LT(progress.service.windows[0].positions.back(), 100);
        EXPECT_TRUE(progress.service.windows[0].destroyed);
        EXPECT_TRUE(messages.service.shown.empty());
    }
    EXPECT_EQ(draw.GetNumEntities(), entities);
    EXPECT_EQ(draw.GetNumLayers(), layers);
    {
        // The same file again without a cancel. The recorder of the first run ended with its
        // block, so the windows counted here belong to this read alone.
        fw::ScopedRecordingProgress progress;
        EXPECT_EQ(ReadDXF(m_folder.Wide("big.dxf"), &draw, 0), 1);
        ASSERT_EQ(progress.service.windows.size(), 1u);
        const std::vector<int>& positions = progress.service.windows[0].positions;
        EXPECT_GE(positions.size(), 4u); // a few updates, not one for each stretch
        // Positions may repeat but must not go back.
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
        EXPECT_GE(positions.back(), 75);
        EXPECT_TRUE(progress.service.windows[0].destroyed);
    }
    clock.reset();
    // Checks the second read in full: all 20000 lines arrived on top of the entities counted
    // before the cancelled one.
    EXPECT_EQ(draw.GetNumEntities(), entities + 20000);
    // A short read shows no window at all.
    fw::ScopedRecordingProgress progress;
    Read(Entities(Line(0, 1)));
    EXPECT_TRUE(progress.service.windows.empty());
}

// --- Lines, numbers and the end of the file ---

TEST_F(DxfReaderTest, NumbersAndLinesAreReadAsTheFileFormatHasThem)
{
    // Blanks around a number, an exponent followed by ".0", a value beyond
    // single precision, a code with leading blanks.
    Read(Text(Section("ENTITIES", {{0, "LINE"}, {10, "  12  "}, {20, "1e5.0"}, {11, "1e40"}, {21, "-1e40"}})) +
         " 0\nEOF\n");
    // The file ends in " 0" and "EOF", so the code with a leading blank must be read as 0 for the
    // end to be seen.
    auto* line = Nth<CDxfLine>(0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetPoint(0).x, 12.0f);
    // "1e5.0" is 1e5 with a superfluous ".0" behind the exponent, and that tail is passed over.
    // Other trailing characters, such as the "x" in "7x", are refused in
    // DamagedFilesThrowOrDropWhatTheyCut.
    EXPECT_EQ(line->GetPoint(0).y, 100000.0f);
    // 1e40 fits a double but not a float, whose largest value is about 3.4e38, so a coordinate is
    // clamped to FLT_MAX with its sign kept. A number beyond the double range is refused instead,
    // as NumbersThatAreNotFiniteAreRefused checks.
    EXPECT_EQ(line->GetPoint(1).x, FLT_MAX);
    EXPECT_EQ(line->GetPoint(1).y, -FLT_MAX);
}

// What follows a zero byte on a line is ignored, and the next line is still read as the next
// group. This holds for numbers and for texts.
TEST_F(DxfReaderTest, AZeroByteEndsTheValueOfItsLine)
{
    using namespace std::string_literals;
    // Zero bytes inside the read buffer, one after the other, and one in a
    // line that the buffer's 64 KiB boundary cuts in two.
    const std::string head = "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n";
    // head is 31 bytes long, so before is 65536 - 31 - 2 = 65503. Padding, head and "12" then fill
    // 64 KiB exactly, and the zero byte is the first byte after the boundary. Changing head moves
    // nothing, as the padding is computed from its size.
    const size_t before = 65536 - head.size() - 2; // the boundary falls after "12"
    std::string pad;
    while (before - pad.size() > 210) pad += "999\n" + std::string(100, 'p') + "\n";
    // The loop adds 105 bytes a round and stops with 106 to 210 bytes to go, here 193. The last
    // group takes 5 bytes for "999", its line ends and the rest in filler, 188 characters, so the
    // subtraction cannot go below zero.
    pad += "999\n" + std::string(before - pad.size() - 5, 'p') + "\n";
    ASSERT_EQ(pad.size(), before);
    // The s suffix is needed here: it builds the string with its full length, while a plain
    // literal would be cut at the zero byte before it reached the file.
    Read(pad + head + "12\0zz\n20\n4\n"s +
         Text({{0, "LINE"},
               {10, "7\0junk"s},
               {20, "8"},
               {11, "9\0a"s},
               {21, "10"},
               {0, "TEXT"},
               {40, "1"},
               {1, "ab\0cd"s},
               {0, "ENDSEC"},
               {0, "EOF"}}));
    ASSERT_EQ(Count<CDxfLine>(), 2u);
    EXPECT_EQ(Nth<CDxfLine>(0)->GetPoint(0).x, 12.0f);
    EXPECT_EQ(Nth<CDxfLine>(0)->GetPoint(0).y, 4.0f);
    EXPECT_EQ(Nth<CDxfLine>(1)->GetPoint(0).x, 7.0f);
    EXPECT_EQ(Nth<CDxfLine>(1)->GetPoint(0).y, 8.0f);
    EXPECT_EQ(Nth<CDxfLine>(1)->GetPoint(1).x, 9.0f);
    EXPECT_EQ(Nth<CDxfLine>(1)->GetPoint(1).y, 10.0f);
    EXPECT_EQ(FirstText(draw), L"ab");
}

// A line keeps at most 2048 characters and the rest of it is dropped, not taken for the next line;
// otherwise the groups after it would fall out of step. The group 0 with "eof" counts as an
// unknown object that is passed over, so the line after it is still read.
TEST_F(DxfReaderTest, LongLinesAreCutAndLowerCaseEofIsNoEnd)
{
    const std::string long3000(3000, 'a');
    const std::string exact2047(2047, 'b');
    Read(Text(Section("ENTITIES",
                      TextEntity(long3000) + TextEntity(exact2047) + Groups{{0, "eof"}, {8, "x"}} + Line(0, 1))) +
         "0\nEOF\n");
    ASSERT_EQ(Count<CDxfText>(), 2u);
    EXPECT_EQ(Nth<CDxfText>(0)->GetContents(), std::wstring(2048, L'a'));
    EXPECT_EQ(Nth<CDxfText>(1)->GetContents(), std::wstring(2047, L'b'));
    EXPECT_EQ(Count<CDxfLine>(), 1u);
}

// An object is complete once the next group 0 of its section follows. EOF does not count as such
// an end, so an entity directly before it is lost, while whatever was finished earlier stays.
TEST_F(DxfReaderTest, TheEndOfTheFileDropsOnlyTheObjectItCuts)
{
    // EOF right after the last entity loses it; a file cut inside a
    // table entry keeps what came before.
    Read(Text(Section("ENTITIES", Line(0, 1)) + Groups{{0, "SECTION"}, {2, "ENTITIES"}} + Line(2, 3)) + "0\nEOF\n");
    EXPECT_EQ(draw.GetNumEntities(), 1u);

    CDxfDraw before;
    const auto layers = draw.GetNumLayers();
    // This file has no EOF and stops inside the layer entry "CUT". The line of its finished
    // section raises the count from 1 to 2, since the drawing still holds the line of the first
    // read, and no layer is added.
    Read(Text(Section("ENTITIES", Line(5, 6)) +
              Groups{{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "CUT"}}));
    EXPECT_EQ(draw.GetNumEntities(), 2u);
    EXPECT_EQ(draw.GetNumLayers(), layers);
}

TEST_F(DxfReaderTest, ABadNumberNamesItsLineAndChangesNothing)
{
    Read(Entities(Line(0, 1)));
    // 28 groups before the bad code put it on line 57.
    Groups body{{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}};
    while (body.size() < 28) body.push_back({10, "1"});
    const std::string bytes = Text(body) + "1x0\n5\n";
    const std::wstring message = ReadFails(bytes);
    EXPECT_NE(message.find(L"57"), std::wstring::npos) << std::string(message.begin(), message.end());
}

// Numbers beyond the double range and the texts of NaN and infinity are
// refused in every kind of field, whole-number fields as much as reals.
TEST_F(DxfReaderTest, NumbersThatAreNotFiniteAreRefused)
{
    // Makes one file for each kind of field with v in that place, along with the field's name for
    // the failure trace. The rest of an entity may be incomplete, such as the INSERT of a block
    // that is not defined, because the number must be refused as it is read and not when it is
    // used.
    const auto cases = [](const std::string& v) -> std::vector<std::pair<const char*, std::string>> {
        return {
            {"line point", Entities({{0, "LINE"}, {10, v}, {20, "0"}, {11, "1"}})},
            {"line end", Entities({{0, "LINE"}, {10, "0"}, {21, v}})},
            {"thickness", Entities({{0, "LINE"}, {39, v}})},
            {"circle radius", Entities({{0, "CIRCLE"}, {10, "0"}, {40, v}})},
            {"arc angle", Entities({{0, "ARC"}, {40, "1"}, {50, v}})},
            {"extrusion", Entities({{0, "CIRCLE"}, {40, "1"}, {230, v}})},
            {"vertex", Entities({{0, "POLYLINE"}, {66, "1"}, {0, "VERTEX"}, {10, v}, {0, "SEQEND"}})},
            {"bulge", Entities({{0, "LWPOLYLINE"}, {90, "2"}, {10, "0"}, {20, "0"}, {42, v}, {10, "1"}})},
            {"spline knot", Entities({{0, "SPLINE"}, {71, "3"}, {72, "1"}, {40, v}})},
            {"text height", Entities({{0, "TEXT"}, {40, v}, {1, "a"}})},
            {"insert scale", Entities({{0, "INSERT"}, {2, "B"}, {41, v}})},
            {"linetype dash",
             File(Section("TABLES", {{0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "D"}, {73, "1"}, {49, v}}))},
            {"block base", File(Section("BLOCKS", {{0, "BLOCK"}, {2, "B"}, {10, v}, {0, "ENDBLK"}}))},
        };
    };
    // Each of the 8 texts goes through 13 fields, 104 reads in all. 1e309 lies just past the
    // largest double, about 1.8e308, so it tests the limit more closely than 1e999.
    for (const char* v : {"nan", "NaN", "inf", "-inf", "infinity", "1e999", "-1e999", "1e309"}) {
        for (const auto& [field, bytes] : cases(v)) {
            SCOPED_TRACE(std::string(field) + " " + v);
            EXPECT_FALSE(ReadFails(bytes).empty());
        }
    }
    // The smallest numbers still read; they are finite.
    Read(Entities({{0, "LINE"}, {10, "1e-999"}, {20, "0"}, {11, "1"}}));
    ASSERT_NE(Nth<CDxfLine>(0), nullptr);
    // 1e-999 is too small for a double and becomes 0. Underflow must therefore be told apart from
    // overflow, which is refused.
    EXPECT_EQ(Nth<CDxfLine>(0)->GetPoint(0).x, 0.0f);
}

// Two outcomes are kept apart here: a group that is there but malformed throws and adds nothing,
// while a file that simply stops is read as far as its objects are complete.
TEST_F(DxfReaderTest, DamagedFilesThrowOrDropWhatTheyCut)
{
    // Numbers that do not parse, in every kind of place.
    const std::vector<std::string> bad = {
        Entities({{0, "LINE"}, {10, ""}}),
        Entities({{0, "LINE"}, {62, "7x"}}),
        Entities({{0, "ARC"}, {50, "ninety"}}),
        Entities({{0, "POLYLINE"}, {70, "16"}, {0, "VERTEX"}, {10, "--1"}}),
        Entities({{0, "SPLINE"}, {71, "3.5"}}),
        Entities({{0, "INSERT"}, {41, "1,5"}}),
        Entities({{0, "MTEXT"}, {44, "x"}}),
        File(Section("TABLES", {{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "A"}, {62, "red"}})),
        File(Section("TABLES", {{0, "TABLE"}, {2, "BLOCK_RECORD"}, {0, "BLOCK_RECORD"}, {5, "XYZ"}})),
        Text({{0, "SECTION"}}) + "not a code\n",
        Entities(Line(0, 1)).substr(0, 10) + "\nx\n",
    };
    // The cases cover an empty number, trailing letters, a fraction in a whole-number field, a
    // decimal comma, a handle that is not hexadecimal and lines that are no group code. The last
    // case cuts the file after "SECTION", where a blank line and an "x" follow.
    for (size_t i = 0; i < bad.size(); ++i) EXPECT_FALSE(ReadFails(bad[i]).empty()) << "case " << i;

    // Cut files: whatever was complete is kept, nothing else.
    const std::string whole = Entities(Line(0, 1) + Line(2, 3));
    uint64_t last = 0;
    // Cuts the same file after every byte, from empty to whole, so a cut falls inside codes,
    // inside values and between the lines of a group.
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        CDxfDraw d;
        m_folder.Write("cut.dxf", whole.substr(0, cut));
        // Nothing catches an exception here, so a cut that throws fails the test. The end of the
        // file inside a group is no format error.
        ReadDXF(m_folder.Wide("cut.dxf"), &d, 0);
        // A longer piece of the file must not give fewer entities than a shorter one.
        EXPECT_GE(d.GetNumEntities(), last) << cut;
        EXPECT_LE(d.GetNumEntities(), 2u) << cut;
        last = d.GetNumEntities();
        // The second line exists only once a group after it ends it.
        if (cut < whole.find("ENDSEC") - 2) {
            EXPECT_LE(last, 1u) << cut;
        }
    }
    EXPECT_EQ(last, 2u);
    // A missing file changes nothing.
    EXPECT_EQ(ReadDXF(m_folder.Wide("none.dxf"), &draw, 0), 1);
    EXPECT_EQ(draw.GetNumEntities(), 0u);
}

// --- Texts and code pages ---

TEST_F(DxfReaderTest, TextsAreDecodedWithEscapesAndCodePages)
{
    // The name is in lower case on purpose: the code page must be recognised whatever the case, or
    // 0xDF would not become U+042F in the cases below.
    const Groups header1251 = Section("HEADER", {{9, "$DWGCODEPAGE"}, {3, "ansi_1251"}});
    // Writes version and code page in either order, because the rule that the version overrides
    // the code page must hold whichever variable comes first in the header.
    auto release = [](const char* version, bool pageFirst) {
        const Groups acadver = {{9, "$ACADVER"}, {1, version}};
        const Groups page = {{9, "$DWGCODEPAGE"}, {3, "ANSI_1251"}};
        return Section("HEADER", pageFirst ? page + acadver : acadver + page);
    };
    // The header goes before the entities, value is the raw byte string of the text, and expected
    // is the decoded result. The UTF-8 literal is split before its "e" because a \x escape takes
    // in all hexadecimal digits that follow. The case with U+1F600 expects it in one wchar_t,
    // which needs a 32-bit type as on Linux.
    struct Case {
        Groups header;
        std::string value;
        std::wstring expected;
    } cases[] = {
        {{}, "Stra\\U+00DFe", L"Stra\u00DFe"},
        {header1251, "\\U+00DF", L"\u00DF"},
        {{}, "\xDF", L"\u00DF"},
        {header1251, "\xDF", L"\u042F"},
        {Section("HEADER", {{9, "$DWGCODEPAGE"}, {3, "ANSI_1250"}}), "\xDF", L"\u00DF"},
        // From release 2007 (AC1021) on texts are UTF-8 whatever the code page; escapes still count.
        {release("AC1018", false), "\xDF", L"\u042F"},
        {release("AC1021", false),
         "Stra\xC3\x9F"
         "e",
         L"Stra\u00DFe"},
        {release("AC1032", true), "\xC3\x9F\\U+0416", L"\u00DF\u0416"},
        // An escaped surrogate pair is one character; a half alone is none.
        {{}, "\\U+D83D\\U+DE00!", std::wstring(1, static_cast<wchar_t>(0x1F600)) + L"!"},
        {{}, "\\U+D83Dx", L"\uFFFDx"},
        // Too short to be an escape.
        {{}, "\\U+00D", L"\\U+00D"},
    };
    for (const Case& c : cases) {
        // A drawing for each case, since FirstText returns the first text it finds and would
        // otherwise see that of the first case every time.
        CDxfDraw d;
        m_folder.Write("t.dxf", File(c.header + Section("ENTITIES", TextEntity(c.value))));
        ReadDXF(m_folder.Wide("t.dxf"), &d, 0);
        EXPECT_EQ(FirstText(d), c.expected) << c.value;
    }
}

// "second line" stands where a group code is due. After a text value such a line is taken as the
// rest of that text and joined without a blank, while after a number it is a format error. The
// group 10 behind it shows that codes and values are in step again.
TEST_F(DxfReaderTest, ATextBrokenOverLinesKeepsBothParts)
{
    Read("0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\nfirst line\nsecond line\n10\n3\n0\nENDSEC\n0\nEOF\n");
    auto* text = Nth<CDxfText>(0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetContents(), L"first linesecond line");
    EXPECT_EQ(text->GetPosition().x, 3.0f);
}

// With alignment codes the text sits at its second point (11), without them at its first (10). The
// result packs both codes: group 73 in the upper four bits and the horizontal place in the lower
// four.
TEST_F(DxfReaderTest, TextAlignmentPicksItsPoint)
{
    Read(Entities({{0, "TEXT"},
                   {10, "1"},
                   {11, "5"},
                   {72, "1"},
                   {73, "0"},
                   {1, "a"},
                   {0, "TEXT"},
                   {10, "1"},
                   {11, "5"},
                   {1, "b"},
                   {0, "TEXT"},
                   {10, "1"},
                   {11, "5"},
                   {72, "4"},
                   {73, "3"},
                   {1, "c"}}));
    ASSERT_EQ(Count<CDxfText>(), 3u);
    EXPECT_EQ(Nth<CDxfText>(0)->GetPosition().x, 5.0f);
    EXPECT_EQ(Nth<CDxfText>(0)->GetAlignment(), 0x01);
    EXPECT_EQ(Nth<CDxfText>(1)->GetPosition().x, 1.0f);
    EXPECT_EQ(Nth<CDxfText>(1)->GetAlignment(), 0x00);
    // Group 73 is 3 and gives the 0x30. Group 72 is 4, which is stored as 1 and not as 4.
    EXPECT_EQ(Nth<CDxfText>(2)->GetAlignment(), 0x31);
}

// One MTEXT becomes several CDxfText entities: a new piece starts at a line break and wherever
// height or colour changes, because each entity carries just one of each.
TEST_F(DxfReaderTest, MTextIsSplitAtItsCodes)
{
    Read(Entities({{0, "MTEXT"}, {10, "10"}, {20, "20"}, {40, "2"}, {44, "1"}, {71, "1"}, {1, "one\\Ptwo"}}));
    ASSERT_EQ(Count<CDxfText>(), 2u);
    EXPECT_EQ(Nth<CDxfText>(0)->GetContents(), L"one");
    EXPECT_EQ(Nth<CDxfText>(0)->GetPosition().y, 20.0f);
    EXPECT_EQ(Nth<CDxfText>(1)->GetContents(), L"two");
    // The second line lies lower by height times spacing times 1.66, here 2 * 1 * 1.66 = 3.32, so
    // y is about 16.68. The tolerance allows for the rounding to float.
    EXPECT_NEAR(Nth<CDxfText>(1)->GetPosition().y, 20.0 - 2 * 1.66, 1e-5);
    EXPECT_EQ(Nth<CDxfText>(1)->GetPosition().x, 10.0f);
    EXPECT_EQ(Nth<CDxfText>(1)->GetAlignment(), 0x30);

    CDxfDraw d;
    m_folder.Write(
        "m.dxf",
        Entities({{0, "MTEXT"}, {40, "1"}, {50, "90"}, {1, "{\\H2x;big}small\\A0;\\C1;\\S1/2;\\fArial|b1;\\Lx\\~y"}}));
    ReadDXF(m_folder.Wide("m.dxf"), &d, 0);
    ASSERT_EQ(d.GetNumEntities(), 3u);
    auto* big = dynamic_cast<CDxfText*>(d.GetEntity(0));
    auto* small = dynamic_cast<CDxfText*>(d.GetEntity(1));
    auto* rest = dynamic_cast<CDxfText*>(d.GetEntity(2));
    ASSERT_TRUE(big && small && rest);
    EXPECT_EQ(big->GetContents(), L"big");
    // \H2x; doubles the height of 1 and holds only inside its braces, so "small" is back at 1.
    EXPECT_EQ(big->GetHeight(), 2.0f);
    EXPECT_EQ(small->GetContents(), L"small");
    EXPECT_EQ(small->GetHeight(), 1.0f);
    // The piece starts where "big" ends. No group 10 is given, so the row begins at 0 and the
    // offset is just the width of "big".
    EXPECT_FLOAT_EQ(small->GetPosition().x, big->GetWidth());
    // \S1/2; leaves its text "1/2", \~ becomes a blank, and the font, underline and alignment
    // codes leave no characters. None of them starts a piece; only the colour change by \C1; does.
    EXPECT_EQ(rest->GetContents(), L"1/2x y");
    EXPECT_EQ(rest->GetAlignment(), 0x30);
    EXPECT_EQ(rest->GetColor(), GetColormod(1));
}

// --- Tables ---

TEST_F(DxfReaderTest, LayersAndLinetypesFollowTheirEntries)
{
    // The entries hold the special cases: a pattern for CONTINUOUS, a negative colour, colour 0,
    // an unknown linetype, a second entry for OFF3 in other case, and a colour for layer "0".
    const Groups tables =
        Section("TABLES", {{0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "DASH"},       {3, "- -"},   {73, "2"},
                           {49, "1.5"},  {49, "-0.5"}, {0, "LTYPE"}, {2, "CONTINUOUS"}, {49, "9"},    {0, "ENDTAB"},
                           {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "OFF3"},       {62, "-3"},   {6, "DASH"},
                           {0, "LAYER"}, {2, "ZERO"},  {62, "0"},    {6, "NOWHERE"},    {0, "LAYER"}, {2, "off3"},
                           {62, "5"},    {0, "LAYER"}, {2, "0"},     {62, "1"},         {0, "ENDTAB"}});
    Read(File(tables + Section("ENTITIES", Line(0, 1, "OFF3") + Groups{{6, "NOWHERE"}} + Line(1, 2, "MISSING"))));
    Layer* off = draw.GetLayer(L"OFF3");
    ASSERT_NE(off, nullptr);
    // Colour -3 means colour 3 on a layer that is switched off. The later entry "off3" with colour
    // 5 changes nothing: names are compared without regard to case, and the first entry wins.
    EXPECT_TRUE(off->IsOff());
    EXPECT_EQ(off->GetColor(), GetColormod(3));
    ASSERT_NE(off->GetLinetype(), nullptr);
    EXPECT_EQ(off->GetLinetype()->GetName(), L"DASH");
    EXPECT_EQ(off->GetLinetype()->GetPattern().Size(), 2u);
    Layer* zero = draw.GetLayer(L"ZERO");
    ASSERT_NE(zero, nullptr);
    // Colour 0 is no colour for a layer and is read as 7. The linetype "NOWHERE" has no entry, so
    // the layer falls back to the default linetype.
    EXPECT_EQ(zero->GetColor(), GetColormod(7));
    EXPECT_EQ(zero->GetLinetype(), draw.GetDefaultLinetype());
    // The drawing's own layer and linetype are not changed by the file: the colour 1 given for "0"
    // and the dash given for CONTINUOUS are both passed over.
    EXPECT_NE(draw.GetDefaultLayer()->GetColor(), GetColormod(1));
    EXPECT_TRUE(draw.GetDefaultLinetype()->GetPattern().Empty());

    ASSERT_EQ(draw.GetNumEntities(), 2u);
    EXPECT_EQ(draw.GetEntity(0)->GetLayer(), off);
    // On an entity an unknown linetype falls back to that of the layer, not to the default one as
    // it does on a layer.
    EXPECT_EQ(draw.GetEntity(0)->GetLinetype(), draw.GetByLayerLinetype());
    // A layer without an entry is made on first use: colour 7, continuous.
    Layer* missing = draw.GetLayer(L"MISSING");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(draw.GetEntity(1)->GetLayer(), missing);
    EXPECT_EQ(missing->GetColor(), GetColormod(7));
    EXPECT_EQ(missing->GetLinetype(), draw.GetDefaultLinetype());
    EXPECT_FALSE(missing->IsOff());
}

// The file uses the layer before the table that defines it. The first line creates LATE with
// colour 7, so the entry with colour 4 comes too late, and "late" in the last section finds the
// same layer.
TEST_F(DxfReaderTest, ALayerMadeOnFirstUseWinsOverALaterEntry)
{
    const Groups layer =
        Section("TABLES", {{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "LATE"}, {62, "4"}, {0, "ENDTAB"}});
    Read(File(Section("ENTITIES", Line(0, 1, "LATE")) + layer + Section("ENTITIES", Line(1, 2, "late"))));
    ASSERT_EQ(draw.GetNumEntities(), 2u);
    Layer* late = draw.GetLayer(L"LATE");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(draw.GetEntity(0)->GetLayer(), late);
    EXPECT_EQ(draw.GetEntity(1)->GetLayer(), late);
    EXPECT_EQ(late->GetColor(), GetColormod(7));
}

// --- Polylines and meshes ---

namespace {

// Builds a grid of m times n points. Flag 16 marks the mesh, 1 closes it in the m direction and 32
// in the n direction, so 49 is closed both ways. Colour 256 stands for the colour of the layer.
Groups Mesh(int m, int n, int flags, int color = 256)
{
    Groups g{{0, "POLYLINE"},
             {62, std::to_string(color)},
             {70, std::to_string(flags)},
             {71, std::to_string(m)},
             {72, std::to_string(n)}};
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j)
            g = g + Groups{{0, "VERTEX"}, {10, std::to_string(i)}, {20, std::to_string(j)}, {30, "0"}, {70, "64"}};
    return g + Groups{{0, "SEQEND"}};
}

// Writes the points first (flag 192), then the faces (flag 128) that name them by number in groups
// 71 to 74, so a face may have at most four corners. Numbers start at 1, and a negative one hides
// the edge that starts at that corner. The default four points are the corners of a unit square.
Groups Polyface(const std::vector<std::vector<int>>& faces, int points = 4)
{
    Groups g{{0, "POLYLINE"}, {70, "64"}};
    for (int i = 0; i < points; ++i)
        g = g + Groups{{0, "VERTEX"}, {10, std::to_string(i % 2)}, {20, std::to_string(i / 2)}, {70, "192"}};
    for (const auto& f : faces) {
        g = g + Groups{{0, "VERTEX"}, {70, "128"}};
        for (size_t k = 0; k < f.size(); ++k) g.push_back({71 + static_cast<int>(k), std::to_string(f[k])});
    }
    return g + Groups{{0, "SEQEND"}};
}

} // namespace

// A 3 by 4 grid closed both ways has 3 * 4 = 12 faces, an open one 2 * 3 = 6. A grid whose size
// does not match its points is dropped whole, while a polyface loses just the faces with a bad
// point number and is dropped when none is left.
TEST_F(DxfReaderTest, MeshesBecomeFacesOrOneMesh)
{
    struct Case {
        Groups body;
        uint32_t flags;
        size_t solids;
        size_t meshes;
    } cases[] = {
        {Mesh(3, 4, 49), DxfReader::MeshesAsFaces, 12, 0},
        {Mesh(3, 4, 16), DxfReader::MeshesAsFaces, 6, 0},
        {Mesh(3, 4, 49), 0, 0, 1},
        {Polyface({{1, 2, 3, -4}}), DxfReader::MeshesAsFaces, 1, 0},
        // The grid does not match the points read, faces name points that are not there.
        {Mesh(3, 4, 16) + Groups{{0, "POLYLINE"}, {70, "16"}, {71, "5"}, {72, "5"}, {0, "VERTEX"}, {0, "SEQEND"}}, 0, 0,
         1},
        {Polyface({{1, 2, 9}, {1, 0, 2}, {1, 2, 3, 40000}}), 0, 0, 0},
        {Polyface({{1, 2, 9}, {2, 3, 4}}), DxfReader::MeshesAsFaces, 1, 0},
    };
    for (const Case& c : cases) {
        CDxfDraw d;
        m_folder.Write("mesh.dxf", Entities(c.body));
        ReadDXF(m_folder.Wide("mesh.dxf"), &d, c.flags);
        size_t solids = 0, meshes = 0;
        for (size_t i = 0; i < d.GetNumEntities(); ++i) {
            solids += dynamic_cast<CDxfSolid*>(d.GetEntity(i)) != nullptr;
            meshes += dynamic_cast<DxfPolyline*>(d.GetEntity(i)) != nullptr;
        }
        // The pointer difference gives the index of the case in the array, to name it when a check
        // fails.
        EXPECT_EQ(solids, c.solids) << &c - cases;
        EXPECT_EQ(meshes, c.meshes) << &c - cases;
    }

    Read(Entities(Polyface({{1, 2, 3, -4}})));
    auto* mesh = Nth<DxfPolyline>(0);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetNumFaces(), 1u);
    // Point 4 in the file is index 3 here, as the stored numbers start at 0 and have lost their
    // sign. The hidden fourth edge is kept in the edge flags instead, as bit 3, which is 8.
    EXPECT_EQ(mesh->GetFace(0).v[3], 3);
    EXPECT_EQ(mesh->GetEdgeFlags(0), 8);
    EXPECT_TRUE(mesh->IsTwoSidedLighting());
}

// The mesh has colour 40. With SpecialGroups that number becomes the group number of its faces;
// without the flag the faces stay in group 0.
TEST_F(DxfReaderTest, MeshFacesTakeTheirSpecialColourAsGroup)
{
    Read(Entities(Mesh(2, 2, 16, 40)), DxfReader::MeshesAsFaces | DxfReader::SpecialGroups);
    ASSERT_NE(Nth<CDxfSolid>(0), nullptr);
    EXPECT_EQ(Nth<CDxfSolid>(0)->GetGroupNr(), 40);
    CDxfDraw d;
    m_folder.Write("g.dxf", Entities(Mesh(2, 2, 16, 40)));
    ReadDXF(m_folder.Wide("g.dxf"), &d, DxfReader::MeshesAsFaces);
    EXPECT_EQ(dynamic_cast<CDxfSolid*>(d.GetEntity(0))->GetGroupNr(), 0);
}

TEST_F(DxfReaderTest, DecimalsRoundAsTheCLibraryReadsThem)
{
    // Short plain decimals, and the forms beyond them: 16 and more digits,
    // exponents, signs, a bare point.
    const std::vector<std::string> values = {"0.1",
                                             "-2.675",
                                             "1.25",
                                             "123456789012345",
                                             "0.000000000000001",
                                             "99999.99999",
                                             "5.",
                                             ".5",
                                             "-0",
                                             "+3.25",
                                             "1234567890123456",
                                             "9007199254740993",
                                             "0.30000000000000004",
                                             "1e-3",
                                             "-7.5E+2",
                                             "1.7976931348623157e308"};
    Groups ltype{{0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "ALL"}};
    // Linetype dashes carry the numbers because the pattern is compared as double. Point
    // coordinates are floats and would hide an error in the last digits.
    for (const std::string& v : values) ltype.push_back({49, v});
    Read(File(Section("TABLES", ltype + Groups{{0, "ENDTAB"}}) + Section("ENTITIES", Line(0, 1))));
    Linetype* all = draw.GetLinetype(L"ALL");
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->GetPattern().Size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        // strtod serves as the reference, and the results must be equal to the last bit.
        // 9007199254740993 is 2^53 + 1, which no double can hold, so it has to round to the even
        // neighbour 9007199254740992.
        const double expected = std::strtod(values[i].c_str(), nullptr);
        EXPECT_EQ(all->GetPattern()[i], expected) << values[i];
        // Needed for "-0", since -0.0 and 0.0 compare as equal.
        EXPECT_EQ(std::signbit(all->GetPattern()[i]), std::signbit(expected)) << values[i];
    }

    // A count past 2^32 sticks at the 32-bit limit instead of wrapping to 3,
    // so the grid no longer matches its 12 points.
    CDxfDraw d;
    Groups mesh = Mesh(3, 4, 16);
    // Only the POLYLINE itself has a group 71 here, as the vertices of Mesh use 10, 20, 30 and 70,
    // so just the grid's first count is replaced.
    for (auto& [code, value] : mesh)
        if (code == 71) value = "4294967299";
    m_folder.Write("wrap.dxf", Entities(mesh));
    ReadDXF(m_folder.Wide("wrap.dxf"), &d, 0);
    EXPECT_EQ(d.GetNumEntities(), 0u);
}

// Three cases in one file: widths and a bulge at single points, a flat polyline whose elevation
// stands in its header, and a 3D polyline (flag 8) whose points have a height of their own.
TEST_F(DxfReaderTest, PolylinesKeepWidthsBulgesAndElevation)
{
    Read(Entities({{0, "LWPOLYLINE"}, {20, "7"},       {40, "3"},     {10, "0"},   {20, "0"},     {10, "1"},
                   {20, "0"},         {40, "2"},       {41, "4"},     {42, "0.5"}, {10, "2"},     {20, "1"},
                   {0, "POLYLINE"},   {30, "5"},       {0, "VERTEX"}, {10, "1"},   {20, "1"},     {30, "9"},
                   {0, "SEQEND"},     {0, "POLYLINE"}, {30, "5"},     {70, "8"},   {0, "VERTEX"}, {10, "1"},
                   {20, "1"},         {30, "2"},       {0, "VERTEX"}, {10, "2"},   {0, "SEQEND"}}));
    ASSERT_EQ(draw.GetNumEntities(), 3u);
    auto* lw = Nth<CDxfLine>(0);
    ASSERT_EQ(lw->GetNumPoints(), 3);
    EXPECT_EQ(lw->GetPoint(0).y, 0.0f); // the 20 before the first point is passed over
    // The width 3 comes before the first point and belongs to none, so it is passed over like the
    // 20.
    EXPECT_EQ(lw->GetLeftStartWidth(0), 0.0f);
    // Widths are stored as halves, left and right of the line: 2 in the file gives 1 on each side
    // at the start, and 4 gives 2 at the end.
    EXPECT_EQ(lw->GetLeftStartWidth(1), 1.0f);
    EXPECT_EQ(lw->GetRightEndWidth(1), 2.0f);
    EXPECT_EQ(lw->GetBulge(1), 0.5f);
    EXPECT_TRUE(lw->IsFilled());
    // In the flat polyline the vertex's own z of 9 is ignored and the header's 5 holds. In the 3D
    // one below, both are added: 5 + 2 = 7.
    EXPECT_EQ(Nth<CDxfLine>(1)->GetPoint(0).z, 5.0f);
    EXPECT_EQ(Nth<CDxfLine>(2)->GetPoint(0).z, 7.0f);
}

// --- Curves and faces ---

TEST_F(DxfReaderTest, CurvesAndFacesTakeTheirGeometry)
{
    Read(Entities({{0, "ARC"},      {40, "2"},    {50, "0"},      {51, "90"},    {0, "ELLIPSE"}, {11, "4"},
                   {21, "0"},       {40, "0.5"},  {0, "ELLIPSE"}, {11, "3"},     {21, "4"},      {41, "0"},
                   {42, "3.14159"}, {0, "SOLID"}, {10, "0"},      {20, "0"},     {11, "1"},      {21, "0"},
                   {12, "0"},       {22, "1"},    {13, "1"},      {23, "1"},     {0, "3DFACE"},  {70, "5"},
                   {11, "1"},       {12, "1"},    {22, "1"},      {0, "SPLINE"}, {71, "30"},     {10, "0"}}));
    auto* arc = Nth<CDxfArc>(0);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->GetStartAngle(), 0.0);
    // The file gives arc angles in degrees, the entity holds radians: 90 becomes half of pi.
    // Ellipses carry radians in the file already, as the 3.14159 shows.
    EXPECT_DOUBLE_EQ(arc->GetEndAngle(), 1.5707963267948966);
    auto* full = Nth<CDxfCircle>(1);
    ASSERT_TRUE(full && full->GetEllipse());
    EXPECT_EQ(full->GetEllipse()->radius[0], 4.0f);
    // Group 40 is the ratio of the axes, so the second radius is 4 * 0.5 = 2. The second axis is
    // the first one turned by 90 degrees: (1, 0) becomes (-0, 1).
    EXPECT_EQ(full->GetEllipse()->radius[1], 2.0f);
    EXPECT_EQ(full->GetEllipse()->axis[1].x, -0.0f);
    EXPECT_EQ(full->GetEllipse()->axis[1].y, 1.0f);
    // Its range of 0 to 3.14159 is less than a full turn, so it becomes an arc. The long axis (3,
    // 4) has length 5, which gives the radius, and direction (0.6, 0.8).
    auto* part = Nth<CDxfArc>(2);
    ASSERT_TRUE(part && part->GetEllipse());
    EXPECT_FLOAT_EQ(part->GetEllipse()->radius[0], 5.0f);
    EXPECT_FLOAT_EQ(part->GetEllipse()->axis[0].x, 0.6f);
    EXPECT_FLOAT_EQ(part->GetEllipse()->axis[0].y, 0.8f);
    auto* solid = Nth<CDxfSolid>(3);
    ASSERT_NE(solid, nullptr);
    // A DXF SOLID lists its last two corners crosswise. The reader swaps them so that the points
    // run around the outline: point 2 comes from group 13 and point 3 from group 12.
    EXPECT_EQ(solid->GetPoint(2), Tensa::Vector3f(1, 1, 0));
    EXPECT_EQ(solid->GetPoint(3), Tensa::Vector3f(0, 1, 0));
    auto* face = Nth<CDxfSolid>(4);
    ASSERT_NE(face, nullptr);
    EXPECT_FALSE(face->IsFilled());
    EXPECT_EQ(face->GetEdgeFlags(), 5);
    // A spline without enough control points and knots is dropped.
    EXPECT_EQ(draw.GetNumEntities(), 5u);
}

// --- Blocks and references ---

namespace {

// The base point is 0, so coordinates inside the block shift by the insertion point alone when it
// is exploded.
Groups BlockDef(const char* name, const Groups& body)
{
    return Groups{{0, "BLOCK"}, {2, name}, {70, "0"}, {10, "0"}, {20, "0"}} + body + Groups{{0, "ENDBLK"}};
}

// Asks for 3 columns and 2 rows but gives no spacing, so the copies would all lie on the same
// spot.
Groups Insert(const char* name, float x = 0)
{
    return {{0, "INSERT"}, {2, name}, {10, std::to_string(x)}, {70, "3"}, {71, "2"}};
}

} // namespace

// Block A refers to B before B is defined, so names must be resolved after all blocks are read.
// The reference to EMPTY adds nothing, and neither does the one to LATER, which has no definition.
TEST_F(DxfReaderTest, NestedReferencesExplodeUnderOneGroupNumber)
{
    const std::string bytes =
        File(Section("BLOCKS", BlockDef("A", Line(0, 1) + Insert("B")) + BlockDef("B", Line(5, 6)) +
                                   BlockDef("UNUSED", Line(0, 1)) + BlockDef("EMPTY", {})) +
             Section("ENTITIES", Insert("A", 10) + Insert("EMPTY") + Insert("LATER")));
    const uint16_t group = draw.GetNextGroupNr();
    const auto blocks = draw.GetNumBlocks();
    Read(bytes, DxfReader::ExplodeInserts);
    ASSERT_EQ(draw.GetNumEntities(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        auto* line = Nth<CDxfLine>(i);
        ASSERT_NE(line, nullptr);
        // The inner explosion's number is taken and not seen.
        EXPECT_EQ(line->GetGroupNr(), group + 1);
    }
    EXPECT_EQ(Nth<CDxfLine>(0)->GetPoint(0).x, 10.0f);
    // The line of B starts at 5 and moves by the insertion of A at 10; the inner reference sits at
    // 0.
    EXPECT_EQ(Nth<CDxfLine>(1)->GetPoint(0).x, 15.0f);
    // After the explosion nothing refers to the blocks any more, so without KeepUnusedBlocks none
    // of them stays in the drawing.
    EXPECT_EQ(draw.GetNumBlocks(), blocks);

    // Without explosion the references stay, one each, bound to their blocks.
    CDxfDraw d;
    m_folder.Write("b.dxf", bytes);
    ReadDXF(m_folder.Wide("b.dxf"), &d, DxfReader::KeepUnusedBlocks);
    ASSERT_EQ(d.GetNumEntities(), 1u);
    auto* ref = dynamic_cast<BlockRef*>(d.GetEntity(0));
    ASSERT_TRUE(ref && ref->GetBlock());
    // The 3 columns asked for by Insert come down to one. The exploded result above is two lines
    // for the same reason, and not several copies on top of each other.
    EXPECT_EQ(ref->GetColumnCount(), 1);
    EXPECT_EQ(d.GetNumBlocks(), blocks + 3); // A, B and UNUSED; EMPTY is dropped
}

TEST_F(DxfReaderTest, CirclesOfReferencesAndCopyFloodsAreSafe)
{
    // A block that shows itself, directly and through another.
    Read(File(Section("BLOCKS", BlockDef("SELF", Line(0, 1) + Insert("SELF")) +
                                    BlockDef("P", Line(0, 1) + Insert("Q")) + BlockDef("Q", Insert("P"))) +
              Section("ENTITIES", Insert("SELF") + Insert("P"))),
         DxfReader::ExplodeInserts);
    EXPECT_GT(draw.GetNumEntities(), 0u);
    for (size_t i = 0; i < draw.GetNumEntities(); ++i)
        if (auto* ref = dynamic_cast<BlockRef*>(draw.GetEntity(i))) {
            ASSERT_NE(ref->GetBlock(), nullptr);
            // A reference that is left must point to a block the drawing still owns; otherwise it
            // would refer to one already discarded.
            EXPECT_GE(draw.GetBlocks()->GetItemIndex(ref->GetBlock()), 0);
        }

    // Kept as references, no block reaches itself: the closing reference is left out.
    CDxfDraw kept;
    m_folder.Write("circle.dxf",
                   File(Section("BLOCKS", BlockDef("SELF", Line(0, 1) + Insert("SELF")) +
                                              BlockDef("P", Line(0, 1) + Insert("Q")) + BlockDef("Q", Insert("P"))) +
                        Section("ENTITIES", Insert("SELF") + Insert("P"))));
    ReadDXF(m_folder.Wide("circle.dxf"), &kept, 0);
    // Follows references from block to block with a work list. The set of blocks seen makes the
    // walk end even if there is a circle, and the target is compared before that check so that a
    // block reaching itself is found.
    const auto reaches = [](Block* from, Block* to) {
        std::vector<Block*> work{from};
        std::set<Block*> seen;
        while (!work.empty()) {
            Block* b = work.back();
            work.pop_back();
            for (size_t i = 0; i < b->GetNumEntities(); ++i)
                if (auto* ref = dynamic_cast<BlockRef*>(b->GetEntity(i)); ref && ref->GetBlock()) {
                    if (ref->GetBlock() == to) return true;
                    if (seen.insert(ref->GetBlock()).second) work.push_back(ref->GetBlock());
                }
        }
        return false;
    };
    for (const wchar_t* name : {L"SELF", L"P", L"Q"}) {
        Block* b = kept.GetBlock(name);
        // A name may have no block here, as blocks that end up empty are dropped, so only those
        // that exist are checked.
        if (b) {
            EXPECT_FALSE(reaches(b, b)) << (name[0] == L'S' ? "SELF" : "P or Q");
        }
    }

    // Each level doubles the copies: 2^30 lines are refused.
    Groups blocks = BlockDef("L0", Line(0, 1));
    // L1 holds two copies of L0, L2 four and L30 2^30, over a thousand million lines from 31 short
    // blocks. The read has to stop with a format exception, and ReadFails checks that the drawing
    // keeps its counts.
    for (int i = 1; i <= 30; ++i) {
        const std::string name = "L" + std::to_string(i), inner = "L" + std::to_string(i - 1);
        blocks = blocks + BlockDef(name.c_str(), Insert(inner.c_str()) + Insert(inner.c_str()));
    }
    EXPECT_FALSE(
        ReadFails(File(Section("BLOCKS", blocks) + Section("ENTITIES", Insert("L30"))), DxfReader::ExplodeInserts)
            .empty());
}

// The chain is 5000 references deep with a single line at the bottom. A reader that called itself
// for each level could run out of stack here.
TEST_F(DxfReaderTest, DeepNestingNeedsNoCallStack)
{
    Groups blocks = BlockDef("D0", Line(0, 1));
    for (int i = 1; i <= 5000; ++i) {
        const std::string name = "D" + std::to_string(i), inner = "D" + std::to_string(i - 1);
        const Groups block = BlockDef(name.c_str(), Insert(inner.c_str()));
        blocks.insert(blocks.end(), block.begin(), block.end());
    }
    Read(File(Section("BLOCKS", blocks) + Section("ENTITIES", Insert("D5000"))), DxfReader::ExplodeInserts);
    ASSERT_EQ(draw.GetNumEntities(), 1u);
    EXPECT_NE(Nth<CDxfLine>(0), nullptr);
}

// The block takes the file's name without its extension and holds the contents, while the drawing
// gets one selected reference to it. With AsBlock the block is made without a reference.
TEST_F(DxfReaderTest, FlagsNameTheMainBlockAfterTheFile)
{
    const auto blocks = draw.GetNumBlocks();
    Read(Entities(Line(0, 1)), DxfReader::AsBlockRef, "Kreuzung.dxf");
    Block* block = draw.GetBlock(L"Kreuzung");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetNumEntities(), 1u);
    EXPECT_EQ(block->GetFileName(), m_folder.Wide("Kreuzung.dxf"));
    ASSERT_EQ(draw.GetNumEntities(), 1u);
    auto* ref = Nth<BlockRef>(0);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->GetBlock(), block);
    EXPECT_TRUE(ref->IsSelected());

    // No SECTION at all: an empty block of that name, no reference.
    CDxfDraw d;
    m_folder.Write("Leer.dxf", "999\nnothing here\n");
    ReadDXF(m_folder.Wide("Leer.dxf"), &d, DxfReader::AsBlock);
    ASSERT_NE(d.GetBlock(L"Leer"), nullptr);
    EXPECT_TRUE(d.GetBlock(L"Leer")->IsEmpty());
    EXPECT_EQ(d.GetNumEntities(), 0u);
    // blocks was counted in the other drawing while it was new, and a new CDxfDraw starts with the
    // same number.
    EXPECT_EQ(d.GetNumBlocks(), blocks + 1);
}

TEST_F(DxfReaderTest, PaperSpaceIsLeftOut)
{
    Read(File(
        Section(
            "TABLES",
            {{0, "TABLE"}, {2, "BLOCK_RECORD"}, {0, "BLOCK_RECORD"}, {5, "1F"}, {2, "*PAPER_SPACE"}, {0, "ENDTAB"}}) +
        Section("BLOCKS", {{0, "BLOCK"}, {330, "1F"}, {2, "*PAPER_SPACE"}, {0, "ENDBLK"}}) +
        Section("ENTITIES",
                Line(0, 1) + Groups{{67, "1"}} + Line(1, 2) + Groups{{330, "1f"}} + Line(2, 3) + Groups{{67, "0"}})));
    // The first line is marked as paper space by group 67, the second by its owner handle "1f",
    // which matches the record's "1F" since handles are hexadecimal numbers. Only the third, with
    // 67 set to 0, stays, and it starts at x = 2.
    ASSERT_EQ(draw.GetNumEntities(), 1u);
    EXPECT_EQ(Nth<CDxfLine>(0)->GetPoint(0).x, 2.0f);
}

// --- Numbers computed while reading ---

namespace {

// Takes the numbers as text so that a value such as "1e308" reaches the file exactly as written.
Groups MText(const char* height, const char* spacing, const char* text)
{
    return {{0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, height}, {44, spacing}, {1, text}};
}

// Sets just the x scale, which is enough here because Line runs along the x axis.
Groups ScaledInsert(const char* name, const char* scale)
{
    return Insert(name) + Groups{{41, scale}};
}

bool BoundsAreFinite(const Entity& e)
{
    const Tensa::AxisAlignedBox3f& b = e.GetBounds();
    for (float v : {b.minimum.x, b.minimum.y, b.minimum.z, b.maximum.x, b.maximum.y, b.maximum.z})
        if (!std::isfinite(v)) return false;
    return true;
}

} // namespace

// Sizes and places computed from the file's numbers (line spacing, scaled
// heights, block transforms, ellipse radii) are checked as read numbers are:
// an object they carry beyond the float range is left out and counted in the
// one message of the import, and the drawing written afterwards reads back.
TEST_F(DxfReaderTest, ObjectsComputedBeyondTheFloatRangeAreLeftOutWithOneMessage)
{
    // Both numbers fit a float on their own, but 1e10 * 1e30 = 1e40 does not. The plain line next
    // to the reference must survive in every case.
    const std::string bigBlock = File(Section("BLOCKS", BlockDef("BIG", Line(0, 1e10f))) +
                                      Section("ENTITIES", ScaledInsert("BIG", "1e30") + Line(0, 1)));
    // Each case drops exactly one object: 3e38 along both axes gives a length of about 4.2e38, two
    // scales of 1e20 give 1e40, and two factors of 1e30 a height of 1e60. With the wide line
    // spacing the first MTEXT line stays and only the second lands out of range, so one text is
    // left.
    const struct Case {
        const char* name;
        std::string bytes;
        uint32_t flags;
        size_t texts; // MTEXT pieces that stay
    } cases[] = {
        {"MTEXT height 1e308", Entities(MText("1e308", "1", "one\\Ptwo") + Line(0, 1)), 0, 0},
        {"MTEXT line spacing", Entities(MText("1e30", "1e30", "one\\Ptwo") + Line(0, 1)), 0, 1},
        {"MTEXT scaled height", Entities(MText("1", "1", "{\\H1e30x;\\H1e30x;big}small") + Line(0, 1)), 0, 1},
        {"MTEXT height that is no number", Entities(MText("1", "1", "\\Hnan;a") + Line(0, 1)), 0, 0},
        {"block reference scale", bigBlock, 0, 0},
        {"block reference scale, exploded", bigBlock, DxfReader::ExplodeInserts, 0},
        {"nested scales",
         File(Section("BLOCKS", BlockDef("C", Line(0, 1)) + BlockDef("B", ScaledInsert("C", "1e20"))) +
              Section("ENTITIES", ScaledInsert("B", "1e20") + Line(0, 1))),
         0, 0},
        {"ellipse axis", Entities(Groups{{0, "ELLIPSE"}, {11, "3e38"}, {21, "3e38"}, {40, "0.5"}} + Line(0, 1)), 0, 0},
        {"ellipse ratio", Entities(Groups{{0, "ELLIPSE"}, {11, "1e10"}, {21, "0"}, {40, "1e30"}} + Line(0, 1)), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_folder.Write("absurd.dxf", c.bytes);
        // The reader is used directly here because it keeps the count of dropped objects. The same
        // file goes through ReadDXF further down to check the message.
        DxfReader reader;
        CDxfDraw d;
        ASSERT_NO_THROW(reader.Read(m_folder.Wide("absurd.dxf").c_str(), &d, c.flags));
        EXPECT_EQ(reader.GetDropped().outOfRange, 1u);
        size_t lines = 0, texts = 0;
        for (size_t i = 0; i < d.GetNumEntities(); ++i) {
            const Entity* e = d.GetEntity(i);
            EXPECT_TRUE(BoundsAreFinite(*e)) << i;
            lines += dynamic_cast<const CDxfLine*>(e) != nullptr;
            texts += dynamic_cast<const CDxfText*>(e) != nullptr;
            EXPECT_EQ(dynamic_cast<const BlockRef*>(e), nullptr) << "the reference that overflows stays";
        }
        EXPECT_EQ(lines, 1u);
        EXPECT_EQ(texts, c.texts);

        fw::ScopedRecordingMessages messages;
        CDxfDraw told;
        ASSERT_EQ(ReadDXF(m_folder.Wide("absurd.dxf"), &told, c.flags), 1);
        ASSERT_EQ(messages.service.shown.size(), 1u);
        // The line break in front of the 1 makes sure that the count is exactly 1 and not the end
        // of a longer number such as 11.
        EXPECT_NE(messages.service.shown[0].text.find(L"\n1 object(s) whose size or place lies beyond"),
                  std::wstring::npos)
            << fw::ToUtf8(messages.service.shown[0].text);

        // What was kept is written and read again by this reader, without a message.
        ASSERT_EQ(WriteDXFNew(m_folder.Wide("written.dxf"), &d, 0), 1);
        // Reads the written file into a new drawing. The same number of entities and no dropped
        // object show that writing did not bring back a value the reader would leave out.
        CDxfDraw back;
        DxfReader again;
        ASSERT_NO_THROW(again.Read(m_folder.Wide("written.dxf").c_str(), &back, 0));
        EXPECT_EQ(back.GetNumEntities(), d.GetNumEntities());
        EXPECT_EQ(again.GetDropped().outOfRange, 0u);
    }
}
