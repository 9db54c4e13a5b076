/*
 * The 3D window's steps for drawings, roads, pictures, impulses and markers have empty bodies;
 * calling them adds nothing to the scene.
 */
#include "program/collision/RurovList.h"
#include "program/view3d/ui/3DWindow.h"

void C3DWindow::DrawDrawing3D(C3DWindow*, const Zeichna::CDxfDraw&, const D3DXMATRIX&, bool) {}
void C3DWindow::DrawFrictionPolygons() {}
void C3DWindow::DrawRoads() {}
void C3DWindow::DrawRasterImages() {}
void C3DWindow::DrawContactPlane(const CRurovData&) {}
void C3DWindow::DrawImpulse(const CRurovData&) {}
void C3DWindow::DrawLightMarkers() {}
