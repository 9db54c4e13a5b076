#pragma once
// Stand-in for the image conversion library's size functions (GetDIBWidth,
// GetDIBHeight, ResizeDIB) until that library builds them: nearest-pixel
// scaling of uncompressed 24-bit bitmaps only.
#include "platform/fw/GlobalMemory.h"

#include <cstdint>

// 0 for a null or damaged block.
int32_t GetDIBWidth(fw::HGLOBAL dib);
// The number of rows (positive also for top-down bitmaps).
int32_t GetDIBHeight(fw::HGLOBAL dib);

// A new bitmap of width x height with the source's pixels; null for a source
// that is not uncompressed 24-bit, for sizes below 1 or without memory. The
// source stays the caller's.
fw::HGLOBAL ResizeDIB(fw::HGLOBAL dib, int32_t width, int32_t height, int flags);
