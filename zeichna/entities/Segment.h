#pragma once
// One straight or circular piece of a wide line, arc or polyline, built by the
// entities' drawing and picking code and read by the linetype pattern engine.
#include "platform/tensa/Vector2.h"

#include <cstdint>

namespace Zeichna {

struct Segment {
    // Flags the pattern engine reads.
    enum : uint32_t {
        NextCapsStart = 0x01, // the next piece draws a cap at its start
        CapAtEnd = 0x02,      // this piece draws a cap at its end
        NotJoined = 0x10,     // this piece's end is not joined to the next piece
    };

    double length = 0;        // 0 when below 1e-5 as built
    Tensa::Vector2d direction; // unit direction of a straight piece

    // The circle of an arc piece, angles in radians.
    double centerX = 0;
    double centerY = 0;
    double radius = 0;
    double startAngle = 0;
    double endAngle = 0;

    uint32_t flags = 0;

    // How far the edges of an arc piece lie inside and outside its radius.
    float innerWidthStart = 0;
    float innerWidthEnd = 0;
    float outerWidthStart = 0;
    float outerWidthEnd = 0;

    // The edge lines of a straight piece before joining.
    Tensa::Vector2f edge1Start;
    Tensa::Vector2f edge1End;
    Tensa::Vector2f edge2Start;
    Tensa::Vector2f edge2End;
    // Their ends after joining with the next piece, and where the next
    // piece's edges start after joining.
    Tensa::Vector2f edge1JoinedEnd;
    Tensa::Vector2f edge2JoinedEnd;
    Tensa::Vector2f edge1NextStart;
    Tensa::Vector2f edge2NextStart;
};

} // namespace Zeichna
