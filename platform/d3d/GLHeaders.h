#pragma once
// The OpenGL declarations of the drawing device: the 4.5 entry points are
// linked directly from the dispatch library.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
