/*
 * Turns the outlines of font glyphs into drawable primitives and hands them to a sink. BuildGlyph
 * fetches an outline, FlattenOutline breaks its curves into points, and Tessellate has GLU append
 * the result to m_Primitives, which the glyphs share. There a record is a type, a vertex count n
 * and n pairs of x and y as float bits, 2 + 2n words in all; glyphs keep byte offsets to their
 * records. ListFill also unfolds fills into plain triangles. DrawText and GetTextWidth build
 * nothing and use the default glyph for an absent one, so PrepareString or PrepareGlyphs should
 * run first.
 */
#include "program/scene/OutlineFont.h"

#include "program/scene/DxError.h"
#include "program/scene/Tessellator.h"
#include "tavlin/Throwable.h"

#include <GL/glu.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace dx {

namespace {

constexpr uint32_t kCannotComplete = 1003; // the platform gives no code of its own
constexpr uint8_t kOutlinePrecision = 8;
// The values of D3DPRIMITIVETYPE, so DrawText can cast a stored type straight to the enum.
constexpr uint32_t kLineStrip = 3, kTriangleList = 4, kTriangleStrip = 5, kTriangleFan = 6;

// Copies the bytes because the outline buffer promises no alignment for T.
template <class T>
T Read(const uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

double Fixed(const uint8_t* p)
{
    return gdi::FixedToDouble(Read<gdi::FIXED>(p));
}

} // namespace

// Walks the polygon headers and the curve records behind each. Contours receives the index of each
// contour's first point, counted in points and not in doubles. Each curve becomes the given number
// of straight segments; 0 or 1 leaves just its end point. On false, the points read so far remain
// in the output vectors.
bool FlattenOutline(const uint8_t* data, size_t size, uint32_t steps, std::vector<double>& xy,
                    std::vector<size_t>& contours)
{
    constexpr size_t kHeader = 16, kCurveHead = 4, kPoint = 8;
    size_t at = 0;
    while (at < size) {
        if (size - at < kHeader) return false;
        const uint32_t cb = Read<uint32_t>(data + at);
        // The lower bound also guarantees progress: a length of 0 would repeat the same header
        // forever. The upper one is written as a subtraction, which cannot overflow because at is
        // below size.
        if (cb < kHeader || cb > size - at) return false;
        const size_t end = at + cb;
        double px = Fixed(data + at + 8), py = Fixed(data + at + 12);
        contours.push_back(xy.size() / 2);
        xy.push_back(px);
        xy.push_back(py);
        size_t c = at + kHeader;
        while (c < end) {
            if (end - c < kCurveHead) return false;
            const uint16_t type = Read<uint16_t>(data + c);
            const uint16_t count = Read<uint16_t>(data + c + 2);
            // Checked before any point is read; the subtraction cannot wrap, as the curve head was
            // just found to fit.
            if (size_t(count) * kPoint > end - c - kCurveHead) return false;
            const uint8_t* points = data + c + kCurveHead;
            auto x = [&](size_t i) { return Fixed(points + i * kPoint); };
            auto y = [&](size_t i) { return Fixed(points + i * kPoint + 4); };
            if (type == gdi::TT_PRIM_LINE) {
                for (size_t i = 0; i < count; ++i) {
                    px = x(i);
                    py = y(i);
                    xy.push_back(px);
                    xy.push_back(py);
                }
            } else {
                // A quadratic B-spline: control points with the on-curve points between them.
                for (size_t i = 0; i + 1 < count; ++i) {
                    // With three points A, B, C the first piece has control A and ends midway
                    // between A and B; the second has control B and ends at C.
                    const double cx = x(i), cy = y(i);
                    const bool last = i + 2 == count;
                    const double ex = last ? x(i + 1) : (x(i) + x(i + 1)) / 2;
                    const double ey = last ? y(i + 1) : (y(i) + y(i + 1)) / 2;
                    // Inner points only: 4 steps give t = 1/4, 1/2 and 3/4. The end point is
                    // appended as it is, free of rounding, and becomes the start of the next
                    // piece.
                    for (uint32_t k = 1; k < steps; ++k) {
                        const double t = double(k) / steps, s = 1 - t;
                        xy.push_back(s * s * px + 2 * t * s * cx + t * t * ex);
                        xy.push_back(s * s * py + 2 * t * s * cy + t * t * ey);
                    }
                    xy.push_back(ex);
                    xy.push_back(ey);
                    px = ex;
                    py = ey;
                }
            }
            c += kCurveHead + size_t(count) * kPoint;
        }
        at = end;
    }
    return true;
}

// The tessellator's callbacks; the polygon data is the font.
struct OutlineFont::Tess {
    // Opens a record with a count of 0 that Vertex raises. A triangle list that directly follows
    // another in the same glyph continues its record instead. Direct3D has no line loop, so a loop
    // is stored as a strip that End closes.
    static void Begin(GLenum kind, void* data)
    {
        auto& f = *static_cast<OutlineFont*>(data);
        uint32_t type = kTriangleList;
        if (kind == GL_TRIANGLE_STRIP)
            type = kTriangleStrip;
        else if (kind == GL_TRIANGLE_FAN)
            type = kTriangleFan;
        else if (kind == GL_LINE_LOOP)
            type = kLineStrip;
        if (type == kTriangleList && f.m_nCurrentPrimitive != ~uint64_t(0) &&
            f.m_Primitives[f.m_nCurrentPrimitive / 4] == kTriangleList)
            return;
        f.m_nCurrentPrimitive = uint64_t(f.m_Primitives.size()) * 4;
        f.m_Primitives.push_back(type);
        f.m_Primitives.push_back(0);
    }
    // The vertex pointer is an index into m_Coords in disguise, not an address, and must not be
    // dereferenced.
    static void Vertex(void* vertex, void* data)
    {
        auto& f = *static_cast<OutlineFont*>(data);
        const size_t index = reinterpret_cast<uintptr_t>(vertex);
        f.m_Primitives.push_back(std::bit_cast<uint32_t>(float(f.m_Coords[index])));
        f.m_Primitives.push_back(std::bit_cast<uint32_t>(float(f.m_Coords[index + 1])));
        ++f.m_Primitives[f.m_nCurrentPrimitive / 4 + 1];
    }
    static void End(void* data)
    {
        auto& f = *static_cast<OutlineFont*>(data);
        const size_t header = f.m_nCurrentPrimitive / 4;
        // Only strips with vertices need closing: a square arrives as 4 vertices and is stored as
        // 5.
        if (f.m_Primitives[header] != kLineStrip || f.m_Primitives[header + 1] == 0) return;
        // A closed loop: the first vertex once more.
        const uint32_t x = f.m_Primitives[header + 2], y = f.m_Primitives[header + 3];
        f.m_Primitives.push_back(x);
        f.m_Primitives.push_back(y);
        ++f.m_Primitives[header + 1];
    }
    // GLU calls this where edges cross or points merge. The new vertex is appended with its z,
    // keeping the stride of three, and its index goes back as the vertex data.
    static void Combine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data)
    {
        auto& f = *static_cast<OutlineFont*>(data);
        const size_t index = f.m_Coords.size();
        f.m_Coords.push_back(coords[0]);
        f.m_Coords.push_back(coords[1]);
        f.m_Coords.push_back(0);
        *out = reinterpret_cast<void*>(uintptr_t(index));
    }
};

OutlineFont::OutlineFont(const NameKey& key, const FontParameters& parameters)
    : Font(key, nullptr, parameters, kOutlinePrecision, 0)
{
    // The fallback for characters that have no glyph of their own, copied so that it does not
    // depend on the map.
    m_DefaultGlyph = BuildGlyph(L'?', MODE_FILL);
    const OutlineGlyph& x = BuildGlyph(L'x', MODE_FILL);
    const float lowestX = GetLowestY(x.m_nStart[0], x.m_nEnd[0]);
    const OutlineGlyph& y = BuildGlyph(L'y', MODE_FILL);
    const float lowestY = GetLowestY(y.m_nStart[0], y.m_nEnd[0]);
    // The descent is how far y reaches below x, rounded to the nearest unit: lowest points of 0
    // and -5.3 give floor(5.8) = 5.
    m_TextMetrics.tmDescent = int32_t(std::floor(lowestX - lowestY + 0.5f));
}

OutlineFont::~OutlineFont() = default;

const OutlineGlyph* OutlineFont::FindGlyph(wchar_t ch) const
{
    const auto it = m_Glyphs.Find(uint16_t(ch));
    return it == m_Glyphs.end() ? nullptr : &it->value;
}

// Fills in the metrics, then the primitives of the requested mode unless it is MODE_METRICS. An
// entry can gain its modes one by one over several calls. What is already there returns at once.
const OutlineGlyph& OutlineFont::BuildGlyph(wchar_t ch, int mode)
{
    bool inserted = false;
    auto it = m_Glyphs.Insert(uint16_t(ch), &inserted);
    OutlineGlyph& glyph = it->value;
    if (!inserted && (mode == MODE_METRICS || glyph.m_bBuilt[mode])) return glyph;
    try {
        const gdi::MAT2 identity;
        gdi::GLYPHMETRICS gm;
        wchar_t drawn = ch;
        // Without a buffer the call yields the metrics and the byte count of the outline; a blank
        // such as the space has 0 bytes.
        uint32_t size = gdi::GetGlyphOutlineW(GetLogFont(), drawn, gdi::GGO_NATIVE, &gm, 0, nullptr, &identity);
        if (size == gdi::GDI_ERROR) {
            // The font's default character stands in, but the glyph stays filed under ch, so later
            // lookups find it directly.
            drawn = m_TextMetrics.tmDefaultChar;
            size = gdi::GetGlyphOutlineW(GetLogFont(), drawn, gdi::GGO_NATIVE, &gm, 0, nullptr, &identity);
            if (size == gdi::GDI_ERROR) Tavlin::SystemError::_Raise(kCannotComplete);
        }
        glyph.m_nWidth = uint16_t(gm.gmBlackBoxX);
        glyph.m_nHeight = uint16_t(gm.gmBlackBoxY);
        glyph.m_nOriginX = int16_t(gm.gmptGlyphOrigin.x);
        glyph.m_nOriginY = int16_t(gm.gmptGlyphOrigin.y);
        glyph.m_nAdvance = gm.gmCellIncX;
        if (mode == MODE_METRICS) return glyph;
        std::vector<uint8_t> outline(size);
        if (size > 0 && gdi::GetGlyphOutlineW(GetLogFont(), drawn, gdi::GGO_NATIVE, &gm, size, outline.data(),
                                              &identity) == gdi::GDI_ERROR)
            Tavlin::SystemError::_Raise(kCannotComplete);
        std::vector<double> xy;
        std::vector<size_t> contours;
        if (!FlattenOutline(outline.data(), outline.size(), m_nCurveSteps, xy, contours))
            Tavlin::SystemError::_Raise(kCannotComplete);
        Tessellate(glyph, mode, xy, contours);
    } catch (...) {
        // A new entry is taken out again, or FindGlyph would return a half-filled glyph. An older
        // entry keeps the modes it already had.
        if (inserted) m_Glyphs.Erase(uint16_t(ch));
        throw;
    }
    return glyph;
}

void OutlineFont::Tessellate(OutlineGlyph& glyph, int mode, const std::vector<double>& xy,
                             const std::vector<size_t>& contours)
{
    if (!g_pTessellator) DxError::_Raise(D3DERR_NOTAVAILABLE);
    GLUtesselator* tess = g_pTessellator->Get();
    // No open record: without this reset a triangle list could be appended to the record of the
    // previously built glyph.
    m_nCurrentPrimitive = ~uint64_t(0);
    m_Coords.clear();
    m_Coords.reserve(xy.size() / 2 * 3);
    using Callback = _GLUfuncptr;
    // Boundary only makes GLU emit line loops around the filled area instead of triangles.
    gluTessProperty(tess, GLU_TESS_BOUNDARY_ONLY, mode == MODE_OUTLINE ? GL_TRUE : GL_FALSE);
    // The _DATA variants pass on the pointer given to gluTessBeginPolygon, which is how the static
    // callbacks reach this font. With no edge flag callback set, GLU is free to emit strips and
    // fans as well as lists.
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&Tess::Begin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&Tess::Vertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<Callback>(&Tess::End));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&Tess::Combine));
    glyph.m_nStart[mode] = uint64_t(m_Primitives.size()) * 4;
    const size_t before = m_Primitives.size();
    try {
        gluTessBeginPolygon(tess, this);
        // The outline is flat in z = 0, so the normal is given and GLU need not estimate it from
        // the points; the winding then agrees between glyphs.
        gluTessNormal(tess, 0, 0, 1);
        for (size_t c = 0; c < contours.size(); ++c) {
            // Starts of 0 and 4 with 7 points in all give the ranges 0 to 3 and 4 to 6. GLU closes
            // a contour itself, so its first point is not repeated.
            const size_t first = contours[c], last = c + 1 < contours.size() ? contours[c + 1] : xy.size() / 2;
            gluTessBeginContour(tess);
            for (size_t i = first; i < last; ++i) {
                const size_t index = m_Coords.size();
                m_Coords.push_back(xy[2 * i]);
                m_Coords.push_back(xy[2 * i + 1]);
                m_Coords.push_back(0);
                // The tessellator copies the position; the data is its index, as the array may move.
                gluTessVertex(tess, &m_Coords[index], reinterpret_cast<void*>(uintptr_t(index)));
            }
            gluTessEndContour(tess);
        }
        gluTessEndPolygon(tess);
    } catch (...) {
        // Cuts off the partial records; the offsets of earlier glyphs stay valid and this mode
        // stays unbuilt.
        m_Primitives.resize(before);
        throw;
    }
    glyph.m_nEnd[mode] = uint64_t(m_Primitives.size()) * 4;
    glyph.m_bBuilt[mode] = true;
    if (mode == MODE_FILL) ListFill(glyph);
}

// Unfolds the fill records into one run of triangles in m_Lists and finds their bounding box. List
// start and count are in vertices, two floats each. A record that cannot be unfolded drops the
// whole run and leaves the glyph unlisted. An empty fill is listed with count 0 and an inverted
// box.
void OutlineFont::ListFill(OutlineGlyph& glyph)
{
    const size_t before = m_Lists.size();
    glyph.m_nListStart = uint32_t(before / 2);
    glyph.m_nListCount = 0;
    glyph.m_bListed = false;
    float box[4] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    for (size_t w = glyph.m_nStart[MODE_FILL] / 4; w < glyph.m_nEnd[MODE_FILL] / 4;) {
        const uint32_t type = m_Primitives[w], n = m_Primitives[w + 1];
        const bool unfolded = (type == kTriangleStrip || type == kTriangleFan) && n >= 3;
        if (type != kTriangleList && !unfolded) {
            m_Lists.resize(before);
            return;
        }
        // A strip or fan of n vertices holds n - 2 triangles: 5 vertices become 9.
        const uint32_t count = unfolded ? 3 * (n - 2) : n;
        for (uint32_t k = 0; k < count; ++k) {
            uint32_t i = k;
            if (unfolded) {
                // For the second triangle, tri = 1, a fan reads vertices 0, 2, 3 and a strip reads
                // 2, 1, 3.
                const uint32_t tri = k / 3, corner = k % 3;
                if (type == kTriangleFan)
                    i = corner == 0 ? 0 : tri + corner;
                else // odd strip triangles keep their winding with the first two swapped
                    i = (tri & 1) && corner < 2 ? tri + 1 - corner : tri + corner;
            }
            const float x = std::bit_cast<float>(m_Primitives[w + 2 + 2 * i]);
            const float y = std::bit_cast<float>(m_Primitives[w + 3 + 2 * i]);
            m_Lists.push_back(x);
            m_Lists.push_back(y);
            box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
            box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
        }
        glyph.m_nListCount += count;
        // Steps over the stored vertices, n of them, not over the unfolded count.
        w += 2 + 2 * size_t(n);
    }
    std::copy(box, box + 4, glyph.m_fListBox);
    glyph.m_bListed = true;
}

void OutlineFont::PrepareString(const wchar_t* text, size_t length, int mode)
{
    if (HasGlyphs(text, length, mode)) return;
    for (size_t i = 0; i < length; ++i) BuildGlyph(text[i], mode);
}

void OutlineFont::PrepareGlyphs(wchar_t first, wchar_t last)
{
    // The wider counter lets the loop end when last is 0xFFFF; a 16-bit one would wrap to 0 and go
    // on.
    for (uint32_t c = uint32_t(first); c <= uint32_t(last); ++c) BuildGlyph(wchar_t(c), MODE_FILL);
}

// An empty string has all its glyphs. For MODE_METRICS an entry in the map is enough.
bool OutlineFont::HasGlyphs(const wchar_t* text, size_t length, int mode) const
{
    for (size_t i = 0; i < length; ++i) {
        const OutlineGlyph* g = FindGlyph(text[i]);
        if (!g || (mode != MODE_METRICS && !g->m_bBuilt[mode])) return false;
    }
    return true;
}

// Sums the advances, which need only MODE_METRICS glyphs; an absent one counts with the default
// glyph's advance.
int32_t OutlineFont::GetTextWidth(const wchar_t* text, size_t length)
{
    int32_t width = 0;
    for (size_t i = 0; i < length; ++i) {
        const OutlineGlyph* g = FindGlyph(text[i]);
        width += (g ? *g : m_DefaultGlyph).m_nAdvance;
    }
    return width;
}

// Scans the y values of the records between two byte offsets. An empty range returns the largest
// float.
float OutlineFont::GetLowestY(uint64_t start, uint64_t end) const
{
    float lowest = std::numeric_limits<float>::max();
    for (size_t w = start / 4; w < end / 4;) {
        const uint32_t count = m_Primitives[w + 1];
        for (uint32_t v = 0; v < count; ++v)
            lowest = std::min(lowest, std::bit_cast<float>(m_Primitives[w + 3 + 2 * v]));
        w += 2 + 2 * size_t(count);
    }
    return lowest;
}

void OutlineFont::DrawText(void* context, const wchar_t* text, size_t length, int mode)
{
    if (length == 0 || !m_pSink || (mode != MODE_FILL && mode != MODE_OUTLINE)) return;
    const float descent = float(m_TextMetrics.tmDescent);
    float pen = 0;
    for (size_t i = 0; i < length; ++i) {
        const OutlineGlyph* found = FindGlyph(text[i]);
        const OutlineGlyph& g = found ? *found : m_DefaultGlyph;
        for (size_t w = g.m_nStart[mode] / 4; w < g.m_nEnd[mode] / 4;) {
            const uint32_t type = m_Primitives[w], count = m_Primitives[w + 1];
            // The buffer only grows and is reused for the next record, so the sink must be done
            // with the vertices when it returns; count says how many are current.
            if (m_Vertices.size() < size_t(count) * 3) m_Vertices.resize(size_t(count) * 3);
            for (uint32_t v = 0; v < count; ++v) {
                // Outline coordinates already contain the left bearing, so the pen alone places
                // the glyph. The y axis is flipped to point down and shifted by the descent: with
                // a descent of 5, y = 10 becomes -15 and y = -5 becomes 0.
                m_Vertices[3 * v] = pen + std::bit_cast<float>(m_Primitives[w + 2 + 2 * v]);
                m_Vertices[3 * v + 1] = -descent - std::bit_cast<float>(m_Primitives[w + 3 + 2 * v]);
                m_Vertices[3 * v + 2] = 0;
            }
            m_pSink(context, D3DPRIMITIVETYPE(type), count, m_Vertices.data());
            w += 2 + 2 * size_t(count);
        }
        pen += float(g.m_nAdvance);
    }
}

} // namespace dx
