#pragma once
#include <cstddef>

namespace fw {

// Asks for huge pages on a block of some megabytes not yet written, so that
// filling it faults once per 2 MB; only advice.
void PreferHugePages(void* data, size_t bytes);

} // namespace fw
