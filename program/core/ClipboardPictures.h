#pragma once
// Pictures on the clipboard (CF_DIB), beside the texts of ClipboardService:
// the windowed start installs the toolkit's clipboard, tests a recording one.
#include <cstddef>

enum class ClipboardResult { Done, CannotOpen, CannotSet };

class ClipboardPictureService {
public:
    virtual ~ClipboardPictureService() = default;
    // Empties the clipboard and puts the packed bitmap there; the bytes stay the caller's.
    virtual ClipboardResult SetDib(void* owner, const void* dib, size_t bytes) = 0;
};

// Not owned; null removes it (then every attempt reports CannotOpen).
void SetClipboardPictureService(ClipboardPictureService* service);
ClipboardPictureService* GetClipboardPictureService();
