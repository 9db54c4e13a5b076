#pragma once
// Where a running search shows its progress: the optimiser window while it
// is open, else the status bar the application installs.
class OptimizerProgressView {
public:
    virtual ~OptimizerProgressView() = default;
    // The last trial's error, the best error so far and the simulated trials.
    virtual void ShowProgress(double error, double bestError, int evaluations) = 0;
};

// Null while nothing shows the progress.
extern OptimizerProgressView* g_pOptimizerFrame;
