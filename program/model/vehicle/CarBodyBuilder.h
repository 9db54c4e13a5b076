#pragma once
// What the generated body kinds share: the vehicle's reference stations and
// units, and the writer that appends one four-cornered face.
#include "program/model/vehicle/Car.h"

#include <cstdint>

namespace Zeichna {
class CDxfDraw;
}

// Units and stations along x of one body, in metres, vehicle frame.
struct BodyFrame {
    double L = 0, W = 0, H = 0;    // length / 137, width / 51, height / 42
    double h = 0;                  // the height
    double F = 0, R = 0;           // front and rear end
    double A1 = 0, A2 = 0, A3 = 0; // front, second and third axle
};

struct BodyPoint {
    double x, y, z;
};

// Appends faces of colour 0 on the default layer; windows (group 151) carry
// the transparency bit besides the style word.
class BodyFaceWriter {
public:
    BodyFaceWriter(Zeichna::CDxfDraw& drawing, uint16_t style, double dx, double dy)
        : m_drawing(drawing), m_style(style), m_dx(dx), m_dy(dy)
    {}
    void operator()(uint16_t group, const BodyPoint& a, const BodyPoint& b, const BodyPoint& c,
                    const BodyPoint& d) const;

private:
    Zeichna::CDxfDraw& m_drawing;
    uint16_t m_style;
    double m_dx, m_dy;
};

constexpr uint16_t kFaceNoOutline = 0x400;
constexpr uint16_t kFaceTransparent = 0x800;
constexpr uint16_t kWindowGroup = 151;

// The 63 faces of the car body from the vehicle's shape record.
void AppendCarBody(const VehShapeParams& shape, const BodyFrame& b, const BodyFaceWriter& f);
// The 40 faces of the truck, 46 with a third axle.
void AppendTruckBody(const VehShapeParams& shape, const BodyFrame& b, bool threeAxles, const BodyFaceWriter& f);
