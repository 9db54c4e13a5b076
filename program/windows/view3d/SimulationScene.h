#pragma once
// The simulation scene's pieces other than vehicles and tyre marks, drawn in
// world metres into the 3D view's context: drawings, pictures on the ground,
// roads, collision and light markers. The 3D window gathers its options and
// the application's lists and hands them in.
#include "platform/d3d/D3DXMath.h"
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CRoadParams;
namespace dx {
class Light;
}
class DrawContextDX;
class SlopePolygonList;
struct CRurovData;
namespace Zeichna {
class CDxfDraw;
class CDXTexture;
class CTextureEntry;
class NurbRenderer;
} // namespace Zeichna

namespace simscene {

// The kind marker vehicle drawings carry (wheels, vehicle models): they shine.
constexpr int32_t kVehicleDrawingKind = 2;

// Material sources from the vertex colours, specular power 20 for vehicle
// drawings, then the opaque entities before the transparent ones.
void DrawDrawing3D(DrawContextDX& dc, Zeichna::CDxfDraw& drawing, const D3DXMATRIX& world, bool twoSided, bool texts);

// The largest tile edge [m] from the profile's text; never below 0.1.
double PictureTileSize(const std::wstring& text);

// Tiles along the sides c0-c1 and c1-c2: fewer than two become one, and a
// scene without slope polygons lays every picture as one tile.
void CountPictureTiles(const Tensa::Vector2f corners[4], double tileSize, bool haveSlopes, int& nu, int& nv);

// Picture coordinates of the points in the frame c0 + u a + v b; true when
// all lie within the picture.
bool DrapeCoordinates(const Tensa::Vector2f corners[4], bool mirrored, const std::vector<Tensa::Vector3d>& points,
                      std::vector<Tensa::Vector2f>& uv);

struct GroundPicture {
    Tensa::Vector2f corners[4];
    bool mirrored = false;
    bool filter = false;
    double transparency = 0; // 0 .. 1
    Zeichna::CTextureEntry* entry = nullptr;
    Zeichna::CDXTexture* texture = nullptr; // the entry's device texture
};

struct PictureOptions {
    bool onGround = false; // flat tiles
    bool onSlopes = false; // draped on the slope polygons
    double tileSize = 5.0; // [m]
};

// Each picture in turn, one height step above the one before; the polygons
// a picture covered carry the draped mark until the next picture.
void DrawGroundPictures(DrawContextDX& dc, const std::vector<GroundPicture>& pictures, SlopePolygonList& slopes,
                        const PictureOptions& options);

// A road's three surfaces that have control points; fill shades them.
void DrawRoadSurfaces(DrawContextDX& dc, Zeichna::NurbRenderer& renderer, const CRoadParams& road, bool wireframe);

// The impact point with its height taken over the ground under it.
using GroundQuery = std::function<void(double x, double y, Tensa::Vector3d& point, Tensa::Vector3d& normal)>;
Tensa::Vector3d ImpactPointOnGround(const CRurovData& data, const GroundQuery& ground);

// The friction cone's four ends A, B, C, D about P.
void FrictionConePoints(const CRurovData& data, const Tensa::Vector3d& p, Tensa::Vector3d out[4]);
// The contact plane's quadrilateral about P.
void ContactPlaneCorners(const CRurovData& data, const Tensa::Vector3d& p, Tensa::Vector3d out[4]);
void DrawContactPlane(DrawContextDX& dc, const CRurovData& data, const Tensa::Vector3d& p, bool wireframe);
// Half length 0.4 times the lighter vehicle's velocity change.
void DrawImpulse(DrawContextDX& dc, const CRurovData& data, const Tensa::Vector3d& p, double lighterMass);

// The light marker's sphere of 0.5 m as a triangle list: 25 patches of an
// octant, mirrored into all eight, six vertices a patch.
void LightSphereVertices(std::vector<Tensa::Vector3f>& points, std::vector<Tensa::Vector3f>& normals);
void DrawLightSphere(DrawContextDX& dc);

// A marker at a light that is on and stands in the scene.
struct LightMarker {
    Tensa::Vector3f position;
    dx::Light* light = nullptr;
};
// Each marker lit by its own light alone; the render system gets the scene's
// full list back afterwards.
void DrawLightMarkers(DrawContextDX& dc, const std::vector<LightMarker>& markers,
                      const std::vector<dx::Light*>& sceneLights);

} // namespace simscene
