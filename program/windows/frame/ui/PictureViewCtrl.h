#pragma once
// A window that shows a device-independent bitmap at a zoom, with scroll
// bars; the catalogue's picture pages zoom it in and out.
#include "program/windows/frame/PictureView.h"

#include <wx/image.h>
#include <wx/window.h>

class CPictureViewCtrl : public wxWindow {
public:
    CPictureViewCtrl(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize);

    // The picture of the bitmap, shown whole at the zoom that fits it. The
    // rows are read as the header describes them, never beyond bitsBytes.
    // False, and the picture kept, for a bitmap that cannot be shown.
    bool SetDib(const BITMAPINFOHEADER& header, const RGBQUAD* colours, uint32_t colourCount, const uint8_t* bits,
                size_t bitsBytes);
    // Limited to 0.1 .. 10, around the centre of what is shown.
    void SetZoom(double zoom);
    double GetZoom() const { return m_geometry.GetZoom(); }

    const PictureViewGeometry& GetGeometry() const { return m_geometry; }
    bool HasPicture() const { return m_picture.IsOk(); }

private:
    void SetScrollBars();
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnScroll(wxScrollWinEvent& event);

    PictureViewGeometry m_geometry;
    wxImage m_picture;
};
