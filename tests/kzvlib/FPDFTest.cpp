/*
 * Checks the PDF writer mainly through the bytes it returns: most tests build a small document,
 * call Output with 'S' and search the text for exact operators and objects. Coordinates in those
 * strings are in points with the origin at the bottom left, while the calls use the document's
 * unit from the top left, so many expected numbers are 841.89 minus a converted value. Pictures
 * are made on the spot in temporary folders. Two tests hand the result to outside readers and are
 * skipped where those tools are not installed.
 */
#include "kzvlib/FPDF.h"

#include "ToolRunner.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

using KZVLib::FPDF;

namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::TempFolder;

// A w x h RGB picture: red on the left half, blue on the right.
void WritePng(const fs::path& file, int w, int h)
{
    // A failed assertion in this helper ends only the helper, so the calling test would go on
    // without the picture.
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // All rows are alike, so one buffer of three bytes per pixel is filled once and written h
    // times. For w = 192 the columns 0 to 95 are red and 96 to 191 blue, which is why the hex data
    // in the Images test begins with FF0000 and ends with 0000FF.
    std::vector<png_byte> row(static_cast<size_t>(w) * 3);
    for (int x = 0; x < w; ++x) {
        row[x * 3] = x < w / 2 ? 255 : 0;
        row[x * 3 + 1] = 0;
        row[x * 3 + 2] = x < w / 2 ? 0 : 255;
    }
    for (int y = 0; y < h; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// Writes a w x h picture in one flat green, (0, 200, 0), as a baseline for the JPEG path.
void WriteJpeg(const fs::path& file, int w, int h)
{
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The error manager has to be in place before jpeg_create_compress, which already reports its
    // failures through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so in_color_space must be set before this
    // call.
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(w) * 3, 0);
    for (int x = 0; x < w; ++x) row[x * 3 + 1] = 200;
    // jpeg_write_scanlines advances next_scanline itself; the loop needs no counter of its own.
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}

// Counts the places where the text occurs, overlapping ones included, because the search resumes
// one character after each hit: "aa" is found twice in "aaa".
size_t Count(const std::string& s, const std::string& what)
{
    size_t n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

// Every object the cross-reference table lists starts at its offset.
void ExpectXrefMatchesObjects(const std::string& pdf)
{
    // The leading line feed keeps the search from stopping at "startxref", which also ends in
    // "xref". The position found is that of the line feed, hence the + 1 when it is compared with
    // the stored offset.
    const size_t xref = pdf.rfind("\nxref\n");
    ASSERT_NE(xref, std::string::npos);
    const size_t start = std::stoul(pdf.substr(pdf.rfind("startxref\n") + 10));
    EXPECT_EQ(start, xref + 1);
    // Six characters, "\nxref\n", lead to the subsection line such as "0 7". Skipping "0 " gives
    // the count, 7, which includes the free entry 0; the entries start after the next line feed.
    size_t p = xref + 6;
    const size_t count = std::stoul(pdf.substr(p + 2));
    p = pdf.find('\n', p) + 1;
    EXPECT_EQ(pdf.substr(p, 20), "0000000000 65535 f \n");
    for (size_t i = 1; i < count; ++i) {
        // Entries are exactly 20 bytes long, so entry i is found by multiplication. Its first ten
        // characters are the offset, the other ten are the generation, the letter n and the line
        // end.
        const std::string entry = pdf.substr(p + 20 * i, 20);
        ASSERT_EQ(entry.substr(10), " 00000 n \n");
        const size_t offset = std::stoul(entry.substr(0, 10));
        // The length compared is that of the number plus six for " 0 obj": for object 12 it is 8
        // characters, "12 0 obj".
        EXPECT_EQ(pdf.compare(offset, std::to_string(i).size() + 6, std::to_string(i) + " 0 obj"), 0) << "object " << i;
    }
}

TEST(FPDF, DefaultDocument)
{
    FPDF pdf;
    // No page was added, yet the result has one: finishing an empty document opens a page first.
    const std::string s = pdf.Output("", 'S');
    EXPECT_FALSE(pdf.Failed());
    EXPECT_EQ(s.substr(0, 9), "%PDF-1.3\n");
    EXPECT_NE(s.find("3 0 obj\n<</Type /Page\n/Parent 1 0 R\n/Resources 2 0 R\n/Contents 4 0 R>>\nendobj\n"),
              std::string::npos);
    // The length counts "2 J\n" (4) and "0.57 w\n" (7), together 11, but not the line feed before
    // endstream. The width is the default 0.2 mm: 0.2 * 72 / 25.4 = 0.57 pt.
    EXPECT_NE(s.find("4 0 obj\n<</Length 11>>\nstream\n2 J\n0.57 w\n\nendstream\nendobj\n"), std::string::npos);
    EXPECT_NE(s.find("1 0 obj\n<</Type /Pages\n/Kids [3 0 R ]\n/Count 1\n/MediaBox [0 0 595.28 841.89]\n>>\nendobj\n"),
              std::string::npos);
    EXPECT_NE(
        s.find(
            "2 0 obj\n<<\n/ProcSet [/PDF /Text /ImageB /ImageC /ImageI]\n/Font <<\n>>\n/XObject <<\n>>\n>>\nendobj\n"),
        std::string::npos);
    EXPECT_NE(s.find("5 0 obj\n<<\n/Producer (FPDF 1.7)\n/CreationDate (D:"), std::string::npos);
    EXPECT_NE(
        s.find(
            "6 0 obj\n<<\n/Type /Catalog\n/Pages 1 0 R\n/OpenAction [3 0 R /FitH null]\n/PageLayout /OneColumn\n>>\nendobj\n"),
        std::string::npos);
    // Six objects and the free entry 0 make seven. Numbers 1 and 2 are kept for the page tree and
    // the resources, so the first page is object 3 although it stands earlier in the file.
    EXPECT_NE(s.find("\nxref\n0 7\n"), std::string::npos);
    EXPECT_NE(s.find("trailer\n<<\n/Size 7\n/Root 6 0 R\n/Info 5 0 R\n>>\nstartxref\n"), std::string::npos);
    EXPECT_EQ(s.substr(s.size() - 6), "%%EOF\n");
    // The page has the default size and so no media box of its own.
    EXPECT_EQ(Count(s, "/MediaBox"), 1u);
    ExpectXrefMatchesObjects(s);

    // Asking again returns the finished document without closing it twice.
    EXPECT_EQ(pdf.Output("", 'S'), s);
    EXPECT_EQ(pdf.Output("", 's'), s);
}

TEST(FPDF, OutputToFile)
{
    TempFolder dir;
    FPDF pdf;
    pdf.AddPage();
    const std::string s = pdf.Output("", 'S');
    // A file name without a destination letter writes the file, just as 'F' does, and the returned
    // string is empty. The document was finished by the call with 'S', so the bytes must be the
    // same.
    EXPECT_EQ(pdf.Output((dir / "out.pdf").string(), '\0'), "");
    EXPECT_EQ(ReadFile(dir / "out.pdf"), s);
    EXPECT_EQ(pdf.Output((dir / "f.pdf").string(), 'F'), "");
    EXPECT_EQ(ReadFile(dir / "f.pdf"), s);
    EXPECT_FALSE(pdf.Failed());
    // 'I' is accepted as a destination but writes no file and records no failure.
    EXPECT_EQ(pdf.Output((dir / "i.pdf").string(), 'I'), "");
    EXPECT_FALSE(fs::exists(dir / "i.pdf"));

    pdf.Output((dir / "missing" / "x.pdf").string(), 'F');
    EXPECT_TRUE(pdf.Failed());
    EXPECT_EQ(pdf.GetErrorMessage(), "Unable to create output file: " + (dir / "missing" / "x.pdf").string());
    // The first failure stays on record.
    pdf.Output("", 'X');
    EXPECT_EQ(pdf.GetErrorMessage(), "Unable to create output file: " + (dir / "missing" / "x.pdf").string());
    // A failed write does not spoil the finished document; it can still be fetched.
    EXPECT_EQ(pdf.Output("", 'S'), s);

    FPDF other;
    other.Output("", 'X');
    EXPECT_EQ(other.GetErrorMessage(), "Incorrect output destination: X");

    // A device that takes the open but not the data: the write is checked.
    if (fs::exists("/dev/full")) {
        FPDF full;
        // With buffered output the device's refusal may appear only when the buffer is flushed, so
        // a check of the open alone would miss it.
        full.Output("/dev/full", 'F');
        EXPECT_EQ(full.GetErrorMessage(), "Unable to write output file: /dev/full");
    }
}

TEST(FPDF, PagesOfOtherSizesAndAlias)
{
    FPDF pdf;
    // The number of pages is known only at the end, so the alias is replaced when the document is
    // finished. That is why the first page also reads "Page 3".
    pdf.AliasNbPages("{nb}");
    pdf.SetFont("Helvetica", "", 10);
    for (int i = 0; i < 3; ++i) {
        // Only the second page is turned; empty strings stand for the document's own orientation
        // and format. One media box therefore belongs to that page and the other to the page tree.
        pdf.AddPage(i == 1 ? "L" : "", "");
        pdf.Cell(40, 10, "Page {nb}");
    }
    const std::string s = pdf.Output("", 'S');
    EXPECT_EQ(Count(s, "(Page 3) Tj"), 3u);
    EXPECT_EQ(Count(s, "/MediaBox [0 0 841.89 595.28]"), 1u);
    EXPECT_EQ(Count(s, "/MediaBox"), 2u);
    // Each page object is followed by its content stream, so the pages take the numbers 3, 5 and
    // 7.
    EXPECT_NE(s.find("/Kids [3 0 R 5 0 R 7 0 R ]"), std::string::npos);
    EXPECT_EQ(pdf.PageNo(), 3);
    // Each new page gets the font again.
    EXPECT_EQ(Count(s, "BT /F1 10.00 Tf ET"), 3u);
    ExpectXrefMatchesObjects(s);
}

TEST(FPDF, FormatsUnitsAndOrientation)
{
    {
        FPDF pdf("P", "mm", "A4");
        EXPECT_NE(pdf.Output("", 'S').find("/MediaBox [0 0 595.28 841.89]"), std::string::npos);
    }
    {
        FPDF pdf("portrait", "pt", "b5");
        EXPECT_NE(pdf.Output("", 'S').find("/MediaBox [0 0 841.89 1190.55]"), std::string::npos);
        EXPECT_FALSE(pdf.Failed());
    }
    {
        FPDF pdf("Landscape", "in", "Letter");
        // Landscape swaps the sides of Letter, 612 x 792 pt, before they are written.
        EXPECT_NE(pdf.Output("", 'S').find("/MediaBox [0 0 792.00 612.00]"), std::string::npos);
        EXPECT_FLOAT_EQ(pdf.GetPtToUnit(), 1.0f / 72);
    }
    {
        // Unit names are matched by exact case, unlike orientations and formats.
        FPDF pdf("P", "MM", "A4");
        EXPECT_TRUE(pdf.Failed());
        EXPECT_EQ(pdf.GetErrorMessage(), "Incorrect unit: MM");
        // Falls back to millimetres: the line width is still 0.2 mm.
        EXPECT_NE(pdf.Output("", 'S').find("\n0.57 w\n"), std::string::npos);
    }
    {
        FPDF pdf("Q", "cm", "A5");
        // The message shows the letter in lower case because the orientation is folded before it
        // is compared. The page then stays upright.
        EXPECT_EQ(pdf.GetErrorMessage(), "Incorrect orientation: q");
        EXPECT_NE(pdf.Output("", 'S').find("/MediaBox [0 0 420.94 595.28]"), std::string::npos);
    }
}

TEST(FPDF, DisplayModesCompressionAndInfo)
{
    FPDF pdf;
    pdf.SetDisplayMode("real", "two");
    // Only the zoom of this call is refused: "real" from the call before stays in force, while the
    // layout "single" is still taken over, as the catalog entry below shows.
    pdf.SetDisplayMode("huge", "single");
    EXPECT_EQ(pdf.GetErrorMessage(), "Incorrect zoom display mode: huge");
    pdf.SetCompression(true);
    pdf.SetTitle("a(b)c");
    pdf.SetAuthor("back\\slash\rCR");
    pdf.AddPage();
    pdf.Line(0, 0, 10, 10);
    const std::string s = pdf.Output("", 'S');
    EXPECT_NE(s.find("/OpenAction [3 0 R /XYZ null null 1]\n/PageLayout /SinglePage\n"), std::string::npos);
    // Switching compression on leaves the page streams as plain text, with no filter named.
    EXPECT_EQ(s.find("/Filter"), std::string::npos);
    // UTF-16BE behind the byte-order mark, in hex: nothing to escape.
    EXPECT_NE(s.find("/Title <FEFF00610028006200290063>\n"), std::string::npos);
    EXPECT_NE(s.find("/Author <FEFF006200610063006B005C0073006C006100730068000D00430052>\n"), std::string::npos);
    // Each ASCII character has a zero high byte in UTF-16BE, so raw strings would contain zero
    // bytes; hex digits keep the whole document free of them.
    EXPECT_EQ(s.find('\0'), std::string::npos);
}

// Windows-1252 text in the information dictionary comes out of an outside
// reader as the same characters, also those of 0x80 to 0x9F.
TEST(FPDF, InformationReadsBackAsWritten)
{
    if (!colvex_test::ToolNeeded("pdfinfo")) GTEST_SKIP() << "pdfinfo is not installed";
    TempFolder dir;
    FPDF pdf;
    pdf.SetTitle("Unfall \x96 Bericht (2) \x80 12");
    pdf.SetSubject("\x84Zeuge\x93 sagt \x91ja\x92");
    pdf.SetAuthor("J\xFCrgen M\xFCller \x85");
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the e would become part of \xDF. The same goes for the expected text below.
    pdf.SetKeywords("Stra\xDF"
                    "e; \xC4nderung");
    pdf.SetCreator("back\\slash");
    pdf.AddPage();
    const std::string file = (dir / "info.pdf").string();
    pdf.Output(file, 'F');
    ASSERT_FALSE(pdf.Failed()) << pdf.GetErrorMessage();

    // Naming the encoding makes the tool's output independent of the locale the tests run in.
    const colvex_test::ToolResult info = colvex_test::RunTool({"pdfinfo", "-enc", "UTF-8", file});
    ASSERT_EQ(info.exitCode, 0) << info.output;
    std::map<std::string, std::string> shown;
    std::istringstream lines(info.output);
    for (std::string line; std::getline(lines, line);) {
        // Only the first colon separates name and value, so values that contain colons themselves,
        // such as times, stay whole.
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const size_t value = line.find_first_not_of(' ', colon + 1);
        shown[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
    }
    // The expected texts in UTF-8, written out byte by byte.
    EXPECT_EQ(shown["Title"], "Unfall \xE2\x80\x93 Bericht (2) \xE2\x82\xAC 12");
    EXPECT_EQ(shown["Subject"], "\xE2\x80\x9EZeuge\xE2\x80\x9C sagt \xE2\x80\x98ja\xE2\x80\x99");
    EXPECT_EQ(shown["Author"], "J\xC3\xBCrgen M\xC3\xBCller \xE2\x80\xA6");
    EXPECT_EQ(shown["Keywords"], "Stra\xC3\x9F"
                                 "e; \xC3\x84nderung");
    EXPECT_EQ(shown["Creator"], "back\\slash");
    // The producer was not set by the test; the writer fills it in itself.
    EXPECT_EQ(shown["Producer"], "FPDF 1.7");
}

TEST(FPDF, StringWidths)
{
    FPDF pdf;
    // Helvetica: H 722, e 556, l 222, l 222, o 556; every family measures alike.
    const float hello = (722 + 556 + 222 + 222 + 556) * 12 / (72 / 25.4f) / 1000;
    for (const char* family : {"Helvetica", "Courier", "Times", "Arial"}) {
        // Measuring needs a chosen font but no open page.
        pdf.SetFont(family, "", 12);
        EXPECT_NEAR(pdf.GetStringWidth("Hello"), hello, 1e-4) << family;
        EXPECT_NEAR(pdf.GetStringWidth("Hello"), 9.64, 0.005);
    }
    pdf.SetFont("Helvetica", "", 10);
    // Where char is signed, 0xE9 is a negative number, so the width lookup has to treat it as 233.
    EXPECT_NEAR(pdf.GetStringWidth("\xE9"), 556 * 10 / (72 / 25.4f) / 1000, 1e-5);
    // Bytes from 0x80 on have their own widths: 556 for 0x80 and 350 for 0x81, with 278 for the
    // blank. At size 10 that is 11.84 pt, or about 4.18 mm.
    EXPECT_NEAR(pdf.GetStringWidth("\x80\x81 "), (556 + 350 + 278) * 10 / (72 / 25.4f) / 1000, 1e-5);
    EXPECT_EQ(pdf.GetStringWidth(""), 0);
}

TEST(FPDF, FontsAndTheirNames)
{
    FPDF pdf;
    pdf.AddPage();
    pdf.SetFont("Helvetica", "", 12);
    // Choosing the font already in use writes nothing, so F1 appears only once in the page.
    pdf.SetFont("Helvetica", "", 12);
    pdf.SetFont("Arial", "B", 10);
    // Symbol has no bold face: the style is accepted and the plain font is used.
    pdf.SetFont("Symbol", "B", 10);
    pdf.SetFont("ZapfDingbats", "", 10);
    pdf.SetFont("Times", "IB", 10);
    pdf.SetFont("courier", "i", 10);
    pdf.SetFont("Times", "", 10);
    pdf.SetFont("Nonesuch", "", 10);
    // The name is reported in lower case, followed by a blank and the style, which is empty here.
    EXPECT_EQ(pdf.GetErrorMessage(), "Undefined font: nonesuch ");
    pdf.Text(10, 10, "x");
    const std::string s = pdf.Output("", 'S');
    EXPECT_EQ(Count(s, "BT /F1 12.00 Tf ET"), 1u);
    EXPECT_EQ(Count(s, "BT /F2 10.00 Tf ET"), 1u);
    const char* bases[] = {"Helvetica",        "Helvetica-Bold",  "Symbol",     "ZapfDingbats",
                           "Times-BoldItalic", "Courier-Oblique", "Times-Roman"};
    for (const char* b : bases) EXPECT_EQ(Count(s, std::string("/BaseFont /") + b + "\n"), 1u) << b;
    // Seven fonts are used, and the two symbol fonts go without this entry because they have an
    // encoding of their own.
    EXPECT_EQ(Count(s, "/Encoding /WinAnsiEncoding"), 5u);
    EXPECT_NE(s.find("/BaseFont /Symbol\n/Subtype /Type1\n>>"), std::string::npos);
    EXPECT_NE(s.find("/BaseFont /ZapfDingbats\n/Subtype /Type1\n>>"), std::string::npos);
    // Resource names follow the order of first use.
    EXPECT_NE(s.find("/F1 5 0 R\n/F2 6 0 R\n/F3 7 0 R"), std::string::npos);
    // The unknown font changed nothing: the text is set in Times-Roman (F7).
    EXPECT_NE(s.find("BT /F7 10.00 Tf ET\nBT 28.35 813.54 Td (x) Tj ET\n"), std::string::npos);
    ExpectXrefMatchesObjects(s);
}

TEST(FPDF, ColoursAndLines)
{
    FPDF pdf;
    // Negative green and blue values ask for a grey: 128 / 255 = 0.502 with the operator G. Three
    // zeros are likewise written in the short grey form, as "0.000 g" below shows.
    pdf.SetDrawColor(128, -1, -1);
    pdf.SetFillColor(255, 0, 0);
    pdf.AddPage();
    pdf.SetFillColor(0, 0, 0);
    pdf.SetLineWidth(1);
    pdf.Rect(10, 20, 30, 40, "DF");
    pdf.Rect(10, 20, 30, 40, "");
    pdf.Rect(10, 20, 30, 40, "F");
    pdf.Line(0, 0, 210, 200);
    const std::string s = pdf.Output("", 'S');
    // The colours chosen before the page are written into it.
    EXPECT_NE(s.find("stream\n2 J\n0.57 w\n0.502 G\n1.000 0.000 0.000 rg\n0.000 g\n2.83 w\n"), std::string::npos);
    // The letters choose the operator: "DF" gives B, an empty style S and "F" f. The corner is the
    // upper one, 841.89 - 56.69 = 785.20, so the height of 40 mm is negative and the rectangle
    // runs downwards.
    EXPECT_NE(
        s.find("\n28.35 785.20 85.04 -113.39 re B\n28.35 785.20 85.04 -113.39 re S\n28.35 785.20 85.04 -113.39 re f\n"),
        std::string::npos);
    EXPECT_NE(s.find("\n0.00 841.89 m 595.28 274.96 l S\n"), std::string::npos);
}

TEST(FPDF, DrawingBeforeTheFirstPageIsRefused)
{
    FPDF pdf;
    pdf.SetFont("Helvetica", "", 12);
    pdf.Line(0, 0, 10, 10);
    // Later refusals do not replace this first message, so the calls that follow are judged by the
    // finished document instead.
    EXPECT_EQ(pdf.GetErrorMessage(), "No open page for Line");
    pdf.Rect(0, 0, 1, 1);
    pdf.Text(1, 1, "a");
    pdf.Cell(10, 10, "a");
    pdf.MultiCell(10, 10, "a");
    pdf.Image("x.png");
    const std::string s = pdf.Output("", 'S');
    EXPECT_EQ(s.substr(0, 9), "%PDF-1.3\n");
    EXPECT_EQ(s.find(" l S"), std::string::npos);
    EXPECT_EQ(s.find("Tj"), std::string::npos);
    ExpectXrefMatchesObjects(s);

    // Nothing lands behind a finished document either.
    pdf.Line(0, 0, 10, 10);
    pdf.SetDrawColor(255, 0, 0);
    pdf.AddPage();
    EXPECT_EQ(pdf.Output("", 'S'), s);
}

TEST(FPDF, TextNeedsAFont)
{
    FPDF pdf;
    pdf.AddPage();
    pdf.Cell(10, 10, "x", "1");
    EXPECT_EQ(pdf.GetErrorMessage(), "No font selected for text");
    const std::string s = pdf.Output("", 'S');
    EXPECT_EQ(s.find("Tj"), std::string::npos);
    // Only the text is refused; the cell's frame is still drawn.
    EXPECT_NE(s.find("re S"), std::string::npos);
}

TEST(FPDF, CellBordersAlignmentAndUnderline)
{
    FPDF pdf("P", "pt", "A4");
    pdf.SetMargins(10, 10);
    pdf.AddPage();
    pdf.SetFont("Helvetica", "BU", 10);
    pdf.SetXY(100, 100);
    // Without a line change the next cell starts at the right edge of this one, at x = 150.
    pdf.Cell(50, 20, "", "LR");
    pdf.Cell(50, 20, "", "LTRB", 1);
    pdf.Cell(50, 20, "", "1", 2, "", true);
    pdf.Cell(50, 20, "a(b)\\", "", 0, "C");
    const std::string s = pdf.Output("", 'S');
    // Page height 841.89: y = 100 becomes 741.89, y + h = 120 becomes 721.89.
    EXPECT_NE(s.find("\n100.00 741.89 m 100.00 721.89 l S 150.00 741.89 m 150.00 721.89 l S \n"), std::string::npos);
    EXPECT_NE(s.find("\n150.00 741.89 m 150.00 721.89 l S 150.00 741.89 m 200.00 741.89 l S "
                     "200.00 741.89 m 200.00 721.89 l S 150.00 721.89 m 200.00 721.89 l S \n"),
              std::string::npos);
    // ln 1 returned to the left margin; the frame of border 1 is one rectangle.
    EXPECT_NE(s.find("\n10.00 721.89 50.00 -20.00 re B \n"), std::string::npos);
    // ln 2 went down without moving x. The text is centred: its width is
    // (556 + 333 + 556 + 333 + 278) / 100 = 20.56, so it starts at 10 + 14.72;
    // the baseline is at 140 + 10 + 0.3 * 10. It is quoted and underlined.
    EXPECT_NE(s.find("\nBT 24.72 688.89 Td (a\\(b\\)\\\\) Tj ET \n"), std::string::npos);
}

TEST(FPDF, MultiCellBorders)
{
    FPDF pdf;
    pdf.AddPage();
    pdf.SetFont("Helvetica", "", 10);
    pdf.MultiCell(40, 5, "one\ntwo\nthree", "1", "L");
    pdf.MultiCell(40, 5, "single", "1", "L");
    const std::string s = pdf.Output("", 'S');
    // A cell writes its border and its text on one line of the page stream, and each side is a
    // segment ending in " l S". Counting those on the text lines gives the number of sides per
    // line.
    std::vector<size_t> edges;
    std::istringstream lines(s);
    std::string line;
    while (std::getline(lines, line))
        if (line.find(") Tj ET") != std::string::npos) edges.push_back(Count(line, " l S"));
    // "LRT", "LR", "LR" + "B"; a single line gets all four.
    EXPECT_EQ(edges, (std::vector<size_t>{3, 2, 3, 4}));
}

TEST(FPDF, MultiCellJustifiesAndBreaksWords)
{
    FPDF pdf;
    pdf.AddPage();
    pdf.SetFont("Helvetica", "", 10);
    pdf.MultiCell(30, 5, "aaa bbb ccc ddd eee fff ggg hhh\nxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "", "J");
    const std::string s = pdf.Output("", 'S');
    // The page stream is reduced to its word spacing operators and one "T" per line of text, so
    // that their order can be compared without the exact spacing.
    std::vector<std::string> ops;
    std::istringstream lines(s);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() > 3 && line.compare(line.size() - 3, 3, " Tw") == 0)
            ops.push_back(line);
        else if (line.find(") Tj ET") != std::string::npos)
            ops.push_back("T");
    }
    ASSERT_GE(ops.size(), 5u);
    // Lines broken at a blank carry a word spacing; the line ended by the line
    // feed and the broken long word are written with it reset to 0.
    EXPECT_NE(ops[0], "0 Tw");
    EXPECT_EQ(ops[1], "T");
    const auto reset = std::find(ops.begin(), ops.end(), "0 Tw");
    ASSERT_NE(reset, ops.end());
    for (auto it = reset + 1; it != ops.end(); ++it) EXPECT_EQ(*it, "T");
    // The long word fills more than one line.
    EXPECT_GE(ops.end() - reset, 3);

    FPDF narrow;
    narrow.AddPage();
    narrow.SetFont("Helvetica", "", 10);
    // The cell is narrower than a single letter. One letter is still placed on each line, so the
    // wrapping moves on instead of trying the same letter again.
    narrow.MultiCell(1, 5, "WW");
    EXPECT_EQ(Count(narrow.Output("", 'S'), "(W) Tj"), 2u);
}

TEST(FPDF, Images)
{
    TempFolder dir;
    const std::string png = (dir / "pic.png").string();
    // The extension in capitals also shows that the image type is recognised whatever its case.
    const std::string jpg = (dir / "pic.JPEG").string();
    WritePng(png, 192, 96);
    WriteJpeg(jpg, 4, 2);
    FPDF pdf;
    pdf.AddPage();
    pdf.Image(png, 10, 10);
    pdf.Image(png, 10, 40, 100);
    // Negative coordinates mean the current position, and a width of 0 is worked out from the
    // height: 4 x 2 pixels at 10 mm high give 20 mm, or 56.69 pt.
    pdf.Image(jpg, -1, -1, 0, 10);
    const std::string s = pdf.Output("", 'S');
    EXPECT_FALSE(pdf.Failed()) << pdf.GetErrorMessage();
    // 192 x 96 pixels at 96 per inch: 50.8 x 25.4 mm = 144 x 72 pt.
    EXPECT_NE(s.find("q 144.00 0 0 72.00 28.35 741.54 cm /I1 Do Q"), std::string::npos);
    // Only the width given: the height follows the pixels' aspect (100 x 50 mm).
    EXPECT_NE(s.find("q 283.46 0 0 141.73 28.35 586.77 cm /I1 Do Q"), std::string::npos);
    // Flowing: at the current position, which moves down by the height.
    EXPECT_NE(s.find("q 56.69 0 0 28.35 28.35 785.19 cm /I2 Do Q"), std::string::npos);
    // The top margin is 28.35 pt, a little over 10 mm.
    EXPECT_NEAR(pdf.GetY(), 10 + 10, 2e-3);
    // Three pictures are placed but only two stored: the second use of the same file refers to I1
    // again.
    EXPECT_EQ(Count(s, "/Subtype /Image"), 2u);
    // The data is hex text: 192 * 96 * 3 bytes take two digits each, 110592 characters, and the
    // closing ">" makes 110593.
    EXPECT_NE(
        s.find(
            "/Width 192\n/Height 96\n/ColorSpace /DeviceRGB\n/BitsPerComponent 8\n/Filter /ASCIIHexDecode\n\n/Length 110593>>\nstream\nFF0000FF0000"),
        std::string::npos);
    EXPECT_NE(s.find("0000FF0000FF>\nendstream"), std::string::npos);
    EXPECT_NE(s.find("/I1 5 0 R\n/I2 6 0 R\n"), std::string::npos);
    ExpectXrefMatchesObjects(s);
}

TEST(FPDF, ImagesThatCannotBeReadAreRefused)
{
    TempFolder dir;
    const std::string bad = (dir / "bad.png").string();
    {
        std::ofstream(bad) << "not a picture";
    }
    const std::string truncated = (dir / "cut.png").string();
    WritePng(truncated, 64, 64);
    // Sixty bytes keep the PNG signature (8) and the header chunk (25), so the file still looks
    // like a PNG with a valid size and fails only in what follows.
    fs::resize_file(truncated, 60);

    const struct {
        std::string file;
        std::string type;
        std::string message;
    } cases[] = {
        {bad, "", "Unable to read image file: " + bad},
        {truncated, "", "Unable to read image file: " + truncated},
        {(dir / "none.png").string(), "", "Unable to read image file: " + (dir / "none.png").string()},
        {(dir / "pic.gif").string(), "", "Unsupported image type: gif"},
        {(dir / "noext").string(), "",
         "Image file has no extension and no type was specified: " + (dir / "noext").string()},
    };
    for (const auto& c : cases) {
        // A new document for each case is needed because the first error message is kept.
        FPDF pdf;
        pdf.AddPage();
        pdf.Image(c.file, 10, 10, 0, 0, c.type);
        EXPECT_EQ(pdf.GetErrorMessage(), c.message);
        const std::string s = pdf.Output("", 'S');
        // A refused picture leaves neither a drawing operator nor an image object behind, and the
        // document can still be finished.
        EXPECT_EQ(s.find("Do Q"), std::string::npos);
        EXPECT_EQ(s.find("/Subtype /Image"), std::string::npos);
    }
}

TEST(FPDF, AutomaticPageBreak)
{
    FPDF pdf;
    pdf.SetFont("Helvetica", "", 10);
    pdf.AddPage();
    for (int i = 0; i < 60; ++i) pdf.Cell(0, 10, "row", "", 1);
    // An A4 page is 297 mm high and starts at about 10 mm, so at most 28 rows of 10 mm fit. Two
    // pages hold no more than 56 of the 60 rows, and a third is needed.
    EXPECT_EQ(pdf.PageNo(), 3);
    FPDF off;
    off.SetAutoPageBreak(false);
    off.SetFont("Helvetica", "", 10);
    off.AddPage();
    for (int i = 0; i < 60; ++i) off.Cell(0, 10, "row", "", 1);
    // With the break switched off, rows below the edge stay on the first page.
    EXPECT_EQ(off.PageNo(), 1);
}

TEST(FPDF, CopiesShareImagesSafely)
{
    TempFolder dir;
    const std::string png = (dir / "pic.png").string();
    WritePng(png, 8, 4);
    auto original = std::make_unique<FPDF>();
    original->AddPage();
    original->Image(png, 10, 10);
    FPDF copy = *original;
    // The original is destroyed before the copy is written, so image data that belonged to the
    // original alone would be gone by now.
    original.reset();
    EXPECT_NE(copy.Output("", 'S').find("/Width 8\n/Height 4\n"), std::string::npos);
}

TEST(FPDF, ReadersAcceptTheDocument)
{
    if (!colvex_test::ToolNeeded("qpdf") || !colvex_test::ToolNeeded("pdftoppm"))
        GTEST_SKIP() << "qpdf or pdftoppm is not installed";
    TempFolder dir;
    const std::string png = (dir / "pic.png").string();
    WritePng(png, 192, 96);
    FPDF pdf;
    pdf.SetTitle("Test (1)");
    // Called without a name, it uses "{nb}", the text in the cell below.
    pdf.AliasNbPages();
    pdf.SetFont("Times", "B", 14);
    pdf.AddPage();
    pdf.Cell(0, 10, "Caf\xE9 \x80 page 1 of {nb}", "1", 1, "C");
    pdf.SetFillColor(255, 0, 0);
    pdf.Rect(20, 100, 80, 40, "F");
    pdf.SetDrawColor(0, 0, 255);
    pdf.Line(20, 150, 180, 150);
    pdf.SetFont("Symbol", "", 12);
    pdf.Text(20, 170, "abg");
    pdf.SetFont("ZapfDingbats", "", 12);
    pdf.Text(40, 170, "3456");
    pdf.AddPage("L", "A5");
    pdf.SetFont("Courier", "I", 10);
    pdf.MultiCell(0, 5,
                  "A justified paragraph that runs over more than one line of the page, "
                  "to see how a reader takes the word spacing.",
                  "1", "J");
    pdf.Image(png, 20, 60);
    const std::string file = (dir / "check.pdf").string();
    pdf.Output(file, 'F');
    ASSERT_FALSE(pdf.Failed()) << pdf.GetErrorMessage();

    const colvex_test::ToolResult check = colvex_test::RunTool({"qpdf", "--check", file});
    // qpdf also returns a nonzero code for mere warnings, so 0 means that it found nothing to
    // report.
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;

    const std::string prefix = (dir / "page").string();
    const colvex_test::ToolResult render = colvex_test::RunTool({"pdftoppm", "-png", "-r", "20", file, prefix});
    EXPECT_EQ(render.exitCode, 0) << render.output;
    // pdftoppm prints its complaints about a document even when it succeeds, so the output must be
    // empty as well.
    EXPECT_EQ(render.output, "");
    ASSERT_TRUE(fs::exists(prefix + "-1.png"));
    ASSERT_TRUE(fs::exists(prefix + "-2.png"));

    // The red rectangle (20..100 mm across, 100..140 mm down) is red on the page.
    const auto page = KZVLib::RasterImage::Load(prefix + "-1.png");
    ASSERT_TRUE(page);
    // At 20 dots per inch a millimetre is 0.787 pixels. The middle of the rectangle, (60, 120) mm,
    // falls on pixel (47, 94).
    const double pxPerMm = 20 / 25.4;
    const int x = static_cast<int>(60 * pxPerMm), y = static_cast<int>(120 * pxPerMm);
    const uint8_t* p = page->rgb.data() + (static_cast<size_t>(y) * page->width + x) * 3;
    // The limits leave room for small colour differences in the rendering but still tell red from
    // the white page, whose green and blue are high.
    EXPECT_GT(p[0], 200);
    EXPECT_LT(p[1], 60);
    EXPECT_LT(p[2], 60);
    // A landscape A5 page renders wider than high.
    const auto second = KZVLib::RasterImage::Load(prefix + "-2.png");
    ASSERT_TRUE(second);
    EXPECT_GT(second->width, second->height);
}

} // namespace
