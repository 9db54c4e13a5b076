#pragma once
// What the font and overlay managers need of fonts and overlays, and the
// factory through which they make them. The font and overlay kinds derive
// from these bases and fill the factory.
#include "program/scene/Resource.h"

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

class Font : public Resource {
public:
    using Resource::Resource;
    // Makes the glyphs of the characters first to last ready for drawing.
    virtual void PrepareGlyphs(wchar_t first, wchar_t last) = 0;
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
