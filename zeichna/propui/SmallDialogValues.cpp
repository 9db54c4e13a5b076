/*
 * Turns a stored length into the number the options dialog shows.
 */
#include "zeichna/propui/SmallDialogValues.h"

#include <algorithm>
#include <cmath>

namespace Zeichna {

double OptionLengthShown(double metres, double lengthFactor)
{
    const double shown = metres * lengthFactor;
    // std::clamp would let NaN through.
    if (std::isnan(shown)) return kOptionLengthMin;
    return std::clamp(shown, kOptionLengthMin, kOptionLengthMax);
}

} // namespace Zeichna
