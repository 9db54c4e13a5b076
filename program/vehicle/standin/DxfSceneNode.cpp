/*
 * Holds the process-wide mesh builder pointer, null until one is installed; ownership stays
 * outside.
 */
#include "program/vehicle/standin/DxfSceneNode.h"

namespace {
DxfMeshBuilder* g_meshBuilder = nullptr;
}

DxfMeshBuilder* GetDxfMeshBuilder() { return g_meshBuilder; }
void SetDxfMeshBuilder(DxfMeshBuilder* builder) { g_meshBuilder = builder; }
