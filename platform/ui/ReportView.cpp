/*
 * Shows a ReportControl in a virtual wx list and carries the user's clicks and edits back to it.
 * The list stores no cells: it asks the OnGetItem methods while painting, and they read the report
 * directly. Shown columns leave out hidden ones, so each column index from the list goes through
 * ModelColumn before it reaches the report. At most one editor is open, placed over its cell by
 * BeginEdit and closed by EndEdit, which hands the text to the item and then tells the report.
 */
#include "platform/ui/ReportView.h"

#include "platform/ui/Notify.h"

#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <limits>

namespace ui {

namespace {

wxListColumnFormat ToFormat(ReportAlign align)
{
    switch (align) {
    case ReportAlign::Center: return wxLIST_FORMAT_CENTRE;
    case ReportAlign::Right: return wxLIST_FORMAT_RIGHT;
    default: return wxLIST_FORMAT_LEFT;
    }
}

// The decimals a number format shows ("%.3lf s": 3); 2 without a precision.
int Decimals(const std::wstring& format)
{
    // A point at the end of the format, or one with no digit after it, counts as no precision.
    const size_t dot = format.find(L'.');
    if (dot == std::wstring::npos || dot + 1 >= format.size() || !iswdigit(format[dot + 1])) return 2;
    return static_cast<int>(format[dot + 1] - L'0');
}

} // namespace

ReportView::ReportView(wxWindow* parent, int id, ReportControl& report)
    : wxListCtrl(parent, ToWindowId(id), wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES),
      m_report(report)
{
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &ReportView::OnActivated, this);
    Bind(wxEVT_LIST_COL_CLICK, &ReportView::OnHeaderClick, this);
    // The rows are a child window of the list: its mouse events, in its coordinates.
    GetTargetWindow()->Bind(wxEVT_LEFT_DOWN, &ReportView::OnLeftDown, this);
    GetTargetWindow()->Bind(wxEVT_LEFT_DCLICK, &ReportView::OnLeftDouble, this);
    // The hook captures this view, so a second view on the same report would take it over.
    m_report.onPopulate = [this] { Refresh(); };
    Refresh();
}

ReportView::~ReportView()
{
    // The report outlives the view, and a later Populate must not call into a destroyed window.
    m_report.onPopulate = nullptr;
}

void ReportView::Refresh()
{
    // An open edit is dropped, not stored: the records may have changed already, and its row and
    // column could now mean another cell.
    EndEdit(false);
    // The model's column index of every shown column, kept as the column's data.
    DeleteAllColumns();
    m_shownColumns.clear();
    int shown = 0;
    for (int i = 0; i < m_report.GetColumnCount(); ++i) {
        const ReportColumn* c = m_report.GetColumn(i);
        // With three columns and the middle one hidden, m_shownColumns becomes 0, 2, so shown
        // column 1 is the report's column 2.
        if (!c->IsVisible()) continue;
        wxListItem column;
        column.SetId(shown);
        column.SetText(c->GetCaption());
        column.SetAlign(ToFormat(c->GetHeaderAlignment()));
        column.SetWidth(c->GetWidth());
        InsertColumn(shown++, column);
        m_shownColumns.push_back(i);
    }
    // A virtual list needs only the number of rows; their contents are asked for while painting.
    SetItemCount(m_report.GetRecordCount());
    // Named in full, as a plain Refresh() would call this method again.
    wxListCtrl::Refresh();
}

int ReportView::ModelColumn(int shown) const
{
    // The -1 may be passed on as it is: the report's GetColumn and a record's GetItem answer it
    // with null.
    if (shown < 0 || shown >= static_cast<int>(m_shownColumns.size())) return -1;
    return m_shownColumns[static_cast<size_t>(shown)];
}

void ReportView::ShowRow(int row)
{
    if (row < 0 || row >= GetItemCount()) return;
    EnsureVisible(row);
    SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

wxString ReportView::OnGetItemText(long item, long column) const
{
    const ReportRecord* record = m_report.GetRecord(static_cast<int>(item));
    const int model = ModelColumn(static_cast<int>(column));
    // A record with fewer items than there are columns shows empty cells at its end.
    const ReportRecordItem* cell = record ? record->GetItem(model) : nullptr;
    return cell ? wxString(cell->GetCaption(m_report.GetColumn(model))) : wxString();
}

int ReportView::OnGetItemColumnImage(long item, long column) const
{
    const ReportRecord* record = m_report.GetRecord(static_cast<int>(item));
    const ReportRecordItemNumber* cell =
        record ? record->GetNumberItem(ModelColumn(static_cast<int>(column))) : nullptr;
    return cell && cell->GetButton() ? cell->GetButton()->imageNormal : -1;
}

wxItemAttr* ReportView::OnGetItemColumnAttr(long item, long column) const
{
    const ReportRecord* record = m_report.GetRecord(static_cast<int>(item));
    const ReportRecordItem* cell = record ? record->GetItem(ModelColumn(static_cast<int>(column))) : nullptr;
    // Null leaves the cell in the list's own colours.
    if (!cell || cell->GetBackgroundColor() < 0) return nullptr;
    const auto rgb = static_cast<uint32_t>(cell->GetBackgroundColor());
    // The list reads the attribute through the returned pointer after this call, so it has to be a
    // member. Each call overwrites it.
    m_attr = wxItemAttr();
    // Red is the low byte: 0x00C0FF gives red 255, green 192 and blue 0.
    m_attr.SetBackgroundColour(wxColour(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF));
    return &m_attr;
}

wxRect ReportView::CellRect(int row, int column) const
{
    wxRect rect;
    const_cast<ReportView*>(this)->GetSubItemRect(row, column, rect);
    // From the list's coordinates into those of its rows' window.
    rect.SetPosition(GetTargetWindow()->ScreenToClient(ClientToScreen(rect.GetPosition())));
    return rect;
}

// Measures the first cell of the top visible row and works out the rest, taking all rows to be
// equally high. With top row 10 at y 0, rows 20 high and a click at y 45, the row is 10 + 45 / 20
// = 12. On false, row and column are left as they were.
bool ReportView::HitCell(const wxPoint& point, int& row, int& column) const
{
    if (GetItemCount() == 0 || GetColumnCount() == 0) return false;
    const int top = static_cast<int>(GetTopItem());
    const wxRect first = CellRect(top, 0);
    if (first.GetHeight() <= 0 || point.y < first.GetTop()) return false;
    const int hit = top + (point.y - first.GetTop()) / first.GetHeight();
    if (hit >= GetItemCount()) return false;
    int x = first.GetLeft();
    for (int c = 0; c < GetColumnCount(); ++c) {
        const int width = GetColumnWidth(c);
        if (point.x >= x && point.x < x + width) {
            row = hit;
            column = c;
            return true;
        }
        x += width;
    }
    return false;
}

// Opens a text field over an editable item, or a spin control over a number item in a column that
// has spin editing; false when the cell allows neither. An editable item gets the text field even
// in a spin column.
bool ReportView::BeginEdit(int row, int column)
{
    // Stores any earlier edit first. The owner may refill the report in answer to that, so the
    // column and record are looked up only afterwards.
    EndEdit(true);
    const int model = ModelColumn(column);
    const ReportColumn* c = m_report.GetColumn(model);
    const ReportRecord* record = m_report.GetRecord(row);
    if (const ReportRecordItem* item = record ? record->GetItem(model) : nullptr; item && item->IsEditable()) {
        // Scrolling comes before measuring, because it moves the cell.
        EnsureVisible(row);
        const wxRect rect = CellRect(row, column);
        m_textEditor = new wxTextCtrl(GetTargetWindow(), wxID_ANY, item->GetCaption(c), rect.GetPosition(),
                                      rect.GetSize(), wxTE_PROCESS_ENTER);
        m_editRow = row;
        m_editColumn = column;
        // EndEdit destroys the field, so it is put off until the field's own event handler has
        // returned.
        m_textEditor->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { CallAfter([this] { EndEdit(true); }); });
        m_textEditor->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
            event.Skip();
            CallAfter([this] { EndEdit(true); });
        });
        m_textEditor->SetFocus();
        return true;
    }
    const ReportRecordItemNumber* cell = record ? record->GetNumberItem(model) : nullptr;
    if (!c || !c->HasSpinEdit() || !cell) return false;
    EnsureVisible(row);
    const wxRect rect = CellRect(row, column);
    constexpr double kLimit = std::numeric_limits<float>::max();
    // The control is at least 80 pixels wide, so it may reach past a narrow cell: a 50 pixel cell
    // gets 80, a 120 pixel cell 120.
    m_editor = new wxSpinCtrlDouble(GetTargetWindow(), wxID_ANY, wxEmptyString, rect.GetPosition(),
                                    wxSize(std::max(rect.GetWidth(), 80), rect.GetHeight()),
                                    wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, -kLimit, kLimit, cell->GetValue(), 1.0);
    m_editor->SetDigits(static_cast<unsigned>(Decimals(cell->GetFormatString())));
    // Given again after the digits are set, so that it is shown with those decimals.
    m_editor->SetValue(cell->GetValue());
    m_editRow = row;
    m_editColumn = column;
    m_editor->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { CallAfter([this] { EndEdit(true); }); });
    m_editor->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        CallAfter([this] { EndEdit(true); });
    });
    // Escape gives the edit up. It is not skipped, so a dialog around the view does not take the
    // same key as its Cancel.
    m_editor->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE)
            CallAfter([this] { EndEdit(false); });
        else
            event.Skip();
    });
    m_editor->SetFocus();
    return true;
}

// Closes the open editor, if there is one, and with commit stores its text in the item. It may be
// called at any time, as with no editor open it does nothing.
void ReportView::EndEdit(bool commit)
{
    if (m_textEditor) {
        wxTextCtrl* editor = m_textEditor;
        // Cleared before anything else runs, so an EndEdit caused by the steps below does not
        // handle this editor a second time.
        m_textEditor = nullptr;
        const int model = ModelColumn(m_editColumn);
        ReportRecord* record = m_report.GetRecord(m_editRow);
        if (ReportRecordItem* cell = record ? record->GetItem(model) : nullptr; cell && commit) {
            ReportItemArgs args{m_report.GetColumn(model), m_editRow};
            cell->OnEditChanged(args, editor->GetValue().ToStdWstring());
            RefreshItem(m_editRow);
        }
        // The row is copied because the fields are reset before the owner is told; its handler may
        // refill the list or start another edit.
        const int row = m_editRow;
        m_editRow = m_editColumn = -1;
        editor->Destroy();
        if (commit) m_report.ItemValueChanged(row, model);
        return;
    }
    if (!m_editor) return;
    wxSpinCtrlDouble* editor = m_editor;
    m_editor = nullptr;
    const int model = ModelColumn(m_editColumn);
    ReportRecord* record = m_report.GetRecord(m_editRow);
    if (commit && record) {
        if (ReportRecordItem* cell = record->GetItem(model)) {
            ReportItemArgs args{m_report.GetColumn(model), m_editRow};
            // The typed text is passed on, not the control's number, so the item reads it by its
            // own rules, with a comma or a unit allowed.
            cell->OnEditChanged(args, editor->GetTextValue().ToStdWstring());
        }
        RefreshItem(m_editRow);
    }
    const int row = m_editRow;
    m_editRow = m_editColumn = -1;
    editor->Destroy();
    // The owner hears of the edit last, when the view is ready for a refill.
    if (commit && record) m_report.ItemValueChanged(row, model);
}

// BeginEdit returns false without opening anything for a cell that can't be edited, so the search
// goes on to the right until an editor opens.
void ReportView::OnActivated(wxListEvent& event)
{
    // Enter on a row edits its first spin-edited cell.
    for (int c = 0; c < GetColumnCount(); ++c)
        if (BeginEdit(static_cast<int>(event.GetIndex()), c)) return;
}

void ReportView::OnHeaderClick(wxListEvent& event)
{
    const int shown = event.GetColumn();
    const ReportColumn* c = m_report.GetColumn(ModelColumn(shown));
    if (!c || !c->IsSortable()) return;
    // A second click on the same header turns the order round; a click on another header starts
    // ascending.
    m_sortAscending = m_sortColumn == shown ? !m_sortAscending : true;
    m_sortColumn = shown;
    // The edit is stored before sorting, since m_editRow would point to another record afterwards.
    // The new value also takes part in the sort.
    EndEdit(true);
    m_report.SortBy(ModelColumn(shown), m_sortAscending);
    wxListCtrl::Refresh();
}

void ReportView::OnLeftDown(wxMouseEvent& event)
{
    // Skipped at the start, so the list still selects the row whichever way this handler returns.
    event.Skip();
    int row = -1, column = -1;
    if (!HitCell(event.GetPosition(), row, column)) return;
    const ReportRecord* record = m_report.GetRecord(row);
    if (auto* check = record ? dynamic_cast<ReportRecordItemCheck*>(record->GetItem(ModelColumn(column))) : nullptr) {
        // The toggle goes straight to the item, with no editor and no call of onValueChanged.
        check->SetChecked(!check->IsChecked());
        RefreshItem(row);
        return;
    }
    const ReportRecordItemNumber* cell = record ? record->GetNumberItem(ModelColumn(column)) : nullptr;
    if (!cell || !cell->GetButton()) return;
    const wxRect rect = CellRect(row, column);
    // The button takes the first pixels of the cell: with the cell's left edge at 100 and a width
    // of 16, clicks from 100 to 115 hit it.
    if (event.GetX() < rect.GetLeft() + cell->GetButton()->width) {
        const int item = ModelColumn(column);
        // Put off until the mouse event is finished, so the owner's handler is free to refill the
        // report. The row goes as an index and is looked up again then.
        CallAfter([this, row, item] { m_report.ClickItemButton(row, item); });
    }
}

void ReportView::OnLeftDouble(wxMouseEvent& event)
{
    int row = -1, column = -1;
    // An opened editor uses up the double click. Passed on, it would also activate the row, and
    // OnActivated would move the edit to the row's first editable cell.
    if (HitCell(event.GetPosition(), row, column) && BeginEdit(row, column)) return;
    event.Skip();
}

} // namespace ui
