#pragma once
// The window of a report control: a virtual list that asks the model for
// each visible cell, so a long table costs no more than the rows on screen.
// A double click (or Enter) on a cell of a spin-edited column opens a spin
// field over it, on an editable item a text field; Enter or leaving it hands
// the text to the item. A click on a check box toggles it, a click on
// an item's push button goes to the model; a click on the header of a
// sortable column sorts by it, the next click the other way round.
#include "platform/ui/ReportControl.h"

#include <wx/listctrl.h>

#include <vector>

class wxSpinCtrlDouble;
class wxTextCtrl;

namespace ui {

class ReportView : public wxListCtrl {
public:
    ReportView(wxWindow* parent, int id, ReportControl& report);
    ~ReportView() override;

    ReportControl& GetReport() const { return m_report; }
    // Takes the model's columns and record count again.
    void Refresh();
    // Scrolls the row into view and selects it.
    void ShowRow(int row);
    // Opens the spin field over a cell of a spin-edited column, or a text
    // field over an editable item; false when the cell takes neither.
    bool BeginEdit(int row, int column);
    // Ends the open edit, taking its text (commit) or not.
    void EndEdit(bool commit);
    wxSpinCtrlDouble* GetEditor() const { return m_editor; }
    wxTextCtrl* GetTextEditor() const { return m_textEditor; }
    // A cell in the coordinates of the rows' window.
    wxRect CellRect(int row, int column) const;
    // The cell a point of the rows' window (GetTargetWindow) lies in; false outside the cells.
    bool HitCell(const wxPoint& point, int& row, int& column) const;

protected:
    wxString OnGetItemText(long item, long column) const override;
    // An item's push button shows as its image in the cell.
    int OnGetItemColumnImage(long item, long column) const override;
    // An item's own background.
    wxItemAttr* OnGetItemColumnAttr(long item, long column) const override;

private:
    void OnActivated(wxListEvent& event);
    void OnHeaderClick(wxListEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftDouble(wxMouseEvent& event);
    // The model's index of a shown column; -1 for none.
    int ModelColumn(int shown) const;

    ReportControl& m_report;
    std::vector<int> m_shownColumns;
    wxSpinCtrlDouble* m_editor = nullptr;
    wxTextCtrl* m_textEditor = nullptr;
    mutable wxItemAttr m_attr;
    int m_editRow = -1;
    int m_editColumn = -1;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
};

} // namespace ui
