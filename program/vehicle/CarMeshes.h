#pragma once
// The vehicle table outlives the 3D engine: before the engine goes, every
// vehicle lets go of the prototype nodes and meshes it made there.
void ReleaseAllCarMeshes();
