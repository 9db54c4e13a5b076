#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/DrawActionCodes.h"

#include "platform/fw/KeyState.h"
#include "platform/fw/Profile.h"
#include "platform/gdi/MemDC.h"
#include "program/app/ColvexApp.h"
#include "program/model/coupling/FEData.h"
#include "zeichna/document/TextureEntry.h"
#include "program/core/ProgramState.h"
#include "program/app/RecoverFile.h"
#include "program/app/No3DDevice.h"
#include "program/core/SceneDrawing.h"
#include "program/core/UnitTexts.h"
#include "program/model/collision/Optimizer.h"
#include "program/model/collision/RurovForwards.h"
#include "program/project/diagrams/ValuesWnd.h"
#include "program/windows/planview/DisplayLinks.h"
#include "program/windows/planview/PlanViewDirect3D.h"
#include "program/windows/planview/PlanViewHooks.h"
#include "program/scene/NoDeviceReason.h"
#include "program/scene/SceneManager.h"
#include "program/windows/planview/PlanViewLinks.h"
#include "program/windows/planview/SimCommands.h"
#include "program/model/vehicle/ModelFile.h"
#include "program/core/RasterImages.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/tools/DrawAction.h"
#include "zeichna/tools/DrawHandler.h"

#include <algorithm>
#include <array>
#include <cwchar>

gdi::LOGFONTW g_ViewTextFont;

namespace {

CColvexView* s_pPlanView = nullptr;
// The drop target is registered for the first view of the process only.
bool s_bFirstInitialUpdate = true;

std::array<PlanToolWindowFactory, static_cast<size_t>(ToolSlot::Count)>& ToolWindowFactories()
{
    static std::array<PlanToolWindowFactory, static_cast<size_t>(ToolSlot::Count)> factories;
    return factories;
}

// Window styles of the tool windows: a pop-up overlapped window, with and
// without clipping its siblings.
constexpr uint32_t kToolStyle = 0x86CF0000u;
constexpr uint32_t kValuesStyle = 0x80CF0000u;

constexpr int32_t kSizeRestored = 0;
constexpr int32_t kSizeMaximized = 2;

} // namespace

PlanViewHooks& ThePlanViewHooks()
{
    static PlanViewHooks hooks;
    return hooks;
}

void SetPlanToolWindowFactory(ToolSlot slot, PlanToolWindowFactory factory)
{
    ToolWindowFactories()[static_cast<size_t>(slot)] = std::move(factory);
}

const PlanToolWindowFactory& GetPlanToolWindowFactory(ToolSlot slot)
{
    const PlanToolWindowFactory& own = ToolWindowFactories()[static_cast<size_t>(slot)];
    return own ? own : ThePlanViewHooks().fallbackToolWindow;
}

CColvexView* ThePlanView()
{
    return s_pPlanView;
}

void SetThePlanView(CColvexView* view)
{
    s_pPlanView = view;
}

// The view as the host of the forward run.
class CColvexView::ViewRunHost : public ForwardRunHost {
public:
    explicit ViewRunHost(CColvexView& view) : m_view(view) {}

    int32_t& StopFlag() override { return m_view.m_bStop; }
    bool ContinueHeld() override { return IsMouseButtonDown(1) != 0 || fw::GetKeyState(fw::VK_CONTROL) < 0; }
    void RepaintAfterPass() override { m_view.Invalidate(true); }
    // Every paint covers the whole client: the erase is a full repaint.
    void EraseAtEnd() override { m_view.Invalidate(false); }
    void UpdateValues() override
    {
        if (CColvexApp* app = AppIfAny()) app->UpdateValuesWnd();
    }
    void ResetSimulation() override { m_view.ResetSimulation(); }
    void DetectFirstContact() override { m_view.DetectFirstContact(); }
    void RunCommand(const std::wstring& command) override
    {
        if (CColvexApp* app = AppIfAny()) app->OnDDECommand(command);
    }
    void* Document() override
    {
        CColvexApp* app = AppIfAny();
        return app ? app->GetDocument() : nullptr;
    }

private:
    CColvexView& m_view;
};

// The plan is drawn into the Direct3D frame once the engine's group 0 is done.
class CColvexView::PlanQueueListener : public dx::RenderQueueListener {
public:
    explicit PlanQueueListener(CColvexView& view) : m_view(view) {}
    bool OnRenderQueueStarted(const dx::RenderQueueEvent&) override { return true; }
    bool OnRenderQueueEnded(const dx::RenderQueueEvent& event) override
    {
        if (event.m_nGroupId == 0) m_view.DrawDirect3DFrame();
        return true;
    }

private:
    CColvexView& m_view;
};

// The default settings reset the render rectangle through this.
class CColvexView::RenderLink : public PlanViewRenderLink {
public:
    explicit RenderLink(CColvexView& view) : m_view(view) {}
    void SetRenderRect(const RECT& rect) override
    {
        if (PlanViewDirect3D* d3d = m_view.Direct3D()) d3d->Window().SetRect(rect);
    }

private:
    CColvexView& m_view;
};

CColvexView::MyViewport::MyViewport(CColvexView& view, Zeichna::DrawContext& dc, Zeichna::DrawHandler& handler)
    : Zeichna::Viewport(dc, handler), m_view(view)
{}

// In Direct3D mode the feedback goes into the back buffer, exactly inverted
// there, and is presented when the dc is given back.
CDC* CColvexView::MyViewport::GetDC()
{
    if (PlanViewDirect3D* d3d = m_view.Direct3D()) return d3d->AcquireBackBufferDC();
    return Zeichna::Viewport::GetDC();
}

void CColvexView::MyViewport::ReleaseDC(CDC* dc)
{
    if (m_view.m_pDirect3D && m_view.m_pDirect3D->OwnsDC(dc)) {
        m_view.m_pDirect3D->ReleaseBackBufferDC(dc);
        return;
    }
    Zeichna::Viewport::ReleaseDC(dc);
}

CColvexView::CColvexView() : m_viewport(*this, m_dcGDI, g_DrawHandler)
{
    m_nPrintPages = -1;
    m_nSaveVersion = 0x13131442;
    g_DrawHandler.SetCurrDrawAction(kCodeSelectCars);
    m_bDirectX = fw::AppProfile().GetInt(L"REFRESH", L"USEDIRECTX", 0);
    m_pQueueListener = std::make_unique<PlanQueueListener>(*this);
    m_pRenderLink = std::make_unique<RenderLink>(*this);
    for (float& v : m_ClientSize) v = 0.0f;
    for (float& v : m_WorldWindow) v = 0.0f;
    SetDXFDefaultSetting(3, 0);
    m_pRunHost = std::make_unique<ViewRunHost>(*this);
    SetThePlanView(this);
    // A run that stops at a contact opens the forward impact window as command 106 does.
    SetRurovForwardsOpener([this] { OnCalcImpactForwards(); });
}

CColvexView::~CColvexView()
{
    // The engine may go with the 3D window.
    m_pDirect3D.reset();
    if (PlanViewLinkSlot<PlanViewRenderLink>::Installed() == m_pRenderLink.get())
        PlanViewLinkSlot<PlanViewRenderLink>::Set(nullptr);
    RemoveToolWindows();
    SetActiveRunHost(nullptr);
    // The model's colour scale goes with the last view that draws it.
    if (g_pFEData)
        if (Zeichna::CTextureEntry* scale = g_pFEData->TakeTexture()) scale->Release();
    if (s_pPlanView == this) {
        SetThePlanView(nullptr);
        SetRurovForwardsOpener(nullptr);
        // The forward impact controller that the view's command made goes with it.
        DestroyOwnedForwardImpact();
    }
}

CViewParams& CColvexView::Params()
{
    return g_ViewParams;
}

void CColvexView::Invalidate(bool now)
{
    if (m_pDirect3D) m_pDirect3D->SetUpdateNeeded();
    if (m_pWindow) m_pWindow->Redraw(now);
}

// Printers (and the exports, which switch the mode off meanwhile) draw through GDI.
Zeichna::DrawContext& CColvexView::GetDrawContext(CDC* dc)
{
    if ((!dc || !dc->IsPrinting()) && UsesDirect3D()) return m_pDirect3D->Context();
    return m_dcGDI;
}

PlanViewDirect3D* CColvexView::Direct3D()
{
    if (!m_bDirectX) return nullptr;
    if (!m_pDirect3D) {
        if (!PlanViewDirect3D::EngineReady()) return nullptr;
        m_pDirect3D = std::make_unique<PlanViewDirect3D>(m_pQueueListener.get(), m_D3DSettings);
        if (m_pWindow) {
            m_pDirect3D->SetWindow(m_pWindow->PresentHandle());
            const POINT size = m_pWindow->ClientSize();
            m_pDirect3D->Window().SetRect(RECT{0, 0, size.x, size.y});
        }
    }
    return m_pDirect3D.get();
}

void CColvexView::DrawDirect3DFrame()
{
    DrawScene2D(*this, m_pPaintDC, nullptr, 1000.0);
}

int CColvexView::OnCreate(PlanViewWindow* window)
{
    m_bStop = 1;
    m_pWindow = window;
    PlanViewHooks& hooks = ThePlanViewHooks();
    CColvexApp* app = AppIfAny();

    fw::Profile& profile = fw::AppProfile();
    if (profile.GetInt(L"PARAMETERS", L"DOLANGUAGESEL", 1) != 0) {
        std::wstring library;
        if (hooks.selectLanguage && hooks.selectLanguage(library)) {
            if (app) app->ChangeLanguage(library, 0);
            profile.WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", 0);
        }
    }
    if (app) app->InstallSymbolLibs();

    const POINT client = window ? window->ClientSize() : POINT{0, 0};
    const PlanToolWindowSpec specs[] = {
        {ToolSlot::View3DWnd, L"ID_24 New 3D Window", L"KAMERA", 0, kToolStyle, 0, 0, 0, 0},
        {ToolSlot::SideViewWnd, L"ID_47 Seitenansicht", L"", 249, kToolStyle, 30, 30, 100, 100},
        {ToolSlot::AxleLoadWnd, L"ID_101 Achslastberechnung", L"", 249, kToolStyle, 30, 30, 300, 300},
        {ToolSlot::FiniteElementWnd, L"FE Model", L"", 1104, kToolStyle, 30, 30, 100, 100},
        {ToolSlot::ValuesWnd, L"ID_26 New Values", L"", 129, kValuesStyle, 30, 30, 300, 300},
        {ToolSlot::RecorderWnd, L"ID_28 New UDS Window", L"", 166, kToolStyle, 1, 3 * hooks.captionHeight, client.x / 2,
         client.y / 30},
    };
    for (PlanToolWindowSpec spec : specs) {
        spec.parent = window;
        const PlanToolWindowFactory& factory = GetPlanToolWindowFactory(spec.slot);
        if (!factory) continue; // headless: no windows to make
        ToolWindow* made = factory(spec);
        // Without the 3D device the program runs without its 3D window; the
        // command that shows it says why.
        if (!made && spec.slot == ToolSlot::View3DWnd && !dx::NoDeviceReason().empty()) continue;
        if (!made) {
            RemoveToolWindows();
            return -1;
        }
        made->Show(kShowHide);
        ToolWindows().Add(spec.slot, made);
        m_ToolWindows.emplace_back(spec.slot, made);
    }

    m_nPrintMode = 1;
    g_DxfDraw.m_nState = 1;

    // The face name holds 31 characters and the terminator.
    gdi::LOGFONTW font;
    const std::wstring face = profile.GetString(L"PARAMETERS", L"WFONT", L"Arial");
    std::wcsncpy(font.lfFaceName, face.c_str(), 31);
    font.lfFaceName[31] = L'\0';
    font.lfHeight = profile.GetInt(L"PARAMETERS", L"WFHEIGHT", -11);
    font.lfCharSet = static_cast<uint8_t>(profile.GetInt(L"PARAMETERS", L"WFCSET", 0));
    font.lfWeight = gdi::FW_NORMAL;
    g_ViewTextFont = font;
    g_ValuesWnd.SetTextFontHeight(font.lfHeight);

    m_viewport.SetHWnd(window ? &window->Surface() : nullptr);
    if (!PlanViewLinkSlot<PlanViewRenderLink>::Installed())
        PlanViewLinkSlot<PlanViewRenderLink>::Set(m_pRenderLink.get());
    // The render window, its scene manager and camera, when Direct3D is chosen.
    // Without the device the plan is drawn as without Direct3D; the user hears
    // why once, unless the program was started for automation.
    if (m_bDirectX && !Direct3D() && !(app && app->IsAutomationStart())) TellNoSceneDeviceOnce();
    SetActiveRunHost(m_pRunHost.get());
    return 0;
}

void CColvexView::OnInitialUpdate()
{
    if (!s_bFirstInitialUpdate) return;
    s_bFirstInitialUpdate = false;
    if (ThePlanViewHooks().registerDropTarget) ThePlanViewHooks().registerDropTarget();
}

void CColvexView::OnActivateView(bool active)
{
    if (active) g_DrawHandler.SetActiveViewport(&m_viewport);
}

void CColvexView::RemoveToolWindows()
{
    for (const auto& [slot, window] : m_ToolWindows) ToolWindows().Remove(slot, window);
    m_ToolWindows.clear();
}

void CColvexView::OnDestroy()
{
    m_viewport.SetHWnd(nullptr);
    // Before the tool windows: the engine may go with the 3D window.
    if (m_pDirect3D) m_pDirect3D->DetachWindow();
    m_pDirect3D.reset();
    SetActiveRunHost(nullptr);
    MarkCleanEnd();
    if (g_pRasterImages) g_pRasterImages->RemoveAll();
    if (CColvexApp* app = AppIfAny()) app->DestroyModelessDlgs();
    RemoveToolWindows();
    ModelCloseFile(1);
    m_pWindow = nullptr;
    if (ThePlanViewHooks().quit) ThePlanViewHooks().quit();
}

void CColvexView::OnDraw(CDC* dc, bool printing)
{
    printing = printing || (dc && dc->IsPrinting());
    if (!dc || m_bSizing) return;
    const bool noRedraw = (g_pRefreshParams && g_pRefreshParams->m_bNoRedraw) || g_Optimizer.g_bNoScreenUpdate;
    if (noRedraw && !printing) return;

    SetupViewMapping(false);
    PlanViewDirect3D* d3d = printing ? nullptr : Direct3D();
    if (d3d) {
        m_pPaintDC = dc;
        const bool shown = d3d->Paint();
        m_pPaintDC = nullptr;
        // A device that cannot make the window's objects leaves the paint to GDI.
        if (!shown) d3d = nullptr;
    }
    if (!d3d) {
        Zeichna::CMemDC mem(dc);
        DrawScene2D(*this, &mem, nullptr, 1000.0);
    }
    ++m_nFullPaints;
    // The paint covered the camera marker; while the camera is placed it is drawn again.
    if (g_DrawHandler.GetCurrDrawAction() == kCodeCamera)
        PlanViewLinkSlot<PlanViewCameraLink>::Get().DrawCameraMarker();
    if (Zeichna::DrawAction* tool = g_DrawHandler.GetAction()) tool->OnDraw();
    m_viewport.ShowObjectSnap(true);
}

bool CColvexView::OnEraseBkgnd() const
{
    return m_bSizing != 0;
}

void CColvexView::OnEnterSizeMove()
{
    m_bSizing = 1;
    m_bInSizeMove = 1;
}

void CColvexView::OnExitSizeMove()
{
    m_bSizing = 0;
    m_bInSizeMove = 0;
    Invalidate(false);
}

void CColvexView::OnMove()
{
    // A moved window paints again during the move.
    if (m_bSizing)
        m_bSizing = 0;
    else if (m_pDirect3D && m_D3DSettings.m_MultiSampleType != 0)
        m_pDirect3D->SetUpdateNeeded();
}

void CColvexView::OnSize(int32_t type, int32_t cx, int32_t cy)
{
    m_ClientSize[0] = m_ClientSize[1] = 1.0f;
    m_Aspect[0] = m_Aspect[1] = 1.0f;
    if (cx < 1 || cy < 1) return;
    m_ClientSize[0] = static_cast<float>(cx);
    m_ClientSize[1] = static_cast<float>(cy);
    if (cx > cy)
        m_Aspect[0] = static_cast<float>(cx) / static_cast<float>(cy);
    else
        m_Aspect[1] = static_cast<float>(cy) / static_cast<float>(cx);
    if (type == kSizeRestored || type == kSizeMaximized) {
        // A new size drops the device objects; the next frame makes them again.
        if (PlanViewDirect3D* d3d = Direct3D()) d3d->Window().SetRect(RECT{0, 0, cx, cy});
        m_viewport.ClearGrips();
    }
    if (m_pWindow) {
        m_pWindow->SetScrollBar(PlanViewBar::Horizontal, -5000, cx + 5000, cx, 0);
        m_pWindow->SetScrollBar(PlanViewBar::Vertical, -5000, cy + 5000, cy, 0);
    }
    m_bSizing = m_bInSizeMove;
    if (m_bSizing) return; // one paint when the live resize ends
    if (m_pWindow && m_pWindow->IsVisible()) Invalidate(true);
}

void CColvexView::OnTimer()
{
    ++m_nSeconds;
    AutoSaveTick();
}

void CColvexView::SimulateForward()
{
    ForwardRun(*m_pRunHost).SimulateForward();
}

ForwardRunHost& CColvexView::RunHost()
{
    return *m_pRunHost;
}
