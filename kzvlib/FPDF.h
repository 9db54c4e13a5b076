/*
 * Declares the writer and the records it keeps for page sizes, fonts and images. A caller creates
 * an FPDF, adds a page, selects a font, draws, and ends with Output, which closes the document if
 * that has not been done. Lengths and positions are in the unit given to the constructor, measured
 * from the top left corner, and m_k turns them into points. Failures are recorded instead of
 * thrown, so a caller asks Failed after the work.
 */
#pragma once
// A small PDF writer: pages with text in the standard fonts, lines,
// rectangles and raster images, assembled in memory as one 8-bit string and
// returned or written as a file. All texts are 8-bit (Windows-1252).
#include "kzvlib/RasterImage.h"

#include <memory>
#include <string>
#include <vector>

namespace KZVLib {

// A named page size.
struct CPSize {
    CPSize() = default;
    CPSize(std::string name_, float width_, float height_)
        : name(std::move(name_)), width(width_), height(height_), valid(true)
    {}
    std::string name;
    float width = 0;
    float height = 0;
    // False only for a default-made size, which in m_pageSizes marks a page with the document's
    // own format.
    bool valid = false;
};

// A font used in the document.
struct CFontDef {
    // Fills widths, which has no initializer of its own.
    CFontDef();
    // Counts from 1 and names the font in page content, as in /F1. 0 means that no font has been
    // selected.
    int index = 0;
    std::string family = "courier";
    // Lower-case family and upper-case style joined, such as "helveticaBI"; AddFont keeps it
    // unique.
    std::string key = "courier";
    std::string style;
    float widths[256]; // advance widths in thousandths of the font size
    std::string type = "Core";
    // Overwritten by _putfonts before anything refers to it.
    int objectNumber = 5;
};

// An image used in the document.
struct CImageDef {
    std::string fileName;
    int index = 0;
    float width = 0; // pixels
    float height = 0;
    // Fits the three bytes per pixel that _putimage writes.
    std::string colorSpace = "DeviceRGB";
    int bitsPerComponent = 8;
    // Decoded pixels; shared by copies of the writer, never changed.
    std::shared_ptr<const RasterImage> bitmap;
    // Known only after _putimage has run; _putxobjectdict reads it then.
    int objectNumber = 0;
};

class FPDF {
public:
    FPDF() : FPDF("P", "mm", "A4") {}
    FPDF(const std::string& orientation, const std::string& unit, const std::string& format);

    void Open();
    // Empty arguments take the document's default orientation and format.
    void AddPage(const std::string& orientation = "", const std::string& format = "");
    void Close();
    // Returns the document only for destination 'S'; after 'F' the result is empty and Failed
    // tells whether writing worked.
    std::string Output(const std::string& name = "", char destination = '\0');
    int PageNo() const { return m_page; }

    void SetMargins(float left, float top, float right = 0);
    void SetLeftMargin(float margin);
    void SetTopMargin(float margin);
    void SetRightMargin(float margin);
    void SetAutoPageBreak(bool autoBreak, float margin = 0);
    // Asked by Cell and Image before they start a new page.
    bool AcceptPageBreak() const { return m_autoPageBreak; }
    void SetDisplayMode(const std::string& zoom, const std::string& layout = "continuous");
    void SetCompression(bool compress);
    void SetTitle(const std::string& text, bool isUTF8 = false);
    void SetSubject(const std::string& text, bool isUTF8 = false);
    void SetAuthor(const std::string& text, bool isUTF8 = false);
    void SetKeywords(const std::string& text, bool isUTF8 = false);
    void SetCreator(const std::string& text, bool isUTF8 = false);
    void AliasNbPages(const std::string& alias = "{nb}");
    float GetPtToUnit() const { return 1 / m_k; }
    // AddPage calls this on the new page, with m_inHeader set so that drawing here cannot break
    // the page.
    void Header() {}
    void Footer() {}

    // Keeps the first failure and marks the writer failed; the operation that
    // reported it goes on as far as it safely can.
    void Error(const std::string& message);
    bool Failed() const { return m_failed; }
    const std::string& GetErrorMessage() const { return m_errorMessage; }

    // Position, colours and line width.
    void SetX(float x);
    void SetY(float y);
    void SetXY(float x, float y);
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    void Ln(float h = 0);
    // Components run from 0 to 255; with g left at -1, r alone is a grey level.
    void SetDrawColor(int r, int g = -1, int b = -1);
    void SetFillColor(int r, int g = -1, int b = -1);
    void SetTextColor(int r, int g = -1, int b = -1);
    void SetLineWidth(float width);

    // Drawing on the open page.
    void Line(float x1, float y1, float x2, float y2);
    void Rect(float x, float y, float w, float h, const std::string& style = "");

    // Fonts and text.
    void SetFont(std::string family, std::string style = "", float size = 0);
    void AddFont(std::string family, std::string style = "", const std::string& file = "");
    void SetFontSize(int size) {}
    float GetStringWidth(const std::string& text) const;
    void Text(float x, float y, const std::string& text);
    void Cell(float w, float h = 0, const std::string& text = "", const std::string& border = "", int ln = 0,
              const std::string& align = "", bool fill = false, const std::string& link = "");
    void MultiCell(float w, float h, const std::string& text, const std::string& border = "",
                   const std::string& align = "J", bool fill = false);

    // Images (PNG and JPEG).
    void Image(const std::string& file, float x = -1, float y = -1, float w = 0, float h = 0,
               const std::string& type = "", const std::string& link = "");
    void Link(float x, float y, float w, float h, const std::string& link) {}

private:
    void _out(const std::string& line);
    void _newobj();
    void _putstream(const std::string& data);
    static std::string _escape(const std::string& text);
    static std::string _textstring(const std::string& text);
    CPSize _getpagesize(const std::string& format) const;
    void _beginpage(const std::string& orientation, const std::string& format);
    void _endpage();
    void _enddoc();
    void _putheader();
    void _putpages();
    void _putfonts();
    void _putimages();
    void _putimage(CImageDef& image);
    void _putxobjectdict();
    void _putresourcedict();
    void _putresources();
    void _putinfo();
    void _putcatalog();
    void _puttrailer();
    void _checkoutput() {}
    CFontDef _loadfont(const std::string& file) const { return CFontDef(); }
    std::string _dounderline(float x, float y, const std::string& text) const { return {}; }
    // Both types end up as the same decoded pixels, so one method serves them.
    void _parsejpg(CImageDef& image, const std::string& file) { _parsepng(image, file); }
    void _parsepng(CImageDef& image, const std::string& file);

    // The drawing operations need an open page.
    bool PageOpen(const char* operation);
    std::string ColorOperator(int r, int g, int b, bool stroke) const;
    int FindFont(const std::string& key) const;
    int FindImage(const std::string& fileName) const;
    static std::string BaseFontName(const CFontDef& font);

    int m_page = 0;
    // Starts at 2 because number 1 is kept for the page tree and 2 for the resources.
    int m_objectCounter = 2;
    // Byte offsets in m_buffer, object n at index n - 1; the first two are filled in late.
    std::vector<int> m_offsets{0, 0};
    std::string m_buffer;
    // Content of each page, page n at index n - 1.
    std::vector<std::string> m_pages;
    // 0 new, 1 between pages, 2 page open, 3 finished; decides where _out writes.
    int m_state = 0;
    bool m_compress = false;
    float m_k = 1;
    std::string m_defOrientation, m_curOrientation;
    std::vector<CPSize> m_pageFormats;
    CPSize m_defPageFormat, m_curPageFormat;
    std::vector<CPSize> m_pageSizes;
    float m_wPt = 0, m_hPt = 0;
    // Size of the current page in user units, with the sides already swapped for landscape.
    float m_w = 0, m_h = 0;
    float m_lMargin = 0, m_tMargin = 0, m_rMargin = 0, m_bMargin = 0;
    // Padding between a cell's edge and its text.
    float m_cMargin = 0;
    float m_x = 0, m_y = 0;
    // Height of the last cell, which Ln uses when called with 0.
    float m_lasth = 0;
    float m_lineWidth = 0;
    std::vector<std::string> m_coreFonts;
    std::vector<CFontDef> m_fonts;
    std::string m_fontFamily, m_fontStyle;
    bool m_underline = false;
    // A copy of the selected entry in m_fonts, so a growing vector does not affect it.
    CFontDef m_currentFont;
    float m_fontSizePt = 12;
    float m_fontSize = 0;
    // Complete PDF operators, ready to be written and compared as text.
    std::string m_drawColor = "0 G", m_fillColor = "0 g", m_textColor = "0 g";
    // True when text and fill colour differ, so texts must set their own colour.
    bool m_colorFlag = false;
    // Extra space between words, above 0 only while MultiCell writes a justified line.
    float m_ws = 0;
    std::vector<CImageDef> m_images;
    bool m_autoPageBreak = true;
    float m_pageBreakTrigger = 0;
    bool m_inHeader = false, m_inFooter = false;
    std::string m_zoomMode, m_layoutMode;
    std::string m_title, m_subject, m_author, m_keywords, m_creator;
    // While empty, _putpages replaces nothing.
    std::string m_aliasNbPages;
    std::string m_pdfVersion = "1.3";

    bool m_failed = false;
    std::string m_errorMessage;
};

} // namespace KZVLib
