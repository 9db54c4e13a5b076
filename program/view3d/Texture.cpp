/*
 * Hands the drawing library the engine texture's device texture, or null without one, and frees
 * the converted picture it owns on destruction.
 */
#include "program/view3d/Texture.h"

#include "platform/fw/GlobalMemory.h"
#include "program/scene/Texture.h"

namespace refact {

Texture::Texture() = default;

Texture::~Texture()
{
    if (m_hConverted) fw::GlobalFree(m_hConverted);
}

IDirect3DBaseTexture9* Texture::GetD3DTexture() { return m_pTexture ? m_pTexture->GetD3DTexture() : nullptr; }

void Texture::LoadResource(dx::Resource* resource, bool)
{
    static_cast<dx::Texture*>(resource)->EnsureCreated();
}

} // namespace refact
