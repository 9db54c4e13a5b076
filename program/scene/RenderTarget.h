#pragma once
// Something the engine renders into: a window through its own swap chain or
// an off-screen surface. A target renders its viewports in order, telling its
// listeners before and after, and lives in the render system's list, ordered
// by priority, from construction to destruction.
#include "platform/d3d/D3D9.h"

#include <cstdint>
#include <vector>

namespace dx {

class RenderTarget;
class Viewport;

class RenderTargetListener {
public:
    virtual void OnPreTargetUpdate(RenderTarget*) {}
    virtual void OnPostTargetUpdate(RenderTarget*) {}
    virtual void OnPreViewportUpdate(Viewport*) {}
    virtual void OnPostViewportUpdate(Viewport*) {}

protected:
    ~RenderTargetListener() = default;
};

class RenderTarget {
public:
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Renders the viewports; without force only when dirty.
    virtual void Update(bool force);
    // The target owns its viewports.
    virtual ~RenderTarget();
    virtual void CreateDeviceObjects() = 0;
    virtual void ReleaseDeviceObjects() = 0;
    virtual IDirect3DSurface9* GetRenderSurface() const { return m_pColorSurface; }

    // A new size drops the device objects; a new position alone keeps them.
    void SetRect(const RECT& rect);
    void SetMultisample(D3DMULTISAMPLE_TYPE type, DWORD quality);
    // Appended at the end; the viewport's target becomes this one.
    void AddViewport(Viewport* viewport);
    // Null is ignored.
    void RemoveViewport(Viewport* viewport);
    // A listener added twice is told twice.
    void AddListener(RenderTargetListener* listener) { m_Listeners.push_back(listener); }
    void NotifyPreUpdate();
    void NotifyPostUpdate();

    Viewport* GetFirstViewport() const { return m_pFirstViewport; }
    RenderTarget* GetNext() const { return m_pNext; }
    uint32_t GetPriority() const { return m_nPriority; }
    int32_t GetWidth() const { return m_nWidth; }
    int32_t GetHeight() const { return m_nHeight; }
    const RECT& GetRect() const { return m_Rect; }
    bool IsDirty() const { return m_bDirty; }
    void SetDirty(bool dirty) { m_bDirty = dirty; }
    D3DFORMAT GetColorFormat() const { return m_nColorFormat; }
    D3DFORMAT GetDepthStencilFormat() const { return m_nDepthFormat; }
    D3DMULTISAMPLE_TYPE GetMultisampleType() const { return m_nMultisampleType; }
    DWORD GetMultisampleQuality() const { return m_nMultisampleQuality; }
    IDirect3DSurface9* GetColorSurface() const { return m_pColorSurface; }
    IDirect3DSurface9* GetDepthStencilSurface() const { return m_pDepthSurface; }

    bool m_bActive = true;
    bool m_bAutoUpdate = false;
    uint32_t m_nStatistics[3] = {}; // faces, lines, batches of the last update

protected:
    // Linked into the render system's list, when there is one.
    explicit RenderTarget(uint32_t priority, int32_t width = 0, int32_t height = 0);
    // Releases and clears both surfaces; leaves the render system's current
    // target when it is this one.
    void ReleaseSurfaces();

    uint32_t m_nPriority;
    RenderTarget* m_pNext = nullptr;
    RenderTarget* m_pPrev = nullptr;
    Viewport* m_pFirstViewport = nullptr;
    Viewport* m_pLastViewport = nullptr;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    RECT m_Rect{0, 0, 0, 0};
    bool m_bDirty = true;
    D3DFORMAT m_nColorFormat = D3DFMT_UNKNOWN;
    D3DFORMAT m_nDepthFormat = D3DFMT_UNKNOWN;
    D3DMULTISAMPLE_TYPE m_nMultisampleType = D3DMULTISAMPLE_NONE;
    DWORD m_nMultisampleQuality = 0;
    IDirect3DSurface9* m_pColorSurface = nullptr; // one reference
    IDirect3DSurface9* m_pDepthSurface = nullptr; // one reference
    std::vector<RenderTargetListener*> m_Listeners;

private:
    friend class RenderSystem;
    void Unlink();
};

} // namespace dx
