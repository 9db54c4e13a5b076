/*
 * Turns drawing calls into PDF operators on the open page and keeps the position, font and colours
 * they depend on. User coordinates run down from the top, PDF coordinates up from the bottom, so
 * each drawing method converts y with m_h and scales by m_k. MultiCell splits text into lines and
 * hands them to Cell, and Cell and Image call AddPage when their content would pass the break
 * trigger. Settings made before the first page are only remembered; AddPage writes them out.
 */
#include "kzvlib/FPDF.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"

#include <algorithm>
#include <cctype>

namespace KZVLib {

namespace {

// Advance widths of Helvetica in the Windows ANSI encoding, in thousandths of
// the font size, from the published font metrics. Control codes measure 278,
// the unassigned codes 350. Every font measures with this one table.
constexpr short kHelveticaWidths[256] = {
    278,  278,  278, 278, 278, 278,  278, 278, 278,  278, 278, 278, 278, 278, 278, 278, 278, 278, 278, 278,  278,  278,
    278,  278,  278, 278, 278, 278,  278, 278, 278,  278, 278, 278, 355, 556, 556, 889, 667, 191, 333, 333,  389,  584,
    278,  333,  278, 278, 556, 556,  556, 556, 556,  556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  1015, 667,
    667,  722,  722, 667, 611, 778,  722, 278, 500,  667, 556, 833, 722, 778, 667, 778, 722, 667, 611, 722,  667,  944,
    667,  667,  611, 278, 278, 278,  469, 556, 333,  556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500,  222,  833,
    556,  556,  556, 556, 333, 500,  278, 556, 500,  722, 500, 500, 500, 334, 260, 334, 584, 350, 556, 350,  222,  556,
    333,  1000, 556, 556, 333, 1000, 667, 333, 1000, 350, 611, 350, 350, 222, 222, 333, 333, 350, 556, 1000, 333,  1000,
    500,  333,  944, 350, 500, 667,  278, 333, 556,  556, 556, 556, 260, 556, 333, 737, 370, 556, 584, 333,  737,  333,
    400,  584,  333, 333, 333, 556,  537, 278, 333,  333, 365, 556, 834, 834, 834, 611, 667, 667, 667, 667,  667,  667,
    1000, 722,  667, 667, 667, 667,  278, 278, 278,  278, 722, 722, 778, 778, 778, 778, 778, 584, 778, 722,  722,  722,
    722,  667,  667, 611, 556, 556,  556, 556, 556,  556, 889, 500, 556, 556, 556, 556, 278, 278, 278, 278,  556,  556,
    556,  556,  556, 556, 556, 584,  611, 556, 556,  556, 556, 500, 556, 500,
};

std::string Upper(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool Contains(const std::string& s, char c)
{
    return s.find(c) != std::string::npos;
}

} // namespace

CFontDef::CFontDef()
{
    std::copy(std::begin(kHelveticaWidths), std::end(kHelveticaWidths), widths);
}

bool FPDF::PageOpen(const char* operation)
{
    if (m_state == 2) return true;
    // Before the first page or after the end the operator would land outside
    // any page and break the file.
    Error(std::string("No open page for ") + operation);
    return false;
}

void FPDF::SetX(float x)
{
    // Negative values count from the right edge: -10 on a page 210 wide gives 200.
    m_x = x >= 0 ? x : m_w + x;
}

void FPDF::SetY(float y)
{
    // Setting y also returns x to the left margin.
    m_x = m_lMargin;
    m_y = y >= 0 ? y : m_h + y;
}

void FPDF::SetXY(float x, float y)
{
    // SetY must come first, because it resets x and would undo SetX.
    SetY(y);
    SetX(x);
}

void FPDF::Ln(float h)
{
    m_x = m_lMargin;
    m_y += h == 0 ? m_lasth : h;
}

std::string FPDF::ColorOperator(int r, int g, int b, bool stroke) const
{
    // Grey needs one number, colour three. Capital operators set the stroke colour, small ones the
    // fill colour: SetDrawColor(128) gives "0.502 G".
    if ((r == 0 && g == 0 && b == 0) || g == -1) return FormatC(stroke ? "%.3f G" : "%.3f g", r / 255.0);
    return FormatC(stroke ? "%.3f %.3f %.3f RG" : "%.3f %.3f %.3f rg", r / 255.0, g / 255.0, b / 255.0);
}

void FPDF::SetDrawColor(int r, int g, int b)
{
    m_drawColor = ColorOperator(r, g, b, true);
    if (m_state == 2) _out(m_drawColor);
}

void FPDF::SetFillColor(int r, int g, int b)
{
    m_fillColor = ColorOperator(r, g, b, false);
    // PDF paints text with the fill colour, so a differing text colour has to be set around each
    // text.
    m_colorFlag = m_fillColor != m_textColor;
    if (m_state == 2) _out(m_fillColor);
}

void FPDF::SetTextColor(int r, int g, int b)
{
    // Nothing is written here; Text and Cell read m_textColor when they draw.
    m_textColor = ColorOperator(r, g, b, false);
    m_colorFlag = m_fillColor != m_textColor;
}

void FPDF::SetLineWidth(float width)
{
    m_lineWidth = width;
    if (m_state == 2) _out(FormatC("%.2f w", width * m_k));
}

void FPDF::Line(float x1, float y1, float x2, float y2)
{
    if (!PageOpen("Line")) return;
    // Flips y: 10 mm from the top of an A4 page is 841.89 - 28.35, or 813.54 points from the
    // bottom.
    _out(FormatC("%.2f %.2f m %.2f %.2f l S", x1 * m_k, (m_h - y1) * m_k, x2 * m_k, (m_h - y2) * m_k));
}

void FPDF::Rect(float x, float y, float w, float h, const std::string& style)
{
    if (!PageOpen("Rect")) return;
    const char* op = style == "F" ? "f" : (style == "FD" || style == "DF") ? "B" : "S";
    // The height is negative because the rectangle reaches down from y, while PDF counts upwards.
    _out(FormatC("%.2f %.2f %.2f %.2f re %s", x * m_k, (m_h - y) * m_k, w * m_k, -h * m_k, op));
}

void FPDF::AddFont(std::string family, std::string style, const std::string& file)
{
    family = Lower(family);
    style = Upper(style);
    // One spelling per style, or the same font would be registered under two keys.
    if (style == "IB") style = "BI";
    const std::string key = family + style;
    // A font registered before stays as it is, with the index that pages already use.
    if (FindFont(key) >= 0) return;
    CFontDef font = _loadfont(file);
    font.family = family;
    font.key = key;
    font.style = style;
    font.index = static_cast<int>(m_fonts.size()) + 1;
    m_fonts.push_back(font);
}

void FPDF::SetFont(std::string family, std::string style, float size)
{
    family = family.empty() ? m_fontFamily : Lower(family);
    style = Upper(style);
    // U is kept as a flag and taken out of the style, so "BU" and "B" share one font.
    if (Contains(style, 'U')) {
        m_underline = true;
        style.erase(std::remove(style.begin(), style.end(), 'U'), style.end());
    } else {
        m_underline = false;
    }
    if (style == "IB") style = "BI";
    if (size == 0) size = m_fontSizePt;

    // Nothing to write if the font is already in force. On a new page _beginpage has cleared the
    // family, so this does not hide the needed operator.
    if (family == m_fontFamily && style == m_fontStyle && size == m_fontSizePt) return;

    std::string key = family + style;
    // The name is looked up as given first, so a font added as "arial" is used before arial is
    // taken for helvetica.
    if (FindFont(key) < 0) {
        if (family == "arial") family = "helvetica";
        if (std::find(m_coreFonts.begin(), m_coreFonts.end(), family) != m_coreFonts.end()) {
            // These two have a single face, so every style leads to the same key.
            if (family == "symbol" || family == "zapfdingbats") style.clear();
            key = family + style;
            if (FindFont(key) < 0) AddFont(family, style, "");
        } else {
            // Selecting it anyway would leave the page's text without a font.
            Error("Undefined font: " + family + " " + style);
            return;
        }
    }

    m_fontFamily = family;
    m_fontStyle = style;
    m_fontSizePt = size;
    m_fontSize = size / m_k;
    const int i = FindFont(key);
    if (i >= 0) m_currentFont = m_fonts[static_cast<size_t>(i)];
    // Before the first page only the members change; AddPage calls SetFont again once a page is
    // open.
    if (m_state == 2) _out(FormatC("BT /F%d %.2f Tf ET", m_currentFont.index, m_fontSizePt));
}

float FPDF::GetStringWidth(const std::string& text) const
{
    // Sums thousandths of the font size and scales once: "Hi" is 722 + 222 = 944, at 12 points
    // 11.33 points wide.
    float w = 0;
    for (char c : text) w += m_currentFont.widths[static_cast<unsigned char>(c)];
    return w * m_fontSize / 1000;
}

void FPDF::Text(float x, float y, const std::string& text)
{
    if (!PageOpen("Text")) return;
    if (m_currentFont.index == 0) {
        Error("No font selected for text");
        return;
    }
    // Here y is the baseline of the text, not its top edge.
    std::string s = FormatC("BT %.2f %.2f Td ", x * m_k, (m_h - y) * m_k) + "(" + _escape(text) + ") Tj ET";
    if (m_underline && !text.empty()) s += " " + _dounderline(x, y, text);
    // q and Q save and restore the graphics state, so the fill colour holds again after the text.
    if (m_colorFlag) s = "q " + m_textColor + " " + s + " Q";
    _out(s);
}

void FPDF::Cell(float w, float h, const std::string& text, const std::string& border, int ln, const std::string& align,
                bool fill, const std::string& link)
{
    if (!PageOpen("Cell")) return;
    const float k = m_k;
    // The header and footer flags stop a cell drawn there from starting another page from within
    // AddPage.
    if (m_y + h > m_pageBreakTrigger && !m_inHeader && !m_inFooter && AcceptPageBreak()) {
        const float x = m_x;
        const float ws = m_ws;
        // Word spacing is switched off before the page change, so that footer and header are not
        // stretched, and set again on the new page.
        if (ws > 0) {
            m_ws = 0;
            _out("0 Tw");
        }
        // Passes the current orientation and format on, so the text continues on a page of the
        // same kind. y starts at the top margin and x is put back.
        AddPage(m_curOrientation, m_curPageFormat.name);
        m_x = x;
        if (ws > 0) {
            m_ws = ws;
            _out(FormatC("%.3f Tw", ws * k));
        }
    }
    // Width 0 reaches to the right margin. x is final only now, after a possible page break.
    if (w == 0) w = m_w - m_rMargin - m_x;

    const float x = m_x, y = m_y, H = m_h;
    std::string s;
    if (fill || border == "1") {
        // f fills, S strokes the outline, B does both.
        const char* op = fill ? (border == "1" ? "B" : "f") : "S";
        s = FormatC("%.2f %.2f %.2f %.2f re %s ", x * k, (H - y) * k, w * k, -h * k, op);
    }
    // The border "1" was drawn with the rectangle and contains none of these letters, so nothing
    // is drawn twice.
    if (!border.empty()) {
        auto edge = [&](float x1, float y1, float x2, float y2) {
            s += FormatC("%.2f %.2f m %.2f %.2f l S ", x1 * k, (H - y1) * k, x2 * k, (H - y2) * k);
        };
        if (Contains(border, 'L')) edge(x, y, x, y + h);
        if (Contains(border, 'T')) edge(x, y, x + w, y);
        if (Contains(border, 'R')) edge(x + w, y, x + w, y + h);
        if (Contains(border, 'B')) edge(x, y + h, x + w, y + h);
    }
    if (!text.empty()) {
        if (m_currentFont.index == 0) {
            Error("No font selected for text");
        } else {
            // Left alignment starts after the padding. In a cell 50 wide with padding 1, a text 20
            // wide starts at 29 for R and at 15 for C.
            float dx = m_cMargin;
            if (align == "R")
                dx = w - m_cMargin - GetStringWidth(text);
            else if (align == "C")
                dx = (w - GetStringWidth(text)) / 2;
            if (m_colorFlag) s += "q " + m_textColor + " ";
            // Carriage returns stay as they are in cell texts.
            std::string quoted;
            for (char c : text) {
                if (c == '\\' || c == '(' || c == ')') quoted += '\\';
                quoted += c;
            }
            // Middle of the cell plus 0.3 of the font size: y 20, height 10 and size 4 give 26.2.
            const float baseline = y + 0.5f * h + 0.3f * m_fontSize;
            s += FormatC("BT %.2f %.2f Td ", (x + dx) * k, (H - baseline) * k) + "(" + quoted + ") Tj ET";
            if (m_underline) s += " " + _dounderline(x + dx, baseline, text);
            if (m_colorFlag) s += " Q";
            if (!link.empty()) Link(x + dx, y + 0.5f * h - 0.5f * m_fontSize, GetStringWidth(text), m_fontSize, link);
        }
    }
    if (!s.empty()) _out(s);
    m_lasth = h;
    // 0 leaves the position to the right of the cell, 1 goes to the left margin of the next line,
    // and greater values go straight below with x unchanged.
    if (ln > 0) {
        m_y += h;
        if (ln == 1) m_x = m_lMargin;
    } else {
        m_x += w;
    }
}

void FPDF::MultiCell(float w, float h, const std::string& text, const std::string& border, const std::string& align,
                     bool fill)
{
    if (!PageOpen("MultiCell")) return;
    // Stays valid across page breaks: SetFont assigns into m_currentFont and the array keeps its
    // place.
    const float* cw = m_currentFont.widths;
    if (w == 0) w = m_w - m_rMargin - m_x;
    // Usable width in thousandths of the font size, so that table widths can be summed unscaled.
    // 100 mm with 1 mm padding at 12 points gives about 23150.
    const float wmax = (w - 2 * m_cMargin) * 1000 / m_fontSize;

    std::string s;
    for (char c : text)
        if (c != '\r') s += c;
    size_t nb = s.size();
    // One final line feed is dropped, or it would add an empty line.
    if (nb > 0 && s[nb - 1] == '\n') --nb;

    // b is the border of the next line and b2 that of the lines after the first, which have no
    // top. The bottom is added only for the last line: "1" starts as LRT, goes on as LR and ends
    // as LRB.
    std::string b, b2, frame = border;
    if (frame == "1") {
        frame = "LTRB";
        b = "LRT";
        b2 = "LR";
    } else if (!frame.empty()) {
        if (Contains(frame, 'L')) b2 += "L";
        if (Contains(frame, 'R')) b2 += "R";
        b = Contains(frame, 'T') ? b2 + "T" : b2;
    }

    auto resetSpacing = [&]() {
        if (m_ws > 0) {
            m_ws = 0;
            _out("0 Tw");
        }
    };

    // sep is the last space in the current line, or -1; j is where the line starts, l its width so
    // far, ls its width before sep, ns its number of spaces and nl the line number.
    long sep = -1;
    size_t i = 0, j = 0;
    float l = 0, ls = 0;
    int ns = 0, nl = 1;
    while (i < nb) {
        const char c = s[i];
        if (c == '\n') {
            // A line ended by a line feed is not stretched, so spacing left from the line before
            // must go first.
            resetSpacing();
            Cell(w, h, s.substr(j, i - j), b, 2, align, fill);
            ++i;
            sep = -1;
            j = i;
            l = 0;
            ns = 0;
            if (++nl == 2) b = b2;
            continue;
        }
        if (c == ' ') {
            sep = static_cast<long>(i);
            ls = l;
            ++ns;
        }
        l += cw[static_cast<unsigned char>(c)];
        if (l > wmax) {
            // Without a space the word is cut before the character that no longer fits.
            if (sep == -1) {
                // A single character wider than the cell still gets its own line.
                if (i == j) ++i;
                resetSpacing();
                Cell(w, h, s.substr(j, i - j), b, 2, align, fill);
            } else {
                if (align == "J") {
                    // Spreads the spare width over the gaps. The space at the break is counted in
                    // ns but not printed, hence ns - 1: a spare 1000 at font size 4 with ns 5
                    // gives 1 unit per gap.
                    m_ws = ns > 1 ? (wmax - ls) / 1000 * m_fontSize / (ns - 1) : 0;
                    _out(FormatC("%.3f Tw", m_ws * m_k));
                }
                Cell(w, h, s.substr(j, static_cast<size_t>(sep) - j), b, 2, align, fill);
                // Goes back to just after the space, so the word that did not fit is measured
                // again on the next line.
                i = static_cast<size_t>(sep) + 1;
            }
            sep = -1;
            j = i;
            l = 0;
            ns = 0;
            if (++nl == 2) b = b2;
        } else {
            ++i;
        }
    }
    // The last line keeps its natural spacing. If it is also the first, b still holds the top
    // border.
    resetSpacing();
    if (Contains(frame, 'B')) b += "B";
    Cell(w, h, s.substr(j, i - j), b, 2, align, fill);
    // Cell was called with ln 2, which leaves x at the block's left edge.
    m_x = m_lMargin;
}

void FPDF::_parsepng(CImageDef& image, const std::string& file)
{
    const std::filesystem::path path(fw::ToUtf8(fw::DecodeCodePage(file, fw::kCodePage1252)));
    std::shared_ptr<RasterImage> bitmap = RasterImage::Load(path);
    // The size stays 0, by which Image recognizes the failure.
    if (!bitmap) return;
    image.width = static_cast<float>(bitmap->width);
    image.height = static_cast<float>(bitmap->height);
    image.fileName = file;
    image.bitmap = std::move(bitmap);
}

void FPDF::Image(const std::string& file, float x, float y, float w, float h, const std::string& type,
                 const std::string& link)
{
    if (!PageOpen("Image")) return;
    // A file used before keeps its entry, so its pixels are stored once however often it is drawn.
    int index = FindImage(file);
    if (index < 0) {
        std::string t = type;
        if (t.empty()) {
            const size_t dot = file.rfind('.');
            if (dot == std::string::npos) {
                Error("Image file has no extension and no type was specified: " + file);
                // The whole name then usually fails as a type below; Error keeps the message given
                // here.
                t = file;
            } else {
                t = file.substr(dot + 1);
            }
        }
        t = Lower(t);
        if (t == "jpeg") t = "jpg";
        CImageDef info;
        if (t == "jpg") {
            _parsejpg(info, file);
        } else if (t == "png") {
            _parsepng(info, file);
        } else {
            Error("Unsupported image type: " + t);
            return;
        }
        // A picture without pixels cannot be placed: its size would divide by 0.
        if (info.width <= 0 || info.height <= 0) {
            Error("Unable to read image file: " + file);
            return;
        }
        info.index = static_cast<int>(m_images.size()) + 1;
        m_images.push_back(info);
        index = static_cast<int>(m_images.size()) - 1;
    }
    const CImageDef& info = m_images[static_cast<size_t>(index)];

    // Negative sizes are resolutions in dots per inch, and without any size 96 is taken: 192
    // pixels make 144 points, or 50.8 mm.
    if (w == 0 && h == 0) {
        w = -96;
        h = -96;
    }
    if (w < 0) w = info.width * 72 / -w / m_k;
    if (h < 0) h = info.height * 72 / -h / m_k;
    // A single missing side follows from the proportions: 400 by 200 pixels with a width of 50 get
    // a height of 25. This needs the negative sizes resolved first.
    if (w == 0) w = h * info.width / info.height;
    if (h == 0) h = w * info.height / info.width;

    // Without a y the image joins the text flow: it may start a new page, and it moves the
    // position down by its height. A given y does neither.
    if (y == -1) {
        if (m_y + h > m_pageBreakTrigger && !m_inHeader && !m_inFooter && AcceptPageBreak()) {
            const float keepX = m_x;
            AddPage(m_curOrientation, m_curPageFormat.name);
            m_x = keepX;
        }
        y = m_y;
        m_y += h;
    }
    if (x == -1) x = m_x;
    // The matrix stretches the image's unit square to w by h and puts its lower left corner at x,
    // y + h.
    _out(FormatC("q %.2f 0 0 %.2f %.2f %.2f cm /I%d Do Q", w * m_k, h * m_k, x * m_k, (m_h - (y + h)) * m_k,
                 info.index));
    if (!link.empty()) Link(x, y, w, h, link);
}

} // namespace KZVLib
