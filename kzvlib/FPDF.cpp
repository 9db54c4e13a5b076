/*
 * Builds a PDF document in memory and delivers it as a string or a file. AddPage opens pages one
 * after another, and _out sends each line to the open page's own string or, when no page is open,
 * to the document buffer, going by m_state (0 new, 1 between pages, 2 page open, 3 finished).
 * Close ends the last page and has _enddoc write pages, fonts, images, info, catalog,
 * cross-reference table and trailer. Their order matters, because objects are numbered as they are
 * written and refer to each other by number.
 */
#include "kzvlib/FPDF.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace KZVLib {

namespace {

std::string Lower(std::string s)
{
    // tolower is defined only for EOF and the values of an unsigned char, so each byte is cast
    // first; where char is signed, bytes above 0x7F would arrive negative.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to)
{
    // An empty search text would be found at every position and the loop would never end.
    if (from.empty()) return;
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text, such as one backslash turned into two, is not replaced again.
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
}

// File names are 8-bit in the writer's interface; on disk they are UTF-8.
std::filesystem::path DiskPath(const std::string& name)
{
    return std::filesystem::path(fw::ToUtf8(fw::DecodeCodePage(name, fw::kCodePage1252)));
}

// A Windows-1252 text as a PDF text string readers take for what it is:
// UTF-16BE behind the byte-order mark, in hex so that the document keeps no
// NUL byte and needs no escapes. Read as PDFDocEncoding, the 1252 bytes
// 0x80 to 0x9F (euro sign, dashes, typographic quotes) would change meaning.
std::string UnicodeTextString(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "<FEFF";
    // One 16-bit unit per character, highest four bits first: byte 0x80, the euro sign, decodes to
    // U+20AC and adds 20AC; the letter A adds 0041.
    for (const wchar_t c : fw::DecodeCodePage(text, fw::kCodePage1252)) {
        const auto unit = static_cast<unsigned>(c) & 0xFFFF;
        for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
    }
    return out + ">";
}

} // namespace

FPDF::FPDF(const std::string& orientation, const std::string& unit, const std::string& format)
{
    // Lower case, because SetFont lowers a family name before it looks here.
    m_coreFonts = {"courier", "helvetica", "times", "symbol", "zapfdingbats"};
    // Upright sizes in points. The first entry is also what _getpagesize returns for an unknown
    // name, so the order counts.
    m_pageFormats = {CPSize("a3", 841.89f, 1190.55f), CPSize("a4", 595.28f, 841.89f), CPSize("a5", 420.94f, 595.28f),
                     CPSize("letter", 612, 792), CPSize("legal", 612, 1008)};

    // m_k is the number of points in one user unit. It must be set before _getpagesize and the
    // margins below, which divide by it.
    if (unit == "pt") {
        m_k = 1;
    } else if (unit == "mm") {
        m_k = 72 / 25.4f;
    } else if (unit == "cm") {
        m_k = 72 / 2.54f;
    } else if (unit == "in") {
        m_k = 72;
    } else {
        // Millimetres keep the document usable; the failure stays on record.
        Error("Incorrect unit: " + unit);
        m_k = 72 / 25.4f;
    }

    m_defPageFormat = _getpagesize(format);
    m_curPageFormat = m_defPageFormat;

    const std::string o = Lower(orientation);
    if (o == "l" || o == "landscape") {
        m_defOrientation = "L";
        // Formats are stored upright, so landscape swaps the sides.
        m_w = m_defPageFormat.height;
        m_h = m_defPageFormat.width;
    } else {
        if (o != "p" && o != "portrait") Error("Incorrect orientation: " + o);
        m_defOrientation = "P";
        m_w = m_defPageFormat.width;
        m_h = m_defPageFormat.height;
    }
    m_curOrientation = m_defOrientation;
    m_wPt = m_w * m_k;
    m_hPt = m_h * m_k;

    // 28.35 points are one centimetre: in millimetres the margin is 10, the cell padding 1 and the
    // line width 0.2.
    const float margin = 28.35f / m_k;
    SetMargins(margin, margin, 0);
    m_cMargin = margin / 10;
    m_lineWidth = 0.567f / m_k;
    m_fontSize = m_fontSizePt / m_k;
    // Needs m_h from above, since the break position is counted from the page height.
    SetAutoPageBreak(true, 2 * margin);
    SetDisplayMode("fullwidth", "continuous");
    SetCompression(false);
}

void FPDF::Error(const std::string& message)
{
    if (!m_failed) m_errorMessage = message;
    m_failed = true;
}

void FPDF::Open()
{
    m_state = 1;
}

void FPDF::SetMargins(float left, float top, float right)
{
    m_lMargin = left;
    m_tMargin = top;
    // A right margin of 0 stands for the same width as the left one.
    m_rMargin = right == 0 ? left : right;
}

void FPDF::SetLeftMargin(float margin)
{
    m_lMargin = margin;
    // On a started page the position moves only if it would lie left of the new margin.
    if (m_page > 0 && m_x < margin) m_x = margin;
}

void FPDF::SetTopMargin(float margin)
{
    m_tMargin = margin;
}

void FPDF::SetRightMargin(float margin)
{
    m_rMargin = margin;
}

void FPDF::SetAutoPageBreak(bool autoBreak, float margin)
{
    m_autoPageBreak = autoBreak;
    m_bMargin = margin;
    // The trigger is measured from the top: a height of 297 with a margin of 20 gives 277.
    // _beginpage works it out again when the page size changes.
    m_pageBreakTrigger = m_h - margin;
}

void FPDF::SetDisplayMode(const std::string& zoom, const std::string& layout)
{
    // An unknown name is recorded as an error and leaves the earlier mode in force.
    if (zoom == "fullpage" || zoom == "fullwidth" || zoom == "real" || zoom == "default")
        m_zoomMode = zoom;
    else
        Error("Incorrect zoom display mode: " + zoom);
    if (layout == "single" || layout == "continuous" || layout == "two" || layout == "default")
        m_layoutMode = layout;
    else
        Error("Incorrect layout display mode: " + layout);
}

void FPDF::SetCompression(bool)
{
    m_compress = false;
}

void FPDF::SetTitle(const std::string& text, bool)
{
    // Kept as it comes; _putinfo converts it when the document is closed.
    m_title = text;
}

void FPDF::SetSubject(const std::string& text, bool)
{
    m_subject = text;
}

void FPDF::SetAuthor(const std::string& text, bool)
{
    m_author = text;
}

void FPDF::SetKeywords(const std::string& text, bool)
{
    m_keywords = text;
}

void FPDF::SetCreator(const std::string& text, bool)
{
    m_creator = text;
}

void FPDF::AliasNbPages(const std::string& alias)
{
    // May be set at any time before Close, because _putpages replaces the alias once the page
    // count is known.
    m_aliasNbPages = alias;
}

void FPDF::AddPage(const std::string& orientation, const std::string& format)
{
    if (m_state == 3) {
        // A page after the end would start a second document in the buffer.
        Error("The document is already closed");
        return;
    }
    if (m_state == 0) Open();

    // A page's content starts with default graphics settings, and _beginpage clears the font
    // family, so font, colours and line width are saved here and written again below.
    const std::string family = m_fontFamily;
    // Underline is held apart from the style; without the U, the SetFont calls below would turn it
    // off.
    const std::string style = m_fontStyle + (m_underline ? "U" : "");
    const float fontSize = m_fontSizePt;
    const float lw = m_lineWidth;
    const std::string dc = m_drawColor, fc = m_fillColor, tc = m_textColor;
    const bool cf = m_colorFlag;

    if (m_page > 0) {
        // The flag keeps Cell and Image from breaking the page while the footer is drawn, which
        // would lead back into this method.
        m_inFooter = true;
        Footer();
        m_inFooter = false;
        _endpage();
    }
    _beginpage(orientation, format);

    // Projecting square line caps, so that separately drawn border lines meet at the corners.
    _out("2 J");
    m_lineWidth = lw;
    _out(FormatC("%.2f w", lw * m_k));
    // With the family cleared, SetFont does not return early and so writes the font operator into
    // this page.
    if (!family.empty()) SetFont(family, style, fontSize);
    m_drawColor = dc;
    // Black is the default at the start of a page and needs no operator.
    if (dc != "0 G") _out(dc);
    m_fillColor = fc;
    if (fc != "0 g") _out(fc);
    m_textColor = tc;
    m_colorFlag = cf;

    m_inHeader = true;
    Header();
    m_inHeader = false;

    // Line width, font and colours go back to what they were before the header, so the caller's
    // settings survive a page change.
    if (m_lineWidth != lw) {
        m_lineWidth = lw;
        _out(FormatC("%.2f w", lw * m_k));
    }
    if (!family.empty()) SetFont(family, style, fontSize);
    if (m_drawColor != dc) {
        m_drawColor = dc;
        _out(dc);
    }
    if (m_fillColor != fc) {
        m_fillColor = fc;
        _out(fc);
    }
    m_textColor = tc;
    m_colorFlag = cf;
}

void FPDF::Close()
{
    if (m_state == 3) return;
    // The document needs a page: the catalog's open action points to object 3, which is the first
    // one.
    if (m_page == 0) AddPage("", "");
    m_inFooter = true;
    Footer();
    m_inFooter = false;
    _endpage();
    _enddoc();
}

std::string FPDF::Output(const std::string& name, char destination)
{
    // Closing completes the buffer. A repeated call finds state 3 and delivers the same bytes
    // again.
    if (m_state < 3) Close();
    std::string file = name;
    char dest = static_cast<char>(std::toupper(static_cast<unsigned char>(destination)));
    // Without a destination the document goes to a file, named doc.pdf if no name is given either.
    if (dest == '\0') {
        if (file.empty()) file = "doc.pdf";
        dest = 'F';
    }
    switch (dest) {
    case 'F': {
        std::FILE* f = std::fopen(DiskPath(file).c_str(), "wb");
        if (!f) {
            Error("Unable to create output file: " + file);
            return {};
        }
        const bool written = std::fwrite(m_buffer.data(), 1, m_buffer.size(), f) == m_buffer.size();
        // Buffered bytes may reach the disk only in fclose, so its result counts too. The file is
        // closed even after a short write.
        const bool closed = std::fclose(f) == 0;
        if (!written || !closed) Error("Unable to write output file: " + file);
        return {};
    }
    case 'S': return m_buffer;
    case 'D': _checkoutput(); return {};
    case 'I': return {};
    default: Error(std::string("Incorrect output destination: ") + dest); return {};
    }
}

void FPDF::_out(const std::string& line)
{
    // Page content is collected apart because its length has to be written before the content
    // itself.
    if (m_state == 2)
        m_pages[static_cast<size_t>(m_page) - 1] += line + "\n";
    else
        m_buffer += line + "\n";
}

void FPDF::_newobj()
{
    ++m_objectCounter;
    // Taken before the heading line, as the cross-reference table must point at the object's
    // number. Object n has its offset at index n - 1.
    m_offsets.push_back(static_cast<int>(m_buffer.size()));
    _out(std::to_string(m_objectCounter) + " 0 obj");
}

void FPDF::_putstream(const std::string& data)
{
    _out("stream");
    // The line end that _out adds behind the data is not part of the stream and is not counted in
    // /Length.
    _out(data);
    _out("endstream");
}

std::string FPDF::_escape(const std::string& text)
{
    std::string s = text;
    // Backslashes go first; done later, this step would double the ones put before the
    // parentheses.
    ReplaceAll(s, "\\", "\\\\");
    ReplaceAll(s, "(", "\\(");
    ReplaceAll(s, ")", "\\)");
    // A bare carriage return inside a PDF string is read as a line feed, so it is written as an
    // escape.
    ReplaceAll(s, "\r", "\\r");
    return s;
}

std::string FPDF::_textstring(const std::string& text)
{
    return "(" + _escape(text) + ")";
}

CPSize FPDF::_getpagesize(const std::string& format) const
{
    const std::string name = Lower(format);
    const CPSize* found = &m_pageFormats.front();
    for (const CPSize& p : m_pageFormats) {
        if (p.name == name) {
            found = &p;
            break;
        }
    }
    // The table holds points; the result is in user units, so an A4 width of 595.28 becomes about
    // 210 in millimetres.
    return CPSize(found->name, found->width / m_k, found->height / m_k);
}

void FPDF::_beginpage(const std::string& orientation, const std::string& format)
{
    ++m_page;
    m_pages.emplace_back();
    m_state = 2;
    m_x = m_lMargin;
    m_y = m_tMargin;
    m_fontFamily.clear();

    // Only the first letter counts, so "landscape" and "l" both give L. A value other than P is
    // laid out as landscape.
    const std::string o =
        orientation.empty()
            ? m_defOrientation
            : std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(orientation[0]))));
    const CPSize size = format.empty() ? m_defPageFormat : _getpagesize(format);

    // Both sizes come from the same division in _getpagesize, so the same format compares equal
    // although these are floats.
    if (o != m_curOrientation || size.width != m_curPageFormat.width || size.height != m_curPageFormat.height) {
        if (o == "P") {
            m_w = size.width;
            m_h = size.height;
        } else {
            m_w = size.height;
            m_h = size.width;
        }
        m_wPt = m_w * m_k;
        m_hPt = m_h * m_k;
        m_pageBreakTrigger = m_h - m_bMargin;
        m_curOrientation = o;
        m_curPageFormat = size;
    }
    // One entry per page, in step with m_pages. It is valid only where the page differs from the
    // document's default; otherwise the MediaBox of the page tree applies.
    if (o != m_defOrientation || size.width != m_defPageFormat.width || size.height != m_defPageFormat.height)
        m_pageSizes.emplace_back("", m_wPt, m_hPt);
    else
        m_pageSizes.emplace_back();
}

void FPDF::_endpage()
{
    m_state = 1;
}

void FPDF::_enddoc()
{
    // Pages come first because their numbers are taken to start at 3; info and catalog come last
    // because _puttrailer finds them by counting back.
    _putheader();
    _putpages();
    _putresources();

    _newobj();
    _out("<<");
    _putinfo();
    _out(">>");
    _out("endobj");

    _newobj();
    _out("<<");
    _putcatalog();
    _out(">>");
    _out("endobj");

    // Taken before the word xref is written, as startxref must give exactly that position.
    const size_t xref = m_buffer.size();
    _out("xref");
    _out("0 " + std::to_string(m_objectCounter + 1));
    // Entry 0 heads the list of free objects. Entries must be 20 bytes long: ten digits, a space,
    // five digits, a space, a letter, a space and the newline from _out.
    _out("0000000000 65535 f ");
    for (int i = 1; i <= m_objectCounter; ++i) _out(FormatC("%010d 00000 n ", m_offsets[static_cast<size_t>(i) - 1]));

    _out("trailer");
    _out("<<");
    _puttrailer();
    _out(">>");
    _out("startxref");
    _out(std::to_string(xref));
    _out("%%EOF");
    m_state = 3;
}

void FPDF::_putheader()
{
    _out("%PDF-" + m_pdfVersion);
}

void FPDF::_putpages()
{
    const int nb = m_page;
    if (!m_aliasNbPages.empty()) {
        // Must happen before the lengths are written, since it changes them: {nb} in a 12-page
        // document becomes two bytes shorter.
        for (std::string& content : m_pages) ReplaceAll(content, m_aliasNbPages, std::to_string(nb));
    }
    float wPt = m_defPageFormat.width * m_k;
    float hPt = m_defPageFormat.height * m_k;
    if (m_defOrientation != "P") std::swap(wPt, hPt);

    for (int p = 1; p <= nb; ++p) {
        const size_t i = static_cast<size_t>(p) - 1;
        // Page p gets object 2p + 1 and its content 2p + 2: page 1 has 3 and 4, page 2 has 5 and
        // 6. The /Kids list relies on this.
        _newobj();
        _out("<</Type /Page");
        _out("/Parent 1 0 R");
        if (m_pageSizes[i].valid)
            _out(FormatC("/MediaBox [0 0 %.2f %.2f]", m_pageSizes[i].width, m_pageSizes[i].height));
        _out("/Resources 2 0 R");
        // The content is the very next object, so nothing may be numbered in between.
        _out("/Contents " + std::to_string(m_objectCounter + 1) + " 0 R>>");
        _out("endobj");

        _newobj();
        _out("<</Length " + std::to_string(m_pages[i].size()) + ">>");
        _putstream(m_pages[i]);
        _out("endobj");
    }

    // Number 1 was reserved from the start so that pages could name their parent; only now is its
    // offset known.
    m_offsets[0] = static_cast<int>(m_buffer.size());
    _out("1 0 obj");
    _out("<</Type /Pages");
    std::string kids = "/Kids [";
    for (int i = 0; i < nb; ++i) kids += std::to_string(2 * i + 3) + " 0 R ";
    _out(kids + "]");
    _out("/Count " + std::to_string(nb));
    _out(FormatC("/MediaBox [0 0 %.2f %.2f]", wPt, hPt));
    _out(">>");
    _out("endobj");
}

std::string FPDF::BaseFontName(const CFontDef& font)
{
    // The fourteen standard names every reader knows.
    const bool bold = font.style.find('B') != std::string::npos;
    const bool italic = font.style.find('I') != std::string::npos;
    // Bold counts 1 and italic 2, which indexes the name tables: BI gives 3, as in
    // Times-BoldItalic.
    const int variant = (bold ? 1 : 0) + (italic ? 2 : 0);
    if (font.family == "courier") {
        static const char* names[] = {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"};
        return names[variant];
    }
    if (font.family == "helvetica") {
        static const char* names[] = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"};
        return names[variant];
    }
    if (font.family == "times") {
        static const char* names[] = {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"};
        return names[variant];
    }
    if (font.family == "symbol") return "Symbol";
    if (font.family == "zapfdingbats") return "ZapfDingbats";
    // Other families can come in through AddFont; their lower-case name gets a capital first
    // letter.
    std::string name = font.family;
    if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return bold ? name + "-Bold" : name;
}

void FPDF::_putfonts()
{
    for (CFontDef& font : m_fonts) {
        // The number _newobj is about to give; _putresourcedict refers to it later.
        font.objectNumber = m_objectCounter + 1;
        _newobj();
        const std::string base = BaseFontName(font);
        _out("<</Type /Font");
        _out("/BaseFont /" + base);
        _out("/Subtype /Type1");
        // Symbol and ZapfDingbats have built-in encodings of their own; for the others WinAnsi
        // matches the 8-bit texts.
        if (base != "Symbol" && base != "ZapfDingbats") _out("/Encoding /WinAnsiEncoding");
        _out(">>");
        _out("endobj");
    }
}

void FPDF::_putimages()
{
    for (CImageDef& image : m_images) _putimage(image);
}

void FPDF::_putimage(CImageDef& image)
{
    _newobj();
    image.objectNumber = m_objectCounter;
    const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
    _out("<</Type /XObject");
    _out("/Subtype /Image");
    _out("/Width " + std::to_string(w));
    _out("/Height " + std::to_string(h));
    _out("/ColorSpace /" + image.colorSpace);
    _out("/BitsPerComponent " + std::to_string(image.bitsPerComponent));
    _out("/Filter /ASCIIHexDecode");
    _out("");

    static const char hex[] = "0123456789ABCDEF";
    std::string data;
    // Six hex digits per pixel and the end mark: 2 by 1 pixels take 13 characters.
    data.reserve(static_cast<size_t>(w) * h * 6 + 1);
    const RasterImage* bmp = image.bitmap.get();
    uint8_t rgb[3] = {0, 0, 0};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (bmp && x < bmp->width && y < bmp->height) {
                const uint8_t* p = bmp->rgb.data() + (static_cast<size_t>(y) * bmp->width + x) * 3;
                rgb[0] = p[0];
                rgb[1] = p[1];
                rgb[2] = p[2];
            }
            for (uint8_t c : rgb) {
                data.push_back(hex[c >> 4]);
                data.push_back(hex[c & 15]);
            }
        }
    }
    // The end mark of the hex data counts towards the length, so it is added before /Length is
    // written.
    data.push_back('>');
    _out("/Length " + std::to_string(data.size()) + ">>");
    _putstream(data);
    _out("endobj");
}

void FPDF::_putxobjectdict()
{
    // The same name, /I and the index, that Image wrote into the page content.
    for (const CImageDef& image : m_images)
        _out("/I" + std::to_string(image.index) + " " + std::to_string(image.objectNumber) + " 0 R");
}

void FPDF::_putresourcedict()
{
    _out("/ProcSet [/PDF /Text /ImageB /ImageC /ImageI]");
    _out("/Font <<");
    for (const CFontDef& font : m_fonts)
        _out("/F" + std::to_string(font.index) + " " + std::to_string(font.objectNumber) + " 0 R");
    _out(">>");
    _out("/XObject <<");
    _putxobjectdict();
    _out(">>");
}

void FPDF::_putresources()
{
    // Fonts and images go first, because the dictionary needs the object numbers they receive
    // while being written.
    _putfonts();
    _putimages();
    m_offsets[1] = static_cast<int>(m_buffer.size());
    _out("2 0 obj");
    _out("<<");
    _putresourcedict();
    _out(">>");
    _out("endobj");
}

void FPDF::_putinfo()
{
    _out("/Producer " + _textstring(std::string("FPDF ") + "1.7"));
    if (!m_title.empty()) _out("/Title " + UnicodeTextString(m_title));
    if (!m_subject.empty()) _out("/Subject " + UnicodeTextString(m_subject));
    if (!m_author.empty()) _out("/Author " + UnicodeTextString(m_author));
    if (!m_keywords.empty()) _out("/Keywords " + UnicodeTextString(m_keywords));
    if (!m_creator.empty()) _out("/Creator " + UnicodeTextString(m_creator));
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    // tm_year counts from 1900 and tm_mon from 0. The time is local and carries no zone.
    _out("/CreationDate " + _textstring(FormatC("D:%04d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                                                t.tm_hour, t.tm_min, t.tm_sec)));
}

void FPDF::_putcatalog()
{
    _out("/Type /Catalog");
    _out("/Pages 1 0 R");
    // The mode "default" matches no branch, writes no action and so leaves the view to the reader.
    if (m_zoomMode == "fullpage")
        _out("/OpenAction [3 0 R /Fit]");
    else if (m_zoomMode == "fullwidth")
        _out("/OpenAction [3 0 R /FitH null]");
    else if (m_zoomMode == "real")
        _out("/OpenAction [3 0 R /XYZ null null 1]");
    if (m_layoutMode == "single")
        _out("/PageLayout /SinglePage");
    else if (m_layoutMode == "continuous")
        _out("/PageLayout /OneColumn");
    else if (m_layoutMode == "two")
        _out("/PageLayout /TwoColumnLeft");
}

void FPDF::_puttrailer()
{
    // One more than the highest number, as entry 0 counts too. _enddoc wrote the catalog last and
    // the info just before it.
    _out("/Size " + std::to_string(m_objectCounter + 1));
    _out("/Root " + std::to_string(m_objectCounter) + " 0 R");
    _out("/Info " + std::to_string(m_objectCounter - 1) + " 0 R");
}

int FPDF::FindFont(const std::string& key) const
{
    // The result is a position in m_fonts, one less than the font's own index.
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i].key == key) return static_cast<int>(i);
    return -1;
}

int FPDF::FindImage(const std::string& fileName) const
{
    if (fileName.empty()) return -1;
    for (size_t i = 0; i < m_images.size(); ++i)
        if (m_images[i].fileName == fileName) return static_cast<int>(i);
    return -1;
}

} // namespace KZVLib
