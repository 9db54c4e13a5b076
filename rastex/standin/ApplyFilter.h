#pragma once
// Stands for the library's 5 x 5 filter `ApplyFilter` of the tone, colour
// and filter operations, which is being written beside this: the same
// arguments and pixels, without its progress window or busy cursor. The raw
// frame reader sharpens through it until the real one is in.
#include "rastex/Dib.h"

namespace rastex::standin {

// A new 24-bit bitmap: each byte 0.5 plus the kernel's weights over the
// 5 x 5 neighbourhood divided by divisor, cut to 0..255; kernel row 0 weighs
// the lowest stored row, places outside the picture count for nothing.
// Null, silently, for no or a non-24-bit bitmap or a divisor below 0.001.
HDIB ApplyFilter(HDIB dib, float divisor, const float* kernel, int showProgress);

} // namespace rastex::standin
