#pragma once
// PhotoCD image packs: the Base image (768 x 512) is read into a 24-bit
// picture, turned upright for portrait packs. Packs are never written.
#include "rastex/Dib.h"

#include <cstdint>

struct PcdOptions {
    uint16_t version = 256;
};

extern "C" {

// A new 24-bit picture; null after a message.
HDIB ConvertPCDtoDIB(const wchar_t* path);
// Refuse with a message and return 0; no file is made.
int ConvertDIBtoPCD(const wchar_t* path, HDIB dib);
int ConvertDIBtoPCDEx(const wchar_t* path, HDIB dib, PcdOptions* options);
// 1 for an image pack, 0 otherwise; shows nothing.
int ConvertIsPCDFile(const wchar_t* path);

} // extern "C"

namespace rastex {

// One pixel of the pack's luma and chroma as blue, green, red.
void PcdYccToBgr(int luma, int c1, int c2, uint8_t bgr[3]);

} // namespace rastex
