#pragma once
// The phase-plan editor's track control: a scrolled window that paints its
// model on the library's device and turns the mouse into the model's edits.
// What a click asks for beyond the rows (menus, property dialogs) goes to
// the owner through the handlers below.
#include "platform/gdi/Surface.h"
#include "zeichna/propui/PhaseTrackView.h"

#include <wx/scrolwin.h>

#include <functional>

class wxTextCtrl;

namespace Zeichna {

class PhaseTrackControl : public wxScrolledCanvas {
public:
    static constexpr int kId = 1192;

    PhaseTrackControl(wxWindow* parent, PhasePlanTracks& tracks);

    // A right click in a track (hit on a row) or the time line, at a window point.
    std::function<void(const PhaseTrackHit&, POINT)> m_onTrackMenu;
    std::function<void(const PhaseTrackHit&, POINT)> m_onHeaderMenu;
    std::function<void(const PhaseTrackHit&)> m_onDoubleClick;

    // The model changed from outside: sizes and picture follow.
    void Populate();
    void RedrawNow();
    PhaseTrackLayout Layout() const;
    int32_t ColumnWidth(int column) const { return column == 0 ? m_nCheckWidth : m_nNameWidth; }
    const gdi::BackBuffer& Buffer() const { return m_buffer; }
    // The name editor of a row, while one is open.
    wxTextCtrl* GetNameEditor() const { return m_pNameEdit; }
    void EditName(int row);

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeftDouble(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void EndNameEdit(bool keep);
    void OnTopCharHook(wxKeyEvent& event);
    void EndDrag(bool apply);

    PhasePlanTracks& m_tracks;
    gdi::BackBuffer m_buffer;
    enum class DragKind { None, Move, Stretch, Column, Row } m_dragKind = DragKind::None;
    PhaseTrackDrag m_drag;
    // The resizable columns' widths and, while a header edge or a row is
    // dragged, the column or row and where the press began.
    int32_t m_nCheckWidth = PhaseTrackLayout::kMinCheckWidth;
    int32_t m_nNameWidth = PhaseTrackLayout::kMinNameWidth;
    int m_nDragColumn = -1;
    int32_t m_nPressX = 0;
    int32_t m_nPressY = 0;
    int32_t m_nPressWidth = 0;
    int m_nDragRow = -1;
    int m_nDropRow = -1;
    // The block's row is followed by the pointer, so a block can change track.
    int m_nDropTrack = -1;
    int m_nPressTenths = 0;
    int m_nPressPosition = 0;
    wxTextCtrl* m_pNameEdit = nullptr;
    int m_nNameRow = -1;
};

} // namespace Zeichna
