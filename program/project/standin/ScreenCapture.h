#pragma once
// Stand-in for the main frame's screen capture of the dispatcher's save
// (CaptureScreenRectDIB) until the main frame exists: the frame is a plain
// size here, and its capture a 24-bit picture of that size. Tests set the size.
#include "platform/fw/GlobalMemory.h"

#include <cstdint>

struct ScreenRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The screen area the main frame covers; false while there is no main frame.
bool GetMainFrameScreenRect(ScreenRect& rect);

// A packed 24-bit bitmap of the area, bottom-up; null for an empty area or
// when the memory cannot be had. The caller frees it.
fw::HGLOBAL CaptureScreenRectDIB(const ScreenRect& rect);

// The main frame's size in pixels; 0 x 0 means no main frame. 1280 x 1024
// until a caller sets another.
void SetMainFrameSize(int32_t width, int32_t height);
