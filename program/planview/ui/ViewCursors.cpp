/*
 * Maps a resource name or number to a toolkit cursor, reading its picture on the first request and
 * serving it from a static map afterwards.
 */
#include "program/planview/ui/ViewCursors.h"

#include "kzvlib/KZVWinApp.h"
#include "program/planview/CursorClip.h"

#include <wx/image.h>

#include <map>

const wxCursor& LoadViewCursor(const std::wstring& name, int32_t id)
{
    static std::map<std::wstring, wxCursor> loaded;
    const std::wstring file = CursorResourceFile(name, id);
    if (file.empty()) return *wxSTANDARD_CURSOR;
    auto it = loaded.find(file);
    if (it == loaded.end()) {
        wxImage image;
        // The arrow is stored for a picture that fails to load as well, so later requests do not
        // try the file again.
        wxCursor cursor = *wxSTANDARD_CURSOR;
        if (image.LoadFile(KZVLib::CKZVWinApp::GetModulePath() + file, wxBITMAP_TYPE_PNG)) {
            image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, kCursorHotSpot.x);
            image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, kCursorHotSpot.y);
            cursor = wxCursor(image);
        }
        it = loaded.emplace(file, cursor).first;
    }
    return it->second;
}
