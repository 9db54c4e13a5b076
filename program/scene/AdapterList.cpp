/*
 * Lists the display adapters with their usable formats and starts and ends the program's one
 * Direct3D device. InitDirect3D creates the Direct3D object, fills the list through
 * EnumerateAdapters, publishes the chosen adapter and its device record in globals, and has that
 * record create the device. The globals point into the list's vector and own nothing, so the
 * destructors and ReleaseDirect3D clear them as the records go. When no object, adapter or device
 * is obtained, the reason is stored for later display.
 */
#include "program/scene/AdapterList.h"

#include "platform/d3d/CreationFailure.h"
#include "platform/fw/CodePage.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/NoDeviceReason.h"
#include "program/scene/DxError.h"

#include <algorithm>
#include <array>
#include <utility>

dx::AdapterList* g_pAdapterList = nullptr;
dx::AdapterInfo* g_pAdapter = nullptr;
dx::DeviceInfo* g_pDeviceInfo = nullptr;

namespace dx {

namespace {

// Candidates in the order the lists keep them.
constexpr std::array kBackBufferFormats{D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A2R10G10B10,
                                        D3DFMT_R5G6B5,   D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5};
constexpr std::array kDepthStencilFormats{D3DFMT_D32,     D3DFMT_D24S8, D3DFMT_D24X8,
                                          D3DFMT_D24X4S4, D3DFMT_D16,   D3DFMT_D15S1};
// Values of D3DMULTISAMPLE_TYPE: 0 is no multisampling, 1 the nonmaskable kind, the rest sample
// counts.
constexpr std::array<DWORD, 5> kMultiSampleTypes{0, 1, 2, 4, 8};
constexpr DWORD kMaxStreams = 16;

// The platform's reason, or the engine's own text when it gave none.
std::wstring PlatformReason(const wchar_t* fallback)
{
    const std::string reason = d3d::LastCreationFailure();
    return reason.empty() ? fallback : fw::FromUtf8(reason);
}

} // namespace

// Copies are destroyed too, for instance when the vector grows. Comparing addresses makes sure
// that only the end of the published record clears the globals.
AdapterInfo::~AdapterInfo()
{
    if (g_pAdapter == this) g_pAdapter = nullptr;
    if (g_pDeviceInfo == &m_DeviceInfo) g_pDeviceInfo = nullptr;
}

AdapterList::AdapterList()
{
    g_pAdapterList = this;
}

AdapterList::~AdapterList()
{
    // A list constructed later has taken over the global; destroying the earlier one must not
    // clear it.
    if (g_pAdapterList == this) g_pAdapterList = nullptr;
}

bool DeviceInfo::CreateDevice(D3DPRESENT_PARAMETERS& parameters)
{
    // The device is shared program-wide, so an existing one counts as success and the parameters
    // are not looked at.
    if (g_pD3DDevice) return true;
    if (!g_pD3D) return false;
    // Without this flag Direct3D 9 may switch the calling thread's FPU to single precision, which
    // would spoil calculations in double.
    DWORD flags = D3DCREATE_FPU_PRESERVE;
    if (m_Caps.DevCaps & D3DDEVCAPS_PUREDEVICE) flags |= D3DCREATE_PUREDEVICE;
    flags |= (m_Caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                                               : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    // A driver busy with a mode change refuses the first attempt now and then.
    for (int attempt = 0; attempt < 2 && !g_pD3DDevice; ++attempt) {
        // Received in a local, so the global changes on success alone. The focus window passed is
        // null, which Direct3D accepts for a windowed device if hDeviceWindow is set in the
        // parameters.
        IDirect3DDevice9* device = nullptr;
        if (SUCCEEDED(
                g_pD3D->CreateDevice(m_Caps.AdapterOrdinal, m_Caps.DeviceType, nullptr, flags, &parameters, &device)))
            g_pD3DDevice = device;
    }
    return g_pD3DDevice != nullptr;
}

void EnumerateAdapters(AdapterList& list, D3DDEVTYPE deviceType)
{
    if (!g_pD3D) return;
    const UINT count = g_pD3D->GetAdapterCount();
    // Room for the whole run at once. AdapterInfo declares a copy constructor and so has no
    // implicit move; growing midway would copy the records with all their format lists.
    list.m_Adapters.reserve(list.m_Adapters.size() + count);
    for (UINT i = 0; i < count; ++i) {
        AdapterInfo& adapter = list.m_Adapters.emplace_back();
        adapter.m_Ordinal = i;
        g_pD3D->GetAdapterIdentifier(i, 0, &adapter.m_Identifier);
        g_pD3D->GetAdapterDisplayMode(i, &adapter.m_DisplayMode);
        DeviceInfo& info = adapter.m_DeviceInfo;
        // Unlike the two queries above, a failure here raises an error and ends the enumeration.
        ThrowIfFailed(g_pD3D->GetDeviceCaps(i, deviceType, &info.m_Caps));
        info.m_Caps.MaxStreams = std::min(info.m_Caps.MaxStreams, kMaxStreams);

        const D3DFORMAT modeFormat = adapter.m_DisplayMode.Format;
        for (const D3DFORMAT candidate : kBackBufferFormats) {
            // TRUE asks about windowed use. A candidate that is refused gets no entry, so an
            // adapter may stay in the list with no formats at all.
            if (FAILED(g_pD3D->CheckDeviceType(i, deviceType, modeFormat, candidate, TRUE))) continue;
            DisplayFormatInfo& format = info.m_DisplayFormats.emplace_back();
            format.m_Format = candidate;
            for (const D3DFORMAT depth : kDepthStencilFormats) {
                // Two conditions: the depth format must exist as a surface in this display mode,
                // and it must work together with this back buffer format.
                if (SUCCEEDED(g_pD3D->CheckDeviceFormat(i, deviceType, modeFormat, D3DUSAGE_DEPTHSTENCIL,
                                                        D3DRTYPE_SURFACE, depth)) &&
                    SUCCEEDED(g_pD3D->CheckDepthStencilMatch(i, deviceType, modeFormat, candidate, depth)))
                    format.m_DepthStencilFormats.push_back(depth);
            }
            for (const DWORD type : kMultiSampleTypes) {
                DWORD levels = 0;
                if (SUCCEEDED(g_pD3D->CheckDeviceMultiSampleType(i, deviceType, candidate, TRUE,
                                                                 D3DMULTISAMPLE_TYPE(type), &levels)))
                    format.m_MultiSampleTypes.emplace_back(D3DMULTISAMPLE_TYPE(type), levels);
            }
        }
    }
}

bool InitDirect3D(AdapterList& list, HWND deviceWindow, UINT adapterIndex, D3DDEVTYPE deviceType)
{
    if (g_pD3D) return true;
    g_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!g_pD3D) {
        SetNoDeviceReason(PlatformReason(L"Direct3DCreate9 failed"));
        return false;
    }
    EnumerateAdapters(list, deviceType);
    if (list.m_Adapters.empty()) {
        SetNoDeviceReason(L"DirectX AdapterInfos is empty");
        return false;
    }
    // An index of 3 with two adapters selects number 1. The subtraction needs the check for an
    // empty list above.
    AdapterInfo& adapter = list.m_Adapters[std::min<size_t>(adapterIndex, list.m_Adapters.size() - 1)];
    g_pAdapter = &adapter;
    g_pDeviceInfo = &adapter.m_DeviceInfo;

    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 1;
    parameters.BackBufferHeight = 1;
    parameters.BackBufferFormat = adapter.m_DisplayMode.Format;
    parameters.BackBufferCount = 1;
    parameters.MultiSampleType = D3DMULTISAMPLE_NONE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    // Needed because CreateDevice passes no focus window.
    parameters.hDeviceWindow = deviceWindow;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = FALSE;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (!adapter.m_DeviceInfo.CreateDevice(parameters)) {
        SetNoDeviceReason(PlatformReason(L"the device could not be created"));
        return false;
    }
    // Clears what an earlier failed attempt may have left.
    SetNoDeviceReason({});
    return true;
}

void ReleaseDirect3D(AdapterList& list)
{
    g_pAdapterList = nullptr;
    // The device goes before the object that made it. Each global is null before its Release runs,
    // so code reached from there finds no dying pointer.
    if (g_pD3DDevice) std::exchange(g_pD3DDevice, nullptr)->Release();
    if (g_pD3D) std::exchange(g_pD3D, nullptr)->Release();
    // Destroying the records also resets g_pAdapter and g_pDeviceInfo through ~AdapterInfo.
    list.m_Adapters.clear();
    list.m_Adapters.shrink_to_fit();
}

} // namespace dx
