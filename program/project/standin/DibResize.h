#pragma once
// Stand-in for the image conversion library's ResizeDIB until that library
// builds it: nearest-pixel scaling of uncompressed 24-bit bitmaps only.
#include "platform/fw/GlobalMemory.h"

#include <cstdint>

// A new bitmap of width x height with the source's pixels; null for a source
// that is not uncompressed 24-bit, for sizes below 1 or without memory. The
// source stays the caller's.
fw::HGLOBAL ResizeDIB(fw::HGLOBAL dib, int32_t width, int32_t height, int flags);
