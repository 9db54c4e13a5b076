#pragma once
#include <cstddef>

namespace fw {

// Asks for huge pages on a block of some megabytes not yet written, so that
// filling it faults once per 2 MB; only advice.
void PreferHugePages(void* data, size_t bytes);

// Maps the pages of a block about to be filled in one call rather than one
// fault per page; only advice.
void PrefaultPages(void* data, size_t bytes);

} // namespace fw
