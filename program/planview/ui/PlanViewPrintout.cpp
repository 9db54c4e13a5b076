/*
 * Prints and previews the plan view through wxWidgets. The installed runner makes the printouts;
 * each one composes a page in memory, letting the view draw into a raster device that reports the
 * paper's measures, and then scales the finished image onto the real device. One print info record
 * per printout carries the page range and current page between the wxWidgets callbacks and the
 * view.
 */
#include "program/planview/ui/PlanViewPrintout.h"

#include "platform/fw/DeviceMetrics.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/RasterDevice.h"
#include "program/core/AppHelpers.h"
#include "program/frame/PrintLayout.h"
#include "program/frame/ui/PrintPreviewFrame.h"
#include "program/planview/ColvexView.h"

#include <wx/app.h>
#include <wx/image.h>

#include <algorithm>
#include <memory>

namespace {

// An A4 page of 210 by 297 mm becomes 1240 by 1753 pixels, as fractions are cut off.
constexpr int32_t kComposeDpi = 150;   // pages are composed at this resolution and scaled onto the device

class WxViewPrintRunner : public ViewPrintRunner {
public:
    wxWindow* frame = nullptr;
    wxPrintData* data = nullptr;

    void PostToView(int32_t id) override
    {
        // The command runs later from the event loop, so the view is looked up only then: it may
        // have gone in the meantime.
        wxTheApp->CallAfter([id] {
            if (CColvexView* view = ThePlanView()) view->OnCommand(id);
        });
    }
    bool Print(CColvexView& view) override
    {
        wxPrintDialogData dialog;
        if (data) dialog.SetPrintData(*data);
        wxPrinter printer(&dialog);
        ViewPrintout printout(view, false);
        // A given print data is a test's file job: no dialog then.
        return printer.Print(frame, &printout, data == nullptr);
    }
    bool Preview(CColvexView& view) override
    {
        // The preview needs two printouts, one marked as preview for the screen and one for the
        // actual printing.
        auto* shown = new ViewPrintout(view, true);
        auto* printing = new ViewPrintout(view, false);
        return CMyPreviewView::Open(frame, view.m_nPrintMode, shown, printing) != nullptr;
    }
};

WxViewPrintRunner g_runner;

} // namespace

ViewPrintout::ViewPrintout(CColvexView& view, bool preview) : wxPrintout(LoadAppString(57607)), m_view(view)
{
    m_info.preview = preview;
}

// The view sets the page range in m_info first. The last page is raised to at least 1, and the
// whole range is preselected.
void ViewPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    m_view.OnPreparePrinting(&m_info);
    *minPage = *pageFrom = m_info.minPage;
    *maxPage = *pageTo = std::max(m_info.maxPage, 1);
    m_info.fromPage = *pageFrom;
    m_info.toPage = *pageTo;
}

// Asks the view by preparing a DC for the page and reading back continuePrinting, without drawing
// anything.
bool ViewPrintout::HasPage(int page)
{
    if (page < 1) return false;
    int mmW = 0, mmH = 0;
    GetPageSizeMM(&mmW, &mmH);
    const fw::DeviceCaps caps{std::max(1, int32_t(mmW / 25.4 * kComposeDpi)),
                              std::max(1, int32_t(mmH / 25.4 * kComposeDpi)), std::max(mmW, 1),
                              std::max(mmH, 1), kComposeDpi, kComposeDpi};
    std::unique_ptr<gdi::RasterDevice> device;
    {
        // The device is made while the page's metrics are in force, so the view sees the full
        // paper size although only one pixel is allocated.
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
    wxDC* out = GetDC();
    if (!out) return false;
    int mmW = 0, mmH = 0;
    GetPageSizeMM(&mmW, &mmH);
    // A device that reports no size still gets a page of at least 1 mm, which keeps the sizes
    // below above zero.
    mmW = std::max(mmW, 1);
    mmH = std::max(mmH, 1);
    const int32_t w = std::max(1, int32_t(mmW / 25.4 * kComposeDpi)), h = std::max(1, int32_t(mmH / 25.4 * kComposeDpi));
    const fw::DeviceCaps caps{w, h, mmW, mmH, kComposeDpi, kComposeDpi};
    std::unique_ptr<gdi::RasterDevice> device;
    {
        // The composed page reports the paper's measures.
        fw::ScopedDeviceMetrics metrics(caps);
        device = std::make_unique<gdi::RasterDevice>(w, h);
    }
    // Kept because the DC takes over the device; the pointer is good while dc lives.
    gdi::RasterDevice* raster = device.get();
    CDC dc(std::move(device));
    m_info.curPage = page;
    m_view.OnPrepareDC(&dc, &m_info);
    m_view.OnPrint(&dc, &m_info);
    const gdi::Bitmap* pixels = raster->GetPixels();
    if (!pixels) return false;
    wxImage image(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0xFF336699 gives 0x33,
            // 0x66, 0x99, and the top byte is dropped.
            const uint32_t p = pixels->Pixel(x, y);
            image.SetRGB(x, y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
    // Sets the scale that fits the composed pixels to the paper, so it must come before the bitmap
    // is drawn.
    FitThisSizeToPage(wxSize(w, h));
    out->DrawBitmap(wxBitmap(image), 0, 0);
    return true;
}

// The runner only borrows both pointers, so they must stay valid as long as printing can be
// started. A null data makes Print show the print dialog.
void InstallPlanViewPrinting(wxWindow* frame, wxPrintData* data)
{
    g_runner.frame = frame;
    g_runner.data = data;
    SetViewPrintRunner(&g_runner);
}
