#pragma once
// The engine's own fonts and overlays, made for the font and overlay
// managers; the root installs it while it lives.
#include "program/scene/SceneText.h"

namespace dx {

class EngineTextFactory final : public SceneTextFactory {
public:
    Font* CreateTextureFont(const NameKey& key, const FontParameters& parameters) override;
    Font* CreateOutlineFont(const NameKey& key, const FontParameters& parameters) override;
    OverlayResource* CreateOverlay(const NameKey& key) override;
};

EngineTextFactory& TheEngineTextFactory();

} // namespace dx
