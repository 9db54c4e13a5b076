// The simulation scene's members of the 3D window: they gather the window's
// options and the application's lists and draw through the scene functions.
#include "program/windows/view3d/ui/3DWindow.h"

#include "platform/fw/Profile.h"
#include "program/app/ColvexApp.h"
#include "program/model/collision/ImpactModel.h"
#include "program/model/collision/RurovList.h"
#include "program/core/RasterImages.h"
#include "program/core/RefreshParams.h"
#include "program/scene/Light.h"
#include "program/model/terrain/RoadList.h"
#include "program/model/terrain/RoadParams.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/windows/view3d/SimulationScene.h"
#include "zeichna/entities/NurbRenderer.h"
#include "zeichna/tools/DrawHandler.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

namespace {

// Single bits of the refresh mode, tested one by one, so they can be combined freely.
enum : uint32_t {
    kShowAllCollisions = 0x4000,
    kShowFrictionPolygons = 0x200000,
    kShowRoads = 0x800000,
};

uint32_t RefreshMode()
{
    return g_pRefreshParams ? g_pRefreshParams->m_RefreshMode : 0;
}

D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

// The profile's tile size, written back as the value in force.
double ReadTileSize()
{
    fw::Profile& p = fw::AppProfile();
    // The text 5.0 stands in for a missing entry. The size is written back with six decimals, so 5
    // becomes 5.000000 and the profile shows the value that is used.
    const double size = simscene::PictureTileSize(p.GetString(L"DIRECTX", L"MAXTEXTUREDIM", L"5.0"));
    wchar_t text[64];
    std::swprintf(text, 64, L"%f", size);
    p.WriteString(L"DIRECTX", L"MAXTEXTUREDIM", text);
    return size;
}

// The ground's height and normal come from the road list. Without a list the callback leaves both
// values as the caller has set them.
Tensa::Vector3d ImpactPoint(const CRurovData& data)
{
    return simscene::ImpactPointOnGround(data, [](double x, double y, Tensa::Vector3d& g, Tensa::Vector3d& n) {
        if (g_pRoadList) g_pRoadList->GetGroundHeight(Tensa::Vector3d(x, y, 0), &g, &n);
    });
}

} // namespace

// A static member, so the drawing context and the text option are taken from the window passed in;
// without a window nothing is drawn.
void C3DWindow::DrawDrawing3D(C3DWindow* window, Zeichna::CDxfDraw& drawing, const D3DXMATRIX& world, bool twoSided)
{
    if (!window) return;
    simscene::DrawDrawing3D(window->m_DrawContext, drawing, world, twoSided, window->m_Record.m_Options.m_bTexts != 0);
}

void C3DWindow::DrawFrictionPolygons()
{
    if (!(RefreshMode() & kShowFrictionPolygons)) return;
    // A reference into the record: the shadows are off only while the friction polygons are drawn,
    // and the saved value is put back afterwards.
    int32_t& shadows = m_Record.m_Options.m_bShadows;
    const int32_t saved = shadows;
    shadows = 0;
    DrawDrawing3D(this, g_FrictionPolygons, Identity(), false);
    shadows = saved;
}

namespace {

void DrawRoadsMoved(C3DWindow* w, DrawContextDX& dc, bool wireframe, double dx)
{
    if (!(RefreshMode() & kShowRoads)) return;
    // Created at the first call and shared by all later ones, also between windows.
    static Zeichna::NurbRenderer renderer;
    D3DXMATRIX world;
    // A shift of 0.5 moves each road surface by 0.5 along x; DrawRoads passes 0.0 and so leaves
    // them in place.
    D3DXMatrixTranslation(&world, static_cast<float>(dx), 0.0f, 0.0f);
    dc.SetWorldMatrix(world);
    if (g_pRoadList)
        for (const CRoadParams* road = g_pRoadList->GetHead(); road; road = road->m_pNext)
            simscene::DrawRoadSurfaces(dc, renderer, *road, wireframe);
    // The slope polygons get the same matrix as the roads, so the two stay together when the
    // ground moves. They are drawn even when there is no road list.
    C3DWindow::DrawDrawing3D(w, g_SlopePolygons, world, true);
}

} // namespace

void C3DWindow::DrawRoads()
{
    DrawRoadsMoved(this, m_DrawContext, m_Record.m_Options.m_bWireFrame != 0, 0.0);
}

// The wheels find the ground shifted along x by the table's third column, so
// the roads are drawn where the wheels meet them.
void C3DWindow::DrawRoadsAt(double t)
{
    DrawRoadsMoved(this, m_DrawContext, m_Record.m_Options.m_bWireFrame != 0, GroundMotionShift(t));
}

void C3DWindow::DrawRasterImages()
{
    const COpenGLOptions& o = m_Record.m_Options;
    // Tested first, so the profile is neither read nor written when there is no picture to draw.
    if (!g_pRasterImages || g_pRasterImages->GetCount() == 0 || !(o.m_bBitmaps || o.m_bBitmapsOnSlopes)) return;
    simscene::PictureOptions options;
    options.onGround = o.m_bBitmaps != 0;
    options.onSlopes = o.m_bBitmapsOnSlopes != 0;
    options.tileSize = ReadTileSize();
    std::vector<simscene::GroundPicture> pictures;
    for (RasterImage* p = g_pRasterImages->GetHead(); p; p = p->m_pNext) {
        Zeichna::CTextureEntry* entry = p->GetTexture();
        // A picture that is hidden or has no texture is passed over; the others are collected and
        // drawn in one call together with the slope polygons.
        if (!p->IsVisible() || !entry) continue;
        Zeichna::CDXTexture* texture = entry->GetDXTexture();
        if (!texture) continue;
        simscene::GroundPicture g;
        p->GetCorners(g.corners);
        g.mirrored = p->m_bMirror != 0;
        // The picture's drawing option, the second flag the project stores for it.
        g.filter = p->m_bWhiteTransparency != 0;
        g.transparency = p->m_dTransparency;
        g.entry = entry;
        g.texture = texture;
        pictures.push_back(g);
    }
    simscene::DrawGroundPictures(m_DrawContext, pictures, g_SlopePolygons, options);
}

// One of four conditions is enough to show the plane: either of the two drawing actions, the
// display of all collisions, or the active tool.
void C3DWindow::DrawContactPlane(const CRurovData& data)
{
    const int32_t action = g_DrawHandler.GetCurrDrawAction();
    if (action != 28 && action != 29 && !(RefreshMode() & kShowAllCollisions) && !IsRurovToolActive()) return;
    simscene::DrawContactPlane(m_DrawContext, data, ImpactPoint(data), m_Record.m_Options.m_bWireFrame != 0);
}

void C3DWindow::DrawImpulse(const CRurovData& data)
{
    if (!g_pCarList) return;
    const CCar* a = g_pCarList->GetCar(data.car1);
    const CCar* b = g_pCarList->GetCar(data.car2);
    // The impulse needs both cars of the collision; if either is not in the list, nothing is
    // drawn.
    if (!a || !b) return;
    // The smaller of the two masses is handed on: with 1200 and 1800 it is 1200, whichever car
    // comes first.
    simscene::DrawImpulse(m_DrawContext, data, ImpactPoint(data), std::min(a->m_dMass, b->m_dMass));
}

// Marks only sources that are enabled, are not bound to the camera and already have a light
// object. The scene's current lights are passed along with the markers.
void C3DWindow::DrawLightMarkers()
{
    std::vector<simscene::LightMarker> markers;
    for (const LightSourceParams& source : m_Record.m_Lights) {
        auto* light = dynamic_cast<dx::Light*>(source.scene.light.get());
        if (!source.enabled || source.cameraBound || !light) continue;
        markers.push_back({Tensa::Vector3f(source.position[0], source.position[1], source.position[2]), light});
    }
    simscene::DrawLightMarkers(m_DrawContext, markers, m_SceneLights);
}
