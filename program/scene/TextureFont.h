#pragma once
// Flat text: each glyph rendered once by the platform into a private buffer,
// all glyphs packed into one atlas texture drawn as textured quads. The atlas
// is dropped whenever a glyph is added and made again before the next text
// is drawn; drawing never adds glyphs.
#include "platform/util/HashMap.h"
#include "program/scene/SceneText.h"

#include <cstdint>
#include <vector>

namespace dx {

class Material;
class Texture2D;

struct TextureGlyph {
    int32_t m_nBitmapOffset = -1; // into the font's bitmap buffer; -1 without bitmap
    uint16_t m_nAtlasX = 0, m_nAtlasY = 0;
    uint16_t m_nWidth = 0, m_nHeight = 0;   // black box [pixels]
    int16_t m_nOriginX = 0, m_nOriginY = 0; // black box's upper left from the pen, y up
    int32_t m_nAdvance = 0;
};
static_assert(sizeof(TextureGlyph) == 20);

// Places the glyphs row by row, each in a cell two pixels larger; width and
// height come in as the starting size and leave as the atlas size.
void LayOutAtlas(TextureGlyph* const* glyphs, size_t count, uint32_t& width, uint32_t& height);

// White with the grey level 0 ... 64 as alpha; full coverage is fully opaque.
inline uint32_t AtlasPixelFromGray(uint8_t level)
{
    const uint32_t alpha = level >= 64 ? 255u : level * 4u;
    return (alpha << 24) | 0x00FFFFFFu;
}

class TextureFont : public Font, public ResourceLoader {
public:
    TextureFont(const NameKey& key, const FontParameters& parameters);
    ~TextureFont() override;

    const TextureGlyph& AddGlyph(wchar_t ch);
    void PrepareRange(wchar_t first, wchar_t last);
    void PrepareString(const wchar_t* text, size_t length);
    bool HasGlyphRange(wchar_t first, wchar_t last) const;
    bool HasGlyphs(const wchar_t* text, size_t length) const;
    // glyph: origin x, origin y, width, height; atlas: x, y, width, height
    // [pixels]. Characters without a glyph give the default glyph's.
    float GetGlyph(wchar_t ch, float glyph[4], float atlas[4]) const;

    void PrepareGlyphs(wchar_t first, wchar_t last) override { PrepareRange(first, last); }
    void PrepareText(const wchar_t* text, size_t length) override { PrepareString(text, length); }
    int32_t GetTextWidth(const wchar_t* text, size_t length) override;

    void CreateAtlas();
    void InvalidateAtlas();
    // Fills the atlas texture, also after a device reset.
    void LoadResource(Resource* resource, bool reload) override;

    Material* GetMaterial() const { return m_pMaterial.get(); }
    Texture2D* GetTexture() const { return m_pTexture.get(); }
    uint32_t GetAtlasWidth() const { return m_nAtlasWidth; }
    uint32_t GetAtlasHeight() const { return m_nAtlasHeight; }
    const TextureGlyph& GetDefaultGlyph() const { return m_DefaultGlyph; }
    size_t GetGlyphCount() const { return m_Glyphs.Size(); }
    const std::vector<uint8_t>& GetBitmaps() const { return m_Bitmaps; }
    // Calls made to the platform for glyphs, sizes and bitmaps alike.
    uint32_t GetPlatformCalls() const { return m_nPlatformCalls; }

protected:
    void LoadImpl() override;
    void UnloadImpl() override;

private:
    const TextureGlyph* Find(wchar_t ch) const;
    const TextureGlyph& Lookup(wchar_t ch) const;
    uint32_t GlyphCall(wchar_t ch, uint32_t format, gdi::GLYPHMETRICS* metrics, uint32_t size, void* buffer);

    bool m_bAntialiased;
    util::HashMap<uint16_t, TextureGlyph> m_Glyphs;
    TextureGlyph m_DefaultGlyph;
    std::vector<uint8_t> m_Bitmaps; // size() is the used length
    uint32_t m_nAtlasWidth = 0, m_nAtlasHeight = 0;
    util::ref_ptr<Material> m_pMaterial;
    util::ref_ptr<Texture2D> m_pTexture;
    uint32_t m_nPlatformCalls = 0;
};

} // namespace dx
