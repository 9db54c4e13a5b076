#pragma once
// The engine half of the multibody step over the Open Dynamics Engine: one
// world for the whole process, mirrored from the program's system at each
// build, given the system's own loads before every world step and read back
// after it.
#include "program/model/multibody/MBSystem.h"

#include <ode/ode.h>

#include <cstdint>
#include <vector>

// Status-line notes, each followed by the body's name.
enum : uint32_t {
    kStrMBBodyNotUsable = 296, // mass, inertia or start state the engine cannot take
    kStrMBLoadNotUsable = 297, // a load that is not a finite number stopped the run
};

// Null until the first build; every build sets its parameters again.
extern dWorldID g_ODEWorld;
// Slot i is the ODE body of the system's i-th body.
extern std::vector<dBodyID> g_ODEBodies;
// The built joints one after another from slot 0, null slots up to the
// joint count, then one slot per friction motor.
extern std::vector<dJointID> g_ODEJoints;

class CODEEngine final : public MBEngine {
public:
    void BuildODEWorld(CMBSystem& system) override;
    void ApplyForcesToODE(CMBSystem& system) override;
    void StepWorld(CMBSystem& system, double h) override;
    void ReadBackODEStates(CMBSystem& system) override;
    bool CanStep(const CMBSystem& system) const override;

    // Destroys the world and empties both handle lists; runs before the
    // library closes, which leaves nothing for a later start to trip over.
    void DestroyWorld();

private:
    // The system of the last good build; the step touches no other.
    const CMBSystem* m_pBuilt = nullptr;
    // One record per joint of the build, filled by the library at each step.
    // The engine owns them, so no step writes into a joint that has gone.
    std::vector<dJointFeedback> m_Feedback;
};

CODEEngine& TheODEEngine();

// The library's own test of a mass record, made without the library (which
// prints on a refusal): mass above 0 and the symmetric inertia built from
// the upper triangle positive definite; anything not finite fails too.
bool MBMassUsable(double mass, const Tensa::Matrix3d& inertia);
