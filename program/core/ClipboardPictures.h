#pragma once
// Pictures on the clipboard (CF_DIB), beside the texts of ClipboardService:
// the windowed start installs the toolkit's clipboard, tests a recording one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class ClipboardResult { Done, CannotOpen, CannotSet };

class ClipboardPictureService {
public:
    virtual ~ClipboardPictureService() = default;
    // Empties the clipboard and puts the packed bitmap there; the bytes stay the caller's.
    virtual ClipboardResult SetDib(void* owner, const void* dib, size_t bytes) = 0;
    // The clipboard's picture as a 24-bit packed bitmap; CannotOpen when the
    // clipboard cannot be opened, Done with no bytes when it holds no picture.
    virtual ClipboardResult GetDib(void* owner, std::vector<uint8_t>& dib)
    {
        (void)owner, (void)dib;
        return ClipboardResult::CannotOpen;
    }
    // Whether the clipboard holds a picture, without taking it.
    virtual ClipboardResult HasDib(void* owner, bool& has)
    {
        std::vector<uint8_t> dib;
        const ClipboardResult result = GetDib(owner, dib);
        has = result == ClipboardResult::Done && !dib.empty();
        return result;
    }
    // Empties the clipboard and puts the vector picture there ("image/svg+xml").
    virtual ClipboardResult SetSvg(void* owner, const std::string& svg)
    {
        (void)owner, (void)svg;
        return ClipboardResult::CannotOpen;
    }
    // Adds a bitmap of the window's client area as the screen shows it,
    // keeping what the clipboard holds.
    virtual ClipboardResult AddWindowBitmap(void* window)
    {
        (void)window;
        return ClipboardResult::CannotOpen;
    }
};

// Not owned; null removes it (then every attempt reports CannotOpen).
void SetClipboardPictureService(ClipboardPictureService* service);
ClipboardPictureService* GetClipboardPictureService();
