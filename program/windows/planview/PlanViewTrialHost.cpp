/*
 * Carries out plan view commands on an offscreen view, with a minimal main frame that only keeps a
 * display time. The constructor installs the host and the frame as global links and the destructor
 * clears them, so only one host should exist at a time.
 */
#include "program/windows/planview/PlanViewTrialHost.h"

#include "program/core/AppFrameLink.h"
#include "program/windows/frame/DisplayTime.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/OffscreenPlanViewWindow.h"
#include "program/project/ProjectSupport.h"

class PlanViewTrialHost::Window : public OffscreenPlanViewWindow {
public:
    Window() : OffscreenPlanViewWindow(64, 64, false) {}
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
        double tmin = 0, tmax = 0;
        GetResultTimeRange(tmin, tmax);
        // The time kept is the one the slider settled on, which may differ from the one asked for.
        m_time = UpdateTimeSlider(m_slider, t, tmin, tmax).t;
    }
    void GotoTime(int, bool) override
    {
        if (PositionCarsAtTime(m_time).positioned) SetTimeSlider(m_time);
    }

private:
    double m_time = 0;
    TimeSliderState m_slider;
};

PlanViewTrialHost::PlanViewTrialHost()
    : m_window(std::make_unique<Window>()), m_frame(std::make_unique<Frame>()), m_view(std::make_unique<CColvexView>())
{
    SetFrameLink(m_frame.get());
    m_view->OnCreate(m_window.get());
    m_view->OnSize(0, m_window->ClientSize().x, m_window->ClientSize().y);
    SetOptimizerHost(this);
}

PlanViewTrialHost::~PlanViewTrialHost()
{
    // The host goes first, so no command reaches a view being destroyed; the frame link stays
    // until the view is gone.
    SetOptimizerHost(nullptr);
    m_view.reset();
    SetFrameLink(nullptr);
}

void PlanViewTrialHost::SendCommand(int id)
{
    m_view->OnCommand(id);
}
