/*
 * Edits a drawing's layers in a modal dialog, working on rows loaded from the layer table.
 * CLayerList shows the rows and changes them in place; CLayerDlg keeps m_working, a copy of the
 * current row, behind the detail fields. A change in the list runs OnRowChanged, which refreshes
 * m_working and the fields; a change in a field goes into m_working, and StoreWorkingRow writes it
 * back to the list. The two copies must be brought together after every edit, or the next store
 * would bring old values back. DxfLayersDlg applies the rows to the table once the dialog has
 * ended with OK.
 */
#include "zeichna/propui/ui/LayerDlg.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/MessageService.h"
#include "platform/gdi/DC.h"
#include "platform/ui/Modal.h"
#include "tavlin/Throwable.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/propui/ColorPopupModel.h"
#include "zeichna/propui/LayerEntryDraw.h"
#include "zeichna/propui/ui/DrawColorPicker.h"
#include "zeichna/propui/ui/DrawColorPopup.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace Zeichna {

namespace {

std::wstring Text(uint32_t id)
{
    return KZVLib::KZVResourceHandler::GetSingleton().LoadStringW(id);
}

gdi::COLORREF Colour(wxSystemColour which)
{
    const wxColour c = wxSystemSettings::GetColour(which);
    return gdi::RGB(c.Red(), c.Green(), c.Blue());
}

void CellText(CDC& dc, const RECT& cell, const std::wstring& text)
{
    // Text sits 2 pixels in from the left and 1 from the top. DT_NOPREFIX shows an ampersand in a
    // layer name as it is instead of underlining the next letter.
    RECT r{cell.left + 2, cell.top + 1, cell.right, cell.bottom};
    dc.DrawTextW(text, &r, gdi::DT_LEFT | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX);
}

// The popup's style over a layer's colour cell.
constexpr uint32_t kListPopupStyle = 150;
constexpr uint32_t kPickerStyle = 0x90;

} // namespace

CLayerList::CLayerList(wxWindow* parent) : OwnerDrawnList(parent, kId, wxSize(560, 240))
{
    m_drawCell = [this](CDC& dc, int row, int column, const RECT& cell, bool selected, bool focused) {
        DrawCell(dc, row, column, cell, selected, focused);
    };
    m_labelOf = [this](int row) { return m_rows.Rows()[size_t(row)].m_strName; };
    // Presses on the icons and the colour act on release, without selecting.
    m_onLeftDown = [](int, int column) { return column >= kLayerColumnOff && column <= kLayerColumnPrint; };
    m_onLeftUp = [this](int row, int column) { OnLeftUpCell(row, column); };
    m_onKey = [this](int key) {
        switch (key) {
        case WXK_INSERT: NewLayer(); return true;
        case WXK_DELETE: DeleteLayer(); return true;
        case WXK_F2:
            // Row 0 cannot be renamed; F2 on it does nothing but still counts as handled.
            if (GetCurrentRow() > 0) EditLabel(GetCurrentRow());
            return true;
        default: return false;
        }
    };
    Bind(EVT_DRAW_COLOR_CHOICE, &CLayerList::OnColorChoice, this);
}

void CLayerList::Load(const SymbolTable& layers)
{
    std::vector<Column> columns;
    const int widths[7] = {150, 50, 50, 50, 150, 50, 50};
    // Six headings are strings 42614 to 42619; the seventh column has a fixed sign.
    for (int c = 0; c < 6; ++c) columns.push_back({Text(uint32_t(42614 + c)), widths[c]});
    columns.push_back({L"#", widths[6]});
    SetColumns(std::move(columns));
    m_rows.Load(layers);
    SetRowCount(int(m_rows.Rows().size()));
    SetCurrentRow(m_rows.GetCurrent());
    // Set last, so that during the first load CurrentRowChanged updates the rows without notifying
    // the dialog, which has no working row yet.
    m_bLoaded = true;
}

void CLayerList::CurrentRowChanged(int oldRow, int newRow)
{
    m_rows.SetCurrent(newRow);
    // A change to no row is recorded in m_rows but not passed on, as the dialog would have nothing
    // to show.
    if (m_bLoaded && newRow >= 0) OwnerDrawnList::CurrentRowChanged(oldRow, newRow);
}

void CLayerList::NewLayer()
{
    m_rows.NewLayer();
    // The list has to know the new row count before the new row can become current.
    SetRowCount(int(m_rows.Rows().size()));
    SetCurrentRow(m_rows.GetCurrent());
    if (GetCurrentRow() > 0) {
        SetFocus();
        // The label editor opens at once, so the new layer can be named straight away.
        EditLabel(GetCurrentRow());
    }
}

void CLayerList::DeleteLayer()
{
    if (!m_rows.DeleteLayer()) return;
    // Read before SetCurrentRow(-1), because that call reaches m_rows through CurrentRowChanged
    // and overwrites its current row.
    const int current = m_rows.GetCurrent();
    SetRowCount(int(m_rows.Rows().size()));
    // The index can be the same as before although another row has moved up to it. Going through
    // -1 makes the next call a real change, so the dialog reloads its fields.
    SetCurrentRow(-1);
    SetCurrentRow(current);
}

void CLayerList::DrawCell(CDC& dc, int row, int column, const RECT& cell, bool selected, bool focused) const
{
    const LayerRow& r = m_rows.Rows()[size_t(row)];
    // Centres an icon 14 pixels wide: in a column 50 wide it starts (50 - 14) / 2 = 18 pixels from
    // the left.
    const int iconX = cell.left + (cell.right - cell.left - 14) / 2;
    switch (column) {
    case kLayerColumnName: {
        gdi::COLORREF back = Colour(wxSYS_COLOUR_WINDOW), fore = Colour(wxSYS_COLOUR_WINDOWTEXT);
        // The current row is highlighted while the list has the focus and falls back to the button
        // colour without it.
        if (selected && focused) {
            back = Colour(wxSYS_COLOUR_HIGHLIGHT);
            fore = Colour(wxSYS_COLOUR_HIGHLIGHTTEXT);
        } else if (selected) {
            back = Colour(wxSYS_COLOUR_BTNFACE);
        }
        dc.FillSolidRect(cell, back);
        dc.SetBkColor(back);
        dc.SetTextColor(fore);
        CellText(dc, cell, r.m_strName);
        break;
    }
    // Icons come in pairs, the even number for a clear flag and the next odd one for a set flag: 2
    // is unlocked, 3 locked.
    case kLayerColumnOff: DrawLayerIcon(dc, r.m_bOff ? 1 : 0, iconX, cell.top); break;
    case kLayerColumnLock: DrawLayerIcon(dc, r.m_bLocked ? 3 : 2, iconX, cell.top); break;
    case kLayerColumnPrint: DrawLayerIcon(dc, r.m_bNotPrinted ? 5 : 4, iconX, cell.top); break;
    case kLayerColumnColor: {
        // The mask keeps the three colour bytes and drops the top byte, which is not part of an
        // RGB value.
        gdi::HBRUSH brush = gdi::CreateSolidBrush(r.m_crColor & 0xFFFFFF);
        gdi::HGDIOBJ oldBrush = dc.SelectObject(brush);
        gdi::HGDIOBJ oldPen = dc.SelectStockObject(gdi::BLACK_PEN);
        dc.Rectangle(cell.left + 2, cell.top + 2, cell.left + 14, cell.top + 14);
        // The old pen and brush go back first, since a brush must not be deleted while it is
        // selected into a device context.
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
        gdi::DeleteObject(brush);
        break;
    }
    case kLayerColumnLinetype:
        if (r.m_pLinetype) CellText(dc, cell, r.m_pLinetype->GetName());
        break;
    case kLayerColumnUses:
        // A row without a layer object has no reference count, and its cell stays empty.
        if (r.m_pLayer) CellText(dc, cell, std::to_wstring(r.m_pLayer->GetReferenceCount()));
        break;
    default: break;
    }
}

void CLayerList::OnLeftUpCell(int row, int column)
{
    if (column < kLayerColumnName || column > kLayerColumnPrint) return;
    if (row != GetCurrentRow() || row == TopRow()) SetCurrentRow(row);
    switch (column) {
    case kLayerColumnOff:
    case kLayerColumnLock:
    case kLayerColumnPrint:
        if (m_rows.ToggleFlag(row, column)) {
            RedrawRows();
            // The dialog has to copy the toggled flag into m_working; otherwise its next
            // StoreWorkingRow would undo the toggle.
            if (m_onRowChanged) m_onRowChanged();
        }
        break;
    case kLayerColumnColor: {
        // m_popup is set while a colour popup is open, so a second one is not opened over it.
        if (m_popup) return;
        const RECT cell = CellRect(row, column);
        // The cell is in client coordinates, but the popup's Create expects the screen's.
        const wxRect screen(ClientToScreen(wxPoint(cell.left, cell.top)),
                            wxSize(cell.right - cell.left, cell.bottom - cell.top));
        auto* popup = new CXTPDrawColorPopup(this, true, 0);
        popup->SetTheme(kFlatPopupTheme);
        m_popup = popup;
        popup->AddListener(this);
        // The row's colour is passed both as the current and as the default colour.
        const uint32_t color = m_rows.Rows()[size_t(row)].m_crColor;
        // A popup that could not be shown sends no choice that would clear m_popup, so it is
        // cleared and the window destroyed here.
        if (!popup->Create(screen, kListPopupStyle, color, color)) {
            m_popup = nullptr;
            popup->Destroy();
            return;
        }
        popup->SetFocus();
        break;
    }
    default: break;
    }
}

void CLayerList::OnColorChoice(ColorChoiceEvent& event)
{
    // The opening message leaves the popup in place; any other message ends it, whether or not a
    // colour was chosen.
    if (event.GetMessage() == kColorOpened) return;
    m_popup = nullptr;
    // The colour goes to the current row, which OnLeftUpCell set to the clicked one before it
    // opened the popup.
    if (event.GetMessage() == kColorChoiceChanged && m_rows.SetColor(GetCurrentRow(), event.GetColor())) {
        RedrawRows();
        if (m_onRowChanged) m_onRowChanged();
    }
    SetFocus();
}

void CLayerDlg::DDXName::Validate(ui::DataExchange* pDX)
{
    DDXString::Validate(pDX);
    // The name is checked against the list's rows. A problem leaves as an exception that carries
    // the message and the start and end of the faulty part.
    if (const TextProblem p = CheckLayerName(m_value, m_dialog.m_pList->m_rows))
        Tavlin::ParseException::_Raise(Text(uint32_t(p.m_nMessage)), p.m_nStart, p.m_nEnd);
}

CLayerDlg::CLayerDlg(CDxfDraw* draw, wxWindow* parent)
    : DDXDialogBase<KZVLib::CKZVDialog>(kTemplateId, parent), m_pDraw(draw)
{
    SetTitle("ID_1561");
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticText(this, wxID_ANY, "ID_1596"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    top->Add(new wxStaticText(this, IDC_CURRENTNAME, wxString(), wxDefaultPosition, wxSize(160, -1)), 1,
             wxALIGN_CENTER_VERTICAL);
    for (auto [id, text] : {std::pair{IDC_CURRENT, "ID_1604"}, {IDC_NEW, "ID_1605"}, {IDC_DELETE, "ID_1606"}})
        top->Add(new wxButton(this, id, text), 0, wxLEFT, 4);
    column->Add(top, 0, wxEXPAND | wxALL, 6);
    m_pList = new CLayerList(this);
    column->Add(m_pList, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
    auto* details = new wxStaticBoxSizer(wxVERTICAL, this, "ID_1597");
    auto* fields = new wxFlexGridSizer(2, 4, 6);
    fields->AddGrowableCol(1);
    fields->Add(new wxStaticText(this, wxID_ANY, "ID_1598"), 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(new wxTextCtrl(this, IDC_NAME, wxString(), wxDefaultPosition, wxSize(220, -1)), 1, wxEXPAND);
    fields->Add(new wxStaticText(this, wxID_ANY, "ID_1599"), 0, wxALIGN_CENTER_VERTICAL);
    m_pColor = new CXTPDrawColorPicker(this, IDC_COLOR);
    fields->Add(m_pColor);
    fields->Add(new wxStaticText(this, wxID_ANY, "ID_1600"), 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(new wxChoice(this, IDC_LINETYPE, wxDefaultPosition, wxSize(220, -1)), 1, wxEXPAND);
    details->Add(fields, 0, wxEXPAND | wxALL, 4);
    auto* checks = new wxBoxSizer(wxHORIZONTAL);
    for (auto [id, text] : {std::pair{IDC_OFF, "ID_1601"}, {IDC_LOCKED, "ID_1602"}, {IDC_NOPRINT, "ID_1603"}})
        checks->Add(new wxCheckBox(this, id, text), 0, wxRIGHT, 12);
    details->Add(checks, 0, wxALL, 4);
    column->Add(details, 0, wxEXPAND | wxALL, 6);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->AddStretchSpacer();
    bottom->Add(MakeOkCancel(), 0, wxRIGHT, 4);
    bottom->Add(new wxButton(this, 9, "ID_1595"), 0);
    column->Add(bottom, 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(column);
    AddControl(&m_ddxName);
    AddControl(&m_ddxLinetype);
    AddControl(&m_ddxOff);
    AddControl(&m_ddxLocked);
    AddControl(&m_ddxNoPrint);
    // A new current row and a changed current row both end in OnRowChanged, which refreshes the
    // detail fields.
    m_pList->m_onCurrentChanged = [this](int, int) { OnRowChanged(); };
    m_pList->m_onRowChanged = [this] { OnRowChanged(); };
    // The first row keeps its name; PreTranslateData disables the name field for it as well.
    m_pList->m_onBeginLabelEdit = [](int row) { return row > 0; };
    m_pList->m_onEndLabelEdit = [this](int row, const std::wstring* text) { return OnEndLabelEdit(row, text); };
}

int CLayerDlg::OnInitDialog()
{
    // Rows, working copy and linetype entries have to be in place before the fields are first
    // filled from them.
    m_pList->Load(*m_pDraw->GetLayers());
    // Taken over by hand, because OnRowChanged did not run during the load.
    if (const LayerRow* current = m_pList->m_rows.Current()) m_working = *current;
    m_pColor->ModifyCPStyle(0, kPickerStyle);
    if (auto* combo = dynamic_cast<wxChoice*>(FindWindow(IDC_LINETYPE))) {
        const SymbolTable& linetypes = *m_pDraw->GetLinetypes();
        // The table's first two linetypes are not offered, so entry 0 is item 2; a table of five
        // items gives entries 0 to 2.
        for (size_t i = 2; i < linetypes.GetNumItems(); ++i) combo->Append(linetypes.GetItem(i)->GetName());
    }
    DDXDialogBase<KZVLib::CKZVDialog>::OnInitDialog();
    // The language's texts are longer than the placeholders the layout saw.
    Layout();
    Fit();
    CentreOnParent();
    return 1;
}

Linetype* CLayerDlg::LinetypeAt(int comboIndex) const
{
    const SymbolTable& linetypes = *m_pDraw->GetLinetypes();
    // Undoes the shift by two: entry 1 is item 3. No selection, or an entry past the table's end,
    // gives null, and callers then keep the linetype they have.
    if (comboIndex < 0 || size_t(comboIndex) + 2 >= linetypes.GetNumItems()) return nullptr;
    return static_cast<Linetype*>(linetypes.GetItem(size_t(comboIndex) + 2));
}

void CLayerDlg::PreTranslateData(ui::DataExchange* pDX)
{
    if (pDX->m_bSaveAndValidate) return;
    m_ddxName.m_value = m_working.m_strName;
    // Items 0 and 1 give -2 and -1, which match no entry; LinetypeAt returns null for them, so
    // saving leaves such a linetype unchanged.
    m_ddxLinetype.m_value = m_pDraw->GetLinetypes()->GetItemIndex(m_working.m_pLinetype) - 2;
    m_ddxOff.m_value = m_working.m_bOff;
    m_ddxLocked.m_value = m_working.m_bLocked;
    m_ddxNoPrint.m_value = m_working.m_bNotPrinted;
    m_pColor->SetColor(m_working.m_crColor);
    const LayerRows& rows = m_pList->m_rows;
    if (wxWindow* name = FindWindow(IDC_CURRENTNAME)) {
        // With no valid active row the label is emptied.
        const int a = rows.GetActive();
        name->SetLabel(a >= 0 && size_t(a) < rows.Rows().size() ? rows.Rows()[size_t(a)].m_strName : std::wstring());
    }
    Tavlin::DDXControlList::EnableDlgItem(IDC_NAME, rows.GetCurrent() > 0);
    Tavlin::DDXControlList::EnableDlgItem(IDC_DELETE, m_pList->CanDelete());
}

void CLayerDlg::PostTranslateData(ui::DataExchange* pDX)
{
    if (!pDX->m_bSaveAndValidate) return;
    // The colour is missing here because OnCommand stores it as soon as the picker reports it.
    m_working.m_strName = m_ddxName.m_value;
    if (Linetype* lt = LinetypeAt(m_ddxLinetype.m_value)) m_working.m_pLinetype = lt;
    m_working.m_bOff = m_ddxOff.m_value != 0;
    m_working.m_bLocked = m_ddxLocked.m_value != 0;
    m_working.m_bNotPrinted = m_ddxNoPrint.m_value != 0;
}

void CLayerDlg::StoreWorkingRow()
{
    if (m_pList->m_rows.StoreRow(m_working)) m_pList->RedrawRows();
}

void CLayerDlg::ControlNotify(Tavlin::ControlEvent& event, bool)
{
    switch (event.GetId()) {
    case IDC_NAME:
        // Other events of the name field are ignored, so a half-typed name is not stored in the
        // row.
        if (event.GetType() != 512) return;
        m_working.m_strName = m_ddxName.m_value;
        break;
    case IDC_LINETYPE:
        if (Linetype* lt = LinetypeAt(m_ddxLinetype.m_value)) m_working.m_pLinetype = lt;
        break;
    case IDC_OFF: m_working.m_bOff = m_ddxOff.m_value != 0; break;
    case IDC_LOCKED: m_working.m_bLocked = m_ddxLocked.m_value != 0; break;
    case IDC_NOPRINT: m_working.m_bNotPrinted = m_ddxNoPrint.m_value != 0; break;
    // Other controls leave here without storing the row.
    default: return;
    }
    StoreWorkingRow();
}

void CLayerDlg::OnRowChanged()
{
    const LayerRow* current = m_pList->m_rows.Current();
    if (!m_pList->IsLoaded() || !current) return;
    if (!(*current == m_working)) m_working = *current;
    // The fields are refreshed even if the row is equal, since the active layer's name and the
    // Delete button also depend on the other rows.
    UpdateData(false);
}

bool CLayerDlg::OnEndLabelEdit(int row, const std::wstring* text)
{
    // An edit that ends without a text, or on a row that is no longer current, is refused and
    // changes nothing.
    if (!text || row != m_pList->GetCurrentRow()) return false;
    auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_NAME));
    bool accepted = false;
    if (edit) {
        // The label's text goes through the detail field, so both ways of renaming meet the same
        // validation. ChangeValue sends no text event, hence the explicit dirty mark.
        edit->ChangeValue(*text);
        edit->MarkDirty();
        accepted = m_ddxName.SaveAndValidate(true);
    }
    if (accepted) {
        m_working.m_strName = *text;
        StoreWorkingRow();
    } else {
        // A refused name is replaced by the last stored one, which the field shows again below.
        m_ddxName.m_value = m_working.m_strName;
    }
    if (edit) edit->ChangeValue(m_ddxName.m_value);
    return accepted;
}

bool CLayerDlg::CheckNewRows()
{
    TextProblem problem;
    const int bad = m_pList->m_rows.FirstInvalidNewRow(problem);
    if (bad < 0) return true;
    m_pList->SetCurrentRow(bad);
    // Called directly as well, so the fields show the faulty row even when it was already current.
    OnRowChanged();
    fw::ShowMessage(Text(uint32_t(problem.m_nMessage)), fw::MB_ICONEXCLAMATION);
    if (wxWindow* name = FindWindow(IDC_NAME)) name->SetFocus();
    return false;
}

bool CLayerDlg::OnCommand(int code, int id, wxWindow* control)
{
    // The picker's colour arrives as a command, not through ControlNotify like the other fields.
    if (code == int(kColorChoiceChanged) && id == IDC_COLOR) {
        m_working.m_crColor = m_pColor->GetColor();
        StoreWorkingRow();
        return true;
    }
    if (code == ui::BN_CLICKED) {
        switch (id) {
        case IDC_CURRENT:
            m_pList->m_rows.SetActive();
            // The label and the Delete button are updated directly here, without refilling the
            // other fields.
            if (wxWindow* name = FindWindow(IDC_CURRENTNAME)) name->SetLabel(m_working.m_strName);
            Tavlin::DDXControlList::EnableDlgItem(IDC_DELETE, 0);
            return true;
        case IDC_NEW: m_pList->NewLayer(); return true;
        case IDC_DELETE: m_pList->DeleteLayer(); return true;
        case 9: {
            KZVLib::HelpInfo info;
            info.dwContextId = uint32_t(kTemplateId);
            OnHelpInfo(&info);
            return true;
        }
        default: break;
        }
    }
    return DDXDialogBase<KZVLib::CKZVDialog>::OnCommand(code, id, control);
}

void CLayerDlg::OnOK()
{
    // The order matters: UpdateData validates the fields and fills m_working, the row is stored,
    // and then the new rows are checked with that last edit included. A failure at either check
    // keeps the dialog open.
    if (!UpdateData(true)) return;
    StoreWorkingRow();
    if (!CheckNewRows()) return;
    EndDialog(ui::IDOK);
}

} // namespace Zeichna

// Returns 1 when the changes were applied, and 0 on cancel or when the drawing or one of its two
// tables is absent.
int DxfLayersDlg(Zeichna::CDxfDraw* draw)
{
    if (!draw || !draw->GetLayers() || !draw->GetLinetypes()) return 0;
    // Declared before the dialog, so it is destroyed after it and lasts as long as the dialog
    // loads texts.
    const KZVLib::ManageResourceHandle resources;
    Zeichna::CLayerDlg dialog(draw, nullptr);
    if (ui::RunModal(dialog) != wxID_OK) return 0;
    // The rows belong to the dialog object, which still exists after the modal loop has ended.
    dialog.GetList()->m_rows.Apply(*draw->GetLayers());
    if (Zeichna::Block* main = draw->GetMainBlock()) main->Update();
    return 1;
}
