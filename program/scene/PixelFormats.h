#pragma once
// The format tables by which the render system ranks back-buffer and depth
// formats, and by which textures follow the preferred colour depth and float
// precision. Formats not listed give 0 (or themselves for the conversion).
#include "platform/d3d/D3D9Types.h"

namespace dx {

int GetFormatColorBits(D3DFORMAT format);
int GetFormatAlphaBits(D3DFORMAT format);
int GetFormatDepthBits(D3DFORMAT format);
int GetFormatStencilBits(D3DFORMAT format);
// colorBits 16 or 32 and floatBits 16 or 32 ask for that depth; anything else keeps the format.
D3DFORMAT ConvertFormatDepth(D3DFORMAT format, int colorBits, int floatBits);

} // namespace dx
