#pragma once
// The input-bar fields the drawing tools share: points and lengths in the
// current length unit, ±1,000,000.
#include "tavlin/DDXVector.h"

#include <cstdint>

namespace Zeichna {

// Blank, limits in display units, relative and polar entries; a first point
// proposes the last point.
constexpr uint32_t kFirstPointStyle = 0x362;
// As the first, but an entry is required.
constexpr uint32_t kNextPointStyle = 0x366;

// Sets a field up as a point or length in the current length unit.
void SetUpLengthField(Tavlin::DDXFloat& field, uint32_t style);

} // namespace Zeichna
