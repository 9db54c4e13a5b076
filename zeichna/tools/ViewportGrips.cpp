#include "zeichna/tools/Viewport.h"

namespace Zeichna {

// Grips are caught with the grip index of the drawing's selection; until that
// index exists no grip is ever under the cursor.
bool Viewport::PickGrips(POINT&, Tensa::Vector3f&, bool)
{
    return false;
}

} // namespace Zeichna
