#pragma once
// A rectangle of a render target through which one camera is shown.
#include <cstdint>

namespace dx {

class Camera;
class RenderTarget;
class Viewport;

// What else must forget a viewport whose size changed: the render system's
// current device viewport and the overlays laid out for it.
class ViewportResizeHooks {
public:
    virtual ~ViewportResizeHooks() = default;
    virtual void ForgetCurrentViewport(Viewport& viewport) = 0;
    virtual void DetachViewportFromOverlays(Viewport& viewport) = 0;
};
// Not owned; null for none.
void SetViewportResizeHooks(ViewportResizeHooks* hooks);

class Viewport {
public:
    explicit Viewport(Camera* camera = nullptr);
    Viewport(const Viewport&) = delete;
    Viewport& operator=(const Viewport&) = delete;
    virtual ~Viewport();

    // Marks the render target for an update; returns it.
    virtual RenderTarget* OnCameraChanged();
    // Renders through the camera, when there is one.
    virtual void Update();

    void SetCamera(Camera* camera);
    void UpdateDimensions();
    // Fractions of the target's size.
    void SetRelativeRect(float left, float top, float width, float height);

    Camera* GetCamera() const { return m_pCamera; }
    RenderTarget* GetRenderTarget() const { return m_pRenderTarget; }
    Viewport* GetNextInTarget() const { return m_pNextInTarget; }
    int32_t GetLeft() const { return m_nLeft; }
    int32_t GetTop() const { return m_nTop; }
    int32_t GetWidth() const { return m_nWidth; }
    int32_t GetHeight() const { return m_nHeight; }
    float GetAspectRatio() const { return m_fAspect; }
    float GetScaleX() const { return m_fScaleX; }
    float GetScaleY() const { return m_fScaleY; }

    uint32_t m_nBackground = 0; // ARGB
    bool m_bShowOverlays = true;
    bool m_bShowSky = true;
    bool m_bClearEveryFrame = true;
    uint32_t m_nClearBuffers = 3; // target and depth buffer
    uint32_t m_nStatistics[3] = {};

private:
    friend class Camera;
    friend class RenderTarget;

    void LeaveCamera();

    RenderTarget* m_pRenderTarget = nullptr;
    Viewport* m_pNextInTarget = nullptr;
    Viewport* m_pPrevInTarget = nullptr;
    Camera* m_pCamera = nullptr;
    Viewport* m_pNextInCamera = nullptr;
    Viewport* m_pPrevInCamera = nullptr;
    float m_fRelLeft = 0.0f, m_fRelTop = 0.0f, m_fRelWidth = 1.0f, m_fRelHeight = 1.0f;
    int32_t m_nLeft = 0, m_nTop = 0, m_nWidth = 0, m_nHeight = 0;
    float m_fAspect = 0.0f;
    float m_fScaleX = 0.0f, m_fScaleY = 0.0f;
};

} // namespace dx
