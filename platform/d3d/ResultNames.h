#pragma once
// The symbolic names of the result codes the 3D layer and the scene engine
// meet, in place of the error-string routine of the graphics SDK.
#include "platform/d3d/D3D9Types.h"

namespace d3d {

// "D3DERR_DEVICELOST", "E_INVALIDARG", ...; "Unknown" for a code not in the table.
const wchar_t* ResultName(HRESULT hr);

} // namespace d3d
