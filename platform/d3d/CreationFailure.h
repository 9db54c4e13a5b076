#pragma once
// Why the last Direct3DCreate9 or device creation made nothing, in the
// platform's words ("no OpenGL 4.5 compatibility context (EGL_BAD_MATCH)"),
// for the program that runs on without 3D and tells its user why.
#include <string>

namespace d3d {

// Empty after a creation that succeeded.
std::string LastCreationFailure();
// A factory or device that cannot be made says why here.
void SetCreationFailure(std::string reason);

} // namespace d3d
