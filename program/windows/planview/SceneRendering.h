#pragma once
// The pieces of the plan view's scene that its callers and tests reach
// beside DrawScene2D (ColvexView.h).
#include <cstdint>

class CarDrawList;
class CColvexView;
class CDC;
class CRefreshParams;
namespace Zeichna {
class DrawContext;
class DxfWriter;
class fRect;
} // namespace Zeichna

// Colours of the grid (RGB, red in the low byte).
constexpr uint32_t g_GridDotColor = 0x000000;

// The sight lines between the vehicles' current states.
void DrawSightLines(Zeichna::DrawContext& dc);
// GetSceneExtents, which needs nothing of the application.
Zeichna::fRect SceneExtents();
// DrawScene2D on a chosen drawing context; cdc is the device it draws on.
void DrawScene2DOn(CColvexView& view, Zeichna::DrawContext& dc, CDC* cdc, Zeichna::DxfWriter* writer, double tMax);
// The vehicles' positions at time, distance or flagged steps, walking back
// and forth from each current step (display bit 1).
void QueuePositionsAtSteps(CarDrawList& list, const CRefreshParams& refresh);
