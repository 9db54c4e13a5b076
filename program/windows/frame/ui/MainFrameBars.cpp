// The main frame's command bars on the docking manager: the creation table,
// the menu bar, the accelerators, the tooltips and the layout in the profile.
#include "program/windows/frame/ui/MainFrame.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/Profile.h"
#include "platform/ui/ComboWidths.h"
#include "platform/ui/MenuItems.h"
#include "platform/ui/Notify.h"
#include "program/core/AppHelpers.h"
#include "program/app/ColvexApp.h"
#include "program/windows/frame/ui/FrameBarTable.h"
#include "program/windows/frame/ui/ExplorerBar.h"
#include "program/windows/frame/ui/ToolImages.h"
#include "program/windows/kinematics/KinDlgBar.h"
#include "zeichna/propui/ui/LayerComboBox.h"
#include "zeichna/tools/ui/DrawInputToolBar.h"

#include <wx/accel.h>
#include <wx/aui/auibar.h>
#include <wx/aui/dockart.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <set>

namespace {

// Keeps a model of the frame's bars in m_pCommandBars and shows it as a wxMenuBar and as panes of
// the docking manager m_aui. The model is filled first from the menu resource and the bar table;
// ShowBars then makes a window for each bar but the menu bar, refills toolbars whose tools changed
// and places the panes. FitBarRows wraps the top and bottom rows to the client width in the panes
// alone, so the model goes on holding the rows as meant. Changes the user makes by dragging come
// back through ReadPanePlaces, which has to run before the model is saved or the rows are wrapped
// anew. Windows are found by bar number in m_barWindows, and combos, slider and edit fields by
// command in m_ownControls.
const wchar_t* const kLayoutSection = L"CommandBars";

// The name identifies the pane to the docking manager and is built from the bar number, not the
// title, so a translated title does not change it: bar 7 gives "bar7".
wxString PaneName(int barId)
{
    return wxString::Format("bar%d", barId);
}

// The kinematics bar is taller than a docked pane of a small frame: it keeps
// its controls' sizes and scrolls in its pane instead of the sizer squeezing
// the controls below their toolkit's minimum.
wxWindow* KinematicsBarPane(wxWindow* frame)
{
    auto* pane = new wxScrolledWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
    auto* bar = new CKinDlgBar(pane);
    bar->SetId(kKinematicsBarId);
    bar->InitDialog();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(bar, 1, wxEXPAND);
    pane->SetSizer(sizer);
    pane->SetScrollRate(0, 10);
    // Minimum width is the bar's best width plus a vertical scrollbar, so the scrollbar does not
    // cover controls once the pane is too short. The height stays free (-1), as the pane scrolls
    // vertically only.
    pane->SetMinSize(wxSize(bar->GetBestSize().x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, pane), -1));
    // The docking manager shows and hides the pane; the bar refreshes itself
    // when it is shown.
    pane->Bind(wxEVT_SHOW, [bar](wxShowEvent& e) {
        e.Skip();
        // Showing a parent sends no show event to its children, so the bar gets one of its own,
        // carrying its id and itself as the event object. Without it the bar would not learn that
        // its pane came up or went away.
        wxShowEvent shown(bar->GetId(), e.IsShown());
        shown.SetEventObject(bar);
        bar->ProcessWindowEvent(shown);
    });
    return pane;
}

// Commands whose buttons and menu items show a tick.
bool IsCheckCommand(int id)
{
    static const std::set<int> ticks = {7188, 7189, 7190, 7191, 7194, 7195, 32859, 32861, 32863, 32849, 32848, 7240,
                                        7241, 7250, 7251, 7252, 7253, 7254, 7255, 7256, 7257, 7220, 7207, 7122, 7213,
                                        7301, 7302, 7303, 7304, 7305, 7306, 7309, 7310, 7313, 7314, 7317, 7327, 7324,
                                        7326, 309, 6900, 32773, 460, 128, 459, 531, 7403, 7404, 7405, 7406, 7407, 7408,
                                        7409, 7410, 7411, 7412, 7413, 7414, 7130,
                                        // The switches of the simulation and the display, and the windows
                                        // whose command opens and closes them.
                                        256, 7006, 7070, 7091, 32804, 7033, 305, 420, 421, 333, 395, 32850, 7460, 7461,
                                        7464, 150, 300, 347, 383, 369, 7029, 7046, 7090, 7115, 7117, 7196, 7004};
    return ticks.count(id) != 0;
}

// What decides the tools of a shown toolbar: a change rebuilds it.
std::wstring Signature(const ui::CommandBar& bar)
{
    // Each control adds its id, v or h, g for a group start, and its caption: a visible 7188 that
    // starts a group and reads Grid gives "7188vgGrid;". Tooltips and the enabled state are left
    // out, so a change in those alone rebuilds nothing.
    std::wstring s;
    for (const ui::CommandBarControl& c : bar.controls)
        s += std::to_wstring(c.id) + (c.visible ? L"v" : L"h") + (c.beginGroup ? L"g" : L"") + c.caption + L";";
    return s;
}

// Works recursively, one wxMenu for each pop-up. A hidden control is dropped together with its
// group separator, and no separator is put at the top of a menu. ShownMenuItem counts positions by
// these same rules, so the two must be changed together.
void FillMenu(wxMenu& menu, const std::vector<ui::CommandBarControl>& controls)
{
    for (const ui::CommandBarControl& c : controls) {
        if (!c.visible) continue;
        if (c.beginGroup && menu.GetMenuItemCount() > 0) menu.AppendSeparator();
        // A menu control's tooltip is the status-bar text of its item.
        if (c.type == ui::BarControlType::Popup) {
            auto* sub = new wxMenu;
            FillMenu(*sub, c.controls);
            menu.AppendSubMenu(sub, c.caption, c.tooltip);
        } else {
            // A command with a tick gets an empty bitmap here even when it has a tool picture.
            const bool tick = IsCheckCommand(c.id);
            ui::AppendMenuCommand(menu, c.id, c.caption, c.tooltip, tick ? wxITEM_CHECK : wxITEM_NORMAL,
                                  !tick && HasToolPicture(c.id) ? ToolImage(c.id, c.caption) : wxBitmapBundle());
        }
    }
}

// The shown item of controls[index], placed as FillMenu places it: hidden
// controls left out, a separator before each group but the first.
wxMenuItem* ShownMenuItem(wxMenu& menu, const std::vector<ui::CommandBarControl>& controls, size_t index)
{
    if (index >= controls.size() || !controls[index].visible) return nullptr;
    // Counts menu entries, separators included. With A, B starting a group, C hidden and D
    // starting a group, the count for D goes 1 after A, 3 after B, still 3 after C, and D's own
    // separator makes it 4: the menu reads A, line, B, line, D.
    size_t position = 0;
    for (size_t i = 0; i < index; ++i) {
        if (!controls[i].visible) continue;
        position += controls[i].beginGroup && position > 0 ? 2 : 1;
    }
    if (controls[index].beginGroup && position > 0) ++position;
    if (position >= menu.GetMenuItemCount()) return nullptr;
    wxMenuItem* item = menu.FindItemByPosition(position);
    // The kind must match as well: if the shown menu and the model have drifted apart, nullptr is
    // better than a submenu taken for a command.
    const bool popup = controls[index].type == ui::BarControlType::Popup;
    return item && item->IsSubMenu() == popup ? item : nullptr;
}

// The place of the menu bar's controls[menu] among the shown menus (the bar
// shows only the visible pop-ups), or -1 when it is not shown.
int ShownMenuIndex(const wxMenuBar* menuBar, const ui::CommandBar& bar, int menu)
{
    // The caller has to check that menu lies within bar.controls; it is used here as an index
    // without a test.
    const ui::CommandBarControl& top = bar.controls[menu];
    if (!menuBar || !top.visible || top.type != ui::BarControlType::Popup) return -1;
    // Counts the visible pop-ups to the left. With three pop-ups of which the second is hidden,
    // the model's index 2 becomes place 1 on the bar.
    size_t shown = 0;
    for (int i = 0; i < menu; ++i)
        if (bar.controls[i].visible && bar.controls[i].type == ui::BarControlType::Popup) ++shown;
    return shown < menuBar->GetMenuCount() ? static_cast<int>(shown) : -1;
}

// Searches depth first and returns the first visible command with this id. A pop-up itself does
// not match, but its contents are searched even when it is hidden. The pointer leads into the
// model's vectors and holds only until they are changed.
ui::CommandBarControl* FindBarControl(std::vector<ui::CommandBarControl>& controls, int id)
{
    for (ui::CommandBarControl& c : controls) {
        if (c.id == id && c.visible && c.type != ui::BarControlType::Popup) return &c;
        if (ui::CommandBarControl* inner = FindBarControl(c.controls, id)) return inner;
    }
    return nullptr;
}

} // namespace

// Builds the whole model before anything is laid out. If the menu bar cannot be made it returns
// false before the table's bars are added, and m_pCommandBars stays set.
bool CMainFrame::CreateCommandBars()
{
    m_pCommandBars = std::make_unique<ui::CommandBars>(this);
    m_pCommandBars->SetPresenter(this);
    const KZVLib::KZVResourceHandler& resources = KZVLib::KZVResourceHandler::GetSingleton();
    if (!resources.CreateMenuBar(m_pCommandBars.get(), 187, 102)) return false;
    AddBarsOfTheTable();
    // Taken after the table's bars are in and before a stored layout is loaded:
    // RestoreCreationLayout goes back to these places by bar number.
    m_creationLayout = m_pCommandBars->Bars();
    m_pCommandBars->RecalcLayout();
    return true;
}

void CMainFrame::AddBarsOfTheTable()
{
    const CColvexApp* app = AppIfAny();
    std::wstring lastCaption;
    // The next free place for each side and row, so bars of one row stand in the order of the
    // table. The table's rows must stay within 0 to 7, and a fifth side would need a larger array.
    int rowPos[4][8] = {};
    for (const FrameBarSpec& spec : FrameBarTable(app ? app->m_nFerrovanVersion : 0)) {
        std::wstring caption = LoadAppString(spec.caption);
        if (spec.captionLetters > 0) caption += spec.captionLetters == 1 ? L" I" : L" II";
        ui::CommandBar* bar =
            spec.barId ? m_pCommandBars->AddBar(caption, spec.barId) : &m_pCommandBars->AddBar(caption);
        bar->position = spec.position;
        bar->row = spec.row;
        bar->rowPos = rowPos[static_cast<int>(spec.position)][spec.row]++;
        if (spec.kind == FrameBarKind::Toolbar) {
            // A spec without a number of its own gets one from AddBar, so the number is noted
            // under the toolbar resource for ToolbarBarId to find.
            m_toolbarBars[spec.resource] = bar->barId;
            bar->controls = ToolbarControls(spec.resource);
            for (ui::CommandBarControl& c : bar->controls)
                if (c.type == ui::BarControlType::Button) c.caption = LoadAppString(ToolCaptionText(c.id));
        }
    }
}

// Brings the windows in line with the model and can be called again at any time: existing windows
// are reused, and the docking manager is updated once at the end.
void CMainFrame::ShowBars(ui::CommandBars& bars)
{
    for (const ui::CommandBar& model : bars.Bars()) {
        if (model.barId == KZVLib::kMenuBarId) {
            ShowMenuBar(model);
            continue;
        }
        // A reference into the map: the first visit leaves a null entry, which the switch below
        // fills. The menu bar was skipped above and so has no entry here.
        wxWindow*& window = m_barWindows[model.barId];
        if (!window) {
            switch (model.barId) {
            case kKinematicsBarId: {
                window = KinematicsBarPane(this);
                // The map holds the scrolling pane, which is what the docking manager knows;
                // m_wndKinBar is the dialog bar inside it, the first child created on the pane.
                m_wndKinBar = window->GetChildren().front();
                break;
            }
            case kExplorerBarId:
                m_wndExplorerBar = window = new COutlookBar(this, kExplorerBarId);
                window->SetMinSize(wxSize(220, 300));
                break;
            case kInputBarId:
                m_pInputBar = new Zeichna::DrawInputToolBar(this, kInputBarId);
                g_DrawHandler.SetInputBar(m_pInputBar, &m_pInputBar->GetDrawControl());
                window = m_pInputBar;
                break;
            default: window = MakeToolbar(model); break;
            }
        } else if (auto* toolbar = dynamic_cast<wxAuiToolBar*>(window); toolbar && window != m_pInputBar) {
            // Refilling only on a changed signature leaves the tools and their states alone when
            // just the layout was recalculated.
            if (m_shownSignature[model.barId] != Signature(model)) FillToolbar(toolbar, model);
        }
        PlacePane(model);
    }
    // Bars the model no longer holds go out of sight.
    for (auto& [id, window] : m_barWindows) {
        if (!window || bars.FindBar(id)) continue;
        wxAuiPaneInfo& pane = m_aui.GetPane(window);
        // Hidden but not destroyed: the window stays in m_barWindows and is used again if the
        // model gets a bar of that number back.
        if (pane.IsOk()) pane.Hide();
    }
    // Must follow the placing of all panes, since PlacePane writes the model's unwrapped rows into
    // them, and must come before Update so that only the wrapped rows are laid out.
    FitBarRows();
    m_aui.Update();
}

// Builds a complete new menu bar from the visible pop-ups and deletes the one it replaces.
// Pointers to earlier wxMenu or wxMenuItem objects are invalid afterwards.
void CMainFrame::ShowMenuBar(const ui::CommandBar& bar)
{
    auto* menuBar = new wxMenuBar;
    std::vector<bool> enabled;
    for (const ui::CommandBarControl& c : bar.controls) {
        if (!c.visible || c.type != ui::BarControlType::Popup) continue;
        auto* menu = new wxMenu;
        FillMenu(*menu, c.controls);
        menuBar->Append(menu, c.caption);
        enabled.push_back(c.enabled);
    }
    wxMenuBar* old = GetMenuBar();
    SetMenuBar(menuBar);
    delete old;
    // EnableTop works only on a menu bar attached to a frame, hence the states are collected first
    // and applied after SetMenuBar. The index counts shown menus, as enabled does.
    for (size_t i = 0; i < enabled.size(); ++i)
        if (!enabled[i]) menuBar->EnableTop(i, false);
}

bool CMainFrame::HasMenu() const
{
    return m_pCommandBars && KZVLib::FindMenuBar(*m_pCommandBars);
}

// Both numbers are indexes into the model, hidden controls included, and not positions on the
// screen. Numbers out of range and an unchanged text do nothing, which keeps repeated calls from
// an update rule cheap.
void CMainFrame::SetMenuItemText(int menu, int item, const std::wstring& text)
{
    ui::CommandBar* bar = m_pCommandBars ? KZVLib::FindMenuBar(*m_pCommandBars) : nullptr;
    if (!bar || menu < 0 || menu >= static_cast<int>(bar->controls.size())) return;
    std::vector<ui::CommandBarControl>& items = bar->controls[menu].controls;
    if (item < 0 || item >= static_cast<int>(items.size()) || items[item].caption == text) return;
    // The model is changed even if the item is not shown at the moment, so the next menu bar built
    // from it carries the new text.
    items[item].caption = text;
    // In place: this runs from a menu item's update rule while the toolkit walks
    // the shown menus, which a new menu bar would delete under it.
    wxMenuBar* menuBar = GetMenuBar();
    const int shown = ShownMenuIndex(menuBar, *bar, menu);
    if (shown < 0) return;
    if (wxMenuItem* shownItem = ShownMenuItem(*menuBar->GetMenu(shown), items, static_cast<size_t>(item)))
        shownItem->SetItemLabel(text);
}

void CMainFrame::EnableMenu(int menu, bool enable)
{
    ui::CommandBar* bar = m_pCommandBars ? KZVLib::FindMenuBar(*m_pCommandBars) : nullptr;
    if (!bar || menu < 0 || menu >= static_cast<int>(bar->controls.size())) return;
    ui::CommandBarControl& top = bar->controls[menu];
    if (top.enabled == enable) return;
    // Stored in the model too, because ShowMenuBar reads it back when it builds the menu bar
    // again.
    top.enabled = enable;
    wxMenuBar* menuBar = GetMenuBar();
    if (const int shown = ShownMenuIndex(menuBar, *bar, menu); shown >= 0) menuBar->EnableTop(shown, enable);
}

void CMainFrame::DrawMenuBar()
{
    if (wxMenuBar* menuBar = GetMenuBar()) menuBar->Refresh();
}

wxAuiToolBar* CMainFrame::MakeToolbar(const ui::CommandBar& model)
{
    auto* bar =
        new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER);
    // Bar numbers lie above the toolkit's id range: given after the creation.
    bar->SetId(model.barId);
    bar->SetToolBitmapSize(wxSize(16, 16));
    // The controls must exist before the filling: FillToolbar takes a command found in
    // m_ownControls as a window and would make a plain button of it otherwise.
    CreateOwnControls(bar, model);
    FillToolbar(bar, model);
    return bar;
}

// Runs once for a toolbar, when its window is made. The controls are children of the bar and stay
// alive through later refills, so their contents and selection are kept.
void CMainFrame::CreateOwnControls(wxAuiToolBar* bar, const ui::CommandBar& model)
{
    for (const ui::CommandBarControl& c : model.controls) {
        wxWindow* window = nullptr;
        switch (c.id) {
        case kSaveInterCombo: {
            const wxString items[] = {L" 15 ms", L" 60 ms", L"300 ms"};
            window = new wxComboBox(bar, kSaveInterCombo, wxString(), wxDefaultPosition, wxSize(60 + 30, -1), 3, items);
            break;
        }
        case kTimeSlider:
            window = m_pTimeSlider = new wxSlider(bar, kTimeSlider, 0, 0, 100, wxDefaultPosition, wxSize(150, -1));
            // Its natural height, which the bar's row then keeps: GTK warns at every
            // layout that gives a slider less.
            m_pTimeSlider->SetMinSize(wxSize(150, m_pTimeSlider->GetBestSize().y));
            break;
        case kTimeEdit:
            window = m_pTimeEdit =
                new wxTextCtrl(bar, kTimeEdit, wxString(), wxDefaultPosition, wxSize(50 + 20, -1), wxTE_PROCESS_ENTER);
            break;
        case kCarCombo: {
            const wxString items[] = {L"Vehicle 1", L"Vehicle 2", L"Vehicle 3"};
            window = new wxComboBox(bar, kCarCombo, wxString(), wxDefaultPosition, wxSize(100 + 30, -1), 3, items);
            break;
        }
        case kLayerCombo: window = new Zeichna::CXTPLayerControlComboBox(bar, kLayerCombo, wxSize(180, -1)); break;
        // Other commands become plain tools and must not reach the assignment below, which would
        // enter a null window for them.
        default: continue;
        }
        m_ownControls[c.id] = window;
    }
}

void CMainFrame::WidenBarCombos()
{
    // The width the texts need is known only once the controls are up.
    std::set<wxAuiToolBar*> bars;
    for (const auto& [id, window] : m_ownControls)
        if (auto* bar = dynamic_cast<wxAuiToolBar*>(window->GetParent())) {
            // Drops the cached best size, so the measuring below sees the present texts. The set
            // holds a bar once even when several controls sit on it.
            window->InvalidateBestSize();
            bars.insert(bar);
        }
    bool changed = false;
    for (wxAuiToolBar* bar : bars) {
        if (!ui::WidenCombosToTheirTexts(bar)) continue;
        changed = true;
        // The toolbar item keeps a minimum size of its own, which would hold the control at its
        // old width; it has to be set before Realize works out the layout.
        for (const auto& [id, window] : m_ownControls)
            if (window->GetParent() == bar)
                if (wxAuiToolBarItem* item = bar->FindTool(id)) item->SetMinSize(window->GetEffectiveMinSize());
        bar->Realize();
        // The pane remembers a best size as well, and FitBarRows takes it into account when it
        // measures the bar.
        if (wxAuiPaneInfo& pane = m_aui.GetPane(bar); pane.IsOk()) pane.BestSize(bar->GetBestSize());
    }
    // Longer bars may no longer fit their rows.
    if (changed) RefitBarRows();
}

void CMainFrame::FillToolbar(wxAuiToolBar* bar, const ui::CommandBar& model)
{
    // Removes the items but not the control windows, which are added again or hidden below.
    bar->Clear();
    bool first = true;
    for (const ui::CommandBarControl& c : model.controls) {
        const auto own = m_ownControls.find(c.id);
        wxWindow* window = own != m_ownControls.end() ? own->second : nullptr;
        if (!c.visible) {
            // Being a child of the toolbar, the window would stay on the screen without an item to
            // place it.
            if (window) window->Hide();
            continue;
        }
        // The separator depends on the visible tools only: a group start that is the first visible
        // one gets none, and a hidden one loses its own.
        if (c.beginGroup && !first) bar->AddSeparator();
        first = false;
        if (window) {
            window->Show();
            if (auto* control = dynamic_cast<wxControl*>(window)) bar->AddControl(control, c.caption);
            continue;
        }
        bar->AddTool(c.id, c.caption, ToolImage(c.id, c.caption), c.tooltip,
                     IsCheckCommand(c.id) ? wxITEM_CHECK : wxITEM_NORMAL);
    }
    bar->Realize();
    // Noted after every filling, so that ShowBars can tell whether the model has changed since.
    m_shownSignature[model.barId] = Signature(model);
}

// Works on a copy of the pane's settings and writes it back in one go. A known pane keeps its
// docking flags and takes title, place and visibility from the model; a new one is given its name
// and flags first.
void CMainFrame::PlacePane(const ui::CommandBar& model)
{
    wxWindow* window = m_barWindows[model.barId];
    if (!window) return;
    wxAuiPaneInfo& existing = m_aui.GetPane(window);
    wxAuiPaneInfo pane;
    if (existing.IsOk())
        pane = existing;
    else {
        // DestroyOnClose(false) makes closing a pane hide it, so the pointers in m_barWindows and
        // m_ownControls stay valid.
        pane.Name(PaneName(model.barId)).Caption(model.title).DestroyOnClose(false);
        switch (model.barId) {
        case kKinematicsBarId:
        case kExplorerBarId:
            // Dialog bars dock left or right, or float.
            pane.TopDockable(false).BottomDockable(false).Floatable(true).CloseButton(true);
            break;
        case kInputBarId: pane.ToolbarPane().LeftDockable(false).RightDockable(false).Floatable(true); break;
        default: pane.ToolbarPane(); break;
        }
    }
    pane.Caption(model.title);
    // The kinematics bar as wide as its controls need; a pane shorter than
    // them scrolls.
    if (model.barId == kKinematicsBarId)
        pane.MinSize(wxSize(window->GetMinSize().x, -1)).BestSize(window->GetBestSize());
    switch (model.position) {
    case ui::BarPosition::Top: pane.Top(); break;
    case ui::BarPosition::Bottom: pane.Bottom(); break;
    case ui::BarPosition::Left: pane.Left(); break;
    case ui::BarPosition::Right: pane.Right(); break;
    }
    pane.Row(model.row).Position(model.rowPos);
    if (model.floating)
        pane.Float().FloatingPosition(model.floatX, model.floatY);
    else
        pane.Dock();
    pane.Show(model.visible);
    if (existing.IsOk())
        existing = pane;
    else
        m_aui.AddPane(window, pane);
}

void CMainFrame::FitBarRows()
{
    if (!m_pCommandBars) return;
    const int width = GetClientSize().x;
    const int border = m_aui.GetArtProvider()->GetMetric(wxAUI_DOCKART_PANE_BORDER_SIZE);
    // OnSizeFitBarRows compares against this width and refits only when the client area has a
    // different one.
    m_barRowsWidth = width;
    m_wrappedRows.clear();
    for (const ui::BarPosition side : {ui::BarPosition::Top, ui::BarPosition::Bottom}) {
        std::vector<BarInRow> bars;
        for (const ui::CommandBar& bar : m_pCommandBars->Bars()) {
            if (bar.position != side || bar.floating || bar.barId == KZVLib::kMenuBarId) continue;
            const wxAuiPaneInfo& pane = GetBarPane(bar.barId);
            if (!pane.IsOk() || !pane.IsDocked()) continue;
            // A hidden bar goes in with length 0: it takes no room but keeps its place among the
            // others for when it is shown again.
            int length = 0;
            if (pane.IsShown()) {
                // The largest of the three sizes counts, as unset pane sizes are -1. Best widths
                // of 300 and 320 with no minimum give 320, and a border of 1 on both sides makes
                // 322.
                length = std::max({pane.window->GetBestSize().x, pane.best_size.x, pane.min_size.x});
                if (pane.HasBorder()) length += 2 * border;
            }
            bars.push_back({bar.barId, bar.row, bar.rowPos, length});
        }
        const WrappedBarRows& rows = m_wrappedRows.insert_or_assign(side, WrappedBarRows(bars, width)).first->second;
        // Only the panes get the wrapped places. The model keeps the meant ones, and m_wrappedRows
        // is what ReadPanePlaces needs to translate back.
        for (const BarInRow& shown : rows.Shown()) GetBarPane(shown.barId).Row(shown.row).Position(shown.rowPos);
    }
}

void CMainFrame::RefitBarRows()
{
    // Has to come first: it picks up what the user has dragged and translates it with the present
    // m_wrappedRows, which FitBarRows then clears.
    ReadPanePlaces();
    FitBarRows();
    m_aui.Update();
}

void CMainFrame::OnSizeFitBarRows(wxSizeEvent& event)
{
    event.Skip();
    // Once the docking manager has laid the window out at its new size.
    if (m_barRowsWidth < 0 || m_barRowsPending || IsBeingDeleted() || GetClientSize().x == m_barRowsWidth) return;
    // Several size events before the deferred call lead to one refit. The width is compared again
    // there, so going from 1000 to 900 and back to 1000 in the meantime refits nothing.
    m_barRowsPending = true;
    CallAfter([this] {
        m_barRowsPending = false;
        if (!IsBeingDeleted() && GetClientSize().x != m_barRowsWidth) RefitBarRows();
    });
}

void CMainFrame::RecalcLayout()
{
    m_aui.Update();
}

// For a bar without a window this returns the docking manager's invalid pane, not a null, so
// callers must test IsOk() before they use or change the result.
wxAuiPaneInfo& CMainFrame::GetBarPane(int barId)
{
    const auto it = m_barWindows.find(barId);
    if (it == m_barWindows.end() || !it->second) return m_aui.GetPane(L"no such pane");
    return m_aui.GetPane(it->second);
}

wxWindow* CMainFrame::GetBarWindow(int barId) const
{
    const auto it = m_barWindows.find(barId);
    return it != m_barWindows.end() ? it->second : nullptr;
}

// Tools of a wxAuiToolBar are not windows: for a plain button the result is the toolbar that holds
// it, and for an own control the control itself.
wxWindow* CMainFrame::GetControlWindow(int id) const
{
    if (const auto own = m_ownControls.find(id); own != m_ownControls.end()) return own->second;
    for (const auto& [barId, window] : m_barWindows) {
        auto* toolbar = dynamic_cast<wxAuiToolBar*>(window);
        if (toolbar && toolbar->FindTool(id)) return toolbar;
    }
    return nullptr;
}

std::wstring CMainFrame::GetToolTipOf(int id) const
{
    if (const auto own = m_ownControls.find(id); own != m_ownControls.end())
        return own->second->GetToolTip() ? own->second->GetToolTipText().ToStdWstring() : std::wstring();
    for (const auto& [barId, window] : m_barWindows) {
        auto* toolbar = dynamic_cast<wxAuiToolBar*>(window);
        if (wxAuiToolBarItem* item = toolbar ? toolbar->FindTool(id) : nullptr)
            return item->GetShortHelp().ToStdWstring();
    }
    return {};
}

void CMainFrame::ShowToolBar(int barId, bool show)
{
    ui::CommandBar* bar = m_pCommandBars ? m_pCommandBars->FindBar(barId) : nullptr;
    if (!bar) return;
    bar->visible = show;
    wxAuiPaneInfo& pane = GetBarPane(barId);
    if (!pane.IsOk()) return;
    // The pane must be switched before the refit, because RefitBarRows reads the visibility back
    // from the panes and would undo the change in the model.
    pane.Show(show);
    // A bar shown takes room in its row, a bar hidden gives it back.
    RefitBarRows();
}

// Returns 0 for a resource that is not among the table's toolbars.
int CMainFrame::ToolbarBarId(int resource) const
{
    const auto it = m_toolbarBars.find(resource);
    return it != m_toolbarBars.end() ? it->second : 0;
}

bool CMainFrame::IsToolBarVisible(int barId) const
{
    ui::CommandBar* bar = m_pCommandBars ? m_pCommandBars->FindBar(barId) : nullptr;
    return bar && bar->visible;
}

// Keeps the model in step when the user closes a pane with its own button, as IsToolBarVisible
// asks the model and not the pane.
void CMainFrame::OnPaneClose(wxAuiManagerEvent& event)
{
    for (const auto& [id, window] : m_barWindows)
        if (event.GetPane() && event.GetPane()->window == window)
            if (ui::CommandBar* bar = m_pCommandBars->FindBar(id)) bar->visible = false;
    event.Skip();
}

void CMainFrame::ReadPanePlaces()
{
    if (!m_pCommandBars) return;
    for (ui::CommandBar& bar : m_pCommandBars->Bars()) {
        const wxAuiPaneInfo& pane = GetBarPane(bar.barId);
        // Skips the menu bar, which has no pane, and bars not shown yet; these keep the values
        // they have in the model.
        if (!pane.IsOk()) continue;
        switch (pane.dock_direction) {
        case wxAUI_DOCK_BOTTOM: bar.position = ui::BarPosition::Bottom; break;
        case wxAUI_DOCK_LEFT: bar.position = ui::BarPosition::Left; break;
        case wxAUI_DOCK_RIGHT: bar.position = ui::BarPosition::Right; break;
        case wxAUI_DOCK_TOP: bar.position = ui::BarPosition::Top; break;
        default: break;
        }
        bar.row = pane.dock_row;
        bar.rowPos = pane.dock_pos;
        // The top and bottom rows are shown wrapped to the window's width.
        if (const auto wrapped = m_wrappedRows.find(bar.position); wrapped != m_wrappedRows.end()) {
            // Turns the place in the wrapped rows into the one meant without wrapping. Storing the
            // wrapped place would make a narrow window's extra rows permanent.
            const BarInRow meant = wrapped->second.Meant(bar.barId, pane.dock_row, pane.dock_pos);
            bar.row = meant.row;
            bar.rowPos = meant.rowPos;
        }
        bar.floating = pane.IsFloating();
        // A docked bar keeps its last floating position in the model.
        if (bar.floating) {
            bar.floatX = pane.floating_pos.x;
            bar.floatY = pane.floating_pos.y;
        }
        bar.visible = pane.IsShown();
    }
}

void CMainFrame::LoadCommandBars()
{
    if (!m_pCommandBars) return;
    m_pCommandBars->LoadLayout(fw::AppProfile(), kLayoutSection);
    m_pCommandBars->RecalcLayout();
}

void CMainFrame::SaveCommandBars()
{
    if (!m_pCommandBars) return;
    // Dragging changes only the panes, so their places are fetched before the model is written.
    ReadPanePlaces();
    m_pCommandBars->SaveLayout(fw::AppProfile(), kLayoutSection);
}

// Resets visibility and place only; captions, tooltips and controls stay as they are. Bars missing
// from the creation layout are left alone, and floating bars are docked.
void CMainFrame::RestoreCreationLayout()
{
    if (!m_pCommandBars) return;
    for (ui::CommandBar& bar : m_pCommandBars->Bars())
        for (const ui::CommandBar& created : m_creationLayout)
            if (created.barId == bar.barId) {
                bar.visible = created.visible;
                bar.position = created.position;
                bar.row = created.row;
                bar.rowPos = created.rowPos;
                bar.floating = false;
            }
    m_pCommandBars->RecalcLayout();
}

void CMainFrame::ReloadMenu()
{
    if (!m_pCommandBars || !KZVLib::FindMenuBar(*m_pCommandBars)) return;
    // The same two numbers as in CreateCommandBars; they have to be changed in both places.
    KZVLib::KZVResourceHandler::GetSingleton().CreateMenuBar(m_pCommandBars.get(), 187, 102);
}

void CMainFrame::SetAccelerators()
{
    std::vector<wxAcceleratorEntry> entries;
    for (const FrameAccelerator& a : FrameAccelerators()) {
        int flags = wxACCEL_NORMAL;
        if (a.modifiers & FrameAccelerator::Ctrl) flags |= wxACCEL_CTRL;
        if (a.modifiers & FrameAccelerator::Shift) flags |= wxACCEL_SHIFT;
        int key = a.key;
        // Function keys are mapped by their distance from F1: kKeyF1 + 4 becomes WXK_F1 + 4, which
        // is F5. Keys other than these twelve and Delete pass unchanged.
        if (key >= kKeyF1 && key < kKeyF1 + 12)
            key = WXK_F1 + (key - kKeyF1);
        else if (key == kKeyDelete)
            key = WXK_DELETE;
        entries.emplace_back(flags, key, a.command);
    }
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

void CMainFrame::SetToolTips()
{
    // Once at creation: a language switch later leaves them as they are.
    for (const auto& [command, text] : FrameTooltipTexts()) {
        // The menu's items keep their status-bar texts: the tooltip goes to the bars' buttons.
        ui::CommandBarControl* control = nullptr;
        for (ui::CommandBar& bar : m_pCommandBars->Bars())
            if (bar.barId != KZVLib::kMenuBarId && !control) control = FindBarControl(bar.controls, command);
        if (!control) continue;
        const std::wstring tip = LoadAppString(text);
        // Kept in the model because FillToolbar passes it to AddTool when the toolbar is filled
        // again. An own control carries the text on its window, which outlasts the refill.
        control->tooltip = tip;
        if (const auto own = m_ownControls.find(command); own != m_ownControls.end()) {
            own->second->SetToolTip(tip);
            continue;
        }
        for (const auto& [barId, window] : m_barWindows)
            if (auto* toolbar = dynamic_cast<wxAuiToolBar*>(window))
                if (toolbar->FindTool(command)) {
                    toolbar->SetToolShortHelp(command, tip);
                    break;
                }
    }
    // Set last, so it replaces a text the table may have given the slider.
    if (m_pTimeSlider) m_pTimeSlider->SetToolTip(L"Timeslider");
}

// Returns the model's control, or nullptr for an unknown command, in which case no icon is noted.
// The picture is changed on the first toolbar that has the tool.
ui::CommandBarControl* CMainFrame::SetCommandIcon(int command, int icon)
{
    ui::CommandBarControl* control = m_pCommandBars ? m_pCommandBars->FindControl(command) : nullptr;
    if (!control) return nullptr;
    m_commandIcons[command] = icon;
    for (const auto& [barId, window] : m_barWindows)
        if (auto* toolbar = dynamic_cast<wxAuiToolBar*>(window))
            if (toolbar->FindTool(command)) {
                toolbar->SetToolBitmap(command, IconImage(icon));
                toolbar->Refresh();
                break;
            }
    return control;
}

// Returns 0 as long as SetCommandIcon has not set an icon for the command.
int CMainFrame::GetCommandIcon(int command) const
{
    const auto it = m_commandIcons.find(command);
    return it != m_commandIcons.end() ? it->second : 0;
}
