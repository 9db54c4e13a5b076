/*
 * Keeps the render system's list of targets sorted by priority and draws a target by walking its
 * own list of viewports. A target links itself in on construction and out on destruction. Both
 * lists are doubly linked through fields of their members, so linking allocates nothing. A change
 * of size or multisampling drops the device objects, and an update that finds no surface leaves
 * the target dirty for another try.
 */
#include "program/scene/RenderTarget.h"

#include "program/scene/RenderSystem.h"
#include "program/scene/Viewport.h"

namespace dx {

RenderTarget::RenderTarget(uint32_t priority, int32_t width, int32_t height)
    : m_nPriority(priority), m_nWidth(width), m_nHeight(height)
{
    RenderSystem* rs = g_pRenderSystem;
    if (!rs) return;
    // After every target of equal or lower priority.
    RenderTarget* prev = nullptr;
    // Passing over equal priorities keeps such targets in order of creation: with 0 and 1000 in
    // the list, a new 1000 goes last and a new 500 between them.
    RenderTarget* next = rs->m_pFirstTarget;
    while (next && next->m_nPriority <= priority) {
        prev = next;
        next = next->m_pNext;
    }
    m_pPrev = prev;
    m_pNext = next;
    if (prev)
        prev->m_pNext = this;
    else
        rs->m_pFirstTarget = this;
    if (next) next->m_pPrev = this;
    ++rs->m_nTargetCount;
}

RenderTarget::~RenderTarget()
{
    // RemoveViewport moves the head on, which ends the loop, and clears the viewport's target
    // before its destructor runs.
    while (Viewport* v = m_pFirstViewport) {
        RemoveViewport(v);
        delete v;
    }
    Unlink();
    if (m_pDepthSurface) m_pDepthSurface->Release();
    if (m_pColorSurface) m_pColorSurface->Release();
}

void RenderTarget::Unlink()
{
    RenderSystem* rs = g_pRenderSystem;
    if (!rs) return;
    if (rs->m_pCurrentTarget == this) rs->m_pCurrentTarget = nullptr;
    // A target built while there was no render system has no predecessor and is not the head;
    // going on would overwrite the head with null and lower the count.
    if (!m_pPrev && rs->m_pFirstTarget != this) return; // never linked
    if (m_pPrev)
        m_pPrev->m_pNext = m_pNext;
    else
        rs->m_pFirstTarget = m_pNext;
    if (m_pNext) m_pNext->m_pPrev = m_pPrev;
    m_pNext = m_pPrev = nullptr;
    --rs->m_nTargetCount;
}

void RenderTarget::ReleaseSurfaces()
{
    if (m_pDepthSurface) m_pDepthSurface->Release();
    m_pDepthSurface = nullptr;
    if (m_pColorSurface) m_pColorSurface->Release();
    m_pColorSurface = nullptr;
    if (g_pRenderSystem && g_pRenderSystem->m_pCurrentTarget == this) g_pRenderSystem->m_pCurrentTarget = nullptr;
}

void RenderTarget::Update(bool force)
{
    if (!m_bDirty && !force) return;
    if (g_pRenderSystem) {
        g_pRenderSystem->SetRenderTarget(this);
        // Without surfaces (the device is lost) nothing is drawn; the target stays dirty.
        if (!GetRenderSurface()) return;
    }
    // Counted afresh for this update; one that returned above keeps the totals of the last update
    // drawn.
    m_nStatistics[0] = m_nStatistics[1] = m_nStatistics[2] = 0;
    for (Viewport* v = m_pFirstViewport; v; v = v->GetNextInTarget()) {
        v->UpdateDimensions();
        for (RenderTargetListener* l : m_Listeners) l->OnPreViewportUpdate(v);
        v->Update();
        for (int i = 0; i < 3; ++i) m_nStatistics[i] += v->m_nStatistics[i];
        for (RenderTargetListener* l : m_Listeners) l->OnPostViewportUpdate(v);
    }
    m_bDirty = false;
}

void RenderTarget::SetRect(const RECT& rect)
{
    m_Rect = rect;
    // Only the size decides: moving a target from 0..800 to 100..900 keeps its width of 800 and,
    // if the height is also unchanged, its surfaces.
    const int32_t w = rect.right - rect.left;
    const int32_t h = rect.bottom - rect.top;
    if (w == m_nWidth && h == m_nHeight) return;
    m_nWidth = w;
    m_nHeight = h;
    ReleaseDeviceObjects();
}

void RenderTarget::SetMultisample(D3DMULTISAMPLE_TYPE type, DWORD quality)
{
    if (type == m_nMultisampleType && quality == m_nMultisampleQuality) return;
    ReleaseDeviceObjects();
    m_nMultisampleType = type;
    m_nMultisampleQuality = quality;
}

void RenderTarget::NotifyPreUpdate()
{
    for (RenderTargetListener* l : m_Listeners) l->OnPreTargetUpdate(this);
}

void RenderTarget::NotifyPostUpdate()
{
    for (RenderTargetListener* l : m_Listeners) l->OnPostTargetUpdate(this);
}

void RenderTarget::AddViewport(Viewport* viewport)
{
    viewport->m_pRenderTarget = this;
    viewport->m_pPrevInTarget = m_pLastViewport;
    viewport->m_pNextInTarget = nullptr;
    if (m_pLastViewport)
        m_pLastViewport->m_pNextInTarget = viewport;
    else
        m_pFirstViewport = viewport;
    m_pLastViewport = viewport;
}

void RenderTarget::RemoveViewport(Viewport* viewport)
{
    if (!viewport) return;
    // A viewport without neighbours may not be in this list at all, so an end moves only when it
    // points to that viewport.
    if (viewport->m_pPrevInTarget)
        viewport->m_pPrevInTarget->m_pNextInTarget = viewport->m_pNextInTarget;
    else if (m_pFirstViewport == viewport)
        m_pFirstViewport = viewport->m_pNextInTarget;
    if (viewport->m_pNextInTarget)
        viewport->m_pNextInTarget->m_pPrevInTarget = viewport->m_pPrevInTarget;
    else if (m_pLastViewport == viewport)
        m_pLastViewport = viewport->m_pPrevInTarget;
    viewport->m_pNextInTarget = viewport->m_pPrevInTarget = nullptr;
    viewport->m_pRenderTarget = nullptr;
}

} // namespace dx
