/*
 * Copies pixels from the screen or a window into a 24-bit bitmap and passes the result on as a
 * wxBitmap, a packed DIB, clipboard data or an image file. The clipboard copy and the saved file
 * both read the screen through CaptureScreenRect, so they also show whatever covers the window,
 * while CaptureWindowDIB reads from the window's own DC. A step that fails hands null upward, and
 * the callers then stop without a message.
 */
#include "program/windows/project/WindowImages.h"

#include "platform/fw/CodePage.h"
#include "program/core/MessageBoxes.h"
#include "program/project/ImageFiles.h"

#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/window.h>

#include <algorithm>

namespace {

// The pixels pass through wxImage, whose data is packed RGB, three bytes a pixel with the top row
// first. An invalid bitmap or a failed conversion gives null.
HDIB DibOfBitmap(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk()) return nullptr;
    const wxImage image = bitmap.ConvertToImage();
    if (!image.IsOk()) return nullptr;
    return CreateDib24(image.GetWidth(), image.GetHeight(), image.GetData());
}

// The right and bottom edges stay where they are, so the part at negative coordinates is cut off
// rather than shifted: {-10, 5, 90, 55} becomes x 0, y 5, width 90, height 50.
wxRect RectOf(const RECT& r)
{
    const int left = std::max(r.left, 0), top = std::max(r.top, 0);
    return wxRect(left, top, r.right - left, r.bottom - top);
}

RECT ScreenRectOf(const wxRect& r)
{
    return RECT{r.x, r.y, r.x + r.width, r.y + r.height};
}

} // namespace

std::unique_ptr<wxBitmap> CaptureScreenRect(const RECT& rect)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top) return nullptr;
    const wxRect area = RectOf(rect);
    // Catches a rectangle that became empty when RectOf cut it: left -50 and right -10 give the
    // width -10.
    if (area.width <= 0 || area.height <= 0) return nullptr;
    auto bitmap = std::make_unique<wxBitmap>(area.width, area.height, 24);
    if (!bitmap->IsOk()) return nullptr;
    wxScreenDC screen;
    if (!screen.IsOk()) return nullptr;
    wxMemoryDC memory(*bitmap);
    if (!memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y)) return nullptr;
    // The bitmap has to leave the memory DC before it is used elsewhere, since wx does not allow a
    // bitmap to be shared while it is selected.
    memory.SelectObject(wxNullBitmap);
    return bitmap;
}

HDIB CaptureScreenRectDIB(const RECT& rect)
{
    const std::unique_ptr<wxBitmap> bitmap = CaptureScreenRect(rect);
    return bitmap ? DibOfBitmap(*bitmap) : nullptr;
}

void* CreateScreenPalette()
{
    if (wxDisplay::GetCount() == 0) ShowErrorMessage(kStrNoScreen);
    return nullptr;
}

HDIB CaptureWindowDIB(wxWindow* window)
{
    if (!window) return nullptr;
    const wxSize size = window->GetSize();
    if (size.x <= 0 || size.y <= 0) return nullptr;
    wxBitmap bitmap(size.x, size.y, 24);
    if (!bitmap.IsOk()) return nullptr;
    wxWindowDC source(window);
    wxMemoryDC memory(bitmap);
    if (!source.IsOk() || !memory.Blit(0, 0, size.x, size.y, &source, 0, 0)) return nullptr;
    memory.SelectObject(wxNullBitmap);
    return DibOfBitmap(bitmap);
}

ClipboardResult PutBitmapOnClipboard(const wxBitmap& bitmap, bool emptyFirst)
{
    // The locker closes the clipboard again on every return below.
    wxClipboardLocker lock;
    if (!lock) return ClipboardResult::CannotOpen;
    if (!bitmap.IsOk()) return ClipboardResult::CannotSet;
    if (emptyFirst) wxTheClipboard->Clear();
    // GTK's clipboard holds one data object: a vector picture already there
    // goes into one object with the bitmap, so that adding keeps it.
    const wxDataFormat svgFormat{wxString(kSvgClipboardFormat)};
    wxCustomDataObject svg(svgFormat);
    if (!emptyFirst && wxTheClipboard->IsSupported(svgFormat) && wxTheClipboard->GetData(svg) && svg.GetSize() > 0) {
        auto* both = new wxDataObjectComposite();
        auto* vector = new wxCustomDataObject(svgFormat);
        vector->SetData(svg.GetSize(), svg.GetData());
        both->Add(vector, true);
        both->Add(new wxBitmapDataObject(bitmap));
        // SetData replaces the clipboard's contents and takes over the composite, which owns both
        // its parts, so nothing is deleted here.
        return wxTheClipboard->SetData(both) ? ClipboardResult::Done : ClipboardResult::CannotSet;
    }
    return wxTheClipboard->AddData(new wxBitmapDataObject(bitmap)) ? ClipboardResult::Done : ClipboardResult::CannotSet;
}

void CopyWindowToClipboard(wxWindow* window)
{
    if (!window) return;
    const wxSize client = window->GetClientSize();
    const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
    const std::unique_ptr<wxBitmap> bitmap = CaptureScreenRect(ScreenRectOf(wxRect(origin, client)));
    if (bitmap) PutBitmapOnClipboard(*bitmap, false);
}

void SaveWindowImage(wxWindow* window, const std::wstring& path)
{
    if (!window) return;
    HDIB dib = CaptureScreenRectDIB(ScreenRectOf(window->GetScreenRect()));
    if (!dib) return;
    SaveDIBToFileEx(path, dib, kImageByExtension, false);
    fw::GlobalFree(dib);
}
