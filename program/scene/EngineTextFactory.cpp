/*
 * Creates the scene engine's concrete fonts and overlays behind the abstract factory interface,
 * and hands out one shared factory built on first use. Each create call allocates a new object
 * without looking for an existing key.
 */
#include "program/scene/EngineTextFactory.h"

#include "program/scene/OutlineFont.h"
#include "program/scene/Overlay.h"
#include "program/scene/TextureFont.h"

namespace dx {

Font* EngineTextFactory::CreateTextureFont(const NameKey& key, const FontParameters& parameters)
{
    return new TextureFont(key, parameters);
}

Font* EngineTextFactory::CreateOutlineFont(const NameKey& key, const FontParameters& parameters)
{
    return new OutlineFont(key, parameters);
}

OverlayResource* EngineTextFactory::CreateOverlay(const NameKey& key)
{
    return new Overlay(key);
}

EngineTextFactory& TheEngineTextFactory()
{
    static EngineTextFactory factory;
    return factory;
}

} // namespace dx
