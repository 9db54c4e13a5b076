#pragma once
// The stiffness dialog's graph on a drawing device: the measured force over
// deflection of a crash test, the vehicle's ten-point characteristic and its
// unloading line, the feedback of a dragged point, and the picture of the
// test vehicle with its principal direction of force.
#include "platform/gdi/Gdi.h"
#include "program/model/collision/StiffnessFit.h"

namespace gdi {
class Device;
}

namespace StiffnessGraph {

// A press within this many pixels of a point picks it.
constexpr int kPickRadius = 3;

// The world range laid onto a rectangle of pixels: deflection across, force up.
struct Mapping {
    RECT rc{0, 0, 1, 1};
    StiffnessGraphRange range;

    POINT ToPixel(double deflection, double force) const;
    void ToWorld(POINT p, double& deflection, double& force) const;
};

// The first point (in index order) within kPickRadius of p; -1 for none.
int PickPoint(const Mapping& m, const CarStiffnessCurve& curve, POINT p);

// Clears the rectangle and draws, confined to it: the test curve in blue when
// it has more than one finite sample, the dotted grid at the inner quarters,
// and with a curve its points in red with markers and the green unloading line.
void Draw(gdi::Device& dc, const Mapping& m, const float* w, const float* F, int n, const CarStiffnessCurve* curve);

// The lines from the neighbours to point index and its marker, in not-XOR:
// drawn a second time in the same place they are gone.
void DrawDragFeedback(gdi::Device& dc, const Mapping& m, const CarStiffnessCurve& curve, int index);

// The blue arrow of the principal direction of force pdof [deg] in the picture
// rectangle rc: from the circle around the picture's size inward to the circle
// around the vehicle bitmap's size (inner: half its smaller side), with a
// filled head at its inner end pointing to the centre.
void DrawForceArrow(gdi::Device& dc, const RECT& rc, int inner, double pdof);

} // namespace StiffnessGraph
