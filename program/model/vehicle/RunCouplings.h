#pragma once
// What a run asks of the subsystems beside the vehicles: the multibody
// system, the finite-element coupling and the windows refreshed after each
// pass and at the end (main frame, values window, base-values and phase
// dialogs, diagrams, 3D window). The defaults do what an empty multibody
// system and no such windows do; the application installs its own, tests
// theirs.
class RunCouplings {
public:
    virtual ~RunCouplings() = default;
    virtual void MultibodyStep(double /*dt*/, bool /*backward*/) {}
    virtual bool MultibodyStopCriterion() { return true; }
    virtual void MultibodyStoreTimeStep() {}
    virtual void FiniteElementsSimulateTo(double /*dt*/) {}
    virtual void RefreshDisplays(double /*tMax*/) {}
    // After an output of the finite-element document's run, as after a pass.
    virtual void Redraw3DWindow() {}
    virtual void EndOfPasses(double /*tMax*/) {}
};

RunCouplings& GetRunCouplings();
// Installs couplings (null: the defaults); returns the previous ones.
RunCouplings* SetRunCouplings(RunCouplings* couplings);
