#pragma once
// One vehicle pose of the plan view: its body drawing (generated, time
// dependent or a photograph), wheels, drawbar, hitch, direction line and
// centre-of-gravity circle; with a DXF writer the entities go to the writer
// instead of the screen (circles stay on the screen).
#include "platform/tensa/AffineTransformation3.h"
#include "platform/tensa/Vector3.h"
#include "program/model/vehicle/CarWheelState.h"

#include <cstdint>

namespace Zeichna {
class CDxfDraw;
class DrawContext;
class DxfWriter;
} // namespace Zeichna
class C2DCarBitmap;

// The pose's drawing: the time-dependent drawing under display bit 3, the
// photograph, or the body drawing; an index from 32 on draws the impact outline.
void DrawCarAtPosition(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer, const Tensa::Vector3d& pos,
                       const Tensa::Vector3d& phi, const Tensa::Vector3d& dir, const double* steer, uint16_t kind,
                       int index, double time, uint16_t status, const CarWheelState* wheelStates,
                       const Tensa::Vector3d* wheelPoints, int secondary);
void DrawCarDrawing(Zeichna::CDxfDraw* drawing, Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer,
                    const Tensa::Vector3d& pos, const Tensa::Vector3d& phi, const Tensa::Vector3d& dir,
                    const double* steer, uint16_t kind, int index, bool recolour, const CarWheelState* wheelStates,
                    const Tensa::Vector3d* wheelPoints, int secondary, bool skipBody);
void DrawCarImpactOutline(Zeichna::CDxfDraw* drawing, Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer, float x,
                          float y, float z, float roll, float pitch, float yaw, float dx, float dy, float dz,
                          const double* steer, uint16_t kind, int index);
// The rectangle 2r along the rolling direction and 2w across, centred at
// (x, y) and turned by a; with a writer four lines through the transform in
// the context's pen colour.
void DrawWheelRect(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer, const Tensa::AffineTransformation3d& transform,
                   double x, double y, double r, double w, double a);
// The photograph's corners at the pose, its pixel width on the vehicle's length.
void SetCarBitmapCorners(C2DCarBitmap& photo, int index, const Tensa::Vector3d& pos, const Tensa::Vector3d& phi);
bool IsPointNear(const Tensa::Vector3d& a, const Tensa::Vector3d& b, double tolerance);
