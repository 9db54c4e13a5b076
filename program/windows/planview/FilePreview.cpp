/*
 * Finds what can stand for a file in a preview box and paints it there. ChooseFilePreview decides
 * by extension and by pictures lying beside the file; PaintFilePreview draws the frame and then
 * the picture, drawing or project preview that was chosen. Pictures are scaled through DrawFitted,
 * and those loaded while painting are freed there.
 */
#include "program/windows/planview/FilePreview.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/GlobalMemory.h"
#include "platform/fw/StoredPath.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "program/project/ImageFiles.h"
#include "program/project/ProjectPreview.h"
#include "zeichna/document/BmpFile.h"
#include "zeichna/document/FileHelpers.h"
#include "zeichna/document/PictureDib.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <system_error>

namespace {

// An empty path, a folder or a file system error all count as no file.
bool IsFile(const std::wstring& path)
{
    std::error_code ignored;
    return !path.empty() && std::filesystem::is_regular_file(fw::ToLocalPath(path), ignored);
}

bool OneOf(const std::wstring& ext, std::initializer_list<const wchar_t*> list)
{
    return std::any_of(list.begin(), list.end(), [&](const wchar_t* e) { return ext == e; });
}

// ".EXT" in ASCII capitals; empty without an extension.
std::wstring UpperExtension(const std::wstring& path, size_t& dot)
{
    const size_t slash = path.find_last_of(L"/\\");
    dot = path.find_last_of(L'.');
    // A point before the last slash belongs to a folder: "v1.2/plan" has no extension, and dot
    // comes back as npos.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) {
        dot = std::wstring::npos;
        return {};
    }
    std::wstring ext = path.substr(dot);
    for (wchar_t& c : ext)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return ext;
}

std::wstring FolderOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

std::wstring NameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The rectangle is a copy, so fitting it to the picture's proportions leaves the caller's
// unchanged.
void DrawFitted(CDC& dc, RECT rect, HDIB dib)
{
    // A bitmap stored from the top row down has a negative height, hence the absolute value.
    const int32_t w = Zeichna::GetDibWidth(dib), h = std::abs(Zeichna::GetDibHeight(dib));
    if (w < 1 || h < 1) return;
    DxfMatchAspectRect(&rect, w, h);
    StretchDIBToDC(dc.GetSafeHdc(), rect, dib);
}

} // namespace

// The exact name wins; only when it is missing is the folder searched without regard to case. The
// result joins dir as given with the name as found on disk, so asking for "plan.jpg" may return
// "Plan.JPG".
std::wstring FindFileNoCase(const std::wstring& dir, const std::wstring& name)
{
    const std::wstring exact = dir + L"/" + name;
    if (IsFile(exact)) return exact;
    const std::optional<std::filesystem::path> found = fw::ResolveInFolder(fw::ToLocalPath(dir), name);
    std::error_code ignored;
    // A folder can match the name too and must not pass as a file.
    if (!found || !std::filesystem::is_regular_file(*found, ignored)) return {};
    return dir + L"/" + fw::FromUtf8(found->filename().string());
}

FilePreviewChoice ChooseFilePreview(const std::wstring& path)
{
    FilePreviewChoice choice;
    if (!IsFile(path)) return choice;
    size_t dot = 0;
    const std::wstring ext = UpperExtension(path, dot);
    const std::wstring dir = FolderOf(path);
    // Cut at the point first, then at the slash: "a/Plan.DXF" gives the stem "Plan", to which the
    // side pictures' extensions are added.
    const std::wstring stem = dot == std::wstring::npos ? NameOf(path) : NameOf(path.substr(0, dot));
    // Takes the result of a search directly: an empty name leaves the choice as it was and returns
    // false, so the caller can try the next candidate.
    const auto picture = [&](const std::wstring& file) {
        if (file.empty()) return false;
        choice = {FilePreviewChoice::Picture, file};
        return true;
    };
    if (OneOf(ext, {L".BMP", L".GIF", L".TIF", L".JPG", L".JPEG", L".PNG", L".TGA"}))
        picture(path);
    else if (OneOf(ext, {L".DXF", L".IDF"})) {
        // The drawing itself is shown only when no picture of the same name lies beside it.
        if (!picture(FindFileNoCase(dir, stem + L".jpg"))) choice = {FilePreviewChoice::Drawing, path};
    } else if (OneOf(ext, {L".X", L".FCE", L".W61"}))
        picture(FindFileNoCase(dir, L"qvl.jpg"));
    else if (OneOf(ext, {L".DAT", L".XML", L".MBDEF", L".IN"})) {
        // The order is the preference: the first of png, jpg and bmp that exists is taken.
        for (const wchar_t* side : {L".png", L".jpg", L".bmp"})
            if (picture(FindFileNoCase(dir, stem + side))) break;
    } else if (OneOf(ext, {L".PRO", L".PCT"}))
        choice = {FilePreviewChoice::Project, path};
    // An unlisted extension, or a search that found nothing, leaves the kind at None, and only the
    // empty frame is painted.
    return choice;
}

// The caller owns the returned handle and frees it with GlobalFree, as PaintFilePreview does.
HDIB ReadPreviewPicture(const std::wstring& file)
{
    return file.empty() ? nullptr : Zeichna::ReadPictureFile(fw::ToLocalPath(file));
}

// A picture passed in saves reading the file at each repaint; it stays the caller's and is not
// freed here. It is used only when the choice for path is a picture. The tooltip is written for
// projects only, so for other files it keeps its old text.
void PaintFilePreview(CDC& dc, const RECT& client, const std::wstring& path, std::wstring* tooltip, HDIB picture)
{
    const gdi::HGDIOBJ oldBrush = dc.SelectStockObject(gdi::WHITE_BRUSH);
    const gdi::HGDIOBJ oldPen = dc.SelectStockObject(gdi::BLACK_PEN);
    dc.Rectangle(client);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    // One pixel smaller on each side, so the preview does not paint over the black frame.
    const RECT inner{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    const FilePreviewChoice choice = ChooseFilePreview(path);
    switch (choice.kind) {
    case FilePreviewChoice::None: break;
    case FilePreviewChoice::Picture: {
        if (picture) {
            DrawFitted(dc, inner, picture);
            break;
        }
        HDIB dib = ReadPreviewPicture(choice.file);
        if (dib) DrawFitted(dc, inner, dib);
        fw::GlobalFree(dib);
        break;
    }
    case FilePreviewChoice::Drawing: DxfPreview(choice.file, &dc, inner); break;
    case FilePreviewChoice::Project: {
        std::wstring description;
        HDIB dib = ReadProjectPreview(choice.file, description);
        // Set before the picture is tested, so a project without one still passes on its
        // description.
        if (tooltip) *tooltip = description;
        if (dib) DrawFitted(dc, inner, dib);
        fw::GlobalFree(dib);
        break;
    }
    }
}
