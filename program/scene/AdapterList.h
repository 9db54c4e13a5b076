#pragma once
// The display adapters with the formats and multisampling each offers, the
// creation of the program's one device, and the questions the engine asks
// of the selected device. Every visible image goes through the render
// windows' own swap chains; the device itself has a 1 x 1 back buffer.
#include "platform/d3d/D3D9.h"

#include <utility>
#include <vector>

namespace dx {

// A format the adapter can use as a windowed back buffer, with what goes with it.
struct DisplayFormatInfo {
    D3DFORMAT m_Format = D3DFMT_UNKNOWN;
    std::vector<D3DFORMAT> m_DepthStencilFormats;
    // (type, number of quality levels)
    std::vector<std::pair<D3DMULTISAMPLE_TYPE, DWORD>> m_MultiSampleTypes;
};

class DeviceInfo {
public:
    // False when the device could not be made, after one retry.
    bool CreateDevice(D3DPRESENT_PARAMETERS& parameters);
    bool CheckMultiSample(D3DMULTISAMPLE_TYPE type, D3DFORMAT format, DWORD* qualityLevels) const;
    bool CanCreateDynamicTexture(D3DRESOURCETYPE type, bool renderTarget, D3DFORMAT format) const;
    bool CanAutoGenMipmaps(D3DRESOURCETYPE type, DWORD usage, D3DFORMAT format) const;
    D3DTEXTUREFILTERTYPE GetBestMinFilter(D3DRESOURCETYPE type) const;
    // The filter the device can do in place of the requested one.
    D3DTEXTUREFILTERTYPE GetSupportedFilter(D3DSAMPLERSTATETYPE state, DWORD requested, D3DRESOURCETYPE type) const;
    bool SupportsTextureOp(DWORD op) const;

    std::vector<DisplayFormatInfo> m_DisplayFormats;
    // The device's own, with MaxStreams at most 16: the render system caches 16 streams.
    D3DCAPS9 m_Caps{};

private:
    DWORD FilterCaps(D3DRESOURCETYPE type) const;
};

struct AdapterInfo {
    AdapterInfo() = default;
    AdapterInfo(const AdapterInfo&) = default;
    AdapterInfo& operator=(const AdapterInfo&) = default;
    // Clears g_pAdapter and g_pDeviceInfo when they point at this record.
    ~AdapterInfo();

    UINT m_Ordinal = 0;
    D3DDISPLAYMODE m_DisplayMode{};
    D3DADAPTER_IDENTIFIER9 m_Identifier{};
    DeviceInfo m_DeviceInfo;
};

// Published as g_pAdapterList from construction until ReleaseDirect3D.
class AdapterList {
public:
    AdapterList();
    AdapterList(const AdapterList&) = delete;
    AdapterList& operator=(const AdapterList&) = delete;
    ~AdapterList();

    std::vector<AdapterInfo> m_Adapters;
};

// Creates the Direct3D object and the device on the adapter at the index (the
// last one when the index is beyond the list). False, silently, when none was
// made (NoDeviceReason keeps why); a failing caps query raises DxError. True
// at once when the object exists already.
bool InitDirect3D(AdapterList& list, HWND deviceWindow, UINT adapterIndex, D3DDEVTYPE deviceType);
void ReleaseDirect3D(AdapterList& list);
void EnumerateAdapters(AdapterList& list, D3DDEVTYPE deviceType);
// The offered colour and depth-stencil pair nearest the requested one; both 0 when none fits.
void ChooseFormats(const DeviceInfo& info, D3DFORMAT colour, D3DFORMAT depth, D3DFORMAT& outColour,
                   D3DFORMAT& outDepth);

} // namespace dx

extern dx::AdapterList* g_pAdapterList;
extern dx::AdapterInfo* g_pAdapter;
extern dx::DeviceInfo* g_pDeviceInfo;
