#pragma once
// A phase block on the time line: filled by its signal state and framed by
// whether it is selected, on any device.
#include "platform/gdi/Gdi.h"

#include <cstdint>

class CDC;

namespace Zeichna {

void DrawPhaseBlock(CDC& dc, const RECT& rect, int32_t state, bool selected);

} // namespace Zeichna
