#pragma once
// The 3D device the main program registers with the drawing library: it
// makes and releases the meshes of 3D models, loads pictures and makes and
// releases the textures of the 3D view.
#include "platform/gdi/Device.h"
#include "rastex/Dib.h"

#include <string>

namespace Zeichna {

// A texture of the 3D device; the drawing library only hands it on.
class CDXTexture;
class CDXMesh;

class CDXRenderDevice {
public:
    // The object becomes the library's device; its destructor clears it.
    CDXRenderDevice();
    virtual ~CDXRenderDevice();
    CDXRenderDevice(const CDXRenderDevice&) = delete;
    CDXRenderDevice& operator=(const CDXRenderDevice&) = delete;

    // The registered device, null before the program registers one.
    static CDXRenderDevice* Get();

    // A new mesh of an existing model file; the folder (ending in a
    // separator) holds its textures and side files. A model that cannot be
    // loaded raises an exception, never gives null.
    virtual CDXMesh* CreateMesh(const std::wstring& modelFile, const std::wstring& modelFolder) = 0;
    // False while the program runs without its 3D device: models then wait,
    // their records kept, instead of failing one by one.
    virtual bool CanLoadMeshes() const { return true; }
    // Destroys a mesh of CreateMesh or CDXMesh::Clone; null does nothing.
    virtual void ReleaseMesh(CDXMesh* mesh) = 0;
    // A packed bitmap the caller owns, or null; unless silent the device may
    // ask the user for a missing file, and the path becomes the file read.
    virtual HDIB LoadPicture(std::wstring& path, bool silent) = 0;
    virtual CDXTexture* CreateTextureFromDIB(HDIB dib, bool texture, const gdi::ColorMatrix* matrix,
                                             int32_t whiteThreshold) = 0;
    virtual CDXTexture* CreateTextureFromFile(const std::wstring& path) = 0;
    virtual void ReleaseTexture(CDXTexture* texture) = 0;
};

} // namespace Zeichna
