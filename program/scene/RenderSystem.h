#pragma once
// The engine's one wrapper of the 3D device. It remembers every state,
// texture, stream, declaration and transform it has sent so that a value the
// device already has is never sent again, and it keeps the render targets,
// the current target and viewport and the statistics of the scene.
#include "platform/d3d/D3D9.h"
#include "platform/d3d/D3DXMath.h"
#include "platform/util/HashMap.h"
#include "program/scene/VertexDeclaration.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace dx {

class Light;
class RenderQueueClearer;
class RenderTarget;
class Resource;
class TextureUnitState;
class Viewport;

// What a pass gives the device as its material.
struct PassMaterial {
    D3DMATERIAL9 m_Material{};
    bool m_bSpecular = false;
    DWORD m_nDiffuseSource = D3DMCS_MATERIAL;  // D3DMATERIALCOLORSOURCE
    DWORD m_nAmbientSource = D3DMCS_MATERIAL;  // D3DMATERIALCOLORSOURCE
    DWORD m_nSpecularSource = D3DMCS_MATERIAL; // D3DMATERIALCOLORSOURCE
    DWORD m_nEmissiveSource = D3DMCS_MATERIAL; // D3DMATERIALCOLORSOURCE
};

struct FogParameters {
    DWORD m_nMode = 0; // D3DFOGMODE, 0 for none
    D3DCOLOR m_nColor = 0;
    float m_fStart = 0.0f, m_fEnd = 1.0f, m_fDensity = 1.0f;
};

struct PointParameters {
    bool m_bSprites = false;
    bool m_bScaling = false;
    float m_fSize = 1.0f, m_fMinSize = 1.0f, m_fMaxSize = 64.0f; // a maximum of 0: the device's
    float m_fScaleA = 0.0f, m_fScaleB = 1.0f, m_fScaleC = 0.0f;
};

// Everything one draw needs.
struct RenderOperation {
    D3DPRIMITIVETYPE m_nPrimitiveType = D3DPT_TRIANGLELIST;
    DWORD m_nCullMode = 1; // D3DCULL_NONE
    IDirect3DIndexBuffer9* m_pIndexBuffer = nullptr;
    uint32_t m_nStartIndex = 0;
    uint32_t m_nIndexCount = 0;
    uint32_t m_nMinVertexIndex = 0;
    VertexDeclaration* m_pVertexDeclaration = nullptr;
    int32_t m_nStartVertex = 0; // the base vertex of indexed drawing
    uint32_t m_nVertexCount = 0;
    int32_t m_nLastStream = -1; // -1 for none
    IDirect3DVertexBuffer9* m_pVertexBuffers[16] = {};
    uint32_t m_nStrides[16] = {};
    uint32_t m_nBlendMatrixCount = 0;
    uint32_t m_nWorldMatrixCount = 0; // read by the scene manager
    bool m_bIndexedVertexBlending = false;
};

// One of several draws over the same vertex state, none indexed.
struct RenderRun {
    D3DPRIMITIVETYPE type;
    uint32_t startVertex;
    uint32_t vertexCount;
};

class RenderSystem {
public:
    static constexpr int kWorld = 0, kView = 1, kProjection = 2, kWorldView = 3, kWorldViewProjection = 5,
                         kWorldToScreen = 6, kTexture0 = 8;
    static constexpr uint32_t kMaxStreams = 16;
    static constexpr uint32_t kMaxTextureUnits = 8;

    RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;
    ~RenderSystem();

    void UpdateAllRenderTargets();
    void SetRenderTarget(RenderTarget* target);
    void SetViewport(Viewport* viewport);
    void Clear(DWORD flags, D3DCOLOR colour, float z, DWORD stencil);
    void BeginScene();
    void EndScene();
    void MarkDeviceLost() { m_bDeviceLost = true; }
    void ResetDevice(D3DPRESENT_PARAMETERS& parameters);
    void ResetStateCache();

    void SetWorldMatrix(uint32_t n, const D3DXMATRIX& matrix);
    void SetViewMatrix(const D3DXMATRIX& matrix);
    void SetProjectionMatrix(const D3DXMATRIX& matrix);
    void SetTextureMatrix(uint32_t unit, const D3DXMATRIX& matrix);
    void UpdateWorldViewProjection();
    void UpdateWorldToScreen();
    // The current viewport's rectangle in pixels.
    void GetViewportRect(float& left, float& top, float& right, float& bottom) const
    {
        left = m_fViewportLeft, top = m_fViewportTop, right = m_fViewportRight, bottom = m_fViewportBottom;
    }

    void SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    void SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
    void SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    void SetMaterial(const PassMaterial& material);
    void SetPointParameters(const PointParameters& points);
    void SetFog(const FogParameters& fog);
    void SetAlphaTest(DWORD function, DWORD reference);
    void SetBlending(DWORD source, DWORD destination);
    void SetSeparateAlphaBlending(DWORD source, DWORD destination);
    void SetDepthBias(float bias, float slopeScaledBias);
    void SetLights(Light* const* lights, uint32_t listLength, uint32_t count);

    void SetTexture(DWORD unit, IDirect3DBaseTexture9* texture);
    void DisableTextureUnit(DWORD unit) { SetTexture(unit, nullptr); }
    void DisableTextureUnitsFrom(DWORD unit);
    void SetTextureFiltering(DWORD unit, DWORD minification, DWORD magnification, DWORD mip);
    void SetColorOperation(DWORD unit, DWORD op, DWORD arg1, DWORD arg2, DWORD arg0, D3DCOLOR factor);
    void SetAlphaOperation(DWORD unit, DWORD op, DWORD arg1, DWORD arg2, DWORD arg0, D3DCOLOR factor);
    void SetTextureUnit(DWORD unit, const TextureUnitState& state);

    void SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t stride);
    void ClearStreamSources(uint32_t firstStream);
    void SetVertexDeclaration(const VertexDeclaration* declaration);
    void Render(const RenderOperation& op, bool applyVertexState);
    // The runs over op's vertex state, handed to the device in one call: one batch.
    void RenderRuns(const RenderOperation& op, const RenderRun* runs, size_t count, bool applyVertexState);

    // The list of live resources, newest first (linked in by the resources).
    Resource* GetFirstResource() const;
    RenderTarget* GetFirstRenderTarget() const { return m_pFirstTarget; }
    int32_t GetRenderTargetCount() const { return m_nTargetCount; }
    RenderTarget* GetCurrentRenderTarget() const { return m_pCurrentTarget; }
    Viewport* GetCurrentViewport() const { return m_pCurrentViewport; }
    // A viewport that changed size is set again on its next use.
    void ForgetViewport(const Viewport* viewport);
    bool IsDeviceLost() const { return m_bDeviceLost; }
    // Not owned; ResetDevice empties it first.
    void SetRenderQueue(RenderQueueClearer* queue) { m_pRenderQueue = queue; }

    const D3DXMATRIX& GetMatrix(int index) const { return m_pMatrices[index]; }
    uint32_t GetMatrixFlags() const { return m_nMatrixFlags; }
    size_t GetCachedStateCount() const { return m_StateCache.Size(); }
    uint64_t GetStateCacheBuckets() const { return m_StateCache.BucketCount(); }
    size_t GetCachedDeclarationCount() const { return m_DeclarationCache.Size(); }

    bool m_bWBufferEnabled = false;
    bool m_bSpecularAllowed = false;
    uint32_t m_nFaces = 0, m_nLines = 0, m_nBatches = 0;

private:
    friend class RenderTarget;

    struct StateKeyHash {
        uint64_t operator()(uint32_t key) const noexcept { return static_cast<uint32_t>(key * 2654435767u); }
    };
    struct DeclarationHash {
        uint64_t operator()(const VertexDeclaration& d) const noexcept { return static_cast<uint32_t>(d.GetHash()); }
    };
    using StateCache = util::HashMap<uint32_t, uint32_t, StateKeyHash>;
    using DeclarationCache = util::HashMap<VertexDeclaration, IDirect3DVertexDeclaration9*, DeclarationHash>;

    struct AlignedFree {
        void operator()(D3DXMATRIX* p) const noexcept;
    };

    // Of count vertices; added to the statistics.
    uint32_t CountPrimitives(D3DPRIMITIVETYPE type, uint32_t count);
    void ApplyVertexState(const RenderOperation& op);
    // True when the cache took a new value and the device must be told.
    bool CacheState(uint32_t key, uint32_t value);
    void SetTransform(int index, uint32_t derivedFlags, D3DTRANSFORMSTATETYPE state, const D3DXMATRIX& matrix);
    void SetOperation(DWORD unit, const DWORD* states, DWORD op, DWORD arg1, DWORD arg2, DWORD arg0, D3DCOLOR factor);
    void ReleaseDeclarations();
    uint32_t MaxStreams() const;
    uint32_t MaxTextureUnits() const;

    bool m_bDeviceLost = false;
    int32_t m_nTargetCount = 0;
    RenderTarget* m_pFirstTarget = nullptr;
    StateCache m_StateCache{100};
    RenderTarget* m_pCurrentTarget = nullptr;
    Viewport* m_pCurrentViewport = nullptr;
    IDirect3DVertexBuffer9* m_pStreams[kMaxStreams] = {};
    uint32_t m_nStreamStrides[kMaxStreams] = {};
    IDirect3DIndexBuffer9* m_pIndexBuffer = nullptr;
    DeclarationCache m_DeclarationCache;
    IDirect3DVertexDeclaration9* m_pDeclaration = nullptr;
    uint32_t m_nEnabledLights = 0;
    IDirect3DBaseTexture9* m_pTextures[kMaxTextureUnits] = {};
    uint32_t m_nMatrixFlags = 0;
    std::unique_ptr<D3DXMATRIX[], AlignedFree> m_pMatrices;
    float m_fViewportLeft = 0, m_fViewportTop = 0, m_fViewportRight = 0, m_fViewportBottom = 0;
    RenderQueueClearer* m_pRenderQueue = nullptr;
    std::vector<D3DDRAWRUN> m_Runs; // scratch of RenderRuns
};

} // namespace dx

extern dx::RenderSystem* g_pRenderSystem;
