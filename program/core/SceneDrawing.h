#pragma once
// The scene drawing of the plan view: the one drawing the project holds
// besides the vehicles' bodies.
#include "zeichna/document/DxfDraw.h"

// Made on first use, so that it never depends on the order of start-up.
Zeichna::CDxfDraw& SceneDrawing();
extern Zeichna::CDxfDraw& g_DxfDraw;
