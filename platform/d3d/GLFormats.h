#pragma once
// How each pixel format of the device is stored in OpenGL: the texture's
// internal format, the transfer format and type of the bytes the interface
// hands over (rows top first, as they stand in memory), and the swizzle that
// makes luminance and alpha formats sample as the interface defines them.
#include "platform/d3d/D3D9Types.h"
#include "platform/d3d/GLHeaders.h"

namespace d3d {

struct GLFormat {
    GLenum internal = 0;
    GLenum format = 0;
    GLenum type = 0;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    bool compressed = false;
    bool depth = false;
    bool stencil = false;
};

// Null for formats the device does not store.
const GLFormat* GLFormatOf(D3DFORMAT format);
bool IsDepthStencilFormat(D3DFORMAT format);

} // namespace d3d
