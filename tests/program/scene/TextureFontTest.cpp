/*
 * Checks a font that renders characters into glyph bitmaps and packs them into a texture atlas.
 * Characters are first prepared or added, which fills a shared bitmap store; loading the font then
 * lays the glyphs out and builds the texture and material, and adding a new glyph afterwards
 * discards both until the atlas is created again. Lookups and measurements add nothing and fall
 * back to the default glyph. The layout and the grey conversion are free functions, so they are
 * tested without a device.
 */
#include "DeviceFixture.h"
#include "platform/gdi/TextTestSupport.h"

#include "program/scene/AdapterList.h"
#include "program/scene/Material.h"
#include "program/scene/OverlayManager.h"
#include "program/scene/Pass.h"
#include "program/scene/PixelBuffer.h"
#include "program/scene/SurfaceLock.h"
#include "program/scene/Technique.h"
#include "program/scene/Texture.h"
#include "program/scene/TextureFont.h"
#include "program/scene/TextureUnitState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using util::ref_ptr;

// The sign of the height matters, as in GDI: positive asks for a cell height, negative for a
// character height without the internal leading. The tests use both.
dx::FontParameters Face(const std::wstring& face, int32_t height, bool antialiased)
{
    dx::FontParameters p;
    p.m_nHeight = height;
    p.m_strFace = face;
    p.m_bAntialiased = antialiased;
    return p;
}

struct TextureFontTest : test_scene::DeviceFixture {
    TextureFontTest()
    {
        // Caps that take the font's pass.
        g_pDeviceInfo->m_Caps.PrimitiveMiscCaps = D3DPMISCCAPS_SEPARATEALPHABLEND;
        g_pDeviceInfo->m_Caps.TextureOpCaps = 0x3FFFFFF;
    }
    dx::OverlayManager overlays;
};

TEST_F(TextureFontTest, AnEmptyFaceIsArialAndMeasuresLikeLiberationSans)
{
    ref_ptr<dx::TextureFont> font = new dx::TextureFont(dx::NameKey("f"), Face(L"", 14, false));
    EXPECT_EQ(font->GetFaceName(), L"Arial");
    const auto& tm = font->GetTextMetrics();
    EXPECT_EQ(tm.tmHeight, 14) << "a positive height is the cell height";
    EXPECT_EQ(tm.tmDefaultChar, L'?');
    // The default glyph is the question mark's.
    float g[4], a[4], dg[4], da[4];
    // Only the question mark is prepared. The other character, U+4E00, is not, so its lookup must
    // return the same advance and the same four values as the question mark.
    font->PrepareRange(L'?', L'?');
    EXPECT_EQ(font->GetGlyph(L'?', g, a), font->GetGlyph(L'\u4E00', dg, da));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g[i], dg[i]);
    // Liberation Sans at a 14-pixel cell: "H" is close to 8.7 em/100 wide.
    font->PrepareString(L"H", 1);
    // Two advances of about 9 pixels, with 2 pixels of slack for the whole string because hinting
    // and rounding differ between font renderers.
    EXPECT_NEAR(font->GetTextWidth(L"HH", 2), 2 * 9, 2);
}

TEST_F(TextureFontTest, GlyphsAreRenderedOnceAndMissingOnesGiveTheDefault)
{
    ref_ptr<dx::TextureFont> font = new dx::TextureFont(dx::NameKey("f"), Face(L"Arial", -16, true));
    font->PrepareRange(32, 127);
    // Platform calls and stored bytes are both noted, so that preparing the same characters again,
    // as a range or as a string, shows up if it renders or stores anything twice.
    const uint32_t calls = font->GetPlatformCalls();
    const size_t bytes = font->GetBitmaps().size();
    font->PrepareRange(32, 127);
    font->PrepareString(L"Hello", 5);
    EXPECT_EQ(font->GetPlatformCalls(), calls);
    EXPECT_EQ(font->GetBitmaps().size(), bytes);
    EXPECT_TRUE(font->HasGlyphRange(32, 127));
    EXPECT_TRUE(font->HasGlyphRange(5, 4)) << "an empty range";
    // The H is there, but U+00E9 (233) lies outside 32 to 127, and one absent character is enough
    // to make the answer false.
    EXPECT_FALSE(font->HasGlyphs(L"H\u00e9", 2));

    // A space: no bitmap, but its advance counts.
    const dx::TextureGlyph& space = font->AddGlyph(L' ');
    // An offset of -1 marks a glyph without a bitmap. Code that reads the bitmap store has to test
    // for it before using the offset.
    EXPECT_EQ(space.m_nBitmapOffset, -1);
    EXPECT_EQ(space.m_nWidth, 0);
    EXPECT_EQ(space.m_nHeight, 0);
    EXPECT_GT(space.m_nAdvance, 0);
    const int32_t h = font->GetTextWidth(L"H", 1);
    EXPECT_EQ(font->GetTextWidth(L"H H", 3), 2 * h + space.m_nAdvance);
    EXPECT_EQ(font->GetTextWidth(L"", 0), 0);

    // Never prepared: the default glyph, and nothing added.
    float g[4], a[4];
    const size_t count = font->GetGlyphCount();
    const float advance = font->GetGlyph(L'\u00e9', g, a);
    EXPECT_EQ(advance, float(font->GetDefaultGlyph().m_nAdvance));
    // Element 2 of the first array is the glyph's width, and element 0 of the second is its x
    // position in the atlas.
    EXPECT_EQ(g[2], font->GetDefaultGlyph().m_nWidth);
    EXPECT_EQ(a[0], font->GetDefaultGlyph().m_nAtlasX);
    EXPECT_EQ(font->GetGlyphCount(), count);
    EXPECT_EQ(font->GetTextWidth(L"\u00e9", 1), font->GetDefaultGlyph().m_nAdvance);
}

TEST_F(TextureFontTest, ACharacterTheFaceLacksIsRenderedAsTheDefault)
{
    ref_ptr<dx::TextureFont> font = new dx::TextureFont(dx::NameKey("f"), Face(L"Arial", -16, false));
    const dx::TextureGlyph& lacking = font->AddGlyph(L'\uE000'); // private use: in no Liberation face
    EXPECT_EQ(lacking.m_nAdvance, font->GetDefaultGlyph().m_nAdvance);
    EXPECT_EQ(lacking.m_nWidth, font->GetDefaultGlyph().m_nWidth);
    // Unlike a mere lookup, AddGlyph stores an entry even for a character the face lacks, here
    // with the default's measurements, so the character counts as present from then on.
    EXPECT_TRUE(font->HasGlyphs(L"\uE000", 1)) << "kept under the character asked for";
}

struct Cell {
    uint16_t w, h;
    uint16_t x, y;
};

// Each cell keeps a one-pixel border, so neighbours are two pixels apart: a 10-wide cell at x = 1
// puts the next at 1 + 10 + 2 = 13. Three 120-wide cells do not fit in 256, since the third would
// start at 245, so it moves to x = 1, y = 1 + 12 + 2 = 15. In the case of 200 x 100 cells, the
// final rows need only 103 + 100 + 1 = 204 pixels; the expected height of 512 shows that height
// gained before the width doubled is kept.
TEST(TextureFontLayout, PlacesCellsInRowsAndGrowsTheAtlas)
{
    struct Case {
        const char* name;
        std::vector<Cell> cells; // sizes in, expected positions
        uint32_t width, height;
    };
    const std::vector<Case> cases = {
        {"cells 12 apart from (1, 1)", {{10, 12, 1, 1}, {10, 12, 13, 1}, {10, 12, 25, 1}}, 256, 32},
        {"a full row starts the next", {{120, 12, 1, 1}, {120, 12, 123, 1}, {120, 12, 1, 15}}, 256, 32},
        {"the height doubles", {{100, 40, 1, 1}, {100, 40, 103, 1}, {100, 40, 1, 43}}, 256, 128},
        {"a height above the width doubles it and starts again",
         {{200, 100, 1, 1}, {200, 100, 203, 1}, {200, 100, 1, 103}},
         512,
         512},
        {"a cell wider than the atlas widens it", {{300, 10, 1, 1}}, 512, 32},
        {"a wide cell after others lays them out again", {{10, 12, 1, 1}, {600, 10, 13, 1}}, 1024, 32},
        {"a space takes a 2 x 2 cell", {{0, 0, 1, 1}, {10, 12, 3, 1}}, 256, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<dx::TextureGlyph> glyphs(c.cells.size());
        std::vector<dx::TextureGlyph*> list;
        for (size_t i = 0; i < glyphs.size(); ++i) {
            glyphs[i].m_nWidth = c.cells[i].w;
            glyphs[i].m_nHeight = c.cells[i].h;
            list.push_back(&glyphs[i]);
        }
        // Both sizes go in as the starting atlas and come back as the grown one.
        uint32_t w = 256, h = 32;
        dx::LayOutAtlas(list.data(), list.size(), w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        for (size_t i = 0; i < glyphs.size(); ++i) {
            EXPECT_EQ(glyphs[i].m_nAtlasX, c.cells[i].x) << i;
            EXPECT_EQ(glyphs[i].m_nAtlasY, c.cells[i].y) << i;
            // The extra 1 is the border on the right and bottom edges, which must also fit.
            EXPECT_LE(glyphs[i].m_nAtlasX + glyphs[i].m_nWidth + 1u, w) << "inside the atlas";
            EXPECT_LE(glyphs[i].m_nAtlasY + glyphs[i].m_nHeight + 1u, h) << "inside the atlas";
        }
    }
}

TEST(TextureFontLayout, GreyLevelsBecomeAlpha)
{
    // Levels run from 0 to 64 and are multiplied by four: 63 gives 252 (0xFC) and 1 gives 4. Level
    // 64 would give 256, which no longer fits in a byte, so it becomes 255. The colour stays white
    // throughout.
    EXPECT_EQ(dx::AtlasPixelFromGray(64), 0xFFFFFFFFu);
    EXPECT_EQ(dx::AtlasPixelFromGray(63), 0xFCFFFFFFu);
    EXPECT_EQ(dx::AtlasPixelFromGray(1), 0x04FFFFFFu);
    EXPECT_EQ(dx::AtlasPixelFromGray(0), 0x00FFFFFFu);
}

// The atlas texture's pixels.
std::vector<uint32_t> AtlasPixels(dx::TextureFont& font)
{
    ref_ptr<dx::PixelBuffer2D> level = font.GetTexture()->GetBuffer(0);
    auto lock = level->Lock(D3DLOCK_READONLY);
    std::vector<uint32_t> pixels(size_t(font.GetAtlasWidth()) * font.GetAtlasHeight());
    // Copied row by row, because the locked surface's pitch may be larger than the four bytes per
    // pixel of a row.
    for (uint32_t y = 0; y < font.GetAtlasHeight(); ++y)
        std::memcpy(&pixels[y * font.GetAtlasWidth()],
                    static_cast<const uint8_t*>(lock->GetBits()) + y * lock->GetPitch(), font.GetAtlasWidth() * 4);
    return pixels;
}

TEST_F(TextureFontTest, TheAtlasHoldsEveryGlyphAndIsRebuiltAfterAnAddedGlyph)
{
    for (bool antialiased : {true, false}) {
        SCOPED_TRACE(antialiased ? "grey" : "monochrome");
        ref_ptr<dx::TextureFont> font = new dx::TextureFont(dx::NameKey("atlas"), Face(L"Arial", -20, antialiased));
        // Glyphs are prepared before loading, so that the atlas built by Load already contains
        // them.
        font->PrepareString(L"Mg", 2);
        font->Load();
        ASSERT_TRUE(font->GetMaterial());
        dx::Pass* pass = font->GetMaterial()->GetFirstTechnique()->GetFirstPass();
        EXPECT_FALSE(pass->m_bLighting);
        EXPECT_FALSE(pass->m_bDepthCheck);
        EXPECT_FALSE(pass->m_bDepthWrite);
        EXPECT_EQ(pass->m_nSourceBlend, 5);
        EXPECT_EQ(pass->m_nDestBlend, 6);
        EXPECT_EQ(pass->GetFirstTextureUnit()->GetFrames().at(0).m_pTexture.get(), font->GetTexture());
        EXPECT_EQ(font->GetTexture()->GetPool(), D3DPOOL_DEFAULT);
        EXPECT_EQ(font->GetTexture()->GetWidth(), 256u);
        EXPECT_EQ(font->GetAtlasHeight(), 32u);

        const std::vector<uint32_t> pixels = AtlasPixels(*font);
        const uint32_t w = font->GetAtlasWidth();
        // M is already prepared, so this returns the existing glyph and leaves the atlas in place;
        // the pixels read above still match its position.
        const dx::TextureGlyph& m = font->AddGlyph(L'M');
        ASSERT_GT(m.m_nWidth, 0);
        // Points into the store shared by all glyphs, which may move when it grows. It is used
        // only before W is added.
        const uint8_t* bits = font->GetBitmaps().data() + m.m_nBitmapOffset;
        int full = 0;
        for (uint32_t y = 0; y < m.m_nHeight; ++y)
            for (uint32_t x = 0; x < m.m_nWidth; ++x) {
                const uint32_t pixel = pixels[(m.m_nAtlasY + y) * w + m.m_nAtlasX + x];
                uint32_t expected;
                if (antialiased) {
                    // Grey rows hold one byte per pixel, padded to a multiple of four: a width of
                    // 17 takes 20 bytes.
                    expected = dx::AtlasPixelFromGray(bits[y * ((m.m_nWidth + 3u) & ~3u) + x]);
                } else {
                    // Monochrome rows hold one bit per pixel, padded to 32 bits, with the leftmost
                    // pixel in the highest bit. For x = 10 that is byte 1, mask 0x80 >> 2 = 0x20.
                    // An unset bit gives plain 0, whereas grey level 0 gives 0x00FFFFFF.
                    const uint8_t byte = bits[y * ((m.m_nWidth + 31u) / 32u * 4u) + x / 8];
                    expected = (byte & (0x80u >> (x % 8))) ? 0xFFFFFFFFu : 0u;
                }
                ASSERT_EQ(pixel, expected) << x << "," << y;
                full += pixel == 0xFFFFFFFFu;
            }
        EXPECT_GT(full, 10) << "an upright M has solid strokes";
        // The first cell starts at (1, 1), so the corner pixel belongs to no glyph.
        EXPECT_EQ(pixels[0], 0u) << "outside the glyphs transparent black";

        // One more glyph drops the atlas; the next one lays out all glyphs again.
        ref_ptr<dx::Material> old = font->GetMaterial();
        font->AddGlyph(L'W');
        EXPECT_FALSE(font->GetMaterial());
        EXPECT_FALSE(font->GetTexture());
        font->CreateAtlas();
        ASSERT_TRUE(font->GetMaterial());
        // The reference held in old keeps the former material alive, so the new one cannot reuse
        // its address and the comparison is meaningful.
        EXPECT_NE(font->GetMaterial(), old.get());
        EXPECT_EQ(font->GetMaterial()->GetUseCount(), 1u) << "loaded at once while the font is in use";
        font->Unload();
    }
}

} // namespace
