/*
 * Answers Direct3D 9 calls through OpenGL, keeping two records: the state as the interface holds
 * it, and what GL was last given. Dirty flags, the bits in m_stateGroups and the cached bindings
 * tie the two together, so that a draw need send only what differs. PrepareDraw gathers what a
 * draw needs, with helpers for the framebuffer, render states, samplers, program, uniforms and
 * vertex streams. Code that changes GL behind this record has to say so, as ScissorOff,
 * ForgetBindings and InvalidateFramebuffer do. GL calls act on the current context, so MakeCurrent
 * comes before them.
 */
#pragma once
// The drawing device itself. Private to the device's sources.
#include "platform/d3d/GLObjects.h"

#include <cstring>

namespace d3d::gl {

// GL state groups that render states feed.
enum StateGroup : uint32_t {
    // Each group is one bit, so several pending groups fit into one mask: depth and blend together
    // are 1 | 4 = 5.
    kDepthState = 1,
    kRasterState = 2,
    kBlendState = 4,
    kStencilState = 8,
    kScissorState = 16,
    kBiasState = 32,
    kMaskState = 64,
    kBlendEnableState = 128,
    // The sum of the eight bits above (1 + 2 + 4 + ... + 128). A ninth group would be 256 and
    // needs this raised to 511, or it would be left out of the first full update.
    kAllStates = 255,
};

// A vertex layout as GL sees it: the attribute formats of a declaration.
struct VertexLayout {
    // The attribute formats stay with this object, while buffers, offsets and strides can change
    // from draw to draw and are tracked in bound.
    GLName vertexArray;
    bool transformed = false, hasNormal = false, hasColour0 = false, hasColour1 = false, hasPointSize = false;
    uint8_t coordSize[kStages] = {};
    // Streams 0 and 2 give 1 | 4 = 5.
    uint32_t streams = 0; // bit per stream read
    // What the vertex array was last given: GL revalidates on every change.
    struct Binding {
        GLuint buffer = 0;
        GLintptr offset = 0;
        GLsizei stride = 0;
        // Compares all three fields, so a new offset or stride in the same buffer counts as a
        // change too.
        bool operator==(const Binding&) const = default;
    };
    // Indexed by stream number, with as many entries as Device::m_streams; the two sizes have to
    // stay equal. Buffer name 0 means no buffer.
    std::array<Binding, 16> bound{};
    GLuint boundIndices = 0;
};

// Float render states are stored by their bits.
inline DWORD FloatBits(float f)
{
    // Copying the bytes avoids the undefined behaviour of reading a float through a DWORD pointer.
    // 1.0f becomes 0x3F800000.
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}
inline float BitsFloat(DWORD d)
{
    // The inverse of FloatBits: 0x3F800000 gives 1.0f again, where a plain conversion of the
    // number would give 1065353216.0f.
    float f;
    std::memcpy(&f, &d, 4);
    return f;
}

// Lives by its reference count: the destructor is private, so outside code can neither delete a
// device nor put one on the stack, and has to use Release.
class Device final : public IDirect3DDevice9, public GLDeviceControl {
public:
    // Takes over the context, which then lives as long as the device. The owner comes as a plain
    // pointer.
    Device(Direct3D* owner, std::unique_ptr<GLContext> context, const D3DPRESENT_PARAMETERS& parameters,
           HWND focusWindow, DWORD behaviorFlags);

    // The count starts at 1, which is the creator's reference. It is a plain integer, not an
    // atomic one, so calls from several threads need a lock outside.
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;

    // Leaves only a request: m_lost does not change here, and no GL object is touched.
    void LoseDevice() override { m_loseNext = true; }
    size_t ProgramCount() const override { return m_programs.Size(); }

    HRESULT TestCooperativeLevel() override;
    // A fixed 512 * 1048576 = 536870912 bytes. It neither asks GL nor shrinks as textures are
    // created, so a caller cannot use it to measure what is left.
    UINT GetAvailableTextureMem() override { return 512u << 20; }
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
    HRESULT DrawPrimitives(const D3DDRAWRUN* runs, UINT count) override;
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

    // For the device's objects.
    void MakeCurrent() { m_context->MakeCurrent(); }
    // Keeps a plain pointer and takes no reference, so a resource has to be unregistered before it
    // is destroyed. Registering the same one twice leaves a single entry.
    void Register(ResourceBase* r) { m_live.insert(r); }
    void Unregister(ResourceBase* r);
    // Lends the pointer without adding a reference; the caller must not release it.
    Direct3D* Owner() const { return m_owner; }
    // Scratch framebuffers for reading and copying surfaces.
    GLuint ReadFramebuffer() const { return m_readFbo.name; }
    GLuint CopyFramebuffer() const { return m_copyFbo.name; }
    HRESULT PresentChain(SwapChain* chain, HWND window);
    // Before a copy between framebuffers: the scissor test clips copies too.
    void ScissorOff()
    {
        // This changes GL but not m_rs, so the program's own scissor setting is kept. Marking the
        // group below makes the next update of render states send that setting again; without the
        // mark, later draws would go on unclipped.
        glDisable(GL_SCISSOR_TEST);
        m_stateGroups |= kScissorState;
    }
    // A GL buffer went away: its name may come back for another, so no
    // vertex array may count on what it was last given.
    void ForgetBindings()
    {
        // Every cached layout is visited, not just the current one, since any of their vertex
        // arrays may have been given the buffer that went away.
        for (auto& [key, layout] : m_layouts) {
            // The empty binding has buffer name 0, so a real buffer differs from it and is bound
            // anew, even if GL hands out the old name again.
            layout.bound.fill({});
            // Not 0 here: 0 would pass for a vertex array known to have no index buffer, while its
            // real state is now in doubt.
            layout.boundIndices = ~0u;
        }
    }
    // Drawing or copying changed the bound framebuffer's attachments.
    void InvalidateFramebuffer() { m_framebufferDirty = true; }

private:
    // Private, so that a device ends through its own members and not by a delete from outside.
    ~Device() override;
    void SetDefaults();
    void MakeImplicitObjects();
    void DropImplicitObjects();
    // Everything a draw needs; false when it cannot draw.
    bool PrepareDraw(D3DPRIMITIVETYPE type, GLuint userVertices = 0, UINT userStride = 0, GLuint userIndices = 0);
    bool BindFramebuffer();
    void ApplyRenderStates();
    void ApplySamplers();
    const ProgramStages* ChooseProgram();
    void UploadUniforms(Program* p);
    VertexLayout* LayoutFor(const std::vector<D3DVERTEXELEMENT9>& elements);
    const std::vector<D3DVERTEXELEMENT9>* CurrentElements();
    void BindStreams(VertexLayout* layout, GLuint userVertices, UINT userStride, GLuint userIndices);
    HRESULT ClearRect(const RECT& r, DWORD flags, D3DCOLOR color, float z, DWORD stencil);
    Surface* Own(IDirect3DSurface9* s) const;
    // A GL copy of a surface: the surface itself when it is GL, else a texture with its pixels.
    bool AttachForCopy(Surface* s, GLuint framebuffer, GLName& temporary, bool upload);
    void MarkRenderState(DWORD state);
    HRESULT DrawUser(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride, const void* indices,
                     D3DFORMAT indexFormat, UINT minIndex, UINT vertexCount);

    ULONG m_refs = 1;
    Direct3D* m_owner;
    // Declared before the GL names and the program cache. Members are destroyed in reverse order,
    // so those go while the context still exists; moving this below them would turn that round.
    std::unique_ptr<GLContext> m_context;
    D3DPRESENT_PARAMETERS m_parameters{};
    HWND m_focusWindow;
    DWORD m_behaviorFlags;
    // m_loseNext is the request and m_lost the state itself. Kept apart, they let the device work
    // on normally between LoseDevice and the call that reports the loss.
    bool m_loseNext = false, m_lost = false, m_inScene = false;
    // Stands before m_swapChain and m_autoDepth, so it is destroyed after them: a resource that
    // unregisters while they are released still finds the set.
    std::set<ResourceBase*> m_live;

    GLName m_readFbo, m_copyFbo, m_drawFbo, m_userVertices, m_userIndices, m_pipeline;
    ProgramCache m_programs;
    // Kept from present to present: a frame's plain copy and its pixels.
    GLName m_presentCopy;
    GLsizei m_presentWidth = 0, m_presentHeight = 0;
    std::vector<uint8_t> m_presentPixels;

    // State as the interface holds it.
    std::array<DWORD, D3DRS_COUNT> m_rs{};
    // Stage first, then state: m_samp[2][type] is a sampler state of stage 2. m_tss is laid out
    // the same way.
    std::array<std::array<DWORD, D3DSAMP_COUNT>, kStages> m_samp{};
    std::array<std::array<DWORD, D3DTSS_COUNT>, kStages> m_tss{};
    // A map because the keys are sparse: view is 2 and projection 3, but the world matrices start
    // at 256.
    std::map<DWORD, D3DMATRIX> m_transforms;
    // The program chooses light indices freely, so they may be large or have gaps, which an array
    // could not hold.
    std::map<DWORD, D3DLIGHT9> m_lights;
    // Apart from m_lights, so switching a light off need not drop its description. The set is
    // sorted, so walking it yields ascending indices.
    std::set<DWORD> m_enabledLights;
    D3DMATERIAL9 m_material{};
    D3DVIEWPORT9 m_viewport{};
    RECT m_scissor{};
    // Plain pointers, here and for the declaration, streams, indices and render targets below:
    // unlike the ComPtr members they count no references themselves, so code that assigns them has
    // to do any counting.
    std::array<IDirect3DBaseTexture9*, kStages> m_textures{};
    std::array<TextureStore*, kStages> m_stores{};
    Declaration* m_declaration = nullptr;
    DWORD m_fvf = 0;
    struct Stream {
        VertexBuffer* buffer = nullptr;
        UINT offset = 0, stride = 0;
    };
    std::array<Stream, 16> m_streams{};
    IndexBuffer* m_indices = nullptr;
    std::array<Surface*, 4> m_renderTargets{};
    Surface* m_depthStencil = nullptr;
    // The ComPtr holds a reference of the device's own on the implicit swap chain, as the next one
    // does on the automatic depth surface.
    ComPtr<SwapChain> m_swapChain;
    ComPtr<Surface> m_autoDepth;

    // What GL was last given.
    bool m_framebufferDirty = true, m_programDirty = true, m_viewportDirty = true;
    // All bits start set, because a new context holds GL's defaults and not the values kept above.
    // ScissorOff adds its bit to the same mask later.
    uint32_t m_stateGroups = kAllStates, m_samplersDirty = 0xFF;
    std::array<uint64_t, kGroups> m_versions{};
    std::array<GLName, kStages> m_samplers;
    std::array<GLuint, kStages> m_boundTextures{};
    const ProgramStages* m_program = nullptr;
    GLuint m_boundVertexStage = 0, m_boundFragmentStage = 0;
    ProgramKey m_key{};
    // Entries of a std::map stay in place when others are added, so the pointers from LayoutFor
    // and m_layout remain valid as the cache grows. Erasing an entry would leave them dangling.
    std::map<std::string, VertexLayout> m_layouts;
    // The same holds here: pointers to these element lists survive new entries, which a container
    // that moves its elements would not allow.
    std::map<DWORD, std::vector<D3DVERTEXELEMENT9>> m_fvfElements;
    VertexLayout* m_layout = nullptr;
    bool m_points = false;
    const std::vector<D3DVERTEXELEMENT9>* m_elements = nullptr;
    GLuint m_boundVertexArray = 0;
    // Scratch of DrawPrimitives: the first vertex and the count of each GL draw.
    std::vector<GLint> m_runFirsts;
    // Runs parallel to m_runFirsts: entry i of both describes one draw, so they have to be filled
    // together and keep equal length. As members they keep their capacity from call to call.
    std::vector<GLsizei> m_runCounts;
    // A depth bias of 1 moves the depth by this many of GL's smallest steps.
    static constexpr float kDepthBiasScale = 16777216.0f;
};

} // namespace d3d::gl
