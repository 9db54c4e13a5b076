#include "program/windows/planview/CursorClip.h"

#include "platform/gdi/Surface.h"
#include "program/windows/planview/PlanViewWindow.h"

namespace {

gdi::WindowSurface* g_pClipped = nullptr;

} // namespace

gdi::WindowSurface* ClipCursorToWindow(gdi::WindowSurface& surface)
{
    gdi::WindowSurface* previous = g_pClipped;
    if (previous == &surface) return previous;
    ReleaseCursorClip();
    // Our own capture, released once by ReleaseCursorClip: captures of the
    // surface are counted, and others (a rubber band) hold theirs apart.
    surface.SetCapture();
    g_pClipped = &surface;
    return previous;
}

void ReleaseCursorClip()
{
    gdi::WindowSurface* surface = g_pClipped;
    g_pClipped = nullptr;
    // Another window may have taken the mouse meanwhile.
    if (surface && surface->HasCapture()) surface->ReleaseCapture();
}

void ForgetCursorClip(const gdi::WindowSurface& surface)
{
    if (g_pClipped == &surface) g_pClipped = nullptr;
}

void SetWindowClassCursor(PlanViewWindow& window, const ViewCursor& cursor)
{
    window.SetCursor(cursor.name, cursor.id);
}

std::wstring CursorResourceFile(const std::wstring& name, int32_t id)
{
    if (!name.empty()) return L"cursors/" + name + L".png";
    if (id == 0) return std::wstring();
    return L"cursors/" + std::to_wstring(id) + L".png";
}
