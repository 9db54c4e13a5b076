#pragma once
// A window for the plan view without a window: an offscreen surface of a
// fixed size, no scroll bars and no pointer. The optimiser's workers carry
// out the plan view's commands on one; the benches paint into one.
#include "platform/gdi/Surface.h"
#include "program/windows/planview/PlanViewWindow.h"

#include <cstdint>
#include <string>

class OffscreenPlanViewWindow : public PlanViewWindow {
public:
    OffscreenPlanViewWindow(int32_t width, int32_t height, bool visible)
        : m_width(width), m_height(height), m_visible(visible), m_surface(width, height)
    {}

    gdi::WindowSurface& Surface() override { return m_surface; }
    POINT ClientSize() const override { return POINT{m_width, m_height}; }
    bool IsVisible() const override { return m_visible; }
    void Redraw(bool) override {}
    void SetScrollBar(PlanViewBar, int32_t, int32_t, int32_t, int32_t) override {}
    int32_t GetScrollPos(PlanViewBar) const override { return 0; }
    void SetScrollPos(PlanViewBar, int32_t) override {}
    POINT CursorPos() const override { return POINT{0, 0}; }
    void SetCursorPos(POINT) override {}
    void SetCursor(const std::wstring&, int32_t) override {}
    void PostLButtonDown(uint32_t, POINT) override {}
    void SendLButtonUp(uint32_t, POINT) override {}
    uint32_t PixelAt(POINT) const override { return 0; }

protected:
    gdi::OffscreenSurface& Offscreen() { return m_surface; }
    const gdi::OffscreenSurface& Offscreen() const { return m_surface; }

private:
    int32_t m_width, m_height;
    bool m_visible;
    gdi::OffscreenSurface m_surface;
};
