/*
 * Gives an exporter access to one 3D window: the scene, listener, options and surface formats are
 * read from the window at each call, and nothing is kept here. Writing the time between
 * BeginAnimTime and EndAnimTime makes the window's own drawing code show that moment.
 */
#include "program/windows/view3d/ui/3DWindowExport.h"

#include "program/scene/AdapterList.h"
#include "program/windows/view3d/ui/3DWindow.h"

dx::SceneManager* C3DWindowExportScene::GetSceneManager()
{
    return m_window.GetSceneManager();
}

dx::RenderTargetListener* C3DWindowExportScene::GetRenderTargetListener()
{
    return &m_window;
}

COpenGLOptions& C3DWindowExportScene::GetOptions()
{
    return m_window.Record().m_Options;
}

bool C3DWindowExportScene::IsStatusTextShown() const
{
    return m_window.Record().m_StatusOptions.IsShown();
}

void C3DWindowExportScene::SetAnimTime(double t)
{
    m_window.m_tAnim = t;
}

void C3DWindowExportScene::BeginAnimTime()
{
    m_window.BeginAnimTime();
}

void C3DWindowExportScene::EndAnimTime()
{
    m_window.EndAnimTime();
    // The redraw comes after the fixed-time state has ended, so the window shows its normal view
    // again.
    m_window.Redraw();
}

D3DFORMAT C3DWindowExportScene::GetDisplayFormat() const
{
    // Without an adapter the common 32-bit format without alpha stands in.
    return g_pAdapter ? g_pAdapter->m_DisplayMode.Format : D3DFMT_X8R8G8B8;
}

D3DFORMAT C3DWindowExportScene::GetDepthStencilFormat() const
{
    return m_window.GetRenderWindow().GetDepthStencilFormat();
}

D3DMULTISAMPLE_TYPE C3DWindowExportScene::GetMultisampleType() const
{
    return m_window.GetRenderWindow().GetMultisampleType();
}

DWORD C3DWindowExportScene::GetMultisampleQuality() const
{
    return m_window.GetRenderWindow().GetMultisampleQuality();
}
