/*
 * Paints small pictures pixel by pixel and picks them by number. DrawLibraryImage tries the LED
 * strips, then the button glyphs, and leaves the rest to DrawFlagImage. Each picture is built on a
 * Canvas, whose shapes all write through Set. A later shape covers an earlier one, so the order of
 * the drawing calls is part of the picture.
 */
#include "kzvlib/ui/LibraryBitmaps.h"

#include <cmath>
#include <initializer_list>

namespace KZVLib {

namespace {

struct Rgb {
    unsigned char r, g, b;
};

// Coordinates name pixel centres, so the middle of 15 pixels is 7. A pixel is either painted fully
// or not at all; with no blended edges, one key colour is enough to mark the transparent part.
class Canvas {
public:
    Canvas(int width, int height, Rgb background) : m_image(width, height, false)
    {
        Fill(0, 0, width, height, background);
    }

    void Set(int x, int y, Rgb c)
    {
        if (x < 0 || y < 0 || x >= m_image.GetWidth() || y >= m_image.GetHeight()) return;
        m_image.SetRGB(x, y, c.r, c.g, c.b);
    }
    // x1 and y1 are exclusive, so neighbouring areas can share a number: columns 10 to 15 paint 10
    // through 14.
    void Fill(int x0, int y0, int x1, int y1, Rgb c)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Set(x, y, c);
    }
    void Disc(double cx, double cy, double radius, Rgb c)
    {
        for (int y = 0; y < m_image.GetHeight(); ++y)
            for (int x = 0; x < m_image.GetWidth(); ++x)
                if (std::hypot(x - cx, y - cy) <= radius) Set(x, y, c);
    }
    // Pixels within half a width of the segment.
    void Line(double x0, double y0, double x1, double y1, double width, Rgb c)
    {
        const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
        for (int y = 0; y < m_image.GetHeight(); ++y)
            for (int x = 0; x < m_image.GetWidth(); ++x) {
                // t is the place of the nearest point along the segment, 0 at the start and 1 at
                // the end. A segment of length zero takes t = 0 and becomes a dot instead of
                // dividing by zero.
                double t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0;
                // The clamp rounds the ends: for a level line from x = 3 with width 2, the pixel
                // at 2 is painted and the one at 1 is not.
                t = t < 0 ? 0 : (t > 1 ? 1 : t);
                if (std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2) Set(x, y, c);
            }
    }
    void Triangle(double ax, double ay, double bx, double by, double cx, double cy, Rgb c)
    {
        auto side = [](double px, double py, double qx, double qy, double x, double y) {
            return (qx - px) * (y - py) - (qy - py) * (x - px);
        };
        for (int y = 0; y < m_image.GetHeight(); ++y)
            for (int x = 0; x < m_image.GetWidth(); ++x) {
                const double d1 = side(ax, ay, bx, by, x, y), d2 = side(bx, by, cx, cy, x, y),
                             d3 = side(cx, cy, ax, ay, x, y);
                const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
                // The sign of side tells on which side of an edge the pixel lies. Inside, the
                // three never have opposite signs, whichever way round the corners are given;
                // zero, on an edge, counts as inside.
                if (!(neg && pos)) Set(x, y, c);
            }
    }
    // Bands across the height (horizontal) or the width, in proportion to the weights.
    void Stripes(bool horizontal, std::initializer_list<std::pair<Rgb, int>> bands)
    {
        int total = 0;
        for (const auto& b : bands) total += b.second;
        const int extent = horizontal ? m_image.GetHeight() : m_image.GetWidth();
        int done = 0, start = 0;
        for (const auto& b : bands) {
            done += b.second;
            // Rounding the running sum instead of each band leaves no gap, and the last band ends
            // exactly at the extent. Three equal bands over 25 end at 8, 17 and 25. The weights
            // must add up to more than zero.
            const int end = (extent * done + total / 2) / total;
            if (horizontal)
                Fill(0, start, m_image.GetWidth(), end, b.first);
            else
                Fill(start, 0, end, m_image.GetHeight(), b.first);
            start = end;
        }
    }
    // The background colour (top-left pixel) becomes transparent.
    wxImage Transparent()
    {
        // The shapes must leave the top-left pixel alone, since it defines the key colour.
        const unsigned char r = m_image.GetRed(0, 0), g = m_image.GetGreen(0, 0), b = m_image.GetBlue(0, 0);
        m_image.SetMaskColour(r, g, b);
        return m_image;
    }
    const wxImage& Image() const { return m_image; }

private:
    wxImage m_image;
};

constexpr Rgb kMagenta{255, 0, 255}, kShadow{128, 128, 128}, kWhite{255, 255, 255}, kBlack{0, 0, 0},
    kFace{192, 192, 192}, kNavy{0, 0, 128};

// Two LED pictures of 15 by 15: off, then on. The rim is the grey that the
// loader maps to the system's shadow colour.
wxImage LedStrip(Rgb off, Rgb on, Rgb glow)
{
    Canvas c(30, 15, kMagenta);
    for (int picture = 0; picture < 2; ++picture) {
        // The centres are 7 and 22. With a radius of 6.2 the discs cover columns 1 to 13 and 16 to
        // 28, so neither picture reaches into the other.
        const double cx = picture * 15 + 7;
        c.Disc(cx, 7, 6.2, kShadow);
        c.Disc(cx, 7, 5.0, picture ? on : off);
        if (picture) c.Disc(cx - 2, 5, 1.2, glow);
    }
    return c.Image();
}

wxImage ButtonGlyph(int number, int height)
{
    Canvas c(16, height, kFace);
    const double mid = (height - 1) / 2.0;
    // Numbers eight apart share a glyph: 1218 and 1226 both give 2, the triangle pointing up.
    switch (number % 8) {
    case 0: c.Triangle(4, mid - 5, 12, mid, 4, mid + 5, kNavy); break;
    case 1: c.Triangle(11, mid - 5, 3, mid, 11, mid + 5, kNavy); break;
    case 2: c.Triangle(3, mid + 4, 12, mid + 4, 7.5, mid - 4, kNavy); break;
    case 3: c.Triangle(3, mid - 4, 12, mid - 4, 7.5, mid + 4, kNavy); break;
    case 4:
        c.Line(3, mid, 12, mid, 2, kNavy);
        c.Line(7.5, mid - 4.5, 7.5, mid + 4.5, 2, kNavy);
        break;
    case 5: c.Line(3, mid, 12, mid, 2, kNavy); break;
    case 6:
        c.Line(4, mid - 4, 11, mid + 4, 2, kNavy);
        c.Line(4, mid + 4, 11, mid - 4, 2, kNavy);
        break;
    default:
        c.Line(3, mid, 6, mid + 3, 2, kNavy);
        c.Line(6, mid + 3, 12, mid - 4, 2, kNavy);
        break;
    }
    return c.Transparent();
}

bool IsButtonBitmap(int number)
{
    // 2009 is missing from the list below because it is a flag, and 2001 and 2002 are the LED
    // strips.
    if (number >= 1218 && number <= 1231) return true;
    for (const int n : {2003, 2004, 2005, 2006, 2007, 2008, 2010})
        if (number == n) return true;
    return false;
}

} // namespace

wxImage DrawLibraryImage(int number)
{
    if (number == 2001) return LedStrip({0, 80, 0}, {0, 230, 0}, {200, 255, 200});
    if (number == 2002) return LedStrip({90, 0, 0}, {255, 0, 0}, {255, 200, 200});
    if (IsButtonBitmap(number)) {
        const bool tall = number == 2003 || number == 2004 || number == 2007 || number == 2008 || number == 2010;
        return ButtonGlyph(number, tall ? 16 : 15);
    }
    return DrawFlagImage(number);
}

wxImage DrawFlagImage(int number)
{
    Canvas c(25, 15, kWhite);
    switch (number) {
    case 354: c.Stripes(true, {{kBlack, 1}, {{221, 0, 0}, 1}, {{255, 206, 0}, 1}}); break;
    case 355: {
        // Multiplying before dividing gives edges at 0, 1, 3, 5, 6, 8, 10, 11, 13 and 15, so nine
        // stripes fill the height.
        for (int i = 0; i < 9; ++i) c.Fill(0, i * 15 / 9, 25, (i + 1) * 15 / 9, i % 2 ? kWhite : Rgb{13, 94, 175});
        c.Fill(0, 0, 10, 8, {13, 94, 175});
        c.Fill(4, 0, 6, 8, kWhite);
        c.Fill(0, 3, 10, 5, kWhite);
        break;
    }
    case 356: c.Stripes(false, {{{0, 85, 164}, 1}, {kWhite, 1}, {{239, 65, 53}, 1}}); break;
    case 357:
        c.Fill(0, 0, 25, 15, {222, 41, 16});
        c.Disc(5, 4, 2, {255, 222, 0});
        for (const auto& [x, y] : {std::pair{9, 1}, {10, 3}, {10, 6}, {9, 8}}) c.Set(x, y, {255, 222, 0});
        break;
    case 358:
        c.Stripes(true, {{kWhite, 1}, {{215, 20, 26}, 1}});
        c.Triangle(0, 0, 12, 7, 0, 14, {17, 69, 126});
        break;
    case 359:
        c.Fill(0, 0, 25, 15, {200, 16, 46});
        c.Fill(8, 0, 11, 15, kWhite);
        c.Fill(0, 6, 25, 9, kWhite);
        break;
    case 360: {
        const Rgb blue{1, 33, 105}, red{200, 16, 46};
        c.Fill(0, 0, 25, 15, blue);
        // White goes under red each time, so a white rim remains: the upright bar is white in
        // columns 10 to 14 and red in 11 to 13.
        c.Line(0, 0, 24, 14, 3, kWhite);
        c.Line(0, 14, 24, 0, 3, kWhite);
        c.Line(0, 0, 24, 14, 1, red);
        c.Line(0, 14, 24, 0, 1, red);
        c.Fill(10, 0, 15, 15, kWhite);
        c.Fill(0, 5, 25, 10, kWhite);
        c.Fill(11, 0, 14, 15, red);
        c.Fill(0, 6, 25, 9, red);
        break;
    }
    case 361:
        c.Stripes(true, {{{255, 0, 0}, 1}, {kWhite, 1}, {{23, 23, 150}, 1}});
        for (int y = 4; y < 11; ++y)
            for (int x = 10; x < 15; ++x) c.Set(x, y, (x + y) % 2 ? kWhite : Rgb{255, 0, 0});
        break;
    case 362: c.Stripes(true, {{{205, 42, 62}, 1}, {kWhite, 1}, {{67, 111, 77}, 1}}); break;
    case 363: c.Stripes(false, {{{0, 146, 70}, 1}, {kWhite, 1}, {{206, 43, 55}, 1}}); break;
    case 364: c.Disc(12, 7, 4, {188, 0, 45}); break;
    case 365:
        c.Disc(12, 7, 4, {0, 71, 160});
        // Only rows 3 to 6 are repainted, with the same distance test, so row 7 and below keep the
        // first colour.
        for (int y = 3; y < 7; ++y)
            for (int x = 8; x < 17; ++x)
                if (std::hypot(x - 12.0, y - 7.0) <= 4) c.Set(x, y, {205, 46, 58});
        for (const auto& [x, y] : {std::pair{3, 2}, {21, 2}, {3, 12}, {21, 12}})
            c.Fill(x - 1, y - 1, x + 2, y + 1, kBlack);
        break;
    case 367: c.Stripes(true, {{{253, 185, 19}, 1}, {{0, 106, 68}, 1}, {{193, 39, 45}, 1}}); break;
    case 368: c.Stripes(true, {{{158, 48, 57}, 2}, {kWhite, 1}, {{158, 48, 57}, 2}}); break;
    case 369: c.Stripes(true, {{{174, 28, 40}, 1}, {kWhite, 1}, {{33, 70, 139}, 1}}); break;
    case 370:
        c.Fill(0, 0, 25, 15, {186, 12, 47});
        c.Fill(7, 0, 11, 15, kWhite);
        c.Fill(0, 5, 25, 9, kWhite);
        c.Fill(8, 0, 10, 15, {0, 32, 91});
        c.Fill(0, 6, 25, 8, {0, 32, 91});
        break;
    case 371: c.Stripes(true, {{kWhite, 1}, {{220, 20, 60}, 1}}); break;
    case 372: c.Stripes(false, {{{0, 43, 127}, 1}, {{252, 209, 22}, 1}, {{206, 17, 38}, 1}}); break;
    case 373: c.Stripes(true, {{kWhite, 1}, {{0, 57, 166}, 1}, {{213, 43, 30}, 1}}); break;
    case 375:
        c.Stripes(true, {{kWhite, 1}, {{11, 78, 162}, 1}, {{238, 28, 37}, 1}});
        c.Fill(6, 3, 12, 12, {238, 28, 37});
        c.Fill(8, 4, 10, 10, kWhite);
        c.Fill(7, 5, 11, 6, kWhite);
        c.Fill(6, 10, 12, 12, {11, 78, 162});
        break;
    case 376: c.Stripes(true, {{{170, 21, 27}, 1}, {{241, 191, 0}, 2}, {{170, 21, 27}, 1}}); break;
    case 2009:
        // The weights 2 and 3 put the border at column 10, where the disc is centred.
        c.Stripes(false, {{{0, 102, 0}, 2}, {{255, 0, 0}, 3}});
        c.Disc(10, 7, 3, {255, 220, 0});
        break;
    default: return wxImage();
    }
    // The flag goes out without a mask; Transparent would drop the corner's colour wherever the
    // flag uses it.
    return c.Image();
}

} // namespace KZVLib
