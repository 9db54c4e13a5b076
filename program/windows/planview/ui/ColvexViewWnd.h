#pragma once
// The plan view's window: a drawing surface with its own scroll bars that
// owns the headless view and hands it every toolkit event (mouse, wheel,
// keys, characters, scroll bars, size, paint, timer). It is the view's
// PlanViewWindow.
#include "platform/ui/DrawingSurface.h"
#include "program/core/ProgramState.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/PlanViewHooks.h"
#include "program/windows/planview/PlanViewWindow.h"

#include <wx/cursor.h>
#include <wx/timer.h>

#include <map>
#include <memory>
#include <string>

class wxSlider;

class CColvexViewWnd : public ui::DrawingSurface, public PlanViewWindow {
public:
    // Timer 1 ticks each second.
    static constexpr int kTimerId = 1;
    static constexpr int kTimerMs = 1000;
    // GTK reports no end of a live resize: the size is taken as stable when
    // no size event came for this long.
    static constexpr int kResizeSettleMs = 200;

    // The window and its view; null when the view's creation failed (a tool
    // window could not be made), the window then being gone again.
    static CColvexViewWnd* Create(wxWindow* parent);
    ~CColvexViewWnd() override;

    CColvexView& View() { return *m_pView; }
    CViewParams& Params() { return m_pView->Params(); }

    // PlanViewWindow
    gdi::WindowSurface& Surface() override { return ui::DrawingSurface::Surface(); }
    POINT ClientSize() const override;
    bool IsVisible() const override { return IsShownOnScreen(); }
    void Redraw(bool now) override;
    void SetScrollBar(PlanViewBar bar, int32_t min, int32_t max, int32_t page, int32_t pos) override;
    int32_t GetScrollPos(PlanViewBar bar) const override;
    void SetScrollPos(PlanViewBar bar, int32_t pos) override;
    POINT CursorPos() const override;
    void SetCursorPos(POINT pt) override;
    void SetCursor(const std::wstring& name, int32_t id) override;
    void PostLButtonDown(uint32_t flags, POINT pt) override;
    void SendLButtonUp(uint32_t flags, POINT pt) override;
    uint32_t PixelAt(POINT pt) const override;
    void* PresentHandle() override;

private:
    explicit CColvexViewWnd(wxWindow* parent);

    void OnMouse(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnScrollEvent(wxScrollWinEvent& event);
    void OnSizeEvent(wxSizeEvent& event);
    int32_t SizeType() const;
    void RegisterCommands();

    // The Direct3D painting presents into the window's buffer through this.
    class PresentTarget;
    std::unique_ptr<PresentTarget> m_pPresent;
    std::unique_ptr<CColvexView> m_pView;
    wxTimer m_timer;
    wxTimer m_resizeSettle;
    int32_t m_scrollMin[2] = {0, 0};
    std::map<std::wstring, wxCursor> m_cursors;
    bool m_bCreated = false;
    // The key whose character event is still to come.
    int32_t m_nTypingKey = 0;
};

// The windows of the tool-window slots that have no factory yet: an
// empty hidden child of the view with the caption, place and size asked for.
ToolWindow* MakeEmptyToolWindow(const PlanToolWindowSpec& spec);
// The status bar's zoom slider (pane 59147) talks to the plan view.
void BindZoomSlider(wxSlider* slider);
