/*
 * Shows the phases of several vehicles side by side, one column per vehicle, and lets the user
 * add, cut, copy, paste, drag and open them. Commands act on the active column m_nActCol and its
 * selected row; the row's item data leads to the phase in the vehicle's own list, which is the
 * real store. Changes go into that list first, then the columns are refilled. Paste, AddPhase and
 * drops share the path through m_SeqClipBoard. A signature of the shown phases tells
 * RefreshIfChanged whether something outside the editor altered them, so the editor's own changes
 * must renew it.
 */
#include "program/windows/manoeuvres/SequenzDlg.h"

#include "program/windows/kinematics/AvoidanceDlg.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/KeyState.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"
#include "program/windows/app/FzCombo.h"
#include "program/windows/app/ValueDialogs.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/windows/app/WxToolWindow.h"
#include "program/core/AppHelpers.h"
#include "program/core/MessageBoxes.h"
#include "program/model/manoeuvres/SeqHelper.h"
#include "program/windows/manoeuvres/ManoeuvreWindows.h"
#include "program/project/ProjectSupport.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/ForwardRun.h"

#include <wx/app.h>
#include <wx/checklst.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <array>
#include <cmath>

// Set by the constructor and cleared as soon as the editor closes, before the window itself is
// destroyed.
CSequenzDlg* g_pSequenzDlg = nullptr;

namespace {

// Upper bound for the phase index a double click takes from a row.
constexpr int kMaxPhaseIndex = 319;
// Strings of the editor.
constexpr uint32_t kStrCaption = 40683;
constexpr uint32_t kStrBarTitle = 213;
constexpr uint32_t kStrResetQuestion = 1150;
constexpr int kCustomizeBarList = 1001;

// Connects the editor to the tool-window table: an update compares the signature and reloads if
// needed, and idle time keeps the speed fields enabled or disabled. It holds a plain reference, so
// the editor has to drop it before it goes away itself.
class SequenceEditorToolWindow : public WxToolWindow {
public:
    explicit SequenceEditorToolWindow(CSequenzDlg& editor)
        : WxToolWindow(ToolSlot::SequenceEditor, editor), m_editor(editor)
    {}
    void Update() override { m_editor.RefreshIfChanged(); }
    void OnIdle() override { m_editor.EnableCarButtons(); }

private:
    CSequenzDlg& m_editor;
};

// The phase dialogs, reached through their tool-window slots or, for delta-v,
// synchronisation and reaction, through their global window pointers.
class EditorDialogWindows : public SeqDialogWindows {
public:
    // A null entry in g_SeqHelper.phase means that the phase of that dialog is gone, so the dialog
    // would have nothing left to edit. Dialogs whose phase still exists stay open, apart from the
    // geometry-change dialog.
    void CloseOrphanedDialogs() override
    {
        ToolWindowTable& table = ToolWindows();
        auto closeIf = [&table](ToolSlot slot, bool orphaned) {
            if (!orphaned) return;
            // A slot may be empty or hold a window that is not open; both are passed by.
            if (ToolWindow* w = table.Get(slot); w && w->IsOpen()) w->Close();
        };
        closeIf(ToolSlot::WheelFrictionDlg, !g_SeqHelper.phase[kSeqDlgFriction]);
        closeIf(ToolSlot::WetFrictionDlg, !g_SeqHelper.phase[kSeqDlgWetFriction]);
        closeIf(ToolSlot::SpeedLimitsDlg, !g_SeqHelper.phase[kSeqDlgSpeedLimits]);
        if (g_hwndDeltaVDlg && !g_SeqHelper.phase[kSeqDlgDeltaV]) g_hwndDeltaVDlg->Close();
        if (g_hwndSyncDlg && !g_SeqHelper.phase[kSeqDlgSynchronisation]) g_hwndSyncDlg->Close();
        if (g_hwndReactDlg && !g_SeqHelper.phase[kSeqDlgReaction]) g_hwndReactDlg->Close();
        // The geometry-change dialog goes whenever a phase is forgotten; it
        // writes back first while it still has its phase.
        closeIf(ToolSlot::FurtherManoeuvreDlg1, true);
        // These three windows hang on the same phase, the lane-change dialog among them, so one
        // test decides for all.
        const bool noBraking = !g_SeqHelper.phase[kSeqDlgBrakingForces];
        for (const ToolSlot slot : {ToolSlot::BrakingForcesDlg, ToolSlot::ManoeuvreDlg2, ToolSlot::ManoeuvreDlg1})
            closeIf(slot, noBraking);
    }

    // Closes the dialogs whether or not their phases still exist; the editor's OnClose reaches the
    // phase dialogs through CloseSeqDialogs before it gives up its own pointers.
    void CloseAll() override
    {
        ToolWindowTable& table = ToolWindows();
        for (const ToolSlot slot : {ToolSlot::BrakingForcesDlg, ToolSlot::ManoeuvreDlg2, ToolSlot::FurtherManoeuvreDlg1,
                                    ToolSlot::ManoeuvreDlg1, ToolSlot::SpeedLimitsDlg})
            if (ToolWindow* w = table.Get(slot); w && w->IsOpen()) w->Close();
        if (g_hwndDeltaVDlg) g_hwndDeltaVDlg->Close();
        if (g_hwndReactDlg) g_hwndReactDlg->Close();
        if (g_hwndSyncDlg) g_hwndSyncDlg->Close();
        for (const ToolSlot slot : {ToolSlot::WheelFrictionDlg, ToolSlot::WetFrictionDlg})
            if (ToolWindow* w = table.Get(slot); w && w->IsOpen()) w->Close();
    }

    void UpdateCarColumn(int car) override
    {
        // The model may report a change while no editor is open; then there is nothing to redraw.
        if (g_pSequenzDlg) g_pSequenzDlg->UpdateCarColumn(car);
    }
    void AddStartSeqToAll() override
    {
        if (g_pSequenzDlg) g_pSequenzDlg->AddStartSeqToAll();
    }
};

EditorDialogWindows& TheEditorDialogWindows()
{
    // One object for the whole run: its address is stored in g_SeqHelper.windows, and
    // RemoveSequenceEditorLinks compares against it.
    static EditorDialogWindows windows;
    return windows;
}

// The list icons: instant event, manoeuvre, start point, friction.
wxImageList* MakeListIcons()
{
    auto* icons = new wxImageList(16, 16, true, 4);
    const wxColour colours[4] = {wxColour(128, 128, 128), wxColour(0, 90, 200), wxColour(0, 150, 0),
                                 wxColour(200, 120, 0)};
    for (int k = 0; k < 4; ++k) {
        wxBitmap bitmap(16, 16);
        {
            // The inner block ends the device context before the mask is made, as a bitmap still
            // selected into one must not be used elsewhere.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.SetBrush(wxBrush(colours[k]));
            dc.SetPen(wxPen(colours[k]));
            if (k == 0)
                dc.DrawCircle(8, 8, 3);
            else if (k == 2)
                dc.DrawPolygon(3, std::array<wxPoint, 3>{wxPoint(3, 2), wxPoint(13, 8), wxPoint(3, 14)}.data());
            else
                dc.DrawRectangle(3, 3, 10, 10);
        }
        // White is the background colour here, so the mask leaves just the coloured shape visible.
        bitmap.SetMask(new wxMask(bitmap, *wxWHITE));
        // The order of adding fixes the image numbers 0 to 3, which a phase names in its listIcon.
        icons->Add(bitmap);
    }
    return icons;
}

// The copy cursor: the arrow with a plus beside it, hot spot at the tip.
const wxCursor& CopyCursor()
{
    // Drawn once, at the first drag with Shift held, and kept for later ones.
    static const wxCursor cursor = [] {
        wxBitmap bitmap(32, 32);
        {
            wxMemoryDC dc(bitmap);
            // Green serves as the transparent colour because the drawing itself uses black and
            // white; SetMaskColour below has to name the same green.
            dc.SetBackground(*wxGREEN_BRUSH);
            dc.Clear();
            dc.SetPen(*wxWHITE_PEN);
            dc.SetBrush(*wxBLACK_BRUSH);
            const wxPoint arrow[7] = {{0, 0}, {0, 16}, {4, 12}, {7, 19}, {10, 18}, {7, 11}, {12, 11}};
            dc.DrawPolygon(7, arrow);
            dc.SetBrush(*wxWHITE_BRUSH);
            dc.SetPen(*wxBLACK_PEN);
            dc.DrawRectangle(13, 15, 11, 11);
            dc.DrawLine(15, 20, 22, 20);
            dc.DrawLine(18, 17, 18, 24);
        }
        wxImage image = bitmap.ConvertToImage();
        image.SetMaskColour(0, 255, 0);
        image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, 0);
        image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, 0);
        return wxCursor(image);
    }();
    return cursor;
}

// Customisation: which of the editor's bars are shown. The toolkit's keyboard
// and command pages have no counterpart here.
void CustomizeEditorBars(KZVLib::CKZVXTPWindowBase& editor)
{
    ui::CommandBars* bars = editor.GetCommandBars();
    // No bars have been built yet, so there is nothing to choose from.
    if (!bars) return;
    wxDialog dialog(&editor, wxID_ANY, wxString(LoadAppString(kStrBarTitle)));
    wxArrayString titles;
    for (const ui::CommandBar& bar : bars->Bars()) titles.Add(wxString(bar.title));
    auto* list =
        new wxCheckListBox(&dialog, ui::ToWindowId(kCustomizeBarList), wxDefaultPosition, wxDefaultSize, titles);
    // Row i of the list stands for bar i, which is how the ticks find their bars again after the
    // dialog.
    for (unsigned i = 0; i < titles.size(); ++i) list->Check(i, bars->Bars()[i].visible);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list, 1, wxEXPAND | wxALL, 6);
    sizer->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    dialog.SetSizerAndFit(sizer);
    // Cancel leaves the visibility of the bars as it was; the ticks are applied after OK.
    if (ui::RunModal(dialog) != wxID_OK) return;
    for (unsigned i = 0; i < titles.size() && i < bars->Bars().size(); ++i)
        bars->Bars()[i].visible = list->IsChecked(i);
    // The bars are laid out anew first, then the editor's content is fitted around them.
    bars->RecalcLayout();
    editor.RepositionBars();
}

} // namespace

// --- The phase list ---

CSeqDragListBox::CSeqDragListBox(CSequenzDlg* owner, int id, int column)
    : wxListCtrl(owner, ui::ToWindowId(id), wxDefaultPosition, owner->ConvertDialogToPixels(wxSize(60, 75)),
                 wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL),
      m_owner(owner), m_nColumn(column)
{
    // AssignImageList hands the icons over to the control, which deletes them; SetImageList would
    // leave that to this class.
    AssignImageList(MakeListIcons(), wxIMAGE_LIST_SMALL);
    InsertColumn(0, wxString());
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        // The single column follows the list's width; the floor of 10 keeps it usable while the
        // list is still very small.
        SetColumnWidth(0, std::max(GetClientSize().x, 10));
        e.Skip();
    });
    Bind(wxEVT_LIST_BEGIN_DRAG, [this](wxListEvent& e) { m_owner->OnBeginDrag(m_nColumn, e.GetIndex()); });
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { m_owner->OnDoubleClick(m_nColumn, e.GetIndex()); });
    Bind(wxEVT_LIST_KEY_DOWN, [this](wxListEvent& e) {
        if (e.GetKeyCode() == WXK_DELETE) {
            // The delete command works on the active column, so this list has to become the active
            // one first.
            m_owner->SetActiveColumn(m_nColumn);
            m_owner->OnCommandId(ID_SEQ_DELETE);
        } else {
            e.Skip();
        }
    });
    Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
        // A selection made with the keyboard or by code also decides which column the next command
        // uses.
        m_owner->SetActiveColumn(m_nColumn);
        e.Skip();
    });
    // The items live in an inner window: its focus and clicks count for the list.
    for (wxWindow* w : {static_cast<wxWindow*>(this), GetItemsWindow()}) {
        w->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
            m_owner->SetActiveColumn(m_nColumn);
            e.Skip();
        });
    }
    GetItemsWindow()->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        // Clears the marks in all columns before Skip lets the list select the clicked row, so
        // that one selection remains across the columns.
        m_owner->OnListButtonDown();
        e.Skip();
    });
}

CSeqDragListBox::~CSeqDragListBox() = default;

wxWindow* CSeqDragListBox::GetItemsWindow() const
{
    // Without a header the items' window is the list's only child.
    const wxWindowList& children = GetChildren();
    // Falls back to the list itself when it has no child window, so callers get a usable window
    // either way.
    return children.empty() ? const_cast<CSeqDragListBox*>(this) : children.front();
}

long CSeqDragListBox::GetSelectedItem() const
{
    // Gives -1 when no row is selected; the callers rely on that value.
    return GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

void CSeqDragListBox::ClearMarks()
{
    // Removes selection and drop marks from all rows, then restores the background colour of a
    // highlighted row.
    for (long i = 0; i < GetItemCount(); ++i) SetItemState(i, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_DROPHILITED);
    SetDropHighlight(-1);
}

void CSeqDragListBox::SetDropHighlight(long item)
{
    // Mouse moves over the same row end here, which saves repainting it each time.
    if (item == m_nDropHilite) return;
    // The remembered row may have vanished since, for example when FillColumn has just emptied the
    // list, so its number is checked again.
    if (m_nDropHilite >= 0 && m_nDropHilite < GetItemCount())
        SetItemBackgroundColour(m_nDropHilite, GetBackgroundColour());
    m_nDropHilite = item;
    if (item >= 0 && item < GetItemCount()) {
        SetItemBackgroundColour(item, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
        EnsureVisible(item);
    }
}

long CSeqDragListBox::ItemAtScreen(const wxPoint& screen) const
{
    if (!IsShown()) return -1;
    // The hit test works in the coordinates of the inner items window, so the screen point is
    // converted for that window and not for the list.
    const wxPoint at = GetItemsWindow()->ScreenToClient(screen);
    // A point outside the visible area is no hit, even if a scrolled-out row would lie there.
    if (!wxRect(GetItemsWindow()->GetClientSize()).Contains(at)) return -1;
    int flags = 0;
    const long item = HitTest(at, flags);
    return (flags & wxLIST_HITTEST_ONITEM) ? item : -1;
}

// --- The editor ---

CSequenzDlg::CSequenzDlg(wxWindow* parent) : CKZVXTPWindowBase(IDD_SEQUENZDLG, parent)
{
    // The pointers are set before the controls and InitDialog, so code called during set-up
    // already finds the editor.
    g_pSequenzDlg = this;
    g_SeqHelper.pSequenzDlg = this;
    // Keeps a window object that is installed already and supplies the default one when the links
    // have not been set.
    if (!g_SeqHelper.windows) g_SeqHelper.windows = &TheEditorDialogWindows();
    BuildControls();
    // Menu entries, bar buttons and the accelerators below arrive here as menu events and go on to
    // OnCommandId under their own ids.
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnCommandId(ui::FromWindowId(e.GetId())); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnClose(); });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        const bool keyboard = e.GetPosition() == wxDefaultPosition;
        ShowContextMenu(e.GetPosition(), keyboard);
    });
    // During a drag the mouse is captured, so moves and the release come to the editor even when
    // the pointer is over a list or outside the window.
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
        if (IsDragging())
            OnDragMove(ClientToScreen(e.GetPosition()));
        else
            e.Skip();
    });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
        if (IsDragging())
            OnDrop(ClientToScreen(e.GetPosition()));
        else
            e.Skip();
    });
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { OnCaptureLost(); });
    wxAcceleratorEntry keys[3];
    keys[0].Set(wxACCEL_CTRL, 'C', ui::ToWindowId(ID_SEQ_COPY));
    keys[1].Set(wxACCEL_CTRL, 'V', ui::ToWindowId(ID_SEQ_PASTE));
    keys[2].Set(wxACCEL_CTRL, 'X', ui::ToWindowId(ID_SEQ_CUT));
    SetAcceleratorTable(wxAcceleratorTable(3, keys));
    // The tool window registers the editor in its slot before InitDialog runs; its callbacks use
    // the controls, which therefore have to exist by now.
    m_tool = std::make_unique<SequenceEditorToolWindow>(*this);
    InitDialog();
    Show();
}

CSequenzDlg::~CSequenzDlg()
{
    // Destroying a window that still holds the capture is an error in wx.
    if (HasCapture()) ReleaseMouse();
    // Empty already after OnClose; on other ways of destruction the slot is released here, while
    // the editor is still whole.
    m_tool.reset();
    // Stored under the same name that BuildBars loads, so moved or hidden bars come back the next
    // time.
    if (GetCommandBars()) GetCommandBars()->SaveLayout(fw::AppProfile(), L"CSequenzDlg");
    // Tested first, because after OnClose a new editor may already have taken the pointer while
    // this window was waiting to be destroyed.
    if (g_pSequenzDlg == this) g_pSequenzDlg = nullptr;
    if (g_SeqHelper.pSequenzDlg == this) g_SeqHelper.pSequenzDlg = nullptr;
}

void CSequenzDlg::BuildControls()
{
    // Makes combo, list, speed field and unit for all columns at once; LayoutColumns later shows
    // as many as there are vehicles. The lambdas keep c by value, so each handler knows its own
    // column.
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    const int gap = ConvertDialogToPixels(wxSize(5, 0)).x;
    for (int c = 0; c < kSeqColumns; ++c) {
        auto* column = new wxBoxSizer(wxVERTICAL);
        m_Combo[c] = new CFzCombo(this, IDC_SEQ_COMBO1 + c);
        m_List[c] = new CSeqDragListBox(this, IDC_SEQ_LIST1 + c, c);
        m_Speed[c] = new wxTextCtrl(this, ui::ToWindowId(IDC_SEQ_SPEED1 + c), wxString(), wxDefaultPosition,
                                    ConvertDialogToPixels(wxSize(38, 12)));
        m_Unit[c] = new wxStaticText(this, ui::ToWindowId(IDC_SEQ_UNIT1 + c), "km/h");
        const wxSize width = ConvertDialogToPixels(wxSize(60, 12));
        m_Combo[c]->SetMinSize(wxSize(width.x, -1));
        column->Add(m_Combo[c], 0, wxEXPAND | wxBOTTOM, 2);
        column->Add(m_List[c], 1, wxEXPAND);
        auto* speed = new wxBoxSizer(wxHORIZONTAL);
        speed->Add(m_Speed[c], 0, wxALIGN_CENTER_VERTICAL);
        speed->Add(m_Unit[c], 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
        column->Add(speed, 0, wxTOP, 4);
        columns->Add(column, 0, wxEXPAND | wxLEFT | wxBOTTOM, gap);
        m_Combo[c]->Bind(wxEVT_COMBOBOX, [this, c](wxCommandEvent& e) {
            // Skip lets the control finish its own handling of the event as well.
            e.Skip();
            OnSelectCar(c);
        });
        m_Speed[c]->Bind(wxEVT_KILL_FOCUS, [this, c](wxFocusEvent& e) {
            e.Skip();
            OnSpeedKillFocus(c);
        });
    }
    GetContentSizer()->Add(columns, 1, wxEXPAND | wxTOP, gap);
}

void CSequenzDlg::BuildBars()
{
    ui::CommandBars* bars = InitCommandBars();
    const KZVLib::KZVResourceHandler& resources = KZVLib::KZVResourceHandler::GetSingleton();
    // Menu bar and toolbar have to exist before LoadLayout, which puts the stored arrangement onto
    // them.
    resources.CreateMenuBar(bars, kStrBarTitle, IDR_SEQ_MENU);
    ui::CommandBar* tools = bars->AddBar(LoadAppString(kStrBarTitle), IDR_SEQ_TOOLBAR);
    if (tools) {
        for (const auto& [id, tip] :
             {std::pair{ID_SEQ_DELETE, 627u}, std::pair{ID_SEQ_CUT, 628u}, std::pair{ID_SEQ_COPY, 625u},
              std::pair{ID_SEQ_PASTE, 626u}, std::pair{ID_SEQ_RECALC, 629u}}) {
            ui::CommandBarControl c;
            c.id = id;
            c.type = ui::BarControlType::Button;
            c.caption = LoadAppString(tip);
            c.tooltip = c.caption;
            // A separator sets the recalculation apart from the four editing buttons.
            c.beginGroup = id == ID_SEQ_RECALC;
            tools->controls.push_back(c);
        }
    }
    bars->LoadLayout(fw::AppProfile(), L"CSequenzDlg");
    bars->RecalcLayout();
    for (const auto& [id, tip] :
         {std::pair{ID_SEQ_DELETE, 627u}, std::pair{ID_SEQ_CUT, 628u}, std::pair{ID_SEQ_PASTE, 626u},
          std::pair{ID_SEQ_COPY, 625u}, std::pair{ID_SEQ_RECALC, 629u}})
        SetTooltipText(id, LoadAppString(tip));
    RepositionBars();
}

int CSequenzDlg::OnInitDialog()
{
    CKZVXTPWindowBase::OnInitDialog();
    SetTitle(wxString(LoadAppString(kStrCaption)));
    // A second initialisation keeps the bars that are there.
    if (!GetCommandBars()) BuildBars();
    WxDialogItemTexts texts(this);
    for (int c = 0; c < kSeqColumns; ++c) {
        // The label starts from km/h each time, since the replacement works on the text it finds.
        texts.SetItemText(IDC_SEQ_UNIT1 + c, L"km/h");
        ReplaceVelUnitDlgItem(texts, IDC_SEQ_UNIT1 + c);
    }
    Fit();
    ui::KeepPlacement(this, "CSequenzDlg");
    // EnablePaste acts on a change only. Claiming that the entry is shown as enabled makes the
    // first call disable it when the clipboard is empty.
    m_bPasteShown = true;
    EnablePaste();
    RefreshAll();
    return 1;
}

int CSequenzDlg::CarCountShown() const
{
    // The project may have more vehicles than columns: the surplus has no column of its own but
    // can be picked in a combo.
    return std::clamp<int>(g_nCars, 0, kSeqColumns);
}

bool CSequenzDlg::ValidCar(int car) const
{
    return car >= 0 && car < g_nCars;
}

int CSequenzDlg::ColumnCar(int column) const
{
    // Returns the vehicle chosen in the combo, which need not equal the column number; a column
    // out of range gives -1, which ValidCar refuses.
    if (column < 0 || column >= kSeqColumns) return -1;
    return m_Combo[column]->GetSelCar();
}

void CSequenzDlg::LayoutColumns()
{
    const int n = CarCountShown();
    for (int c = 0; c < kSeqColumns; ++c) {
        const bool shown = c < n;
        for (wxWindow* w : {static_cast<wxWindow*>(m_Combo[c]), static_cast<wxWindow*>(m_Speed[c]),
                            static_cast<wxWindow*>(m_Unit[c]), static_cast<wxWindow*>(m_List[c])})
            w->Show(shown);
    }
    // Only the height may change: the width ends 5 pixels right of the last shown unit label.
    SetMinSize(wxDefaultSize);
    // The old limits are lifted first, as they would otherwise hold the window at its former
    // width.
    SetMaxSize(wxDefaultSize);
    Layout();
    // The window is at least two columns wide: 0, 1 or 2 vehicles measure at the second column, 3
    // at the third, more at the fourth.
    const wxStaticText* last = m_Unit[n <= 2 ? 1 : n == 3 ? 2 : 3];
    const int border = GetSize().x - GetClientSize().x;
    const int width = border + last->GetRect().GetRight() + 1 + 5;
    const int height = GetSize().y;
    SetSize(width, height);
    // Equal lower and upper width fix the window horizontally; -1 leaves its height without an
    // upper limit.
    SetSizeHints(width, std::min(height, GetBestSize().y), width, -1);
    Layout();
    RepositionBars();
}

void CSequenzDlg::RefreshAll()
{
    // Starts over with vehicle c in column c. The combos come first, because FillColumn asks them
    // which vehicle to list, and the signature comes last, when it can describe the final state.
    const int n = CarCountShown();
    for (int c = 0; c < kSeqColumns; ++c) {
        m_Combo[c]->FillCarList(c);
        m_nSel[c] = c;
    }
    LayoutColumns();
    for (int c = 0; c < kSeqColumns; ++c) FillColumn(c);
    // The active column may have disappeared with its vehicle; commands then go to the first one.
    if (m_nActCol >= n) m_nActCol = 0;
    UpdateSpeeds();
    m_Signature = ShownSignature();
}

void CSequenzDlg::AddStartSeqToAll()
{
    // Goes through all vehicles, including those without a column, and passes by the ones that
    // have a start point, so a repeated call adds nothing.
    for (int i = 0; i < g_nCars; ++i) {
        CCar& car = g_Cars[i];
        if (car.StartpktExists()) continue;
        CNewSeq50 start;
        start.type = SeqType::StartPoint;
        car.AddSequence(0, start);
    }
    RefreshAll();
}

std::vector<int> CSequenzDlg::ShownSignature() const
{
    // A flat list that compares with one operator: the vehicle count, then for each column a
    // marker and the phase types. Vehicle 2 with types 10 and 20 gives -1002, 10, 20; a column
    // without a vehicle (-1) gives -999. The negative markers keep a vehicle number from being
    // taken for a type. Values inside a phase do not enter it.
    std::vector<int> s{g_nCars};
    for (int c = 0; c < kSeqColumns; ++c) {
        const int car = ColumnCar(c);
        s.push_back(-1000 - car);
        if (!ValidCar(car)) continue;
        for (const SeqList* p = g_Cars[car].GetSeqs(); p; p = p->next) s.push_back(p->seq.type);
    }
    return s;
}

void CSequenzDlg::RefreshIfChanged()
{
    // RefreshAll also resets the choice of vehicles in the columns. That is why each editing path
    // stores the new signature itself: a stale one would lead here and undo the user's choice at
    // the next update. An equal signature still renews the speeds, which are not part of it.
    if (ShownSignature() != m_Signature)
        RefreshAll();
    else
        UpdateSpeeds();
}

void CSequenzDlg::ClearAllSelections()
{
    // The search goes on from the row just cleared, so it ends after the last selected one.
    for (CSeqDragListBox* list : m_List)
        for (long i = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
             i = list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
}

void CSequenzDlg::SelectItem(int column, long item)
{
    CSeqDragListBox* list = m_List[column];
    // Row numbers out of range are ignored, so callers may pass -1 or the row after the last
    // without a test of their own.
    if (item < 0 || item >= list->GetItemCount()) return;
    list->SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    list->EnsureVisible(item);
}

void CSequenzDlg::FillColumn(int column)
{
    CSeqDragListBox* list = m_List[column];
    list->Show(column < CarCountShown());
    const int car = ColumnCar(column);
    list->m_nCar = car;
    // Read before the rows are deleted. With no selection this becomes 0, so a filled column has a
    // row selected afterwards.
    const long remembered = std::max(list->GetSelectedItem(), 0L);
    list->Freeze();
    list->DeleteAllItems();
    list->SetDropHighlight(-1);
    if (ValidCar(car)) {
        int i = 0;
        for (SeqList* p = g_Cars[car].GetSeqs(); p; p = p->next, ++i) {
            const std::wstring name = GetSeqTypeName(p->seq.type, &p->seq);
            // A phase without a name gets no row but still counts in i. With phases 0 to 3 and
            // phase 1 nameless, rows 0, 1, 2 carry 0, 2, 3, so a phase is found through the item
            // data and not through the row number.
            if (name.empty()) continue;
            const long item = list->InsertItem(list->GetItemCount(), wxString(name), p->seq.listIcon);
            list->SetItemData(item, i);
        }
    }
    list->Thaw();
    // Clears the other columns too, so callers that want a selection elsewhere must set it after
    // this call.
    ClearAllSelections();
    // A shorter list moves the selection up to its last row; an empty one yields -1, which
    // SelectItem ignores.
    SelectItem(column, std::min<long>(remembered, list->GetItemCount() - 1));
}

void CSequenzDlg::LightRefresh(int column)
{
    // Renews the phase indexes behind the rows and removes surplus rows, leaving texts, selection
    // and scroll position alone. It adds no rows, so a column whose vehicle gained phases needs
    // FillColumn.
    CSeqDragListBox* list = m_List[column];
    const int car = ColumnCar(column);
    long item = 0;
    if (ValidCar(car)) {
        int i = 0;
        for (SeqList* p = g_Cars[car].GetSeqs(); p && item < list->GetItemCount(); p = p->next, ++i) {
            if (GetSeqTypeName(p->seq.type, &p->seq).empty()) continue;
            list->SetItemData(item++, i);
        }
    }
    while (list->GetItemCount() > item) list->DeleteItem(list->GetItemCount() - 1);
}

void CSequenzDlg::RefreshOthers(int column)
{
    const int car = ColumnCar(column);
    for (int c = 0; c < kSeqColumns; ++c) {
        if (c == column) continue;
        // A column with the same vehicle shows the changed list and is rebuilt; the others just
        // have their indexes renewed.
        if (ColumnCar(c) == car)
            FillColumn(c);
        else
            LightRefresh(c);
    }
}

void CSequenzDlg::UpdateCarColumn(int car)
{
    for (int c = 0; c < kSeqColumns; ++c) {
        if (ColumnCar(c) != car) continue;
        FillColumn(c);
        ShowSpeed(c);
    }
    // Stored here so that the next update does not take this change for a foreign one and reload
    // all columns.
    m_Signature = ShownSignature();
}

void CSequenzDlg::RefreshCarList(int car)
{
    for (int c = 0; c < kSeqColumns; ++c)
        if (ColumnCar(c) == car) FillColumn(c);
    m_Signature = ShownSignature();
}

void CSequenzDlg::ShowSpeed(int column)
{
    const int car = ColumnCar(column);
    if (!ValidCar(car)) return;
    // The magnitude of the start velocity is shown, so the field has no sign or direction.
    // m_dSpeed keeps it in model units, the text in the display unit with two decimals.
    m_dSpeed[column] = g_Cars[car].m_AxleData.startVel.Length();
    m_Speed[column]->ChangeValue(wxString(Fixed2(m_dSpeed[column] * g_Mps2Vel)));
}

void CSequenzDlg::UpdateSpeeds()
{
    const int n = CarCountShown();
    for (int c = 0; c < n; ++c) {
        const int car = ColumnCar(c);
        if (!ValidCar(car)) continue;
        // Brings the user data up to date from the model before ShowSpeed reads the start velocity
        // out of it.
        g_Cars[car].ModelToUser();
        ShowSpeed(c);
    }
}

void CSequenzDlg::EnableCarButtons()
{
    for (int c = 0; c < kSeqColumns; ++c) {
        const int car = ColumnCar(c);
        // The start speed can be typed only while the vehicle stands in its start position.
        const bool enable = ValidCar(car) && g_Cars[car].CarInStartPos();
        // This runs in idle time, so the control is touched just when its state really changes.
        if (m_Speed[c]->IsEnabled() != enable) m_Speed[c]->Enable(enable);
    }
}

void CSequenzDlg::OnSelectCar(int column)
{
    const int chosen = m_Combo[column]->GetSelCar();
    bool taken = false;
    // A vehicle may appear in one shown column at a time. If column 0 shows vehicle 0 and column 1
    // vehicle 1, choosing vehicle 0 in column 1 puts its combo back to 1 from m_nSel.
    for (int c = 0; c < CarCountShown(); ++c)
        if (c != column && ColumnCar(c) == chosen) taken = true;
    if (taken)
        m_Combo[column]->SelectCar(m_nSel[column]);
    else
        m_nSel[column] = chosen;
    FillColumn(column);
    m_nActCol = column;
    ShowSpeed(column);
    m_Signature = ShownSignature();
}

void CSequenzDlg::OnSpeedKillFocus(int column)
{
    const int car = ColumnCar(column);
    if (!ValidCar(car)) return;
    std::wstring text = m_Speed[column]->GetValue().ToStdWstring();
    // A decimal comma is accepted like a point, so 50,5 and 50.5 mean the same.
    std::replace(text.begin(), text.end(), L',', L'.');
    const double v = KZVLib::LeadingDouble(text) * g_Vel2Mps;
    if (!std::isfinite(v)) return;
    // A copy taken before the change; the project counts as modified only if the velocity differs
    // afterwards, not because the field was left.
    const Tensa::Vector3d before = g_Cars[car].m_AxleData.startVel;
    g_Cars[car].SetStartSpeedAlong(v, 0.001, 1e-5);
    if (!(g_Cars[car].m_AxleData.startVel == before)) g_bDataModified = 1;
    // Vehicles coupled to this one have to follow its new start speed.
    UpdateCoupledTrain(car);
    // Shows what the vehicle has really taken over, in the usual two decimals, in place of the
    // typed text.
    for (int c = 0; c < kSeqColumns; ++c)
        if (ColumnCar(c) == car) ShowSpeed(c);
}

// --- Commands ---

const std::vector<int>& CSequenzDlg::HandledCommands()
{
    // A command must stand in this list as well as in the switch of OnCommandId; an id missing
    // here is dropped before the switch sees it.
    static const std::vector<int> ids = {
        ID_SEQ_BRAKING,   ID_SEQ_ACCELERATION, ID_SEQ_END,         ID_SEQ_ZERO,        ID_SEQ_SYNC,     ID_SEQ_DELTAV,
        ID_SEQ_FRICTION,  ID_SEQ_REACTION,     ID_SEQ_SPEEDLIMITS, ID_SEQ_WETFRICTION, ID_SEQ_GEOMETRY, ID_SEQ_EVENT,
        ID_SEQ_UNCOUPLE,  ID_SEQ_COPY,         ID_SEQ_CUT,         ID_SEQ_DELETE,      ID_SEQ_PASTE,    ID_SEQ_RESET,
        ID_SEQ_AVOIDANCE, ID_SEQ_CUSTOMIZE,    ID_SEQ_RECALC};
    return ids;
}

void CSequenzDlg::OnCommandId(int id)
{
    if (std::find(HandledCommands().begin(), HandledCommands().end(), id) == HandledCommands().end()) return;
    switch (id) {
    case ID_SEQ_BRAKING: AddPhase(SeqType::Braking); break;
    case ID_SEQ_ACCELERATION: AddPhase(SeqType::Acceleration); break;
    case ID_SEQ_END: AddPhase(SeqType::EndOfMotion); break;
    case ID_SEQ_ZERO: AddPhase(SeqType::DiagramZero); break;
    case ID_SEQ_SYNC: AddPhase(SeqType::Synchronisation); break;
    case ID_SEQ_DELTAV: AddPhase(SeqType::DeltaV); break;
    case ID_SEQ_FRICTION: AddPhase(SeqType::WheelFriction); break;
    case ID_SEQ_REACTION: AddPhase(SeqType::Reaction); break;
    case ID_SEQ_SPEEDLIMITS: AddPhase(SeqType::SpeedLimits); break;
    case ID_SEQ_WETFRICTION: AddPhase(SeqType::WetFriction); break;
    case ID_SEQ_GEOMETRY: AddPhase(SeqType::WheelGeometry); break;
    case ID_SEQ_EVENT: AddPhase(SeqType::Event); break;
    case ID_SEQ_UNCOUPLE: AddPhase(SeqType::Uncouple); break;
    case ID_SEQ_COPY: Copy(); break;
    case ID_SEQ_CUT: Cut(); break;
    case ID_SEQ_DELETE: Delete(); break;
    case ID_SEQ_PASTE:
        // Tested again at this point, so the command does nothing without a phase to paste,
        // whichever way it was given.
        if (IsPasteEnabled()) Paste();
        break;
    case ID_SEQ_RESET: Reset(); break;
    // Leaves at once, as this dialog belongs to the main window and the common steps after the
    // switch are not run for it.
    case ID_SEQ_AVOIDANCE: RunAvoidanceDlg(wxTheApp ? wxTheApp->GetTopWindow() : nullptr); return;
    case ID_SEQ_CUSTOMIZE: CustomizeEditorBars(*this); break;
    case ID_SEQ_RECALC:
        RecalcSequences();
        if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr) top->Refresh();
        break;
    default: return;
    }
    // Copy and cut may have filled or emptied the clipboard and other commands may have changed
    // the phases, so both states are renewed in one place.
    EnablePaste();
    m_Signature = ShownSignature();
}

void CSequenzDlg::EnablePaste()
{
    const bool enable = IsPasteEnabled();
    // Menu and bars are touched only when the state has changed since the last call.
    if (enable == m_bPasteShown) return;
    m_bPasteShown = enable;
    MyEnableMenuItem(ID_SEQ_PASTE, enable ? 1 : 0);
}

void CSequenzDlg::AddPhase(int16_t type)
{
    // A new phase travels through the clipboard to use the same path as Paste; the user's copied
    // phase is put back at the end.
    const CNewSeq50 saved = m_SeqClipBoard;
    // Remembered because Paste refills the column and thereby moves the selection. The new phase
    // is then selected at s + 1, which is row 0 when nothing was selected.
    const long s = m_List[m_nActCol]->GetSelectedItem();
    SetSeqDefaults(m_SeqClipBoard, type);
    Paste();
    ClearAllSelections();
    SelectItem(m_nActCol, s + 1);
    m_SeqClipBoard = saved;
}

bool CSequenzDlg::Copy()
{
    CSeqDragListBox* list = m_List[m_nActCol];
    const long s = list->GetSelectedItem();
    // Without a selected row the clipboard keeps its former content.
    if (s < 0) return false;
    const int car = ColumnCar(m_nActCol);
    CNewSeq50* phase = ValidCar(car) ? g_Cars[car].GetSeqPointer(static_cast<int>(list->GetItemData(s))) : nullptr;
    // A start point cannot be copied. The attempt empties the clipboard by setting type 0, and the
    // false result stops Cut from deleting the phase.
    if (phase && phase->type != SeqType::StartPoint) {
        m_SeqClipBoard = *phase;
        return true;
    }
    m_SeqClipBoard.type = 0;
    return false;
}

void CSequenzDlg::RenumberByIndex(int car)
{
    // Gives the phases the sort values 0, 1, 2 and so on in their present order, which closes the
    // gap left by a deleted one.
    CCar& c = g_Cars[car];
    const int n = c.GetNrOfSequences();
    for (int i = 0; i < n; ++i) c.SetSeqSortIndex(i, i);
}

void CSequenzDlg::Cut()
{
    const int car = ColumnCar(m_nActCol);
    if (!ValidCar(car)) return;
    CSeqDragListBox* list = m_List[m_nActCol];
    const long s = list->GetSelectedItem();
    // The copy comes before the deletion, and its refusal protects the start point.
    if (!Copy()) return;
    // The row still carries the right index, because the list has not been refilled since the
    // selection was read.
    g_Cars[car].DeleteSequence(static_cast<int>(list->GetItemData(s)));
    g_bDataModified = 1;
    RenumberByIndex(car);
    FillColumn(m_nActCol);
    ClearAllSelections();
    // The row that moved up is selected, or the last one if the tail was cut: cutting row 3 of 0
    // to 3 selects row 2.
    SelectItem(m_nActCol, std::max(0L, std::min<long>(s, list->GetItemCount() - 1)));
    RefreshOthers(m_nActCol);
}

void CSequenzDlg::Delete()
{
    // Cut overwrites the clipboard, so its content is saved around the call and deleting does not
    // disturb an earlier copy.
    const CNewSeq50 saved = m_SeqClipBoard;
    Cut();
    m_SeqClipBoard = saved;
}

void CSequenzDlg::Renumber(int column)
{
    const int car = ColumnCar(column);
    if (!ValidCar(car)) return;
    CSeqDragListBox* list = m_List[column];
    // The row order becomes the sort order. The item data are indexes into the unsorted list, so
    // all values are set before the sort moves the phases, and the rows are refilled afterwards.
    for (long k = 0; k < list->GetItemCount(); ++k)
        g_Cars[car].SetSeqSortIndex(static_cast<int>(list->GetItemData(k)), static_cast<double>(k));
    g_Cars[car].BubbleSortSeqs();
    FillColumn(column);
}

void CSequenzDlg::Paste()
{
    const int car = ColumnCar(m_nActCol);
    // Type 0 marks an empty clipboard.
    if (m_SeqClipBoard.type == 0 || !ValidCar(car)) return;
    // Has to be read before Renumber: that refills the column and would turn a missing selection,
    // -1, into row 0.
    const long s = m_List[m_nActCol]->GetSelectedItem();
    Renumber(m_nActCol);
    // Renumber has just given the rows whole sort values, so the new phase finds its place by the
    // sort that follows.
    g_Cars[car].AddSequence(static_cast<int>(s), m_SeqClipBoard);
    g_Cars[car].BubbleSortSeqs();
    g_bDataModified = 1;
    FillColumn(m_nActCol);
    for (int c = 0; c < kSeqColumns; ++c)
        if (c != m_nActCol) LightRefresh(c);
}

void CSequenzDlg::Reset()
{
    // Resetting replaces the phases of all vehicles, so anything but Yes leaves them untouched.
    if (QuestionBox(kStrResetQuestion) != fw::IDYES) return;
    for (int i = 0; i < g_nCars; ++i) g_Cars[i].InitSequences(1);
    g_bDataModified = 1;
    for (int c = 0; c < kSeqColumns; ++c) {
        m_List[c]->ClearMarks();
        FillColumn(c);
    }
    ClearAllSelections();
    for (int c = 0; c < kSeqColumns; ++c) SelectItem(c, 0);
}

void CSequenzDlg::OnClose()
{
    // A drag in progress is ended first to give back the mouse capture; then the phase dialogs
    // close while the editor is still registered.
    EndDrag();
    CloseSeqDialogs();
    // The toolkit destroys the window later: it is gone for the program at once.
    m_tool.reset();
    if (g_pSequenzDlg == this) g_pSequenzDlg = nullptr;
    if (g_SeqHelper.pSequenzDlg == this) g_SeqHelper.pSequenzDlg = nullptr;
    Hide();
    Destroy();
}

// --- Double click ---

void CSequenzDlg::OnDoubleClick(int column, long item)
{
    CSeqDragListBox* list = m_List[column];
    const int car = ColumnCar(column);
    if (!ValidCar(car) || item < 0 || item >= list->GetItemCount()) return;
    m_nActCol = column;
    // Kept within the range of phase indexes before it is used on the vehicle.
    const int index = std::clamp(static_cast<int>(list->GetItemData(item)), 0, kMaxPhaseIndex);
    CCar& vehicle = g_Cars[car];
    vehicle.UpdateSeqMue(index);
    ClearAllSelections();
    SelectItem(column, item);
    // The pointer leads into the vehicle's own list, so the dialogs edit the phase itself and not
    // a copy.
    CNewSeq50* phase = vehicle.GetSeqPointer(index);
    if (!phase) return;
    // An opener may be empty; the phase is then noted for its dialog but no window appears.
    PhaseDialogOpeners& open = ThePhaseDialogOpeners();
    const std::wstring name = vehicle.GetBoxName();
    switch (phase->type) {
    case SeqType::Braking:
    case SeqType::Acceleration:
    case SeqType::DriveTrain: {
        // The open dialogs write into their old phase before they take the new one.
        for (const ToolSlot slot : {ToolSlot::ManoeuvreDlg2, ToolSlot::BrakingForcesDlg})
            if (ToolWindow* w = ToolWindows().Get(slot); w && w->IsOpen() && w->IsVisible()) w->Close();
        // Vehicle and phase go into the shared entries before the opener runs, because the dialog
        // loads itself from there. The cases below keep the same order, each with its own entry.
        g_SeqDlgCar[11] = car;
        g_SeqHelper.phase[kSeqDlgBrakingForces] = phase;
        if (open.brakingForces) open.brakingForces(this, car, phase);
        break;
    }
    case SeqType::Synchronisation: {
        g_SeqDlgCar[6] = car;
        g_SeqHelper.phase[kSeqDlgSynchronisation] = phase;
        const std::wstring unit = LoadAppString(g_m2Ft == 1.0 ? 5205 : 5206);
        if (CSyncDlg* dlg = ShowSyncDlg(this)) dlg->SetTitle(wxString(L"Syncro-offset  " + unit + L" (" + name + L")"));
        break;
    }
    case SeqType::DeltaV:
        g_SeqDlgCar[7] = car;
        g_SeqHelper.phase[kSeqDlgDeltaV] = phase;
        if (CDeltaVDlg* dlg = ShowDeltaVDlg(this)) dlg->SetTitle(wxString(L"deltav (" + name + L")"));
        break;
    case SeqType::WheelFriction:
        g_SeqDlgCar[10] = car;
        g_SeqHelper.phase[kSeqDlgFriction] = phase;
        if (open.wheelFriction) open.wheelFriction(this, car, phase);
        break;
    case SeqType::Reaction:
        g_SeqDlgCar[5] = car;
        g_SeqHelper.phase[kSeqDlgReaction] = phase;
        ShowReactDlg(this, SeqMenuTexts().Text(ID_SEQ_REACTION));
        break;
    case SeqType::WetFriction:
        g_SeqDlgCar[9] = car;
        g_SeqHelper.phase[kSeqDlgWetFriction] = phase;
        if (open.wetFriction) open.wetFriction(this, car, phase);
        break;
    case SeqType::SpeedLimits:
        g_SeqDlgCar[8] = car;
        g_SeqHelper.phase[kSeqDlgSpeedLimits] = phase;
        if (open.speedLimits) open.speedLimits(this, car, phase);
        break;
    case SeqType::WheelGeometry:
        // Nothing is put into the shared slot here: the dialog needs the old phase there to write
        // its fields back, and sets the new one itself.
        if (open.geometryChange) open.geometryChange(this, car, phase);
        break;
    default: break;
    }
}

// --- Context menu ---

void CSequenzDlg::ShowContextMenu(const wxPoint& screen, bool fromKeyboard)
{
    wxMenu menu;
    if (!KZVLib::KZVResourceHandler::GetSingleton().LoadMenuW(IDR_SEQ_CONTEXT, menu)) return;
    if (menu.GetMenuItemCount() == 0) return;
    // The resource is a menu whose first entry carries the real popup as its submenu.
    wxMenu* popup = menu.FindItemByPosition(0)->GetSubMenu();
    if (!popup) return;
    if (wxMenuItem* paste = popup->FindItem(ui::ToWindowId(ID_SEQ_PASTE))) paste->Enable(IsPasteEnabled());
    // The keyboard gives no mouse position, so the menu opens 5 pixels inside the client area.
    const wxPoint at = fromKeyboard ? GetClientAreaOrigin() + wxPoint(5, 5) : ScreenToClient(screen);
    PopupMenu(popup, at);
}

// --- Drag and drop ---

void CSequenzDlg::OnListButtonDown()
{
    for (CSeqDragListBox* list : m_List) list->ClearMarks();
}

void CSequenzDlg::OnBeginDrag(int column, long item)
{
    CSeqDragListBox* source = m_List[column];
    // A second drag cannot begin while one is running.
    if (item < 0 || item >= source->GetItemCount() || IsDragging()) return;
    source->m_nDragItem = item;
    for (CSeqDragListBox* list : m_List) list->m_bSource = list->m_bTarget = 0;
    m_nActCol = column;
    m_nDragColumn = column;
    source->m_bDragging = 1;
    source->m_bSource = 1;
    // The drag image holds the mouse capture while it lasts.
    source->m_pDragImage = std::make_unique<wxGenericDragImage>(*source, item);
    if (source->m_pDragImage->BeginDrag(wxPoint(8, 8), this)) {
        source->m_pDragImage->Move(ScreenToClient(wxGetMousePosition()));
        source->m_pDragImage->Show();
    } else {
        // If the image cannot start, the drag goes on without a picture.
        source->m_pDragImage.reset();
    }
    // Taken only if starting the image has not captured the mouse already; without it the release
    // outside the window would be missed.
    if (!HasCapture()) CaptureMouse();
}

void CSequenzDlg::OnDragMove(const wxPoint& screen)
{
    if (!IsDragging()) return;
    // Read anew at each move so the cursor follows the key; the drop reads it once more and
    // decides for itself.
    m_bCopyCursor = fw::KeyState().IsDown(fw::VK_SHIFT);
    SetCursor(m_bCopyCursor ? CopyCursor() : wxCursor(wxCURSOR_ARROW));
    CSeqDragListBox* source = m_List[m_nDragColumn];
    // The image is hidden while the rows change colour, otherwise its saved background would bring
    // the old colours back.
    if (source->m_pDragImage) source->m_pDragImage->Hide();
    for (CSeqDragListBox* list : m_List) list->SetDropHighlight(list->IsShown() ? list->ItemAtScreen(screen) : -1);
    if (source->m_pDragImage) {
        source->m_pDragImage->Move(ScreenToClient(screen));
        source->m_pDragImage->Show();
    }
}

void CSequenzDlg::EndDrag()
{
    if (!IsDragging()) return;
    CSeqDragListBox* source = m_List[m_nDragColumn];
    if (source->m_pDragImage) {
        // Image, drag column and cursor are cleared before the capture is released, so nothing
        // counts as being dragged by then.
        source->m_pDragImage->Hide();
        source->m_pDragImage->EndDrag();
        source->m_pDragImage.reset();
    }
    source->m_bDragging = 0;
    m_nDragColumn = -1;
    m_bCopyCursor = false;
    SetCursor(wxNullCursor);
    for (CSeqDragListBox* list : m_List) list->SetDropHighlight(-1);
    if (HasCapture()) ReleaseMouse();
}

void CSequenzDlg::OnCaptureLost()
{
    // A lost capture counts as a drop outside every list: nothing moves.
    if (!IsDragging()) return;
    CSeqDragListBox* source = m_List[m_nDragColumn];
    // Marked as finished before the clean-up, so a further event during it finds no drag to
    // handle.
    m_nDragColumn = -1;
    if (source->m_pDragImage) {
        source->m_pDragImage->Hide();
        source->m_pDragImage->EndDrag();
        source->m_pDragImage.reset();
    }
    source->m_bDragging = 0;
    m_bCopyCursor = false;
    for (CSeqDragListBox* list : m_List) list->SetDropHighlight(-1);
    if (HasCapture()) ReleaseMouse();
}

void CSequenzDlg::OnDrop(const wxPoint& screen)
{
    if (!IsDragging()) return;
    // Column and row are taken over first, as EndDrag resets m_nDragColumn.
    const int from = m_nDragColumn;
    CSeqDragListBox* source = m_List[from];
    const long dragged = source->m_nDragItem;
    EndDrag();

    int to = -1;
    long b = -1;
    // The first shown list with a row under the pointer is the target; a drop on empty space
    // leaves both at -1.
    for (int c = 0; c < kSeqColumns && to < 0; ++c) {
        if (!m_List[c]->IsShown()) continue;
        const long item = m_List[c]->ItemAtScreen(screen);
        if (item >= 0) {
            to = c;
            b = item;
        }
    }
    const int srcCar = ColumnCar(from);
    CNewSeq50* phase = ValidCar(srcCar) && dragged >= 0 && dragged < source->GetItemCount()
                           ? g_Cars[srcCar].GetSeqPointer(static_cast<int>(source->GetItemData(dragged)))
                           : nullptr;
    const bool start = phase && phase->type == SeqType::StartPoint;
    // Within one list the target moves up by one. Dropping row 1 on row 3 gives b = 2: once row 1
    // is cut, the old row 3 is row 2, the paste is made there and the phase is selected as row 3.
    // A drop on row 0 keeps b = 0.
    if (to == from && b >= 1 && !start) --b;
    if (to >= 0) m_List[to]->m_bTarget = 1;

    if (start) {
        if (to != from) return; // a start point stays with its vehicle
        if (b < 0) {
            ClearAllSelections();
            SelectItem(from, dragged);
            return;
        }
        // The start point is moved without cut and paste, which refuse it. With indexes 0 to 3,
        // dragging row 0 to row 2 takes 0 out, leaving 1, 2, 3, and puts it back at place 2: 1, 2,
        // 0, 3. These places become the sort values.
        std::vector<long> order;
        for (long k = 0; k < source->GetItemCount(); ++k)
            if (k != dragged) order.push_back(static_cast<long>(source->GetItemData(k)));
        order.insert(order.begin() + std::min<size_t>(static_cast<size_t>(b), order.size()),
                     static_cast<long>(source->GetItemData(dragged)));
        for (size_t k = 0; k < order.size(); ++k)
            g_Cars[srcCar].SetSeqSortIndex(static_cast<int>(order[k]), static_cast<double>(k));
        g_Cars[srcCar].BubbleSortSeqs();
        g_bDataModified = 1;
        FillColumn(from);
        ClearAllSelections();
        SelectItem(from, std::min<long>(b, source->GetItemCount() - 1));
        m_Signature = ShownSignature();
        return;
    }
    // A drop outside the rows changes nothing.
    if (to < 0 || !phase) return;

    const bool copy = fw::KeyState().IsDown(fw::VK_SHIFT);
    // Copy and Cut work on the active column and its selection, so the source is made active first
    // and the target before Paste.
    m_nActCol = from;
    ClearAllSelections();
    SelectItem(from, dragged);
    if (copy)
        Copy();
    else
        Cut();
    m_nActCol = to;
    ClearAllSelections();
    SelectItem(to, b);
    Paste();
    // Paste may leave sort values between whole numbers, and a cut changes the source too, so the
    // shown columns are numbered again from their rows.
    for (int c = 0; c < CarCountShown(); ++c) Renumber(c);
    ClearAllSelections();
    m_List[to]->SetFocus();
    m_nActCol = to;
    // Set after Renumber, which refills the columns and changes the selection.
    SelectItem(to, b + 1);
    // The dragged phase stays in the clipboard, so pasting can have become possible through the
    // drop.
    EnablePaste();
    m_Signature = ShownSignature();
}

// --- The toggle and the links ---

void ToggleSequenzDlg(wxWindow* parent)
{
    if (g_pSequenzDlg) {
        // The close event runs OnClose, which clears g_pSequenzDlg, so the next call opens a new
        // editor.
        g_pSequenzDlg->Close();
        return;
    }
    auto* editor = new CSequenzDlg(parent);
    // The constructor registers the editor; if it is no longer the current one by now, the pointer
    // must not be used.
    if (g_pSequenzDlg != editor) return;
    editor->AddStartSeqToAll();
}

void InstallSequenceEditorLinks()
{
    g_SeqHelper.windows = &TheEditorDialogWindows();
}

void RemoveSequenceEditorLinks()
{
    // Takes back only its own entry and leaves a different window object in place.
    if (g_SeqHelper.windows == &TheEditorDialogWindows()) g_SeqHelper.windows = nullptr;
}
