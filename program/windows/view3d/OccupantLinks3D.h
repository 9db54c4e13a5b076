#pragma once
// What the 3D view draws of the occupant kinematics and of the finite-element
// model, which come with a later subsystem: each owner installs its link;
// without one the view shows neither. The kinematics link also tells the
// status overlay whether frames are loaded.
#include "program/windows/planview/PlanViewLinks.h"
#include "program/windows/view3d/StatusOverlay.h"

namespace Zeichna {
class DrawContext;
}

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
