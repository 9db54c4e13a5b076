/*
 * Prints and previews the plan view by joining the toolkit's printout protocol to the view's own
 * print calls. The installed runner sends a job to a printer, to a preview or, for a file job, to
 * PrintViewToPdf, and each of them drives a ViewPrintout. Its m_info carries the page range, the
 * current page and the continue flag between the toolkit and the view. GetPageInfo therefore has
 * to run before any page is asked for or printed.
 */
#include "program/windows/planview/ui/PlanViewPrintout.h"

#include "platform/fw/DeviceMetrics.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/RasterDevice.h"
#include "program/core/AppHelpers.h"
#include "program/windows/frame/PrintLayout.h"
#include "program/windows/frame/ui/PrintPreviewFrame.h"
#include "program/windows/planview/ColvexView.h"

#include <wx/app.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <cairo-pdf.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int32_t kComposeDpi = 150; // pages are composed at this resolution and scaled onto the device

class WxViewPrintRunner : public ViewPrintRunner {
public:
    wxWindow* frame = nullptr;
    wxPrintData* data = nullptr;

    void PostToView(int32_t id) override
    {
        // Runs from the event loop after the current handler has finished. The view is looked up
        // only then, as it may have closed in the meantime.
        wxTheApp->CallAfter([id] {
            if (CColvexView* view = ThePlanView()) view->OnCommand(id);
        });
    }
    bool Print(CColvexView& view) override
    {
        // A file job of the given print data goes straight into a PDF.
        if (data && data->GetPrintMode() == wxPRINT_MODE_FILE) {
            // A PDF page is A4 in the orientation of the print data.
            const wxSize mm = data->GetOrientation() == wxLANDSCAPE ? wxSize(297, 210) : wxSize(210, 297);
            return PrintViewToPdf(view, data->GetFilename().utf8_string(), mm.x, mm.y);
        }
        wxPrintDialogData dialog;
        if (data) dialog.SetPrintData(*data);
        wxPrinter printer(&dialog);
        ViewPrintout printout(view, false);
        return printer.Print(frame, &printout, true);
    }
    bool Preview(CColvexView& view) override
    {
        auto* shown = new ViewPrintout(view, true);
        // The preview takes two printouts, one marked as preview for the screen and one for
        // printing from it; both are on the heap because they outlive this call.
        auto* printing = new ViewPrintout(view, false);
        return CMyPreviewView::Open(frame, view.m_nPrintMode, shown, printing) != nullptr;
    }
};

WxViewPrintRunner g_runner;

} // namespace

// A job into a PDF file, page by page over the same protocol as a printer.
bool PrintViewToPdf(CColvexView& view, const std::string& path, int mmW, int mmH)
{
    // PDF user space has 72 points to the inch, so a width of 210 mm gives about 595.3 points.
    constexpr double kPointsPerMm = 72.0 / 25.4;
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), mmW * kPointsPerMm, mmH * kPointsPerMm);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    bool printed = false;
    {
        // This block ends before cr is destroyed, because the device context and its graphics
        // context still draw through cr until then.
        wxGraphicsContext* gc = wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cr);
        wxGCDC dc(gc);
        ViewPrintout printout(view, false);
        const int w = int(mmW * kPointsPerMm), h = int(mmH * kPointsPerMm);
        printout.SetDC(&dc);
        printout.SetPPIScreen(72, 72);
        // At 72 pixels per inch one pixel is one PDF point, which matches the page size in pixels
        // set below.
        printout.SetPPIPrinter(72, 72);
        printout.SetPageSizePixels(w, h);
        printout.SetPageSizeMM(mmW, mmH);
        printout.SetPaperRectPixels(wxRect(0, 0, w, h));
        // The calls from here on keep the order of the toolkit's own printer: prepare, page info,
        // begin printing, begin document, pages, end document, end printing.
        printout.OnPreparePrinting();
        int minPage = 1, maxPage = 1, from = 1, to = 1;
        printout.GetPageInfo(&minPage, &maxPage, &from, &to);
        printout.OnBeginPrinting();
        if (printout.OnBeginDocument(from, to)) {
            for (int page = from; page <= to && printout.HasPage(page); ++page) {
                if (!printout.OnPrintPage(page)) break;
                // Buffered drawing has to reach cairo before the page is emitted, or it could end
                // up on the next page.
                gc->Flush();
                cairo_show_page(cr);
                printed = true;
            }
            printout.OnEndDocument();
        }
        printout.OnEndPrinting();
    }
    cairo_destroy(cr);
    // Finishing writes out the rest of the file, so only the status after it tells whether writing
    // succeeded. A job without a single page counts as failed as well.
    cairo_surface_finish(surface);
    printed = printed && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return printed;
}

namespace {} // namespace

ViewPrintout::ViewPrintout(CColvexView& view, bool preview) : wxPrintout(LoadAppString(57607)), m_view(view)
{
    m_info.preview = preview;
}

// The view fills in its page range first. The upper end is at least 1, so a view that reports 0
// still gets one page, and the range is written back for the view to read.
void ViewPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    m_view.OnPreparePrinting(&m_info);
    *minPage = *pageFrom = m_info.minPage;
    *maxPage = *pageTo = std::max(m_info.maxPage, 1);
    m_info.fromPage = *pageFrom;
    m_info.toPage = *pageTo;
}

// The view decides in OnPrepareDC whether the page exists, so it is given a device context with
// the real page's measures but only a 1 by 1 raster. At 150 dpi an A4 page of 210 by 297 mm counts
// as 1240 by 1753 pixels.
bool ViewPrintout::HasPage(int page)
{
    if (page < 1) return false;
    int mmW = 0, mmH = 0;
    GetPageSizeMM(&mmW, &mmH);
    const fw::DeviceCaps caps{std::max(1, int32_t(mmW / 25.4 * kComposeDpi)),
                              std::max(1, int32_t(mmH / 25.4 * kComposeDpi)),
                              std::max(mmW, 1),
                              std::max(mmH, 1),
                              kComposeDpi,
                              kComposeDpi};
    std::unique_ptr<gdi::RasterDevice> device;
    {
        // The raster device is created while these metrics are in force, so that it reports the
        // page's measures; the scope ends them straight afterwards.
        fw::ScopedDeviceMetrics metrics(caps);
        device = std::make_unique<gdi::RasterDevice>(1, 1);
    }
    CDC dc(std::move(device));
    m_info.curPage = page;
    m_view.OnPrepareDC(&dc, &m_info);
    return m_info.continuePrinting;
}

void ViewPrintout::OnBeginPrinting()
{
    wxPrintout::OnBeginPrinting();
    m_view.OnBeginPrinting();
}

void ViewPrintout::OnEndPrinting()
{
    wxPrintout::OnEndPrinting();
    m_view.OnEndPrinting();
}

bool ViewPrintout::OnPrintPage(int page)
{
    return ComposePrintPage(*this, [&](CDC& dc) {
        // The view needs the page number before it prepares the context, and the prepared context
        // before it prints.
        m_info.curPage = page;
        m_view.OnPrepareDC(&dc, &m_info);
        m_view.OnPrint(&dc, &m_info);
    });
}

void InstallPlanViewPrinting(wxWindow* frame, wxPrintData* data)
{
    // The runner keeps plain pointers, so the frame and the print data must live as long as
    // printing can be started.
    g_runner.frame = frame;
    g_runner.data = data;
    SetViewPrintRunner(&g_runner);
}
