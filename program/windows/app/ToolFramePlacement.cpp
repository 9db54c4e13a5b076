/*
 * Restores a tool frame's position from the profile when it is shown and writes it back when it
 * hides, both as the text "x y" in screen coordinates.
 */
#include "program/windows/app/ToolFramePlacement.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "program/core/ProgramState.h"

#include <cstdio>
#include <cstdlib>
#include <string>

void PlaceToolFrameOver(wxTopLevelWindow& frame, const wxRect& view, const wchar_t* key)
{
    const std::wstring stored = fw::AppProfile().GetString(L"PARAMETERS", key, L"0 0");
    int x = 0, y = 0;
    if (std::swscanf(stored.c_str(), L"%d %d", &x, &y) != 2) x = y = 0;
    const wxSize size = frame.GetSize();
    // Only the stored corner point is tested. For a view at y 100 with height 600 and a frame 200
    // high, the fallback top is 800 / 2 - 100 = 300.
    if (view.Contains(wxPoint(x, y))) {
        frame.Move(x, y);
    } else {
        const int top = std::abs(view.y + view.y + view.height) / 2 - size.y / 2;
        frame.Move(view.x + view.width - size.x, top);
    }
}

void StoreToolFramePosition(wxTopLevelWindow& frame, const wchar_t* key)
{
    if (frame.IsIconized()) return;
    const wxPoint p = frame.GetPosition();
    fw::AppProfile().WriteString(L"PARAMETERS", key, fw::FromUtf8(KZVLib::FormatC("%d %d", p.x, p.y)));
}

void BindToolFramePlacement(wxTopLevelWindow& frame, const wchar_t* key)
{
    // The handler keeps the key pointer, not a copy, so the string must live as long as the frame.
    frame.Bind(wxEVT_SHOW, [&frame, key](wxShowEvent& e) {
        e.Skip();
        if (e.IsShown()) {
            auto* view = static_cast<wxWindow*>(g_hwndView);
            if (view)
                PlaceToolFrameOver(frame, wxRect(view->ClientToScreen(wxPoint(0, 0)), view->GetClientSize()), key);
        } else {
            StoreToolFramePosition(frame, key);
        }
    });
}
