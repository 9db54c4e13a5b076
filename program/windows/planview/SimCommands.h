#pragma once
// What the plan view's simulation and analysis commands ask of dialogs and
// subsystems built elsewhere. The modal dialogs are hooks the window layer
// installs (without one a dialog counts as cancelled); the later subsystems
// answer through one link (without it nothing is there).
#include "program/core/OccupantReplay.h"
#include "program/windows/planview/PlanViewLinks.h"
#include "program/model/collision/CarStiffnessCurve.h"
#include "program/model/vehicledata/CustomVehPositions.h"

#include <cstdint>
#include <functional>
#include <vector>

class CColvexView;

// The run settings the simulation-parameters dialog edits.
struct SimParameterValues {
    int32_t stopCriterion = 0; // the radio of the stop criteria
    double maxSimTime = 5.0;   // [s], the dialog accepts 0.01 to 100
    int32_t saveEveryStep = 0;
    int32_t showInactiveCars = 0;
    int32_t updateInactiveCars = 0;
};

// The simulation parameters command without its repaint: the dialog runs on
// the run settings; only on OK they take its values and the profile keeps
// them (SAVEINTEGRSTEP, SIMSTOPKRIT, then MAXSIMTIME as "%f"). True on OK;
// no dialog counts as cancelled.
bool EditSimulationParameters(const std::function<bool(SimParameterValues& values)>& dialog);

struct SimCommandDialogs {
    // Vehicle activation and time step (dialog 139); true on OK.
    std::function<bool(SimParameterValues& values)> simulationParameters;
    // Force-deflection database (dialog 317): one curve per vehicle in table
    // order; true on OK with the curves changed in place.
    std::function<bool(std::vector<CarStiffnessCurve>& curves)> stiffness;
    // Stiffness sheet of the third impact model, title string 41011.
    std::function<void()> rurov3Sheet;
    // Steering manoeuvre (dialog 208).
    std::function<void()> kinSteering;
    // User-defined vehicle positions (dialog 427); true on OK.
    std::function<bool()> customVehPositions;
    // The forward impact window over the view; it registers its controller
    // as g_pRurovForwardsDlg. Without one the controller is made and shown
    // without a window.
    std::function<void(CColvexView& view)> createForwardImpact;
};
SimCommandDialogs& TheSimCommandDialogs();

class PlanViewSimLink {
public:
    virtual ~PlanViewSimLink() = default;
    // The user-defined vehicle positions: a new one at t [s]; every time moved by dt [s].
    virtual void AddCustomVehPos(double t) { g_pCustomVehPositions->Add(t); }
    virtual void ShiftCustomVehPosTimes(double dt) { g_pCustomVehPositions->ShiftTimes(dt); }
    // Every multibody body of the program's system to its first or last stored step.
    virtual void RestoreMultibodyState(bool last);
    // The 3D window holds an occupant-solver replay.
    virtual bool HasOccupantReplay() { return TheOccupantReplay().IsLoaded(); }
};
using SimLink = PlanViewLinkSlot<PlanViewSimLink>;

// Destroys the forward impact controller that command 106 made while no
// window layer makes the window, if it still exists.
void DestroyOwnedForwardImpact();
