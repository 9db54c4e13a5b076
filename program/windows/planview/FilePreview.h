#pragma once
// What the file previews show for a file of almost any kind the program
// handles, and their painting: pictures, drawings with a picture beside them,
// 3D models with their folder's picture, vehicle files and projects.
#include "platform/gdi/GdiTypes.h"
#include "rastex/Dib.h"

#include <string>

struct FilePreviewChoice {
    enum Kind { None, Picture, Drawing, Project };
    Kind kind = None;
    std::wstring file; // the file to draw
};

// By the extension of an existing file; None for a missing file.
FilePreviewChoice ChooseFilePreview(const std::wstring& path);

// The file named in dir (a folder path), the exact name first and then one
// that matches without regard to case; empty when there is none.
std::wstring FindFileNoCase(const std::wstring& dir, const std::wstring& name);

// The picture file's pixels as a packed bitmap; null for none. The caller frees it.
HDIB ReadPreviewPicture(const std::wstring& file);

// Paints the preview of path over client: white with a black outline, then
// the choice fitted inside. A project's version and description go to tooltip.
// A picture already read may be handed over (it stays the caller's).
void PaintFilePreview(CDC& dc, const RECT& client, const std::wstring& path, std::wstring* tooltip,
                      HDIB picture = nullptr);
