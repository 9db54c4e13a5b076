#pragma once
// What the plan view's scene draws of subsystems built later: the main
// frame's picture time, background pictures, the multibody system, occupant
// results, the finite-element model, user-defined positions and the impact
// windows. Each owner installs its link; without one that layer
// draws nothing and adds nothing to the extents.
#include "program/core/OccupantReplay.h"
#include "platform/tensa/AffineTransformation3.h"
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"
#include "program/windows/planview/PlanViewLinks.h"
#include "program/model/vehicledata/CustomVehPositions.h"
#include "zeichna/render/fRect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zeichna {
class CDxfDraw;
class DrawContext;
class DxfWriter;
} // namespace Zeichna

// One user-defined position: a time and the vehicles it shows (bit i for vehicle i).
using CustomVehPos = CCustomVehPos;

// A vehicle at its impact position.
struct ImpactPose {
    Tensa::Vector3d pos, phi, dir;
    double steer[40] = {};
    double time = 0;
};

class PlanViewSceneLink {
public:
    virtual ~PlanViewSceneLink() = default;

    // The main frame's display time [s]; 0 without a frame.
    virtual double PictureTime() { return 0.0; }

    // Background pictures, through transform when given (pictures in a vehicle's frame).
    virtual void DrawRasterImages(Zeichna::DrawContext& dc, const Tensa::AffineTransformation3d* transform)
    {
        (void)dc, (void)transform;
    }
    // Every picture's four corners [m].
    virtual std::vector<Tensa::Vector2d> RasterImageCorners() { return {}; }

    // The multibody system.
    virtual bool MultibodyShown() { return false; }
    virtual double MultibodyEndTime() { return 0.0; }
    virtual void DrawMultibody(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer, double t)
    {
        (void)dc, (void)writer, (void)t;
    }
    // The box of the element the multibody pick tool has selected.
    virtual void DrawMultibodySelection(Zeichna::DrawContext& dc) { (void)dc; }
    virtual bool MultibodyExtents(Zeichna::fRect& out)
    {
        (void)out;
        return false;
    }

    // Occupant-solver results and the finite-element model at time t.
    virtual void DrawOccupantResults(Zeichna::DrawContext& dc, double t) { TheOccupantReplay().Draw2D(dc, t); }
    virtual void DrawFiniteElements(Zeichna::DrawContext& dc, double t) { (void)dc, (void)t; }

    // The project's user-defined positions.
    virtual std::vector<CustomVehPos> CustomPositions() { return g_pCustomVehPositions->Records(); }

    // The impact windows: the forward one shown, the current impact's
    // geometry drawn while it is, and a vehicle's impact position.
    virtual bool IsForwardDlgVisible() { return false; }
    virtual void DrawCurrentImpact(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer, bool withMomentum)
    {
        (void)dc, (void)writer, (void)withMomentum;
    }
    virtual bool GetImpactPose(int car, ImpactPose& out)
    {
        (void)car, (void)out;
        return false;
    }
    // A pick of the kinematics bar (frame bar 1006) is going on: the impact point shows.
    virtual bool IsImpactPickActive() { return false; }

    // The vehicle body drawing being edited alone in the view, and its vehicle (negative for none).
    virtual Zeichna::CDxfDraw* EditedCarDrawing() { return nullptr; }
    virtual int EditedCar() { return -1; }
};

using SceneLink = PlanViewLinkSlot<PlanViewSceneLink>;
