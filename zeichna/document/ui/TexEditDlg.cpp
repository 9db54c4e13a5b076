/*
 * Lets the user place four texture corners on a picture by mouse. The panel turns mouse events
 * into BeginDrag, Drag and EndDrag calls on the shared TexEditCorners, which draws into an
 * off-screen buffer, and painting copies that buffer to the window. m_bPainted tells whether the
 * buffer still holds a valid full drawing; clearing it before Refresh makes the next paint redraw
 * everything. The dialog copies the corners in when it opens and out again on OK, so cancelling
 * leaves m_fU and m_fV as they were.
 */
#include "zeichna/document/ui/TexEditDlg.h"

#include "platform/gdi/RasterDevice.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/DrawingSurface.h"

#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include <algorithm>

namespace Zeichna {

TexEditArea::TexEditArea(wxWindow* parent, TexEditCorners& corners)
    : wxPanel(parent, IDC_TEXEDIT_PICTURE, wxDefaultPosition, wxSize(400, 300), wxBORDER_SUNKEN), m_corners(corners)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &TexEditArea::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &TexEditArea::OnLeftDown, this);
    Bind(wxEVT_MOTION, &TexEditArea::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &TexEditArea::OnLeftUp, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        m_bPainted = false;
        Refresh();
        e.Skip();
    });
    // The toolkit requires this handler from a window that captures the mouse. The capture is
    // already gone here, so the drag ends without ReleaseMouse.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        m_corners.EndDrag();
        m_bPainted = false;
        Refresh();
    });
}

RECT TexEditArea::Client() const
{
    const wxSize size = GetClientSize();
    // A panel squeezed to 0 by 0 still yields {0, 0, 1, 1}, so no buffer of empty size is
    // requested.
    return RECT{0, 0, std::max(size.x, 1), std::max(size.y, 1)};
}

void TexEditArea::EnsureBuffer()
{
    const RECT client = Client();
    if (m_buffer) {
        const gdi::Bitmap* pixels = m_buffer->GetSafeHdc()->GetPixels();
        // The buffer is reused only while its size equals the client area; after a resize a new
        // one is made and painted in full.
        if (pixels && pixels->Width() == client.right && pixels->Height() == client.bottom) {
            if (!m_bPainted) m_corners.Paint(m_buffer.get(), client);
            m_bPainted = true;
            return;
        }
    }
    m_buffer = std::make_unique<CDC>(std::make_unique<gdi::RasterDevice>(client.right, client.bottom));
    m_corners.Paint(m_buffer.get(), client);
    m_bPainted = true;
}

void TexEditArea::OnPaint(wxPaintEvent&)
{
    wxPaintDC paint(this);
    EnsureBuffer();
    const gdi::Bitmap* pixels = m_buffer->GetSafeHdc()->GetPixels();
    if (!pixels) return;
    pixels->Flush();
    ui::DrawPixels(paint, *pixels);
}

void TexEditArea::OnLeftDown(wxMouseEvent& event)
{
    EnsureBuffer();
    // With the mouse captured, motion and button-up still arrive when the pointer leaves the
    // panel.
    if (!HasCapture()) CaptureMouse();
    m_corners.BeginDrag(m_buffer.get(), Client(), POINT{event.GetX(), event.GetY()});
    Refresh();
}

void TexEditArea::OnMotion(wxMouseEvent& event)
{
    // A drag can be running without a grabbed corner, shown by a negative index; such motion
    // changes nothing.
    if (!m_corners.IsDragging() || m_corners.GetDraggedCorner() < 0) return;
    EnsureBuffer();
    m_corners.Drag(m_buffer.get(), Client(), POINT{event.GetX(), event.GetY()});
    Refresh();
}

void TexEditArea::OnLeftUp(wxMouseEvent&)
{
    if (!m_corners.IsDragging()) return;
    m_corners.EndDrag();
    if (HasCapture()) ReleaseMouse();
    m_bPainted = false;
    Refresh();
}

CTexEditDlg::CTexEditDlg(wxWindow* parent) : KZVLib::CKZVDialog(IDD_TEXEDIT, parent)
{
    SetTitle("ID_1303 Textureditor");
    m_pArea = new TexEditArea(this, m_corners);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_pArea, 1, wxEXPAND | wxALL, 6);
    column->Add(MakeOkCancel(), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 6);
    SetSizerAndFit(column);
    ui::KeepPlacement(this, "CTexEditDlg");
}

int CTexEditDlg::OnInitDialog()
{
    KZVLib::CKZVDialog::OnInitDialog();
    std::copy(std::begin(m_fU), std::end(m_fU), m_corners.m_fU);
    std::copy(std::begin(m_fV), std::end(m_fV), m_corners.m_fV);
    m_corners.LoadPicture(m_strFName);
    return 1;
}

void CTexEditDlg::OnOK()
{
    std::copy(std::begin(m_corners.m_fU), std::end(m_corners.m_fU), m_fU);
    std::copy(std::begin(m_corners.m_fV), std::end(m_corners.m_fV), m_fV);
    KZVLib::CKZVDialog::OnOK();
}

} // namespace Zeichna
