/*
 * Answers what the graphics adapter can do, from the stored capability bits or by asking the
 * Direct3D factory, and picks substitutes for what it lacks. The factory queries report false
 * while there is no factory. ChooseFormats works on the list of display formats instead, matching
 * a wanted colour and depth format to an available pair.
 */
#include "program/scene/AdapterList.h"

#include "program/scene/Direct3DGlobals.h"
#include "program/scene/PixelFormats.h"

namespace dx {

bool DeviceInfo::CheckMultiSample(D3DMULTISAMPLE_TYPE type, D3DFORMAT format, DWORD* qualityLevels) const
{
    // TRUE asks about windowed mode.
    return g_pD3D && SUCCEEDED(g_pD3D->CheckDeviceMultiSampleType(m_Caps.AdapterOrdinal, m_Caps.DeviceType, format,
                                                                  TRUE, type, qualityLevels));
}

bool DeviceInfo::CanCreateDynamicTexture(D3DRESOURCETYPE type, bool renderTarget, D3DFORMAT format) const
{
    if (!(m_Caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES) || !g_pD3D) return false;
    const D3DFORMAT modeFormat = g_pAdapter ? g_pAdapter->m_DisplayMode.Format : D3DFMT_UNKNOWN;
    const DWORD usage = D3DUSAGE_DYNAMIC | (renderTarget ? D3DUSAGE_RENDERTARGET : 0);
    // Comparing with D3D_OK rather than using SUCCEEDED rejects other success codes too.
    return g_pD3D->CheckDeviceFormat(m_Caps.AdapterOrdinal, m_Caps.DeviceType, modeFormat, usage, type, format) ==
           D3D_OK;
}

bool DeviceInfo::CanAutoGenMipmaps(D3DRESOURCETYPE type, DWORD usage, D3DFORMAT format) const
{
    if (!(m_Caps.Caps2 & D3DCAPS2_CANAUTOGENMIPMAP) || !g_pD3D) return false;
    const D3DFORMAT modeFormat = g_pAdapter ? g_pAdapter->m_DisplayMode.Format : D3DFMT_UNKNOWN;
    // A success code other than D3D_OK (D3DOK_NOAUTOGEN) means the format cannot.
    return g_pD3D->CheckDeviceFormat(m_Caps.AdapterOrdinal, m_Caps.DeviceType, modeFormat, usage, type, format) ==
           D3D_OK;
}

DWORD DeviceInfo::FilterCaps(D3DRESOURCETYPE type) const
{
    if (type == D3DRTYPE_TEXTURE) return m_Caps.TextureFilterCaps;
    if (type == D3DRTYPE_VOLUMETEXTURE) return m_Caps.VolumeTextureFilterCaps;
    // Any type other than a plain or volume texture is answered with the cube map capabilities.
    return m_Caps.CubeTextureFilterCaps;
}

D3DTEXTUREFILTERTYPE DeviceInfo::GetBestMinFilter(D3DRESOURCETYPE type) const
{
    // The tests run from the most elaborate filter down to point sampling, so the first bit found
    // is the best one available.
    const DWORD caps = FilterCaps(type);
    if (caps & D3DPTFILTERCAPS_MINFGAUSSIANQUAD) return D3DTEXF_GAUSSIANQUAD;
    if (caps & D3DPTFILTERCAPS_MINFPYRAMIDALQUAD) return D3DTEXF_PYRAMIDALQUAD;
    if (caps & D3DPTFILTERCAPS_MINFANISOTROPIC) return D3DTEXF_ANISOTROPIC;
    if (caps & D3DPTFILTERCAPS_MINFLINEAR) return D3DTEXF_LINEAR;
    if (caps & D3DPTFILTERCAPS_MINFPOINT) return D3DTEXF_POINT;
    return D3DTEXF_NONE;
}

D3DTEXTUREFILTERTYPE DeviceInfo::GetSupportedFilter(D3DSAMPLERSTATETYPE state, DWORD requested,
                                                    D3DRESOURCETYPE type) const
{
    const DWORD caps = FilterCaps(type);
    // An anisotropic request falls back to linear and then to point. This never gives
    // D3DTEXF_NONE, unlike the mip case below.
    const auto magOrMin = [&](DWORD anisotropic, DWORD linear) {
        if (requested == D3DTEXF_ANISOTROPIC && (caps & anisotropic)) return D3DTEXF_ANISOTROPIC;
        if (requested == D3DTEXF_ANISOTROPIC || requested == D3DTEXF_LINEAR)
            return (caps & linear) ? D3DTEXF_LINEAR : D3DTEXF_POINT;
        return D3DTEXF_POINT;
    };
    switch (state) {
    case D3DSAMP_MAGFILTER: return magOrMin(D3DPTFILTERCAPS_MAGFANISOTROPIC, D3DPTFILTERCAPS_MAGFLINEAR);
    case D3DSAMP_MINFILTER: return magOrMin(D3DPTFILTERCAPS_MINFANISOTROPIC, D3DPTFILTERCAPS_MINFLINEAR);
    case D3DSAMP_MIPFILTER:
        // Anisotropic counts as linear here, since its code is higher. Where linear is missing,
        // the result is no mip filtering, not point.
        if (requested >= D3DTEXF_LINEAR) return (caps & D3DPTFILTERCAPS_MIPFLINEAR) ? D3DTEXF_LINEAR : D3DTEXF_NONE;
        if (requested == D3DTEXF_POINT) return (caps & D3DPTFILTERCAPS_MIPFPOINT) ? D3DTEXF_POINT : D3DTEXF_NONE;
        return D3DTEXF_NONE;
    default: return D3DTEXF_NONE;
    }
}

bool DeviceInfo::SupportsTextureOp(DWORD op) const
{
    // Operations outside this range, such as D3DTOP_DISABLE, are reported as supported without a
    // look at the capability bits.
    if (op < D3DTOP_SELECTARG1 || op > D3DTOP_LERP) return true;
    return (m_Caps.TextureOpCaps & TextureOpCap(op)) != 0;
}

// Colour bits must match exactly, while alpha and stencil bits are minimums that bind only once a
// first candidate is held. If stencil is wanted, more stencil bits win; otherwise more depth bits
// do. Asking for D24S8 from D24X8, D24S8 takes D24X8 first, as nothing is held yet, then replaces
// it because 8 stencil bits beat 0. If nothing matches, both outputs stay D3DFMT_UNKNOWN.
void ChooseFormats(const DeviceInfo& info, D3DFORMAT colour, D3DFORMAT depth, D3DFORMAT& outColour, D3DFORMAT& outDepth)
{
    outColour = D3DFMT_UNKNOWN;
    outDepth = D3DFMT_UNKNOWN;
    const int colourBits = GetFormatColorBits(colour);
    const int alphaBits = GetFormatAlphaBits(colour);
    const int stencilBits = GetFormatStencilBits(depth);
    int bestStencil = 0;
    int bestDepth = 0;
    for (const DisplayFormatInfo& format : info.m_DisplayFormats) {
        if (GetFormatColorBits(format.m_Format) != colourBits) continue;
        // The first colour match is accepted even with too little alpha, so that there is
        // something to fall back on.
        if (outColour != D3DFMT_UNKNOWN && GetFormatAlphaBits(format.m_Format) < alphaBits) continue;
        // With no depth buffer wanted, the first colour match settles it and outDepth stays
        // unknown.
        if (depth == D3DFMT_UNKNOWN) {
            outColour = format.m_Format;
            return;
        }
        // With equal counts the later candidate wins.
        for (const D3DFORMAT z : format.m_DepthStencilFormats) {
            const int zStencil = GetFormatStencilBits(z);
            if (outDepth != D3DFMT_UNKNOWN && zStencil < stencilBits) continue;
            if (stencilBits != 0 && zStencil >= bestStencil) {
                bestStencil = zStencil;
                outDepth = z;
                outColour = format.m_Format;
            } else if (GetFormatDepthBits(z) >= bestDepth) {
                bestDepth = GetFormatDepthBits(z);
                outDepth = z;
                outColour = format.m_Format;
            }
        }
    }
}

} // namespace dx
