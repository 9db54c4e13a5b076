/*
 * Creates the platform font for a set of parameters and keeps the description it was made from
 * beside its text metrics. Construction either yields the handle and the metrics together or
 * raises, and the destructor gives the handle back.
 */
#include "program/scene/SceneText.h"

#include "tavlin/Throwable.h"

#include <algorithm>

namespace dx {

namespace {
constexpr uint32_t kCannotComplete = 1003; // the platform gives no code of its own
}

Font::Font(const NameKey& key, ResourceLoader* loader, const FontParameters& parameters, uint8_t outPrecision,
           uint8_t quality)
    : Resource(key, loader), m_strFaceName(parameters.m_strFace.empty() ? L"Arial" : parameters.m_strFace)
{
    gdi::LOGFONTW lf;
    lf.lfHeight = parameters.m_nHeight;
    lf.lfWeight = parameters.m_nWeight;
    lf.lfItalic = parameters.m_bItalic ? 1 : 0;
    lf.lfCharSet = parameters.m_nCharSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = parameters.m_nPitchAndFamily;
    // The platform keeps 31 characters of a face name.
    const size_t n = std::min<size_t>(m_strFaceName.size(), 31);
    std::copy_n(m_strFaceName.begin(), n, lf.lfFaceName);
    m_hFont = gdi::CreateFontIndirectW(&lf);
    if (!m_hFont) Tavlin::SystemError::_Raise(kCannotComplete);
    m_LogFont = lf;
    // A constructor that raises never reaches its own destructor, so the handle has to be released
    // here first.
    if (!gdi::GetGlyphFontMetrics(lf, &m_TextMetrics)) {
        gdi::DeleteObject(m_hFont);
        m_hFont = nullptr;
        Tavlin::SystemError::_Raise(kCannotComplete);
    }
}

Font::~Font()
{
    if (m_hFont) gdi::DeleteObject(m_hFont);
}

} // namespace dx
