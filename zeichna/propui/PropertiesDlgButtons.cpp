// What the grid's in-place buttons change, around the dialogs they open.
#include "zeichna/propui/PropertiesDlgModel.h"

#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/FileHelpers.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/TextureEntry.h"
#include "zeichna/entities/DxfObject.h"
#include "zeichna/propui/ShapeProxies.h"
#include "zeichna/propui/SurveyProxies.h"
#include "zeichna/propui/TextProxies.h"
#include "zeichna/tools/DrawHandler.h"

#include <algorithm>
#include <cwchar>

namespace Zeichna {

// Changes grid items and no proxy. Their text now differs from the default, so ApplyItem writes
// them later; a colour that was white already stays unchanged.
void PropertiesDlgModel::TextureFileChosen(PropGridItem& item, const std::wstring& path)
{
    g_LibSettings.WriteProfileString(L"DIRECTORIES", L"TEXTUREPATH", DxfGetDrivePath(path));
    item.SetText(path);
    // A texture shows best over white.
    for (int id : {int(Entity::PropColor), int(CDxfObject::PropFillColor)})
        if (PropGridItem* colour = m_grid.Find(id)) colour->SetColor(0xFFFFFF);
}

// Returns false with the outputs untouched when there is no solid, when one has no texture, or
// when two use different files. Differing coordinates do not stop it; they only replace the
// starting values.
bool PropertiesDlgModel::TextureCoordinatesStart(std::wstring& file, float u[4], float v[4]) const
{
    const TempSolid* first = nullptr;
    bool common = true;
    for (const auto& proxy : m_proxies) {
        if (proxy->GetProxyKind() != PropKindSolid) continue;
        const auto& solid = static_cast<const TempSolid&>(*proxy);
        if (!solid.m_texture) return false;
        if (!first) {
            first = &solid;
            continue;
        }
        if (solid.m_texture->GetFName() != first->m_texture->GetFName()) return false;
        for (int i = 0; i < 4; ++i)
            if (solid.m_texCoords[i].x != first->m_texCoords[i].x || solid.m_texCoords[i].y != first->m_texCoords[i].y)
                common = false;
    }
    if (!first) return false;
    file = first->m_texture->GetFName();
    // Read by column, the corners are (0,0), (1,0), (1,1) and (0,1): the texture laid once over
    // the solid.
    const float square[2][4] = {{0, 1, 1, 0}, {0, 0, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        u[i] = common ? first->m_texCoords[i].x : square[0][i];
        v[i] = common ? first->m_texCoords[i].y : square[1][i];
    }
    return true;
}

void PropertiesDlgModel::TextureCoordinatesChosen(PropGridItem& item, const float u[4], const float v[4])
{
    for (const auto& proxy : m_proxies)
        if (proxy->GetProxyKind() == PropKindSolid)
            for (int i = 0; i < 4; ++i) static_cast<TempSolid&>(*proxy).m_texCoords[i] = Tensa::Vector2f(u[i], v[i]);
    // The proxies were written directly, so the item has to be read back from them. FillItem also
    // marks it unchanged, which keeps ApplyItem from writing it a second time.
    FillItem(item);
    // The other coordinate of the pair.
    if (PropGridItem* partner = m_grid.Find(item.GetID(), item.GetItemData() == 0 ? 1 : 0)) FillItem(*partner);
}

// Takes the last text's font as the start and sets a bit in differing for each aspect in which
// some text departs from it. Without a text it hands out the handler's current font and no bits.
gdi::LOGFONTW PropertiesDlgModel::FontStart(uint32_t& differing) const
{
    differing = 0;
    const TempText* last = nullptr;
    for (const auto& proxy : m_proxies)
        if (proxy->GetProxyKind() == PropKindText) last = static_cast<const TempText*>(proxy.get());
    if (!last) return m_handler.GetActFont();
    const gdi::LOGFONTW& font = last->m_font;
    for (const auto& proxy : m_proxies) {
        if (proxy->GetProxyKind() != PropKindText) continue;
        const gdi::LOGFONTW& other = static_cast<const TempText&>(*proxy).m_font;
        // The comparison ends at the terminator or at the array's end, so a name filling the whole
        // array is not read past.
        if (std::wcsncmp(font.lfFaceName, other.lfFaceName, std::size(font.lfFaceName)) != 0) differing |= kFontFace;
        if (font.lfWeight != other.lfWeight || font.lfItalic != other.lfItalic) differing |= kFontStyle;
        if (font.lfCharSet != other.lfCharSet) differing |= kFontScript;
    }
    return font;
}

void PropertiesDlgModel::FontChosen(PropGridItem& item, const gdi::LOGFONTW& font, uint32_t kept)
{
    // Builds one font per text: the chosen one, with the aspects named in kept put back from the
    // text's own. With kFontFace set, two texts of different faces both take the new height and
    // keep their faces.
    auto merged = [&](const gdi::LOGFONTW& own) {
        gdi::LOGFONTW out = font;
        if (kept & kFontFace) std::copy(std::begin(own.lfFaceName), std::end(own.lfFaceName), out.lfFaceName);
        if (kept & kFontStyle) {
            out.lfWeight = own.lfWeight;
            out.lfItalic = own.lfItalic;
        }
        if (kept & kFontScript) out.lfCharSet = own.lfCharSet;
        return out;
    };
    bool texts = false;
    for (const auto& proxy : m_proxies)
        if (proxy->GetProxyKind() == PropKindText) {
            auto& text = static_cast<TempText&>(*proxy);
            text.m_font = merged(text.m_font);
            texts = true;
        }
    // The handler's current font changes only when no text proxy took the choice.
    if (!texts) m_handler.SetActFont(merged(m_handler.GetActFont()));
    FillItem(item);
}

void PropertiesDlgModel::PrecisionChosen(int linear, int angular)
{
    // The formats are made anew even where the decimals stay.
    g_LibSettings.m_nLinearPrecision = std::clamp(linear, 0, 4);
    g_LibSettings.UpdateLinearFormat();
    const int decimals = std::clamp(angular, 0, 4);
    // Puts a different value in the field first, so that SetAngularPrecision meets a change even
    // when the decimals stay: 2 chosen over 2 goes through 0, and 0 over 0 goes through 1.
    if (g_LibSettings.m_nAngularPrecision == decimals) g_LibSettings.m_nAngularPrecision = decimals == 0 ? 1 : 0;
    g_LibSettings.SetAngularPrecision(decimals);
    // Items copied their format when they were made, so the grid has to be built again. This
    // destroys every item; pointers into the grid do not outlive the call.
    BuildGrid();
}

bool PropertiesDlgModel::PhasePlanStart(float& offset, int32_t& plan) const
{
    const TempTrafficLight* last = nullptr;
    for (const auto& proxy : m_proxies) {
        if (proxy->GetProxyKind() != PropKindTrafficLight) continue;
        const auto* light = static_cast<const TempTrafficLight*>(proxy.get());
        // Comparing each light with the one before is enough, since equal neighbours make all of
        // them equal. The outputs stay untouched on false.
        if (last && light->m_fTimeOffset != last->m_fTimeOffset) return false;
        last = light;
    }
    if (!last) return false;
    offset = last->m_fTimeOffset;
    plan = last->m_nPlan;
    return true;
}

void PropertiesDlgModel::PhasePlanChosen(PropGridItem& item, float offset, int32_t plan)
{
    for (const auto& proxy : m_proxies)
        if (proxy->GetProxyKind() == PropKindTrafficLight) {
            auto& light = static_cast<TempTrafficLight&>(*proxy);
            light.m_fTimeOffset = offset;
            light.m_nPlan = plan;
        }
    // The plans changed already; the lights must not wrap with the old cycle
    // even when this dialog is cancelled.
    if (CDxfDraw* draw = Draw()) draw->SetTrafficLightTMinMaxDirty(true);
    FillItem(item);
}

} // namespace Zeichna
