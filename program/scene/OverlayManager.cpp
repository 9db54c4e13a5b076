/*
 * Makes overlays by name through the scene text factory and walks the held ones to pass on
 * viewport and font notices.
 */
#include "program/scene/OverlayManager.h"

#include "program/scene/DxError.h"

dx::OverlayManager* g_pOverlayManager = nullptr;

namespace dx {

OverlayManager::OverlayManager()
{
    g_pOverlayManager = this;
}

OverlayManager::~OverlayManager()
{
    // A newer manager may have taken over the global, which must then stay.
    if (g_pOverlayManager == this) g_pOverlayManager = nullptr;
}

util::ref_ptr<OverlayResource> OverlayManager::Create(const std::string& name, ResourceGroup* group)
{
    return GetOrCreate<OverlayResource>(name, group, [](const NameKey& key) {
        SceneTextFactory* factory = GetSceneTextFactory();
        // Without a factory, or when it makes nothing, the function raises instead of returning
        // null.
        if (!factory) DxError::_Raise(D3DERR_NOTAVAILABLE);
        OverlayResource* made = factory->CreateOverlay(key);
        if (!made) DxError::_Raise(D3DERR_NOTAVAILABLE);
        return made;
    });
}

void OverlayManager::DetachViewport(const Viewport* viewport)
{
    for (const auto& entry : GetResources()) {
        auto* overlay = static_cast<OverlayResource*>(entry.value);
        // A null viewport makes the next Overlay::Update take its rectangle afresh.
        if (overlay && overlay->GetViewport() == viewport) overlay->SetViewport(nullptr);
    }
}

void OverlayManager::NotifyFontReleased(Font* font)
{
    for (const auto& entry : GetResources())
        if (entry.value) static_cast<OverlayResource*>(entry.value)->OnFontChanged(font);
}

} // namespace dx
