/*
 * Keeps a plain global pointer to the device constructed last; destroying an older one leaves a
 * newer registration.
 */
#include "zeichna/document/DXRenderDevice.h"

namespace Zeichna {

namespace {
CDXRenderDevice* g_device = nullptr;
}

CDXRenderDevice::CDXRenderDevice()
{
    g_device = this;
}

CDXRenderDevice::~CDXRenderDevice()
{
    if (g_device == this) g_device = nullptr;
}

CDXRenderDevice* CDXRenderDevice::Get()
{
    return g_device;
}

} // namespace Zeichna
