#pragma once
// A German locale (decimal comma) for tests that prove numbers ignore the
// user's locale; none is installed on a bare system, so it is built.
#include "tests/support/TempFolder.h"

#include <optional>
#include <string>

namespace test_support {

// The LOCPATH folder holding "de_DE.UTF-8", built with localedef into folder
// unless one is installed (then empty); nullopt when none can be had.
std::optional<std::string> GermanLocalePath(const TempFolder& folder);

} // namespace test_support
