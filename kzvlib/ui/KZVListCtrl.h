#pragma once
// The report list of the table dialogs: translated headings and texts,
// background colours per row, column and cell, text colours per cell,
// alternating rows or a checkerboard, in-place editing of cells, sorting by a
// clicked column, dropped files. The rows live here; the list shows them.
#include "kzvlib/ui/KZVNumEdit.h"

#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

namespace KZVLib {

class CKZVListCtrl;

// The edit over a cell; it ends itself when it loses the focus.
class CInPlaceEdit : public wxTextCtrl {
public:
    CInPlaceEdit(CKZVListCtrl* list, wxWindow* parent, const wxRect& rect, long style, int item, int subItem,
                 const wxString& text);
    int GetItem() const { return m_iItem; }
    int GetSubItem() const { return m_iSubItem; }
    // Return stores the text, Escape keeps the cell as it was.
    void HandleKey(int keyCode);
    void End();

private:
    CKZVListCtrl* m_list;
    int m_iItem;
    int m_iSubItem;
    wxString m_sInitText;
    bool m_bESC = false;
    bool m_ended = false;
};

class CKZVListCtrl : public wxListCtrl {
public:
    enum RecType { RowColor = 0, ColColor = 1, CellColor = 2, CellTextColor = 3 };

    CKZVListCtrl(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxLC_REPORT | wxLC_EDIT_LABELS);
    ~CKZVListCtrl() override;

    int InsertColumn(int column, const std::wstring& heading, int format = wxLIST_FORMAT_LEFT, int width = -1,
                     int subItem = -1);
    int AddItem(int row, int column, const std::wstring& text, int image = -1);
    // Rows of texts added at the end and drawn once; the texts are shown as
    // they are, untranslated (table contents).
    void AppendRows(const std::vector<std::vector<std::wstring>>& rows);
    int AddString(const std::wstring& text);
    int AddString(const std::wstring& text1, const std::wstring& text2);
    int GetText(int row, std::wstring& text) const;
    // At most size - 1 characters and the terminator.
    int GetText(int row, wchar_t* buffer, int size) const;
    std::wstring GetCellText(int row, int column) const;
    void SetCellText(int row, int column, const std::wstring& text);
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    bool DeleteRow(int row);
    void ResetContent();
    void SetCurSel(int row);
    int GetCurSel() const;
    int GetColumnCount() const { return wxListCtrl::GetColumnCount(); }
    void SetOptWidth(int column, int withHeading);
    void SetShowGridLines(int on);

    void SetRowColor(ColorRef color, int32_t row);
    void SetColColor(ColorRef color, int32_t column);
    void SetCellColor(ColorRef color, int32_t row, int32_t column);
    void SetCellTextColor(ColorRef color, int32_t row, int32_t column);
    void ClrRowColor(int32_t row);
    void ClrColColor(int32_t column);
    void ClrCellColor(int32_t row, int32_t column);
    void ResetColors();
    void SetGridMode(bool on, ColorRef a, ColorRef b);
    void SetAltRowColors(bool on, ColorRef one, ColorRef two);
    void SetTextMask(bool on);

    // The background and text colours a cell is painted in.
    ColorRef CellBackground(int row, int column) const;
    ColorRef CellText(int row, int column) const;
    static ColorRef InvertColor(ColorRef color);
    int findDetails(int32_t key, RecType kind, int32_t column = -1) const;

    // The row under a point of the client area, or -1; the column into *column.
    int HitTestEx(const wxPoint& point, int* column) const;
    CInPlaceEdit* EditSubLabel(int row, int column);
    // The end of an in-place edit: a null text leaves the cell.
    void OnEndLabelEdit(int row, int column, const wxString* text);
    void SortByColumn(int column);
    void DropFiles(const wxArrayString& files);

    // Where a new row goes in and an old one leaves: the colours move with the rows.
    void OnInsertitem(int row);
    void OnDeleteitem(int row);
    void OnDeleteallitems();

protected:
    wxString OnGetItemText(long item, long column) const override;
    wxItemAttr* OnGetItemColumnAttr(long item, long column) const override;

private:
    struct ColorEntry {
        ColorRef color;
        int32_t row;
        int32_t column;
    };
    std::vector<ColorEntry>& List(RecType kind);
    const std::vector<ColorEntry>& List(RecType kind) const;
    void SetEntry(RecType kind, ColorRef color, int32_t row, int32_t column);
    void Redraw();
    wxWindow* ItemsWindow() const;
    void OnLeftDown(wxMouseEvent& event);

    std::vector<std::vector<wxString>> m_rows;
    std::vector<ColorEntry> m_rowColors, m_colColors, m_cellColors, m_cellTextColors;
    ColorRef m_crGridA = 0xFFFFFF, m_crGridB = 0xFFFFFF;
    ColorRef m_crAlt1 = 0xFFFFFF, m_crAlt2 = 0xFFECCC;
    bool m_bGrid = false;
    bool m_bAltRows = true;
    bool m_bTextMask = false;
    ColorRef m_crErase1 = 0xFFECCC, m_crErase2 = 0xFFFFFF;
    mutable wxItemAttr m_attr;
};

} // namespace KZVLib
