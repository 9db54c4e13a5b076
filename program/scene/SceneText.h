#pragma once
// What the font and overlay managers need of fonts and overlays, and the
// factory through which they make them. The font and overlay kinds derive
// from these bases and fill the factory.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Glyphs.h"
#include "program/scene/Resource.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace dx {

class Viewport;

// The platform font a font is made from.
struct FontParameters {
    int32_t m_nHeight = 0; // logical units
    int32_t m_nWeight = 400;
    bool m_bItalic = false;
    bool m_bAntialiased = false; // texture fonts only
    uint8_t m_nPitchAndFamily = 0;
    uint8_t m_nCharSet = 0;
    std::wstring m_strFace; // empty gives "Arial"
};

// A font of the engine over a platform font, which it owns.
class Font : public Resource {
public:
    // Without a platform font (kinds that measure by other means).
    using Resource::Resource;
    // Makes the platform font; a face it cannot make raises a system error.
    Font(const NameKey& key, ResourceLoader* loader, const FontParameters& parameters, uint8_t outPrecision,
         uint8_t quality);
    ~Font() override;

    // Fonts load after the textures and materials they use.
    int GetLoadingOrder() const override { return 150; }

    // Makes the glyphs of the characters first to last ready for drawing.
    virtual void PrepareGlyphs(wchar_t first, wchar_t last) = 0;
    // The same for the characters of a text.
    virtual void PrepareText(const wchar_t* text, size_t length) { (void)text, (void)length; }
    // The sum of the advances of the characters [pixels].
    virtual int32_t GetTextWidth(const wchar_t* text, size_t length) = 0;
    virtual int32_t GetLineHeight() const { return m_TextMetrics.tmHeight; }

    const std::wstring& GetFaceName() const { return m_strFaceName; }
    gdi::HFONT GetHandle() const { return m_hFont; }
    const gdi::LOGFONTW& GetLogFont() const { return m_LogFont; }
    const gdi::GlyphFontMetrics& GetTextMetrics() const { return m_TextMetrics; }

protected:
    gdi::GlyphFontMetrics m_TextMetrics;

private:
    std::wstring m_strFaceName;
    gdi::HFONT m_hFont = nullptr;
    gdi::LOGFONTW m_LogFont;
};

class OverlayResource : public Resource {
public:
    using Resource::Resource;
    virtual Viewport* GetViewport() const = 0;
    virtual void SetViewport(Viewport* viewport) = 0;
    // A font dropped its device resources; the root container passes it on.
    virtual void OnFontChanged(Font* font) = 0;
};

class SceneTextFactory {
public:
    virtual Font* CreateTextureFont(const NameKey& key, const FontParameters& parameters) = 0;
    virtual Font* CreateOutlineFont(const NameKey& key, const FontParameters& parameters) = 0;
    virtual OverlayResource* CreateOverlay(const NameKey& key) = 0;

protected:
    ~SceneTextFactory() = default;
};

// Not owned; null for none, and then no font or overlay can be made.
void SetSceneTextFactory(SceneTextFactory* factory);
SceneTextFactory* GetSceneTextFactory();

} // namespace dx
