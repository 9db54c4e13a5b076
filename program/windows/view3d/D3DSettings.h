#pragma once
// The 3D window's choice of back-buffer and depth-stencil format and
// multisampling (profile section DIRECTX9), the names its dialog shows, and
// what the dialog asks of the adapter enumeration.
#include "platform/d3d/D3D9Types.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct D3DSettings {
    int32_t m_nAdapter = 0;
    int32_t m_BackBufferFormat = 0;    // D3DFORMAT
    int32_t m_DepthStencilFormat = 77; // D3DFMT_D24X8
    int32_t m_MultiSampleType = 0;     // D3DMULTISAMPLE_TYPE
    int32_t m_nMultiSampleQuality = 0;

    // Keeps the values unless settings were saved before.
    void Load();
    void Save() const;
};

// "NONE", "NONMASKABLE", "2_SAMPLES" .. "16_SAMPLES"; "Unknown Multisample Type".
std::wstring MultiSampleTypeName(uint32_t type);
// The format's name without its D3DFMT_ prefix; "Unknown format".
std::wstring FormatName(uint32_t format);

// The adapters, their back-buffer formats with the depth-stencil formats and
// multisample types of each, as the settings dialog lists them.
class D3DEnumeration {
public:
    struct BackBuffer {
        uint32_t format = 0;
        std::vector<uint32_t> depthStencilFormats;
        std::vector<std::pair<uint32_t, uint32_t>> multiSampleTypes; // (type, quality levels)
    };
    struct Adapter {
        std::wstring description;
        std::vector<BackBuffer> backBuffers;
    };

    virtual ~D3DEnumeration() = default;
    virtual const std::vector<Adapter>& Adapters() const = 0;
    // The adapter the device was made on.
    virtual size_t DeviceAdapter() const = 0;
    // Whether the multisample type can go with the depth-stencil format.
    virtual bool CanMultiSample(size_t adapter, uint32_t type, uint32_t depthStencilFormat) const = 0;
};

// The engine's own enumeration (empty before the device exists).
class EngineD3DEnumeration : public D3DEnumeration {
public:
    EngineD3DEnumeration();
    const std::vector<Adapter>& Adapters() const override { return m_adapters; }
    size_t DeviceAdapter() const override { return m_device; }
    bool CanMultiSample(size_t adapter, uint32_t type, uint32_t depthStencilFormat) const override;

private:
    std::vector<Adapter> m_adapters;
    size_t m_device = 0;
};
