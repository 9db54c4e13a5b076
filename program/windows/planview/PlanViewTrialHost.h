#pragma once
// The plan view without a window carrying out the optimiser's commands as
// the window program's plan view and main frame carry them out: the reset,
// the new start, the run, the last step at the frame's display time and the
// forward impact controller. The optimiser's workers run their trials
// through it, and a search without windows that must give the same results.
#include "program/model/collision/OptimizerHost.h"

#include <memory>

class CColvexView;

class PlanViewTrialHost : public OptimizerHost {
public:
    // Makes the view and installs itself as the optimiser's host and its
    // display time as the main frame's.
    PlanViewTrialHost();
    ~PlanViewTrialHost() override;
    PlanViewTrialHost(const PlanViewTrialHost&) = delete;
    PlanViewTrialHost& operator=(const PlanViewTrialHost&) = delete;

    void SendCommand(int id) override;
    bool HasMainFrame() const override { return true; }
    bool PlanViewActive() const override { return true; }

    CColvexView& View() { return *m_view; }

private:
    class Window;
    class Frame;
    std::unique_ptr<Window> m_window;
    std::unique_ptr<Frame> m_frame;
    std::unique_ptr<CColvexView> m_view;
};
