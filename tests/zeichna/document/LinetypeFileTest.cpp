/*
 * Feeds linetype definitions to the reader as text or files and checks what lands in a drawing's
 * linetype table, then writes tables out and reads them back. A definition is a header line with
 * name and description, and takes effect only with a valid pattern line after it. The reader
 * returns how many it added, while recorded messages tell of damaged lines and of definitions
 * already present. A new drawing starts with three linetypes, so the item counts are three plus
 * those added.
 */
#include "zeichna/document/LinetypeFile.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/SymbolTable.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Zeichna;

namespace {

std::vector<double> Pattern(const Linetype* lt)
{
    const auto& p = lt->GetPattern();
    return std::vector<double>(p.Data(), p.Data() + p.Size());
}

// Returns null for a name that is not there. The pointer comes from the drawing's table, so do not
// use it after the drawing is gone.
const Linetype* Find(const CDxfDraw& draw, const std::wstring& name)
{
    const int i = draw.GetLinetypes()->FindItemAll(name, 3);
    return i >= 0 ? static_cast<const Linetype*>(draw.GetLinetypes()->GetItem(static_cast<size_t>(i))) : nullptr;
}

} // namespace

TEST(LinetypeFile, ReadsCommentHeaderAndPattern)
{
    CDxfDraw draw;
    fw::ScopedRecordingMessages messages;
    EXPECT_EQ(ReadLinetypeText(*draw.GetLinetypes(), ";; dashes\n*DASHED,Dashed\nA,.5,-.25\n"), 1);
    const Linetype* lt = Find(draw, L"DASHED");
    ASSERT_NE(lt, nullptr);
    EXPECT_EQ(lt->GetDescription(), L"Dashed");
    EXPECT_EQ(Pattern(lt), (std::vector<double>{0.5, -0.25}));
    EXPECT_EQ(draw.GetLinetypes()->GetNumItems(), 4u);
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST(LinetypeFile, TakesOnlyAlternatingEvenPatterns)
{
    struct Case {
        const char* line;
        std::vector<double> pattern; // empty: the line is ignored
    };
    // A pattern needs an even number of fields: a dash of zero or more, then a negative gap, and
    // so on; the 0 in .5,-.25,0,-.25 is a dot. A blank before a comma and a tab or carriage return
    // at the line end are accepted. nan, inf, 0x10 and 1e999 are refused although strtod would
    // take each of them, the last as infinity.
    const Case cases[] = {
        {"A,.5,-.25,0,-.25", {0.5, -0.25, 0.0, -0.25}},
        {"A,1.5e0 ,-2E-1\t", {1.5, -0.2}},
        {"A,+1,-1\r", {1.0, -1.0}},
        {"A,.5,.25", {}},     // second element not a gap
        {"A,.5,-.25,.5", {}}, // odd count
        {"A,.5,,-.25", {}},   // empty field
        {"A,.5,-.25,", {}},   // empty last field
        {"A,-.5,.25", {}},    // starts with a gap
        {"A,.5,-x", {}},      // no number
        {"A,.5,-.25x", {}},   // number followed by text
        {"A,nan,-1", {}},
        {"A,inf,-1", {}},
        {"A,0x10,-1", {}},
        {"A,1e999,-1", {}},
        {"A.5,-.25", {}}, // no comma behind A
        {"A,.5", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new drawing for each case keeps the name T free and the message count to this line
        // alone.
        CDxfDraw draw;
        fw::ScopedRecordingMessages messages;
        const std::string text = std::string("*T,x\n") + c.line + "\n";
        const int added = ReadLinetypeText(*draw.GetLinetypes(), text);
        const Linetype* lt = Find(draw, L"T");
        // An ignored pattern line is told, one that was taken is not.
        EXPECT_EQ(messages.service.shown.size(), c.pattern.empty() ? 1u : 0u);
        if (c.pattern.empty()) {
            EXPECT_EQ(added, 0);
            EXPECT_EQ(lt, nullptr);
        } else {
            ASSERT_NE(lt, nullptr);
            EXPECT_EQ(Pattern(lt), c.pattern);
        }
    }
}

TEST(LinetypeFile, HeaderWithoutCommaKeepsNameWithEmptyDescription)
{
    CDxfDraw draw;
    // A second header before a pattern line replaces the first, so Old is dropped. The B line is
    // neither header nor pattern and is skipped.
    ReadLinetypeText(*draw.GetLinetypes(), "*Old,first\n*Plain\nA,1,-1\nB,ignored\n");
    EXPECT_EQ(Find(draw, L"Old"), nullptr);
    const Linetype* lt = Find(draw, L"Plain");
    ASSERT_NE(lt, nullptr);
    EXPECT_EQ(lt->GetDescription(), L"");
}

TEST(LinetypeFile, SecondImportAddsNothingAndReportsCount)
{
    test_support::TempFolder dir;
    // The handler is not passed to the import, but its text reaches the message through shared
    // state, so the language file has to be set first. The number of definitions already present,
    // 2, takes the place of %1.
    dir.Write("lang/T.lng", "65082\t%1 already there\n");
    KZVLib::KZVResourceHandler handler;
    handler.SetLangDir(dir.Wide("lang") + L"/");
    ASSERT_EQ(handler.SetLangFile(L"T.dll"), 1);

    const std::wstring file = dir.Wide("a.lin");
    dir.Write("a.lin", "*DASHED,Dashed\nA,.5,-.25\n*dot,Dots\nA,0,-.1\n");
    CDxfDraw draw;
    fw::ScopedRecordingMessages messages;
    draw.ImportLinetypes(file);
    EXPECT_EQ(draw.GetLinetypes()->GetNumItems(), 5u);
    EXPECT_TRUE(messages.service.shown.empty());
    EXPECT_EQ(ReadLinetypeFile(*draw.GetLinetypes(), file), 0);
    EXPECT_EQ(draw.GetLinetypes()->GetNumItems(), 5u);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"2 already there");
    EXPECT_EQ(messages.service.shown[0].type & fw::MB_ICONMASK, fw::MB_ICONINFORMATION);
}

TEST(LinetypeFile, TakenNameWithOtherPatternGetsNumber)
{
    CDxfDraw draw;
    fw::ScopedRecordingMessages messages;
    ReadLinetypeText(*draw.GetLinetypes(), "*Dashed,a\nA,.5,-.25\n");
    // Names are compared without regard to case. DASHED has another pattern than Dashed and
    // becomes DASHED(1); dashed then finds both names taken and becomes dashed(2), each keeping
    // its own spelling.
    EXPECT_EQ(ReadLinetypeText(*draw.GetLinetypes(), "*DASHED,b\nA,1,-.5\n*dashed,c\nA,2,-1\n"), 2);
    const Linetype* one = Find(draw, L"DASHED(1)");
    const Linetype* two = Find(draw, L"dashed(2)");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(Pattern(one), (std::vector<double>{1.0, -0.5}));
    EXPECT_EQ(one->GetDescription(), L"b");
    EXPECT_EQ(Pattern(two), (std::vector<double>{2.0, -1.0}));
    // A pattern equal to a definition under a taken name is found present.
    EXPECT_EQ(Pattern(Find(draw, L"Dashed")), (std::vector<double>{0.5, -0.25}));
}

TEST(LinetypeFile, ExportWritesMarkThenDefinitions)
{
    test_support::TempFolder dir;
    CDxfDraw draw;
    ASSERT_TRUE(WriteLinetypeFile(*draw.GetLinetypes(), dir.Wide("new.lin")));
    // The three linetypes of a new drawing are not exported, which leaves just the UTF-8 byte
    // order mark.
    EXPECT_EQ(dir.Read("new.lin"), "\xEF\xBB\xBF");

    ReadLinetypeText(*draw.GetLinetypes(), "*DASHED,Dashed\nA,.5,-.25\n");
    ASSERT_TRUE(WriteLinetypeFile(*draw.GetLinetypes(), dir.Wide("dashed.lin")));
    EXPECT_EQ(dir.Read("dashed.lin"), "\xEF\xBB\xBF*DASHED,Dashed\nA,0.5,-0.25\n");

    EXPECT_FALSE(WriteLinetypeFile(*draw.GetLinetypes(), dir.Wide("missing/x.lin")));
}

TEST(LinetypeFile, RoundTripKeepsNamesDescriptionsAndPatterns)
{
    test_support::TempFolder dir;
    CDxfDraw source;
    // Seven digits are cut to six on the way.
    ReadLinetypeText(*source.GetLinetypes(),
                     "\xEF\xBB\xBF*Straße,Rand – Mitte\nA,1.25,-0.5,0,-0.5\n*Empty\nA,2,-1\n*Fine,x\nA,0.1234567,-1\n"
                     "*Big,y\nA,1234567,-1e-7\n");
    source.ExportLinetypes(dir.Wide("rt.lin"));

    CDxfDraw target;
    fw::ScopedRecordingMessages messages;
    EXPECT_EQ(ReadLinetypeFile(*target.GetLinetypes(), dir.Wide("rt.lin")), 4);
    const struct {
        const wchar_t* name;
        const wchar_t* description;
        std::vector<double> pattern;
    } expected[] = {
        {L"Straße", L"Rand – Mitte", {1.25, -0.5, 0.0, -0.5}},
        {L"Empty", L"", {2.0, -1.0}},
        {L"Fine", L"x", {0.123457, -1.0}},
        {L"Big", L"y", {1.23457e6, -1e-7}},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(fw::ToUtf8(e.name));
        const Linetype* lt = Find(target, e.name);
        ASSERT_NE(lt, nullptr);
        EXPECT_EQ(lt->GetName(), e.name);
        EXPECT_EQ(lt->GetDescription(), e.description);
        // Exact comparison works because the expected literals are the rounded decimals
        // themselves: 0.1234567 is written as 0.123457, and that text gives the same double as the
        // literal.
        EXPECT_EQ(Pattern(lt), e.pattern);
    }
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST(LinetypeFile, FileWithoutMarkIsWindows1252)
{
    CDxfDraw draw;
    // The literal is split because e is a hexadecimal digit and would otherwise be read as part of
    // the \xDF escape. In Windows-1252 DF is ß and 80 the euro sign; 81 is unassigned and comes
    // through as U+0081.
    ReadLinetypeText(*draw.GetLinetypes(), "*Stra\xDF"
                                           "e,\x80 \x81\nA,1,-1\n");
    const Linetype* lt = Find(draw, L"Straße");
    ASSERT_NE(lt, nullptr);
    EXPECT_EQ(lt->GetDescription(), L"\u20AC \u0081");
}

TEST(LinetypeFile, LongLinesAreReadWhole)
{
    CDxfDraw draw;
    const std::wstring description(300, L'd');
    // A star starts a header only at the beginning of a line, and the first comma alone splits
    // name from description. So the text after the 300 letters, with its own star and comma, stays
    // in the description.
    ReadLinetypeText(*draw.GetLinetypes(), "*Long," + std::string(300, 'd') + "*Cut,piece\nA,1,-1\n");
    const Linetype* lt = Find(draw, L"Long");
    ASSERT_NE(lt, nullptr);
    EXPECT_EQ(lt->GetDescription(), description + L"*Cut,piece");
    EXPECT_EQ(Find(draw, L"Cut"), nullptr);
}

// The exporter writes a pattern on one line of any length; its own files must
// come back. 30 pairs of seven-digit values make a line of about 600 characters.
TEST(LinetypeFile, LongExportedPatternImportsAgain)
{
    test_support::TempFolder dir;
    CDxfDraw source;
    std::vector<double> pattern;
    for (int i = 0; i < 30; ++i) {
        pattern.push_back(1.234567 + i);
        pattern.push_back(-0.7654321 - i);
    }
    util::ref_ptr<Linetype> lt(new Linetype(L"Many"));
    lt->SetPattern(pattern.data(), pattern.size());
    source.AddLinetype(lt.get());
    source.ExportLinetypes(dir.Wide("long.lin"));

    CDxfDraw target;
    fw::ScopedRecordingMessages messages;
    EXPECT_EQ(ReadLinetypeFile(*target.GetLinetypes(), dir.Wide("long.lin")), 1);
    const Linetype* back = Find(target, L"Many");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetPattern().Size(), pattern.size());
    // "%.6g" keeps six significant digits: 1.234567 + i comes back rounded.
    for (size_t i = 0; i < pattern.size(); ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6g", pattern[i]);
        // The expected value goes through the same text form, so equality can be exact; for i = 9,
        // 10.234567 becomes 10.2346.
        EXPECT_EQ(back->GetPattern()[i], std::strtod(text, nullptr)) << i;
    }
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST(LinetypeFile, DamagedPatternLinesAreReported)
{
    CDxfDraw draw;
    fw::ScopedRecordingMessages messages;
    EXPECT_EQ(ReadLinetypeText(*draw.GetLinetypes(), "*A,x\nA,1,,-1\n*B,y\nA,1,-1\n*C,z\nA,1\n"), 1);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text,
              L"2 pattern line(s) of the linetype file could not be read and were skipped, the first in line 2.");
    EXPECT_EQ(messages.service.shown[0].type & fw::MB_ICONMASK, fw::MB_ICONWARNING);
    EXPECT_NE(Find(draw, L"B"), nullptr);
}

TEST(LinetypeFile, MissingFileChangesNothing)
{
    test_support::TempFolder dir;
    CDxfDraw draw;
    fw::ScopedRecordingMessages messages;
    // -1 means the file could not be read, as against 0 for a file that added nothing. The return
    // value alone tells of the failure.
    EXPECT_EQ(ReadLinetypeFile(*draw.GetLinetypes(), dir.Wide("none.lin")), -1);
    EXPECT_EQ(ReadLinetypeFile(*draw.GetLinetypes(), dir.Wide("")), -1);
    EXPECT_EQ(draw.GetLinetypes()->GetNumItems(), 3u);
    EXPECT_TRUE(messages.service.shown.empty());
}
