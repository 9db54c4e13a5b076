#pragma once
// Angles in radians brought into one turn.

namespace Zeichna {

// Into [0, 2π); with signedRange not 0 into [-π, π).
float NormalizeArc(float angle, int signedRange);

} // namespace Zeichna
