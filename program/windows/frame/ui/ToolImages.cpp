/*
 * Turns a command number into a toolbar picture: LoadPicture fetches the SVG once per path, and
 * when that yields nothing, ToolImage and IconImage draw a small lettered tile instead.
 * HasToolPicture and CommandsWithoutPicture go through the same cache, so their answer matches
 * what the bars show.
 */
#include "program/windows/frame/ui/ToolImages.h"

#include "kzvlib/KZVWinApp.h"
#include "platform/fw/CodePage.h"
#include "program/windows/frame/ToolPictures.h"

#include <wx/dcmemory.h>

#include <cwctype>
#include <filesystem>
#include <map>

namespace {

constexpr int kSize = 16;

// Parsed once per file: the bars are rebuilt whenever the user changes them.
wxBitmapBundle LoadPicture(const std::wstring& relative)
{
    static std::map<std::filesystem::path, wxBitmapBundle> loaded;
    const std::filesystem::path file =
        std::filesystem::path(fw::ToUtf8(KZVLib::CKZVWinApp::GetModulePath())) / fw::ToUtf8(relative);
    const auto it = loaded.find(file);
    if (it != loaded.end()) return it->second;
    wxBitmapBundle bundle;
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec))
        bundle = wxBitmapBundle::FromSVGFile(wxString::FromUTF8(file.string()), wxSize(kSize, kSize));
    // An SVG that parses to nothing renders as an empty picture: no better than none.
    if (bundle.IsOk() && !bundle.GetBitmap(wxSize(kSize, kSize)).IsOk()) bundle = wxBitmapBundle();
    // Failures are cached too: a file that was absent at the first request counts as absent until
    // the program restarts.
    loaded.emplace(file, bundle);
    return bundle;
}

// Two letters of the caption on a tile whose colour follows the command.
wxBitmap LetteredTile(int seed, const std::wstring& caption, const wxColour& fill)
{
    wxBitmap bitmap(kSize, kSize);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(fill.ChangeLightness(60)));
    dc.SetBrush(wxBrush(fill));
    dc.DrawRoundedRectangle(0, 0, kSize, kSize, 3);
    std::wstring letters;
    for (wchar_t c : caption) {
        if (std::iswalnum(static_cast<wint_t>(c))) letters += c;
        if (letters.size() == 2) break;
    }
    // A caption without letters or digits still gets a mark: command 32832 shows "32".
    if (letters.empty()) letters = std::to_wstring(seed % 100);
    wxFont font(wxFontInfo(6).Family(wxFONTFAMILY_SWISS).Bold());
    dc.SetFont(font);
    dc.SetTextForeground(*wxWHITE);
    const wxSize extent = dc.GetTextExtent(letters);
    dc.DrawText(letters, (kSize - extent.x) / 2, (kSize - extent.y) / 2);
    // The bitmap has to leave the device context before it is handed out.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace

wxBitmapBundle ToolImage(int command, const std::wstring& caption)
{
    wxBitmapBundle picture = LoadPicture(ToolPictureFile(command));
    if (picture.IsOk()) return picture;
    // The unsigned product wraps around, which scatters neighbouring command numbers over distant
    // colours, while one command keeps its colour on every call.
    const unsigned hue = static_cast<unsigned>(command) * 2654435761u;
    // Each channel lands between 60 and 179, dark enough for the white letters.
    const wxColour fill(60 + (hue >> 8) % 120, 60 + (hue >> 16) % 120, 60 + (hue >> 24) % 120);
    return LetteredTile(command, caption, fill);
}

bool HasToolPicture(int command)
{
    return LoadPicture(ToolPictureFile(command)).IsOk();
}

std::vector<int> CommandsWithoutPicture(const std::vector<int>& commands)
{
    std::vector<int> missing;
    for (int command : commands)
        if (!HasToolPicture(command)) missing.push_back(command);
    return missing;
}

wxBitmapBundle IconImage(int icon)
{
    wxBitmapBundle picture = LoadPicture(IconPictureFile(icon));
    if (picture.IsOk()) return picture;
    // All active green, mixed amber, all deactivated grey.
    switch (icon) {
    case 381: return LetteredTile(icon, L"on", wxColour(40, 140, 40));
    case 1097: return LetteredTile(icon, L"+-", wxColour(200, 140, 20));
    default: return LetteredTile(icon, L"off", wxColour(120, 120, 120));
    }
}
