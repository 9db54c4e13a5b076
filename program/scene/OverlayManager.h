#pragma once
// Overlays by name, and the two notices every overlay must hear: a viewport
// changed its size, and a font dropped its device resources.
#include "program/scene/ResourceManager.h"
#include "program/scene/SceneText.h"

namespace dx {

class OverlayManager : public ResourceManager {
public:
    OverlayManager();
    ~OverlayManager() override;

    util::ref_ptr<OverlayResource> Create(const std::string& name, ResourceGroup* group);
    // Overlays laid out for the viewport lose it.
    void DetachViewport(const Viewport* viewport);
    void NotifyFontReleased(Font* font);
};

} // namespace dx

extern dx::OverlayManager* g_pOverlayManager;
