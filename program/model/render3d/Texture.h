#pragma once
// The drawing library's texture on the scene engine: an engine texture and
// the part of it the picture covers.
#include "platform/util/RefBase.h"
#include "program/scene/Resource.h"
#include "rastex/Dib.h"
#include "zeichna/document/DXTexture.h"

#include <cstdint>
#include <string>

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
    // Makes the engine texture of the picture, sized to a power of two the
    // device can hold; false when the picture cannot be used. The picture
    // must outlive the texture: the engine reads it again on every reload.
    bool InitFromDIB(HDIB dib, bool stretch, const float* colorMatrix, int32_t whiteThreshold);
    bool InitFromFile(const std::wstring& path);
    // Fills the engine texture from the picture: rows top-down, white beyond it.
    void LoadResource(dx::Resource* resource, bool reload) override;

    util::ref_ptr<dx::Texture2D> m_pTexture;
    HDIB m_hSource = nullptr;              // not owned: the texture entry keeps it alive
    HDIB m_hConverted = nullptr;           // owned
    int32_t m_nWhiteThreshold = 0;         // 0: off
    const float* m_pColorMatrix = nullptr; // 5 x 5 row vectors, not owned; null: none
};

// The largest texture side the textures of pictures use, whatever the device allows.
constexpr int32_t kMaxPictureTextureSize = 4096;

// The texture side for a picture side: the smallest power of two of at least
// 2 that holds it, or the cap when the picture is larger.
int32_t TextureSideFor(int32_t imageSide, int32_t cap);

} // namespace refact
