/*
 * Hosts the recorder diagrams in a window with a menu, a canvas and a status bar. Menu, mouse and
 * paint events arrive here and are passed to the CUDSWndCore part, which in turn uses this class
 * for the cursor, the inverted marker lines, captions and dialogs. Commands go through
 * OnCommandId, which refreshes the menu's check marks and enabled items after the core has handled
 * one. The window is created hidden by a factory, and closing it hides it, so its state lasts
 * until it is destroyed.
 */
#include "program/windows/diagrams/UdsWnd.h"

#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/KZVWinApp.h"
#include "kzvlib/ui/KZVDialog.h"
#include "platform/fw/Profile.h"
#include "platform/fw/CodePage.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"
#include "program/app/ToolWindows.h"
#include "program/windows/app/WxToolWindow.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/windows/planview/CursorClip.h"
#include "program/model/vehicle/Car.h"
#include "program/windows/vehicledata/UdsDialogs.h"
#include "zeichna/document/FileHelpers.h"

#include <wx/image.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

// Set by the constructor and cleared by the destructor; null while there is no such window.
CUDSWnd* g_hwndUdsWnd = nullptr;

namespace {

constexpr int kMenuBarTitle = 187;
constexpr uint32_t kStrTitle = 40359;
constexpr int kRopNot = 6;
const wchar_t* const kCopyItemText = L"UDS Daten auf Fahrzeuge kopieren...";

wxWindow* s_mainFrame = nullptr;

// Left and top belong to the rectangle, right and bottom do not, so an empty rectangle contains no
// point.
bool Inside(const RECT& r, int32_t x, int32_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Without a plan view the result is empty, and UdsFirstPlacement then finds no stored corner
// inside it.
RECT PlanViewScreenRect()
{
    RECT plan{0, 0, 0, 0};
    if (auto* view = static_cast<wxWindow*>(g_hwndView)) {
        const wxPoint origin = view->ClientToScreen(wxPoint(0, 0));
        const wxSize size = view->GetClientSize();
        plan = RECT{origin.x, origin.y, origin.x + size.x, origin.y + size.y};
    }
    return plan;
}

const wxCursor& MarkCursor()
{
    static wxCursor cursor;
    // Set before the attempt, so a file that cannot be loaded is tried once and the cursor stays
    // invalid. SetMarkCursor checks for that.
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        const std::filesystem::path path = std::filesystem::path(fw::ToUtf8(KZVLib::CKZVWinApp::GetModulePath())) /
                                           fw::ToUtf8(CursorResourceFile(kShowMarkCursor.name, kShowMarkCursor.id));
        // wxImage cannot read a PNG until its handler is registered, and the handler may already
        // be there.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        wxImage image;
        if (image.LoadFile(path.string(), wxBITMAP_TYPE_PNG)) {
            // The hot spot has to be set on the image before the cursor is built from it.
            image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, kCursorHotSpot.x);
            image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, kCursorHotSpot.y);
            cursor = wxCursor(image);
        }
    }
    return cursor;
}

} // namespace

// Keeps the stored rectangle when its top left or bottom right corner lies in the plan view.
// Otherwise the window gets a third of the plan's width and reaches down to half its height: a
// plan of 0 0 1200 800 and a caption height of 20 give 0 140 400 400.
RECT UdsFirstPlacement(const std::wstring& stored, const RECT& plan, int captionHeight)
{
    RECT r{0, 0, 0, 0};
    int32_t v[4] = {};
    const std::string narrow(stored.begin(), stored.end());
    // Unless all four numbers can be read, the text counts as four zeros.
    if (std::sscanf(narrow.c_str(), "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]) == 4) r = RECT{v[0], v[1], v[2], v[3]};
    if (Inside(plan, r.left, r.top) || Inside(plan, r.right, r.bottom)) return r;
    const int32_t width = plan.right - plan.left, height = plan.bottom - plan.top;
    return RECT{plan.left, 7 * captionHeight, plan.left + width / 3, plan.top + height / 2};
}

// The window in its tool-window slot: closing hides it.
class CUDSWnd::Tool : public WxToolWindow {
public:
    explicit Tool(CUDSWnd& owner) : WxToolWindow(ToolSlot::RecorderWnd, owner), m_owner(owner) {}
    // The close box hides the window, and so does closing it from the table.
    void Close() override { m_owner.Hide(); }
    void Update() override { m_owner.Repaint(); }
    void ReloadTexts() override { m_owner.ReloadMenu(); }

private:
    CUDSWnd& m_owner;
};

CUDSWnd::CUDSWnd(wxWindow* parent, const PlanToolWindowSpec& spec) : CKZVXTPWindowBase(0, parent)
{
    SetWindowStyleFlag(wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX);
    SetTitle(ToolWindowCaption(spec.caption));
    m_canvas = new ui::DrawingSurface(this, ui::ToWindowId(IDC_CANVAS), wxSize(200, 120));
    m_canvas->SetRedraw([this](CDC& dc, const RECT& client) { Paint(dc, client); });
    // When the capture is lost, no button release will follow, so every drag is ended here.
    m_canvas->SetCaptureLost([this] { m_bReadoutDrag = m_bMeanDrag = m_bStartTimeDrag = m_nZoomDrag = 0; });
    m_status = new wxStatusBar(this, wxID_ANY, 0);
    m_status->SetFieldsCount(1);
    GetContentSizer()->Add(m_canvas, 1, wxEXPAND);
    GetContentSizer()->Add(m_status, 0, wxEXPAND);
    LoadMenu();
    m_bGrid = 1;

    for (const wxEventTypeTag<wxMouseEvent>& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION})
        m_canvas->Bind(type, &CUDSWnd::OnMouse, this);
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { OnCommandId(ui::FromWindowId(event.GetId())); });
    // The event is neither skipped nor followed by Destroy, so the window survives its close box.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCommandId(ID_HIDE); });
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        OnShowWindow(event.IsShown());
    });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if (event.ControlDown() && event.ShiftDown() && (key == 'U' || key == 'u')) {
            // Copying needs a selected vehicle; ExportWithDialog makes the same test for its own
            // shortcut.
            if (SelectedCar()) OnCommandId(ID_COPY);
        } else if (event.ControlDown() && event.ShiftDown() && (key == 'E' || key == 'e')) {
            ExportWithDialog();
        }
        // Lets the key travel on, since a hooked key that is not skipped would not reach the
        // controls.
        event.Skip();
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        Repaint();
    });
    SetSize(spec.x, spec.y, spec.cx, spec.cy);
    m_tool = std::make_unique<Tool>(*this);
    // From here the car list holds this window's address, so the destructor has to remove it.
    if (g_pCarList) g_pCarList->AddListener(this);
    g_hwndUdsWnd = this;
    // Comes last because it needs the menu loaded above.
    UpdateCommands();
}

CUDSWnd::~CUDSWnd()
{
    // The clip refers to the canvas surface, so it is forgotten while the canvas still exists.
    ForgetCursorClip(m_canvas->Surface());
    if (g_pCarList) g_pCarList->RemoveListener(this);
    // Another window may have taken the pointer over since.
    if (g_hwndUdsWnd == this) g_hwndUdsWnd = nullptr;
    m_tool.reset();
}

// The window keeps ownership of the object; the pointer is valid as long as the window is.
ToolWindow* CUDSWnd::AsToolWindow()
{
    return m_tool.get();
}

void CUDSWnd::LoadMenu()
{
    ui::CommandBars* bars = GetCommandBars() ? GetCommandBars() : InitCommandBars();
    // Emptied first, or a reload would add a second menu bar to the old one.
    bars->Bars().clear();
    KZVLib::KZVResourceHandler::GetSingleton().CreateMenuBar(bars, kMenuBarTitle, IDR_MENU);
    bars->RecalcLayout();
    RepositionBars();
}

void CUDSWnd::ReloadMenu()
{
    LoadMenu();
    SetTitle(LoadAppString(kStrTitle));
    // The rebuilt menu has lost its check marks and the added copy item; this puts both back.
    UpdateCommands();
}

void CUDSWnd::OnInitMenu()
{
    for (int id : {ID_READOUT, ID_ZOOM_RECT, ID_ZOOM_TIME, ID_ZOOM_VALUES, ID_GRID, ID_MEAN, ID_START_TIME, ID_SMOOTH1,
                   ID_SMOOTH3, ID_SMOOTH5, ID_SMOOTH7})
        SetMenuCheck(id, IsCommandChecked(id) ? 1 : 0);
    for (int id : kDiagramItems) SetMenuCheck(id, IsCommandChecked(id) ? 1 : 0);
    ui::CommandBars* bars = GetCommandBars();
    // The copy item is added once per loaded menu, so later calls stop here.
    if (!bars || bars->FindControl(ID_COPY)) return;
    ui::CommandBar* menu = nullptr;
    // The menu bar is recognised as the first bar that begins with a popup.
    for (ui::CommandBar& bar : bars->Bars())
        if (!bar.controls.empty() && bar.controls.front().type == ui::BarControlType::Popup) {
            menu = &bar;
            break;
        }
    // The item goes into the second popup, so a menu with fewer entries is left unchanged.
    if (!menu || menu->controls.size() < 2) return;
    ui::CommandBarControl item;
    item.id = ID_COPY;
    item.caption = kCopyItemText;
    item.beginGroup = true;
    menu->controls[1].controls.push_back(std::move(item));
    bars->RecalcLayout();
}

void CUDSWnd::UpdateCommands()
{
    const LayoutBatch batch(*this);
    // Runs before the enabling below, because it may be what creates the copy item.
    OnInitMenu();
    for (int id : kDiagramItems) MyEnableMenuItem(id, IsCommandEnabled(id) ? 1 : 0);
    MyEnableMenuItem(ID_COPY, IsCommandEnabled(ID_COPY) ? 1 : 0);
    if (ui::CommandBars* bars = GetCommandBars()) bars->RecalcLayout();
}

const std::vector<int>& CUDSWnd::HandledCommands()
{
    // Built at the first call: the core's commands plus those that need a real window.
    static const std::vector<int> ids = [] {
        std::vector<int> own = CUDSWndCore::HandledCommands();
        own.insert(own.end(), {ID_HIDE, ID_OFFSETS, ID_PRINT, ID_PREVIEW});
        return own;
    }();
    return ids;
}

bool CUDSWnd::OnCommandId(int id)
{
    // Unknown ids are refused, so the caller can tell that the command is not for this window.
    if (std::find(HandledCommands().begin(), HandledCommands().end(), id) == HandledCommands().end()) return false;
    switch (id) {
    case ID_HIDE: Hide(); return true;
    case ID_OFFSETS:
        // The command works as a switch: a visible offset dialog is closed, otherwise one is
        // opened.
        if (g_hwndUdsOffsetDlg && g_hwndUdsOffsetDlg->IsShown())
            g_hwndUdsOffsetDlg->Close();
        else
            OpenUdsOffsetDlg(static_cast<wxWindow*>(g_hwndView));
        return true;
    case ID_PRINT:
    case ID_PREVIEW: {
        // Posted: the plan view prints after this command has returned.
        const int command = id == ID_PRINT ? ID_PRINT_LAYOUT : ID_PREVIEW_LAYOUT;
        CallAfter([command] { ui::CommandRouter::Instance().Route(command); });
        return true;
    }
    default: break;
    }
    const bool handled = CUDSWndCore::OnCommand(id);
    // A handled command can change what is checked or enabled, so the menu is brought up to date
    // at once.
    if (handled) UpdateCommands();
    return handled;
}

void CUDSWnd::ExportWithDialog()
{
    if (!SelectedCar()) return;
    fw::Profile& profile = fw::AppProfile();
    const std::wstring folder = profile.GetString(L"DIRECTORIES", L"UDSEXPORT", L"");
    // The folder is put straight in front of the pattern, so the stored text has to end with its
    // path separator.
    KZVLib::CKZVFileDialog dlg(0, L".txt", folder + L"*.txt",
                               KZVLib::OFN_HIDEREADONLY | KZVLib::OFN_OVERWRITEPROMPT | KZVLib::OFN_ENABLESIZING,
                               L"Text Files (*.txt) | *.txt ||", this);
    if (ui::RunModal(dlg) != wxID_OK) return;
    const std::wstring path = ui::ChosenPath(dlg);
    if (path.empty()) return;
    ExportText(m_nCar, path);
    // The folder is remembered after an export; cancelling keeps the earlier one.
    profile.WriteString(L"DIRECTORIES", L"UDSEXPORT", DxfGetDrivePath(path));
}

void CUDSWnd::Repaint()
{
    if (m_canvas) m_canvas->Surface().Invalidate();
}

void CUDSWnd::SetCaption(const std::wstring& text)
{
    SetTitle(text);
}

void CUDSWnd::ShowStatusText(const std::wstring& text)
{
    m_status->SetStatusText(text);
}

void CUDSWnd::ShowStartTimeDialog(bool open)
{
    if (open)
        OpenUdsStartTimeDlg(static_cast<wxWindow*>(g_hwndView));
    else if (CUdsStartTimeDlg* dlg = std::exchange(g_hwndUdsStartTimeDlg, nullptr))
        dlg->Destroy();
}

void CUDSWnd::ShowStartTime()
{
    if (g_hwndUdsStartTimeDlg) ShowUdsCursorTime(g_hwndUdsStartTimeDlg);
}

void CUDSWnd::SetMarkCursor(bool mark)
{
    // Without a usable mark cursor the canvas falls back to the default one.
    m_canvas->SetCursor(mark && MarkCursor().IsOk() ? MarkCursor() : wxNullCursor);
}

void CUDSWnd::HoldMouse(bool confine)
{
    // The pointer is never confined; the zoom clamps its points itself.
    (void)confine;
    ClipCursorToWindow(m_canvas->Surface());
}

void CUDSWnd::LetMouseGo()
{
    ReleaseCursorClip();
}

// Draws the open line through the points by inverting the pixels beneath, so drawing the same line
// again removes it. At least one point is required, as the first is read without a test. Without a
// device context nothing is drawn.
void CUDSWnd::Invert(const POINT* points, int count)
{
    gdi::WindowSurface& surface = m_canvas->Surface();
    CDC* dc = surface.AcquireDC();
    if (!dc) return;
    dc->SetROP2(kRopNot);
    dc->MoveTo(points[0].x, points[0].y);
    for (int i = 1; i < count; ++i) dc->LineTo(points[i].x, points[i].y);
    surface.ReleaseDC(dc);
}

void CUDSWnd::InvertVLine(int x, int top, int bottom)
{
    const POINT p[2] = {{x, top}, {x, bottom}};
    Invert(p, 2);
}

void CUDSWnd::InvertHLine(int y, int left, int right)
{
    const POINT p[2] = {{left, y}, {right, y}};
    Invert(p, 2);
}

void CUDSWnd::InvertRect(POINT a, POINT b)
{
    // The first corner is repeated at the end because Invert does not close the outline.
    const POINT p[5] = {a, {b.x, a.y}, b, {a.x, b.y}, a};
    Invert(p, 5);
}

int CUDSWnd::LineBottom() const
{
    // The canvas ends where the status bar begins.
    return m_canvas->GetClientSize().y;
}

void CUDSWnd::Paint(CDC& dc, const RECT& client)
{
    dc.FillSolidRect(client, 0xFFFFFF);
    // A minimised window has no useful diagram area, so it gets just the background.
    if (IsIconized()) return;
    DrawDiagrams(&dc, client);
}

// Three event types are bound to this handler, so whatever is not a press or a release is a
// movement.
void CUDSWnd::OnMouse(wxMouseEvent& event)
{
    const POINT pt{event.GetX(), event.GetY()};
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN)
        OnLeftDown(pt);
    else if (type == wxEVT_LEFT_UP)
        OnLeftUp(pt);
    else
        OnMouseMove(pt);
}

// The first showing restores the saved placement; later changes of visibility save the current
// one. A minimised window is not saved, so the last normal placement stays on record.
void CUDSWnd::OnShowWindow(bool show)
{
    fw::Profile& profile = fw::AppProfile();
    if (show && m_bFirstShow) {
        m_bFirstShow = 0;
        // The metric is -1 where the platform does not know it, which would put the default
        // placement above the screen.
        const int caption = std::max(wxSystemSettings::GetMetric(wxSYS_CAPTION_Y, this), 1);
        const RECT r =
            UdsFirstPlacement(profile.GetString(L"PARAMETERS", L"UDSWND", L"0 0 0 0"), PlanViewScreenRect(), caption);
        // Taking absolute values gives a valid size even if the stored corners are swapped.
        SetSize(r.left, r.top, std::abs(r.right - r.left), std::abs(r.bottom - r.top));
        RepositionBars();
    } else if (!IsIconized()) {
        const wxRect r = GetScreenRect();
        char buffer[64];
        // Writes corners rather than a size, in the order UdsFirstPlacement reads: a 640 by 480
        // window at 100, 50 becomes "100 50 740 530".
        std::snprintf(buffer, sizeof buffer, "%d %d %d %d", r.x, r.y, r.x + r.width, r.y + r.height);
        profile.WriteString(L"PARAMETERS", L"UDSWND",
                            std::wstring(buffer, buffer + std::char_traits<char>::length(buffer)));
    }
    if (show) UpdateCommands();
}

void InstallUdsWindow(wxWindow* mainFrame)
{
    s_mainFrame = mainFrame;
    SetPlanToolWindowFactory(ToolSlot::RecorderWnd, [](const PlanToolWindowSpec& spec) -> ToolWindow* {
        // The factory captures nothing and reads the frame from s_mainFrame, so it creates no
        // window once the frame has been cleared.
        if (!s_mainFrame) return nullptr;
        auto* wnd = new CUDSWnd(s_mainFrame, spec);
        // Whoever asks for the tool window decides when to show it.
        wnd->Hide();
        return wnd->AsToolWindow();
    });
}

void RemoveUdsWindow()
{
    // The factory is withdrawn before the frame pointer it uses is cleared.
    SetPlanToolWindowFactory(ToolSlot::RecorderWnd, nullptr);
    s_mainFrame = nullptr;
}
