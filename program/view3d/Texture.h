#pragma once
// The drawing library's texture on the scene engine: an engine texture and
// the part of it the picture covers.
#include "platform/util/RefBase.h"
#include "program/scene/Resource.h"
#include "rastex/Dib.h"
#include "zeichna/document/DXTexture.h"

#include <cstdint>

namespace dx {
class Texture2D;
}

namespace refact {

class Texture : public Zeichna::CDXTexture, public dx::ResourceLoader {
public:
    Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture() override;

    IDirect3DBaseTexture9* GetD3DTexture() override;
    // Makes sure the device texture exists; the picture is filled in by its maker.
    void LoadResource(dx::Resource* resource, bool reload) override;

    util::ref_ptr<dx::Texture2D> m_pTexture;
    HDIB m_hSource = nullptr;        // not owned: the texture entry keeps it alive
    HDIB m_hConverted = nullptr;     // owned
    int32_t m_nWhiteThreshold = 0;   // 0: off
    const float* m_pColorMatrix = nullptr; // 5 x 5, not owned; null: none
};

} // namespace refact
