/*
 * Finds, sizes and loads one glyph at a time and hands it out as mono bits, grey levels or outline
 * records. A request takes the store's lock, gets a face from SizedFace and loads the glyph into
 * that face's slot; then it either walks the outline through OutlineWriter's callbacks or renders
 * a bitmap and repacks its rows. The faces are shared and carry their last size and glyph, so
 * sizing, loading and reading must happen under one hold of the lock. The font metrics come from
 * the same sized face, so they agree with the glyphs.
 */
#include "platform/gdi/Glyphs.h"

#include "platform/gdi/Device.h"
#include "platform/gdi/TextLayout.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace gdi {

namespace {

// Faces are opened once per family, weight and slant and kept for the run;
// FreeType faces are not thread-safe, so every use holds the lock.
struct FaceStore {
    std::mutex lock;
    FT_Library library = nullptr;
    std::map<std::tuple<std::string, int, bool>, FT_Face> faces;

    ~FaceStore()
    {
        // FT_Done_FreeType also destroys the faces still open in the library, so they are released
        // first, while their pointers are valid.
        for (auto& entry : faces) FT_Done_Face(entry.second);
        if (library) FT_Done_FreeType(library);
    }
};

FaceStore& Store()
{
    static FaceStore store;
    return store;
}

// Returns the path of the closest font fontconfig has, which may be of another family, or an empty
// string when nothing matches. index is written only on a match, so the caller sets it beforehand.
std::string FindFontFile(const std::string& family, int weight, bool italic, int* index)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    if (match) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

// The face of lf sized as lf asks, or null. Call with the store locked.
FT_Face SizedFace(const LOGFONTW& lf)
{
    FaceStore& store = Store();
    if (!store.library && FT_Init_FreeType(&store.library) != 0) return nullptr;
    // Weights are brought into range before they enter the key, so 0 and 400 share one face and
    // 1200 is looked up as 1000. Height is left out of the key because the size is set anew at
    // each call.
    const int weight = lf.lfWeight <= 0 ? 400 : std::clamp(static_cast<int>(lf.lfWeight), 100, 1000);
    const auto key = std::make_tuple(MapFontFamily(lf), weight, lf.lfItalic != 0);
    FT_Face face = nullptr;
    const auto it = store.faces.find(key);
    if (it != store.faces.end()) {
        face = it->second;
    } else {
        int index = 0;
        const std::string file = FindFontFile(std::get<0>(key), weight, std::get<2>(key), &index);
        if (file.empty() || FT_New_Face(store.library, file.c_str(), index, &face) != 0) return nullptr;
        // Fixed-size bitmap fonts are closed here: units_per_EM below has a meaning only for
        // scalable faces.
        if (!FT_IS_SCALABLE(face)) {
            FT_Done_Face(face);
            return nullptr;
        }
        store.faces.emplace(key, face);
    }
    // Below 0 the em size, above 0 the cell height (the font's ascent and
    // descent as Windows reads them), 0 a readable default.
    double em = 16.0;
    if (lf.lfHeight < 0) {
        em = -static_cast<double>(lf.lfHeight);
    } else if (lf.lfHeight > 0) {
        double cell = static_cast<double>(face->ascender - face->descender);
        if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
            os2 && os2->usWinAscent + os2->usWinDescent > 0)
            cell = os2->usWinAscent + os2->usWinDescent;
        // With 2048 units per em and a cell of 2560 units, a height of 20 gives 20 * 2048 / 2560 =
        // 16 pixels of em.
        em = cell > 0 ? lf.lfHeight * static_cast<double>(face->units_per_EM) / cell : lf.lfHeight;
    }
    const FT_F26Dot6 size = std::max<FT_F26Dot6>(1, static_cast<FT_F26Dot6>(std::lround(em * 64.0)));
    // At 72 dpi a point is a pixel, so em counts pixels: 16 becomes 1024 in 26.6. The width of 0
    // takes the height's value.
    if (FT_Set_Char_Size(face, 0, size, 72, 72) != 0) return nullptr;
    return face;
}

bool IsIdentity(const MAT2* m)
{
    if (!m) return true;
    auto is = [](FIXED f, int v) { return f.fract == 0 && f.value == v; };
    return is(m->eM11, 1) && is(m->eM12, 0) && is(m->eM21, 0) && is(m->eM22, 1);
}

FIXED ToFixed(FT_Pos v26_6)
{
    const int32_t v = static_cast<int32_t>(v26_6 * 1024); // 26.6 to 16.16
    FIXED f;
    f.value = static_cast<int16_t>(v >> 16);
    f.fract = static_cast<uint16_t>(v & 0xFFFF);
    return f;
}

POINTFX ToPointFx(const FT_Vector& p)
{
    return {ToFixed(p.x), ToFixed(p.y)};
}

// Builds the polygon and curve records of an outline.
struct OutlineWriter {
    std::vector<uint8_t> bytes;
    // Open records are remembered as offsets, not pointers, because growing bytes can move its
    // storage; SIZE_MAX means none is open.
    size_t header = SIZE_MAX; // offset of the open contour's header
    size_t curve = SIZE_MAX;  // offset of the open curve record
    uint16_t curveType = 0;
    // The end of the last segment, which FreeType does not pass to the cubic callback but CubicTo
    // needs as its start.
    FT_Vector pen{};

    template <class T>
    void Put(const T& value)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }

    void CloseContour()
    {
        if (header == SIZE_MAX) return;
        // The length is known only now: a 16-byte header and one record of three line points, 4 +
        // 3 * 8 bytes, give 44.
        const uint32_t cb = static_cast<uint32_t>(bytes.size() - header);
        std::memcpy(bytes.data() + header, &cb, sizeof cb);
        header = SIZE_MAX;
        curve = SIZE_MAX;
    }

    void Point(uint16_t type, const FT_Vector& p)
    {
        // Consecutive points of one type share a record, whose count at byte 2 grows in place;
        // another type, or a reset curve, starts a new one.
        if (curve == SIZE_MAX || curveType != type) {
            curve = bytes.size();
            curveType = type;
            const uint16_t words[2] = {type, 0};
            Put(words);
        }
        uint16_t count = 0;
        std::memcpy(&count, bytes.data() + curve + 2, sizeof count);
        ++count;
        std::memcpy(bytes.data() + curve + 2, &count, sizeof count);
        Put(ToPointFx(p));
    }

    static int MoveTo(const FT_Vector* to, void* user)
    {
        auto* w = static_cast<OutlineWriter*>(user);
        w->CloseContour();
        w->header = w->bytes.size();
        TTPOLYGONHEADER h;
        h.pfxStart = ToPointFx(*to);
        w->Put(h);
        w->pen = *to;
        return 0;
    }
    static int LineTo(const FT_Vector* to, void* user)
    {
        auto* w = static_cast<OutlineWriter*>(user);
        w->Point(TT_PRIM_LINE, *to);
        w->pen = *to;
        return 0;
    }
    static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
    {
        // One record per segment: a control point and the end on the curve.
        auto* w = static_cast<OutlineWriter*>(user);
        w->curve = SIZE_MAX;
        w->Point(TT_PRIM_QSPLINE, *control);
        w->Point(TT_PRIM_QSPLINE, *to);
        w->curve = SIZE_MAX;
        w->pen = *to;
        return 0;
    }
    static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
    {
        // Split at the middle; each half is close to the quadratic through
        // the meeting point of its tangents, taken as 3(c1 + c2)/4 - (p0 + p3)/4.
        auto* w = static_cast<OutlineWriter*>(user);
        const FT_Vector p0 = w->pen;
        auto mid = [](FT_Vector a, FT_Vector b) { return FT_Vector{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
        // Repeated halving gives the curve's middle point m and the control points of both halves.
        // For heights 0, 64, 64, 0 it yields m = 48, and both quadratic controls come out at 48
        // too.
        const FT_Vector a = mid(p0, *c1), b = mid(*c1, *c2), c = mid(*c2, *to);
        const FT_Vector ab = mid(a, b), bc = mid(b, c), m = mid(ab, bc);
        auto quad = [](FT_Vector q0, FT_Vector q1, FT_Vector q2, FT_Vector q3) {
            return FT_Vector{(3 * (q1.x + q2.x) - q0.x - q3.x) / 4, (3 * (q1.y + q2.y) - q0.y - q3.y) / 4};
        };
        const FT_Vector first = quad(p0, a, ab, m), second = quad(m, bc, c, *to);
        ConicTo(&first, &m, user);
        ConicTo(&second, to, user);
        return 0;
    }
};

// Metrics are written before the buffer is checked, so a size query, and even a call whose buffer
// is too small, fills them. Failures up to the loading or rendering of the glyph leave them
// untouched.
uint32_t Glyph(const LOGFONTW& lf, wchar_t ch, uint32_t format, GLYPHMETRICS* metrics, uint32_t bufferSize,
               void* buffer, const MAT2* transform)
{
    if (format != GGO_BITMAP && format != GGO_GRAY8_BITMAP && format != GGO_NATIVE) return GDI_ERROR;
    if (!IsIdentity(transform)) return GDI_ERROR;
    std::lock_guard<std::mutex> guard(Store().lock);
    FT_Face face = SizedFace(lf);
    if (!face) return GDI_ERROR;
    const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(ch));
    // Index 0 is the font's missing-glyph shape, reported as an error instead of drawn.
    if (index == 0) return GDI_ERROR;
    const FT_Int32 flags = format == GGO_NATIVE ? FT_LOAD_NO_BITMAP : FT_LOAD_DEFAULT;
    if (FT_Load_Glyph(face, index, flags) != 0) return GDI_ERROR;
    FT_GlyphSlot slot = face->glyph;
    // Rounded to the nearest pixel: 600 in 26.6, or 9.375, gives 9, and 608, or 9.5, gives 10.
    const int16_t advance = static_cast<int16_t>((slot->advance.x + 32) >> 6);

    if (format == GGO_NATIVE) {
        OutlineWriter writer;
        FT_Outline_Funcs funcs{};
        funcs.move_to = &OutlineWriter::MoveTo;
        funcs.line_to = &OutlineWriter::LineTo;
        funcs.conic_to = &OutlineWriter::ConicTo;
        funcs.cubic_to = &OutlineWriter::CubicTo;
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE || FT_Outline_Decompose(&slot->outline, &funcs, &writer) != 0)
            return GDI_ERROR;
        // No MoveTo follows the last contour, so its length is filled in here.
        writer.CloseContour();
        FT_BBox box{};
        FT_Outline_Get_CBox(&slot->outline, &box);
        if (metrics) {
            *metrics = GLYPHMETRICS{};
            metrics->gmBlackBoxX = static_cast<uint32_t>((box.xMax - box.xMin + 63) >> 6);
            metrics->gmBlackBoxY = static_cast<uint32_t>((box.yMax - box.yMin + 63) >> 6);
            // The left edge is rounded down and the top up: xMin of -10 gives -1, yMax of 650
            // gives 11.
            metrics->gmptGlyphOrigin = {static_cast<int32_t>(box.xMin >> 6),
                                        static_cast<int32_t>((box.yMax + 63) >> 6)};
            metrics->gmCellIncX = advance;
        }
        const uint32_t size = static_cast<uint32_t>(writer.bytes.size());
        if (!buffer || bufferSize == 0) return size;
        if (bufferSize < size) return GDI_ERROR;
        std::memcpy(buffer, writer.bytes.data(), size);
        return size;
    }

    if (FT_Render_Glyph(slot, format == GGO_BITMAP ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
        return GDI_ERROR;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (metrics) {
        *metrics = GLYPHMETRICS{};
        metrics->gmBlackBoxX = bitmap.width;
        metrics->gmBlackBoxY = bitmap.rows;
        metrics->gmptGlyphOrigin = {slot->bitmap_left, slot->bitmap_top};
        metrics->gmCellIncX = advance;
    }
    if (bitmap.width == 0 || bitmap.rows == 0) return 0;
    // Rows of 33 mono pixels take 8 bytes, and rows of 5 grey pixels 8 as well.
    const uint32_t pitch = format == GGO_BITMAP ? ((bitmap.width + 31) / 32) * 4 : (bitmap.width + 3) & ~3u;
    const uint32_t size = pitch * bitmap.rows;
    if (!buffer || bufferSize == 0) return size;
    if (bufferSize < size) return GDI_ERROR;
    auto* out = static_cast<uint8_t*>(buffer);
    std::memset(out, 0, size);
    for (uint32_t y = 0; y < bitmap.rows; ++y) {
        // FreeType's pitch differs from the output's and may be negative, so rows are addressed
        // one by one.
        const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        uint8_t* target = out + static_cast<size_t>(y) * pitch;
        if (format == GGO_BITMAP) {
            std::memcpy(target, row, (bitmap.width + 7) / 8);
        } else {
            const uint32_t grays = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
            // Cover is scaled to 64 levels with rounding: for 256 greys, 255 gives 64 and 128
            // gives 32.
            for (uint32_t x = 0; x < bitmap.width; ++x)
                target[x] = static_cast<uint8_t>((row[x] * 64u + grays / 2) / grays);
        }
    }
    return size;
}

} // namespace

bool GetGlyphFontMetrics(const LOGFONTW& lf, GlyphFontMetrics* metrics)
{
    if (!metrics) return false;
    std::lock_guard<std::mutex> guard(Store().lock);
    FT_Face face = SizedFace(lf);
    if (!face) return false;
    const FT_Size_Metrics& m = face->size->metrics;
    double ascent = m.ascender / 64.0, descent = -m.descender / 64.0;
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        // y_scale is a 16.16 factor from font units to 26.6 pixels. At 16 pixels and 2048 units
        // per em it is 32768, so scale is 1/128 and 1920 units of ascent make 15 pixels.
        const double scale = m.y_scale / 65536.0 / 64.0;
        ascent = os2->usWinAscent * scale;
        descent = os2->usWinDescent * scale;
    }
    *metrics = GlyphFontMetrics{};
    metrics->tmAscent = static_cast<int32_t>(std::lround(ascent));
    metrics->tmDescent = static_cast<int32_t>(std::lround(descent));
    metrics->tmHeight = metrics->tmAscent + metrics->tmDescent;
    metrics->tmMaxCharWidth = static_cast<int32_t>((m.max_advance + 63) >> 6);
    // The advance of x stands for the average width; it stays 0 if x cannot be loaded.
    if (FT_Load_Char(face, 'x', FT_LOAD_DEFAULT) == 0)
        metrics->tmAveCharWidth = static_cast<int32_t>((face->glyph->advance.x + 32) >> 6);
    metrics->tmDefaultChar = FT_Get_Char_Index(face, '?') != 0 ? L'?' : L' ';
    return true;
}

uint32_t GetGlyphOutlineW(const LOGFONTW& lf, wchar_t ch, uint32_t format, GLYPHMETRICS* metrics, uint32_t bufferSize,
                          void* buffer, const MAT2* transform)
{
    return Glyph(lf, ch, format, metrics, bufferSize, buffer, transform);
}

uint32_t GetGlyphOutlineW(HDC hdc, wchar_t ch, uint32_t format, GLYPHMETRICS* metrics, uint32_t bufferSize,
                          void* buffer, const MAT2* transform)
{
    if (!hdc) return GDI_ERROR;
    const HFONT font = hdc->GetCurrentFont();
    return Glyph(font ? font->logFont : LOGFONTW{}, ch, format, metrics, bufferSize, buffer, transform);
}

} // namespace gdi
