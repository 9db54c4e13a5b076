#pragma once
// The analyses of the kinematics bar turned into driving programmes: each
// analysed vehicle gets the phases that lead it from its start to the
// collision and its collision speed as start speed, and runs backwards to
// its start alone.
#include "program/model/kinematics/KinColumns.h"

// The windows that show results; the window layer gives its own, tests theirs.
class KinResultWindows {
public:
    virtual ~KinResultWindows() = default;
    virtual void RefreshValues() {}
    virtual void UpdateDiagrams() {}
    virtual void ShowDiagrams() {}
};

// The columns of analysis type 0 or 1, left then right.
void ApplyAccStopToVehicles(const KinBarValues& bar, KinResultWindows& windows);
// The columns of analysis type 2, left then right.
void ApplyPreImpactToVehicles(const KinBarValues& bar, KinResultWindows& windows);
// Both, acceleration analyses first.
void ApplyKinToVehicles(const KinBarValues& bar, KinResultWindows& windows);
