/*
 * Holds the diagram's values, its placement in the drawing and the formulas that turn distances
 * into collision speeds. UpperSpeed and LowerSpeed combine the single models into the range that
 * all enabled evidence allows. GetTransformation is the one place where origin, rotation,
 * mirroring and speed scaling meet, and FrameCorners builds on it for picking, grips and bounds.
 * Code here that changes the stored values calls BoundsChanged afterwards.
 */
#include "zeichna/survey/LimitMethodObject.h"

#include "zeichna/document/LibSettings.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/render/DrawContext.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>

namespace Zeichna {

FW_IMPLEMENT_SERIAL(CLimitMethodObject, CDxfObject, fw::VERSIONABLE_SCHEMA | 0)

namespace {

using V2d = Tensa::Vector2d;
using V2f = Tensa::Vector2f;
using V3f = Tensa::Vector3f;

// The sheet's limits: spacings and scalings from 0.1, s-max up to 1000 m.
constexpr double kLowestSpacing = 0.1;
constexpr double kMostGridLines = 1000.0 / 0.1;

// v in km/h with f(v) = s, by the secant steps from 30 km/h; -1 without a solution.
template <class F>
double Secant(F f, double s)
{
    // The slope comes from a difference over 1 km/h. Once f(v) is within 0.01 of s, the step
    // already computed is returned as a last refinement. For throw model 1 and s = 22 the first
    // step goes from 30 to about 62.8, and the search settles near 53.9 km/h. NaN fails the
    // comparison and ends in -1.
    double v = 30.0;
    for (int i = 0; i < 100; ++i) {
        const double fv = f(v);
        const double next = v + (s - fv) / (f(v + 1.0) - fv);
        if (std::fabs(fv - s) <= 0.01) return i == 99 || next < 0.0 ? -1.0 : next;
        v = next;
    }
    return -1.0;
}

} // namespace

LimitMethodValues::LimitMethodValues()
{
    // The replacement set keeps whole grid cells: 45.72 / 3.048 = 15 major cells in distance and 9
    // in speed, each split into 5 minor ones.
    if (g_LibSettings.m_nUnitSystem != 1) return;
    m_dSMax = 45.72;
    m_dVMax = 20.11625;
    m_fDistGridMajor = 3.048f;
    m_fVelGridMajor = 2.2351389f;
    m_fDistGridMinor = 0.6096f;
    m_fVelGridMinor = 0.44702777f;
}

CLimitMethodObject& CLimitMethodObject::operator=(const CLimitMethodObject& other)
{
    if (this == &other) return *this;
    CDxfObject::operator=(other);
    SetValues(other.m_v);
    return *this;
}

void CLimitMethodObject::SetValues(const LimitMethodValues& values)
{
    m_v = values;
    BoundsChanged();
}

void CLimitMethodObject::SetOffsetPoint(const Tensa::Vector2d& p)
{
    if (p.x == m_v.m_Origin.x && p.y == m_v.m_Origin.y) return;
    m_v.m_Origin = p;
    BoundsChanged();
}

// Converts before comparing, so a mirror argument of 5 counts as 1 and changes nothing if 1 is
// stored. The values are not range-checked here; drawing does that through IsDrawableSpacing and
// IsDrawableScaling.
#define LIMIT_SETTER(name, member, type, conv)                                                                         \
    void CLimitMethodObject::name(type value)                                                                          \
    {                                                                                                                  \
        const auto stored = conv;                                                                                      \
        if (stored == member) return;                                                                                  \
        member = stored;                                                                                               \
        BoundsChanged();                                                                                               \
    }

LIMIT_SETTER(SetRotationAngle, m_v.m_dRotation, double, value)
LIMIT_SETTER(SetSMin, m_v.m_dSMin, double, value)
LIMIT_SETTER(SetSMax, m_v.m_dSMax, double, value)
LIMIT_SETTER(SetVMax, m_v.m_dVMax, double, value)
LIMIT_SETTER(SetVScaling, m_v.m_dVScaling, double, value)
LIMIT_SETTER(SetMirrorX, m_v.m_bMirrorX, int, int32_t(value ? 1 : 0))
LIMIT_SETTER(SetMirrorY, m_v.m_bMirrorY, int, int32_t(value ? 1 : 0))

#undef LIMIT_SETTER

void CLimitMethodObject::GetTransformation(Tensa::AffineTransformation2d& t, bool withSpeedScaling) const
{
    // Mirroring and scaling act on the frame's own axes before the rotation, so a mirrored diagram
    // still turns by the stored angle. With scaling 0.2 a speed of 10 m/s becomes 10 * 3.6 * 0.2 =
    // 7.2 m of drawing.
    const double c = std::cos(m_v.m_dRotation), s = std::sin(m_v.m_dRotation);
    const double sx = m_v.m_bMirrorX ? -1.0 : 1.0;
    const double sy = (m_v.m_bMirrorY ? -1.0 : 1.0) * (withSpeedScaling ? m_v.m_dVScaling * Tensa::kMsToKmh : 1.0);
    t.Set(Tensa::Matrix2d(c * sx, -s * sy, s * sx, c * sy), m_v.m_Origin);
}

float CLimitMethodObject::GetPedDiagVal(float s, float tolerance, int model) const
{
    if (model == 1) {
        const double v = Secant([](double v) { return 1.64e-5 * v * v * v + 0.00452 * v * v + 0.071 * v + 2.5; }, s);
        // The tolerance is added only to a real solution: -1 plus 1.11 would otherwise pass the
        // callers' test for negative speeds.
        return v < 0.0 ? -1.0f : float(v / Tensa::kMsToKmh) + tolerance;
    }
    // Any other model number solves c * v * v + b * v = s for the positive v in km/h, using the
    // mean deceleration. With a = 6 and s = 22 this gives about 58.96 km/h, or 16.38 m/s. The
    // floor of 0.01 prevents a division by zero, and a negative D counts as speed 0 before the
    // tolerance.
    const double a = std::fabs((m_v.m_dAMin + m_v.m_dAMax) / 2.0);
    const double b = 0.0178 * a;
    const double c = 0.0271 / std::max(a, 0.01);
    const double D = b * b + 4.0 * c * s;
    const float v = D < 0.0 ? 0.0f : float((std::sqrt(D) - b) * 0.5 / c);
    return v / 3.6f + tolerance;
}

float CLimitMethodObject::GetGlasDiagVal(float s, int model)
{
    // Twice the throw in metres is the speed in km/h: 35 m gives 70 km/h. A negative s gives a
    // negative speed, which DrawGlasDiag skips.
    if (model == 1) return s * 2.0f / 3.6f;
    if (s < 0.0f) return -1.0f;
    // The parabola is zero at 0 and near 30.2 km/h. Starting from 30 lies on its rising branch, so
    // s = 0 yields about 30.2 km/h and not 0.
    const double v = Secant([](double v) { return 0.0018 * v * v - 0.0544 * v; }, s);
    return v < 0.0 ? -1.0f : float(v / Tensa::kMsToKmh);
}

float CLimitMethodObject::GetVehDiagVal(float s, float a)
{
    // From v * v = 2 * a * s, whatever the sign of a. s must not be negative, or the root is NaN.
    return std::sqrt(2.0f * std::fabs(a) * s);
}

bool CLimitMethodObject::IsDrawableSpacing(double spacing, double extent)
{
    // Also rejects NaN and infinity, so the grid loops that rely on it are sure to end.
    return std::isfinite(spacing) && spacing >= kLowestSpacing && std::isfinite(extent) &&
           extent / spacing <= kMostGridLines;
}

bool CLimitMethodObject::IsDrawableScaling() const
{
    return std::isfinite(m_v.m_dVScaling) && m_v.m_dVScaling >= kLowestSpacing;
}

// The two throw models are alternatives, so the higher of their upper speeds counts; vehicle,
// throw and splinters must all hold, so the lowest of the three wins. Evidence switched off takes
// the vehicle's value and has no effect. At d = 20 with defaults: vehicle 16.73, throw 16.38 +
// 0.97 = 17.35, result 16.73 m/s.
float CLimitMethodObject::UpperSpeed(float d) const
{
    const uint32_t f = m_v.m_nFlags;
    const float veh = GetVehDiagVal(d, float(m_v.m_dAMax));
    if (!(f & (ThrowBrakedBefore | ThrowBrakedAfter | SplinterField))) return veh;
    const float throwDist = float(d + m_v.m_dPedRestX);
    float p = -1e30f;
    if (f & ThrowBrakedBefore) p = std::max(p, GetPedDiagVal(throwDist, m_v.m_fTolBeforeUpper, 0));
    if (f & ThrowBrakedAfter) p = std::max(p, GetPedDiagVal(throwDist, m_v.m_fTolAfterUpper, 1));
    if (!(f & (ThrowBrakedBefore | ThrowBrakedAfter))) p = veh;
    const float g = (f & SplinterField) ? GetGlasDiagVal(float(m_v.m_dFirstSplinters + d), 0) : veh;
    return std::min({veh, p, g});
}

// Mirrors UpperSpeed with minimum and maximum exchanged. At d = 20 with defaults the vehicle gives
// 14.14 and the throw 16.38 - 0.42 = 15.96, so 15.96 m/s is the lower bound.
float CLimitMethodObject::LowerSpeed(float d) const
{
    const uint32_t f = m_v.m_nFlags;
    const float veh = GetVehDiagVal(d, float(m_v.m_dAMin));
    if (!(f & (ThrowBrakedBefore | ThrowBrakedAfter | SplinterField))) return veh;
    const float throwDist = float(d + m_v.m_dPedRestX);
    float q = 1e30f;
    if (f & ThrowBrakedBefore) q = std::min(q, GetPedDiagVal(throwDist, m_v.m_fTolBeforeLower, 0));
    if (f & ThrowBrakedAfter) q = std::min(q, GetPedDiagVal(throwDist, m_v.m_fTolAfterLower, 1));
    if (!(f & (ThrowBrakedBefore | ThrowBrakedAfter))) q = veh;
    const float h = (f & SplinterField) ? float((m_v.m_dLastSplinters + d) * 2.0 / Tensa::kMsToKmh) : veh;
    return std::max({veh, q, h});
}

void CLimitMethodObject::FrameCorners(Tensa::Vector2f corners[4]) const
{
    Tensa::AffineTransformation2d t;
    GetTransformation(t, true);
    const V2d frame[4] = {V2d(m_v.m_dSMin, 0.0), V2d(-m_v.m_dSMax, 0.0), V2d(-m_v.m_dSMax, -m_v.m_dVMax),
                          V2d(m_v.m_dSMin, -m_v.m_dVMax)};
    for (int i = 0; i < 4; ++i) {
        const V2d p = t.Transform(frame[i]);
        corners[i] = V2f(float(p.x), float(p.y));
    }
}

bool CLimitMethodObject::Pick(DrawContext& dc, const TravContext& ctx, const TravState&) const
{
    V2f c[4];
    FrameCorners(c);
    float d = 1e30f;
    bool hit = false;
    for (int i = 0; i < 4; ++i) {
        // Index (i + 3) % 4 is the preceding corner, so i = 0 tests the closing edge from corner
        // 3. Only the frame's edges can be picked, not the curves or the inside.
        const V2f& a = c[(i + 3) % 4];
        const V2f& b = c[i];
        if (!dc.ClipLine(a, b, 0.0f)) continue;
        hit = true;
        if (ctx.m_pPickPoint) GetLineDist(V3f(a.x, a.y, 0.0f), V3f(b.x, b.y, 0.0f), *ctx.m_pPickPoint, d);
    }
    if (hit && ctx.m_pPicks) AddPickInfo(*ctx.m_pPicks, d);
    return hit;
}

size_t CLimitMethodObject::GetGrips(util::PodVector<Grip>& grips)
{
    V2f c[4];
    FrameCorners(c);
    for (int i = 0; i < 4; ++i) {
        Grip grip;
        grip.position = V3f(c[i].x, c[i].y, 0.0f);
        grip.entity = this;
        grip.index = i;
        grips.PushBack(grip);
    }
    return 4;
}

// The index is ignored: dragging any corner shifts the whole diagram by the same offset and leaves
// its size alone.
void CLimitMethodObject::MoveGrip(int, const Tensa::Vector3f& current, const Tensa::Vector3f& moved, const fRect&,
                                  uint16_t)
{
    m_v.m_Origin = V2d(m_v.m_Origin.x + (moved.x - current.x), m_v.m_Origin.y + (moved.y - current.y));
    BoundsChanged();
}

void CLimitMethodObject::GetSnaps(SnapMode mode, util::PodVector<Tensa::Vector3f>& points) const
{
    if (mode == SnapInsertion) points.PushBack(V3f(float(m_v.m_Origin.x), float(m_v.m_Origin.y), 0.0f));
}

void CLimitMethodObject::Translate(const Tensa::Vector3f& offset)
{
    m_v.m_Origin = V2d(m_v.m_Origin.x + offset.x, m_v.m_Origin.y + offset.y);
    BoundsChanged();
}

// Turns the origin about the centre and adds the angle to the diagram's own rotation; both are
// needed for it to move as a rigid body. Turning (10, 0) by 90 degrees about (0, 0) gives (0, 10).
void CLimitMethodObject::Rotate_(double angle, const Tensa::Vector2f& centre)
{
    if (angle == 0.0) return;
    const double c = std::cos(angle), s = std::sin(angle);
    const double dx = m_v.m_Origin.x - centre.x, dy = m_v.m_Origin.y - centre.y;
    m_v.m_Origin = V2d(centre.x + c * dx - s * dy, centre.y + s * dx + c * dy);
    m_v.m_dRotation += angle;
    BoundsChanged();
}

// The diagram is flat, so only the third angle, about the z axis, is applied.
void CLimitMethodObject::Rotate3D_(double, double, double c, const Tensa::Vector3f& centre)
{
    Rotate_(c, V2f(centre.x, centre.y));
}

void CLimitMethodObject::UpdateBounds() const
{
    V2f c[4];
    FrameCorners(c);
    m_bounds = Tensa::AxisAlignedBox3f();
    for (const V2f& p : c) m_bounds.Extend(V3f(p.x, p.y, 0.0f));
    // This is the object's own flag word, not the display flags in m_v.
    m_nFlags |= FlagBoundsValid;
}

} // namespace Zeichna
