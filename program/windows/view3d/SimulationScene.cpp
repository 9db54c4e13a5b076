/*
 * Draws the ground pictures, road surfaces, collision marks and light markers of the 3D view
 * through a DrawContextDX. Ground pictures are draped over the slope polygons they fully cover,
 * and a flag left on each polygon tells the tiling step which ground is already done. For
 * collisions, ImpactPointOnGround yields the point around which the contact plane, friction cone
 * and impulse line are built. Pens, brushes and material settings are context state that each
 * function sets for itself, while DrawGroundPictures puts the sampling back and DrawLightMarkers
 * the scene's lights.
 */
#include "program/windows/view3d/SimulationScene.h"

#include "program/model/collision/RurovList.h"
#include "program/scene/RenderSystem.h"
#include "program/model/terrain/RoadParams.h"
#include "program/model/terrain/SlopePolygon.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/windows/view3d/DrawContextDX.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/GeometryHelpers.h"
#include "zeichna/document/TextureEntry.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/entities/NurbRenderer.h"
#include "zeichna/render/DrawStyles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>

using Tensa::Vector2f;
using Tensa::Vector3d;
using Tensa::Vector3f;

namespace simscene {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMinTileSize = 0.1;
constexpr float kHeightStep = 0.015f; // [m] between pictures lying on each other
constexpr DWORD kLinear = 2, kBorder = 4;

void Pen(Zeichna::DrawContext& dc, uint32_t colour)
{
    Zeichna::PenStyle pen;
    pen.color = colour;
    dc.SetPen(pen);
}

void Brush(Zeichna::DrawContext& dc, uint32_t colour)
{
    Zeichna::BrushStyle brush;
    brush.color = colour;
    dc.SetBrush(brush);
}

// A tile corner over the slope polygon under it, or on the flat ground.
struct GroundCorner {
    Vector3f point;
    Vector3f normal{0, 0, 1};
    const SlopePolygon* polygon = nullptr;
};

GroundCorner OnGround(SlopePolygonList& slopes, float x, float y)
{
    GroundCorner c;
    c.point = Vector3f(x, y, 0);
    if (const SlopePolygon* p = slopes.FindPolygonAt(x, y)) {
        c.polygon = p;
        const Vector3d& n = p->GetPlaneNormal();
        // A nearly vertical plane gives no usable height over (x, y). The corner then stays at z =
        // 0 with an upward normal, but the polygon is still recorded.
        if (std::fabs(n.z) > 0.001) {
            c.point.z = static_cast<float>(p->HeightAt(x, y));
            c.normal = Vector3f(n);
        }
    }
    return c;
}

// Rotation about +z by phi, then about the turned x axis by psi.
Vector3d Turn(double phi, double psi, const Vector3d& v)
{
    // Turning about the already turned x axis equals tilting about the fixed x axis first and then
    // turning about z, which is the order used here. Swapping the two steps would give a different
    // direction.
    const double cp = std::cos(psi), sp = std::sin(psi);
    const Vector3d r(v.x, v.y * cp - v.z * sp, v.y * sp + v.z * cp);
    const double cf = std::cos(phi), sf = std::sin(phi);
    return Vector3d(r.x * cf - r.y * sf, r.x * sf + r.y * cf, r.z);
}

double PlaneAngle(const CRurovData& d)
{
    // Only the ratio of the two components matters, so the direction need not have unit length.
    return std::atan2(d.contactPlaneDir[1], d.contactPlaneDir[0]);
}

} // namespace

void DrawDrawing3D(DrawContextDX& dc, Zeichna::CDxfDraw& drawing, const D3DXMATRIX& world, bool twoSided, bool texts)
{
    // Leaving here keeps the context's material state untouched for an empty drawing.
    if (!drawing.HasElements()) return;
    // Diffuse and ambient colours come from the two vertex colours, so each element keeps its own,
    // while the specular colour is taken from the material.
    dc.SetDiffuseMaterialSource(D3DMCS_COLOR1);
    dc.SetAmbientMaterialSource(D3DMCS_COLOR2);
    dc.SetSpecularMaterialSource(D3DMCS_MATERIAL);
    dc.SetTwoSidedLighting(twoSided);
    // Only a vehicle drawing gets highlights; for other kinds the power is 0, which also switches
    // specular lighting off below.
    const float power = drawing.m_nState == kVehicleDrawingKind ? 20.0f : 0.0f;
    dc.SetSpecularPower(power);
    dc.SetSpecularEnable(power != 0.0f);
    dc.SetWorldMatrix(world);
    // The flag goes into both passes, since either one could otherwise draw texts.
    const uint32_t noTexts = texts ? 0 : 0x100;
    drawing.Draw3D(dc, 0x200 | noTexts);
    drawing.Draw3D(dc, 0x400 | noTexts);
}

double PictureTileSize(const std::wstring& text)
{
    // Unreadable text converts to 0 and is raised to the minimum of 0.1, so callers can divide by
    // the result.
    const double v = std::wcstod(text.c_str(), nullptr);
    return std::isfinite(v) ? std::max(v, kMinTileSize) : kMinTileSize;
}

void CountPictureTiles(const Vector2f c[4], double tileSize, bool haveSlopes, int& nu, int& nv)
{
    nu = nv = 1;
    // Without slopes the ground is flat, and a single quad shows the picture exactly.
    if (!haveSlopes) return;
    const Vector2f a = c[1] - c[0], b = c[2] - c[1];
    const double size = std::max(tileSize, kMinTileSize);
    // Held to 4096 a side: a picture kilometres wide must not stall the frame.
    auto count = [&](const Vector2f& side) {
        // Rounding down keeps tiles at least as large as asked for: a 10 m by 4 m picture with
        // size 3 gets 3 tiles along the first side and 1 along the second. An infinite or NaN
        // length also falls back to 1.
        const double n = std::floor(std::hypot(side.x, side.y) / size);
        return n < 2 || !std::isfinite(n) ? 1 : static_cast<int>(std::min(n, 4096.0));
    };
    nu = count(a);
    nv = count(b);
}

bool DrapeCoordinates(const Vector2f c[4], bool mirrored, const std::vector<Vector3d>& points,
                      std::vector<Vector2f>& uv)
{
    // Each point is projected onto the two picture edges that start at corner 0, ignoring its
    // height. This gives true coordinates only while those edges are perpendicular. For edges of 4
    // along x and 2 along y, a point at offset (1, 1) gets u = 4 / 16 = 0.25 and v = 2 / 4 = 0.5;
    // mirrored, u is 0.75.
    const double ax = c[1].x - c[0].x, ay = c[1].y - c[0].y;
    const double bx = c[3].x - c[0].x, by = c[3].y - c[0].y;
    const double aa = ax * ax + ay * ay, bb = bx * bx + by * by;
    // Either squared length is a divisor below, so edges shorter than 1e-6 skip the projection.
    const bool degenerate = std::sqrt(aa) < 1e-6 || std::sqrt(bb) < 1e-6;
    uv.resize(points.size());
    bool inside = true;
    for (size_t i = 0; i < points.size(); ++i) {
        double u = 0, v = 0;
        if (!degenerate) {
            const double px = points[i].x - c[0].x, py = points[i].y - c[0].y;
            u = (px * ax + py * ay) / aa;
            v = (px * bx + py * by) / bb;
            if (mirrored) u = 1 - u;
        }
        uv[i] = Vector2f(static_cast<float>(u), static_cast<float>(v));
        // Written as a negated range test so that a NaN coordinate counts as outside.
        if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1)) inside = false;
    }
    return inside;
}

void DrawGroundPictures(DrawContextDX& dc, const std::vector<GroundPicture>& pictures, SlopePolygonList& slopes,
                        const PictureOptions& options)
{
    if (!options.onGround && !options.onSlopes) return;
    dc.SetNullPen();
    // The loop changes filter and border mode for each picture, so the caller's sampling is kept
    // here and put back at the end.
    const DrawContextDX::Sampling saved = dc.GetSampling();

    // The slope polygons are gathered once because they are walked again for each picture.
    std::vector<const SlopePolygon*> polygons;
    {
        Zeichna::EntityIterator it = InitEntityIterator(slopes.GetEntities(), false);
        for (; !it.IsDone(); it.Next()) polygons.push_back(static_cast<const SlopePolygon*>(it.CurrentItem()));
    }
    const bool haveSlopes = !polygons.empty();

    // Kept between frames: the outlines are drawn every frame.
    static std::vector<Vector3d> outline;
    static std::vector<Vector2f> uv;
    // Draped outlines of the first textured picture lie 0.015 m below their slope, the second's
    // level with it and the third's 0.015 m above. This keeps overlapping pictures from fighting
    // for the same depth. Pictures without a texture do not use up a step.
    float height = -kHeightStep;
    for (const GroundPicture& pic : pictures) {
        if (!pic.texture) continue;
        const DWORD filter = pic.filter ? kLinear : 0;
        dc.SetSampling({filter, filter, kBorder, kBorder});
        const Vector2f* c = pic.corners;
        // Transparency is a fraction here: 0.25 gives 191.25 and so alpha 191. A non-finite value
        // becomes alpha 0, because converting it to an integer would be undefined.
        const double a = std::floor((1 - pic.transparency) * 255 + 0.5);
        const uint8_t alpha = static_cast<uint8_t>(std::isfinite(a) ? std::clamp(a, 0.0, 255.0) : 0.0);
        Brush(dc, uint32_t(alpha) << 24 | 0xFFFFFFu);
        dc.SetSpecularColor(uint32_t(alpha) << 24);

        int draped = 0;
        if (options.onSlopes)
            for (const SlopePolygon* p : polygons) {
                p->GetVertices3D(outline);
                for (Vector3d& q : outline) q.z += height;
                // DrapeCoordinates has to run whatever the vertex count, as it also fills uv. A
                // polygon takes the picture only if all its vertices fall on it and it has at
                // least three.
                const bool inside = DrapeCoordinates(c, pic.mirrored, outline, uv) && outline.size() > 2;
                if (inside) {
                    dc.DrawTexturedPolygon(outline.size(), outline.data(), uv.data(), pic.texture);
                    ++draped;
                }
                // Written for each picture anew, false included, so the tile loop below sees this
                // picture's result and not that of the one before.
                p->SetPictureDraped(inside);
            }

        // Even with ground drawing off, a picture that no polygon took is laid out in tiles, so it
        // does not vanish.
        if (options.onGround || draped == 0) {
            int nu, nv;
            CountPictureTiles(c, options.tileSize, haveSlopes, nu, nv);
            const Vector2f ea = c[1] - c[0], eb = c[3] - c[0];
            for (int j = 0; j < nv; ++j)
                for (int i = 0; i < nu; ++i) {
                    // The four entries run round the tile in order. With nu = 4 and i = 1, s is
                    // 0.25, 0.5, 0.5, 0.25.
                    const float s[4] = {float(i) / nu, float(i + 1) / nu, float(i + 1) / nu, float(i) / nu};
                    const float t[4] = {float(j) / nv, float(j) / nv, float(j + 1) / nv, float(j + 1) / nv};
                    Vector3f corners[4], normals[4];
                    Vector2f coords[4];
                    // Starts false when slopes are off, because the polygons' flags are not
                    // updated in that case and may be left from an earlier call.
                    bool allDraped = options.onSlopes;
                    for (int k = 0; k < 4; ++k) {
                        // Built from corner 0 and its two edges; corner 2 is not read, so the
                        // picture is taken to be a parallelogram.
                        const Vector2f q = c[0] + ea * s[k] + eb * t[k];
                        const GroundCorner g = OnGround(slopes, q.x, q.y);
                        corners[k] = g.point;
                        normals[k] = g.normal;
                        coords[k] = Vector2f(pic.mirrored ? 1 - s[k] : s[k], t[k]);
                        if (!g.polygon || !g.polygon->IsPictureDraped()) allDraped = false;
                    }
                    // A tile is left out only when all four corners stand on draped polygons. One
                    // corner elsewhere is enough to draw it, which avoids gaps along the edge of a
                    // slope.
                    if (allDraped) continue;
                    dc.DrawSolid(corners, normals, coords, pic.entry, 0, 0, alpha != 255, alpha);
                }
        }
        height += kHeightStep;
    }
    dc.SetSampling(saved);
}

void DrawRoadSurfaces(DrawContextDX& dc, Zeichna::NurbRenderer& renderer, const CRoadParams& road, bool wireframe)
{
    // Wireframe overrides the road's own fill setting.
    const bool fill = !wireframe && road.m_bFillAreas != 0;
    for (int slot = 0; slot < CRoadParams::SurfaceCount; ++slot) {
        if (!road.GetSurface(slot)) continue;
        const Zeichna::NurbSurface& s = road.GetDisplaySurface(slot);
        if (s.GetControlPoints().Size() == 0) continue;
        const bool carriageway = slot == CRoadParams::SurfaceRoad;
        const uint32_t colour = carriageway ? road.m_crRoadColour : road.m_crSlopeColour;
        Pen(dc, colour);
        Brush(dc, colour);
        // Set before each surface because the renderer keeps its steps between calls, and the
        // carriageway uses another V step than the slopes.
        renderer.SetSamplingMethod(Zeichna::NurbRenderer::StepsPerUnit);
        renderer.SetUStep(100);
        renderer.SetVStep(carriageway ? 20 : 50);
        renderer.DrawSurface(dc, fill, s.GetControlPoints().Data(), s.GetNumControlPointsU(), s.GetKnotsU().Data(),
                             s.GetDegreeU(), s.GetNumControlPointsV(), s.GetKnotsV().Data(), s.GetDegreeV(), true);
    }
}

Vector3d ImpactPointOnGround(const CRurovData& d, const GroundQuery& ground)
{
    Vector3d p(d.impactPoint[0], d.impactPoint[1], d.impactPoint[2]);
    // Flat ground at height 0 is the default, so without a ground query the impact point comes
    // back unchanged.
    Vector3d g(p.x, p.y, 0), n(0, 0, 1);
    if (ground) ground(p.x, p.y, g, n);
    // The stored height is scaled by the normal's z and then lifted to the ground: height 0.5 on
    // ground at 2 with n.z = 0.8 gives 2.4.
    p.z = p.z * n.z + g.z;
    return p;
}

void FrictionConePoints(const CRurovData& d, const Vector3d& p, Vector3d out[4])
{
    // The cone lines make the friction angle with the plane's normal, so u / v equals the
    // coefficient: 0.5 gives u = 1.34 and v = 2.68. With no friction u is 0 and both lines fall
    // onto the normal.
    const double alpha = kPi / 2 - std::atan(d.coeffFriction);
    const double u = 3 * std::cos(alpha), v = 3 * std::sin(alpha);
    // Local x runs along the contact plane and y across it. Points 0 and 1 are opposite ends of
    // one line through p, points 2 and 3 of the other; DrawContactPlane relies on this order.
    const Vector3d local[4] = {{u, v, 0}, {-u, -v, 0}, {u, -v, 0}, {-u, v, 0}};
    const double phi = PlaneAngle(d);
    for (int i = 0; i < 4; ++i) out[i] = Turn(phi, d.contactPlanePsi, local[i]) + p;
}

void ContactPlaneCorners(const CRurovData& d, const Vector3d& p, Vector3d out[4])
{
    const double phi = PlaneAngle(d), sf = std::sin(phi), cf = std::cos(phi);
    // This cosine is minus the sine of psi, which makes f the vertical axis tilted by psi. At psi
    // = 0 it points straight up and the plane stands upright.
    const double c = std::cos(d.contactPlanePsi + kPi / 2);
    Vector3d e(cf, sf, 0), f(-c * sf, c * cf, std::sin(d.contactPlanePsi + kPi / 2));
    e.Normalize();
    f.Normalize();
    // The corners go round the rectangle, 2 wide along e and 4 along f, as a closed outline needs.
    // Another order would make the sides cross.
    out[0] = p + e + f * 2.0;
    out[1] = p - e + f * 2.0;
    out[2] = p - e - f * 2.0;
    out[3] = p + e - f * 2.0;
}

void DrawContactPlane(DrawContextDX& dc, const CRurovData& d, const Vector3d& p, bool wireframe)
{
    // Psi is passed as 0 since a tilt about this very axis would not change it; the line is level
    // and 10 long.
    const Vector3d along = Turn(PlaneAngle(d), 0, Vector3d(5, 0, 0));
    Pen(dc, 0);
    dc.DrawLine(p - along, p + along);

    Vector3d cone[4];
    FrictionConePoints(d, p, cone);
    Pen(dc, 0xFF0080);
    // The first two lines cross at p, and the next two close the open ends, giving a double cone.
    dc.DrawLine(cone[0], cone[1]);
    dc.DrawLine(cone[2], cone[3]);
    dc.DrawLine(cone[0], cone[3]);
    dc.DrawLine(cone[1], cone[2]);

    Vector3d quad[4];
    ContactPlaneCorners(d, p, quad);
    if (wireframe) {
        Pen(dc, 0x6600FF00);
        dc.DrawPolyline(4, quad, true, 0);
    } else {
        dc.SetNullPen();
        Brush(dc, 0x6600FF00);
        dc.SetSpecularColor(0x66FFFFFF);
        dc.DrawPolygon(4, quad, 0);
    }
}

void DrawImpulse(DrawContextDX& dc, const CRurovData& d, const Vector3d& p, double lighterMass)
{
    // Also rejects a NaN mass, and protects the division below.
    if (!(lighterMass > 0)) return;
    // Impulse over mass is a change of speed, so the line's full length is 0.8 times that of the
    // lighter vehicle. An impulse of 10000 on a mass of 1000 gives 4 to each side of p.
    const double s = 0.4 / lighterMass;
    const Vector3d half(d.impulse[0] * s, d.impulse[1] * s, d.impulse[2] * s);
    Pen(dc, 0xFF0000);
    dc.DrawLine(p - half, p + half);
}

void LightSphereVertices(std::vector<Vector3f>& points, std::vector<Vector3f>& normals)
{
    constexpr int kPatches = 5;
    // Five patches of 18 degrees cover a quarter turn in each parameter, which is one octant of
    // the sphere.
    constexpr double kStep = kPi / 10;
    points.clear();
    normals.clear();
    auto corner = [](int i, int j, Vector3f& p, Vector3f& n) {
        CalcEllPoint(i * kStep, j * kStep, 2, p);
        p = p * 0.5f;
        // The unit sphere's normal is its point: outward already.
        CalcEllNormal(i * kStep, j * kStep, 2, n);
    };
    for (int octant = 0; octant < 8; ++octant) {
        // Each bit of the octant number flips one axis: 5, binary 101, negates x and z. Normals
        // take the same signs as their points, so they keep pointing outward.
        const Vector3f sign(octant & 1 ? -1.0f : 1.0f, octant & 2 ? -1.0f : 1.0f, octant & 4 ? -1.0f : 1.0f);
        auto mirror = [&](const Vector3f& v) { return Vector3f(v.x * sign.x, v.y * sign.y, v.z * sign.z); };
        for (int i = 0; i < kPatches; ++i)
            for (int j = 0; j < kPatches; ++j) {
                Vector3f p[4], n[4];
                corner(i, j, p[0], n[0]);
                corner(i + 1, j, p[1], n[1]);
                corner(i + 1, j + 1, p[2], n[2]);
                corner(i, j + 1, p[3], n[3]);
                // Splits the patch into triangles 0 1 2 and 3 0 2, which share a diagonal and run
                // the same way round. The whole sphere comes to 8 * 25 * 6 = 1200 vertices.
                for (int k : {0, 1, 2, 3, 0, 2}) {
                    points.push_back(mirror(p[k]));
                    normals.push_back(mirror(n[k]));
                }
            }
    }
}

void DrawLightSphere(DrawContextDX& dc)
{
    // Built on the first call and kept, as the sphere is the same for each marker and only the
    // matrix differs.
    static std::vector<Vector3f> points, normals;
    if (points.empty()) LightSphereVertices(points, normals);
    // Type 4 is Direct3D's triangle list, matching the six vertices stored per patch.
    dc.DrawPrimitiveN3f(4, static_cast<uint32_t>(points.size()), &points[0].x, sizeof(Vector3f), &normals[0].x,
                        sizeof(Vector3f));
}

void DrawLightMarkers(DrawContextDX& dc, const std::vector<LightMarker>& markers,
                      const std::vector<dx::Light*>& sceneLights)
{
    if (sceneLights.empty() || !g_pRenderSystem) return;
    // Whatever is still queued must be drawn under the scene's lights before they are replaced.
    dc.Flush();
    dc.PushMatrix();
    Brush(dc, 0xFFFFFF);
    dc.SetSpecularPower(20.0f);
    for (const LightMarker& m : markers) {
        if (!m.light) continue;
        // Starting from identity keeps one marker's translation from adding to the next.
        dc.SetIdentity();
        dc.Translate(m.position);
        // Each sphere is lit by its own light alone, so it shows that light's colour.
        dx::Light* const own[1] = {m.light};
        g_pRenderSystem->SetLights(own, 1, 1);
        DrawLightSphere(dc);
        // The sphere has to reach the device before the next pass, or the line after the loop,
        // swaps the lights.
        dc.Flush();
    }
    dc.PopMatrix();
    const auto n = static_cast<uint32_t>(sceneLights.size());
    g_pRenderSystem->SetLights(sceneLights.data(), n, n);
}

} // namespace simscene
