#pragma once
// The optimiser drives the simulation only through the main frame's commands,
// each carried out to completion before the send returns. The window layer
// installs a host that routes them to the plan view and holds the
// long-operation guard during a run; tests install their own. Without a host
// nothing is carried out.
#include "program/core/AutomationLinks.h"

#include <cstdint>

enum : int {
    kCmdOpenForwardImpact = 106,
    kCmdShowFirstStep = 32793,
    kCmdShowLastStep = 32794,
};

class OptimizerHost {
public:
    virtual ~OptimizerHost() = default;
    virtual void SendCommand(int id) { (void)id; }
    virtual bool HasMainFrame() const { return false; }
    // The main frame's active view is the plan view.
    virtual bool PlanViewActive() const { return false; }
    virtual void RedrawPlanViewNow() {}
    virtual void InvalidatePlanView() {}
    // Around a run or an evaluation: commands that would destroy the project
    // or start another run wait until EndOperation.
    virtual void BeginOperation() {}
    virtual void EndOperation() {}
};

// Installs a host (not owned); null restores the one without windows.
void SetOptimizerHost(OptimizerHost* host);
OptimizerHost& GetOptimizerHost();

// Holds the host's long-operation guard for the life of a scope.
class OptimizerOperation {
public:
    OptimizerOperation() { GetOptimizerHost().BeginOperation(); }
    ~OptimizerOperation() { GetOptimizerHost().EndOperation(); }
    OptimizerOperation(const OptimizerOperation&) = delete;
    OptimizerOperation& operator=(const OptimizerOperation&) = delete;
};

// A switch that a run or an evaluation changes goes back to its value
// however the scope is left, also when a trial throws.
class SavedSwitch {
public:
    explicit SavedSwitch(int32_t& value) : m_value(value), m_saved(value) {}
    ~SavedSwitch() { m_value = m_saved; }
    SavedSwitch(const SavedSwitch&) = delete;
    SavedSwitch& operator=(const SavedSwitch&) = delete;
    int32_t Saved() const { return m_saved; }

private:
    int32_t& m_value;
    int32_t m_saved;
};
