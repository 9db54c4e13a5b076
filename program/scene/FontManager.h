#pragma once
// Fonts by name, with the engine's two standard fonts: "Default" for labels
// and overlay texts, "Fixed" for the 3D view's status texts.
#include "program/scene/ResourceManager.h"
#include "program/scene/SceneText.h"

namespace dx {

class FontManager : public ResourceManager {
public:
    FontManager();
    ~FontManager() override;

    util::ref_ptr<Font> CreateTextureFont(const std::string& name, ResourceGroup* group, int32_t height, int32_t weight,
                                          bool italic, bool antialiased, uint8_t pitchAndFamily, uint8_t charSet,
                                          const std::wstring& face);
    util::ref_ptr<Font> CreateOutlineFont(const std::string& name, ResourceGroup* group, int32_t height, int32_t weight,
                                          bool italic, uint8_t pitchAndFamily, uint8_t charSet,
                                          const std::wstring& face);
    // Made once and loaded; a failure passes out.
    const util::ref_ptr<Font>& GetDefaultFont();
    // Falls back to the default font, for good, when the fixed font cannot be made.
    const util::ref_ptr<Font>& GetFixedFont();

private:
    util::ref_ptr<Font> m_pDefaultFont;
    util::ref_ptr<Font> m_pFixedFont;
};

} // namespace dx

extern dx::FontManager* g_pFontManager;
