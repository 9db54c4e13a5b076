/*
 * Keeps the cell texts of a virtual report list in m_rows and gives the toolkit text and colours
 * when it asks through OnGetItemText and OnGetItemColumnAttr. Code that adds or removes rows
 * changes m_rows first, moves the row numbers of the colour entries where needed, then sets the
 * toolkit's item count and redraws. A click in the focused row goes from OnLeftDown through
 * HitTestEx to EditSubLabel, which lays an edit over the cell; the edit hands its text back
 * through OnEndLabelEdit and destroys itself.
 */
#include "kzvlib/ui/KZVListCtrl.h"

#include "kzvlib/KZVResourceHandler.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_set>

namespace KZVLib {

namespace {

constexpr int kInPlaceEditId = 1000;

// The result starts out as the text itself, so without a resource handler the caller gets it back
// unchanged.
std::wstring Translated(const std::wstring& text)
{
    std::wstring out = text;
    if (const KZVResourceHandler* h = KZVResourceHandler::pKZVResourceHandler)
        h->ReplaceLanguage(nullptr, text.c_str(), out);
    return out;
}

} // namespace

// The rectangle is in the coordinates of parent, the window that draws the rows. All text is
// selected at the start, so the first typed character replaces the old content.
CInPlaceEdit::CInPlaceEdit(CKZVListCtrl* list, wxWindow* parent, const wxRect& rect, long style, int item, int subItem,
                           const wxString& text)
    : wxTextCtrl(parent, kInPlaceEditId, text, rect.GetPosition(), rect.GetSize(), style | wxTE_PROCESS_ENTER),
      m_list(list), m_iItem(item), m_iSubItem(subItem), m_sInitText(text)
{
    SetFont(list->GetFont());
    SetFocus();
    SelectAll();
    // Clicking elsewhere finishes the edit and stores the text. The event is skipped because the
    // native control needs its own focus handling as well.
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        e.Skip();
        End();
    });
    // The hook sees keys before the dialog acts on them. Return and Escape are not skipped, so
    // they end the edit without also pressing the dialog's default or Cancel button.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_ESCAPE || e.GetKeyCode() == WXK_NUMPAD_ENTER)
            HandleKey(e.GetKeyCode());
        else
            e.Skip();
    });
    Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
        e.Skip();
        // The edit grows with its text, up to the list's right edge.
        const int wanted = GetTextExtent(GetValue()).x + 5;
        const int room = m_list->GetClientSize().x - GetPosition().x;
        // With 300 pixels of room, an edit 80 wide whose text wants 95 becomes 95 wide; with 85 of
        // room it stops at 85. Shorter text leaves the size alone, and -1 keeps the height.
        if (GetSize().x < wanted) SetSize(std::min(wanted, room), -1);
    });
}

void CInPlaceEdit::HandleKey(int keyCode)
{
    // Set before End, which reads the flag to choose between storing the text and passing null.
    if (keyCode == WXK_ESCAPE) m_bESC = true;
    End();
}

void CInPlaceEdit::End()
{
    // Return ends the edit, and the later destruction can take the focus away and call End again.
    // The flag makes the second call do nothing, so the cell is written once.
    if (m_ended) return;
    m_ended = true;
    const wxString text = GetValue();
    m_list->OnEndLabelEdit(m_iItem, m_iSubItem, m_bESC ? nullptr : &text);
    // Not from inside its own event handler.
    CallAfter([this] { Destroy(); });
}

// Mouse positions, the in-place edit and its clipping refer to this window, not to the list around
// it. The pointers are compared as plain addresses because the class of the toolkit's row window
// is not defined here. If no child matches, the list itself is the answer, so the result is not
// null.
wxWindow* CKZVListCtrl::ItemsWindow() const
{
    // The toolkit's list draws its rows in a child window of its own.
    for (wxWindow* child : GetChildren())
        if (static_cast<const void*>(child) == static_cast<const void*>(m_mainWin)) return child;
    return const_cast<CKZVListCtrl*>(this);
}

// wxLC_VIRTUAL is added whatever the caller passes: the toolkit then stores no rows and has to be
// told their number with SetItemCount.
CKZVListCtrl::CKZVListCtrl(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
    : wxListCtrl(parent, id, pos, size, (style | wxLC_VIRTUAL) & ~wxLC_EDIT_LABELS)
{
    // The label flag is left out at creation and put back here. OnLeftDown tests it, so a list
    // made without it opens no edit on a click.
    if (style & wxLC_EDIT_LABELS) SetWindowStyleFlag(GetWindowStyleFlag() | wxLC_EDIT_LABELS);
    ItemsWindow()->Bind(wxEVT_LEFT_DOWN, &CKZVListCtrl::OnLeftDown, this);
    Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { SortByColumn(e.GetColumn()); });
    Bind(wxEVT_DROP_FILES, [this](wxDropFilesEvent& e) {
        wxArrayString files;
        for (int i = 0; i < e.GetNumberOfFiles(); ++i) files.Add(e.GetFiles()[i]);
        DropFiles(files);
    });
    // An open edit was placed for the scroll position of that moment, so it ends before the rows
    // move. Skip lets the scrolling itself go on.
    auto endEdit = [this](wxScrollWinEvent& e) {
        // Taking the focus ends an in-place edit and stores its text.
        if (wxWindow::FindFocus() != this && wxWindow::FindFocus() != ItemsWindow()) SetFocus();
        e.Skip();
    };
    ItemsWindow()->Bind(wxEVT_SCROLLWIN_THUMBTRACK, endEdit);
    ItemsWindow()->Bind(wxEVT_SCROLLWIN_LINEDOWN, endEdit);
    ItemsWindow()->Bind(wxEVT_SCROLLWIN_LINEUP, endEdit);
}

CKZVListCtrl::~CKZVListCtrl() = default;

int CKZVListCtrl::InsertColumn(int column, const std::wstring& heading, int format, int width, int)
{
    return static_cast<int>(wxListCtrl::InsertColumn(column, Translated(heading), format, width));
}

// Column 0 inserts a new row and returns its index; a row outside the list means the end, so with
// 3 rows a request for row 9 gives row 3. Other columns fill a cell of an existing row and return
// 1, or 0 when row or column is out of range. As 0 is also the index of the first row, read the
// result together with the column.
int CKZVListCtrl::AddItem(int row, int column, const std::wstring& text, int)
{
    const wxString t = Translated(text);
    if (column == 0) {
        if (row < 0 || row > GetRowCount()) row = GetRowCount();
        m_rows.insert(m_rows.begin() + row, std::vector<wxString>{t});
        // The colour entries move before SetItemCount and Redraw, so that the next painting finds
        // them at their new rows.
        OnInsertitem(row);
        SetItemCount(GetRowCount());
        Redraw();
        return row;
    }
    if (row < 0 || row >= GetRowCount() || column < 0) return 0;
    SetCellText(row, column, t.ToStdWstring());
    return 1;
}

void CKZVListCtrl::AppendRows(const std::vector<std::vector<std::wstring>>& rows)
{
    if (rows.empty()) return;
    m_rows.reserve(m_rows.size() + rows.size());
    // Rows at the end push no others down, so the colour entries stay as they are. Counting and
    // drawing once spares the repeated work that AddItem does for each row.
    for (const auto& texts : rows) m_rows.emplace_back(texts.begin(), texts.end());
    SetItemCount(GetRowCount());
    Redraw();
}

int CKZVListCtrl::AddString(const std::wstring& text)
{
    const int count = GetRowCount();
    AddItem(count, 0, text, -1);
    return count;
}

int CKZVListCtrl::AddString(const std::wstring& text1, const std::wstring& text2)
{
    const int count = AddString(text1);
    // The count from before the insertion is the index of the new row.
    AddItem(count, 1, text2, -1);
    return count;
}

// A row may hold fewer cells than the list has columns. A missing cell reads as empty text, and so
// does a row or column out of range.
std::wstring CKZVListCtrl::GetCellText(int row, int column) const
{
    if (row < 0 || row >= GetRowCount() || column < 0) return {};
    const auto& cells = m_rows[static_cast<size_t>(row)];
    return static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)].ToStdWstring()
                                                      : std::wstring();
}

void CKZVListCtrl::SetCellText(int row, int column, const std::wstring& text)
{
    if (row < 0 || row >= GetRowCount() || column < 0) return;
    auto& cells = m_rows[static_cast<size_t>(row)];
    // Rows grow on demand: writing column 3 of a row with one cell makes it four cells long, the
    // ones between being empty.
    if (cells.size() <= static_cast<size_t>(column)) cells.resize(static_cast<size_t>(column) + 1);
    cells[static_cast<size_t>(column)] = text;
    RefreshItem(row);
}

int CKZVListCtrl::GetText(int row, std::wstring& text) const
{
    text = GetCellText(row, 0);
    return 0;
}

// With size 5 the text "abcdefg" arrives as "abcd" and the terminator. A null buffer or a size
// below 1 writes nothing; the result is 0 either way.
int CKZVListCtrl::GetText(int row, wchar_t* buffer, int size) const
{
    if (!buffer || size <= 0) return 0;
    const std::wstring text = GetCellText(row, 0);
    const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = L'\0';
    return 0;
}

bool CKZVListCtrl::DeleteRow(int row)
{
    if (row < 0 || row >= GetRowCount()) return false;
    m_rows.erase(m_rows.begin() + row);
    OnDeleteitem(row);
    SetItemCount(GetRowCount());
    Redraw();
    return true;
}

// Column colours go together with the row and cell colours, while the alternating, checkerboard
// and text mask settings stay as they are.
void CKZVListCtrl::ResetContent()
{
    m_rows.clear();
    OnDeleteallitems();
    SetItemCount(0);
    Redraw();
}

void CKZVListCtrl::SetCurSel(int row)
{
    // Such a row is ignored, and the present selection stays; -1 does not clear it.
    if (row == -1 || row >= GetRowCount()) return;
    SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

int CKZVListCtrl::GetCurSel() const
{
    // The search starts before row 0, so with several rows selected this gives the topmost, and -1
    // when none is.
    return static_cast<int>(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

void CKZVListCtrl::SetOptWidth(int column, int withHeading)
{
    wxClientDC dc(ItemsWindow());
    dc.SetFont(GetFont());
    // Measuring every cell of a long list takes seconds: each text is
    // measured once, and where the font's digits are all as wide, texts
    // that differ only in their digits count as one.
    const int zero = dc.GetTextExtent(L"0").x;
    bool evenDigits = true;
    for (wchar_t d = L'1'; d <= L'9'; ++d) evenDigits = evenDigits && dc.GetTextExtent(wxString(d)).x == zero;
    std::unordered_set<std::wstring> measured;
    int widest = 0;
    for (const auto& cells : m_rows) {
        if (static_cast<size_t>(column) >= cells.size()) continue;
        std::wstring text = cells[static_cast<size_t>(column)].ToStdWstring();
        // For example, 1234 and 9876 both turn into 0000, and the second is not measured again.
        if (evenDigits)
            for (wchar_t& c : text)
                if (c >= L'1' && c <= L'9') c = L'0';
        if (measured.insert(text).second) widest = std::max(widest, dc.GetTextExtent(text).x);
    }
    if (withHeading) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        if (GetColumn(column, item)) widest = std::max(widest, dc.GetTextExtent(item.GetText()).x);
    }
    // The column becomes a third wider than its widest text: 90 pixels give 120.
    SetColumnWidth(column, widest * 4 / 3);
}

void CKZVListCtrl::SetShowGridLines(int on)
{
    const long style = GetWindowStyleFlag();
    SetWindowStyleFlag(on ? style | wxLC_HRULES | wxLC_VRULES : style & ~(wxLC_HRULES | wxLC_VRULES));
}

std::vector<CKZVListCtrl::ColorEntry>& CKZVListCtrl::List(RecType kind)
{
    switch (kind) {
    case RowColor: return m_rowColors;
    case ColColor: return m_colColors;
    case CellColor: return m_cellColors;
    default: return m_cellTextColors;
    }
}

const std::vector<CKZVListCtrl::ColorEntry>& CKZVListCtrl::List(RecType kind) const
{
    return const_cast<CKZVListCtrl*>(this)->List(kind);
}

// The key is a column for ColColor and a row for the other kinds. Cell kinds need the column too,
// so the default of -1 finds no cell. Returns the index into the list of that kind, or -1.
int CKZVListCtrl::findDetails(int32_t key, RecType kind, int32_t column) const
{
    const auto& list = List(kind);
    for (size_t i = 0; i < list.size(); ++i) {
        const ColorEntry& e = list[i];
        const bool hit = kind == RowColor   ? e.row == key
                         : kind == ColColor ? e.column == key
                                            : (column >= 0 && e.row == key && e.column == column);
        if (hit) return static_cast<int>(i);
    }
    return -1;
}

void CKZVListCtrl::SetEntry(RecType kind, ColorRef color, int32_t row, int32_t column)
{
    // An entry already there is overwritten rather than joined by a second one, because the search
    // stops at the first hit and would not reach a later one.
    const int i = kind == ColColor ? findDetails(column, kind) : findDetails(row, kind, column);
    if (i >= 0)
        List(kind)[static_cast<size_t>(i)].color = color;
    else
        List(kind).push_back({color, row, column});
    Redraw();
}

void CKZVListCtrl::SetRowColor(ColorRef color, int32_t row)
{
    SetEntry(RowColor, color, row, -1);
}
void CKZVListCtrl::SetColColor(ColorRef color, int32_t column)
{
    SetEntry(ColColor, color, -1, column);
}
void CKZVListCtrl::SetCellColor(ColorRef color, int32_t row, int32_t column)
{
    SetEntry(CellColor, color, row, column);
}
void CKZVListCtrl::SetCellTextColor(ColorRef color, int32_t row, int32_t column)
{
    SetEntry(CellTextColor, color, row, column);
}

void CKZVListCtrl::ClrRowColor(int32_t row)
{
    const int i = findDetails(row, RowColor);
    if (i >= 0) m_rowColors.erase(m_rowColors.begin() + i);
    Redraw();
}

void CKZVListCtrl::ClrColColor(int32_t column)
{
    const int i = findDetails(column, ColColor);
    if (i >= 0) m_colColors.erase(m_colColors.begin() + i);
    Redraw();
}

void CKZVListCtrl::ClrCellColor(int32_t row, int32_t column)
{
    const int i = findDetails(row, CellColor, column);
    if (i >= 0) m_cellColors.erase(m_cellColors.begin() + i);
    Redraw();
}

// Switches off the alternating rows too, which are on in a new list, so afterwards cells show the
// list's own background colour.
void CKZVListCtrl::ResetColors()
{
    m_rowColors.clear();
    m_colColors.clear();
    m_cellColors.clear();
    m_cellTextColors.clear();
    m_bGrid = m_bAltRows = m_bTextMask = false;
    Redraw();
}

void CKZVListCtrl::SetGridMode(bool on, ColorRef a, ColorRef b)
{
    m_bGrid = on;
    m_crGridA = a;
    m_crGridB = b;
    Redraw();
}

void CKZVListCtrl::SetAltRowColors(bool on, ColorRef one, ColorRef two)
{
    m_bAltRows = on;
    m_crAlt1 = one;
    m_crAlt2 = two;
    Redraw();
}

void CKZVListCtrl::SetTextMask(bool on)
{
    m_bTextMask = on;
    Redraw();
}

// Each colour byte v becomes the distance between 220 and v: 255 gives 35, 0 gives 220. The
// results stay within 0 to 220, so no byte spills into its neighbour.
ColorRef CKZVListCtrl::InvertColor(ColorRef c)
{
    auto inv = [](int v) { return static_cast<ColorRef>(std::abs(220 - v)); };
    return inv(c & 0xFF) | (inv((c >> 8) & 0xFF) << 8) | (inv((c >> 16) & 0xFF) << 16);
}

// The colour of the cell wins over that of its row, and that over the column's; without an entry
// the pattern decides. When both patterns are on, the alternating rows replace the checkerboard.
// With the default colours row 0 gets 0xFFECCC and row 1 white.
ColorRef CKZVListCtrl::CellBackground(int row, int column) const
{
    const wxColour own = GetBackgroundColour();
    ColorRef back = static_cast<ColorRef>(own.Red() | (own.Green() << 8) | (own.Blue() << 16));
    if (m_bGrid) back = (row + column) % 2 == 0 ? m_crGridA : m_crGridB;
    if (m_bAltRows) back = row % 2 == 0 ? m_crAlt2 : m_crAlt1;
    int i = findDetails(row, CellColor, column);
    if (i >= 0) return m_cellColors[static_cast<size_t>(i)].color;
    i = findDetails(row, RowColor);
    if (i >= 0) return m_rowColors[static_cast<size_t>(i)].color;
    i = findDetails(column, ColColor);
    if (i >= 0) return m_colColors[static_cast<size_t>(i)].color;
    return back;
}

ColorRef CKZVListCtrl::CellText(int row, int column) const
{
    // The mask derives the text colour from the background actually painted and passes over the
    // cell's own text colour. Without mask or entry the text is black, which is 0.
    if (m_bTextMask) return InvertColor(CellBackground(row, column));
    const int i = findDetails(row, CellTextColor, column);
    return i >= 0 ? m_cellTextColors[static_cast<size_t>(i)].color : 0;
}

wxString CKZVListCtrl::OnGetItemText(long item, long column) const
{
    return GetCellText(static_cast<int>(item), static_cast<int>(column));
}

// The result points to the one m_attr of the list, which the next call overwrites; copy it if it
// has to last.
wxItemAttr* CKZVListCtrl::OnGetItemColumnAttr(long item, long column) const
{
    m_attr.SetBackgroundColour(ToWxColour(CellBackground(static_cast<int>(item), static_cast<int>(column))));
    m_attr.SetTextColour(ToWxColour(CellText(static_cast<int>(item), static_cast<int>(column))));
    return &m_attr;
}

// With colours on rows 2 and 5, an insertion at row 3 leaves the first and moves the second to row
// 6. Column colours belong to no row and stay out of the loop.
void CKZVListCtrl::OnInsertitem(int row)
{
    for (auto* list : {&m_rowColors, &m_cellColors, &m_cellTextColors})
        for (ColorEntry& e : *list)
            if (e.row >= row) ++e.row;
}

void CKZVListCtrl::OnDeleteitem(int row)
{
    for (auto* list : {&m_rowColors, &m_cellColors, &m_cellTextColors}) {
        // Erasing has to come first. When row 3 is deleted, the entries of row 4 move to 3, and a
        // later erase would remove them as well.
        std::erase_if(*list, [row](const ColorEntry& e) { return e.row == row; });
        for (ColorEntry& e : *list)
            if (e.row > row) --e.row;
    }
}

void CKZVListCtrl::OnDeleteallitems()
{
    m_rowColors.clear();
    m_colColors.clear();
    m_cellColors.clear();
    m_cellTextColors.clear();
}

int CKZVListCtrl::HitTestEx(const wxPoint& point, int* column) const
{
    if (column) *column = 0;
    if (!InReportView()) {
        int flags = 0;
        return static_cast<int>(HitTest(point, flags));
    }
    const int top = static_cast<int>(GetTopItem());
    // Goes one row past a full page, so that a partly visible row at the bottom can be hit, but
    // not past the last row.
    const int last = std::min(top + GetCountPerPage(), GetRowCount() - 1);
    for (int row = top; row <= last; ++row) {
        wxRect bounds;
        if (!GetItemRect(row, bounds)) continue;
        if (point.y < bounds.y || point.y >= bounds.y + bounds.height) continue;
        int left = bounds.x;
        for (int c = 0; c < GetColumnCount(); ++c) {
            const int width = GetColumnWidth(c);
            // A pixel on the border of two columns counts for the left one, as that is tried
            // first. A point right of the last column hits nothing.
            if (point.x >= left && point.x <= left + width) {
                if (column) *column = c;
                return row;
            }
            left += width;
        }
    }
    return -1;
}

// Returns null for a row or column out of range and for a column narrower than 5 pixels. The row
// is scrolled into view first, because its rectangle is needed to place the edit. The edit belongs
// to the row window and destroys itself when it ends, so callers must not delete it.
CInPlaceEdit* CKZVListCtrl::EditSubLabel(int row, int column)
{
    if (row < 0 || row >= GetRowCount()) return nullptr;
    EnsureVisible(row);
    if (column < 0 || column >= GetColumnCount() || GetColumnWidth(column) < 5) return nullptr;
    int offset = 0;
    for (int c = 0; c < column; ++c) offset += GetColumnWidth(c);
    wxRect bounds;
    if (!GetItemRect(row, bounds)) return nullptr;
    const wxSize client = ItemsWindow()->GetClientSize();
    // A cell starting outside the window is scrolled to its left edge. If the row starts at 0, the
    // offset is 500 and the client width 400, the list scrolls by 500 and bounds.x becomes -500,
    // which puts the edit at 4.
    if (bounds.x + offset < 0 || bounds.x + offset > client.x) {
        ScrollList(bounds.x + offset, 0);
        bounds.x -= bounds.x + offset;
    }
    wxListItem info;
    info.SetMask(wxLIST_MASK_FORMAT);
    GetColumn(column, info);
    long align = wxTE_LEFT;
    if (info.GetAlign() == wxLIST_FORMAT_RIGHT) align = wxTE_RIGHT;
    if (info.GetAlign() == wxLIST_FORMAT_CENTRE) align = wxTE_CENTRE;
    const int left = bounds.x + offset + 4;
    // For a cell starting at 100 and 80 wide, the edit runs from 104 to 181, or to the window's
    // edge if that comes first. The width is kept at 1 or more.
    const int right = std::min(left + GetColumnWidth(column) - 3, client.x);
    const wxRect rect(left, bounds.y, std::max(right - left, 1), bounds.height);
    return new CInPlaceEdit(this, ItemsWindow(), rect, align | wxBORDER_SIMPLE, row, column, GetCellText(row, column));
}

void CKZVListCtrl::OnEndLabelEdit(int row, int column, const wxString* text)
{
    if (text) SetCellText(row, column, text->ToStdWstring());
}

void CKZVListCtrl::OnLeftDown(wxMouseEvent& event)
{
    event.Skip();
    int column = 0;
    const int row = HitTestEx(event.GetPosition(), &column);
    if (row < 0) return;
    const bool focused = GetItemState(row, wxLIST_STATE_FOCUSED) != 0;
    // The first click on a row selects it; a further click, in a column other than the first,
    // edits the cell.
    if (!focused || column == 0) {
        SetCurSel(row);
        return;
    }
    // Opened after the click has been fully handled, since the toolkit's own handling may take the
    // focus, and losing it would end the edit at once.
    if (HasFlag(wxLC_EDIT_LABELS)) CallAfter([this, row, column] { EditSubLabel(row, column); });
}

// Compares as text, in ascending order, so "10" comes before "9". Missing cells count as empty and
// go first, and rows with equal texts keep their order.
void CKZVListCtrl::SortByColumn(int column)
{
    std::stable_sort(m_rows.begin(), m_rows.end(), [column](const auto& a, const auto& b) {
        const wxString& x = static_cast<size_t>(column) < a.size() ? a[static_cast<size_t>(column)] : wxString();
        const wxString& y = static_cast<size_t>(column) < b.size() ? b[static_cast<size_t>(column)] : wxString();
        return x.ToStdWstring() < y.ToStdWstring();
    });
    Redraw();
}

void CKZVListCtrl::DropFiles(const wxArrayString& files)
{
    for (const wxString& f : files) AddString(f.ToStdWstring(), L"-");
}

void CKZVListCtrl::Redraw()
{
    // Without items the last index would be -1, so the row refresh is left out.
    if (GetItemCount() > 0) RefreshItems(0, GetItemCount() - 1);
    Refresh();
}

} // namespace KZVLib
