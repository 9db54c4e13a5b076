/*
 * Builds and runs the window that shows the project in 3D, from the factory that makes it on
 * demand to the pictures on its canvas. InstallView3DWindow registers the factory, which starts
 * the engine, constructs the window hidden and calls OnCreate for the bars, the scene, the camera
 * attached to that scene and the status overlays, in this order. A change normally marks the
 * render window dirty and invalidates the canvas, and OnPaint renders only while that mark is set.
 * During playback the engine's frame listener moves the animation time on and sets the same mark.
 * Options, lights and camera live in the program's record, held by reference, so they outlast the
 * window.
 */
#include "program/windows/view3d/ui/3DWindow.h"

#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/KZVWinApp.h"
#include "kzvlib/WindowTexts.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/D3DCanvas.h"
#include "platform/ui/Notify.h"
#include "program/core/AppFrameLink.h"
#include "program/app/ColvexApp.h"
#include "program/app/ProgramLinks.h"
#include "program/windows/app/WxToolWindow.h"
#include "program/windows/collision/WizardPage.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/frame/ui/CustomizeBarsDlg.h"
#include "program/windows/frame/ui/OGLOptionsDlg.h"
#include "program/windows/view3d/ui/CamRelDlg.h"
#include "program/windows/view3d/ui/D3DSettingsDlg.h"
#include "program/core/AppHelpers.h"
#include "program/core/AxleLoads.h"
#include "program/core/ProgramState.h"
#include "program/windows/planview/SideViewWnd.h"
#include "program/model/render3d/Mesh.h"
#include "program/scene/AdapterList.h"
#include "program/scene/Camera.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/DxError.h"
#include "program/scene/Entity.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/MeshManager.h"
#include "program/scene/PlaneMeshBuilder.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/Root.h"
#include "program/scene/SceneNode.h"
#include "program/scene/SkyDome.h"
#include "program/scene/SubEntity.h"
#include "program/scene/Timer.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/SimpleWheelDraw.h"
#include "program/model/coupling/OccupantLinks3D.h"
#include "program/windows/view3d/VideoSettings.h"

#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/dcclient.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

// Set at the end of the constructor and cleared in the destructor, so null means there is no
// window. The texture hook installed at the end of this file tests it before each use.
C3DWindow* g_p3DWindow = nullptr;

namespace {

// The size events of one drag arrive in a burst; a pause this long ends it.
constexpr long kSizeBurstPause = 150; // [ms]

// Texts of the bars; the language file may lack them.
constexpr uint32_t kStrToolbar = 211;

std::wstring Text(uint32_t id, const wchar_t* fallback)
{
    std::wstring text = LoadAppString(id);
    // An empty string counts as missing, so a text left blank in the language file shows the
    // fallback too.
    return text.empty() ? fallback : text;
}

// Windows colours keep red in the low byte; the engine takes 0x00RRGGBB.
uint32_t EngineColour(uint32_t colorref)
{
    // Swaps the outer two bytes, keeps the green one and drops the top byte: red 0x11, green 0x22,
    // blue 0x33 arrive as 0x00332211 and leave as 0x00112233.
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

// The finite-element result kinds of combo 4002 with their item data.
struct FEResultEntry {
    const wchar_t* text;
    // Stored as the item's client data and read back from there, never derived from the position:
    // "Parts" is the entry at index 18 but carries 19.
    int data;
};
constexpr FEResultEntry kFEResults[] = {
    {L"Displacement (I)", 0}, {L"Displacement (X)", 1}, {L"Displacement (Y)", 2}, {L"Displacement (Z)", 3},
    {L"Stresses (I)", 4},     {L"Stresses (X)", 5},     {L"Stresses (Y)", 6},     {L"Stresses (Z)", 7},
    {L"Stresses (XY)", 8},    {L"Stresses (YZ)", 9},    {L"Stresses (XZ)", 10},   {L"Strains (I)", 11},
    {L"Strains (X)", 12},     {L"Strains (Y)", 13},     {L"Strains (Z)", 14},     {L"Strains (XY)", 15},
    {L"Strains (YZ)", 16},    {L"Strains (XZ)", 17},    {L"Parts", 19},
};

// Tool bar 130: the photograph, the camera, playback, video, printing and the views.
struct ToolButton {
    int id;
    const wchar_t* caption;
    // Becomes the control's beginGroup, so the button opens a new group on the bar.
    bool group;
};
constexpr ToolButton kToolbar[] = {
    {C3DWindow::ID_PHOTO_LOAD, L"Picture", false},
    {C3DWindow::ID_PHOTO_REMOVE, L"Remove picture", false},
    {C3DWindow::ID_PHOTO_PLACE, L"Place picture", false},
    {C3DWindow::ID_PHOTO_MOVE, L"Move picture", false},
    {C3DWindow::ID_PHOTO_ZOOM, L"Zoom picture", false},
    {C3DWindow::ID_CAMERA, L"Camera", true},
    {C3DWindow::ID_LIGHTS, L"Lights", false},
    {C3DWindow::ID_PLAY, L"Play", true},
    {C3DWindow::ID_CREATE_VIDEO, L"Video", false},
    {C3DWindow::ID_PRINT, L"Print", true},
    {7052, L"Top", true},
    {7053, L"Front", false},
    {7054, L"Side", false},
    {7055, L"Behind", false},
    {7056, L"Left", false},
};

// The engine with its device and the cycle clock, made with the first 3D
// window when the program has none yet; the window's members need both.
struct EngineHost {
    explicit EngineHost(int32_t adapter)
    {
        // A device that already exists is used as it is. A negative adapter number is taken as
        // adapter 0, because the unsigned cast would turn -1 into a huge index.
        if (!g_pD3DDevice) dx::InitDirect3D(adapters, nullptr, UINT(std::max(adapter, 0)), D3DDEVTYPE_HAL);
        root = std::make_unique<dx::Root>();
    }
    ~EngineHost()
    {
        // The root goes while the device still exists; left to the member destructors, it would go
        // only after the release below.
        root.reset();
        dx::ReleaseDirect3D(adapters);
    }
    EngineHost(const EngineHost&) = delete;
    EngineHost& operator=(const EngineHost&) = delete;

    dx::AdapterList adapters;
    std::unique_ptr<dx::Root> root;
};
EngineHost* s_engine = nullptr;
wxWindow* s_mainFrame = nullptr;
LightDialog s_lightDialog;

// False when the program has no 3D device: the window cannot be made then.
bool StartEngine()
{
    // Zero means the clock has not been calibrated yet. The refresh durations are differences of
    // cycle times, so this comes before the first window can render.
    if (dx::g_SecondsPerTick == 0) dx::CalibrateCycleTimer();
    // Neither a root made elsewhere nor a host made here earlier is replaced.
    if (!g_pRoot && !s_engine) {
        D3DSettings settings;
        settings.Load();
        s_engine = new EngineHost(settings.m_nAdapter);
    }
    // Success is read from the globals and not from s_engine, so an engine started elsewhere in
    // the program serves as well.
    return g_pRoot && g_pD3DDevice;
}

// The drawing being edited, whose changes repaint the view.
Zeichna::CDxfDraw* EditedDrawing()
{
    // Without an application object the program's global drawing takes the place of the active
    // one.
    CColvexApp* app = AppIfAny();
    return app ? app->GetActiveDxf() : &g_DxfDraw;
}

} // namespace

// The window in its tool-window slot: closing hides it, an update redraws it.
class C3DWindow::Tool : public WxToolWindow {
public:
    explicit Tool(C3DWindow& owner) : WxToolWindow(ToolSlot::View3DWnd, owner), m_owner(owner) {}
    // Ends in the close handler of Bind3DEvents, which hides the window and stores the bar layout
    // instead of destroying anything.
    void Close() override { m_owner.Close(); }
    void Update() override { m_owner.Redraw(); }
    void ReloadTexts() override { m_owner.ReloadMenu(); }

private:
    // The window owns this adapter through m_tool, so the reference is valid for as long as the
    // adapter exists.
    C3DWindow& m_owner;
};

// What the collision wizard's 3D page asks of the window.
class C3DWindow::Wizard : public WizardView3D {
public:
    explicit Wizard(C3DWindow& owner) : m_owner(owner) {}
    void Show(bool show) override { m_owner.Show(show); }
    int GetRelativeVehicle() override { return m_owner.m_Record.m_Camera.m_nRelMode; }
    void SetRelativeVehicle(int choice) override
    {
        C3DCameraParams& camera = m_owner.m_Record.m_Camera;
        // 0 stands for no vehicle, as in OnCreate, so a choice of -1 is stored as 0.
        camera.m_nRelMode = std::max(choice, 0);
        camera.m_bChanged = true;
        m_owner.Redraw(false);
    }
    void SetCameraRelativeTo(int choice, bool forwards) override { m_owner.SetCameraRelativeTo(choice, forwards); }
    void SetConstantRotation(bool on) override
    {
        C3DCameraParams& camera = m_owner.m_Record.m_Camera;
        camera.m_bConstRotation = on;
        // Only marks the camera as changed; unlike the vehicle choice above, this asks for no
        // repaint.
        camera.m_bChanged = true;
    }
    void PostCreateVideo() override
    {
        // Queued on the window, so the command runs from the event loop once the caller has
        // returned. wxWidgets drops calls still pending when their window is destroyed, so the
        // captured pointer is not used after that.
        m_owner.CallAfter([window = &m_owner] { window->OnCommand(ID_CREATE_VIDEO); });
    }

private:
    C3DWindow& m_owner;
};

// Makes the canvas, the render target and the event bindings. The bars, the scene and the camera
// wait for OnCreate, which can report a failure to the factory.
C3DWindow::C3DWindow(wxWindow* parent, const PlanToolWindowSpec& request)
    : CKZVXTPWindowBase(0, parent), m_Record(The3DViewRecord()), m_timer(this, kTimerId)
{
    SetWindowStyleFlag(wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX);
    SetTitle(ToolWindowCaption(request.caption));
    // The program's sky path wins when it is set and not empty; otherwise sky.jpg in the module's
    // folder is used.
    m_strSkyTexture = g_pSkyTexturePath && !g_pSkyTexturePath->empty()
                          ? *g_pSkyTexturePath
                          : KZVLib::CKZVWinApp::GetModulePath() + L"sky.jpg";
    m_canvas = new ui::D3DCanvas(this, ui::ToWindowId(IDC_CANVAS), wxDefaultPosition, wxSize(200, 150));
    GetContentSizer()->Add(m_canvas, 1, wxEXPAND);

    m_D3DSettings.Load();
    // This also saves the settings, so what was just loaded is written back at once.
    ApplyDeviceSettings(m_D3DSettings);
    m_Viewport.m_nBackground = EngineColour(m_Record.m_Options.m_BackgroundColor);
    m_RenderWindow.AddViewport(&m_Viewport);
    // The render window reports the start and end of each update, the root the start of each
    // frame. Both registrations are separate, and playback needs the second one.
    m_RenderWindow.AddListener(this);
    if (g_pRoot) g_pRoot->AddFrameListener(this);
    Bind3DEvents();
    BindPhotoEvents();
    // A request below 320 x 240 is raised to that size: 100 x 300 becomes 320 x 300. The first
    // show then replaces this placement with the stored one.
    SetSize(request.x, request.y, std::max(request.cx, 320), std::max(request.cy, 240));
    m_tool = std::make_unique<Tool>(*this);
    m_wizard = std::make_unique<Wizard>(*this);
    SetWizardView3D(m_wizard.get());
    g_p3DWindow = this;
}

// Takes things down in order of dependence: textures while the device and g_p3DWindow are still
// there, then the listeners, then the pointers into the scene, and the scene itself near the end.
C3DWindow::~C3DWindow()
{
    StopAnimation();
    // The device goes with the engine: nothing may keep a texture made on it.
    ReleaseDeviceTextures();
    m_Record.m_StatusOptions.Save();
    if (ui::CommandBars* bars = GetCommandBars()) bars->SaveLayout(fw::AppProfile(), L"C3DWindow");
    // The show handler removes the listener when the window is hidden; this covers a window
    // destroyed while still shown.
    if (Zeichna::Block* block = EditedDrawing()->GetMainBlock()) block->RemoveRedrawListener(this);
    // Not cleared earlier, because ReleaseDeviceTextures above reaches this window's objects
    // through this pointer.
    g_p3DWindow = nullptr;
    // Only this window's own adapter is withdrawn; one registered by somebody else stays.
    if (GetWizardView3D() == m_wizard.get()) SetWizardView3D(nullptr);
    if (g_pRoot) g_pRoot->RemoveFrameListener(this);
    m_RenderWindow.RemoveViewport(&m_Viewport);
    // The draw context and the viewport let go of the camera before the window's own reference to
    // it is dropped.
    m_DrawContext.SetCamera(nullptr);
    m_Viewport.SetCamera(nullptr);
    m_pGround = nullptr;
    m_pVehicleRoot = m_pMBRoot = nullptr;
    m_pEngineCamera = nullptr;
    // The drawing library must not keep a root node that dies with this scene. A root belonging to
    // another scene is left alone.
    if (m_pSceneManager && refact::GetMeshSceneRoot() == m_pSceneManager->GetRootNode())
        refact::SetMeshSceneRoot(nullptr);
    ReleaseSceneLights();
    m_pSceneManager.reset();
    m_tool.reset();
}

void C3DWindow::Bind3DEvents()
{
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { OnCommand(event.GetId()); });
    // The event is not skipped, so the default handler, which would destroy the window, does not
    // run. Hiding raises the show event, where the placement is stored.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        Hide();
        if (ui::CommandBars* bars = GetCommandBars()) bars->SaveLayout(fw::AppProfile(), L"C3DWindow");
    });
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        OnShowWindow(event.IsShown());
    });
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { OnTimer(); }, kTimerId);
    // The hook sees a key before the focused control does. Skipping passes it on, so the angle
    // edit still receives its input even for a key handled here.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        OnKeyDown(event.GetKeyCode(), event.ControlDown(), event.ShiftDown());
        event.Skip();
    });
    Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
        OnMoveEvent();
        event.Skip();
    });
    // Bound after the canvas's own handlers, so these run first.
    m_canvas->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
        OnPaint();
        event.Skip();
    });
    m_canvas->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        OnSizeEvent(event.GetSize().x, event.GetSize().y);
        event.Skip();
    });
    m_canvas->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
        // Releasing the button over the canvas ends the burst at once, without waiting for the
        // pause to pass.
        if (m_bInSizeMove) OnExitSizeMove();
        event.Skip();
    });
    BindNavigationEvents();
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        // Idle events stop once nothing is pending. Asking for more keeps the check running until
        // the pause has passed; otherwise the window could stay suspended with no picture.
        if (m_bInSizeMove && !EndSizeMoveIfQuiet()) event.RequestMore();
        event.Skip();
    });
}

ToolWindow* C3DWindow::AsToolWindow()
{
    return m_tool.get();
}

// Second stage of construction, called by the factory on the hidden window. On false the factory
// destroys the window and leaves the slot empty.
bool C3DWindow::OnCreate()
{
    SetupWindowTexts(this);
    // The render window draws into the canvas and not into the frame, so the bars keep their own
    // area.
    m_RenderWindow.SetHWnd(m_canvas->Handle());
    LoadVideoSettings(m_FilmRect);
    LoadVideoCompressOptions();
    m_Record.m_Options.Load();
    m_Record.m_StatusOptions.Load();
    CreateWheelDrawings();
    // A new window never starts riding with a vehicle.
    C3DCameraParams& camera = m_Record.m_Camera;
    if (camera.m_nRelMode != 0) {
        camera.m_nRelMode = 0;
        camera.m_bChanged = true;
    }
    if (!InitCommandBars() || !CreateCommandBars()) return false;
    SetToolTips();
    // The order matters: the camera is attached to the scene's root node, and the overlays need
    // the scene manager and the viewport.
    CreateScene();
    CreateCamera();
    if (m_pSceneManager) m_StatusOverlay.CreateOverlays(*m_pSceneManager, m_Viewport);
    return true;
}

// Builds all bars from nothing, so it also serves to rebuild them after a change of language or
// from the customize dialog. The windows of the custom controls are not made here but in ShowBars.
bool C3DWindow::CreateCommandBars()
{
    ui::CommandBars* bars = GetCommandBars();
    if (!bars) return false;
    // Without this, each rebuild would add a second set of bars to the first.
    bars->Bars().clear();
    KZVLib::KZVResourceHandler::GetSingleton().CreateMenuBar(bars, 187, IDR_MENU);

    ui::CommandBar& tools = bars->AddBar(Text(kStrToolbar, L"3D view"));
    // The id is kept rather than the reference, because the bars are cleared and added again on
    // every rebuild; ShowBars looks them up by it.
    m_nToolbarId = tools.barId;
    for (const ToolButton& b : kToolbar) {
        ui::CommandBarControl c;
        c.id = b.id;
        c.caption = b.caption;
        c.beginGroup = b.group;
        tools.controls.push_back(std::move(c));
    }
    ui::CommandBarControl angle;
    angle.id = IDC_PHOTO_ANGLE;
    angle.type = ui::BarControlType::Custom;
    angle.beginGroup = true;
    tools.controls.push_back(std::move(angle));

    ui::CommandBar& fe = bars->AddBar(L"FE");
    m_nFEBarId = fe.barId;
    ui::CommandBarControl result;
    result.id = IDC_FE_RESULT;
    result.type = ui::BarControlType::Custom;
    fe.controls.push_back(std::move(result));
    // Loaded after every bar has been added, so that the stored layout has bars to apply to.
    bars->LoadLayout(fw::AppProfile(), L"C3DWindow");
    UpdatePhotoCommands();
    OnUpdatePlay();
    ShowBars();
    return true;
}

// Lays the bars out and matches the strip to them. It runs after each rebuild and each change of a
// bar's visibility, but makes the strip and its two controls only the first time.
void C3DWindow::ShowBars()
{
    ui::CommandBars* bars = GetCommandBars();
    if (!bars) return;
    bars->RecalcLayout();
    // The bars' rows are made anew with every layout: the windows of the edit
    // and the combo live in a strip of their own below them, shown with their bars.
    if (!m_barStrip) {
        m_barStrip = new wxPanel(this, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        m_photoAngle =
            new wxTextCtrl(m_barStrip, ui::ToWindowId(IDC_PHOTO_ANGLE), L"0", wxDefaultPosition, wxSize(70, -1));
        m_feCombo = new wxChoice(m_barStrip, ui::ToWindowId(IDC_FE_RESULT), wxDefaultPosition, wxSize(150, -1));
        // The number itself is stored in the client data pointer; it points to nothing, so there
        // is nothing to free.
        for (const FEResultEntry& e : kFEResults)
            m_feCombo->Append(e.text, reinterpret_cast<void*>(static_cast<intptr_t>(e.data)));
        m_feCombo->SetSelection(kFirstFEEntry);
        m_feCombo->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnFEResultSelected(); });
        sizer->Add(m_photoAngle, 0, wxALIGN_CENTER_VERTICAL | wxALL, 1);
        BindPhotoAngleEdit();
        sizer->Add(m_feCombo, 0, wxALIGN_CENTER_VERTICAL | wxALL, 1);
        m_barStrip->SetSizer(sizer);
        // Index 0 puts the strip above the canvas, which keeps proportion 1 and takes the
        // remaining height.
        GetContentSizer()->Insert(0, m_barStrip, 0, wxEXPAND);
    }
    const ui::CommandBar* tools = bars->FindBar(m_nToolbarId);
    const ui::CommandBar* fe = bars->FindBar(m_nFEBarId);
    // Each control follows its own bar, and a bar that is not found counts as hidden.
    m_photoAngle->Show(tools && tools->visible);
    m_feCombo->Show(fe && fe->visible);
    m_barStrip->Layout();
    RepositionBars();
    Layout();
}

void C3DWindow::SetToolTips()
{
    static constexpr struct {
        int id;
        uint32_t text;
        const wchar_t* fallback;
    } kTips[] = {
        {ID_PHOTO_LOAD, 1051, L"Load a picture"},
        {ID_PRINT, 1058, L"Print preview"},
        {ID_CAMERA, 1069, L"Camera"},
        {ID_LIGHTS, 1070, L"Lights"},
        {7052, 270, L"View"},
        {7053, 271, L"View"},
        {7054, 272, L"View"},
        {7055, 270, L"View"},
        {7056, 271, L"View"},
    };
    for (const auto& tip : kTips) SetTooltipText(tip.id, Text(tip.text, tip.fallback));
    // The edit and the combo exist only once ShowBars has made the strip.
    if (m_photoAngle) m_photoAngle->SetToolTip(Text(379, L"Picture angle"));
    if (m_feCombo) m_feCombo->SetToolTip(Text(383, L"Finite-element result"));
}

// Makes a fresh scene with sky, ground and the two holder nodes. It may replace an earlier scene,
// so all pointers into that one are cleared first, as in the destructor. Without an engine root it
// does nothing.
void C3DWindow::CreateScene()
{
    if (!g_pRoot) return;
    m_pGround = nullptr;
    m_pVehicleRoot = m_pMBRoot = nullptr;
    if (m_pSceneManager && refact::GetMeshSceneRoot() == m_pSceneManager->GetRootNode())
        refact::SetMeshSceneRoot(nullptr);
    ReleaseSceneLights();
    m_pSceneManager = std::make_unique<dx::SceneManager>();
    m_pSceneManager->AddRenderQueueListener(this);
    m_pSceneManager->m_nAmbient = 0x25252525;
    LoadSky();
    CreateGround();
    // Holder nodes of the per-frame entities, never culled, as the sky's node.
    dx::AxisAlignedBox all;
    // Infinite bounds, with the automatic bounds switched off below, keep the culling from
    // dropping a holder whose entities change from frame to frame.
    all.SetInfinite();
    for (dx::SceneNode** holder : {&m_pMBRoot, &m_pVehicleRoot}) {
        // The holders are plain pointers: once this local reference ends, the nodes live on
        // through the root node. They must therefore be nulled whenever the scene goes.
        util::ref_ptr<dx::SceneNode> node = new dx::SceneNode();
        node->SetFlag(dx::Node::FLAG_AUTO_BOUNDS, false);
        node->SetWorldBounds(all);
        m_pSceneManager->GetRootNode()->AddChild(node.get());
        *holder = node.get();
    }
    // The drawing library's 3D models hang below this scene.
    refact::SetMeshSceneRoot(m_pSceneManager->GetRootNode());
}

// Loads the sky dome and returns true only when it is both loaded and switched on in the options.
// A failure of any kind leaves the scene without a sky object rather than with the previous one.
bool C3DWindow::LoadSky()
{
    if (!m_pSceneManager || !dx::g_pResourceGroupManager) return false;
    std::error_code error;
    // A missing file removes the sky without a message, while a file that exists but cannot be
    // loaded is reported below. The error_code overload keeps the check itself from throwing.
    if (!std::filesystem::exists(std::filesystem::path(m_strSkyTexture), error)) {
        m_pSceneManager->SetSkyObject(nullptr);
        return false;
    }
    try {
        util::ref_ptr<dx::SkyDome> dome =
            new dx::SkyDome(m_strSkyTexture, 500.0f, 36, 12, dx::g_pResourceGroupManager->GetDefaultGroup());
        m_pSceneManager->SetSkyObject(dome.get());
        if (dx::SceneNode* node = m_pSceneManager->GetSkyNode()) node->SetPosition(0, 0, -0.05f);
    } catch (const std::exception&) {
        m_pSceneManager->SetSkyObject(nullptr);
        wchar_t text[1024];
        std::swprintf(text, 1024, L"Could not load sky texture:\n%ls.", m_strSkyTexture.c_str());
        fw::ShowMessage(text, fw::MB_ICONEXCLAMATION);
        return false;
    }
    // Hides the sky through its visibility bit and keeps the dome loaded, so OnPreTargetUpdate can
    // show it again by setting the bit when the option changes.
    if (!m_Record.m_Options.m_bSky) m_pSceneManager->m_nVisibilityMask &= ~0x80000000u;
    return m_Record.m_Options.m_bSky != 0;
}

void C3DWindow::CreateGround()
{
    if (!m_pSceneManager || !g_pMeshManager || !dx::g_pResourceGroupManager) return;
    dx::ResourceGroup* group = dx::g_pResourceGroupManager->GetDefaultGroup();
    util::ref_ptr<dx::Mesh> mesh(static_cast<dx::Mesh*>(g_pMeshManager->Find("Ground")));
    if (!mesh) {
        util::ref_ptr<dx::PlaneMeshBuilder> builder(new dx::PlaneMeshBuilder);
        // Read as ax + by + cz + d = 0 this is z = -0.05: just below the zero plane, so it does
        // not coincide with things drawn at height 0, and level with the sky's node.
        builder->m_plane = D3DXPLANE(0, 0, 1, 0.05f);
        builder->m_fSize1 = builder->m_fSize2 = 1000;
        // Position and colour only: there is no normal, so lighting could not shade the ground,
        // and it gets the material without lighting below.
        builder->m_dwFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;
        builder->m_diffuse = EngineColour(m_Record.m_Options.m_GroundColor);
        mesh = g_pMeshManager->CreateFromBuilder("Ground", group, builder.get(), 0x3000440);
        m_pGroundBuilder = builder;
    }
    util::ref_ptr<dx::Entity> ground = new dx::Entity(mesh.get());
    if (g_pMaterialManager)
        for (uint32_t i = 0; i < ground->GetSubEntityCount(); ++i)
            ground->GetSubEntity(i)->SetMaterial(g_pMaterialManager->GetDefaultNoLightingMaterial().get());
    ground->SetRenderFlags(ground->GetRenderFlags() & ~0x08u);
    ground->SetVisible(m_Record.m_Options.m_bGround != 0);
    m_pSceneManager->GetRootNode()->AttachObject(ground.get());
    m_pGround = ground.get();
}

void C3DWindow::CreateCamera()
{
    if (!m_pSceneManager) return;
    // Both users drop the old camera before it is detached and replaced, so neither is left with
    // one outside the scene.
    m_DrawContext.SetCamera(nullptr);
    m_Viewport.SetCamera(nullptr);
    if (m_pEngineCamera) m_pSceneManager->GetRootNode()->DetachObject(m_pEngineCamera.get());
    m_pEngineCamera = new dx::Camera();
    // Turning left and right stays about the z axis, which is up in this scene, so the horizon
    // does not tilt.
    m_pEngineCamera->SetFixedYaw(true, D3DXVECTOR3(0, 0, 1));
    m_pSceneManager->GetRootNode()->AttachObject(m_pEngineCamera.get());
    m_Viewport.SetCamera(m_pEngineCamera.get());
    m_DrawContext.SetCamera(m_pEngineCamera.get());
}

// Both steps are needed: OnPaint renders nothing unless the mark is set, and the mark alone brings
// no paint event. With now set the paint happens before this returns; otherwise several calls in a
// row end in one paint.
void C3DWindow::Redraw(bool now)
{
    m_RenderWindow.SetDirty(true);
    m_canvas->Refresh(false);
    if (now) m_canvas->Update();
}

bool C3DWindow::RedrawNotify(const Tensa::AxisAlignedBox3f*, bool)
{
    // The changed box is not used; a change anywhere in the drawing renders the whole view again.
    Redraw(false);
    return true;
}

void C3DWindow::ApplyDeviceSettings(const D3DSettings& settings)
{
    m_D3DSettings = settings;
    m_D3DSettings.Save();
    m_RenderWindow.SetBackBufferFormat(D3DFORMAT(settings.m_BackBufferFormat));
    m_RenderWindow.SetDepthStencilFormat(D3DFORMAT(settings.m_DepthStencilFormat));
    // A negative quality would wrap to a huge unsigned number, -1 to 4294967295, so it is raised
    // to 0.
    m_RenderWindow.SetMultisample(D3DMULTISAMPLE_TYPE(settings.m_MultiSampleType),
                                  DWORD(std::max(settings.m_nMultiSampleQuality, 0)));
}

void C3DWindow::ReleaseDeviceTextures()
{
    // The program's link frees the pictures', drawing's and vehicles' textures
    // and, through the window's own hook, the render window's objects.
    ProgramLinks().ReleaseDeviceTextures3D();
}

void C3DWindow::ReleaseRenderWindowObjects()
{
    // Without a render surface the render window has not made its objects yet, and there is
    // nothing to release.
    if (m_RenderWindow.GetRenderSurface()) m_RenderWindow.ReleaseDeviceObjects();
}

void C3DWindow::ReloadMenu()
{
    ui::CommandBars* bars = GetCommandBars();
    // Without a menu bar the bars have not been created yet; OnCreate will then make them with the
    // current texts.
    if (!bars || !KZVLib::FindMenuBar(*bars)) return;
    CreateCommandBars();
    SetToolTips();
}

void C3DWindow::OnTimer()
{
    // No frame is rendered during a size burst, so playback stands still until it ends.
    if (m_bSuspended || !g_pRoot) return;
    g_pRoot->RenderOneFrame();
}

bool C3DWindow::OnFrameStarted(const dx::FrameEvent& event)
{
    // The time moves only when the last picture has been rendered. While the window is still dirty
    // the current time has not been shown, so a slow view does not step past a moment undrawn.
    if (m_bPlaying && !m_bSuspended && !m_RenderWindow.IsDirty()) {
        m_tAnim = AdvanceAnimTime(m_tAnim, m_dSpeed, event.m_dTimeSinceLastFrame, m_tStart, m_tEnd);
        m_RenderWindow.SetDirty(true);
    }
    return true;
}

void C3DWindow::OnPreTargetUpdate(dx::RenderTarget* target)
{
    // Start of the measurement that OnPostTargetUpdate finishes; other targets, such as video
    // frames, leave it alone.
    if (target == &m_RenderWindow) m_dRefreshStart = dx::GetCycleTime();
    {
        // Every target shows the status, a video frame without the window's bars.
        StatusOverlayInput input;
        input.bOwnTarget = target == &m_RenderWindow;
        // The canvas starts below the window's bars, so no bar covers the panel.
        input.bAnimTime = m_bAnimTime;
        input.tAnim = m_tAnim;
        input.tEdit = FrameLink().GetTimeEdit(false);
        input.pCars = g_Cars;
        input.nCars = g_nCars;
        // Before the strip exists, or with nothing selected, the overlay keeps the input's default
        // result kind.
        if (m_feCombo && m_feCombo->GetSelection() != wxNOT_FOUND) {
            input.strFEKind = m_feCombo->GetStringSelection().ToStdWstring();
            input.nFEKind = reinterpret_cast<intptr_t>(m_feCombo->GetClientData(unsigned(m_feCombo->GetSelection())));
        }
        m_StatusOverlay.SetOccupantReplay(&KinematicsLink3D::Get());
        m_StatusOverlay.UpdateStatusOverlay(input);
    }
    const COpenGLOptions& options = m_Record.m_Options;
    // The bit is set as well as cleared on every update, so a changed option takes effect with the
    // next picture without loading the sky again.
    if (m_pSceneManager && m_pSceneManager->GetSkyNode()) {
        if (options.m_bSky)
            m_pSceneManager->m_nVisibilityMask |= 0x80000000u;
        else
            m_pSceneManager->m_nVisibilityMask &= ~0x80000000u;
    }
    if (!m_pGround) return;
    const D3DCOLOR ground = EngineColour(options.m_GroundColor);
    // The colour sits in the mesh's vertices, so a new one needs a reload; comparing first avoids
    // rebuilding the mesh for every picture.
    if (m_pGroundBuilder && m_pGroundBuilder->m_diffuse != ground) {
        m_pGroundBuilder->m_diffuse = ground;
        if (dx::Mesh* mesh = m_pGround->GetMesh()) mesh->Reload();
    }
    m_pGround->SetVisible(options.m_bGround != 0);
}

void C3DWindow::OnPostTargetUpdate(dx::RenderTarget* target)
{
    if (target != &m_RenderWindow) return;
    TakeRefreshDuration(dx::GetCycleTime() - m_dRefreshStart);
}

void C3DWindow::TakeRefreshDuration(double seconds)
{
    // Every duration is handed in, but the rate appears in the message line only when AddRefresh
    // returns true.
    if (m_RefreshRate.AddRefresh(seconds, m_bPlaying)) ShowAppMessage(RefreshRateText(m_RefreshRate.Rate()), false);
}

void C3DWindow::RenderFrame()
{
    const COpenGLOptions& options = m_Record.m_Options;
    if (m_pEngineCamera) {
        // These are Direct3D's own values: fill mode 2 is wireframe and 3 solid, shade mode 2 is
        // Gouraud and 1 flat.
        m_pEngineCamera->SetPolygonMode(options.m_bWireFrame ? 2 : 3);
        m_pEngineCamera->SetShadingMode(options.m_bGouraud ? 2 : 1);
    }
    m_RenderWindow.Update(false);
}

void C3DWindow::OnPaint()
{
    if (IsIconized() || m_bSuspended) return;
    // The canvas keeps the last picture: an unchanged view is shown again
    // without rendering or presenting, since a present repaints the canvas.
    const wxSize client = m_canvas->GetClientSize();
    // Done before the dirty test, so the film's transformation fits the canvas even when nothing
    // is rendered.
    FitWVTToRect(m_FilmRect, client.x, client.y, g_FilmWVT);
    if (!m_RenderWindow.IsDirty()) return;
    RenderFrame();
}

void C3DWindow::OnSizeEvent(int cx, int cy)
{
    // GTK has no size loop: the first size event of a burst enters it.
    if (IsShown() && !m_bInSizeMove) m_bInSizeMove = true;
    m_nLastSizeEvent = long(wxGetLocalTimeMillis().GetValue());
    // An empty canvas gives no usable back buffer, so the last real size is kept.
    if (cx > 0 && cy > 0) m_RenderWindow.SetRect(RECT{0, 0, cx, cy});
    // Only a visible window is suspended; sizing it while hidden, as during creation, starts no
    // burst.
    m_bSuspended = m_bInSizeMove;
    if (m_bSuspended) {
        // The background colour stands in for the picture until the burst ends.
        wxClientDC dc(m_canvas);
        const uint32_t c = m_Viewport.m_nBackground;
        // Unpacks 0x00RRGGBB: 0x112233 gives red 17, green 34 and blue 51.
        dc.SetBackground(wxBrush(wxColour((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF)));
        dc.Clear();
    }
}

bool C3DWindow::EndSizeMoveIfQuiet()
{
    if (!m_bInSizeMove) return true;
    // With the last size event at 1000 ms, a check at 1100 returns false and one at 1150 ends the
    // burst.
    if (long(wxGetLocalTimeMillis().GetValue()) - m_nLastSizeEvent < kSizeBurstPause) return false;
    OnExitSizeMove();
    return true;
}

void C3DWindow::OnMoveEvent()
{
    if (m_bSuspended) {
        m_bSuspended = false;
        m_bInSizeMove = false;
    } else if (m_RenderWindow.GetMultisampleType() != D3DMULTISAMPLE_NONE) {
        m_RenderWindow.SetDirty(true);
    }
}

void C3DWindow::OnExitSizeMove()
{
    m_bInSizeMove = false;
    // Must be cleared before the redraw, since OnPaint does nothing while suspended. The redraw
    // then replaces the plain background with the picture.
    m_bSuspended = false;
    Redraw(false);
}

// Runs on every show and hide. Playback stops and the refresh statistics start again either way;
// the first show restores the stored placement, and each hide stores the current one.
void C3DWindow::OnShowWindow(bool show)
{
    m_RefreshRate.Reset();
    m_RenderWindow.SetDirty(true);
    StopAnimation();
    fw::Profile& profile = fw::AppProfile();
    if (show && m_bFirstShow) {
        m_bFirstShow = false;
        RECT view{0, 0, 0, 0};
        // The main view's client area in screen coordinates, handed to the placement rule together
        // with the stored text; it stays empty when there is no such window.
        if (auto* window = static_cast<wxWindow*>(g_hwndView)) {
            const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
            const wxSize size = window->GetClientSize();
            view = RECT{origin.x, origin.y, origin.x + size.x, origin.y + size.y};
        }
        // The same rule places the side view.
        const RECT r = CSideViewWnd::FirstPlacement(profile.GetString(L"PARAMETERS", L"3DWND", L"0 0 0 0"), view);
        // The absolute values keep the size positive even if the stored corners are in reverse
        // order.
        SetSize(r.left, r.top, std::abs(r.right - r.left), std::abs(r.bottom - r.top));
        RepositionBars();
        Redraw(false);
    } else if (!show && !IsIconized()) {
        const wxRect r = GetScreenRect();
        profile.WriteString(L"PARAMETERS", L"3DWND",
                            CSideViewWnd::FormatPlacement(RECT{r.x, r.y, r.x + r.width, r.y + r.height}));
    }
    // The window listens to the drawing only while shown, so edits cause no redraws of a hidden
    // view.
    if (Zeichna::Block* block = EditedDrawing()->GetMainBlock()) {
        if (show)
            block->AddRedrawListener(this);
        else
            block->RemoveRedrawListener(this);
    }
}

void C3DWindow::OnKeyDown(int keyCode, bool control, bool shift)
{
    if ((keyCode == 'W' || keyCode == 'w') && control && shift) {
        int32_t& wireframe = m_Record.m_Options.m_bWireFrame;
        // Any value other than 0 counts as on and becomes 0, so the option ends up as exactly 0 or
        // 1.
        wireframe = wireframe ? 0 : 1;
        Redraw(false);
    }
}

void C3DWindow::OnFEResultSelected()
{
    if (!m_feCombo || m_feCombo->GetSelection() == wxNOT_FOUND) return;
    m_StatusOverlay.OnFEResultSelected(
        reinterpret_cast<intptr_t>(m_feCombo->GetClientData(unsigned(m_feCombo->GetSelection()))));
    Redraw(false);
}

// The ids OnCommand lets through. A new command has to be added here as well as to the switch or
// the playback or photo handler; otherwise it is dropped without a message.
const std::vector<int>& C3DWindow::HandledCommands()
{
    static const std::vector<int> ids = {ID_LIGHTS,
                                         ID_OPTIONS,
                                         ID_CUSTOMIZE,
                                         ID_CAMERA,
                                         ID_CREATE_VIDEO,
                                         7052,
                                         7053,
                                         7054,
                                         7055,
                                         7056,
                                         ID_PLAY,
                                         ID_PLAY_VIDEO,
                                         ID_PRINT,
                                         ID_PREVIEW,
                                         ID_LOAD_KIN3,
                                         ID_PHOTO_LOAD,
                                         ID_PHOTO_REMOVE,
                                         ID_PHOTO_PLACE,
                                         ID_PHOTO_MOVE,
                                         ID_PHOTO_ZOOM,
                                         ID_PHOTO_COLORS,
                                         ID_PHOTO_CONTRAST};
    return ids;
}

void C3DWindow::OnCommand(int id)
{
    // The menu binding receives every command id that reaches the window, so ids of others are
    // filtered out first.
    if (std::find(HandledCommands().begin(), HandledCommands().end(), id) == HandledCommands().end()) return;
    // A disabled command does nothing, also when it comes from an accelerator.
    if (!IsPhotoCommandEnabled(id)) return;
    switch (id) {
    case ID_LIGHTS: OnLightDialog(); break;
    case ID_OPTIONS: OnOptions(); break;
    case ID_CUSTOMIZE: OnCustomize(); break;
    case ID_CAMERA: OnCameraDialog(); break;
    case ID_CREATE_VIDEO: OnCreateVideo(); break;
    case 7052: ViewAlongPlusY(); break;
    case 7053: ViewAlongMinusX(); break;
    case 7054: ViewFromTop(); break;
    case 7055: ViewAlongMinusY(); break;
    case 7056: ViewAlongPlusX(); break;
    default:
        // Playback is asked first; only what it does not take goes to the picture commands.
        if (!OnPlaybackCommand(id)) OnPhotoCommand(id);
        break;
    }
}

// The dialog edits copies in values, which reach the record only on OK. Device settings and film
// height go straight to their targets through the links, and nothing here takes them back on
// Cancel. The links refer to locals, so these must live until RunOGLOptions returns.
void C3DWindow::OnOptions()
{
    View3DWindowValues values;
    values.options = m_Record.m_Options;
    values.status = m_Record.m_StatusOptions;
    values.skyPath = m_strSkyTexture;
    values.speedFactor = m_dSpeed;
    values.cameraVehicle = m_Record.m_Camera.m_nRelMode;
    D3DSettings device = m_D3DSettings;
    EngineD3DEnumeration enumeration;
    D3DSettingsDialogLink deviceLink(device, enumeration, [this, &device] { ApplyDeviceSettings(device); });
    // The film's half height is the camera's; the window's film follows.
    struct Film : CameraFilmLink {
        explicit Film(Zeichna::fRect& window) : m_window(window) {}
        double HalfHeight() const override { return g_FilmRect.top; }
        void SetHalfHeight(double h) override
        {
            // Keeps both films symmetric about zero: a half height of 50 sets top to 50 and bottom
            // to -50 in the global and the window's own rectangle.
            g_FilmRect.top = m_window.top = float(h);
            g_FilmRect.bottom = m_window.bottom = float(-h);
        }
        Zeichna::fRect& m_window;
    } film(m_FilmRect);
    OGLDialogLinks links;
    links.device = &deviceLink;
    GUI::CamRelDialogLink cameraRelative(values.cameraVehicle);
    links.cameraRelative = &cameraRelative;
    links.film = &film;
    bool skyChanged = false;
    if (RunOGLOptions(this, values, links, &skyChanged) != ui::IDOK) return;
    m_Record.m_Options = values.options;
    m_Record.m_StatusOptions = values.status;
    m_dSpeed = values.speedFactor;
    // The dome is rebuilt only for a new path; switching the sky on or off is handled by the
    // visibility bit.
    if (skyChanged) {
        m_strSkyTexture = values.skyPath;
        if (g_pSkyTexturePath) *g_pSkyTexturePath = values.skyPath;
        LoadSky();
    }
    m_StatusOverlay.ReadKin3Settings(m_Viewport);
    Redraw(false);
}

void C3DWindow::OnLightDialog()
{
    LightSourceParams lights[8];
    std::copy(std::begin(m_Record.m_Lights), std::end(m_Record.m_Lights), lights);
    // The dialog works on the copy, so a false result leaves the record's lights as they were.
    // With no dialog installed the command does nothing.
    if (!s_lightDialog || !s_lightDialog(this, lights)) return;
    std::copy(std::begin(lights), std::end(lights), m_Record.m_Lights);
    Redraw(false);
}

void C3DWindow::OnCustomize()
{
    CustomizeBarsTarget target;
    target.bars = GetCommandBars();
    target.show = [this](int barId, bool show) {
        // Looked up by id on every call, because restoring rebuilds the bars and a kept pointer
        // would no longer hold.
        if (ui::CommandBar* bar = GetCommandBars() ? GetCommandBars()->FindBar(barId) : nullptr) {
            bar->visible = show;
            ShowBars();
        }
    };
    target.restore = [this] {
        CreateCommandBars();
        SetToolTips();
    };
    RunCustomizeBars(this, std::move(target));
}

void SetLightDialog(LightDialog dialog)
{
    s_lightDialog = std::move(dialog);
}

void InstallView3DWindow(wxWindow* mainFrame)
{
    s_mainFrame = mainFrame;
    SetPlanToolWindowFactory(ToolSlot::View3DWnd, [](const PlanToolWindowSpec& request) -> ToolWindow* {
        // Null tells the caller that there is no window for the slot. The engine is started only
        // here, at the first request, not when the factory is installed.
        if (!s_mainFrame || !StartEngine()) return nullptr;
        C3DWindow* window = nullptr;
        try {
            window = new C3DWindow(s_mainFrame, request);
            // Hidden before the second stage, so an unfinished window is not seen and its size
            // events start no burst.
            window->Hide();
            if (window->OnCreate()) return window->AsToolWindow();
        } catch (const dx::DxError& error) {
            // The device refused what the scene needs: the slot stays empty.
            fw::ShowMessage(error.GetMessage(), fw::MB_ICONEXCLAMATION);
        }
        // Reached when OnCreate returns false or throws the device error. If the constructor
        // itself threw, window is still null and there is nothing to destroy.
        if (window) window->Destroy();
        return nullptr;
    });
    C3DWindow::InstallCameraLink();
    C3DWindow::InstallPlaybackLinks();
    // Called through ReleaseDeviceTextures, also from the window's destructor, and does nothing
    // while there is no window.
    ProgramLinks().view3DTextures = [] {
        if (g_p3DWindow) g_p3DWindow->ReleaseRenderWindowObjects();
        if (g_p3DWindow) g_p3DWindow->ReleasePhoto();
    };
}

void RemoveView3DWindow()
{
    // The factory goes first, so no new window can be requested while the links and the engine are
    // taken away.
    SetPlanToolWindowFactory(ToolSlot::View3DWnd, nullptr);
    C3DWindow::RemoveCameraLink();
    C3DWindow::RemovePlaybackLinks();
    ProgramLinks().view3DTextures = nullptr;
    s_mainFrame = nullptr;
    // The engine goes with the last window; a window still open keeps it.
    if (!g_p3DWindow) delete std::exchange(s_engine, nullptr);
}
