#pragma once
// What the 3D view draws of the occupant kinematics and of the finite-element
// model: the occupant replay and the model document install their links;
// without them the view shows neither. The kinematics link also tells the
// view's status overlay whether frames are loaded.
#include "program/core/PlanViewLinkSlot.h"

namespace Zeichna {
class DrawContext;
}

// The occupant replay as the time line needs it: with frames loaded the time
// shown is snapped to its 5 ms steps. This one has none.
class StatusOccupantReplay {
public:
    virtual ~StatusOccupantReplay() = default;
    virtual bool HasFrames() const { return false; }
};

class View3DKinematicsLink : public StatusOccupantReplay {
public:
    virtual void Draw3D(Zeichna::DrawContext& dc, double t) { (void)dc, (void)t; }
};

class View3DFiniteElementLink {
public:
    virtual ~View3DFiniteElementLink() = default;
    virtual void Draw(Zeichna::DrawContext& dc, double t) { (void)dc, (void)t; }
};

using KinematicsLink3D = PlanViewLinkSlot<View3DKinematicsLink>;
using FiniteElementLink3D = PlanViewLinkSlot<View3DFiniteElementLink>;
