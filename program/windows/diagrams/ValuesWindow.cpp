/*
 * Shows the report text in a rich text control and carries the user's edits back to the model
 * behind g_ValuesWnd. LoadText rebuilds the control from the model's paragraphs and TakeEdits
 * reads it back, so code that needs typed text, such as printing or a font change, calls TakeEdits
 * before it reads or reloads the model. Commands from the bars and the context menu meet in
 * OnCommandId, and UpdateCommands then copies the report modes and the selection's format to the
 * bars. InstallValuesWindow registers a factory that creates the window hidden, and closing only
 * hides it, so the text and modes outlast a close.
 */
#include "program/windows/diagrams/ValuesWindow.h"

#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/ui/KZVDialog.h"
#include "platform/fw/Profile.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/MenuItems.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"
#include "program/app/ToolWindows.h"
#include "program/windows/app/WxToolWindow.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/windows/frame/ui/CustomizeBarsDlg.h"
#include "program/windows/frame/ui/RepOptionsDlg.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/PlanViewPrinting.h"

#include <wx/fontdlg.h>
#include <wx/menu.h>
#include <wx/persist.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <map>
#include <utility>

// Set near the end of the constructor and cleared by the destructor; null means there is no
// window, and users such as ValuesPrintText test for that.
CValuesWindow* g_hwndValuesWnd = nullptr;

namespace {

constexpr int kMenuBarTitle = 187;
constexpr uint32_t kStrFormatBar = 212;
constexpr int kCustomize = 35001;
const wchar_t* const kCustomizeText = L"Customize...";
// Names both the stored bar layout and the stored window placement, so a change here makes the
// program lose sight of what users have saved.
const wchar_t* const kPlacementName = L"CValuesWnd";

// Each button's id with the string that serves as both its caption and its tooltip; the order here
// is the order on the bar.
constexpr std::pair<int, uint32_t> kFormatButtons[] = {
    {CValuesWindow::ID_BOLD, 630},       {CValuesWindow::ID_ITALIC, 631}, {CValuesWindow::ID_UNDERLINE, 632},
    {CValuesWindow::ID_ALIGN_LEFT, 633}, {CValuesWindow::ID_CENTRE, 634}, {CValuesWindow::ID_ALIGN_RIGHT, 635},
    {CValuesWindow::ID_BULLETS, 636},
};

// The row switches that UpdateCommands greys while a report mode is on.
constexpr int kRowGroups[] = {989, 990, 991, 992, 993, 1031, 1032, 1033};

// Parent of the window the factory creates; while it is null the factory returns null.
wxWindow* s_mainFrame = nullptr;

// Tab stops: the model keeps twips, the control tenths of a millimetre.
int TwipsToTenthsMm(int32_t twips)
{
    // An inch is 1440 twips or 254 tenths, so 720 twips give 127. A tenth is coarser than a twip,
    // so a stop can shift on the way there and back: 100 twips become 18 tenths and return as 102.
    return static_cast<int>(std::lround(twips * 254.0 / 1440.0));
}
int32_t TenthsMmToTwips(int tenths)
{
    return static_cast<int32_t>(std::lround(tenths * 1440.0 / 254.0));
}

wxRichTextAttr ParagraphAttr(const RichParagraph& p)
{
    wxRichTextAttr a;
    wxArrayInt tabs;
    for (int32_t t : p.tabs) tabs.Add(TwipsToTenthsMm(t));
    a.SetTabs(tabs);
    a.SetAlignment(p.align == ParagraphAlign::Centre  ? wxTEXT_ALIGNMENT_CENTRE
                   : p.align == ParagraphAlign::Right ? wxTEXT_ALIGNMENT_RIGHT
                                                      : wxTEXT_ALIGNMENT_LEFT);
    if (p.bullet) {
        a.SetBulletStyle(wxTEXT_ATTR_BULLET_STYLE_STANDARD);
        // Tenths of a millimetre: the bullet stands 6 mm from the margin and the text another 6 mm
        // in. ToggleBullets uses the same 60, and the two must agree or a bullet would move at the
        // next LoadText.
        a.SetLeftIndent(60, 60);
    } else {
        // The style is set even without a bullet, so HasBulletStyle alone is true for plain
        // paragraphs too; readers must also compare the style with NONE.
        a.SetBulletStyle(wxTEXT_ATTR_BULLET_STYLE_NONE);
        a.SetLeftIndent(0, 0);
    }
    return a;
}

wxRichTextAttr CharAttr(const RichCharFormat& f)
{
    wxRichTextAttr a;
    a.SetFontFaceName(f.face);
    // 20 twips make a point and the control gets whole points of at least 1: 210 twips are 10.5
    // points and show as 11. TakeEdits finds the exact size again through its table of sizes.
    a.SetFontPointSize(std::max(1, static_cast<int>(std::lround(f.sizeTwips / 20.0))));
    a.SetFontWeight(f.bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    a.SetFontStyle(f.italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
    a.SetFontUnderlined(f.underline);
    return a;
}

} // namespace

// The window in its tool-window slot: the calls of the application and the
// plan view become the report's.
class CValuesWindow::Tool : public WxToolWindow {
public:
    explicit Tool(CValuesWindow& owner) : WxToolWindow(ToolSlot::ValuesWnd, owner), m_owner(owner) {}
    // Takes the same way as the menu's hide command, so the window object survives a close.
    void Close() override { m_owner.OnCommandId(215); }
    void Update() override { g_ValuesWnd.Refresh(1); }
    void SetText(const std::wstring& text) override
    {
        // ShowText(true) reloads the control from the model, which is what brings the new text on
        // screen. Edits not yet taken are replaced by it.
        m_owner.ShowText(false);
        g_ValuesWnd.SetText(text);
        m_owner.ShowText(true);
    }
    void SetTextFont(const gdi::LOGFONTW& font, bool refresh) override { m_owner.TakeTextFont(font, refresh); }
    void ReloadTexts() override { m_owner.ReloadMenu(); }
    void OnIdle() override
    {
        // Catches mode changes made outside this window; a pass that finds nothing different
        // leaves the bars alone.
        if (m_owner.IsShown()) m_owner.UpdateCommands();
    }

private:
    CValuesWindow& m_owner;
};

namespace {

// What the plan view prints: the text as the user left it.
class ValuesPrintText : public ValuesTextLink {
public:
    std::wstring Text() override
    {
        // Without a window there are no edits to fetch, and the model's text is returned as it
        // stands.
        if (g_hwndValuesWnd) g_hwndValuesWnd->TakeEdits();
        return g_ValuesWnd.Text().PlainText();
    }
};

// Static because InstallValuesWindow hands out its address, which must stay valid until
// RemoveValuesWindow withdraws it.
ValuesPrintText s_printText;

} // namespace

// The order matters: LoadMenu ends in UpdateCommands, which reads m_edit, so the control must
// exist before the menu is loaded. LoadText comes last and fills the finished control.
CValuesWindow::CValuesWindow(wxWindow* parent, const PlanToolWindowSpec& place) : CKZVXTPWindowBase(0, parent)
{
    SetWindowStyleFlag(wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX);
    SetTitle(ToolWindowCaption(place.caption));
    m_edit = new wxRichTextCtrl(this, ui::ToWindowId(IDC_TEXT), wxEmptyString, wxDefaultPosition, wxSize(90, 90),
                                wxRE_MULTILINE | wxVSCROLL | wxHSCROLL);
    GetContentSizer()->Add(m_edit, 1, wxEXPAND);
    // The popup call wants client coordinates while OnContextMenu works in screen ones. It is held
    // as a function so that the choice can be supplied in another way.
    m_chooser = [this](wxMenu& menu, const wxPoint& at) {
        return GetPopupMenuSelectionFromUser(menu, ScreenToClient(at));
    };

    // The report modes of another session do not carry over.
    g_ValuesWnd.m_bSectionReport = 0;
    g_ValuesWnd.m_bTemplateReport = 0;
    // The template's path is kept between sessions although its mode starts switched off.
    g_ValuesWnd.m_strTemplatePath = fw::AppProfile().GetString(L"VALUESWND", L"TEMPLATE", L"");
    LoadMenu();

    // Event ids are window ids and are turned back into command ids first. A command not handled
    // here is skipped, so it can travel on to other handlers.
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
        if (!OnCommandId(ui::FromWindowId(event.GetId()))) event.Skip();
    });
    // The event is neither skipped nor answered with Destroy, so the window stays alive and can be
    // shown again with its contents.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        Hide();
        if (GetCommandBars()) GetCommandBars()->SaveLayout(fw::AppProfile(), kPlacementName);
    });
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        OnShowWindow(event.IsShown());
    });
    // Only the return from the minimised state counts. The call is posted so that it runs after
    // the event has been dealt with.
    Bind(wxEVT_ICONIZE, [this](wxIconizeEvent& event) {
        event.Skip();
        if (!event.IsIconized()) CallAfter([] { g_ValuesWnd.OnResized(); });
    });
    // Skip lets the frame lay out its sizer, without which the text control would keep its old
    // size; OnResized is posted to run after that.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        CallAfter([] { g_ValuesWnd.OnResized(); });
    });
    // Not skipped, so the rich text control's built-in menu does not open as well.
    m_edit->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) { OnContextMenu(event.GetPosition()); });
    m_edit->Bind(wxEVT_RICHTEXT_SELECTION_CHANGED, [this](wxRichTextEvent& event) {
        event.Skip();
        UpdateCommands();
    });

    SetSize(place.x, place.y, place.cx, place.cy);
    // Kept apart from SetSize because these are plan view coordinates; OnShowWindow converts them
    // at the first showing.
    m_firstPlace = wxPoint(place.x, place.y);
    m_tool = std::make_unique<Tool>(*this);
    g_ValuesWnd.SetRefreshView(this);
    g_hwndValuesWnd = this;
    LoadText();
}

CValuesWindow::~CValuesWindow()
{
    // Cleared only when it still points here, so the pointer to another window would survive.
    if (g_hwndValuesWnd == this) g_hwndValuesWnd = nullptr;
    g_ValuesWnd.SetRefreshView(nullptr);
    m_tool.reset();
}

ToolWindow* CValuesWindow::AsToolWindow()
{
    return m_tool.get();
}

// Builds the bars from nothing each time, so it also serves a language change and the customize
// dialog. The stored layout is loaded after the standard bars have been built, and the command
// states are set last because the controls are new.
void CValuesWindow::LoadMenu()
{
    ui::CommandBars* bars = GetCommandBars() ? GetCommandBars() : InitCommandBars();
    bars->Bars().clear();
    KZVLib::KZVResourceHandler::GetSingleton().CreateMenuBar(bars, kMenuBarTitle, IDR_MENU);
    ui::CommandBar& format = bars->AddBar(LoadAppString(kStrFormatBar));
    for (const auto& [id, tip] : kFormatButtons) {
        ui::CommandBarControl c;
        c.id = id;
        c.caption = LoadAppString(tip);
        c.tooltip = c.caption;
        // Starts a group at the left alignment and at the bullets, giving three groups: bold,
        // italic, underline; the three alignments; bullets.
        c.beginGroup = id == ID_ALIGN_LEFT || id == ID_BULLETS;
        format.controls.push_back(std::move(c));
    }
    bars->LoadLayout(fw::AppProfile(), kPlacementName);
    bars->RecalcLayout();
    RepositionBars();
    // The new controls know nothing of an earlier EnableMenu(false), so the lock is applied again.
    if (!m_bMenuEnabled) EnableMenu(false);
    UpdateCommands();
}

void CValuesWindow::ReloadMenu()
{
    LoadMenu();
}

// Affects just the first three entries of the menu bar; later entries and the format bar keep
// their state. The flag is stored even when there are no bars, so the next LoadMenu can apply it.
void CValuesWindow::EnableMenu(bool enable)
{
    m_bMenuEnabled = enable;
    ui::CommandBars* bars = GetCommandBars();
    if (!bars) return;
    for (ui::CommandBar& bar : bars->Bars()) {
        if (bar.barId != KZVLib::kMenuBarId) continue;
        for (size_t i = 0; i < bar.controls.size() && i < 3; ++i) bar.controls[i].enabled = enable;
    }
    bars->RecalcLayout();
}

// Runs on idle, on selection changes and after commands, so it compares before it writes and lays
// the bars out again only if a check or an enabled state has changed.
void CValuesWindow::UpdateCommands()
{
    CValuesWnd& v = g_ValuesWnd;
    // One active report mode is enough to grey the row switches; their checks still show the
    // stored choice.
    const bool anyMode = v.m_bManoeuvreReport || v.m_bCollisionReport || v.m_bPhaseReport || v.m_bTrajectoryReport ||
                         v.m_bSectionReport || v.m_bTemplateReport;
    const std::pair<int, int> checks[] = {
        {989, v.m_bTimeRows},         {990, v.m_bWheelRowsA},      {991, v.m_bWheelRowsB},
        {992, v.m_bWheelRowsC},       {993, v.m_bEnergyRows},      {1031, v.m_bFrictionRows},
        {1032, v.m_bSpeedRows},       {1033, v.m_bAccelRows},      {1034, v.m_bManoeuvreReport},
        {1035, v.m_bCollisionReport}, {1039, v.m_bPhaseReport},    {40001, v.m_bTrajectoryReport},
        {32810, v.m_bSectionReport},  {7063, v.m_bTemplateReport},
    };
    ui::CommandBars* bars = GetCommandBars();
    if (!bars) return;
    bool changed = false;
    // An id without a control on the bars is passed over.
    const auto set = [&](int id, bool checked, bool enabled) {
        ui::CommandBarControl* c = bars->FindControl(id);
        if (!c || (c->checked == checked && c->enabled == enabled)) return;
        c->checked = checked;
        c->enabled = enabled;
        changed = true;
    };
    for (const auto& [id, on] : checks) {
        // Row switches depend on anyMode, while a mode's own item keeps the enabled state it has.
        // With m_bPhaseReport on, 989 is greyed but 1039 can still be chosen to switch the mode
        // off.
        const bool rowGroup = std::find(std::begin(kRowGroups), std::end(kRowGroups), id) != std::end(kRowGroups);
        const ui::CommandBarControl* c = bars->FindControl(id);
        set(id, on != 0, rowGroup ? !anyMode : (c ? c->enabled : true));
    }
    // The format buttons follow the selection.
    const long caret = m_edit->GetInsertionPoint();
    const wxRichTextParagraph* para = m_edit->GetBuffer().GetParagraphAtPosition(caret, true);
    const bool bullet = para && para->GetAttributes().HasBulletStyle() &&
                        para->GetAttributes().GetBulletStyle() != wxTEXT_ATTR_BULLET_STYLE_NONE;
    const std::pair<int, bool> format[] = {
        {ID_BOLD, m_edit->IsSelectionBold()},
        {ID_ITALIC, m_edit->IsSelectionItalics()},
        {ID_UNDERLINE, m_edit->IsSelectionUnderlined()},
        {ID_ALIGN_LEFT, m_edit->IsSelectionAligned(wxTEXT_ALIGNMENT_LEFT)},
        {ID_CENTRE, m_edit->IsSelectionAligned(wxTEXT_ALIGNMENT_CENTRE)},
        {ID_ALIGN_RIGHT, m_edit->IsSelectionAligned(wxTEXT_ALIGNMENT_RIGHT)},
        {ID_BULLETS, bullet},
    };
    for (const auto& [id, on] : format) set(id, on, true);
    if (changed) bars->RecalcLayout();
}

// OnCommandId rejects an id missing from this list before it reaches the switch, so a new command
// needs an entry here as well as its case.
const std::vector<int>& CValuesWindow::HandledCommands()
{
    static const std::vector<int> ids = {
        // The file commands of the values.
        201, 202, 203, 204,
        // Print, preview, the editing commands, hide, font and report options.
        205, 40002, 206, 207, 208, 209, 210, 211, 215, 219, 130, 7048, kCustomize, ID_BOLD, ID_ITALIC, ID_UNDERLINE,
        ID_ALIGN_LEFT, ID_CENTRE, ID_ALIGN_RIGHT, ID_BULLETS,
        // The rows and report modes.
        989, 990, 991, 992, 993, 1031, 1032, 1033, 1034, 1035, 1039, 40001, 32810, 7063};
    return ids;
}

// An id passes the list first, then the file commands, then the switch, and the report commands
// take what is left. Cases that return skip UpdateCommands; those that break reach it, because
// they change a check or a format.
bool CValuesWindow::OnCommandId(int id)
{
    if (std::find(HandledCommands().begin(), HandledCommands().end(), id) == HandledCommands().end()) return false;
    if (g_ValuesWnd.OnFileCommand(id)) {
        UpdateCommands();
        return true;
    }
    switch (id) {
    case 205:
    case 40002: {
        // Preview can be disabled by LockMenus. The command still counts as handled then, so it is
        // not passed on to other handlers.
        if (id == 40002 && (GetMenuState(40002) & KZVLib::MF_DISABLED)) return true;
        // Posted: the plan view prints after this command has returned.
        const int command = id == 205 ? ID_PRINT_VALUES : ID_PREVIEW_VALUES;
        // The id is captured by value because the lambda runs after this function's locals are
        // gone.
        CallAfter([command] { ui::CommandRouter::Instance().Route(command); });
        return true;
    }
    case 206: m_edit->Undo(); return true;
    case 207: m_edit->Cut(); return true;
    case 208: m_edit->Copy(); return true;
    case 209: m_edit->Paste(); return true;
    case 210: m_edit->DeleteSelection(); return true;
    case 211:
        m_edit->SetFocus();
        m_edit->SelectAll();
        return true;
    case 215: Hide(); return true;
    case 219: return true;
    case 130: OnFontDialog(); return true;
    case ID_BOLD:
    case ID_ITALIC:
    case ID_UNDERLINE:
    case ID_ALIGN_LEFT:
    case ID_CENTRE:
    case ID_ALIGN_RIGHT:
    case ID_BULLETS: ApplyFormat(id); break;
    case kCustomize: {
        RunCustomizeBars(this, ToolWindowBarsTarget(*this, [this] { LoadMenu(); }));
        return true;
    }
    case 7048: {
        CRepOptionsDlg dialog(this);
        // The text is rebuilt only when the options were confirmed.
        if (ui::RunModal(dialog) == wxID_OK) g_ValuesWnd.Refresh(0);
        return true;
    }
    default:
        // False sends the event on, just as for an id outside the list.
        if (!g_ValuesWnd.OnReportCommand(id)) return false;
        break;
    }
    UpdateCommands();
    return true;
}

void CValuesWindow::ApplyFormat(int id)
{
    // TakeEdits tests this flag beside IsModified, so a change of format without typing also
    // reaches the model.
    m_bFormatted = true;
    switch (id) {
    case ID_BOLD: m_edit->ApplyBoldToSelection(); break;
    case ID_ITALIC: m_edit->ApplyItalicToSelection(); break;
    case ID_UNDERLINE: m_edit->ApplyUnderlineToSelection(); break;
    case ID_ALIGN_LEFT: m_edit->ApplyAlignmentToSelection(wxTEXT_ALIGNMENT_LEFT); break;
    case ID_CENTRE: m_edit->ApplyAlignmentToSelection(wxTEXT_ALIGNMENT_CENTRE); break;
    case ID_ALIGN_RIGHT: m_edit->ApplyAlignmentToSelection(wxTEXT_ALIGNMENT_RIGHT); break;
    default: ToggleBullets(); break;
    }
}

// The paragraph at the start of the range decides for the whole range: if it has a bullet and the
// next two do not, all three end up without one.
void CValuesWindow::ToggleBullets()
{
    const wxRichTextRange range = m_edit->HasSelection()
                                      ? m_edit->GetSelectionRange()
                                      : wxRichTextRange(m_edit->GetInsertionPoint(), m_edit->GetInsertionPoint());
    const wxRichTextParagraph* para = m_edit->GetBuffer().GetParagraphAtPosition(range.GetStart(), true);
    const bool on = para && para->GetAttributes().HasBulletStyle() &&
                    para->GetAttributes().GetBulletStyle() != wxTEXT_ATTR_BULLET_STYLE_NONE;
    wxRichTextAttr a;
    a.SetBulletStyle(on ? wxTEXT_ATTR_BULLET_STYLE_NONE : wxTEXT_ATTR_BULLET_STYLE_STANDARD);
    a.SetLeftIndent(on ? 0 : 60, on ? 0 : 60);
    // The paragraphs the selection touches, the caret's one without a selection.
    const wxRichTextParagraph* last = m_edit->GetBuffer().GetParagraphAtPosition(range.GetEnd(), true);
    // The range is widened to whole paragraphs, so a selection that begins or ends in mid-line
    // still covers them fully. If no paragraph is found, the plain range is used.
    const long start = para ? para->GetRange().GetStart() : range.GetStart();
    const long end = last ? last->GetRange().GetEnd() : range.GetEnd();
    // Restricted to paragraph attributes, so the fonts of the text inside stay as they are, and
    // the user can undo the change.
    m_edit->SetStyleEx(wxRichTextRange(start, end), a,
                       wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_PARAGRAPHS_ONLY);
}

void CValuesWindow::OnFontDialog()
{
    // A reference, so the choice below goes straight into the shared view font.
    gdi::LOGFONTW& lf = g_ViewTextFont;
    const std::wstring face(lf.lfFaceName, wcsnlen(lf.lfFaceName, std::size(lf.lfFaceName)));
    wxFontData data;
    // The height is taken as 1.375 units to the point, its sign ignored: -22 opens the dialog at
    // 16 points, and 16 points are stored as -22 again.
    data.SetInitialFont(wxFont(wxFontInfo(std::abs(lf.lfHeight) / 1.375).FaceName(face)));
    wxFontDialog dialog(this, data);
    if (ui::RunModal(dialog) == wxID_OK) {
        const wxFont chosen = dialog.GetFontData().GetChosenFont();
        if (chosen.IsOk()) {
            const std::wstring name = chosen.GetFaceName().ToStdWstring();
            // Copies at most 31 characters and ends the name itself, because wcsncpy leaves a
            // longer name without a terminator.
            std::wcsncpy(lf.lfFaceName, name.c_str(), 31);
            lf.lfFaceName[31] = L'\0';
            lf.lfHeight = -static_cast<int32_t>(std::lround(chosen.GetFractionalPointSize() * 1.375));
        }
    }
    // Stored whether the user confirmed or not.
    fw::Profile& profile = fw::AppProfile();
    profile.WriteString(L"PARAMETERS", L"WFONT",
                        std::wstring(lf.lfFaceName, wcsnlen(lf.lfFaceName, std::size(lf.lfFaceName))));
    profile.WriteInt(L"PARAMETERS", L"WFHEIGHT", lf.lfHeight);
    profile.WriteInt(L"PARAMETERS", L"WFCSET", lf.lfCharSet);
    TakeTextFont(lf, true);
    Refresh();
}

// TakeEdits must come before LoadText, which rebuilds the control from the model and would drop
// typed text. The font handle is deleted right after SetTextFont, so it is valid only during that
// call. If no font can be created, the control is left as it is.
void CValuesWindow::TakeTextFont(const gdi::LOGFONTW& font, bool refresh)
{
    if (refresh) g_ValuesWnd.Refresh(1);
    const gdi::HFONT handle = gdi::CreateFontIndirectW(&font);
    if (!handle) return;
    TakeEdits();
    g_ValuesWnd.SetTextFont(handle);
    gdi::DeleteObject(handle);
    LoadText();
}

// Lifts the first submenu out of the loaded menu and hands it to the caller, with the customize
// command added. Null when the menu cannot be loaded or its first item has no submenu.
std::unique_ptr<wxMenu> CValuesWindow::BuildContextMenu() const
{
    wxMenu loaded;
    if (!KZVLib::KZVResourceHandler::GetSingleton().LoadMenuW(IDR_CONTEXT, loaded)) return nullptr;
    if (loaded.GetMenuItemCount() == 0 || !loaded.FindItemByPosition(0)->GetSubMenu()) return nullptr;
    wxMenuItem* item = loaded.Remove(loaded.FindItemByPosition(0));
    std::unique_ptr<wxMenu> menu(item->GetSubMenu());
    // A menu item deletes its submenu with itself; detaching it first keeps the menu now owned by
    // the unique_ptr alive.
    item->SetSubMenu(nullptr);
    delete item;
    menu->AppendSeparator();
    ui::AppendMenuCommand(*menu, ui::ToWindowId(kCustomize), kCustomizeText);
    return menu;
}

bool CValuesWindow::ContextMenuPoint(wxPoint& screen) const
{
    // In screen coordinates, like the point to be tested. The client size leaves out the scroll
    // bars, so a click on them opens no menu.
    const wxRect text(m_edit->ClientToScreen(wxPoint(0, 0)), m_edit->GetClientSize());
    if (!text.Contains(screen)) return false;
    // A request from the keyboard opens near the window's corner.
    if (screen == wxPoint(-1, -1)) screen = ClientToScreen(wxPoint(5, 5));
    return true;
}

void CValuesWindow::OnContextMenu(wxPoint screen)
{
    if (!ContextMenuPoint(screen)) return;
    std::unique_ptr<wxMenu> menu = BuildContextMenu();
    if (!menu) return;
    const int chosen = m_chooser ? m_chooser(*menu, screen) : wxID_NONE;
    // wxID_NONE means the menu was dismissed. The choice is a window id and is turned back into a
    // command id, then treated like one from the menu bar.
    if (chosen != wxID_NONE && chosen >= 0) OnCommandId(ui::FromWindowId(chosen));
}

// Replaces the control's whole content and marks it unmodified, so edits not taken before are lost
// and the caret returns to the start. Freezing avoids drawing the half-built text.
void CValuesWindow::LoadText()
{
    const RichTextDocument& doc = g_ValuesWnd.Text();
    m_edit->Freeze();
    m_edit->Clear();
    wxRichTextBuffer& buffer = m_edit->GetBuffer();
    // A cleared control still holds one blank paragraph, which would otherwise stand in front of
    // the report.
    buffer.DeleteChildren();
    for (const RichParagraph& p : doc.Paragraphs()) {
        wxRichTextAttr pa = ParagraphAttr(p);
        auto* para = new wxRichTextParagraph(&buffer, &pa);
        for (const RichRun& r : p.runs) {
            wxRichTextAttr ca = CharAttr(r.format);
            para->AppendChild(new wxRichTextPlainText(r.text, para, &ca));
        }
        // An empty line gets an empty piece of text in the document's end format, so that it has a
        // font and thus a height of its own.
        if (p.runs.empty()) {
            wxRichTextAttr ca = CharAttr(doc.EndFormat());
            para->AppendChild(new wxRichTextPlainText(wxEmptyString, para, &ca));
        }
        buffer.AppendChild(para);
    }
    // The paragraphs were put in directly, so their positions must be computed and the layout
    // marked stale before the caret is set and the content laid out.
    buffer.UpdateRanges();
    buffer.Invalidate(wxRICHTEXT_ALL);
    m_edit->SetInsertionPoint(0);
    m_edit->LayoutContent();
    // With both marks cleared, TakeEdits returns at once until the user changes something.
    m_edit->DiscardEdits();
    m_bFormatted = false;
    m_edit->Thaw();
    m_edit->Refresh();
}

// Rebuilds the model's paragraphs from the control. Objects that are not plain text are left out.
// The control is not reloaded, so caret and selection stay where they are.
void CValuesWindow::TakeEdits()
{
    if (!m_edit->IsModified() && !m_bFormatted) return;
    // Sizes and character sets the control cannot hold exactly come back
    // from the text as it was shown.
    std::map<std::wstring, uint8_t> charSets;
    // Shown point size to exact twips: text of 210 twips is shown as 11 points and comes back as
    // 210, not 220. If 210 and 220 both occur, the one met first serves for both.
    std::map<int, int32_t> sizes;
    for (const RichParagraph& p : g_ValuesWnd.Text().Paragraphs())
        for (const RichRun& r : p.runs) {
            charSets.emplace(r.format.face, r.format.charSet);
            sizes.emplace(static_cast<int>(std::lround(r.format.sizeTwips / 20.0)), r.format.sizeTwips);
        }
    std::vector<RichParagraph> paragraphs;
    for (wxRichTextObjectList::compatibility_iterator node = m_edit->GetBuffer().GetChildren().GetFirst(); node;
         node = node->GetNext()) {
        const auto* para = wxDynamicCast(node->GetData(), wxRichTextParagraph);
        if (!para) continue;
        RichParagraph rp;
        const wxRichTextAttr& pa = para->GetAttributes();
        for (int t : pa.GetTabs()) rp.tabs.push_back(TenthsMmToTwips(t));
        rp.align = pa.GetAlignment() == wxTEXT_ALIGNMENT_CENTRE  ? ParagraphAlign::Centre
                   : pa.GetAlignment() == wxTEXT_ALIGNMENT_RIGHT ? ParagraphAlign::Right
                                                                 : ParagraphAlign::Left;
        rp.bullet = pa.HasBulletStyle() && pa.GetBulletStyle() != wxTEXT_ATTR_BULLET_STYLE_NONE;
        for (wxRichTextObjectList::compatibility_iterator c = para->GetChildren().GetFirst(); c; c = c->GetNext()) {
            const auto* text = wxDynamicCast(c->GetData(), wxRichTextPlainText);
            if (!text) continue;
            // A piece of text may carry only part of its format; the rest comes from its
            // paragraph.
            const wxRichTextAttr a = para->GetCombinedAttributes(text->GetAttributes());
            RichRun run;
            run.text = text->GetText().ToStdWstring();
            // A line break inside a paragraph is a blank in the model.
            for (wchar_t& ch : run.text)
                if (ch == wxRichTextLineBreakChar) ch = L' ';
            run.format.bold = a.GetFontWeight() >= wxFONTWEIGHT_BOLD;
            run.format.italic = a.GetFontStyle() == wxFONTSTYLE_ITALIC;
            run.format.underline = a.GetFontUnderlined();
            run.format.face = a.GetFontFaceName().ToStdWstring();
            // The model's default face stands in when the control names none.
            if (run.format.face.empty()) run.format.face = RichCharFormat{}.face;
            const auto cs = charSets.find(run.format.face);
            // A face the text did not use before gets character set 0.
            run.format.charSet = cs != charSets.end() ? cs->second : 0;
            const auto size = sizes.find(a.GetFontSize());
            run.format.sizeTwips = size != sizes.end() ? size->second : a.GetFontSize() * 20;
            // Drops the empty piece LoadText puts into a blank line, so the paragraph has no runs
            // again.
            if (run.text.empty()) continue;
            // Neighbours of equal format are joined, so text the control has split, such as "ab"
            // and "cd" both in bold, returns as the single run "abcd".
            if (!rp.runs.empty() && rp.runs.back().format == run.format)
                rp.runs.back().text += run.text;
            else
                rp.runs.push_back(std::move(run));
        }
        // Added even without runs, which keeps blank lines.
        paragraphs.push_back(std::move(rp));
    }
    g_ValuesWnd.Text().SetParagraphs(std::move(paragraphs));
    m_edit->DiscardEdits();
    m_bFormatted = false;
}

// Covers preview separately because EnableMenu reaches only the first three menus; OnCommandId
// checks that state again.
void CValuesWindow::LockMenus(bool locked)
{
    EnableMenu(!locked);
    MyEnableMenuItem(40002, locked ? 0 : 1);
}

bool CValuesWindow::IsVisible() const
{
    return IsShown();
}

bool CValuesWindow::IsMinimised() const
{
    return IsIconized();
}

void CValuesWindow::ShowText(bool show)
{
    // Loaded before the control appears, so the old text does not flash up.
    if (show) LoadText();
    m_edit->Show(show);
    // A sizer passes over hidden windows, so the control needs a new layout once it is visible.
    if (show) Layout();
}

void CValuesWindow::ClearText()
{
    // Empties only the control; the model's text is not touched here.
    m_edit->Clear();
}

void CValuesWindow::SetCaption(const std::wstring& caption)
{
    SetTitle(caption);
}

// Changes the model only. Unlike TakeTextFont it neither takes edits nor reloads the control, so
// the font appears with the next LoadText.
void CValuesWindow::ApplyTextFont()
{
    const gdi::HFONT handle = gdi::CreateFontIndirectW(&g_ViewTextFont);
    if (!handle) return;
    g_ValuesWnd.SetTextFont(handle);
    gdi::DeleteObject(handle);
}

// Fills left, top, right, bottom in screen coordinates; right and bottom lie just past the window:
// x 100 with width 300 gives 400.
void CValuesWindow::GetRectangle(int rect[4]) const
{
    const wxRect r = GetScreenRect();
    rect[0] = r.x;
    rect[1] = r.y;
    rect[2] = r.x + r.width;
    rect[3] = r.y + r.height;
}

void CValuesWindow::SavePlacement()
{
    // The manager can save only windows registered with it, hence the test.
    if (wxPersistenceManager::Get().Find(this)) wxPersistenceManager::Get().Save(this);
}

void CValuesWindow::RestorePlacement()
{
    ui::KeepPlacement(this, kPlacementName, true);
}

// The path is both the dialog's starting name and the result; it is left unchanged when the user
// cancels or no name comes back.
bool CValuesWindow::AskFileName(std::wstring& path, bool save, const std::wstring& filter,
                                const std::wstring& defaultExt)
{
    const uint32_t flags = KZVLib::OFN_OVERWRITEPROMPT | KZVLib::OFN_HIDEREADONLY | KZVLib::OFN_ENABLESIZING;
    KZVLib::CKZVFileDialog dialog(save ? 0 : 1, defaultExt, path, flags, filter, this);
    if (ui::RunModal(dialog) != wxID_OK) return false;
    std::wstring chosen = ui::ChosenPath(dialog);
    if (chosen.empty()) chosen = dialog.GetPath().ToStdWstring();
    if (chosen.empty()) return false;
    path = chosen;
    return true;
}

void CValuesWindow::OnShowWindow(bool show)
{
    // The first showing puts the window inside the work area, below the menu
    // and the bars: its place counts from the plan view, not from the screen.
    if (show && !m_bPlaced) {
        // Set before the move and even when there is no plan view, so later showings leave the
        // window where the user put it.
        m_bPlaced = true;
        if (auto* view = static_cast<wxWindow*>(g_hwndView)) Move(view->ClientToScreen(m_firstPlace));
    }
    if (show) {
        // Posted: the window is shown by then, so a skipped refresh runs.
        CallAfter([this] {
            g_ValuesWnd.OnShown();
            UpdateCommands();
        });
    } else {
        // Called at once, not posted as for showing.
        g_ValuesWnd.OnHidden();
    }
}

// The factory has no captures and reads s_mainFrame when it is called, so the frame must still
// exist then. The link and both callbacks stay in place until RemoveValuesWindow.
void InstallValuesWindow(wxWindow* mainFrame)
{
    s_mainFrame = mainFrame;
    SetPlanToolWindowFactory(ToolSlot::ValuesWnd, [](const PlanToolWindowSpec& place) -> ToolWindow* {
        if (!s_mainFrame) return nullptr;
        // Owned by its parent frame, as wx child windows are; the returned tool belongs to the
        // window and goes with it.
        auto* wnd = new CValuesWindow(s_mainFrame, place);
        wnd->Hide();
        // Gives the text the current view font without asking for a refresh.
        wnd->TakeTextFont(g_ViewTextFont, false);
        return wnd->AsToolWindow();
    });
    g_ValuesWnd.SetTemplateReportWriter([] { return g_ValuesWnd.WriteTemplateReport(); });
    g_ValuesWnd.SetBackwardDialogOpen([] { return ToolWindows().IsShown(ToolSlot::BackwardImpactDlg); });
    SetValuesTextLink(&s_printText);
}

// Withdraws the hooks but destroys no window; one that exists goes with its parent frame.
void RemoveValuesWindow()
{
    SetPlanToolWindowFactory(ToolSlot::ValuesWnd, nullptr);
    g_ValuesWnd.SetTemplateReportWriter(nullptr);
    g_ValuesWnd.SetBackwardDialogOpen(nullptr);
    SetValuesTextLink(nullptr);
    s_mainFrame = nullptr;
}
