#pragma once
// The mouse held by one window from a press to its release, and the cursors
// the plan view chooses from the program's resources. The toolkit captures
// the mouse without confining the pointer. One surface at a time holds the
// clip, as one window holds the mouse; asking again changes nothing.
#include "platform/gdi/GdiTypes.h"

#include <cstdint>
#include <string>

class PlanViewWindow;
namespace gdi {
class WindowSurface;
}

// Captures the mouse for the surface; the surface that held the clip before
// (null for none). A surface that already holds it is not captured twice.
gdi::WindowSurface* ClipCursorToWindow(gdi::WindowSurface& surface);
// Frees the clip and the capture of the surface that holds them, if any.
void ReleaseCursorClip();
// The surface goes away: it no longer holds the clip.
void ForgetCursorClip(const gdi::WindowSurface& surface);

// A cursor of the program's resources, by name or by number; no name and
// number 0 is the standard arrow.
struct ViewCursor {
    const wchar_t* name;
    int32_t id;
    bool operator==(const ViewCursor& other) const { return id == other.id && std::wstring(name) == other.name; }
};
inline constexpr ViewCursor kArrowCursor{L"", 0};
inline constexpr ViewCursor kShowMarkCursor{L"SHOWMARK", 0};
inline constexpr ViewCursor kPanCursor{L"", 377};
inline constexpr ViewCursor kZoomCursor{L"", 399};
inline constexpr ViewCursor kMoveCarCursor{L"", 408};
inline constexpr ViewCursor kTurnCarCursor{L"", 409};

// The window's cursor from now on, until it is set again.
void SetWindowClassCursor(PlanViewWindow& window, const ViewCursor& cursor);

// The picture file of a cursor or bitmap resource, relative to the program's
// folder ("cursors/SHOWMARK.png", "cursors/377.png"); empty for the arrow.
// Every cursor picture is 32 × 32 pixels with its hot spot in the middle.
std::wstring CursorResourceFile(const std::wstring& name, int32_t id);
inline constexpr POINT kCursorHotSpot{16, 16};
