/*
 * Checks the RTF writer and reader against each other and against fixed bytes. Report() builds one
 * document with the formats and characters that matter; it is searched for the expected control
 * words and then sent through WriteRtf and ReadRtf to see that it comes back equal. A sample file
 * covers RTF that WriteRtf did not produce, and a table of broken inputs checks that reading ends,
 * keeps the text found so far and reports damage through the optional flag. The last test covers
 * the eight-bit plain text functions.
 */
#include "program/project/diagrams/RichTextRtf.h"

#include "platform/fw/CodePage.h"
#include "tests/support/SourcePaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

using rich_text::ReadRtf;
using rich_text::WriteRtf;

RichRun Run(const std::wstring& text, bool bold = false, bool italic = false, bool underline = false)
{
    RichRun r{text, {}};
    r.format.bold = bold;
    r.format.italic = italic;
    r.format.underline = underline;
    return r;
}

// A report as the window holds it: a bold heading, a pair group with stops,
// a centred line, a bulleted line, a word in italics and underlined, and the
// characters that need escaping or lie outside Windows-1252.
RichTextDocument Report()
{
    // Each paragraph carries a different feature, so a failed comparison by index tells which one
    // was lost.
    std::vector<RichParagraph> p(6);
    p[0].runs = {Run(L"HEADING", true)};
    p[0].tabs = {3685, 5102};
    p[1].runs = {Run(L"Mass [kg] \t1200.00 \t950.00")};
    p[1].tabs = {3685, 5102};
    p[2].runs = {Run(L"centred")};
    p[2].align = ParagraphAlign::Centre;
    p[3].runs = {Run(L"bulleted")};
    p[3].bullet = true;
    p[3].align = ParagraphAlign::Right;
    p[4].runs = {Run(L"a "), Run(L"word", false, true, true), Run(L" here")};
    p[5].runs = {Run(L"\u00e4 \u20ac { } \\ \u0141 \U0001F600")};
    p[5].runs[0].format.face = L"Courier New";
    p[5].runs[0].format.charSet = 238;
    // Twips are twentieths of a point and \fs counts half points, so 200 twips are 10 points and
    // appear as \fs20.
    p[5].runs[0].format.sizeTwips = 200;
    RichTextDocument d;
    d.SetParagraphs(p);
    return d;
}

// Counts only braces that open or close a group. The character after a backslash is skipped, so an
// escaped \{ does not count. A group closed before it was opened fails at once, as in "}{", where
// the totals alone would agree.
bool BracesBalance(const std::string& rtf)
{
    int depth = 0;
    for (size_t i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        if (rtf[i] == '{') ++depth;
        if (rtf[i] == '}' && --depth < 0) return false;
    }
    return depth == 0;
}

TEST(RichTextRtf, WritesEscapesAndCodePage)
{
    const std::string rtf = WriteRtf(Report());
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0", 0), 0u);
    EXPECT_TRUE(BracesBalance(rtf));
    for (const char* piece :
         {"\\'e4 \\'80 \\{ \\} \\\\ \\u321?", "\\u-10179?\\u-8704?", "\\tx3685\\tx5102", "\\qc", "\\pnlvlblt", "\\fs16",
          "\\fs20", "\\b\\i0\\ulnone HEADING", "\\b0\\i\\ul word", "\\tab 1200", "Courier New;", "\\fcharset238"})
        EXPECT_NE(rtf.find(piece), std::string::npos) << piece;
}

TEST(RichTextRtf, ReportComesBackTheSame)
{
    const RichTextDocument report = Report();
    // Starts as true, so the check below passes only if the reader itself clears the flag.
    bool damaged = true;
    const RichTextDocument back = ReadRtf(WriteRtf(report), &damaged);
    EXPECT_FALSE(damaged);
    ASSERT_EQ(back.Paragraphs().size(), report.Paragraphs().size());
    for (size_t i = 0; i < report.Paragraphs().size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.Paragraphs()[i], report.Paragraphs()[i]);
    }
    RichTextDocument empty;
    EXPECT_EQ(ReadRtf(WriteRtf(empty)), empty);
}

TEST(RichTextRtf, ReadsWhatWordProcessorsWrite)
{
    std::ifstream in(test_support::TestDataDir() / "report" / "wordprocessor.rtf", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // A file that cannot be opened also gives no bytes, so this stops the test before the
    // comparisons mislead.
    ASSERT_FALSE(bytes.empty());
    bool damaged = true;
    const RichTextDocument d = ReadRtf(bytes, &damaged);
    EXPECT_FALSE(damaged);
    EXPECT_EQ(d.PlainText(), L"Price \u20ac5 f\u00e4r\tx\r\nnext\r\n\r\nlink\r\nbold plain under end\r\ncentred\r\n"
                             L"one\ttwo\r\nafter\r\n");
    const auto& p = d.Paragraphs();
    // The text ends in "\r\n", and the empty paragraph after it counts as the ninth.
    ASSERT_EQ(p.size(), 9u);
    EXPECT_EQ(p[0].tabs, (std::vector<int32_t>{1134}));
    EXPECT_EQ(p[0].runs[0].format.face, L"Calibri");
    EXPECT_EQ(p[0].runs[0].format.sizeTwips, 220);
    EXPECT_TRUE(p[3].runs[0].format.underline);
    ASSERT_EQ(p[4].runs.size(), 4u);
    EXPECT_TRUE(p[4].runs[0].format.bold);
    EXPECT_FALSE(p[4].runs[1].format.bold);
    EXPECT_TRUE(p[4].runs[2].format.underline);
    EXPECT_FALSE(p[4].runs[3].format.underline);
    EXPECT_EQ(p[5].align, ParagraphAlign::Centre);
    // The stops of the first paragraph must not carry over to this one.
    EXPECT_TRUE(p[6].tabs.empty());
    const std::wstring text = d.PlainText();
    // HYPERLINK is a field instruction, of which only the result "link" is text. None of the other
    // words may reach the reader either.
    for (const wchar_t* hidden : {L"HYPERLINK", L"Hidden", L"0100", L"Riched", L"Normal", L"Written"})
        EXPECT_EQ(text.find(hidden), std::wstring::npos) << hidden;
}

TEST(RichTextRtf, DamagedInputGivesWhatWasRead)
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string noise(1 << 20, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    std::string noiseRtf = "{\\rtf1 " + noise;
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring text; // empty: only that it ends
        bool checkText = true;
        int damaged = 0; // told as damaged (1) or not (0); -1 unchecked
    };
    // Input without the RTF header is taken as plain text and is not damage, which also holds for
    // the bare random bytes. An unclosed group, too deep nesting and a \bin count beyond the end
    // are damage, yet the text around them is kept. A stray closing brace and an oversized number
    // are passed over without a report.
    const Case cases[] = {
        {"plain text given as RTF", "not {rtf} at all\r\nline", L"not {rtf} at all\r\nline"},
        {"cut after the first word", "{\\rtf1 abc", L"abc", true, 1},
        {"cut inside a hex escape", "{\\rtf1 ab\\'e", L"ab", true, 1},
        {"deep nesting", "{\\rtf1 " + std::string(100000, '{') + "deep" + std::string(100000, '}') + " top}",
         L"deep top", true, 1},
        {"huge binary count near the end", "{\\rtf1 ok\\bin999999999 xyz}", L"ok", true, 1},
        {"huge font size", "{\\rtf1 \\fs99999999999 big\\fs-99999999999 small}", L"bigsmall"},
        {"stray closing brace", "{\\rtf1 a}}b}c", L"abc"},
        {"empty", "", L""},
        {"random bytes", noise, L"", false},
        {"random bytes after the header", noiseRtf, L"", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string copy = c.bytes; // a heap block of exactly the data
        bool damaged = false;
        const RichTextDocument d = ReadRtf(copy, &damaged);
        if (c.damaged >= 0) {
            EXPECT_EQ(damaged, c.damaged == 1);
        }
        if (c.checkText) {
            EXPECT_EQ(d.PlainText(), c.text);
        }
        EXPECT_GE(d.LineCount(), 1);
    }
    const RichTextDocument big = ReadRtf("{\\rtf1 \\fs99999999999 x}");
    // The size is held at 32767 half points, and a half point is 10 twips, which makes 327670.
    EXPECT_EQ(big.Paragraphs()[0].runs[0].format.sizeTwips, 327670);
}

TEST(RichTextRtf, PlainTextIsEightBitWithCrLf)
{
    RichTextDocument d;
    d.Append(L"\u00e4\r\n\u20ac \u0141", {});
    // U+0141 has no byte in code page 1252 and becomes "?", so this direction can lose characters.
    EXPECT_EQ(rich_text::WritePlainText(d, fw::kCodePage1252), "\xE4\r\n\x80 ?");
    EXPECT_EQ(rich_text::ReadPlainText("\xE4\r\n\x80", fw::kCodePage1252).PlainText(), L"\u00e4\r\n\u20ac");
    // A lone line feed and a lone carriage return each end a line, just as the pair does.
    EXPECT_EQ(rich_text::ReadPlainText("a\nb\rc", fw::kCodePage1252).LineCount(), 3);
}

} // namespace
