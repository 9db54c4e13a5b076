/*
 * Turns a fractional rectangle into pixels of a render target and links the viewport into its
 * camera's list. The camera's m_pFirstViewport heads a doubly linked list that SetCamera and
 * LeaveCamera maintain. SetRelativeRect only stores fractions; UpdateDimensions must follow for
 * the pixel values to change.
 */
#include "program/scene/Viewport.h"

#include "program/scene/Camera.h"
#include "program/scene/RenderTarget.h"

namespace dx {

namespace {

ViewportResizeHooks* g_pResizeHooks = nullptr;

} // namespace

void SetViewportResizeHooks(ViewportResizeHooks* hooks)
{
    g_pResizeHooks = hooks;
}

Viewport::Viewport(Camera* camera)
{
    SetCamera(camera);
}

Viewport::~Viewport()
{
    // Both lists hold plain pointers to this viewport, so it has to leave them before it is gone.
    if (m_pRenderTarget) m_pRenderTarget->RemoveViewport(this);
    LeaveCamera();
}

void Viewport::LeaveCamera()
{
    if (!m_pCamera) return;
    // With no predecessor this viewport is the head, so the camera's own pointer must move on.
    if (m_pPrevInCamera)
        m_pPrevInCamera->m_pNextInCamera = m_pNextInCamera;
    else
        m_pCamera->m_pFirstViewport = m_pNextInCamera;
    if (m_pNextInCamera) m_pNextInCamera->m_pPrevInCamera = m_pPrevInCamera;
    m_pNextInCamera = m_pPrevInCamera = nullptr;
    m_pCamera = nullptr;
}

void Viewport::SetCamera(Camera* camera)
{
    // Setting the same camera again keeps the viewport's place in the list; a new camera gets it
    // at the front.
    if (camera == m_pCamera) return;
    LeaveCamera();
    m_pCamera = camera;
    if (!camera) return;
    m_pNextInCamera = camera->m_pFirstViewport;
    if (m_pNextInCamera) m_pNextInCamera->m_pPrevInCamera = this;
    camera->m_pFirstViewport = this;
}

void Viewport::SetRelativeRect(float left, float top, float width, float height)
{
    m_fRelLeft = left;
    m_fRelTop = top;
    m_fRelWidth = width;
    m_fRelHeight = height;
}

void Viewport::UpdateDimensions()
{
    if (!m_pRenderTarget) return;
    const float w = float(m_pRenderTarget->GetWidth());
    const float h = float(m_pRenderTarget->GetHeight());
    m_nLeft = int32_t(w * m_fRelLeft);
    m_nTop = int32_t(h * m_fRelTop);
    m_nWidth = int32_t(w * m_fRelWidth);
    // At least one pixel each way keeps the divisions below from dividing by zero.
    if (m_nWidth < 1) m_nWidth = 1;
    m_nHeight = int32_t(h * m_fRelHeight);
    if (m_nHeight < 1) m_nHeight = 1;
    m_fAspect = float(m_nWidth) / float(m_nHeight);
    // The shorter side gets scale 1 and the longer one the ratio: 400 by 600 gives an aspect of
    // 0.667, scale X 1 and scale Y 1.5.
    if (m_nWidth > m_nHeight) {
        m_fScaleX = m_fAspect;
        m_fScaleY = 1.0f;
    } else {
        m_fScaleX = 1.0f;
        m_fScaleY = float(m_nHeight) / float(m_nWidth);
    }
    if (g_pResizeHooks) {
        g_pResizeHooks->ForgetCurrentViewport(*this);
        g_pResizeHooks->DetachViewportFromOverlays(*this);
    }
}

RenderTarget* Viewport::OnCameraChanged()
{
    if (m_pRenderTarget) m_pRenderTarget->SetDirty(true);
    return m_pRenderTarget;
}

void Viewport::Update()
{
    if (m_pCamera) m_pCamera->RenderScene(*this);
}

} // namespace dx
