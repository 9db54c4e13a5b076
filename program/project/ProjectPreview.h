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
