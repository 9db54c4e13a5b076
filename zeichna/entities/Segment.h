#pragma once
// One straight or circular piece of a line, polyline, arc or circle band,
// built by the wide-segment routines (WideSegment.h) and read by drawing,
// picking and the linetype pattern engine.
#include "platform/tensa/Vector2.h"

#include <cstdint>

namespace Zeichna {

struct Segment {
    // The geometry bits and the consequences the pattern engine draws from
    // them are one set of values: an arc piece (0x01) makes the next piece
    // cap its start, and a piece whose next is an arc (0x02) caps its end.
    enum : uint32_t {
        Arc = 0x01,
        NextIsArc = 0x02,
        Clockwise = 0x04,
        Wide = 0x08,
        NotJoined = 0x10,     // plain join: the end is not joined to the next piece
        FourPointJoin = 0x20, // the next piece starts at corners of its own
        NextCapsStart = Arc,
        CapAtEnd = NextIsArc,
    };

    double length = 0;
    Tensa::Vector2d direction;    // unit direction at the start
    Tensa::Vector2d endDirection; // unit direction at the end (wide pieces)

    // The circle of an arc piece, angles in radians.
    double centerX = 0;
    double centerY = 0;
    double radius = 0;
    double startAngle = 0;
    double endAngle = 0;

    uint32_t flags = 0;

    // The edge offsets in stored order: plus side at start and end, minus
    // side at start and end. On an arc the plus side lies outside the radius.
    float outerWidthStart = 0;
    float outerWidthEnd = 0;
    float innerWidthStart = 0;
    float innerWidthEnd = 0;

    // Unit normals of the edges: (-dy, dx) of a straight piece, from the
    // centre outwards on an arc.
    Tensa::Vector2f startNormal;
    Tensa::Vector2f endNormal;

    // The corners before joining: edge 1 is the plus side, edge 2 the minus side.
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

    bool IsArc() const { return (flags & Arc) != 0; }
    bool IsWide() const { return (flags & Wide) != 0; }
    bool IsClockwise() const { return (flags & Clockwise) != 0; }
};

} // namespace Zeichna
