#pragma once
// What is on the screen turned into packed bitmaps: a screen rectangle, a
// window drawn by itself, the clipboard copy of a window and a window saved as
// an image file.
#include "platform/gdi/GdiTypes.h"
#include "program/core/ClipboardPictures.h"
#include "rastex/Dib.h"

#include <memory>
#include <string>

class wxBitmap;
class wxWindow;

// A copy of the screen's rectangle (left and top raised to 0); null for an
// empty rectangle or when the screen cannot be read.
std::unique_ptr<wxBitmap> CaptureScreenRect(const RECT& rect);
// The same as a packed bitmap (24 bits); null when there is none. The caller frees it.
HDIB CaptureScreenRectDIB(const RECT& rect);
// No display here is palette-based, so there is never a palette; message
// 1174 when there is no display at all.
void* CreateScreenPalette();
// The window's outer area as the window draws it; null when it cannot be had.
HDIB CaptureWindowDIB(wxWindow* window);
// The clipboard format of vector pictures.
inline constexpr const char* kSvgClipboardFormat = "image/svg+xml";
// The one way pictures reach the clipboard (as a bitmap, CF_DIB to other
// programs): emptied first when asked, else added beside what is there.
ClipboardResult PutBitmapOnClipboard(const wxBitmap& bitmap, bool emptyFirst);
// Adds a bitmap of the window's client area, as the screen shows it, to the
// clipboard without emptying it.
void CopyWindowToClipboard(wxWindow* window);
// Saves the screen's copy of the window's outer area by the path's extension.
void SaveWindowImage(wxWindow* window, const std::wstring& path);
