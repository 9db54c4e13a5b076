#pragma once
// The device of the engine's unit tests: resources live in processor memory,
// every call is recorded with its arguments and every draw with a snapshot of
// the state it used. What the device offers (caps, adapters, the answers of
// the format checks) and where it fails are set by the test.
#include "platform/d3d/D3D9.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace d3d {

// One call: the method's name, its arguments as numbers (interface objects
// by their id, null as 0, floats as their value) and its result.
struct RecordedCall {
    std::string method;
    std::vector<double> args;
    HRESULT result = S_OK;
};

struct StreamBinding {
    uint32_t buffer = 0; // id
    UINT offset = 0;
    UINT stride = 0;
};

// What a draw used.
struct DrawSnapshot {
    std::string method;
    D3DPRIMITIVETYPE primitive = D3DPT_TRIANGLELIST;
    UINT primitiveCount = 0;
    std::map<DWORD, DWORD> renderStates;
    std::map<std::pair<DWORD, DWORD>, DWORD> samplerStates;
    std::map<std::pair<DWORD, DWORD>, DWORD> stageStates;
    std::map<DWORD, D3DMATRIX> transforms;
    std::map<DWORD, D3DLIGHT9> lights;
    std::set<DWORD> enabledLights;
    D3DMATERIAL9 material{};
    std::map<DWORD, uint32_t> textures; // stage -> id
    std::vector<D3DVERTEXELEMENT9> declaration;
    DWORD fvf = 0;
    std::map<UINT, StreamBinding> streams;
    uint32_t indexBuffer = 0;
    // The bytes of the vertices and indices the draw read (stream 0 for the vertices).
    std::vector<uint8_t> vertices;
    std::vector<uint8_t> indices;
};

struct RecordingAdapter {
    D3DADAPTER_IDENTIFIER9 identifier{};
    D3DDISPLAYMODE current{1280, 1024, 60, D3DFMT_X8R8G8B8};
    std::vector<D3DDISPLAYMODE> modes{{1280, 1024, 60, D3DFMT_X8R8G8B8}, {1920, 1080, 60, D3DFMT_X8R8G8B8}};
};

// What the device offers. The defaults: one adapter, a capable device, every
// listed colour format as back buffer and texture, D24S8 and D16 as depth
// buffers, no multisampling.
struct RecordingConfig {
    RecordingConfig();
    D3DCAPS9 caps{};
    std::vector<RecordingAdapter> adapters{RecordingAdapter{}};
    std::function<HRESULT(D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat, BOOL windowed)> checkDeviceType;
    std::function<HRESULT(D3DFORMAT adapterFormat, DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format)>
        checkDeviceFormat;
    std::function<HRESULT(D3DFORMAT adapterFormat, D3DFORMAT renderTarget, D3DFORMAT depthStencil)>
        checkDepthStencilMatch;
    std::function<HRESULT(D3DFORMAT source, D3DFORMAT target)> checkFormatConversion;
    // Multisample type -> quality levels; types not listed are not available.
    std::map<DWORD, DWORD> multisampleQualities{{D3DMULTISAMPLE_NONE, 1}};
    UINT availableTextureMemory = 256u << 20;
    // Factory calls that fail: method ("GetDeviceCaps", "CreateDevice") ->
    // the n-th call (from 1) -> its result. The failing call does nothing else.
    std::map<std::string, std::map<int, HRESULT>> factoryFaults;
};

class RecordingDevice;

// The factory object of the recording device.
class RecordingDirect3D final : public IDirect3D9 {
public:
    explicit RecordingDirect3D(RecordingConfig config = {});
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;

    RecordingConfig& Config() { return m_config; }
    // Factories alive now in this process.
    static int Live();
    // The device CreateDevice made last (no reference); null before.
    RecordingDevice* LastDevice() const { return m_lastDevice; }
    // Calls of the factory itself.
    const std::vector<RecordedCall>& Calls() const { return m_calls; }

    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat,
                            BOOL windowed) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE multiSample, DWORD* qualityLevels) override;
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT renderTargetFormat,
                                   D3DFORMAT depthStencilFormat) override;
    HRESULT CheckDeviceFormatConversion(UINT adapter, D3DDEVTYPE type, D3DFORMAT sourceFormat,
                                        D3DFORMAT targetFormat) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;

private:
    ~RecordingDirect3D() override;
    HRESULT Log(const char* method, std::vector<double> args, HRESULT hr);
    // The configured fault of this call of the method, S_OK for none.
    HRESULT InjectedFault(const std::string& method);
    ULONG m_refs = 1;
    std::map<std::string, int> m_callCounts;
    RecordingConfig m_config;
    RecordingDevice* m_lastDevice = nullptr;
    std::vector<RecordedCall> m_calls;
};

struct RecordedObject;

class RecordingDevice final : public IDirect3DDevice9 {
public:
    // A device on its own, with one reference for the caller.
    static RecordingDevice* Create(const RecordingConfig& config = {},
                                   const D3DPRESENT_PARAMETERS* parameters = nullptr);

    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;

    // --- What the test reads and sets ---
    const std::vector<RecordedCall>& Calls() const { return m_calls; }
    const std::vector<DrawSnapshot>& Draws() const { return m_draws; }
    // Calls of one method so far (counted in both modes).
    uint64_t CountOf(const std::string& method) const;
    void ClearCalls();
    // Counting only: no calls, no snapshots are kept (for benchmarks).
    void SetCountOnly(bool countOnly) { m_countOnly = countOnly; }
    RecordingConfig& Config() { return m_config; }
    // The id of an object of this device (1, 2, ... in order of creation); 0 for null or a stranger.
    uint32_t IdOf(const IUnknown* object) const;
    // Devices alive now in this process.
    static int Live();
    // Resources of this device alive now.
    size_t LiveResources() const { return m_live.size(); }
    // Resources created so far.
    uint64_t CreatedResources() const { return m_nextId - 1; }

    // The next Present, Reset or TestCooperativeLevel reports D3DERR_DEVICELOST.
    void LoseDevice() { m_loseNext = true; }
    // The n-th call (1 = the next) of the named method fails with hr; the call does nothing else.
    void FailCall(const std::string& method, int nth, HRESULT hr);
    // A lock with D3DLOCK_DONOTWAIT reports D3DERR_WASSTILLDRAWING while set.
    void SetStillDrawing(bool stillDrawing) { m_stillDrawing = stillDrawing; }

    // --- The device ---
    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT GetDirect3D(IDirect3D9** d3d) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override;
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters, IDirect3DSwapChain9** swapChain) override;
    HRESULT GetSwapChain(UINT index, IDirect3DSwapChain9** swapChain) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND window, const void* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, void* sharedHandle) override;
    HRESULT CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DVolumeTexture9** texture, void* sharedHandle) override;
    HRESULT CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture, void* sharedHandle) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               void* sharedHandle) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** buffer,
                              void* sharedHandle) override;
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                               DWORD quality, BOOL lockable, IDirect3DSurface9** surface, void* sharedHandle) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                      DWORD quality, BOOL discard, IDirect3DSurface9** surface,
                                      void* sharedHandle) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, void* sharedHandle) override;
    HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                          const POINT* destPoint) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) override;
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override;
    HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* renderTarget) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** renderTarget) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* depthStencil) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** depthStencil) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT GetMaterial(D3DMATERIAL9* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount,
                                 UINT startIndex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT primitiveCount,
                                   const void* indices, D3DFORMAT indexFormat, const void* vertices,
                                   UINT stride) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* indices) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** indices) override;

    // For the device's own objects.
    void Register(RecordedObject* object);
    void Unregister(RecordedObject* object);
    // Records a call of a resource's method; returns the injected failure or S_OK.
    HRESULT Enter(const char* method, std::vector<double> args);
    HRESULT Leave(HRESULT hr);
    bool StillDrawing() const { return m_stillDrawing; }

private:
    RecordingDevice(const RecordingConfig& config, const D3DPRESENT_PARAMETERS* parameters, RecordingDirect3D* owner);
    ~RecordingDevice() override;
    friend class RecordingDirect3D;

    double Id(const IUnknown* object) const { return IdOf(object); }
    void Snapshot(DrawSnapshot& draw) const;
    void MakeBackBuffers();
    void DropOwnObjects();

    ULONG m_refs = 1;
    RecordingConfig m_config;
    RecordingDirect3D* m_owner;
    D3DPRESENT_PARAMETERS m_parameters{};
    bool m_countOnly = false;
    bool m_loseNext = false;
    bool m_stillDrawing = false;
    std::map<std::string, uint64_t> m_counts;
    std::map<std::string, std::vector<std::pair<uint64_t, HRESULT>>> m_faults;
    std::vector<RecordedCall> m_calls;
    std::vector<DrawSnapshot> m_draws;
    std::set<RecordedObject*> m_live;
    uint32_t m_nextId = 1;

    // State.
    std::map<DWORD, DWORD> m_renderStates;
    std::map<std::pair<DWORD, DWORD>, DWORD> m_samplerStates;
    std::map<std::pair<DWORD, DWORD>, DWORD> m_stageStates;
    std::map<DWORD, D3DMATRIX> m_transforms;
    std::map<DWORD, D3DLIGHT9> m_lights;
    std::set<DWORD> m_enabledLights;
    D3DMATERIAL9 m_material{};
    D3DVIEWPORT9 m_viewport{};
    // Bindings do not keep objects alive (objects keep the device alive); a
    // destroyed object is unbound.
    std::map<DWORD, IDirect3DBaseTexture9*> m_textures;
    IDirect3DVertexDeclaration9* m_declaration = nullptr;
    DWORD m_fvf = 0;
    struct Stream {
        IDirect3DVertexBuffer9* buffer = nullptr;
        UINT offset = 0;
        UINT stride = 0;
    };
    std::map<UINT, Stream> m_streams;
    IDirect3DIndexBuffer9* m_indices = nullptr;
    std::map<DWORD, IDirect3DSurface9*> m_renderTargets;
    IDirect3DSurface9* m_depthStencil = nullptr;
    // The device's own objects, made without a reference on it.
    ComPtr<IDirect3DSwapChain9> m_swapChain;
    ComPtr<IDirect3DSurface9> m_autoDepth;
    bool m_inScene = false;
};

// Makes Direct3DCreate9 hand out recording factories while it lives; each is
// made from the scope's config.
class ScopedRecordingDirect3D {
public:
    ScopedRecordingDirect3D();
    ~ScopedRecordingDirect3D();
    ScopedRecordingDirect3D(const ScopedRecordingDirect3D&) = delete;
    ScopedRecordingDirect3D& operator=(const ScopedRecordingDirect3D&) = delete;
    static RecordingConfig& Config();
    // The factory Direct3DCreate9 made last (no reference), null before.
    static RecordingDirect3D* Last();

private:
    Direct3DFactory m_previous;
};

} // namespace d3d
