#pragma once
// The C locale as an object for the *_l conversions: numbers and system texts
// never depend on the user's locale, and the global locale is never changed.
#include "kzvlib/CLocaleText.h"

namespace Tavlin {

using KZVLib::CLocale;

} // namespace Tavlin
