#include "platform/gdi/GlyphRuns.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace gdi {

namespace {

// Longer texts are rare beside a node and lay out whole.
constexpr size_t kMaxChars = 32;
// Bounds of what one thread keeps; past them a table starts anew.
constexpr size_t kMaxFonts = 32;
// Characters are kept by their code, all eligible ones lie below this.
constexpr size_t kCharCodes = 0x483;
constexpr size_t kMaxPairs = size_t{1} << 16;
constexpr size_t kMaxCoverBytes = size_t{8} << 20;

struct GlyphGeometry {
    uint32_t glyph = 0;
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    int32_t width = 0;
    bool operator==(const GlyphGeometry& o) const
    {
        return glyph == o.glyph && xOffset == o.xOffset && yOffset == o.yOffset && width == o.width;
    }
};

struct CharGlyph {
    bool known = false;
    bool usable = false;
    GlyphGeometry geometry;
    GUnicodeScript script = G_UNICODE_SCRIPT_COMMON;
    // Its glyph's cover once found; null until then, and again when the
    // font's covers are let go.
    const GlyphCover* cover = nullptr;
};

// Left to right, one script, no marks: what a single glyph per character
// can stand for. A space is a glyph of its own on one line; the pairs tell
// where it kerns.
bool Eligible(wchar_t c)
{
    const uint32_t u = static_cast<uint32_t>(c);
    return (u >= 0x20 && u <= 0x7E) || (u >= 0xA1 && u <= 0x2FF && u != 0xAD) || (u >= 0x370 && u <= 0x482);
}

bool Common(GUnicodeScript s)
{
    return s == G_UNICODE_SCRIPT_COMMON || s == G_UNICODE_SCRIPT_INHERITED;
}

int32_t PixelWidth(int64_t units)
{
    return static_cast<int32_t>(PANGO_PIXELS_CEIL(units));
}

// The glyphs of a laid-out text that came out as one run of one font on one
// line, with nothing moved; false otherwise.
bool ReadRun(PangoLayout* layout, std::vector<GlyphGeometry>& out, PangoFont** font)
{
    out.clear();
    if (pango_layout_get_line_count(layout) != 1) return false;
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    if (!line || !line->runs || line->runs->next) return false;
    const auto* run = static_cast<const PangoGlyphItem*>(line->runs->data);
    if (!run || !run->item || !run->glyphs || run->y_offset || run->start_x_offset || run->end_x_offset) return false;
    if (run->item->analysis.level % 2 != 0) return false;
    const PangoGlyphString* gs = run->glyphs;
    for (int i = 0; i < gs->num_glyphs; ++i) {
        const PangoGlyphInfo& g = gs->glyphs[i];
        if (g.glyph == PANGO_GLYPH_EMPTY || (g.glyph & PANGO_GLYPH_UNKNOWN_FLAG)) return false;
        out.push_back({g.glyph, g.geometry.x_offset, g.geometry.y_offset, g.geometry.width});
    }
    *font = run->item->analysis.font;
    return *font != nullptr;
}

struct FontGlyphs {
    bool known = false;
    bool usable = false;
    // A one-character text's metrics, its width left out: the same for every
    // text of the font that lays out as one run.
    TextMetrics line;
    int32_t layoutHeight = 0;
    int32_t baseline = 0;
    PangoFont* font = nullptr;
    // On a turned context: what cairo takes from the font; usable false when
    // its glyphs cannot be put together as cairo does.
    TurnedFont turned;
    std::vector<CharGlyph> chars = std::vector<CharGlyph>(kCharCodes);
    // Key: the two characters and the script of the text around them.
    std::unordered_map<uint64_t, bool> pairs;
    // The same for printable ASCII among common or Latin characters, looked
    // up a dozen times for every mark of a plan: 1 fits, 0 not, -1 unknown.
    std::vector<int8_t> asciiPairs;
    std::unordered_map<uint32_t, GlyphCover> covers;

    FontGlyphs() = default;
    FontGlyphs(const FontGlyphs&) = delete;
    FontGlyphs& operator=(const FontGlyphs&) = delete;
    ~FontGlyphs()
    {
        if (font) g_object_unref(font);
    }

    // Whether a text laid out on the context came out as the font's texts do.
    bool Fits(const TextRun& run, PangoFont* f) const
    {
        const TextMetrics& m = run.Metrics();
        return f == font && m.ascent == line.ascent && m.height == line.height &&
               m.externalLeading == line.externalLeading && run.LayoutHeight() == layoutHeight &&
               pango_layout_get_baseline(run.Layout()) == baseline;
    }
};

// One context per thread and rendering, set up as the device's mask or the
// measuring context is, so that pango lays out the same; turned by a font's
// escapement, as the mask of a turned text is.
struct RenderingStore {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    PangoContext* context = nullptr;
    GlyphRendering rendering;
    double angle = 0; // radians, counter-clockwise on the screen
    std::unordered_map<std::string, std::unique_ptr<FontGlyphs>> fonts;
    // Texts come in runs of one font: the last one's description and key.
    LOGFONTW lastFont{};
    std::string lastKey;
    FontGlyphs* last = nullptr;
    // What the fonts keep of pairs and covers, all together.
    size_t pairs = 0;
    size_t coverBytes = 0;
    std::vector<GlyphGeometry> scratch;

    explicit RenderingStore(GlyphRendering rendering, int32_t escapement = 0)
        : rendering(rendering), angle(escapement * M_PI / 1800.0)
    {
        surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cr = cairo_create(surface);
        if (rendering != GlyphRendering::Measured) {
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            cairo_set_source_rgba(cr, 0, 0, 0, 1);
            cairo_font_options_t* options = cairo_font_options_create();
            cairo_font_options_set_antialias(options, rendering == GlyphRendering::Smooth ? CAIRO_ANTIALIAS_GRAY
                                                                                          : CAIRO_ANTIALIAS_NONE);
            cairo_set_font_options(cr, options);
            cairo_font_options_destroy(options);
        }
        if (escapement) cairo_rotate(cr, -angle);
        context = pango_cairo_create_context(cr);
    }
    bool Turned() const { return angle != 0; }
    ~RenderingStore()
    {
        fonts.clear();
        if (context) g_object_unref(context);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    RenderingStore(const RenderingStore&) = delete;
    RenderingStore& operator=(const RenderingStore&) = delete;
};

RenderingStore& Store(GlyphRendering rendering)
{
    thread_local std::array<std::unique_ptr<RenderingStore>, 3> stores;
    auto& s = stores[static_cast<size_t>(rendering)];
    if (!s) s = std::make_unique<RenderingStore>(rendering);
    return *s;
}

// What cairo takes from a font turned on the store's context; false for a
// font whose glyphs it would place otherwise than reckoned here: a font
// matrix that shears or mirrors, or a turn other than the context's.
bool TurnedFontOf(const RenderingStore& s, PangoFont* pango, int32_t baseline, TurnedFont& out)
{
    cairo_scaled_font_t* font = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(pango));
    if (!font || cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) return false;
    cairo_matrix_t fm, ctm, turn, scale;
    cairo_scaled_font_get_font_matrix(font, &fm);
    cairo_scaled_font_get_ctm(font, &ctm);
    cairo_get_matrix(s.cr, &turn);
    if (ctm.xx != turn.xx || ctm.yx != turn.yx || ctm.xy != turn.xy || ctm.yy != turn.yy) return false;
    if (fm.xy != 0 || fm.yx != 0 || !(fm.xx > 0) || !(fm.yy > 0)) return false;
    cairo_matrix_multiply(&scale, &fm, &ctm);
    out.maxScale = std::max(std::fabs(scale.xx) + std::fabs(scale.xy), std::fabs(scale.yx) + std::fabs(scale.yy));
    // The font's extents in its own units: cairo hands them out scaled by
    // the font matrix's stretch along x and across it.
    cairo_font_extents_t e{};
    cairo_scaled_font_extents(font, &e);
    const double along = std::hypot(fm.xx, fm.yx);
    const double across = std::fabs(fm.xx * fm.yy - fm.yx * fm.xy) / along;
    const double advance = e.max_x_advance / along, height = e.height / across;
    out.padded = advance != 0 && height != 0 && out.maxScale != 0;
    out.pad = std::max(advance, height) * out.maxScale;
    out.x0 = fm.x0;
    out.y0 = fm.y0;
    out.baseline = baseline;
    return std::isfinite(out.maxScale) && std::isfinite(out.pad);
}

const CharGlyph& CharOf(RenderingStore& s, FontGlyphs& f, const LOGFONTW& lf, wchar_t c)
{
    CharGlyph& g = f.chars[static_cast<size_t>(c)];
    if (g.known) return g;
    g.known = true;
    g.script = g_unichar_get_script(static_cast<gunichar>(c));
    const wchar_t text[1] = {c};
    TextRun run(s.context, lf, std::wstring_view(text, 1));
    PangoFont* font = nullptr;
    if (ReadRun(run.Layout(), s.scratch, &font) && s.scratch.size() == 1) {
        if (!f.known) {
            f.known = true;
            f.usable = true;
            f.line = run.Metrics();
            f.line.width = 0;
            f.layoutHeight = run.LayoutHeight();
            f.baseline = pango_layout_get_baseline(run.Layout());
            f.font = static_cast<PangoFont*>(g_object_ref(font));
            if (s.Turned()) f.usable = TurnedFontOf(s, f.font, f.baseline, f.turned);
        }
        g.geometry = s.scratch[0];
        g.usable = f.Fits(run, font) && run.Metrics().width == PixelWidth(g.geometry.width);
    }
    return g;
}

// Whether a and b side by side in a text of the script lay out as each alone;
// letter: a character of that script, put before two common characters so
// that they are shaped as in the text.
bool PairFits(RenderingStore& s, FontGlyphs& f, const LOGFONTW& lf, wchar_t a, wchar_t b, GUnicodeScript script,
              wchar_t letter)
{
    int8_t* ascii = nullptr;
    if (a >= 0x20 && a < 0x80 && b >= 0x20 && b < 0x80 &&
        (script == G_UNICODE_SCRIPT_COMMON || script == G_UNICODE_SCRIPT_LATIN)) {
        if (f.asciiPairs.empty()) f.asciiPairs.assign(2 * 96 * 96, -1);
        ascii = &f.asciiPairs[(script == G_UNICODE_SCRIPT_LATIN ? 96 * 96 : 0) + (a - 0x20) * 96 + (b - 0x20)];
        if (*ascii >= 0) return *ascii != 0;
    }
    const CharGlyph& ga = f.chars[static_cast<size_t>(a)];
    const CharGlyph& gb = f.chars[static_cast<size_t>(b)];
    const bool lead = !Common(script) && Common(ga.script) && Common(gb.script);
    const uint64_t key = static_cast<uint64_t>(static_cast<uint16_t>(a)) |
                         static_cast<uint64_t>(static_cast<uint16_t>(b)) << 16 |
                         static_cast<uint64_t>(static_cast<uint32_t>(script)) << 32;
    const auto it = f.pairs.find(key);
    if (it != f.pairs.end()) {
        if (ascii) *ascii = it->second;
        return it->second;
    }
    std::wstring text;
    if (lead) text += letter;
    text += a;
    text += b;
    TextRun run(s.context, lf, text);
    PangoFont* font = nullptr;
    bool fits = ReadRun(run.Layout(), s.scratch, &font) && s.scratch.size() == text.size() && f.Fits(run, font);
    int64_t width = 0;
    for (size_t i = 0; fits && i < text.size(); ++i) {
        const CharGlyph& g = f.chars[static_cast<size_t>(text[i])];
        fits = g.usable && s.scratch[i] == g.geometry;
        width += g.geometry.width;
    }
    fits = fits && run.Metrics().width == PixelWidth(width);
    f.pairs.emplace(key, fits);
    if (ascii) *ascii = fits;
    ++s.pairs;
    return fits;
}

// The whole pixels cairo reckons a turned glyph at a pen on the origin to
// reach: it hands out the box of all glyphs shown together, so the glyph
// is shown with itself far up and left for its right and bottom edges, and
// far down and right for the others.
bool TurnedReach(cairo_scaled_font_t* font, double angle, uint32_t glyph, int32_t far, RECT& reach)
{
    double edges[2][4] = {};
    for (int side = 0; side < 2; ++side) {
        cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
        cairo_t* cr = cairo_create(surface);
        cairo_rotate(cr, -angle);
        cairo_set_scaled_font(cr, font);
        double dx = side ? far : -far, dy = dx;
        cairo_device_to_user_distance(cr, &dx, &dy);
        const cairo_glyph_t glyphs[2] = {{glyph, 0, 0}, {glyph, dx, dy}};
        cairo_show_glyphs(cr, glyphs, 2);
        double x = 0, y = 0, w = 0, h = 0;
        cairo_recording_surface_ink_extents(surface, &x, &y, &w, &h);
        const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        if (!ok) return false;
        edges[side][0] = x;
        edges[side][1] = y;
        edges[side][2] = x + w;
        edges[side][3] = y + h;
    }
    const double r[4] = {edges[1][0], edges[1][1], edges[0][2], edges[0][3]};
    for (double v : r)
        if (!(std::fabs(v) < far / 2)) return false;
    reach = {static_cast<int32_t>(r[0]), static_cast<int32_t>(r[1]), static_cast<int32_t>(r[2]),
             static_cast<int32_t>(r[3])};
    return true;
}

// The inked part of `part` of an A8 picture as a cover whose origin is the
// picture's (ox, oy); ink that touches the part's edge may go on beyond it,
// which `cut` says, and gives no cover.
GlyphCover InkedCover(cairo_surface_t* surface, const std::array<int, 4>& part, int ox, int oy, bool& cut)
{
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const auto [left, top, right, bottom] = part;
    int x0 = right, y0 = bottom, x1 = 0, y1 = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            if (!data[y * stride + x]) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x + 1);
            y1 = std::max(y1, y + 1);
        }
    GlyphCover c;
    cut = x1 > x0 && (x0 == left || y0 == top || x1 == right || y1 == bottom);
    if (cut || x1 <= x0) return c;
    c.left = x0 - ox;
    c.top = y0 - oy;
    c.width = x1 - x0;
    c.height = y1 - y0;
    c.cover.resize(static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
    for (int y = y0; y < y1; ++y)
        std::memcpy(c.cover.data() + static_cast<size_t>(y - y0) * c.width, data + y * stride + x0,
                    static_cast<size_t>(c.width));
    return c;
}

// A turned glyph's cover. Cairo leaves out what lies too far beyond the
// glyphs' positions, so the glyph is shown among copies of itself far off
// at the corners, which take that limit away, and read alone.
const GlyphCover* TurnedCoverOf(RenderingStore& s, FontGlyphs& f, uint32_t glyph)
{
    cairo_scaled_font_t* font = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(f.font));
    if (!font || cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_glyph_t g{glyph, 0, 0};
    cairo_text_extents_t e{};
    cairo_scaled_font_glyph_extents(font, &g, 1, &e);
    // Turned, the outline's box reaches no further from the pen than its
    // corners do; a margin for hinting.
    const double reach = std::max(std::fabs(e.x_bearing), std::fabs(e.x_bearing + e.width)) +
                         std::max(std::fabs(e.y_bearing), std::fabs(e.y_bearing + e.height)) + 4;
    if (!(reach <= 64)) return nullptr;
    const int r = static_cast<int>(std::ceil(reach));
    const int apart = 2 * r + 2, size = 2 * (apart + r) + 3, centre = size / 2;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_translate(cr, centre, centre);
    cairo_rotate(cr, -s.angle);
    cairo_set_scaled_font(cr, font);
    cairo_glyph_t glyphs[5] = {g, g, g, g, g};
    for (int k = 0; k < 4; ++k) {
        double dx = (k & 1) ? apart : -apart, dy = (k & 2) ? apart : -apart;
        cairo_device_to_user_distance(cr, &dx, &dy);
        glyphs[k + 1].x = dx;
        glyphs[k + 1].y = dy;
    }
    cairo_show_glyphs(cr, glyphs, 5);
    cairo_surface_flush(surface);
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    bool cut = false;
    GlyphCover c;
    if (ok) c = InkedCover(surface, {centre - r, centre - r, centre + r + 1, centre + r + 1}, centre, centre, cut);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    s.coverBytes += sizeof(GlyphCover) + c.cover.size();
    if (!ok || cut || !TurnedReach(font, s.angle, glyph, 8 * r + 64, c.reach)) {
        // Not tried again at every text: a width below 0 marks it.
        f.covers[glyph].width = -1;
        return nullptr;
    }
    return &f.covers.emplace(glyph, std::move(c)).first->second;
}

// The glyph's cover drawn by cairo in the font pango draws it in; null when
// it cannot be told apart from its surroundings.
const GlyphCover* CoverOf(RenderingStore& s, FontGlyphs& f, uint32_t glyph)
{
    const auto it = f.covers.find(glyph);
    if (it != f.covers.end()) return it->second.width < 0 ? nullptr : &it->second;
    if (s.Turned()) return TurnedCoverOf(s, f, glyph);
    cairo_scaled_font_t* font = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(f.font));
    if (!font || cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_glyph_t g{glyph, 0, 0};
    cairo_text_extents_t e{};
    cairo_scaled_font_glyph_extents(font, &g, 1, &e);
    // A margin for hinting that reaches beyond the outline's box.
    constexpr int kMargin = 4;
    const double left = std::floor(e.x_bearing) - kMargin, top = std::floor(e.y_bearing) - kMargin;
    const double w = std::ceil(e.width) + 2 * kMargin + 2, h = std::ceil(e.height) + 2 * kMargin + 2;
    if (!(w > 0 && h > 0 && w <= 2048 && h <= 2048 && std::abs(left) < 2048 && std::abs(top) < 2048)) return nullptr;
    const int width = static_cast<int>(w), height = static_cast<int>(h);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_scaled_font(cr, font);
    g.x = -left;
    g.y = -top;
    cairo_show_glyphs(cr, &g, 1);
    cairo_surface_flush(surface);
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    bool cut = false;
    GlyphCover c;
    if (ok)
        c = InkedCover(surface, {0, 0, width, height}, -static_cast<int32_t>(left), -static_cast<int32_t>(top), cut);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (!ok || cut) return nullptr;
    s.coverBytes += sizeof(GlyphCover) + c.cover.size();
    return &f.covers.emplace(glyph, std::move(c)).first->second;
}

} // namespace

namespace {

// Turns of texts a thread keeps glyphs for; past them it starts anew.
constexpr size_t kMaxTurns = 16;
// Texts of a font and turn laid out whole before its glyphs are taken
// apart: a font's characters, pairs and covers cost as much as some tens
// of layouts, more than a plan's few texts at some odd angle would save.
constexpr uint32_t kTurnedTextsBeforeGlyphs = 32;

RenderingStore& TurnedStore(GlyphRendering rendering, int32_t escapement)
{
    thread_local std::map<std::pair<int, int32_t>, std::unique_ptr<RenderingStore>> stores;
    const std::pair<int, int32_t> key{static_cast<int>(rendering), escapement};
    auto it = stores.find(key);
    if (it == stores.end()) {
        if (stores.size() >= kMaxTurns) stores.clear();
        it = stores.emplace(key, std::make_unique<RenderingStore>(rendering, escapement)).first;
    }
    return *it->second;
}

// Whether the text's characters are ones glyph runs can stand for.
bool Eligible(const LOGFONTW& lf, std::wstring_view text)
{
    if (text.empty() || text.size() > kMaxChars || lf.lfUnderline || lf.lfStrikeOut) return false;
    for (wchar_t c : text)
        if (!Eligible(c)) return false;
    return true;
}

// The store's glyphs of the font, what the store keeps trimmed first.
FontGlyphs& FontOf(RenderingStore& s, const LOGFONTW& lf)
{
    thread_local std::string key;
    if (s.last && std::memcmp(&lf, &s.lastFont, sizeof lf) == 0)
        key = s.lastKey;
    else
        TextKey(key, lf, {});
    s.lastFont = lf;
    if (!s.last || key != s.lastKey) {
        auto found = s.fonts.find(key);
        if (found == s.fonts.end()) {
            if (s.fonts.size() >= kMaxFonts) {
                s.fonts.clear();
                s.pairs = s.coverBytes = 0;
            }
            found = s.fonts.emplace(key, std::make_unique<FontGlyphs>()).first;
        }
        s.last = found->second.get();
        s.lastKey = key;
    }
    if (s.pairs >= kMaxPairs || s.coverBytes >= kMaxCoverBytes) {
        for (auto& [k, font] : s.fonts) {
            if (s.pairs >= kMaxPairs) {
                font->pairs.clear();
                font->asciiPairs.clear();
            }
            if (s.coverBytes >= kMaxCoverBytes) {
                font->covers.clear();
                for (CharGlyph& g : font->chars) g.cover = nullptr;
            }
        }
        if (s.pairs >= kMaxPairs) s.pairs = 0;
        if (s.coverBytes >= kMaxCoverBytes) s.coverBytes = 0;
    }
    return *s.last;
}

// Whether the text lays out as its characters side by side in the font.
bool TakesApart(RenderingStore& s, FontGlyphs& f, const LOGFONTW& lf, std::wstring_view text)
{
    // One script at most beside the common characters.
    GUnicodeScript script = G_UNICODE_SCRIPT_COMMON;
    wchar_t letter = 0;
    for (wchar_t c : text) {
        const CharGlyph& g = CharOf(s, f, lf, c);
        if (!g.usable || !f.usable) return false;
        if (Common(g.script)) continue;
        if (Common(script)) {
            script = g.script;
            letter = c;
        } else if (g.script != script) {
            return false;
        }
    }
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (!PairFits(s, f, lf, text[i], text[i + 1], script, letter)) return false;
    return true;
}

} // namespace

bool ShapeShortText(const LOGFONTW& lf, GlyphRendering rendering, std::wstring_view text, TextMetrics* metrics,
                    std::vector<PlacedGlyph>* glyphs)
{
    if (!Eligible(lf, text)) return false;
    RenderingStore& s = Store(rendering);
    FontGlyphs& f = FontOf(s, lf);
    if (!TakesApart(s, f, lf, text)) return false;
    int64_t pen = 0;
    if (glyphs) glyphs->clear();
    for (wchar_t c : text) {
        CharGlyph& glyph = f.chars[static_cast<size_t>(c)];
        const GlyphGeometry& g = glyph.geometry;
        if (glyphs) {
            if (!glyph.cover) glyph.cover = CoverOf(s, f, g.glyph);
            const GlyphCover* cover = glyph.cover;
            if (!cover) return false;
            glyphs->push_back({cover, static_cast<double>(pen + g.xOffset) / PANGO_SCALE,
                               static_cast<double>(f.baseline + g.yOffset) / PANGO_SCALE});
        }
        pen += g.width;
    }
    *metrics = f.line;
    metrics->width = PixelWidth(pen);
    return true;
}

bool ShapeTurnedText(const LOGFONTW& lf, GlyphRendering rendering, std::wstring_view text,
                     std::vector<TurnedGlyph>* glyphs, TurnedFont* font)
{
    if (rendering == GlyphRendering::Measured || lf.lfEscapement == 0 || !Eligible(lf, text)) return false;
    thread_local std::unordered_map<std::string, uint32_t> asked;
    thread_local std::string key, passed;
    thread_local LOGFONTW passedFont{};
    thread_local GlyphRendering passedRendering = GlyphRendering::Measured;
    if (passed.empty() || rendering != passedRendering || std::memcmp(&lf, &passedFont, sizeof lf) != 0) {
        TextKey(key, lf, {});
        key += static_cast<char>(rendering);
    } else {
        key = passed;
    }
    if (key != passed) {
        uint32_t& count = asked[key];
        if (count < kTurnedTextsBeforeGlyphs) {
            ++count;
            // Fonts asked for a few times each keep the table from growing.
            if (asked.size() > 4096) asked.clear();
            return false;
        }
        // Texts come in runs of one font.
        passed = key;
        passedFont = lf;
        passedRendering = rendering;
    }
    RenderingStore& s = TurnedStore(rendering, lf.lfEscapement);
    FontGlyphs& f = FontOf(s, lf);
    if (!TakesApart(s, f, lf, text)) return false;
    int64_t pen = 0;
    glyphs->clear();
    for (wchar_t c : text) {
        CharGlyph& glyph = f.chars[static_cast<size_t>(c)];
        const GlyphGeometry& g = glyph.geometry;
        if (!glyph.cover) glyph.cover = CoverOf(s, f, g.glyph);
        const GlyphCover* cover = glyph.cover;
        if (!cover || pen + g.xOffset > INT32_MAX) return false;
        glyphs->push_back({cover, static_cast<int32_t>(pen + g.xOffset), g.yOffset});
        pen += g.width;
    }
    *font = f.turned;
    return true;
}

PangoContext* RenderingContext(GlyphRendering rendering)
{
    return Store(rendering).context;
}

namespace {

// The logical widths of characters laid out alone, and how much wider than
// its two characters each pair laid out together comes out (kerning
// inwards counts nothing), in pango units.
struct FontAdvances {
    std::vector<int32_t> chars = std::vector<int32_t>(kCharCodes, -1);
    std::unordered_map<uint32_t, int32_t> pairs;
    // The same for printable ASCII, -1 while not known.
    std::vector<int32_t> asciiPairs;
    int32_t cell = -1; // pixels
};

int32_t LogicalWidth(PangoContext* context, const LOGFONTW& lf, std::wstring_view text)
{
    TextRun run(context, lf, text);
    PangoRectangle logical;
    pango_layout_get_extents(run.Layout(), nullptr, &logical);
    return std::max(logical.width, 0);
}

} // namespace

bool TextWidthBound(const LOGFONTW& lf, std::wstring_view text, int32_t* width)
{
    constexpr size_t kMaxBoundChars = 256;
    constexpr size_t kMaxPairsPerFont = size_t{1} << 14;
    if (text.empty() || text.size() > kMaxBoundChars) return false;
    for (wchar_t c : text)
        if (!Eligible(c)) return false;
    struct Fonts {
        std::unordered_map<std::string, std::unique_ptr<FontAdvances>> fonts;
        std::string lastKey;
        FontAdvances* last = nullptr;
    };
    thread_local Fonts store;
    thread_local std::string key;
    TextKey(key, lf, {});
    if (!store.last || key != store.lastKey) {
        auto found = store.fonts.find(key);
        if (found == store.fonts.end()) {
            if (store.fonts.size() >= kMaxFonts) store.fonts.clear();
            found = store.fonts.emplace(key, std::make_unique<FontAdvances>()).first;
        }
        store.last = found->second.get();
        store.lastKey = key;
    }
    FontAdvances& f = *store.last;
    PangoContext* context = Store(GlyphRendering::Measured).context;
    if (f.cell < 0) {
        TextRun run(context, lf, L"X");
        f.cell = std::max(run.Metrics().height, 0);
    }
    const auto advance = [&](wchar_t c) {
        int32_t& w = f.chars[static_cast<size_t>(c)];
        if (w < 0) w = LogicalWidth(context, lf, std::wstring_view(&c, 1));
        return w;
    };
    if (f.pairs.size() >= kMaxPairsPerFont) {
        f.pairs.clear();
        f.asciiPairs.clear();
    }
    int64_t units = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        units += advance(text[i]);
        if (i == 0) continue;
        const wchar_t a = text[i - 1], b = text[i];
        int32_t* ascii = nullptr;
        if (a >= 0x20 && a < 0x80 && b >= 0x20 && b < 0x80) {
            if (f.asciiPairs.empty()) f.asciiPairs.assign(96 * 96, -1);
            ascii = &f.asciiPairs[(a - 0x20) * 96 + (b - 0x20)];
            if (*ascii >= 0) {
                units += *ascii;
                continue;
            }
        }
        const uint32_t pair = static_cast<uint32_t>(static_cast<uint16_t>(a)) << 16 | static_cast<uint16_t>(b);
        auto it = f.pairs.find(pair);
        if (it == f.pairs.end()) {
            const wchar_t both[2] = {a, b};
            const int32_t wider =
                LogicalWidth(context, lf, std::wstring_view(both, 2)) - advance(both[0]) - advance(both[1]);
            it = f.pairs.emplace(pair, std::max(wider, 0)).first;
        }
        if (ascii) *ascii = it->second;
        units += it->second;
    }
    // A pixel a character for rounding and hinting, a line height for
    // shaping beyond pairs.
    const int64_t pixels = PANGO_PIXELS_CEIL(units) + static_cast<int64_t>(text.size()) + f.cell + 2;
    if (pixels > INT32_MAX) return false;
    *width = static_cast<int32_t>(pixels);
    return true;
}

} // namespace gdi
