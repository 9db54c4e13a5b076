/*
 * Loads and saves the chosen display settings, turns format and multisample codes into names, and
 * copies the engine's adapter list into plain structures for the dialog. The copy is made once, in
 * the EngineD3DEnumeration constructor, so it does not follow later changes to the list.
 * CanMultiSample asks the engine's list itself, which is why the adapter indices of the copy must
 * match the engine's.
 */
#include "program/windows/view3d/D3DSettings.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "program/scene/AdapterList.h"

#include <cstring>
#include <iterator>

namespace {

const wchar_t kSection[] = L"DIRECTX9";

constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    // The first character goes into the lowest byte, so 'D', 'X', 'T', '1' gives 0x31545844. The
    // cast to uint8_t keeps a negative char from spreading its sign into the higher bytes.
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

struct NamedFormat {
    uint32_t code;
    const wchar_t* name;
};

// Searched from the top by FormatName, so the order has no meaning but each code should appear
// once. Small codes stand as numbers; those made of four characters go through FourCC.
const NamedFormat kFormats[] = {
    {0, L"UNKNOWN"},
    {20, L"R8G8B8"},
    {21, L"A8R8G8B8"},
    {22, L"X8R8G8B8"},
    {23, L"R5G6B5"},
    {24, L"X1R5G5B5"},
    {25, L"A1R5G5B5"},
    {26, L"A4R4G4B4"},
    {27, L"R3G3B2"},
    {28, L"A8"},
    {29, L"A8R3G3B2"},
    {30, L"X4R4G4B4"},
    {31, L"A2B10G10R10"},
    {32, L"A8B8G8R8"},
    {33, L"X8B8G8R8"},
    {34, L"G16R16"},
    {35, L"A2R10G10B10"},
    {36, L"A16B16G16R16"},
    {40, L"A8P8"},
    {41, L"P8"},
    {50, L"L8"},
    {51, L"A8L8"},
    {52, L"A4L4"},
    {60, L"V8U8"},
    {61, L"L6V5U5"},
    {62, L"X8L8V8U8"},
    {63, L"Q8W8V8U8"},
    {64, L"V16U16"},
    {67, L"A2W10V10U10"},
    {70, L"D16_LOCKABLE"},
    {71, L"D32"},
    {73, L"D15S1"},
    {75, L"D24S8"},
    {77, L"D24X8"},
    {79, L"D24X4S4"},
    {80, L"D16"},
    {81, L"L16"},
    {100, L"VERTEXDATA"},
    {101, L"INDEX16"},
    {102, L"INDEX32"},
    {110, L"Q16W16V16U16"},
    {111, L"R16F"},
    {112, L"G16R16F"},
    {113, L"A16B16G16R16F"},
    {114, L"R32F"},
    {115, L"G32R32F"},
    {116, L"A32B32G32R32F"},
    {117, L"CxV8U8"},
    {FourCC('M', 'E', 'T', '1'), L"MULTI2_ARGB8"},
    {FourCC('D', 'X', 'T', '1'), L"DXT1"},
    {FourCC('D', 'X', 'T', '2'), L"DXT2"},
    {FourCC('D', 'X', 'T', '3'), L"DXT3"},
    {FourCC('D', 'X', 'T', '4'), L"DXT4"},
    {FourCC('D', 'X', 'T', '5'), L"DXT5"},
    {FourCC('Y', 'U', 'Y', '2'), L"YUY2"},
    {FourCC('U', 'Y', 'V', 'Y'), L"UYVY"},
};

} // namespace

void D3DSettings::Load()
{
    const fw::Profile& p = fw::AppProfile();
    // Without a saved set the members keep their values. Once the mark is there, a missing key
    // reads as 0 instead of the member's default, so the depth-stencil format would become 0 and
    // not 77.
    if (p.GetInt(kSection, L"SETTINGSVALID", 0) == 0) return;
    m_nAdapter = p.GetInt(kSection, L"ADAPTER", 0);
    m_MultiSampleType = p.GetInt(kSection, L"MULTISAMPLETYPE", 0);
    m_nMultiSampleQuality = p.GetInt(kSection, L"MULTISAMPLEQUALITY", 0);
    m_DepthStencilFormat = p.GetInt(kSection, L"DEPTHSTENCILFORMAT", 0);
    m_BackBufferFormat = p.GetInt(kSection, L"BACKBUFFERFORMAT", 0);
}

void D3DSettings::Save() const
{
    fw::Profile& p = fw::AppProfile();
    // Load ignores the other keys unless this mark is nonzero.
    p.WriteInt(kSection, L"SETTINGSVALID", 1);
    p.WriteInt(kSection, L"ADAPTER", m_nAdapter);
    p.WriteInt(kSection, L"MULTISAMPLETYPE", m_MultiSampleType);
    p.WriteInt(kSection, L"MULTISAMPLEQUALITY", m_nMultiSampleQuality);
    p.WriteInt(kSection, L"DEPTHSTENCILFORMAT", m_DepthStencilFormat);
    p.WriteInt(kSection, L"BACKBUFFERFORMAT", m_BackBufferFormat);
}

std::wstring MultiSampleTypeName(uint32_t type)
{
    if (type == 0) return L"NONE";
    if (type == 1) return L"NONMASKABLE";
    // Types 0 and 1 are handled above, so this covers 2 to 16; type 4 gives "4_SAMPLES".
    if (type <= 16) return std::to_wstring(type) + L"_SAMPLES";
    return L"Unknown Multisample Type";
}

std::wstring FormatName(uint32_t format)
{
    for (const NamedFormat& f : kFormats)
        if (f.code == format) return f.name;
    return L"Unknown format";
}

EngineD3DEnumeration::EngineD3DEnumeration()
{
    // Construct the object once the engine's list exists; before that it stays empty and is not
    // filled later.
    if (!g_pAdapterList) return;
    for (size_t i = 0; i < g_pAdapterList->m_Adapters.size(); ++i) {
        const dx::AdapterInfo& info = g_pAdapterList->m_Adapters[i];
        // The device's adapter is recognised by address, so g_pAdapter must point into this very
        // list. If no entry matches, the index stays 0.
        if (&info == g_pAdapter) m_device = i;
        const char* text = info.m_Identifier.Description;
        Adapter adapter;
        // The length is bounded by the array's size, so a description that fills it without a
        // terminating zero is not read past its end.
        adapter.description =
            fw::DecodeCodePage(std::string_view(text, strnlen(text, std::size(info.m_Identifier.Description))));
        for (const dx::DisplayFormatInfo& f : info.m_DeviceInfo.m_DisplayFormats) {
            BackBuffer b;
            b.format = f.m_Format;
            b.depthStencilFormats.assign(f.m_DepthStencilFormats.begin(), f.m_DepthStencilFormats.end());
            for (const auto& [type, levels] : f.m_MultiSampleTypes) b.multiSampleTypes.emplace_back(type, levels);
            adapter.backBuffers.push_back(std::move(b));
        }
        // One entry is added for each engine adapter, in the same order, which keeps the indices
        // interchangeable.
        m_adapters.push_back(std::move(adapter));
    }
}

bool EngineD3DEnumeration::CanMultiSample(size_t adapter, uint32_t type, uint32_t depthStencilFormat) const
{
    // The list is checked again on each call because it may be absent or shorter than the index;
    // either case counts as not supported.
    if (!g_pAdapterList || adapter >= g_pAdapterList->m_Adapters.size()) return false;
    const dx::DeviceInfo& info = g_pAdapterList->m_Adapters[adapter].m_DeviceInfo;
    return info.CheckMultiSample(static_cast<D3DMULTISAMPLE_TYPE>(type), static_cast<D3DFORMAT>(depthStencilFormat),
                                 nullptr);
}
