#pragma once
// Where the textures of a model file are looked for. Names inside a model
// file may be Windows paths: both separators are accepted, a part missing
// under its exact name is matched without regard to ASCII case, and no name
// leads outside the model's texture folder.
#include <string>

namespace dx {

// The path up to and including its last '/' or '\'; empty without one.
std::wstring ModelFolder(const std::wstring& file);

// The file a texture name of a model refers to inside folder, or empty when
// it would leave the folder (absolute, a drive, "..", a link pointing out) or
// is not there; the mesh is then drawn untextured.
std::wstring ResolveModelTexture(const std::wstring& folder, const std::wstring& name);

} // namespace dx
