#pragma once
// The 3D device the main program registers with the drawing library: it
// loads pictures and makes and releases the textures of the 3D view.
#include "platform/gdi/Device.h"
#include "rastex/Dib.h"

#include <string>

namespace Zeichna {

// A texture of the 3D device; the drawing library only hands it on.
class CDXTexture;

class CDXRenderDevice {
public:
    // The object becomes the library's device; its destructor clears it.
    CDXRenderDevice();
    virtual ~CDXRenderDevice();
    CDXRenderDevice(const CDXRenderDevice&) = delete;
    CDXRenderDevice& operator=(const CDXRenderDevice&) = delete;

    // The registered device, null before the program registers one.
    static CDXRenderDevice* Get();

    // A packed bitmap the caller owns, or null; unless silent the device may
    // ask the user for a missing file.
    virtual HDIB LoadPicture(const std::wstring& path, bool silent) = 0;
    virtual CDXTexture* CreateTextureFromDIB(HDIB dib, bool texture, const gdi::ColorMatrix* matrix,
                                             int32_t whiteThreshold) = 0;
    virtual CDXTexture* CreateTextureFromFile(const std::wstring& path) = 0;
    virtual void ReleaseTexture(CDXTexture* texture) = 0;
};

} // namespace Zeichna
