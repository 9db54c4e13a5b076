/*
 * Runs the print preview and composes the pages behind it. Open gives plan-view and diagram prints
 * the frame built here and other kinds the toolkit's own. Mouse events from the canvas and input
 * from the control bar go into one PrintPreviewState, after which Recompose draws the current page
 * again. LayoutPrintout draws through ComposePrintPage, which paints a raster of fixed resolution
 * and scales it onto the printout's device, so the drawing code does not depend on that device's
 * pixels.
 */
#include "program/windows/frame/ui/PrintPreviewFrame.h"

#include "kzvlib/WindowTexts.h"
#include "platform/fw/DeviceMetrics.h"
#include "platform/fw/MessageService.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/RasterDevice.h"
#include "platform/ui/Notify.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/windows/frame/PrintLayout.h"
#include "program/windows/planview/ColvexView.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/overlay.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <algorithm>

namespace {

constexpr int32_t kComposeDpi = 150; // pages are composed at this resolution and scaled onto the device

// The preview of the toolkit with the page's size from the printer measures
// and the printing done by the preview's owner.
class LayoutPreview : public wxPrintPreviewBase {
public:
    LayoutPreview(wxPrintout* preview, wxPrintout* printing)
        : wxPrintPreviewBase(preview, printing, static_cast<wxPrintDialogData*>(nullptr))
    {
        // Called here because the base constructor cannot reach an override of this class.
        DetermineScaling();
    }
    bool Print(bool) override { return m_print ? m_print() : false; }
    // Both printouts get the same measures, so preview and print lay out alike. The scale is
    // screen over printer resolution: 96 dpi against 600 dpi gives 0.16. Resolutions below 1 are
    // raised to 1, which keeps the division defined.
    void DetermineScaling() override
    {
        const fw::DeviceCaps page = fw::DeviceMetrics().Printer();
        const wxSize screen = wxScreenDC().GetPPI();
        const wxSize printer(std::max(page.logPixelsX, 1), std::max(page.logPixelsY, 1));
        m_pageWidth = std::max(page.horzRes, 1);
        m_pageHeight = std::max(page.vertRes, 1);
        for (wxPrintout* p : {m_previewPrintout, m_printPrintout}) {
            if (!p) continue;
            p->SetPPIScreen(screen);
            p->SetPPIPrinter(printer);
            p->SetPageSizePixels(m_pageWidth, m_pageHeight);
            p->SetPageSizeMM(page.horzSize, page.vertSize);
            p->SetPaperRectPixels(wxRect(0, 0, m_pageWidth, m_pageHeight));
        }
        m_previewScaleX = float(screen.x) / printer.x;
        m_previewScaleY = float(screen.y) / printer.y;
    }
    RECT PaperRect()
    {
        wxRect printable, paper;
        if (GetCanvas()) CalcRects(GetCanvas(), printable, paper);
        return RECT{paper.x, paper.y, paper.x + paper.width, paper.y + paper.height};
    }
    std::function<bool()> m_print;
};

// Offers its mouse events to the frame first; an event the frame does not use is skipped, so the
// toolkit's canvas still handles it.
class PreviewCanvas : public wxPreviewCanvas {
public:
    PreviewCanvas(wxPrintPreviewBase* preview, CMyPreviewView* owner) : wxPreviewCanvas(preview, owner), m_owner(owner)
    {
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
            if (!m_owner->OnCanvasLeftDown(POINT{e.GetX(), e.GetY()})) e.Skip();
        });
        Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
            if (!m_owner->OnCanvasMouseMove(POINT{e.GetX(), e.GetY()})) e.Skip();
        });
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
            if (!m_owner->OnCanvasLeftUp(POINT{e.GetX(), e.GetY()})) e.Skip();
        });
        Bind(wxEVT_SET_CURSOR, [this](wxSetCursorEvent& e) {
            if (m_owner->State().IsMoveMode())
                e.SetCursor(wxCursor(wxCURSOR_HAND));
            else
                e.Skip();
        });
    }

private:
    CMyPreviewView* m_owner;
};

// The cast is unchecked: the frame must have been built on a LayoutPreview, as Open does.
LayoutPreview* Preview(wxPrintPreviewBase* p)
{
    return static_cast<LayoutPreview*>(p);
}

} // namespace

// The preview object owns the printouts from its construction, so deleting one that is not OK
// frees them too; a caller that gets null must not use them again.
wxPreviewFrame* CMyPreviewView::Open(wxWindow* parent, int kind, wxPrintout* preview, wxPrintout* printing)
{
    if (kind != kPrintPlanView && kind != kPrintDiagrams) {
        auto* plain = new wxPrintPreview(preview, printing);
        if (!plain->IsOk()) {
            delete plain;
            fw::ShowMessage(LoadAppString(kStrPreviewFailed), fw::MB_OK | fw::MB_ICONEXCLAMATION);
            return nullptr;
        }
        auto* frame = new wxPreviewFrame(plain, parent, LoadAppString(57609));
        frame->InitializeWithModality(wxPreviewFrame_NonModal);
        frame->Show();
        return frame;
    }
    auto* own = new LayoutPreview(preview, printing);
    if (!own->IsOk()) {
        delete own;
        fw::ShowMessage(LoadAppString(kStrPreviewFailed), fw::MB_OK | fw::MB_ICONEXCLAMATION);
        return nullptr;
    }
    auto* frame = new CMyPreviewView(own, parent, kind);
    // The Print button ends in LayoutPreview::Print, which returns false while this is empty, so
    // it is set before the window is shown.
    own->m_print = [frame] { return frame->PrintShown(); };
    frame->InitializeWithModality(wxPreviewFrame_NonModal);
    frame->Show();
    return frame;
}

CMyPreviewView::CMyPreviewView(wxPrintPreviewBase* preview, wxWindow* parent, int kind)
    : wxPreviewFrame(preview, parent, wxString(LoadAppString(57609)), wxDefaultPosition, wxSize(900, 800)),
      m_pState(std::make_unique<PrintPreviewState>(g_ViewParams, kind)), m_overlay(std::make_unique<wxOverlay>())
{}

CMyPreviewView::~CMyPreviewView() = default;

void CMyPreviewView::CreateCanvas()
{
    m_previewCanvas = new PreviewCanvas(m_printPreview, this);
}

void CMyPreviewView::CreateControlBar()
{
    m_controlBar = new wxPreviewControlBar(m_printPreview, wxPREVIEW_DEFAULT | wxPREVIEW_PRINT, this);
    // CreateButtons also makes the bar's sizer, so it must run before GetSizer.
    m_controlBar->CreateButtons();
    wxSizer* row = m_controlBar->GetSizer();
    if (m_pState->Kind() == kPrintPlanView) {
        row->Add(new wxStaticText(m_controlBar, wxID_ANY,
                                  wxString::FromUTF8("ID_119 Ma\xC3\x9F"
                                                     "stab 1:")),
                 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
        m_scale = new wxTextCtrl(m_controlBar, ui::ToWindowId(IDC_SCALE), wxString(ScaleTextForZoom(g_ViewParams.zoom)),
                                 wxDefaultPosition, wxSize(80, -1), wxTE_PROCESS_ENTER);
        row->Add(m_scale, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
        // Skipped because the native edit needs its own focus handling. Leaving the field after
        // Enter redraws nothing if the zoom stays the same.
        m_scale->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
            e.Skip();
            ApplyScale();
        });
        m_scale->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { ApplyScale(); });
        m_moveBox = new wxCheckBox(m_controlBar, ui::ToWindowId(IDC_MOVE_BOX), "ID_125 Ausschnitt verschieben");
        row->Add(m_moveBox, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
        m_moveBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ToggleMoveMode(); });
    } else {
        // Diagrams are panned through a push-like button.
        m_moveButton = new wxToggleButton(m_controlBar, ui::ToWindowId(IDC_MOVE_BUTTON), "<->");
        row->Add(m_moveButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
        m_moveButton->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { ToggleMoveMode(); });
    }
    KZVLib::SetupWindowTexts(m_controlBar);
    for (wxWindow* w : {static_cast<wxWindow*>(m_scale), static_cast<wxWindow*>(m_moveBox)})
        if (w) w->Enable(m_pState->ScaleEnabled());
    m_controlBar->Layout();
}

// The state decides and the controls follow. SetValue raises no event, so setting a control from
// its own handler does not toggle again.
void CMyPreviewView::ToggleMoveMode()
{
    m_pState->ToggleMoveMode();
    const bool on = m_pState->IsMoveMode();
    if (m_moveBox) m_moveBox->SetValue(on);
    if (m_moveButton) m_moveButton->SetValue(on);
}

// The result shows in the shared g_ViewParams.zoom; comparing it before and after avoids composing
// the page again for nothing.
void CMyPreviewView::ApplyScale()
{
    if (!m_scale || !m_pState->ScaleEnabled()) return;
    const double before = g_ViewParams.zoom;
    m_pState->ApplyTypedScale(m_scale->GetValue().ToStdWstring());
    if (g_ViewParams.zoom != before) Recompose();
}

void CMyPreviewView::Recompose()
{
    m_printPreview->RenderPage(m_printPreview->GetCurrentPage());
    if (m_previewCanvas) m_previewCanvas->Refresh();
}

RECT CMyPreviewView::PageRect() const
{
    return Preview(m_printPreview)->PaperRect();
}

// The overlay holds the canvas's pixels from before the line: Clear puts them back, which erases
// the previous line, then the new one is drawn. The wxDCOverlay is declared after the dc so that
// it is destroyed first.
void CMyPreviewView::DrawDragLine(bool show)
{
    if (!m_previewCanvas) return;
    wxClientDC dc(m_previewCanvas);
    wxDCOverlay overlay(*m_overlay, &dc);
    overlay.Clear();
    if (!show) return;
    dc.SetPen(*wxBLACK_PEN);
    const POINT a = m_pState->DragStart(), b = m_pState->DragLast();
    dc.DrawLine(a.x, a.y, b.x, b.y);
}

// The capture keeps moves and the release coming when the pointer leaves the canvas during a drag.
bool CMyPreviewView::OnCanvasLeftDown(POINT pt)
{
    if (!m_pState->BeginDrag(pt)) return false;
    m_previewCanvas->CaptureMouse();
    DrawDragLine(true);
    return true;
}

bool CMyPreviewView::OnCanvasMouseMove(POINT pt)
{
    if (!m_pState->MoveDrag(pt)) return false;
    DrawDragLine(true);
    return true;
}

bool CMyPreviewView::OnCanvasLeftUp(POINT pt)
{
    if (!m_pState->IsDragging()) return false;
    if (m_previewCanvas->HasCapture()) m_previewCanvas->ReleaseMouse();
    DrawDragLine(false);
    // Drops the saved pixels after the line is erased; kept any longer, they would put the old
    // picture back during the next drag.
    m_overlay->Reset();
    const fw::DeviceCaps page = fw::DeviceMetrics().Printer();
    // Canvas rectangle and millimetres go in together to relate the drag to paper: a sheet 420
    // pixels wide for a 210 mm page makes one pixel 0.5 mm.
    m_pState->EndDrag(pt, PageRect(), std::max(page.horzSize, 1), std::max(page.vertSize, 1));
    Recompose();
    return true;
}

// The result stays false when the print dialog is cancelled, the printout is missing or the job
// fails, yet the preview closes then too. Close comes last because the preview owns the printout
// being printed.
bool CMyPreviewView::PrintShown()
{
    bool printed = false;
    m_pState->PrintFromPreview([&] {
        wxPrinter printer;
        wxPrintout* printout = m_printPreview->GetPrintoutForPrinting();
        printed = printout && printer.Print(this, printout, true);
    });
    Close();
    return printed;
}

// Counts below 1 become 1, so the page range is not empty: 3 across and 2 down give pages 1 to 6.
LayoutPrintout::LayoutPrintout(int kind, int pagesAcross, int pagesDown)
    : wxPrintout(LoadAppString(57607)), m_nKind(kind), m_nAcross(std::max(pagesAcross, 1)),
      m_nDown(std::max(pagesDown, 1))
{}

bool LayoutPrintout::HasPage(int page)
{
    return page >= 1 && page <= Pages();
}

void LayoutPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    *minPage = *pageFrom = 1;
    *maxPage = *pageTo = Pages();
}

// Sizes the raster from the page's millimetres: 210 x 297 mm at 150 dpi becomes 1240 x 1753
// pixels, fractions cut off. A size of 0 mm counts as 1, so the raster has pixels in both
// directions.
bool ComposePrintPage(wxPrintout& printout, const std::function<void(CDC&)>& draw)
{
    wxDC* out = printout.GetDC();
    if (!out) return false;
    int mmW = 0, mmH = 0;
    printout.GetPageSizeMM(&mmW, &mmH);
    mmW = std::max(mmW, 1);
    mmH = std::max(mmH, 1);
    const int32_t w = std::max(1, int32_t(mmW / 25.4 * kComposeDpi)),
                  h = std::max(1, int32_t(mmH / 25.4 * kComposeDpi));
    const fw::DeviceCaps caps{w, h, mmW, mmH, kComposeDpi, kComposeDpi};
    // Declared outside the block because the device lives on, while the replaced metrics apply
    // just to its construction.
    std::unique_ptr<gdi::RasterDevice> device;
    {
        // The composed page reports the paper's measures.
        fw::ScopedDeviceMetrics metrics(caps);
        device = std::make_unique<gdi::RasterDevice>(w, h);
    }
    // Taken before the move, to read the pixels back once the CDC owns the device.
    gdi::RasterDevice* raster = device.get();
    CDC dc(std::move(device));
    draw(dc);
    const gdi::Bitmap* pixels = raster->GetPixels();
    if (!pixels) return false;
    wxImage image(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0xFF8000 becomes 255,
            // 128, 0.
            const uint32_t p = pixels->Pixel(x, y);
            image.SetRGB(x, y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
    // Sets the scale of the printout's DC, so it must precede the drawing: on a page 4960 pixels
    // wide, the 1240 pixel image is enlarged four times.
    printout.FitThisSizeToPage(wxSize(w, h));
    out->DrawBitmap(wxBitmap(image), 0, 0);
    return true;
}

// Returning false ends the print job, here for want of a device or a plan view. Pages count from
// 1.
bool LayoutPrintout::OnPrintPage(int page)
{
    CColvexView* view = ThePlanView();
    if (!GetDC() || !view) return false;
    return ComposePrintPage(*this, [&](CDC& dc) { view->PrintLayout(m_nKind, &dc, m_nAcross, m_nDown, page); });
}
