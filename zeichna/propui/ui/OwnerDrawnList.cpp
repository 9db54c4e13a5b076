/*
 * Paints and drives a report list whose contents belong to the owner: the class keeps the columns,
 * a row count and the current row, and reaches the rest through callbacks. Scrolling moves by
 * whole rows, and CellRect and HitTest use the same scroll offset, so painting, clicks and the
 * label editor agree on where a row is. Clicks and keys are offered to the owner before they move
 * the current row, which they do through SetCurrentRow. A press or a new label edit first ends an
 * open edit, because the owner's answer to it may change the rows.
 */
#include "zeichna/propui/ui/OwnerDrawnList.h"

#include "platform/gdi/DC.h"
#include "platform/ui/DrawingSurface.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace Zeichna {

namespace {

gdi::COLORREF Colour(wxSystemColour which)
{
    const wxColour c = wxSystemSettings::GetColour(which);
    return gdi::RGB(c.Red(), c.Green(), c.Blue());
}

} // namespace

OwnerDrawnList::OwnerDrawnList(wxWindow* parent, int id, const wxSize& size)
    : wxScrolledCanvas(parent, id, wxDefaultPosition, size, wxVSCROLL | wxWANTS_CHARS | wxBORDER_SUNKEN)
{
    // wxWidgets then leaves the background alone, so OnPaint has to cover the whole client area;
    // it does so from the back buffer, without flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The heading stays on top: scrolling repaints the whole window.
    EnableScrolling(false, false);
    // One scroll unit is one row, and there is no horizontal scrolling. ScrollY and TopRow rely on
    // this: a view start of 3 means 54 pixels, which puts row 3 right under the heading.
    SetScrollRate(0, kRowHeight);
    Bind(wxEVT_PAINT, &OwnerDrawnList::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &OwnerDrawnList::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &OwnerDrawnList::OnLeftUp, this);
    Bind(wxEVT_KEY_DOWN, &OwnerDrawnList::OnKeyDown, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        Refresh(false);
        e.Skip();
    });
    // The scrolled window takes its new position while handling the skipped event, so the repaint
    // is queued behind it; OnPaint then reads the new TopRow.
    Bind(wxEVT_SCROLLWIN_THUMBTRACK, [this](wxScrollWinEvent& e) {
        e.Skip();
        CallAfter([this] { Refresh(false); });
    });
    for (auto type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
                      wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, [this](wxScrollWinEvent& e) {
            e.Skip();
            CallAfter([this] { Refresh(false); });
        });
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        Refresh(false);
        e.Skip();
    });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        Refresh(false);
        e.Skip();
    });
}

void OwnerDrawnList::SetColumns(std::vector<Column> columns)
{
    m_columns = std::move(columns);
    Refresh(false);
}

int OwnerDrawnList::ScrollY() const
{
    int x = 0, y = 0;
    GetViewStart(&x, &y);
    return y * kRowHeight;
}

int OwnerDrawnList::TopRow() const
{
    return ScrollY() / kRowHeight;
}

RECT OwnerDrawnList::CellRect(int row, int column) const
{
    // With row 2 on top, row 5 starts at 20 + 90 - 36 = 74 and ends at 92. Rows above the view get
    // a top smaller than the heading's height.
    const int top = kHeaderHeight + row * kRowHeight - ScrollY();
    int left = 0;
    for (int c = 0; c < column && size_t(c) < m_columns.size(); ++c) left += m_columns[size_t(c)].width;
    int right = left;
    if (column < 0) {
        for (const Column& c : m_columns) right += c.width;
    } else if (size_t(column) < m_columns.size()) {
        right = left + m_columns[size_t(column)].width;
    }
    return RECT{left, top, right, top + kRowHeight};
}

int OwnerDrawnList::HitTest(POINT pt, int* column) const
{
    if (column) *column = -1;
    if (pt.y < kHeaderHeight || pt.x < 0) return -1;
    // The inverse of CellRect: with row 2 on top, y = 80 gives (80 - 20 + 36) / 18 = 5. The
    // heading was ruled out above, so the dividend cannot be negative.
    const int row = (pt.y - kHeaderHeight + ScrollY()) / kRowHeight;
    if (row < 0 || row >= m_nRows) return -1;
    int left = 0;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        if (pt.x < left + m_columns[c].width) {
            if (column) *column = int(c);
            return row;
        }
        left += m_columns[c].width;
    }
    // Right of the last column the row still counts as hit, while *column stays -1.
    return row;
}

void OwnerDrawnList::SetRowCount(int rows)
{
    m_nRows = std::max(0, rows);
    SetVirtualSize(-1, kHeaderHeight + m_nRows * kRowHeight);
    // A current row beyond the new end is dropped without a call to CurrentRowChanged; a caller
    // that needs the notice must go through SetCurrentRow.
    if (m_nCurrent >= m_nRows) m_nCurrent = -1;
    Refresh(false);
}

void OwnerDrawnList::SetCurrentRow(int row)
{
    // An out-of-range row clears the selection instead of failing. m_nCurrent is set before the
    // hook runs, so an owner asking GetCurrentRow from there gets the new row, and the hook stays
    // quiet when the row is unchanged.
    if (row < -1 || row >= m_nRows) row = -1;
    const int old = m_nCurrent;
    m_nCurrent = row;
    if (row >= 0) EnsureVisible(row);
    Refresh(false);
    if (old != row) CurrentRowChanged(old, row);
}

void OwnerDrawnList::EnsureVisible(int row)
{
    // Counts only rows that fit whole. A client height of 200 holds (200 - 20) / 18 = 10 rows, so
    // with row 0 on top, asking for row 15 scrolls to 6 and shows rows 6 to 15.
    const int visible = std::max(1, (GetClientSize().y - kHeaderHeight) / kRowHeight);
    const int top = TopRow();
    if (row < top)
        Scroll(0, row);
    else if (row >= top + visible)
        Scroll(0, row - visible + 1);
}

void OwnerDrawnList::OnPaint(wxPaintEvent&)
{
    // The paint DC must exist even if no buffer can be had below: creating it is what marks the
    // window area as painted.
    wxPaintDC window(this);
    const wxSize size = GetClientSize();
    m_buffer.Resize(std::max(1, size.x), std::max(1, size.y));
    CDC* dc = m_buffer.Acquire();
    if (!dc) return;
    const gdi::COLORREF face = Colour(wxSYS_COLOUR_BTNFACE);
    const gdi::COLORREF windowColour = Colour(wxSYS_COLOUR_WINDOW);
    const gdi::COLORREF text = Colour(wxSYS_COLOUR_WINDOWTEXT);
    dc->FillSolidRect(RECT{0, 0, size.x, size.y}, windowColour);
    const bool focused = HasFocus();
    for (int row = TopRow(); row < m_nRows; ++row) {
        const RECT r = CellRect(row, -1);
        if (r.top >= size.y) break;
        const bool selected = row == m_nCurrent;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const RECT cell = CellRect(row, int(c));
            dc->FillSolidRect(cell, windowColour);
            dc->SetTextColor(text);
            dc->SetBkColor(windowColour);
            if (m_drawCell) m_drawCell(*dc, row, int(c), cell, selected, focused);
        }
    }
    // The heading goes on after the rows, so it covers anything a cell painter draws above its
    // cell.
    dc->FillSolidRect(RECT{0, 0, size.x, kHeaderHeight}, face);
    dc->SetBkMode(gdi::TRANSPARENT);
    dc->SetTextColor(text);
    int left = 0;
    for (const Column& c : m_columns) {
        RECT cell{left + 4, 0, left + c.width - 2, kHeaderHeight};
        dc->DrawTextW(c.heading, &cell, gdi::DT_LEFT | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX);
        left += c.width;
        dc->MoveTo(left - 1, 2);
        dc->LineTo(left - 1, kHeaderHeight - 2);
    }
    m_buffer.MarkShown();
    if (const gdi::Bitmap* pixels = m_buffer.GetPixels()) ui::DrawPixels(window, *pixels);
}

void OwnerDrawnList::OnLeftDown(wxMouseEvent& event)
{
    // Ending the edit comes before the hit test, since the owner's callback may change the rows.
    // The event is not skipped, hence the explicit SetFocus.
    EndLabelEdit(true);
    SetFocus();
    int column = -1;
    const int row = HitTest(POINT{event.GetX(), event.GetY()}, &column);
    if (row < 0) return;
    if (m_onLeftDown && m_onLeftDown(row, column)) return;
    SetCurrentRow(row);
}

void OwnerDrawnList::OnLeftUp(wxMouseEvent& event)
{
    int column = -1;
    const int row = HitTest(POINT{event.GetX(), event.GetY()}, &column);
    if (row >= 0 && m_onLeftUp) m_onLeftUp(row, column);
}

void OwnerDrawnList::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (m_onKey && m_onKey(key)) return;
    // With no current row (-1), Down selects row 0 and Up does nothing. Keys not used here are
    // skipped so that others can handle them.
    if (key == WXK_UP && m_nCurrent > 0)
        SetCurrentRow(m_nCurrent - 1);
    else if (key == WXK_DOWN && m_nCurrent + 1 < m_nRows)
        SetCurrentRow(m_nCurrent + 1);
    else
        event.Skip();
}

bool OwnerDrawnList::EditLabel(int row)
{
    EndLabelEdit(true);
    if (row < 0 || row >= m_nRows) return false;
    if (m_onBeginLabelEdit && !m_onBeginLabelEdit(row)) return false;
    // Must come before CellRect, because scrolling moves the cell the editor is laid over.
    EnsureVisible(row);
    const RECT cell = CellRect(row, 0);
    m_nEditRow = row;
    m_pEdit = new wxTextCtrl(this, wxID_ANY, m_labelOf ? m_labelOf(row) : std::wstring(), wxPoint(cell.left, cell.top),
                             wxSize(cell.right - cell.left, cell.bottom - cell.top), wxTE_PROCESS_ENTER);
    // Enter and Escape end the edit before the dialog sees them as OK or Cancel.
    auto keys = [this](wxKeyEvent& e) {
        // Ending the edit destroys the control whose event is being handled, so it is queued until
        // the handler has returned.
        if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER)
            CallAfter([this] { EndLabelEdit(true); });
        else if (e.GetKeyCode() == WXK_ESCAPE)
            CallAfter([this] { EndLabelEdit(false); });
        else
            e.Skip();
    };
    m_pEdit->Bind(wxEVT_CHAR_HOOK, keys);
    m_pEdit->Bind(wxEVT_KEY_DOWN, keys);
    // A key hook the dialog gets first must not close it either.
    wxGetTopLevelParent(this)->Bind(wxEVT_CHAR_HOOK, &OwnerDrawnList::OnTopCharHook, this);
    m_pEdit->SetFocus();
    m_pEdit->SelectAll();
    return true;
}

void OwnerDrawnList::OnTopCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (!m_pEdit || event.GetEventObject() != m_pEdit ||
        (key != WXK_RETURN && key != WXK_NUMPAD_ENTER && key != WXK_ESCAPE)) {
        event.Skip();
        return;
    }
    const bool keep = key != WXK_ESCAPE;
    CallAfter([this, keep] { EndLabelEdit(keep); });
}

void OwnerDrawnList::EndLabelEdit(bool keep)
{
    // Safe to call without an open edit. The pointer is cleared before the callback and the focus
    // change, so a repeated or nested call stops here; the text is copied before the control is
    // destroyed.
    if (!m_pEdit) return;
    wxTextCtrl* edit = m_pEdit;
    m_pEdit = nullptr;
    const int row = m_nEditRow;
    m_nEditRow = -1;
    const std::wstring text = edit->GetValue().ToStdWstring();
    wxGetTopLevelParent(this)->Unbind(wxEVT_CHAR_HOOK, &OwnerDrawnList::OnTopCharHook, this);
    edit->Destroy();
    if (m_onEndLabelEdit) m_onEndLabelEdit(row, keep ? &text : nullptr);
    SetFocus();
    Refresh(false);
}

} // namespace Zeichna
