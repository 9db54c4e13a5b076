/*
 * Answers the sheets' questions from the arguments alone and keeps no state, so the calls need no
 * order.
 */
#include "zeichna/survey/MeshSheetRules.h"

#include <algorithm>

namespace Zeichna {

double MeshDiagonalLimit(const double side[4])
{
    return std::min(side[0] + side[1], side[2] + side[3]);
}

// The shared side lies opposite the insertion position: 0 gives 2, 3 gives 1.
int MeshSharedSide(int32_t insertionPos)
{
    static const int kShared[4] = {2, 3, 0, 1};
    return insertionPos >= 0 && insertionPos < 4 ? kShared[insertionPos] : -1;
}

// Inner buttons continue the positions at 3: 1812 gives position 4, side 1.
bool Mesh3SubMeshButton(int buttonId, SubMeshButton* out)
{
    // Outside the triangle: 1171..1173; inside it, on top of the mesh: 1811..1813.
    if (buttonId >= 1171 && buttonId <= 1173)
        *out = {buttonId - 1171, buttonId - 1171};
    else if (buttonId >= 1811 && buttonId <= 1813)
        *out = {3 + buttonId - 1811, buttonId - 1811};
    else
        return false;
    return true;
}

bool Mesh4SubMeshButton(int buttonId, SubMeshButton* out)
{
    if (buttonId < 1171 || buttonId > 1174) return false;
    *out = {buttonId - 1171, buttonId - 1171};
    return true;
}

} // namespace Zeichna
