#pragma once
// A plan view window without a window: an offscreen buffer of a given client
// size, and a record of what the view asked of it (repaints, scroll bars,
// cursor, pointer moves, posted and sent button messages). Paint() draws the
// attached view into the buffer as a paint message would.
#include "platform/gdi/Surface.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/PlanViewWindow.h"

#include <cstdint>
#include <string>
#include <vector>

class RecordingPlanViewWindow : public PlanViewWindow {
public:
    struct ScrollBarState {
        int32_t min = 0, max = 0, page = 0, pos = 0;
        int sets = 0; // SetScrollBar calls
    };
    struct ButtonMessage {
        uint32_t flags;
        POINT pt;
    };

    RecordingPlanViewWindow(int32_t cx, int32_t cy) : m_surface(cx > 0 ? cx : 1, cy > 0 ? cy : 1), m_size{cx, cy} {}

    // The view painted by Paint() and by redraws with now; null paints nothing.
    void Attach(CColvexView* view) { m_pView = view; }
    // A new client size; the buffer follows (the view's OnSize is the caller's).
    void Resize(int32_t cx, int32_t cy)
    {
        m_size = POINT{cx, cy};
        m_surface.Buffer().Resize(cx > 0 ? cx : 1, cy > 0 ? cy : 1);
    }

    // A paint message: the view draws the whole client into the buffer.
    void Paint()
    {
        ++m_nPaints;
        if (!m_pView) return;
        if (CDC* dc = m_surface.AcquireDC()) {
            m_pView->OnDraw(dc, false);
            m_surface.ReleaseDC(dc);
        }
    }

    gdi::OffscreenSurface& Offscreen() { return m_surface; }

    gdi::WindowSurface& Surface() override { return m_surface; }
    POINT ClientSize() const override { return m_size; }
    bool IsVisible() const override { return m_bVisible; }
    void Redraw(bool now) override
    {
        ++m_nRedraws;
        if (now) {
            ++m_nRedrawsNow;
            Paint();
        }
    }

    void SetScrollBar(PlanViewBar bar, int32_t min, int32_t max, int32_t page, int32_t pos) override
    {
        ScrollBarState& s = Bar(bar);
        s.min = min;
        s.max = max;
        s.page = page;
        s.pos = pos;
        ++s.sets;
    }
    int32_t GetScrollPos(PlanViewBar bar) const override { return m_bars[Index(bar)].pos; }
    void SetScrollPos(PlanViewBar bar, int32_t pos) override { Bar(bar).pos = pos; }

    POINT CursorPos() const override { return m_cursor; }
    void SetCursorPos(POINT pt) override
    {
        m_cursor = pt;
        m_cursorMoves.push_back(pt);
    }
    void SetCursor(const std::wstring& name, int32_t id) override
    {
        m_cursorName = name;
        m_cursorId = id;
        ++m_nCursorSets;
    }

    void PostLButtonDown(uint32_t flags, POINT pt) override { m_posted.push_back({flags, pt}); }
    void SendLButtonUp(uint32_t flags, POINT pt) override { m_sent.push_back({flags, pt}); }

    // COLORREF layout (0x00BBGGRR) of the buffer's 0x00RRGGBB pixel; 0xFFFFFFFF outside.
    uint32_t PixelAt(POINT pt) const override
    {
        if (pt.x < 0 || pt.y < 0 || pt.x >= m_size.x || pt.y >= m_size.y) return 0xFFFFFFFFu;
        const uint32_t rgb = m_surface.Pixels()[size_t(pt.y) * size_t(m_size.x) + size_t(pt.x)];
        return (rgb >> 16 & 0xFFu) | (rgb & 0xFF00u) | (rgb & 0xFFu) << 16;
    }

    ScrollBarState& Bar(PlanViewBar bar) { return m_bars[Index(bar)]; }

    bool m_bVisible = true;
    int m_nRedraws = 0;
    int m_nRedrawsNow = 0;
    int m_nPaints = 0;
    POINT m_cursor{0, 0};
    std::vector<POINT> m_cursorMoves;
    std::wstring m_cursorName;
    int32_t m_cursorId = 0;
    int m_nCursorSets = 0;
    std::vector<ButtonMessage> m_posted;
    std::vector<ButtonMessage> m_sent;

private:
    static size_t Index(PlanViewBar bar) { return bar == PlanViewBar::Horizontal ? 0 : 1; }

    gdi::OffscreenSurface m_surface;
    POINT m_size;
    CColvexView* m_pView = nullptr;
    ScrollBarState m_bars[2];
};
