/*
 * Makes fonts through a plugged-in factory and hands them out by name, building the two standard
 * fonts on first request. A request is packed into one parameter set, and the factory is asked
 * from the callback given to GetOrCreate, which supplies the key. The factory must therefore be
 * set before a font has to be made; without one, creation raises D3DERR_NOTAVAILABLE.
 */
#include "program/scene/FontManager.h"

#include "program/scene/DxError.h"
#include "tavlin/Throwable.h"

dx::FontManager* g_pFontManager = nullptr;

namespace dx {

namespace {

SceneTextFactory* g_pFactory = nullptr;

SceneTextFactory& Factory()
{
    if (!g_pFactory) DxError::_Raise(D3DERR_NOTAVAILABLE);
    return *g_pFactory;
}

// Turns a null from the factory into the same error as a missing factory, so the creation callback
// does not return null.
template <class T>
T* Made(T* made)
{
    if (!made) DxError::_Raise(D3DERR_NOTAVAILABLE);
    return made;
}

ResourceGroup* InternalGroup()
{
    return g_pResourceGroupManager ? g_pResourceGroupManager->GetInternalGroup() : nullptr;
}

FontParameters Parameters(int32_t height, int32_t weight, bool italic, bool antialiased, uint8_t pitchAndFamily,
                          uint8_t charSet, const std::wstring& face)
{
    FontParameters p;
    p.m_nHeight = height;
    p.m_nWeight = weight;
    p.m_bItalic = italic;
    p.m_bAntialiased = antialiased;
    p.m_nPitchAndFamily = pitchAndFamily;
    p.m_nCharSet = charSet;
    p.m_strFace = face.empty() ? L"Arial" : face;
    return p;
}

} // namespace

void SetSceneTextFactory(SceneTextFactory* factory)
{
    g_pFactory = factory;
}
SceneTextFactory* GetSceneTextFactory()
{
    return g_pFactory;
}

FontManager::FontManager()
{
    g_pFontManager = this;
}

FontManager::~FontManager()
{
    // Cleared only while it still points here, so that a manager constructed later stays
    // published.
    if (g_pFontManager == this) g_pFontManager = nullptr;
    m_pFixedFont = nullptr;
    m_pDefaultFont = nullptr;
}

util::ref_ptr<Font> FontManager::CreateTextureFont(const std::string& name, ResourceGroup* group, int32_t height,
                                                   int32_t weight, bool italic, bool antialiased,
                                                   uint8_t pitchAndFamily, uint8_t charSet, const std::wstring& face)
{
    const FontParameters p = Parameters(height, weight, italic, antialiased, pitchAndFamily, charSet, face);
    return GetOrCreate<Font>(name, group,
                             [&](const NameKey& key) { return Made(Factory().CreateTextureFont(key, p)); });
}

util::ref_ptr<Font> FontManager::CreateOutlineFont(const std::string& name, ResourceGroup* group, int32_t height,
                                                   int32_t weight, bool italic, uint8_t pitchAndFamily, uint8_t charSet,
                                                   const std::wstring& face)
{
    const FontParameters p = Parameters(height, weight, italic, false, pitchAndFamily, charSet, face);
    return GetOrCreate<Font>(name, group,
                             [&](const NameKey& key) { return Made(Factory().CreateOutlineFont(key, p)); });
}

const util::ref_ptr<Font>& FontManager::GetDefaultFont()
{
    if (!m_pDefaultFont) {
        util::ref_ptr<Font> font = CreateTextureFont("Default", InternalGroup(), 14, 400, false, false, 0, 0, L"");
        font->PrepareGlyphs(32, 127);
        // The member is set only after Load has returned. A font that raises on the way is not
        // kept, and the next call tries again.
        font->Load();
        m_pDefaultFont = font;
    }
    return m_pDefaultFont;
}

const util::ref_ptr<Font>& FontManager::GetFixedFont()
{
    // A failure in creating, preparing or loading ends in the handler, which stores the default
    // font in the member, so later calls skip this block. If the default font raises too, that
    // exception leaves the handler, the member stays null and the next call starts over.
    if (!m_pFixedFont) {
        try {
            util::ref_ptr<Font> font =
                CreateTextureFont("Fixed", InternalGroup(), 14, 400, false, false, 1, 0, L"Courier New");
            font->PrepareGlyphs(32, 127);
            font->Load();
            m_pFixedFont = font;
        } catch (const Tavlin::Throwable&) {
            // The status texts then use the default font.
            m_pFixedFont = GetDefaultFont();
        }
    }
    return m_pFixedFont;
}

} // namespace dx
