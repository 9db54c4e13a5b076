#pragma once
// The program's 3D device for the drawing library: the models of its 3D
// entities, the pictures of its texture entries and their textures.
#include "zeichna/document/DXRenderDevice.h"

#include <functional>
#include <string>

namespace refact {

class RenderDevice : public Zeichna::CDXRenderDevice {
public:
    // The folder a missing picture is looked for in next (with a trailing separator).
    explicit RenderDevice(std::function<std::wstring()> programDirectory);

    // Models load only while the program has its 3D device.
    bool CanLoadMeshes() const override;
    Zeichna::CDXMesh* CreateMesh(const std::wstring& modelFile, const std::wstring& modelFolder) override;
    void ReleaseMesh(Zeichna::CDXMesh* mesh) override;
    // Reads the picture, widened to 24 bits; the path becomes the file read,
    // which the user may have picked in place of a missing one.
    HDIB LoadPicture(std::wstring& path, bool silent) override;
    Zeichna::CDXTexture* CreateTextureFromDIB(HDIB dib, bool texture, const gdi::ColorMatrix* matrix,
                                              int32_t whiteThreshold) override;
    Zeichna::CDXTexture* CreateTextureFromFile(const std::wstring& path) override;
    void ReleaseTexture(Zeichna::CDXTexture* texture) override;

private:
    std::function<std::wstring()> m_ProgramDirectory;
};

// Null on every failure, never an exception.
Zeichna::CDXTexture* CreateTextureFromDIB(HDIB dib, bool stretch, const float* colorMatrix, int32_t whiteThreshold);
Zeichna::CDXTexture* CreateTextureFromFile(const std::wstring& path);

// Run-length pictures expanded; the given block is freed when that works.
// Others come back unchanged, and so does one whose runs are broken, after a message.
HDIB ExpandRLEBitmap(HDIB dib);

// Bit of g_nMessageLevel that lets picture files report and ask.
constexpr int32_t kMessageImageFiles = 0x4;
constexpr uint32_t kStrLookForPicture = 266; // %1: the path
constexpr uint32_t kStrPictureUnreadable = 1115;

} // namespace refact
