/*
 * Shows the rows and blocks of a PhasePlanTracks on a scrolling canvas and turns mouse actions
 * into calls on it. Painting and hit testing both work from Layout(), so what is drawn and what is
 * hit agree. A press selects a DragKind and notes the starting values, motion changes only the
 * control's own members, which OnPaint shows as a preview, and EndDrag writes the result to
 * m_tracks on release. Ticks and selection take effect at the press itself. Row names are edited
 * in a text control laid over the row, which EndNameEdit stores and removes.
 */
#include "zeichna/propui/ui/PhaseTrackControl.h"

#include "platform/ui/DrawingSurface.h"
#include "zeichna/propui/ui/PhasePlanCursors.h"

#include <wx/dcclient.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace Zeichna {

// The tracks are held by reference and must outlive the control.
PhaseTrackControl::PhaseTrackControl(wxWindow* parent, PhasePlanTracks& tracks)
    : wxScrolledCanvas(parent, kId, wxDefaultPosition, wxSize(600, 240),
                       wxVSCROLL | wxTAB_TRAVERSAL | wxCLIP_CHILDREN | wxCLIP_SIBLINGS | wxWANTS_CHARS),
      m_tracks(tracks)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The time line stays on top: every scroll repaints the whole window.
    EnableScrolling(false, false);
    SetScrollRate(0, PhaseTrackLayout::kRowHeight);
    Bind(wxEVT_PAINT, &PhaseTrackControl::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &PhaseTrackControl::OnLeftDown, this);
    Bind(wxEVT_MOTION, &PhaseTrackControl::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &PhaseTrackControl::OnLeftUp, this);
    Bind(wxEVT_LEFT_DCLICK, &PhaseTrackControl::OnLeftDouble, this);
    Bind(wxEVT_RIGHT_DOWN, &PhaseTrackControl::OnRightDown, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &PhaseTrackControl::OnCaptureLost, this);
    for (auto type :
         {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
          wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, &PhaseTrackControl::OnScroll, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        Refresh(false);
        e.Skip();
    });
    Populate();
}

// A snapshot built afresh on each call from the client size, scroll position, visible time range
// and column widths. Do not keep one across a scroll, a resize or a change of view, or hits will
// miss what is on screen.
PhaseTrackLayout PhaseTrackControl::Layout() const
{
    PhaseTrackLayout layout;
    const wxSize size = GetClientSize();
    layout.m_nWidth = size.x;
    layout.m_nHeight = size.y;
    int x = 0, y = 0;
    GetViewStart(&x, &y);
    layout.m_nScrollY = y * PhaseTrackLayout::kRowHeight;
    layout.m_nViewStart = m_tracks.ViewStart();
    layout.m_nViewEnd = m_tracks.ViewEnd();
    layout.m_nCheckWidth = m_nCheckWidth;
    layout.m_nNameWidth = m_nNameWidth;
    return layout;
}

void PhaseTrackControl::Populate()
{
    // The scroll range follows the row count only here, so call Populate after rows are added or
    // removed; a plain Refresh leaves the old range.
    SetVirtualSize(-1, PhaseTrackLayout::ContentHeight(m_tracks.Rows().size()));
    Refresh(false);
}

void PhaseTrackControl::RedrawNow()
{
    // Refresh only marks the window as dirty; Update makes the paint happen before this returns.
    Refresh(false);
    Update();
}

void PhaseTrackControl::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const PhaseTrackLayout layout = Layout();
    m_buffer.Resize(std::max(1, layout.m_nWidth), std::max(1, layout.m_nHeight));
    if (CDC* device = m_buffer.Acquire()) {
        // While a block is dragged the tracks still hold its old place, so the painter is handed
        // m_drag to show the new one. The drop row is passed only for a row drag; -1 means no drop
        // mark.
        const bool blockDrag = m_dragKind == DragKind::Move || m_dragKind == DragKind::Stretch;
        PaintPhaseTracks(*device, m_tracks, layout, blockDrag ? &m_drag : nullptr,
                         m_dragKind == DragKind::Row ? m_nDropRow : -1);
        m_buffer.MarkShown();
    }
    if (const gdi::Bitmap* pixels = m_buffer.GetPixels()) ui::DrawPixels(dc, *pixels);
}

void PhaseTrackControl::OnScroll(wxScrollWinEvent& event)
{
    event.Skip();
    CallAfter([this] { Refresh(false); });
}

void PhaseTrackControl::OnLeftDown(wxMouseEvent& event)
{
    // Stores an open name edit before the hit test, so that the press acts on up-to-date rows.
    EndNameEdit(true);
    SetFocus();
    const PhaseTrackLayout layout = Layout();
    const POINT pt{event.GetX(), event.GetY()};
    const PhaseTrackHit hit = HitPhaseTrack(m_tracks, layout, pt);
    switch (hit.m_kind) {
    case PhaseTrackHitKind::ColumnEdge:
        m_dragKind = DragKind::Column;
        m_nDragColumn = hit.m_nColumn;
        m_nPressX = pt.x;
        // The width at the press is kept because OnMotion computes each new width from it and the
        // total mouse travel, not from the previous step.
        m_nPressWidth = ColumnWidth(hit.m_nColumn);
        if (!HasCapture()) CaptureMouse();
        break;
    case PhaseTrackHitKind::Name:
        // A row is dragged by its name; a press without a move does nothing.
        m_dragKind = DragKind::Row;
        m_nDragRow = hit.m_nRow;
        // Stays -1 until the mouse has really moved, which is how EndDrag tells a plain click from
        // a drop.
        m_nDropRow = -1;
        m_nPressY = pt.y;
        if (!HasCapture()) CaptureMouse();
        break;
    case PhaseTrackHitKind::Check: m_tracks.TickRow(size_t(hit.m_nRow)); break;
    case PhaseTrackHitKind::Track: m_tracks.ClearSelection(); break;
    case PhaseTrackHitKind::Block:
    case PhaseTrackHitKind::BlockEdge: {
        const auto row = size_t(hit.m_nRow), index = size_t(hit.m_nBlock);
        const PhaseTrackBlock& block = m_tracks.Rows()[row].m_Blocks[index];
        // Without Ctrl, a press on a block that is already selected leaves the selection as it is.
        if (event.ControlDown())
            m_tracks.SelectBlock(row, index, !block.m_bSelected);
        else if (!block.m_bSelected)
            m_tracks.SelectBlock(row, index, false);
        // A locked block, or any block in a locked row, can be selected but not dragged, so this
        // check follows the selection.
        if (block.m_bLocked || m_tracks.Rows()[row].m_bLocked) break;
        m_dragKind = hit.m_kind == PhaseTrackHitKind::Block ? DragKind::Move : DragKind::Stretch;
        // A working copy of the block's place and length; motion changes this copy, and the block
        // itself changes only in EndDrag.
        m_drag = {hit.m_nRow, hit.m_nBlock, block.m_nPosition, block.m_nLength};
        m_nDropTrack = hit.m_nRow;
        m_nPressTenths = hit.m_nTenths;
        m_nPressPosition = block.m_nPosition;
        if (!HasCapture()) CaptureMouse();
        break;
    }
    default: break;
    }
    Refresh(false);
}

void PhaseTrackControl::OnMotion(wxMouseEvent& event)
{
    const PhaseTrackLayout layout = Layout();
    const POINT pt{event.GetX(), event.GetY()};
    if (m_dragKind == DragKind::None) {
        const PhaseTrackHit hit = HitPhaseTrack(m_tracks, layout, pt);
        if (hit.m_kind == PhaseTrackHitKind::Block || hit.m_kind == PhaseTrackHitKind::BlockEdge)
            SetToolTip(BlockTooltip(m_tracks.Rows()[size_t(hit.m_nRow)].m_Blocks[size_t(hit.m_nBlock)]));
        else
            UnsetToolTip();
        SetCursor(hit.m_kind == PhaseTrackHitKind::ColumnEdge ? wxCursor(wxCURSOR_SIZEWE) : wxNullCursor);
        return;
    }
    if (m_dragKind == DragKind::Column) {
        PhaseTrackLayout resized = layout;
        // A column 120 wide, pressed at x = 150 and now at 170, asks for 140. SetColumnWidth has
        // the last word, so the widths are read back from the layout.
        resized.SetColumnWidth(m_nDragColumn, m_nPressWidth + (pt.x - m_nPressX));
        m_nCheckWidth = resized.m_nCheckWidth;
        m_nNameWidth = resized.m_nNameWidth;
        Refresh(false);
        return;
    }
    if (m_dragKind == DragKind::Row) {
        // Moves under three pixels are taken as an unsteady click. Once a drop row is set the
        // threshold no longer applies, so the row can be brought back near its start.
        if (m_nDropRow < 0 && std::abs(pt.y - m_nPressY) < 3) return;
        const bool inRows = pt.y >= PhaseTrackLayout::kHeaderHeight && pt.y < layout.m_nHeight;
        m_nDropRow = inRows ? PhaseRowDropIndex(layout, pt.y, m_tracks.Rows().size()) : -1;
        SetCursor(LoadPhasePlanCursor(inRows ? kRowDropCursor : kRowNoDropCursor));
        Refresh(false);
        return;
    }
    if (m_dragKind == DragKind::Move) {
        const int row = layout.RowAtY(pt.y, m_tracks.Rows().size());
        // Outside the rows the last track reached is kept, so the block still has a target when
        // the mouse strays.
        if (row >= 0) m_nDropTrack = row;
    }
    const int t = layout.TenthsAtX(pt.x);
    if (m_dragKind == DragKind::Move) {
        // The travel since the press is added to the old start, which keeps the grabbed point
        // under the mouse: a block at 100 grabbed at 130 starts at 125 when the mouse reaches 155.
        int start = m_nPressPosition + (t - m_nPressTenths);
        const int snappedStart = SnapPhaseTime(m_tracks, layout, m_drag, start);
        const int snappedEnd = SnapPhaseTime(m_tracks, layout, m_drag, start + m_drag.m_nLength);
        // The start edge wins if both edges snap. Otherwise a snapped end pulls the block along
        // with its length unchanged: start 98 and length 50 with the end snapping from 148 to 150
        // gives start 100.
        if (snappedStart != start)
            start = snappedStart;
        else if (snappedEnd != start + m_drag.m_nLength)
            start = snappedEnd - m_drag.m_nLength;
        m_drag.m_nPosition = start;
    } else {
        // Stretching moves only the end. The length is clamped after snapping, so a snap point
        // cannot push it out of its limits; dragging left of the start gives the minimum length.
        const int end = SnapPhaseTime(m_tracks, layout, m_drag, t);
        m_drag.m_nLength = std::clamp(end - m_drag.m_nPosition, kBlockMinLength, kBlockMaxLength);
    }
    Refresh(false);
}

void PhaseTrackControl::EndDrag(bool apply)
{
    const DragKind kind = m_dragKind;
    // Cleared before the tracks are changed, so a repaint caused by that change shows no drag
    // preview.
    m_dragKind = DragKind::None;
    if (HasCapture()) ReleaseMouse();
    SetCursor(wxNullCursor);
    // A column drag has nothing left to apply, since OnMotion has already stored the widths.
    if (!apply || kind == DragKind::None || kind == DragKind::Column) return;
    if (kind == DragKind::Row) {
        if (m_nDropRow < 0) return;
        // The place is counted with the row still in it.
        const int to = m_nDropRow > m_nDragRow ? m_nDropRow - 1 : m_nDropRow;
        // Taking the row out shifts the later places up by one: row 2 dropped at place 5 goes to
        // index 4, while row 5 dropped at place 2 goes to index 2.
        m_tracks.MoveRow(size_t(m_nDragRow), size_t(to));
        m_nDropRow = -1;
        return;
    }
    // A press and release without motion gets here too, with the position, length and track noted
    // at the press.
    const auto row = size_t(m_drag.m_nRow), block = size_t(m_drag.m_nBlock);
    if (kind == DragKind::Move) {
        if (m_nDropTrack >= 0 && size_t(m_nDropTrack) < m_tracks.Rows().size())
            m_tracks.MoveBlockToRow(row, block, size_t(m_nDropTrack), m_drag.m_nPosition);
    } else {
        m_tracks.ResizeBlock(row, block, m_drag.m_nLength);
    }
}

void PhaseTrackControl::OnLeftUp(wxMouseEvent&)
{
    // Does nothing to the tracks when no drag is under way, as after a tick or a click on an empty
    // track.
    EndDrag(true);
    Refresh(false);
}

void PhaseTrackControl::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // Another window took the mouse: the drag is given up, as with Escape.
    m_dragKind = DragKind::None;
    // The capture is already gone, so there is no ReleaseMouse here. A block or row drag leaves
    // the tracks untouched, but a column keeps the width it had reached.
    m_nDropRow = -1;
    SetCursor(wxNullCursor);
    Refresh(false);
}

void PhaseTrackControl::OnLeftDouble(wxMouseEvent& event)
{
    const PhaseTrackHit hit = HitPhaseTrack(m_tracks, Layout(), POINT{event.GetX(), event.GetY()});
    if (hit.m_kind == PhaseTrackHitKind::Name) {
        EditName(hit.m_nRow);
        return;
    }
    if (m_onDoubleClick) m_onDoubleClick(hit);
}

void PhaseTrackControl::OnRightDown(wxMouseEvent& event)
{
    EndNameEdit(true);
    // The drag is dropped and the mouse released before a menu callback runs, so a menu can
    // receive the mouse.
    EndDrag(false);
    const POINT pt{event.GetX(), event.GetY()};
    const PhaseTrackHit hit = HitPhaseTrack(m_tracks, Layout(), pt);
    if (hit.m_kind == PhaseTrackHitKind::Header || hit.m_kind == PhaseTrackHitKind::Marker) {
        if (m_onHeaderMenu) m_onHeaderMenu(hit, pt);
    } else if (hit.m_kind == PhaseTrackHitKind::Track || hit.m_kind == PhaseTrackHitKind::Block ||
               hit.m_kind == PhaseTrackHitKind::BlockEdge) {
        if (m_onTrackMenu) m_onTrackMenu(hit, pt);
    }
}

void PhaseTrackControl::EditName(int row)
{
    EndNameEdit(true);
    // Checked after the previous edit has ended, because storing that name goes through the
    // tracks.
    if (row < 0 || size_t(row) >= m_tracks.Rows().size()) return;
    const PhaseTrackLayout layout = Layout();
    const int32_t top = layout.RowTop(size_t(row));
    m_nNameRow = row;
    m_pNameEdit = new wxTextCtrl(this, wxID_ANY, m_tracks.Rows()[size_t(row)].m_strName, wxPoint(m_nCheckWidth, top),
                                 wxSize(m_nNameWidth, PhaseTrackLayout::kRowHeight), wxTE_PROCESS_ENTER);
    // Enter and Escape end the edit before the dialog sees them as OK or Cancel.
    auto keys = [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER)
            CallAfter([this] { EndNameEdit(true); });
        else if (e.GetKeyCode() == WXK_ESCAPE)
            CallAfter([this] { EndNameEdit(false); });
        else
            e.Skip();
    };
    m_pNameEdit->Bind(wxEVT_CHAR_HOOK, keys);
    m_pNameEdit->Bind(wxEVT_KEY_DOWN, keys);
    // A key hook the dialog gets first must not close it either.
    wxGetTopLevelParent(this)->Bind(wxEVT_CHAR_HOOK, &PhaseTrackControl::OnTopCharHook, this);
    m_pNameEdit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        // The text control needs the focus event itself, hence Skip. Losing the focus stores the
        // name as Enter does, queued because the control cannot be destroyed inside its own
        // handler.
        e.Skip();
        CallAfter([this] { EndNameEdit(true); });
    });
    m_pNameEdit->SetFocus();
    m_pNameEdit->SelectAll();
}

void PhaseTrackControl::OnTopCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // Only Enter and Escape from the name editor are held back; other keys in the dialog pass on
    // unchanged.
    if (!m_pNameEdit || event.GetEventObject() != m_pNameEdit ||
        (key != WXK_RETURN && key != WXK_NUMPAD_ENTER && key != WXK_ESCAPE)) {
        event.Skip();
        return;
    }
    const bool keep = key != WXK_ESCAPE;
    CallAfter([this, keep] { EndNameEdit(keep); });
}

void PhaseTrackControl::EndNameEdit(bool keep)
{
    // More than one handler may queue this for the same edit; the first call clears m_pNameEdit
    // and a repeat stops here.
    if (!m_pNameEdit) return;
    wxTextCtrl* edit = m_pNameEdit;
    m_pNameEdit = nullptr;
    wxGetTopLevelParent(this)->Unbind(wxEVT_CHAR_HOOK, &PhaseTrackControl::OnTopCharHook, this);
    // The row is checked again, as the rows may have changed while the editor was open. The text
    // is read before Destroy.
    if (keep && m_nNameRow >= 0 && size_t(m_nNameRow) < m_tracks.Rows().size())
        m_tracks.SetRowName(size_t(m_nNameRow), edit->GetValue().ToStdWstring());
    m_nNameRow = -1;
    edit->Destroy();
    Refresh(false);
}

} // namespace Zeichna
