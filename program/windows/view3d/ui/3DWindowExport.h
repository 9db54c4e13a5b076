/*
 * Declares the adapter that lets export and off-screen printing work against the VideoExportScene
 * interface instead of the window class itself.
 */
#pragma once
// The 3D window as the video export and the off-screen print see it.
#include "program/windows/view3d/VideoExport.h"

class C3DWindow;

class C3DWindowExportScene final : public VideoExportScene {
public:
    explicit C3DWindowExportScene(C3DWindow& window) : m_window(window) {}

    dx::SceneManager* GetSceneManager() override;
    dx::RenderTargetListener* GetRenderTargetListener() override;
    COpenGLOptions& GetOptions() override;
    bool IsStatusTextShown() const override;
    void SetAnimTime(double t) override;
    void BeginAnimTime() override;
    void EndAnimTime() override;
    D3DFORMAT GetDisplayFormat() const override;
    D3DFORMAT GetDepthStencilFormat() const override;
    D3DMULTISAMPLE_TYPE GetMultisampleType() const override;
    DWORD GetMultisampleQuality() const override;

private:
    // Not owned: the window must outlive this object, as the calls forward to it unchecked.
    C3DWindow& m_window;
};
