#pragma once
// What the plan view needs of its window. The wx window of planview/ui gives
// it; headless runs and tests give a recording form with a client size.
#include "platform/gdi/Surface.h"

#include <cstdint>
#include <string>

// Scroll bars of the plan view.
enum class PlanViewBar { Horizontal, Vertical };

class PlanViewWindow {
public:
    virtual ~PlanViewWindow() = default;

    // The drawing surface: device contexts, mouse capture, pointer warps.
    virtual gdi::WindowSurface& Surface() = 0;
    // Client size in pixels.
    virtual POINT ClientSize() const = 0;
    virtual bool IsVisible() const = 0;
    // A full repaint; now paints before returning.
    virtual void Redraw(bool now) = 0;

    virtual void SetScrollBar(PlanViewBar bar, int32_t min, int32_t max, int32_t page, int32_t pos) = 0;
    virtual int32_t GetScrollPos(PlanViewBar bar) const = 0;
    virtual void SetScrollPos(PlanViewBar bar, int32_t pos) = 0;

    // The pointer in client pixels, and moving it there.
    virtual POINT CursorPos() const = 0;
    virtual void SetCursorPos(POINT pt) = 0;
    // A cursor of the program's resources by name ("SHOWMARK") or number; an
    // empty name and 0 is the standard arrow.
    virtual void SetCursor(const std::wstring& name, int32_t id) = 0;

    // A button press put behind the current event, and a release handled at once.
    virtual void PostLButtonDown(uint32_t flags, POINT pt) = 0;
    virtual void SendLButtonUp(uint32_t flags, POINT pt) = 0;

    // The colour of a client pixel as last painted (COLORREF layout).
    virtual uint32_t PixelAt(POINT pt) const = 0;

    // What the Direct3D painting presents into; null for none.
    virtual void* PresentHandle() { return nullptr; }
};
