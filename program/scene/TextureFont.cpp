/*
 * Renders characters through GDI into one byte buffer and packs them into an atlas texture for
 * drawing. AddGlyph records metrics and a bitmap offset, CreateAtlas assigns positions and builds
 * the texture and material, and LoadResource copies the bitmaps into the texture. Adding a glyph
 * discards the atlas but keeps records and bitmaps, so a new atlas needs no new rendering. Lookups
 * never add glyphs, so characters have to be prepared beforehand to get their own shapes.
 */
#include "program/scene/TextureFont.h"

#include "platform/d3d/D3DX9Tex.h"
#include "program/scene/Material.h"
#include "program/scene/OverlayManager.h"
#include "program/scene/Pass.h"
#include "program/scene/PixelBuffer.h"
#include "program/scene/SurfaceLock.h"
#include "program/scene/Technique.h"
#include "program/scene/Texture.h"
#include "program/scene/TextureUnitState.h"
#include "tavlin/Throwable.h"

#include <algorithm>
#include <cstring>

namespace dx {

namespace {

constexpr uint32_t kCannotComplete = 1003; // the platform gives no code of its own
constexpr uint8_t kAntialiasedQuality = 4;

// A material that holds on to its textures' uses would keep them loaded.
void Drop(util::ref_ptr<Material>& material)
{
    if (material)
        while (material->GetUseCount() > 0) material->Unload();
    material = nullptr;
}

} // namespace

void LayOutAtlas(TextureGlyph* const* glyphs, size_t count, uint32_t& width, uint32_t& height)
{
    // Any change of width starts the layout over, since rows already placed were broken at the old
    // width; the height reached so far is kept. Both sizes must come in nonzero, or the doubling
    // would never end.
    bool again = true;
    while (again) {
        again = false;
        uint32_t x = 0, y = 0, rowHeight = 0;
        for (size_t i = 0; i < count && !again; ++i) {
            TextureGlyph& g = *glyphs[i];
            // The extra two pixels leave a one-pixel border on each side. A 10 by 14 glyph takes a
            // 12 by 16 cell, so a 256-wide row holds 21 of them and the 22nd lands at 1, 17.
            const uint32_t cw = g.m_nWidth + 2u, ch = g.m_nHeight + 2u;
            // A cell wider than the atlas would be placed past its rows.
            if (cw > width) {
                while (cw > width) width *= 2;
                again = true;
                break;
            }
            if (x + cw > width) {
                y += rowHeight;
                x = rowHeight = 0;
            }
            while (y + ch > height) height *= 2;
            // Growing downwards moves nothing already placed, but an atlas taller than wide is
            // widened instead and laid out again.
            if (height > width) {
                width *= 2;
                again = true;
                break;
            }
            rowHeight = std::max(rowHeight, ch);
            g.m_nAtlasX = uint16_t(x + 1);
            g.m_nAtlasY = uint16_t(y + 1);
            x += cw;
        }
    }
}

TextureFont::TextureFont(const NameKey& key, const FontParameters& parameters)
    : Font(key, nullptr, parameters, 0, parameters.m_bAntialiased ? kAntialiasedQuality : 0),
      m_bAntialiased(parameters.m_bAntialiased)
{
    // Lookup returns this copy for a character without a record, so GetTextWidth counts its
    // advance there.
    m_DefaultGlyph = AddGlyph(m_TextMetrics.tmDefaultChar);
}

TextureFont::~TextureFont()
{
    Drop(m_pMaterial);
    m_pTexture = nullptr;
}

uint32_t TextureFont::GlyphCall(wchar_t ch, uint32_t format, gdi::GLYPHMETRICS* metrics, uint32_t size, void* buffer)
{
    ++m_nPlatformCalls;
    const gdi::MAT2 identity;
    return gdi::GetGlyphOutlineW(GetLogFont(), ch, format, metrics, size, buffer, &identity);
}

const TextureGlyph& TextureFont::AddGlyph(wchar_t ch)
{
    const uint16_t code = uint16_t(ch);
    if (auto it = m_Glyphs.Find(code); it != m_Glyphs.end()) return it->value;
    const uint32_t format = m_bAntialiased ? gdi::GGO_GRAY8_BITMAP : gdi::GGO_BITMAP;
    gdi::GLYPHMETRICS gm;
    wchar_t rendered = ch;
    // With no buffer the call returns only the byte count needed; the second call below fetches
    // the bits.
    uint32_t size = GlyphCall(rendered, format, &gm, 0, nullptr);
    if (size == gdi::GDI_ERROR) {
        // The default character's shape is stored under the code that was asked for, so that code
        // is not tried again.
        rendered = m_TextMetrics.tmDefaultChar;
        size = GlyphCall(rendered, format, &gm, 0, nullptr);
        if (size == gdi::GDI_ERROR) Tavlin::SystemError::_Raise(kCannotComplete);
    }
    TextureGlyph g;
    // A blank such as the space needs no bytes: it keeps offset -1 and zero size but still gets
    // its origin and advance.
    if (size > 0) {
        // Records hold offsets rather than pointers because growing the buffer moves it. A first
        // bitmap of 100 bytes reserves 5000, room for fifty like it; later growth at least doubles
        // the capacity.
        const size_t used = m_Bitmaps.size();
        if (used + size > m_Bitmaps.capacity())
            m_Bitmaps.reserve(std::max(m_Bitmaps.capacity() * 2, used + 50 * size_t(size)));
        m_Bitmaps.resize(used + size);
        if (GlyphCall(rendered, format, &gm, size, m_Bitmaps.data() + used) == gdi::GDI_ERROR) {
            // Cuts off the space just added, so the used length again ends at the last good
            // bitmap.
            m_Bitmaps.resize(used);
            Tavlin::SystemError::_Raise(kCannotComplete);
        }
        g.m_nBitmapOffset = int32_t(used);
        g.m_nWidth = uint16_t(gm.gmBlackBoxX);
        g.m_nHeight = uint16_t(gm.gmBlackBoxY);
    }
    g.m_nOriginX = int16_t(gm.gmptGlyphOrigin.x);
    g.m_nOriginY = int16_t(gm.gmptGlyphOrigin.y);
    g.m_nAdvance = gm.gmCellIncX;
    // Entered only once rendered, so a failure leaves no record and the atlas as it was.
    InvalidateAtlas();
    return m_Glyphs.Insert(code, g)->value;
}

void TextureFont::PrepareRange(wchar_t first, wchar_t last)
{
    if (HasGlyphRange(first, last)) return;
    // The counter is wider than the platform's 16-bit wchar_t; otherwise a range ending at 0xFFFF
    // would wrap to 0 and never finish.
    for (uint32_t c = uint32_t(first); c <= uint32_t(last); ++c) AddGlyph(wchar_t(c));
}

void TextureFont::PrepareString(const wchar_t* text, size_t length)
{
    if (HasGlyphs(text, length)) return;
    for (size_t i = 0; i < length; ++i) AddGlyph(text[i]);
}

bool TextureFont::HasGlyphRange(wchar_t first, wchar_t last) const
{
    for (uint32_t c = uint32_t(first); c <= uint32_t(last); ++c)
        if (!Find(wchar_t(c))) return false;
    return true;
}

bool TextureFont::HasGlyphs(const wchar_t* text, size_t length) const
{
    for (size_t i = 0; i < length; ++i)
        if (!Find(text[i])) return false;
    return true;
}

const TextureGlyph* TextureFont::Find(wchar_t ch) const
{
    const auto it = m_Glyphs.Find(uint16_t(ch));
    return it == m_Glyphs.end() ? nullptr : &it->value;
}

const TextureGlyph& TextureFont::Lookup(wchar_t ch) const
{
    const TextureGlyph* g = Find(ch);
    return g ? *g : m_DefaultGlyph;
}

float TextureFont::GetGlyph(wchar_t ch, float glyph[4], float atlas[4]) const
{
    const TextureGlyph& g = Lookup(ch);
    glyph[0] = g.m_nOriginX;
    glyph[1] = g.m_nOriginY;
    glyph[2] = atlas[2] = g.m_nWidth;
    glyph[3] = atlas[3] = g.m_nHeight;
    // Positions come from the last layout; a record added since then still has 0, 0.
    atlas[0] = g.m_nAtlasX;
    atlas[1] = g.m_nAtlasY;
    return float(g.m_nAdvance);
}

int32_t TextureFont::GetTextWidth(const wchar_t* text, size_t length)
{
    int32_t width = 0;
    // Plain sum of advances without kerning: 7, 5 and 7 give 19.
    for (size_t i = 0; i < length; ++i) width += Lookup(text[i]).m_nAdvance;
    return width;
}

void TextureFont::CreateAtlas()
{
    if (m_pMaterial) return;
    std::vector<TextureGlyph*> glyphs;
    glyphs.reserve(m_Glyphs.Size());
    // The layout writes positions straight into the map's records, so nothing may be inserted
    // until it is done.
    for (auto& entry : m_Glyphs) glyphs.push_back(&entry.value);
    uint32_t width = 256, height = 32;
    LayOutAtlas(glyphs.data(), glyphs.size(), width, height);
    // LoadResource sizes its buffer from these members, so they must be set before the material
    // can load the texture.
    m_nAtlasWidth = width;
    m_nAtlasHeight = height;

    const NameKey key = GetKey();
    util::ref_ptr<Texture2D> texture = new Texture2D(key, this);
    texture->m_nRequestedWidth = width;
    texture->m_nRequestedHeight = height;
    texture->m_nRequestedFormat = D3DFMT_A8R8G8B8;
    texture->m_nMipLevels = 1;
    texture->m_nUsage = 0;
    // Default-pool contents are lost with the device; having this font as loader lets them be
    // refilled from the kept bitmaps.
    texture->m_nPool = D3DPOOL_DEFAULT;

    util::ref_ptr<Material> material = new Material(key);
    Pass* pass = material->CreateTechnique()->CreatePass();
    pass->m_bLighting = false;
    pass->m_bDepthCheck = false;
    pass->m_bDepthWrite = false;
    pass->m_nSourceBlend = 5; // SRCALPHA
    pass->m_nDestBlend = 6;   // INVSRCALPHA
    TextureUnitState* unit = pass->CreateTextureUnit(texture.get(), 0);
    // The atlas is white, so the product takes its colour from the vertices and its coverage from
    // the atlas alpha. Grey level 32 is stored as alpha 128, about half of the vertex alpha.
    unit->m_nColorOp = 4; // MODULATE of texture and diffuse
    unit->m_nColorArg1 = 2;
    unit->m_nColorArg2 = 0;
    unit->m_nAlphaOp = 4;
    unit->m_nAlphaArg1 = 2;
    unit->m_nAlphaArg2 = 0;
    unit->m_nMinFilter = 1; // POINT: glyphs are drawn texel for pixel
    unit->m_nMagFilter = 1;
    // A font already in use lost its loaded material when the atlas was dropped, so the
    // replacement is loaded at once.
    if (GetUseCount() > 0) material->Load();

    Drop(m_pMaterial);
    m_pMaterial = material;
    m_pTexture = texture;
}

void TextureFont::InvalidateAtlas()
{
    // Without an atlas there is nothing to drop, so adding many glyphs in a row notifies the
    // overlay manager at most once.
    if (!m_pMaterial) return;
    Drop(m_pMaterial);
    m_pTexture = nullptr;
    if (g_pOverlayManager) g_pOverlayManager->NotifyFontReleased(this);
}

void TextureFont::LoadImpl()
{
    CreateAtlas();
    m_pMaterial->Load();
}

void TextureFont::UnloadImpl()
{
    // Only the use is given back; the material and layout stay for the next load.
    if (m_pMaterial) m_pMaterial->Unload();
}

void TextureFont::LoadResource(Resource* resource, bool)
{
    auto* texture = static_cast<Texture2D*>(resource);
    texture->EnsureCreated();
    const uint32_t width = m_nAtlasWidth, height = m_nAtlasHeight;
    // A default-pool texture without dynamic usage cannot be locked, so the pixels are composed in
    // system memory and copied over.
    util::ref_ptr<PixelBuffer2D> buffer =
        new PixelBuffer2D(int32_t(width), int32_t(height), D3DFMT_A8R8G8B8, 0, D3DPOOL_SYSTEMMEM);
    {
        std::unique_ptr<SurfaceLock> lock = buffer->Lock(D3DLOCK_DISCARD);
        auto* bits = static_cast<uint8_t*>(lock->GetBits());
        const size_t pitch = size_t(lock->GetPitch());
        // Cleared row by row because the pitch may exceed four bytes per pixel. Zero alpha keeps
        // the borders and gaps transparent.
        for (uint32_t y = 0; y < height; ++y) std::memset(bits + y * pitch, 0, width * 4);
        for (const auto& entry : m_Glyphs) {
            const TextureGlyph& g = entry.value;
            if (g.m_nBitmapOffset < 0) continue;
            const uint8_t* source = m_Bitmaps.data() + g.m_nBitmapOffset;
            // GDI pads rows to four bytes: a width of 10 takes 12 bytes in grey and 4 in
            // monochrome.
            const size_t sourcePitch = m_bAntialiased ? (g.m_nWidth + 3u) & ~3u : ((g.m_nWidth + 31u) / 32u) * 4u;
            for (uint32_t y = 0; y < g.m_nHeight; ++y) {
                const uint8_t* row = source + y * sourcePitch;
                // The row offset is in bytes, but the column is added after the cast and so counts
                // whole pixels.
                auto* target = reinterpret_cast<uint32_t*>(bits + (g.m_nAtlasY + y) * pitch) + g.m_nAtlasX;
                for (uint32_t x = 0; x < g.m_nWidth; ++x) {
                    // Monochrome rows hold the leftmost pixel in the top bit: x = 10 tests byte 1
                    // with mask 0x20.
                    if (m_bAntialiased)
                        target[x] = AtlasPixelFromGray(row[x]);
                    else if (row[x >> 3] & (0x80u >> (x & 7))) {
                        target[x] = 0xFFFFFFFFu;
                    }
                }
            }
        }
    }
    // The lock's scope has ended by now, so the finished pixels can be copied without resampling.
    texture->GetBuffer(0)->BlitFrom(buffer.get(), D3DX_FILTER_NONE);
}

} // namespace dx
