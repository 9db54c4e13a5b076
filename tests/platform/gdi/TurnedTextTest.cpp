#include "platform/gdi/TurnedText.h"

#include "platform/gdi/TextLayout.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace gdi;

namespace {

LOGFONTW Turned(const wchar_t* face, int32_t height, int32_t escapement, int32_t weight = 400, uint8_t italic = 0)
{
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfEscapement = lf.lfOrientation = escapement;
    std::copy(face, face + std::wcslen(face) + 1, lf.lfFaceName);
    return lf;
}

// The truth: the whole layout shown turned on a clear mask over the box,
// as the device rasterises a turned text it keeps.
std::vector<uint8_t> WholeLayout(const LOGFONTW& lf, bool smooth, std::wstring_view text, const RECT& box, double ox,
                                 double oy)
{
    const int w = box.right - box.left, h = box.bottom - box.top;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, smooth ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_translate(cr, 0.0 - box.left, 0.0 - box.top);
    cairo_rotate(cr, -lf.lfEscapement * M_PI / 1800.0);
    {
        const TextRun run(DrawingContext(cr), lf, text, false);
        cairo_move_to(cr, ox, oy);
        run.Show(cr);
    }
    cairo_surface_flush(surface);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < h; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * w, data + y * cairo_image_surface_get_stride(surface),
                    static_cast<size_t>(w));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return out;
}

// A font's first texts are laid out whole; past them its glyphs are taken
// apart.
bool Composed(const LOGFONTW& lf, bool smooth, std::wstring_view text, const RECT& box, double ox, double oy,
              std::vector<uint8_t>& cover, RECT& drawn)
{
    for (int i = 0; i < 40; ++i)
        if (ComposeTurnedText(lf, smooth, text, box, ox, oy, cover, drawn)) return true;
    return false;
}

// Pixels of the cover outside the part drawn that are not 0.
size_t OutsideDrawn(const std::vector<uint8_t>& cover, const RECT& box, const RECT& drawn)
{
    const int w = box.right - box.left;
    size_t n = 0;
    for (size_t k = 0; k < cover.size(); ++k) {
        const int x = box.left + static_cast<int>(k % w), y = box.top + static_cast<int>(k / w);
        n += cover[k] && (x < drawn.left || x >= drawn.right || y < drawn.top || y >= drawn.bottom);
    }
    return n;
}

} // namespace

TEST(TurnedText, PutTogetherToThePixelsOfTheWholeTurnedLayout)
{
    // Down to the pixel-high marks of a whole site plan, at turns that
    // round the glyphs' positions every way, straight up and upside down;
    // at 50.5 degrees cairo cuts what reaches beyond a pixel-high WWW.
    const LOGFONTW fonts[] = {Turned(L"Arial", -1, 57),    Turned(L"Arial", -1, 505),
                              Turned(L"Arial", -2, 3193),  Turned(L"Arial", -3, 57),
                              Turned(L"Arial", -12, 300),  Turned(L"Times New Roman", -9, 3150, 700),
                              Turned(L"Arial", -7, 1800),  Turned(L"Courier New", -20, 900),
                              Turned(L"Arial", -5, 1),     Turned(L"Times New Roman", 17, 451),
                              Turned(L"Arial", -24, 2700), Turned(L"Courier New", -13, 3599, 400, 1)};
    // Spaces first, last and inside, marks, wide and narrow glyphs.
    const wchar_t* const texts[] = {L"Mark 10012345", L"Mark 7", L"12345", L"x = 0.25 m", L"WWW",
                                    L"ij.,;",         L"1",      L" 7 ",   L"a b",        L"\u03a9\u03bc\u03ad\u03b3",
                                    L"Mark 99999",    L"//",     L"-0.25"};
    size_t compared = 0;
    for (const LOGFONTW& lf : fonts)
        for (const bool smooth : {true, false})
            for (const wchar_t* text : texts) {
                const int32_t em = std::abs(lf.lfHeight);
                const int32_t span = 2 * em * static_cast<int32_t>(std::wcslen(text)) + 8;
                // Roomy, and so tight that the mask cuts the text.
                const RECT boxes[] = {{-span, -span, span + 3, span + 1}, {-2, -em, span / 2, em / 2 + 1}};
                const double origins[][2] = {{0, -1.0 * em}, {-0.5 * em - 0.5, 1.0 - em}, {-3.5, 0}};
                for (const RECT& box : boxes)
                    for (const auto& o : origins) {
                        SCOPED_TRACE(testing::Message()
                                     << lf.lfHeight << " at " << lf.lfEscapement << (smooth ? " smooth " : " sharp ")
                                     << std::wstring(text).size() << " chars, box " << box.left << "," << box.top
                                     << ", origin " << o[0] << "," << o[1]);
                        std::vector<uint8_t> cover;
                        RECT drawn{};
                        if (!Composed(lf, smooth, text, box, o[0], o[1], cover, drawn)) continue;
                        ++compared;
                        EXPECT_EQ(cover, WholeLayout(lf, smooth, text, box, o[0], o[1]));
                        EXPECT_EQ(OutsideDrawn(cover, box, drawn), 0u);
                    }
            }
    // Italics and texts that do not lay out as their characters go whole;
    // the rest are put together.
    EXPECT_GT(compared, std::size(fonts) * 2 * std::size(texts) * 6 * 3 / 4);
}

TEST(TurnedText, OnlyTurnedTextsThatLayOutAsTheirCharactersArePutTogether)
{
    const RECT box{-60, -60, 60, 60};
    std::vector<uint8_t> cover;
    RECT drawn{};
    // Warmed up on plain texts, the font still leaves these to the layout.
    const LOGFONTW arial = Turned(L"Arial", -12, 300);
    ASSERT_TRUE(Composed(arial, true, L"12", box, 0, -12, cover, drawn));
    for (const wchar_t* text : {L"AV", L"e\u0301", L"\u4e2d1", L"", L"a\tb"})
        EXPECT_FALSE(ComposeTurnedText(arial, true, text, box, 0, -12, cover, drawn)) << std::wstring(text).size();
    LOGFONTW underlined = arial;
    underlined.lfUnderline = 1;
    EXPECT_FALSE(Composed(underlined, true, L"12", box, 0, -12, cover, drawn));
    // An unturned text has its own way.
    EXPECT_FALSE(Composed(Turned(L"Arial", -12, 0), true, L"12", box, 0, -12, cover, drawn));
}
