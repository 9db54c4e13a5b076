#pragma once
// The C locale as an object for the *_l conversions: numbers and system texts
// never depend on the user's locale, and the global locale is never changed.
#include <locale.h>

namespace Tavlin {

inline locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

} // namespace Tavlin
