#pragma once
// A project's description and preview picture for the file dialog, read
// without loading the project, and the text that names a file's version.
#include "platform/fw/GlobalMemory.h"

#include <cstdint>
#include <string>

// The preview picture (the caller frees it with fw::GlobalFree) or null; the
// description becomes the version text followed by the project's comments.
// A file that cannot be opened leaves the description untouched.
fw::HGLOBAL ReadProjectPreview(const std::wstring& path, std::wstring& description);

// "Version: %lx - " with the version's release name, then ":\n".
std::wstring GetProjectVersionName(uint32_t version);

// The preview's size for a capture of width x height: 320 wide, the height
// kept in proportion within 100 to 320.
void PreviewSize(int32_t width, int32_t height, int32_t& previewWidth, int32_t& previewHeight);

// The main frame as the screen shows it, which a save stores as the project's
// preview. The windowed start installs the screen's; headless there is none.
class MainFrameCapture {
public:
    virtual ~MainFrameCapture() = default;
    // A packed bitmap of the screen area the main frame covers; null without
    // a main frame or when the screen cannot be read. The caller frees it.
    virtual fw::HGLOBAL CaptureMainFrame() = 0;
};

// Not owned; null removes it (a save then stores no preview).
void SetMainFrameCapture(MainFrameCapture* capture);
MainFrameCapture* GetMainFrameCapture();
