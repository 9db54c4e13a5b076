/*
 * Runs a plan view without a visible window or a main frame, so that commands can be sent to it by
 * number. A stub window supplies a 64 by 64 offscreen surface, and a stub frame keeps the display
 * time. The constructor links the frame before it starts the view, and registers itself as
 * optimizer host last; the destructor undoes this in reverse order.
 */
#include "program/planview/PlanViewTrialHost.h"

#include "platform/gdi/Surface.h"
#include "program/app/AppFrameLink.h"
#include "program/frame/DisplayTime.h"
#include "program/planview/ColvexView.h"
#include "program/planview/PlanViewWindow.h"
#include "program/project/ProjectSupport.h"

// Requests to redraw, scroll or move the cursor are dropped, and the positions read back as zero,
// so a command gets fixed answers here.
class PlanViewTrialHost::Window : public PlanViewWindow {
public:
    gdi::WindowSurface& Surface() override { return m_surface; }
    POINT ClientSize() const override { return POINT{kSize, kSize}; }
    bool IsVisible() const override { return false; }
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

private:
    static constexpr int32_t kSize = 64;
    gdi::OffscreenSurface m_surface{kSize, kSize};
};

// The main frame's display time: the slider limits the time to the stored
// results, and going to the time puts the vehicles there.
class PlanViewTrialHost::Frame : public AppFrameLink {
public:
    bool HasMainFrame() override { return true; }
    double GetTimeEdit(bool) override { return m_time; }
    void SetTimeEdit(double t, bool) override { m_time = t; }
    void SetTimeSlider(double t) override
    {
        // The range is read anew on each call, because the stored results may have changed since
        // the last one.
        double tmin = 0, tmax = 0;
        GetResultTimeRange(tmin, tmax);
        m_time = UpdateTimeSlider(m_slider, t, tmin, tmax).t;
    }
    void GotoTime(int, bool) override
    {
        // If no cars could be placed at the time, the time stays as it was set and is not limited.
        if (PositionCarsAtTime(m_time).positioned) SetTimeSlider(m_time);
    }

private:
    double m_time = 0;
    TimeSliderState m_slider;
};

PlanViewTrialHost::PlanViewTrialHost()
    : m_window(std::make_unique<Window>()), m_frame(std::make_unique<Frame>()),
      m_view(std::make_unique<CColvexView>())
{
    SetFrameLink(m_frame.get());
    m_view->OnCreate(m_window.get());
    // The stub sends no size events, so the view is told its size here.
    m_view->OnSize(0, m_window->ClientSize().x, m_window->ClientSize().y);
    SetOptimizerHost(this);
}

PlanViewTrialHost::~PlanViewTrialHost()
{
    SetOptimizerHost(nullptr);
    // The view goes while the frame link still stands, so anything it asks of the frame during its
    // end is answered.
    m_view.reset();
    SetFrameLink(nullptr);
}

void PlanViewTrialHost::SendCommand(int id)
{
    m_view->OnCommand(id);
}
