#pragma once
// The owner-drawn report list of the table dialogs: a heading, one fixed
// height row per record painted by the owner on the library's device, a
// focused (current) row, label editing of column 0 and the keys and clicks
// handed to the owner first. Only the rows in view are painted, so tables of
// many thousand entries open at once.
#include "platform/gdi/Surface.h"

#include <wx/scrolwin.h>

#include <functional>
#include <string>
#include <vector>

class wxTextCtrl;

namespace Zeichna {

class OwnerDrawnList : public wxScrolledCanvas {
public:
    static constexpr int kHeaderHeight = 20;
    static constexpr int kRowHeight = 18;

    struct Column {
        std::wstring heading;
        int width = 100;
    };

    OwnerDrawnList(wxWindow* parent, int id, const wxSize& size);

    void SetColumns(std::vector<Column> columns);
    const std::vector<Column>& Columns() const { return m_columns; }
    // The cell's rectangle in window pixels; column -1 is the whole row.
    RECT CellRect(int row, int column) const;
    // The row under a window point, -1 for none; its column into *column.
    int HitTest(POINT pt, int* column) const;
    int TopRow() const;

    // The row count changed: sizes follow and the picture is redrawn.
    void SetRowCount(int rows);
    int GetRowCount() const { return m_nRows; }
    int GetCurrentRow() const { return m_nCurrent; }
    // Moves the focus and selection; the owner hears of it.
    void SetCurrentRow(int row);
    void RedrawRows() { Refresh(false); }

    // The edit over column 0 of a row, when the owner allows it.
    bool EditLabel(int row);
    wxTextCtrl* GetLabelEditor() const { return m_pEdit; }
    // Ends an open edit: with the text (true) or as Escape (false).
    void EndLabelEdit(bool keep);
    const gdi::BackBuffer& Buffer() const { return m_buffer; }

    // Painting of one cell, already cleared to the row's background.
    std::function<void(CDC&, int row, int column, const RECT& cell, bool selected, bool focused)> m_drawCell;
    std::function<void(int oldRow, int newRow)> m_onCurrentChanged;
    // True swallows the press (no selection change).
    std::function<bool(int row, int column)> m_onLeftDown;
    std::function<void(int row, int column)> m_onLeftUp;
    // True when the owner took the key.
    std::function<bool(int keyCode)> m_onKey;
    std::function<bool(int row)> m_onBeginLabelEdit;
    // text is null when the edit was cancelled; true accepts the label.
    std::function<bool(int row, const std::wstring* text)> m_onEndLabelEdit;
    std::function<std::wstring(int row)> m_labelOf;

protected:
    // The focus moved; the default tells the owner.
    virtual void CurrentRowChanged(int oldRow, int newRow)
    {
        if (m_onCurrentChanged) m_onCurrentChanged(oldRow, newRow);
    }

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnTopCharHook(wxKeyEvent& event);
    void EnsureVisible(int row);
    int ScrollY() const;

    std::vector<Column> m_columns;
    gdi::BackBuffer m_buffer;
    int m_nRows = 0;
    int m_nCurrent = -1;
    wxTextCtrl* m_pEdit = nullptr;
    int m_nEditRow = -1;
};

} // namespace Zeichna
