#include "zeichna/propui/SmallDialogValues.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace Zeichna {

double OptionLengthShown(double metres, double lengthFactor)
{
    const double shown = metres * lengthFactor;
    if (std::isnan(shown)) return kOptionLengthMin;
    return std::clamp(shown, kOptionLengthMin, kOptionLengthMax);
}

std::optional<double> OptionLengthStored(double shown, double lengthFactor)
{
    if (!(shown >= kOptionLengthMin && shown <= kOptionLengthMax) || !(lengthFactor > 0)) return std::nullopt;
    return shown / lengthFactor;
}

std::optional<uint16_t> ParseGroupNumber(const std::wstring& text)
{
    size_t pos = 0;
    while (pos < text.size() && std::iswspace(text[pos])) ++pos;
    const size_t start = pos;
    uint64_t value = 0;
    while (pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9') {
        value = value * 10 + uint64_t(text[pos] - L'0');
        if (value > UINT32_MAX) return std::nullopt;
        ++pos;
    }
    if (pos == start) return std::nullopt;
    while (pos < text.size() && std::iswspace(text[pos])) ++pos;
    if (pos != text.size()) return std::nullopt;
    return uint16_t(value & 0xFFFF);
}

int ProgressPosition(float fraction)
{
    if (!(fraction > 0)) return 0;
    if (fraction >= 1) return 100;
    return int(fraction * 100.0f);
}

} // namespace Zeichna
