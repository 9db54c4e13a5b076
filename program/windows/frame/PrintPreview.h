#pragma once
// The print preview's own part: the scale typed into it, the drag that moves
// the picture on the previewed sheet, and the plan view's section kept so
// that closing the preview puts it back. Plan-view prints (kind 1) move the
// view's centre; diagram prints (kind 2) scroll the diagram window that
// asked for the print.
#include "platform/gdi/GdiTypes.h"
#include "platform/tensa/Vector2.h"

#include <functional>
#include <string>

struct CViewParams;

// The diagram window of a diagram print, while there is one.
class PrintDiagramLink {
public:
    virtual ~PrintDiagramLink() = default;
    // Width of the window's x data range.
    virtual double DataRangeWidth() = 0;
    virtual double ScrollPosition() = 0;
    virtual void SetScrollPosition(double position) = 0;
    virtual void Redraw() = 0;
};
// g_pPrintDiaWnd: null while no diagram print is going on.
void SetPrintDiagramLink(PrintDiagramLink* link);
PrintDiagramLink* GetPrintDiagramLink();

// N of 1:N typed into the scale edit, in the C locale; anything but a
// number counts as 0. N is held to 0.001 ... 1,000,000; the zoom is 400 / N
// and at least 0.001.
double ZoomForTypedScale(const std::wstring& text);
// The scale edit's text for a zoom ("%.0f" of 400 / zoom); empty for zoom 0.
std::wstring ScaleTextForZoom(double zoom);
// A drag of (dx, dy) screen pixels over a previewed page of the given size
// in pixels, on paper of the given millimetres, at 1:scaleNumber: world
// metres (centimetres of paper times N, divided by 100).
Tensa::Vector2d PreviewDragToWorld(double dx, double dy, const RECT& page, double horzSizeMm, double vertSizeMm,
                                   double scaleNumber);

class PrintPreviewState {
public:
    // Saves the view's section as its previous one.
    PrintPreviewState(CViewParams& view, int kind);
    // Puts the saved section back unless a print from the preview took it.
    ~PrintPreviewState();
    PrintPreviewState(const PrintPreviewState&) = delete;
    PrintPreviewState& operator=(const PrintPreviewState&) = delete;

    int Kind() const { return m_nKind; }
    // The scale edit and the move box serve the plan view only.
    bool ScaleEnabled() const { return m_nKind != 2; }
    bool IsMoveMode() const { return m_bMoveMode; }
    void ToggleMoveMode() { m_bMoveMode = !m_bMoveMode; }

    void ApplyTypedScale(const std::wstring& text);
    // The drag's start and end in screen pixels; false outside move mode.
    bool BeginDrag(POINT pt);
    bool MoveDrag(POINT pt);
    bool IsDragging() const { return m_bDragging; }
    POINT DragStart() const { return m_ptStart; }
    POINT DragLast() const { return m_ptLast; }
    // Ends the drag and moves the picture; false when none was going on.
    bool EndDrag(POINT pt, const RECT& page, double horzSizeMm, double vertSizeMm);

    // Prints the section the preview shows, then shows the earlier one again.
    void PrintFromPreview(const std::function<void()>& print);

private:
    CViewParams& m_view;
    int m_nKind;
    bool m_bMoveMode = false;
    bool m_bDragging = false;
    POINT m_ptStart{0, 0}, m_ptLast{0, 0};
};
