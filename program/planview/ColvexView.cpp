#include "program/planview/ColvexView.h"

#include "platform/fw/Profile.h"
#include "program/app/ColvexApp.h"
#include "program/app/ProgramState.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/tools/DrawHandler.h"

namespace {

CColvexView* s_pPlanView = nullptr;

} // namespace

CColvexView* ThePlanView()
{
    return s_pPlanView;
}

void SetThePlanView(CColvexView* view)
{
    s_pPlanView = view;
}

CColvexView::MyViewport::MyViewport(CColvexView& view, Zeichna::DrawContext& dc, Zeichna::DrawHandler& handler)
    : Zeichna::Viewport(dc, handler), m_view(view)
{
}

// The Direct3D back buffer comes with the scene engine; until then every
// path draws its feedback straight into the window's buffer.
CDC* CColvexView::MyViewport::GetDC()
{
    return Zeichna::Viewport::GetDC();
}

void CColvexView::MyViewport::ReleaseDC(CDC* dc)
{
    Zeichna::Viewport::ReleaseDC(dc);
}

CColvexView::CColvexView() : m_viewport(*this, m_dcGDI, g_DrawHandler)
{
    m_nPrintPages = -1;
    m_nSaveVersion = 0x13131442;
    g_DrawHandler.SetCurrDrawAction(12);
    m_bDirectX = fw::AppProfile().GetInt(L"REFRESH", L"USEDIRECTX", 0);
    for (float& v : m_ClientSize) v = 0.0f;
    for (float& v : m_WorldWindow) v = 0.0f;
    SetDXFDefaultSetting(3, 0);
    SetThePlanView(this);
}

CColvexView::~CColvexView()
{
    if (s_pPlanView == this) SetThePlanView(nullptr);
}

CViewParams& CColvexView::Params()
{
    return g_ViewParams;
}

void CColvexView::Invalidate(bool now)
{
    if (m_pWindow) m_pWindow->Redraw(now);
}

// Printers always draw through GDI; the Direct3D context comes with the scene engine.
Zeichna::DrawContext& CColvexView::GetDrawContext(CDC*)
{
    return m_dcGDI;
}

int CColvexView::OnCreate(PlanViewWindow* window)
{
    m_bStop = 1;
    m_pWindow = window;
    m_nPrintMode = 1;
    m_viewport.SetHWnd(window ? &window->Surface() : nullptr);
    return 0;
}
