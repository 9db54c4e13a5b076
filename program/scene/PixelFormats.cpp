#include "program/scene/PixelFormats.h"

namespace dx {

int GetFormatColorBits(D3DFORMAT f)
{
    switch (f) {
    case D3DFMT_R8G8B8:
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return 24;
    case D3DFMT_R5G6B5: return 16;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: return 15;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: return 12;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8R3G3B2: return 8;
    case D3DFMT_A2B10G10R10:
    case D3DFMT_A2R10G10B10: return 30;
    default: return 0;
    }
}

int GetFormatAlphaBits(D3DFORMAT f)
{
    switch (f) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A8R3G3B2: return 8;
    case D3DFMT_A1R5G5B5: return 1;
    case D3DFMT_A4R4G4B4: return 4;
    case D3DFMT_A2B10G10R10:
    case D3DFMT_A2R10G10B10: return 2;
    default: return 0;
    }
}

int GetFormatDepthBits(D3DFORMAT f)
{
    switch (f) {
    case D3DFMT_D32: return 32;
    case D3DFMT_D15S1: return 15;
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4: return 24;
    case D3DFMT_D16: return 16;
    default: return 0;
    }
}

int GetFormatStencilBits(D3DFORMAT f)
{
    switch (f) {
    case D3DFMT_D15S1: return 1;
    case D3DFMT_D24S8: return 8;
    case D3DFMT_D24X4S4: return 4;
    default: return 0;
    }
}

D3DFORMAT ConvertFormatDepth(D3DFORMAT f, int colorBits, int floatBits)
{
    if (colorBits == 16) {
        switch (f) {
        case D3DFMT_R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_X8B8G8R8: return D3DFMT_R5G6B5;
        case D3DFMT_A8R8G8B8:
        case D3DFMT_A8B8G8R8: return D3DFMT_A4R4G4B4;
        case D3DFMT_A2B10G10R10:
        case D3DFMT_A2R10G10B10: return D3DFMT_A1R5G5B5;
        default: break;
        }
    } else if (colorBits == 32) {
        switch (f) {
        case D3DFMT_R5G6B5: return D3DFMT_X8R8G8B8;
        case D3DFMT_A1R5G5B5: return D3DFMT_A2R10G10B10;
        case D3DFMT_A4R4G4B4: return D3DFMT_A8R8G8B8;
        default: break;
        }
    }
    // Only when the colour rule changed nothing.
    if (floatBits == 16) {
        switch (f) {
        case D3DFMT_R32F: return D3DFMT_R16F;
        case D3DFMT_G32R32F: return D3DFMT_G16R16F;
        case D3DFMT_A32B32G32R32F: return D3DFMT_A16B16G16R16F;
        default: break;
        }
    } else if (floatBits == 32) {
        switch (f) {
        case D3DFMT_R16F: return D3DFMT_R32F;
        case D3DFMT_G16R16F: return D3DFMT_G32R32F;
        case D3DFMT_A16B16G16R16F: return D3DFMT_A32B32G32R32F;
        default: break;
        }
    }
    return f;
}

} // namespace dx
