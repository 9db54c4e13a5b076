#pragma once
// Stands in for the optimiser window until the collision tool windows are
// built: the searches show their progress through it while one is open.
class COptimizerFrame {
public:
    virtual ~COptimizerFrame() = default;
    // The last trial's error, the best error so far and the simulated trials.
    virtual void ShowProgress(double error, double bestError, int evaluations) = 0;
};

// The open optimiser window; null while there is none.
extern COptimizerFrame* g_pOptimizerFrame;
