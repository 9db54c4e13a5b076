#pragma once
// New 24-bit pictures filtered from old ones: white balance, a 5 x 5
// convolution and a difference image. Each refuses null or non-24-bit input
// silently with null; the caller frees what it is given.
#include "rastex/Dib.h"

extern "C" {

// Each channel scaled so that its reference becomes 255.
HDIB WhiteBallance(HDIB dib, float red, float green, float blue);
// kernel: 25 weights, row by row; kernel row 0 weighs the lowest stored row.
// showProgress nonzero: the progress window, else the busy cursors.
HDIB ApplyFilter(HDIB dib, float divisor, const float* kernel, int showProgress);
// A copy of the picture whose pixels closer to the reference than the
// threshold are made white from both ends of each row inwards.
HDIB DifferenceImage(HDIB picture, HDIB reference, float threshold);

} // extern "C"
