/*
 * Supplies 16 x 16 button images. A command found in the table gets the toolkit's art; when it is
 * not listed, or the art provider has no bitmap for it, a lettered tile is drawn instead. The
 * tile's colour is computed from the command number, so a command keeps its colour from run to
 * run.
 */
#include "program/frame/ui/ToolImages.h"

#include <wx/artprov.h>
#include <wx/dcmemory.h>

#include <cwctype>
#include <map>

namespace {

constexpr int kSize = 16;

const std::map<int, wxArtID>& ArtOfCommands()
{
    static const std::map<int, wxArtID> art = {
        {32858, wxART_FILE_SAVE}, {32853, wxART_FILE_OPEN}, {32797, wxART_PRINT},   {480, wxART_COPY},
        {7007, wxART_UNDO},       {7008, wxART_REDO},       {57666, wxART_HELP},    {303, wxART_PLUS},
        {304, wxART_MINUS},       {32788, wxART_GOTO_FIRST}, {32794, wxART_GOTO_LAST}, {32790, wxART_GO_FORWARD},
        {32792, wxART_GO_BACK},   {7264, wxART_DELETE},     {7401, wxART_FIND},     {7203, wxART_FILE_SAVE_AS},
    };
    return art;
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
        // Spaces and punctuation are skipped, so "A & B" gives "AB".
        if (std::iswalnum(static_cast<wint_t>(c))) letters += c;
        if (letters.size() == 2) break;
    }
    // A caption without letters or digits falls back to the last two digits of the number: 32858
    // gives "58".
    if (letters.empty()) letters = std::to_wstring(seed % 100);
    wxFont font(wxFontInfo(6).Family(wxFONTFAMILY_SWISS).Bold());
    dc.SetFont(font);
    dc.SetTextForeground(*wxWHITE);
    const wxSize extent = dc.GetTextExtent(letters);
    dc.DrawText(letters, (kSize - extent.x) / 2, (kSize - extent.y) / 2);
    // The bitmap must be released from the DC before it is returned and used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace

wxBitmap ToolImage(int command, const std::wstring& caption)
{
    if (const auto it = ArtOfCommands().find(command); it != ArtOfCommands().end()) {
        const wxBitmap art = wxArtProvider::GetBitmap(it->second, wxART_TOOLBAR, wxSize(kSize, kSize));
        if (art.IsOk()) return art;
    }
    // The unsigned product wraps and spreads neighbouring numbers over distant colours. Each
    // channel takes other bits and stays within 60 to 179, dark enough for white letters: command
    // 1 gives (109, 123, 98).
    const unsigned hue = static_cast<unsigned>(command) * 2654435761u;
    const wxColour fill(60 + (hue >> 8) % 120, 60 + (hue >> 16) % 120, 60 + (hue >> 24) % 120);
    return LetteredTile(command, caption, fill);
}

wxBitmap IconImage(int icon)
{
    // All active green, mixed amber, all deactivated grey.
    switch (icon) {
    case 381: return LetteredTile(icon, L"on", wxColour(40, 140, 40));
    case 1097: return LetteredTile(icon, L"+-", wxColour(200, 140, 20));
    default: return LetteredTile(icon, L"off", wxColour(120, 120, 120));
    }
}
