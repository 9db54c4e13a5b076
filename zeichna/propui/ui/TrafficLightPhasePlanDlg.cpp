/*
 * Runs the editor for a traffic light phase plan, with three small property dialogs for a block, a
 * marker and the time range. The plan is loaded from the global traffic lights into one
 * PhasePlanTracks object, which the track control draws and the commands change. Menus,
 * accelerators and mouse callbacks lead to a method on that object, followed by Changed, which
 * refreshes the control and the scroll bar. Positions are held in tenths of a second and shown in
 * seconds. Only OnOK writes the plan back to the global lights.
 */
#include "zeichna/propui/ui/TrafficLightPhasePlanDlg.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/TempFolder.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/MenuItems.h"
#include "platform/ui/Modal.h"
#include "zeichna/propui/ui/PhaseTrackControl.h"
#include "zeichna/survey/DxfTrafficLight.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace Zeichna {

namespace {

// Pairs of description and pattern separated by bars, with a double bar marking the end of the
// list.
constexpr wchar_t kXmlFilter[] = L"XML Document (*.xml)|*.xml|All files (*.*)|*.*||";
// Larger files are no phase plans of ours; they are refused unread.
constexpr std::streamoff kMaxXmlBytes = 64 * 1024 * 1024;

// The commands with a check mark in the menus.
bool IsCheckCommand(uint32_t id)
{
    // These ids have to cover the commands for which UpdateMenu passes a check state. An item
    // created as a normal one is not checkable, and UpdateMenu would then silently leave out its
    // mark.
    return id == 129 || id == 131 || id == 140 || id == 141;
}

void FillPopup(wxMenu& menu, const std::vector<KZVLib::MenuEntry>& entries)
{
    for (const KZVLib::MenuEntry& e : entries) {
        switch (e.kind) {
        case KZVLib::MenuEntry::Kind::Separator: menu.AppendSeparator(); break;
        case KZVLib::MenuEntry::Kind::Popup: {
            // The parent menu takes ownership of the submenu in AppendSubMenu. It is filled by
            // recursion, so entries may nest to any depth.
            auto* sub = new wxMenu;
            FillPopup(*sub, e.entries);
            menu.AppendSubMenu(sub, e.text);
            break;
        }
        case KZVLib::MenuEntry::Kind::Command:
            ui::AppendMenuCommand(menu, int(e.command), e.text, wxString(),
                                  IsCheckCommand(e.command) ? wxITEM_CHECK : wxITEM_NORMAL);
            break;
        }
    }
}

// The language's texts are longer than the placeholders the layout saw.
void FitToTexts(wxDialog& dialog)
{
    dialog.Layout();
    dialog.Fit();
}

std::wstring FileMessage(uint32_t id, const std::wstring& path)
{
    return KZVLib::KZVResourceHandler::GetSingleton().LoadStringW(id) + L"\n" + path;
}

wxSizer* LabelledEdit(wxWindow* parent, const char* label, int id)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The fixed label width lines up the edit fields of rows that are built separately.
    row->Add(new wxStaticText(parent, wxID_ANY, label, wxDefaultPosition, wxSize(120, -1)), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    row->Add(new wxTextCtrl(parent, id, wxString(), wxDefaultPosition, wxSize(100, -1)), 0);
    return row;
}

} // namespace

CDialogBlockProperties::CDialogBlockProperties(wxWindow* parent)
    : DDXDialogBase<KZVLib::CKZVDialog>(kTemplateId, parent)
{
    SetTitle("ID_5200");
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(LabelledEdit(this, "ID_5201", IDC_POSITION), 0, wxALL, 6);
    column->Add(LabelledEdit(this, "ID_5202", IDC_DURATION), 0, wxALL, 6);
    for (int i = 0; i < 6; ++i) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        // Picture, control id and text run in parallel: i = 2 uses bitmap 1237, IDC_STATE0 + 2 and
        // "ID_5205". A picture that cannot be loaded is left out, while its button still appears.
        const wxBitmap picture = KZVLib::LoadLibraryBitmap(1235 + i);
        if (picture.IsOk()) row->Add(new wxStaticBitmap(this, wxID_ANY, picture), 0, wxRIGHT, 4);
        // Only the first button carries wxRB_GROUP, which makes all six one exclusive group.
        row->Add(new wxRadioButton(this, IDC_STATE0 + i, "ID_" + std::to_string(5203 + i), wxDefaultPosition,
                                   wxDefaultSize, i == 0 ? wxRB_GROUP : 0),
                 0, wxALIGN_CENTER_VERTICAL);
        column->Add(row, 0, wxLEFT | wxRIGHT | wxTOP, 6);
    }
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 6);
    SetSizerAndFit(column);
    // Both ranges are in seconds, since BlockProperties converts from tenths before it fills the
    // dialog.
    m_ddxPosition.SetRange(0.0f, 1000.0f);
    m_ddxDuration.SetRange(0.0f, 1000.0f);
    AddControl(&m_ddxPosition);
    AddControl(&m_ddxDuration);
    AddControl(&m_ddxState);
}

int CDialogBlockProperties::OnInitDialog()
{
    DDXDialogBase<KZVLib::CKZVDialog>::OnInitDialog();
    FitToTexts(*this);
    return 1;
}

void CDialogBlockProperties::PreTranslateData(ui::DataExchange*)
{
    // Callers see only the plain members; the exchange objects behind the controls are loaded from
    // them here and read back in PostTranslateData. A new field needs a line in both.
    m_ddxPosition.m_value = m_fPosition;
    m_ddxDuration.m_value = m_fDuration;
    m_ddxState.m_value = m_nState;
}

void CDialogBlockProperties::PostTranslateData(ui::DataExchange*)
{
    m_fPosition = m_ddxPosition.m_value;
    m_fDuration = m_ddxDuration.m_value;
    m_nState = m_ddxState.m_value;
}

CDialogMarkerProperties::CDialogMarkerProperties(wxWindow* parent)
    : DDXDialogBase<KZVLib::CKZVDialog>(kTemplateId, parent)
{
    SetTitle("ID_5209");
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(LabelledEdit(this, "ID_5210", IDC_POSITION), 0, wxALL, 6);
    column->Add(LabelledEdit(this, "ID_5211", IDC_CAPTION), 0, wxALL, 6);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 6);
    SetSizerAndFit(column);
    m_ddxPosition.SetRange(0.0f, 1000.0f);
    AddControl(&m_ddxPosition);
    AddControl(&m_ddxCaption);
}

int CDialogMarkerProperties::OnInitDialog()
{
    DDXDialogBase<KZVLib::CKZVDialog>::OnInitDialog();
    FitToTexts(*this);
    return 1;
}

void CDialogMarkerProperties::PreTranslateData(ui::DataExchange*)
{
    m_ddxPosition.m_value = m_fPosition;
    m_ddxCaption.m_value = m_strCaption;
}

void CDialogMarkerProperties::PostTranslateData(ui::DataExchange*)
{
    m_fPosition = m_ddxPosition.m_value;
    m_strCaption = m_ddxCaption.m_value;
}

CDialogTimeLineProperties::CDialogTimeLineProperties(wxWindow* parent)
    : DDXDialogBase<KZVLib::CKZVDialog>(kTemplateId, parent)
{
    SetTitle("ID_5212");
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(LabelledEdit(this, "ID_5213", IDC_MIN), 0, wxALL, 6);
    column->Add(LabelledEdit(this, "ID_5214", IDC_MAX), 0, wxALL, 6);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 6);
    SetSizerAndFit(column);
    // The limits are whole seconds, unlike the fractional positions in the block and marker
    // dialogs.
    m_ddxMin.SetRange(0, 1000);
    m_ddxMax.SetRange(0, 1000);
    AddControl(&m_ddxMin);
    AddControl(&m_ddxMax);
}

int CDialogTimeLineProperties::OnInitDialog()
{
    DDXDialogBase<KZVLib::CKZVDialog>::OnInitDialog();
    FitToTexts(*this);
    return 1;
}

void CDialogTimeLineProperties::PreTranslateData(ui::DataExchange*)
{
    m_ddxMin.m_value = m_nMin;
    m_ddxMax.m_value = m_nMax;
}

void CDialogTimeLineProperties::PostTranslateData(ui::DataExchange*)
{
    m_nMin = m_ddxMin.m_value;
    m_nMax = m_ddxMax.m_value;
}

// The tracks start as an empty plan because the track control, created further down, needs an
// existing object to refer to. The real plan is loaded in OnInitDialog.
CTrafficLightPhasePlanDlg::CTrafficLightPhasePlanDlg(wxWindow* parent)
    : CKZVDialog(kTemplateId, parent),
      m_pTracks(std::make_unique<PhasePlanTracks>(std::vector<CTrafficLightUnit>{}, 0, 0.0f))
{
    SetTitle("ID_5215");
    auto* column = new wxBoxSizer(wxVERTICAL);
    // The dialog's menu bar: a dialog has no native one, so each pop-up opens
    // from a flat button of its own.
    auto* bar = new wxPanel(this, wxID_ANY);
    auto* barRow = new wxBoxSizer(wxHORIZONTAL);
    const auto titles = [] {
        std::vector<wxString> t;
        std::vector<KZVLib::MenuEntry> entries;
        const KZVLib::ResourceModule* lang = KZVLib::ManageResourceHandle::CurrentLanguageHandle();
        // Only pop-up entries become buttons, so button i matches the index that LoadPopup counts
        // in the same way. Without a language module or menu the bar stays empty.
        if (lang && lang->FindMenu(kMenuId, entries))
            for (const KZVLib::MenuEntry& e : entries)
                if (e.kind == KZVLib::MenuEntry::Kind::Popup) t.push_back(e.text);
        return t;
    }();
    for (size_t i = 0; i < titles.size(); ++i) {
        auto* button =
            new wxButton(bar, wxID_ANY, titles[i], wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT | wxBORDER_NONE);
        button->Bind(wxEVT_BUTTON, [this, i](wxCommandEvent&) { ShowBarMenu(int(i)); });
        barRow->Add(button, 0, wxRIGHT, 2);
    }
    bar->SetSizer(barRow);
    m_pBar = bar;
    column->Add(bar, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 4);
    // The control is given the object itself. Later code therefore assigns to *m_pTracks and must
    // not replace the pointer, or the control would be left with a destroyed plan.
    m_pTrack = new PhaseTrackControl(this, *m_pTracks);
    m_pTrack->SetMinSize(wxSize(600, 260));
    m_pTrack->m_onTrackMenu = [this](const PhaseTrackHit& hit, POINT pt) { OnTrackMenu(hit, pt); };
    m_pTrack->m_onHeaderMenu = [this](const PhaseTrackHit& hit, POINT pt) { OnHeaderMenu(hit, pt); };
    m_pTrack->m_onDoubleClick = [this](const PhaseTrackHit& hit) { OnTrackDoubleClick(hit); };
    column->Add(m_pTrack, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 4);
    m_pTimeScroll = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
    // The scroll position counts from the start of the range, not from zero. With RangeMin() = 50
    // and a position of 20 the view starts at 70 tenths. UpdateTimeScroll does the reverse.
    m_pTimeScroll->Bind(wxEVT_SCROLL_CHANGED, [this](wxScrollEvent& e) {
        m_pTracks->ScrollViewPort(m_pTracks->RangeMin() + e.GetPosition());
        m_pTrack->Refresh(false);
    });
    // Handled as well as the final change, so the view follows the thumb while it is being
    // dragged.
    m_pTimeScroll->Bind(wxEVT_SCROLL_THUMBTRACK, [this](wxScrollEvent& e) {
        m_pTracks->ScrollViewPort(m_pTracks->RangeMin() + e.GetPosition());
        m_pTrack->Refresh(false);
    });
    column->Add(m_pTimeScroll, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
    // Accelerator keys arrive here as menu events, so they take the same path as the bar's
    // pop-ups.
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnMenuCommand(e.GetId()); });
    // The ids must be ones that OnMenuCommand handles. Undo has two shortcuts, Ctrl+Z and
    // Alt+Backspace.
    wxAcceleratorEntry keys[] = {
        {wxACCEL_CTRL, 'O', 57601},     {wxACCEL_CTRL, 'S', 57603}, {wxACCEL_CTRL, 'Z', 57643},
        {wxACCEL_ALT, WXK_BACK, 57643}, {wxACCEL_CTRL, 'Y', 57644},
    };
    SetAcceleratorTable(wxAcceleratorTable(int(std::size(keys)), keys));
    ui::KeepPlacement(this, "CTrafficLightPhasePlanDlg");
}

CTrafficLightPhasePlanDlg::~CTrafficLightPhasePlanDlg() = default;

// The plan index and time offset have to be set before the dialog runs, as they select what is
// loaded. The new plan is assigned into the existing object so that the control's reference stays
// valid. Undo is cleared afterwards, so that the user cannot step back past the loaded state.
int CTrafficLightPhasePlanDlg::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    Layout();
    *m_pTracks = PhasePlanTracks(CDxfTrafficLight::GetGlobTrafficLights(), m_nPlanIndex, m_fTimeOffset);
    m_pTracks->ClearUndo();
    Changed();
    return 1;
}

void CTrafficLightPhasePlanDlg::OnOK()
{
    // The edited tracks go into the global lights before the base class closes the dialog. This is
    // the only place here that writes them, so Cancel drops the edits.
    m_pTracks->ApplyTo(CDxfTrafficLight::GetGlobTrafficLights(), m_nPlanIndex, m_fTimeOffset);
    CKZVDialog::OnOK();
}

std::unique_ptr<wxMenu> CTrafficLightPhasePlanDlg::LoadPopup(uint32_t menu, int popup) const
{
    std::vector<KZVLib::MenuEntry> entries;
    const KZVLib::ResourceModule* lang = KZVLib::ManageResourceHandle::CurrentLanguageHandle();
    if (!lang || !lang->FindMenu(menu, entries)) return nullptr;
    int index = 0;
    for (const KZVLib::MenuEntry& e : entries) {
        if (e.kind != KZVLib::MenuEntry::Kind::Popup) continue;
        // The counter advances for pop-ups only; separators and commands at the top level were
        // skipped above. For popup = 1 the first pop-up is passed over and the second is returned.
        // The caller owns the result, and null means that the language, the menu or the pop-up was
        // not found.
        if (index++ != popup) continue;
        auto result = std::make_unique<wxMenu>();
        FillPopup(*result, e.entries);
        return result;
    }
    return nullptr;
}

void CTrafficLightPhasePlanDlg::UpdateMenu(wxMenu& menu, const PhaseTrackHit* hit) const
{
    // Items without a handler keep their state: enabled, doing nothing.
    auto set = [&](int id, bool enable, int check) {
        // An id that this pop-up does not contain is ignored, which lets one method serve both the
        // bar and the context menus. A check of -1 leaves the mark alone.
        wxMenuItem* item = menu.FindItem(id);
        if (!item) return;
        item->Enable(enable);
        if (check >= 0 && item->IsCheckable()) item->Check(check != 0);
    };
    set(57643, m_pTracks->CanUndo(), -1);
    set(57644, m_pTracks->CanRedo(), -1);
    set(140, true, m_pTracks->SnapToMarkers());
    set(141, true, m_pTracks->SnapToBlocks());
    // The bar passes no hit, so the lock marks are set only for a context menu. The block's mark
    // additionally needs a block under the pointer.
    if (hit && hit->m_nRow >= 0) {
        const PhaseTrackRow& row = m_pTracks->Rows()[size_t(hit->m_nRow)];
        set(131, true, row.m_bLocked);
        if (hit->m_nBlock >= 0) set(129, true, row.m_Blocks[size_t(hit->m_nBlock)].m_bLocked);
    }
}

int CTrafficLightPhasePlanDlg::Choose(wxMenu& menu, POINT pt)
{
    // If m_chooser is set it decides instead of a menu on the screen. Either way the chosen id is
    // returned and no menu event is sent, so the caller has to act on it.
    if (m_chooser) return m_chooser(menu, pt);
    return m_pTrack->GetPopupMenuSelectionFromUser(menu, pt.x, pt.y);
}

void CTrafficLightPhasePlanDlg::ShowBarMenu(int popup)
{
    std::unique_ptr<wxMenu> menu = BarMenu(popup);
    if (!menu) return;
    // The position is relative to the track control, so the pop-up opens at that control's upper
    // left corner. wxID_NONE means the user chose nothing.
    const int id = Choose(*menu, POINT{0, 0});
    if (id != wxID_NONE) OnMenuCommand(id);
}

const std::vector<int>& CTrafficLightPhasePlanDlg::HandledCommands()
{
    // Has to list the same ids as the switch in OnMenuCommand.
    static const std::vector<int> ids = {57601, 57603, 57643, 57644, 135, 140, 141};
    return ids;
}

std::unique_ptr<wxMenu> CTrafficLightPhasePlanDlg::BarMenu(int popup) const
{
    std::unique_ptr<wxMenu> menu = LoadPopup(kMenuId, popup);
    if (menu) UpdateMenu(*menu, nullptr);
    return menu;
}

void CTrafficLightPhasePlanDlg::OnMenuCommand(int id)
{
    switch (id) {
    case 57601: ImportXml(); break;
    case 57603: ExportXml(); break;
    case 57643: m_pTracks->Undo(); break;
    case 57644: m_pTracks->Redo(); break;
    case 135: TimeLineProperties(); break;
    case 140: m_pTracks->ToggleSnapToMarkers(); break;
    case 141: m_pTracks->ToggleSnapToBlocks(); break;
    // An unknown id leaves before Changed, since nothing was touched. The handled ones refresh
    // even if the user cancelled a dialog on the way, which merely repeats the display.
    default: return;
    }
    Changed();
}

void CTrafficLightPhasePlanDlg::Changed()
{
    // Every edit of the tracks has to end here: the control is populated anew, and the scroll bar
    // is matched to a range or view that may have moved.
    m_pTrack->Populate();
    UpdateTimeScroll();
}

void CTrafficLightPhasePlanDlg::UpdateTimeScroll()
{
    const int width = m_pTracks->ViewEnd() - m_pTracks->ViewStart();
    // The range is never smaller than the view, so a view wider than the plan gives a thumb that
    // fills the bar. For a range of 0 to 600 and a view from 100 to 300 the call gets position
    // 100, thumb 200, range 600 and page 100. The lower limit of 1 keeps a very narrow view from
    // getting a page of zero.
    const int range = std::max(width, m_pTracks->RangeMax() - m_pTracks->RangeMin());
    m_pTimeScroll->SetScrollbar(m_pTracks->ViewStart() - m_pTracks->RangeMin(), width, range, std::max(1, width / 2));
}

// Serves a click on a block and one on the free part of a row with different pop-ups. The hit must
// carry a valid row, because it is used as an index without a further test.
void CTrafficLightPhasePlanDlg::OnTrackMenu(const PhaseTrackHit& hit, POINT pt)
{
    const auto row = size_t(hit.m_nRow);
    if (hit.m_nBlock >= 0) {
        const auto index = size_t(hit.m_nBlock);
        // A click on an unselected block makes it the only selection. On a block already selected
        // the whole selection is kept, so that removal can cover several blocks. The redraw comes
        // before the menu, so the user sees what the command will apply to.
        if (!m_pTracks->Rows()[row].m_Blocks[index].m_bSelected) {
            m_pTracks->ClearSelection();
            m_pTracks->SelectBlock(row, index, false);
            m_pTrack->RedrawNow();
        }
        std::unique_ptr<wxMenu> menu = LoadPopup(kContextMenuId, 2);
        if (!menu) return;
        UpdateMenu(*menu, &hit);
        switch (Choose(*menu, pt)) {
        case 129: m_pTracks->ToggleBlockLock(row, index); break;
        // Removal works on the selection, while locking and the properties concern just the block
        // that was clicked. Any answer but Yes leaves without a change.
        case 130: {
            wchar_t question[96];
            std::swprintf(question, 96, L"Are you sure you want to remove %d block(s)",
                          int(m_pTracks->SelectedBlockCount()));
            if (fw::ShowMessage(question, fw::MB_YESNO | fw::MB_ICONQUESTION) != fw::IDYES) return;
            m_pTracks->RemoveSelectedBlocks();
            break;
        }
        case 147: BlockProperties(row, index); break;
        case 131: m_pTracks->ToggleRowLock(row); break;
        default: return;
        }
        Changed();
        return;
    }
    std::unique_ptr<wxMenu> menu = LoadPopup(kContextMenuId, 3);
    if (!menu) return;
    UpdateMenu(*menu, &hit);
    const int id = Choose(*menu, pt);
    switch (id) {
    case 131: m_pTracks->ToggleRowLock(row); break;
    // All seven commands add a block at the clicked time. The command id is passed along, and it
    // is what tells AddBlockAt which of them was chosen.
    case 132:
    case 7183:
    case 7184:
    case 7185:
    case 7186:
    case 7187:
    case 7188: m_pTracks->AddBlockAt(row, hit.m_nTenths, id); break;
    case 7190: m_pTracks->AddPlanRow(); break;
    case 7192: m_pTracks->RemoveRow(row); break;
    // Also taken when the menu is dismissed, so that no refresh follows.
    default: return;
    }
    Changed();
}

void CTrafficLightPhasePlanDlg::OnHeaderMenu(const PhaseTrackHit& hit, POINT pt)
{
    const bool onMarker = hit.m_nMarker >= 0;
    // A marker under the pointer gets the second pop-up, the bare header the first.
    std::unique_ptr<wxMenu> menu = LoadPopup(kContextMenuId, onMarker ? 1 : 0);
    if (!menu) return;
    switch (Choose(*menu, pt)) {
    case 126:
        if (onMarker) return;
        m_pTracks->AddMarker(hit.m_nTenths);
        break;
    case 127:
        // Without a marker the index is negative, and the cast to size_t would turn it into a huge
        // number, so the command is refused first.
        if (!onMarker) return;
        m_pTracks->RemoveMarker(size_t(hit.m_nMarker));
        break;
    case 128: m_pTracks->RemoveAllMarkers(); break;
    default: return;
    }
    Changed();
}

void CTrafficLightPhasePlanDlg::OnTrackDoubleClick(const PhaseTrackHit& hit)
{
    // Double clicks on anything but a marker are ignored, and past this test the marker index can
    // be used.
    if (hit.m_kind != PhaseTrackHitKind::Marker) return;
    const PhaseTrackMarker& marker = m_pTracks->Markers()[size_t(hit.m_nMarker)];
    CDialogMarkerProperties dialog(this);
    dialog.m_strCaption = marker.m_strCaption;
    // Tenths become seconds for the dialog, so 125 is shown as 12.5. SetMarker takes seconds
    // again.
    dialog.m_fPosition = TenthsToSeconds(marker.m_nPosition);
    if (ui::RunModal(dialog) != wxID_OK) return;
    m_pTracks->SetMarker(size_t(hit.m_nMarker), dialog.m_strCaption, dialog.m_fPosition);
    Changed();
}

void CTrafficLightPhasePlanDlg::BlockProperties(size_t row, size_t block)
{
    const PhaseTrackBlock& b = m_pTracks->Rows()[row].m_Blocks[block];
    CDialogBlockProperties dialog(this);
    // The block's values are copied before the dialog runs, and the reference is not used after
    // it. The refresh is left to OnTrackMenu, which calls Changed on return.
    dialog.m_fPosition = TenthsToSeconds(b.m_nPosition);
    dialog.m_fDuration = TenthsToSeconds(b.m_nLength);
    dialog.m_nState = b.m_nState;
    if (ui::RunModal(dialog) != wxID_OK) return;
    m_pTracks->SetBlockProperties(row, block, dialog.m_fPosition, dialog.m_fDuration, dialog.m_nState);
}

void CTrafficLightPhasePlanDlg::TimeLineProperties()
{
    CDialogTimeLineProperties dialog(this);
    // Integer division cuts to whole seconds: 605 tenths appear as 60.
    dialog.m_nMin = m_pTracks->RangeMin() / 10;
    dialog.m_nMax = m_pTracks->RangeMax() / 10;
    if (ui::RunModal(dialog) == wxID_OK) m_pTracks->SetTimeLineRange(dialog.m_nMin, dialog.m_nMax);
    // Runs after Cancel too, so the command in either case ends with the view fitted to the range.
    m_pTracks->FitViewPortToRange();
}

void CTrafficLightPhasePlanDlg::ExportXml()
{
    KZVLib::CKZVFileDialog dialog(0, L"xml", L"", KZVLib::OFN_HIDEREADONLY | KZVLib::OFN_OVERWRITEPROMPT, kXmlFilter,
                                  this);
    if (ui::RunModal(dialog) != wxID_OK) return;
    // The default extension is applied before the path is used, so that writing and the error
    // message name the same file.
    const std::wstring path = dialog.WithDefaultExt(ui::ChosenPath(dialog));
    // The path is handed over as UTF-8. A false result means the contents were not written, and
    // the user gets a message naming the file.
    if (!fw::ReplaceFileContents(fw::ToUtf8(path), m_pTracks->ExportXml()))
        fw::ShowMessage(FileMessage(45199, path), fw::MB_ICONERROR);
}

void CTrafficLightPhasePlanDlg::ImportXml()
{
    KZVLib::CKZVFileDialog dialog(1, L"xml", L"", KZVLib::OFN_HIDEREADONLY | KZVLib::OFN_FILEMUSTEXIST, kXmlFilter,
                                  this);
    if (ui::RunModal(dialog) != wxID_OK) return;
    const std::wstring path = dialog.WithDefaultExt(ui::ChosenPath(dialog));
    std::ifstream in(fw::ToUtf8(path), std::ios::binary);
    in.seekg(0, std::ios::end);
    // The size is found by seeking to the end, before anything is read. A file that did not open,
    // or cannot be measured, counts as -1 and is caught by the checks below.
    const std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
    std::string bytes;
    // Up to and including 64 * 1024 * 1024 = 67108864 bytes are read; for anything larger the
    // string stays empty.
    if (size >= 0 && size <= kMaxXmlBytes) {
        in.seekg(0);
        // These iterators read from the stream's buffer directly, so reaching the end does not
        // mark the stream as failed. The later test of the stream therefore still reports the
        // opening and seeking. ImportXml stands last in that condition and is not called if an
        // earlier test has already refused the file.
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A file that cannot be loaded changes nothing; the user is told.
    if (size < 0 || size > kMaxXmlBytes || !in || !m_pTracks->ImportXml(bytes)) {
        fw::ShowMessage(FileMessage(45198, path), fw::MB_ICONERROR);
        return;
    }
}

} // namespace Zeichna
