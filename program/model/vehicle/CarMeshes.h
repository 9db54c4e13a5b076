#pragma once
#include <cstdint>

// The render queue group every vehicle mesh and model is drawn in.
constexpr int32_t kVehicleRenderGroup = 200;

// The vehicle table outlives the 3D engine: before the engine goes, every
// vehicle lets go of the prototype nodes and meshes it made there.
void ReleaseAllCarMeshes();
