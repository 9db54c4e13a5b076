/*
 * Works out a vehicle's shape in plan: body rectangle, corners, turning circle, world outline and
 * the crush profile of a deformed side. Shapes are kept in the vehicle frame, whose origin is the
 * centre of gravity, and are moved into the world through m_DynParams. UpdateCarContactShape takes
 * the contact outline from a drawing and then has CalcDeformationProfile cut the deformation line
 * against it, so the outline must exist first. The profile ends up in m_CrushProfile and, as
 * positions and depths, in m_Rurov3.
 */
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/PolygonClip.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/GeometryHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

double FrontX(const CCar& car)
{
    return car.m_dWheelX[0] + car.m_dFrontOverhang;
}

Tensa::Vector2f Flat(const Tensa::Vector3d& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

// The points of the first polyline on the named layer; none when the layer
// does not exist or holds no polyline.
std::vector<Tensa::Vector3f> FirstPolylinePoints(const Zeichna::CDxfDraw& drawing, const wchar_t* layerName)
{
    util::PodVector<Tensa::Vector3f> points;
    drawing.GetPolyArr(layerName, points);
    return {points.begin(), points.end()};
}

} // namespace

void CCar::GetBodyRect(Tensa::AxisAlignedBox2d& box) const
{
    const double front = FrontX(*this);
    box = Tensa::AxisAlignedBox2d({front - m_dLength, -m_dWidth / 2}, {front, m_dWidth / 2});
}

// Expects x and y in the vehicle frame; points on the edge count as inside.
bool CCar::IsPointInRect(double x, double y) const
{
    const double front = FrontX(*this);
    return front - m_dLength <= x && x <= front && std::fabs(y) <= m_dWidth / 2;
}

// Order is front left, front right, rear left, rear right, which is not a way round the body as in
// MyCalcCarBody_. Other numbers give the origin.
Tensa::Vector3d CCar::GetVehEdgePoint(int corner) const
{
    const float front = static_cast<float>(m_dWheelX[0]) + static_cast<float>(m_dFrontOverhang);
    const float rear = front - static_cast<float>(m_dLength);
    const double half = m_dWidth / 2;
    switch (corner) {
    case 0: return {front, half, 0};
    case 1: return {front, -half, 0};
    case 2: return {rear, half, 0};
    case 3: return {rear, -half, 0};
    default: return {};
    }
}

// Measured from the centre of gravity to the farthest corner, not from the middle of the body.
// Front 1.9, rear -2.6 and half width 0.9 give 2.75. MeshContact uses it to rule out distant
// pairs.
double CCar::GetEnclosingRadius() const
{
    const double front = FrontX(*this);
    const double rear = front - m_dLength;
    const double half = m_dWidth / 2;
    return std::max(std::sqrt(front * front + half * half), std::sqrt(rear * rear + half * half));
}

// Diameter of the turning circle from the steering angles of two axles, signed by the direction of
// the turn. Zero stands for no usable circle: fewer than two axles, nearly equal angles or a
// diameter above 10000.
double CCar::CalcWendekreis(double delta1, double delta2) const
{
    const int axles = std::clamp(m_AxleData.axles, 0, kMaxAxles);
    if (axles <= 1) return 0.0;
    const double s = std::sin(std::fabs(delta1 - delta2));
    if (std::fabs(s) <= 1e-6) return 0.0;
    // With three or more axles, the second and third count as one axle midway between them.
    const double base = axles == 2 ? m_dWheelX[0] - m_dWheelX[2] : m_dWheelX[0] - 0.5 * (m_dWheelX[2] + m_dWheelX[4]);
    const double c = base / s;
    const double sign = delta1 - delta2 < 0 ? -1.0 : 1.0;
    // The larger of the two axles' radii counts. A base of 2.5 with angles 0.5 and 0 gives c =
    // 5.21 and a diameter of 10.43.
    const double d = sign * 2 * std::max(std::fabs(std::cos(delta1) * c), std::fabs(std::cos(delta2) * c));
    return std::fabs(d) > 10000.0 ? 0.0 : d;
}

// Shifts the origin from the centre of gravity down the vehicle's own z axis, so it stays below
// the body when that is tilted.
void CCar::GetCarToWorldTransform(Tensa::AffineTransformation3d& out) const
{
    out = m_DynParams.GetLocalToWorldTransform();
    out.translation -= out.matrix.GetColumn(2) * m_dCogHeight;
}

void CCar::GetCarToWorldTransform(Tensa::AffineTransformation3f& out) const
{
    Tensa::AffineTransformation3d t;
    GetCarToWorldTransform(t);
    out.Set(t);
}

// The corners run counter-clockwise from the rear right; the fifth point is the vehicle's origin.
// The height is dropped, so a tilted body comes out as its projection.
void CCar::MyCalcCarBody_(Tensa::Vector2f out[5]) const
{
    const Tensa::AffineTransformation3d& t = m_DynParams.GetLocalToWorldTransform();
    const float r00 = static_cast<float>(t.matrix(0, 0)), r01 = static_cast<float>(t.matrix(0, 1));
    const float r10 = static_cast<float>(t.matrix(1, 0)), r11 = static_cast<float>(t.matrix(1, 1));
    const float tx = static_cast<float>(t.translation.x), ty = static_cast<float>(t.translation.y);
    const float front = static_cast<float>(FrontX(*this));
    const float rear = front - static_cast<float>(m_dLength);
    const float half = static_cast<float>(m_dWidth / 2);
    const Tensa::Vector2f local[5] = {{rear, -half}, {front, -half}, {front, half}, {rear, half}, {0, 0}};
    for (int k = 0; k < 5; ++k)
        out[k] = {r00 * local[k].x + r01 * local[k].y + tx, r10 * local[k].x + r11 * local[k].y + ty};
}

// Returns a closed polygon whose first point is repeated at the end. An outline from a drawing
// takes precedence over the plain rectangle, which gives five points.
void CCar::MyCalcCarBody(util::PodVector<Tensa::Vector2f>& out) const
{
    if (!m_ContactOutline.Empty()) {
        UpdateRurovDetectPolys();
        out = m_WorldOutline;
        return;
    }
    Tensa::Vector2f corners[5];
    MyCalcCarBody_(corners);
    out.Clear();
    for (int k = 0; k < 4; ++k) out.PushBack(corners[k]);
    out.PushBack(corners[0]);
}

// m_WorldOutline holds the pose of the last call only and has to be renewed after the vehicle has
// moved. The points are taken at the height of the vehicle's base, so a tilt shifts them.
void CCar::UpdateRurovDetectPolys() const
{
    if (m_ContactOutline.Empty()) return;
    const Tensa::AffineTransformation3d& t = m_DynParams.GetLocalToWorldTransform();
    m_WorldOutline.Clear();
    for (const Tensa::Vector2f& p : m_ContactOutline)
        m_WorldOutline.PushBack(Flat(t.Transform(Tensa::Vector3d(p.x, p.y, -m_dCogHeight))));
    m_WorldOutline.PushBack(m_WorldOutline[0]);
}

// A null drawing leaves the outline alone, while an empty one, or a vehicle without time drawings,
// clears it.
void CCar::UpdateCarContactShape(const Zeichna::CDxfDraw* drawing)
{
    if (!drawing) return;
    m_ContactOutline.Clear();
    if (m_DxfTime.DrawingCount() == 0 || !drawing->HasElements()) return;
    const auto outline255 = FirstPolylinePoints(*drawing, L"255");
    // Layer 256 is read only when 255 has no polyline.
    UpdateCarContactShape(outline255, outline255.empty() ? FirstPolylinePoints(*drawing, L"256") : outline255,
                          FirstPolylinePoints(*drawing, L"DeformLine"));
}

void CCar::CalcDeformationProfile(const Zeichna::CDxfDraw* drawing)
{
    CalcDeformationProfile(drawing ? FirstPolylinePoints(*drawing, L"DeformLine") : std::vector<Tensa::Vector3f>());
}

void CCar::UpdateCarContactShape(const std::vector<Tensa::Vector3f>& outline255,
                                 const std::vector<Tensa::Vector3f>& outline256,
                                 const std::vector<Tensa::Vector3f>& deformLine)
{
    m_ContactOutline.Clear();
    const std::vector<Tensa::Vector3f>& drawn = outline255.empty() ? outline256 : outline255;
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) m_ContactOutline.PushBack({it->x, it->y});
    // The reversal turns an outline drawn counter-clockwise clockwise, and a
    // clockwise clip polygon finds no overlap: such an outline turns back.
    if (SignedAreaTwice(m_ContactOutline) < 0) std::reverse(m_ContactOutline.begin(), m_ContactOutline.end());
    CalcDeformationProfile(deformLine);
}

// Finds the damaged side, lays stations along it and measures at each the gap between the original
// outline and the deformation line. An early return leaves m_CrushProfile and m_Rurov3 as they
// were.
void CCar::CalcDeformationProfile(const std::vector<Tensa::Vector3f>& deformLine)
{
    m_DeformedOutline.Clear();
    if (m_ContactOutline.Empty()) return;
    const size_t n = deformLine.size();
    if (n < 3) return;

    // The direction of the line's mean point, compared with the directions of the body's corners,
    // picks the side: theta is 0 for the front, a quarter turn either way for the flanks and a
    // half turn for the rear. With the front at 1.9 and half width 0.9 the front reaches to 0.44
    // rad, so a mean at (1.7, 0.1) belongs to it.
    Tensa::Vector2d mean;
    for (const auto& p : deformLine) mean += Tensa::Vector2d(p.x, p.y);
    mean /= static_cast<double>(n);
    const double phi = std::atan2(mean.y, mean.x);
    const double front = FrontX(*this), rear = front - m_dLength;
    const double angleFront = std::atan2(m_dWidth / 2, front);
    const double angleRear = std::atan2(m_dWidth / 2, rear);
    double theta = kPi;
    if (std::fabs(phi) < angleFront)
        theta = 0.0;
    else if (std::fabs(phi) < angleRear)
        theta = (phi < 0 ? -1.0 : 1.0) * kPi / 2;

    auto flat = [&](size_t k) { return Tensa::Vector2f(deformLine[k].x, deformLine[k].y); };
    // Lengthens the line by 10 beyond its end, so that the polygon built from it crosses the body
    // completely.
    auto extend = [](Tensa::Vector2f from, Tensa::Vector2f to) {
        Tensa::Vector2f d = to - from;
        d.Normalize();
        return to + d * 10.0f;
    };
    const Tensa::Vector2f head = extend(flat(1), flat(0));
    const Tensa::Vector2f tail = extend(flat(n - 2), flat(n - 1));
    std::vector<Tensa::Vector2f> polygon;
    polygon.push_back(head);
    for (size_t k = 0; k < n; ++k) polygon.push_back(flat(k));
    polygon.push_back(tail);
    // The sum of both ends serves as a corner beyond the body: a line at x = 1.5 with ends at y =
    // -10.8 and 10.8 gets (3, 0), ahead of a front at 1.9.
    polygon.push_back(head + tail);

    PointVector2f region;
    if (m_ContactOutline.Size() >= 4) {
        // The clipping depends on the winding, and the line may be drawn either way: the reversed
        // order is tried first, then the drawn one. The region only shows whether there is an
        // overlap; m_DeformedOutline keeps the order tried last.
        for (int attempt = 0; attempt < 2 && region.Empty(); ++attempt) {
            m_DeformedOutline.Clear();
            if (attempt == 0)
                for (auto it = polygon.rbegin(); it != polygon.rend(); ++it) m_DeformedOutline.PushBack(*it);
            else
                for (const auto& p : polygon) m_DeformedOutline.PushBack(p);
            m_DeformedOutline.PushBack(m_DeformedOutline[0]);
            ClipPolygonConvex(m_ContactOutline, m_DeformedOutline, region);
        }
    }
    if (region.Size() < 3) return;

    // along runs parallel to the damaged side and across at right angles to it; for the front
    // these are the y and x axes.
    const Tensa::Vector2d along(-std::sin(theta), std::cos(theta));
    const Tensa::Vector2d across(std::cos(theta), std::sin(theta));
    size_t lo = 0, hi = 0;
    // The outermost points of the line in this direction limit the damaged width, which is divided
    // into ten steps.
    for (size_t k = 1; k < n; ++k) {
        const double proj = Tensa::Vector2d(deformLine[k].x, deformLine[k].y).Dot(along);
        if (proj < Tensa::Vector2d(deformLine[lo].x, deformLine[lo].y).Dot(along)) lo = k;
        if (proj > Tensa::Vector2d(deformLine[hi].x, deformLine[hi].y).Dot(along)) hi = k;
    }
    const Tensa::Vector2d c(deformLine[lo].x, deformLine[lo].y);
    const Tensa::Vector2d d(deformLine[hi].x, deformLine[hi].y);
    const double width = (d - c).Dot(along);
    const double step = width / 10;

    m_CrushProfile.Clear();
    // Both points coincide at the start of the damage, which gives the first record a depth of
    // zero.
    CrushRecord first;
    first.a[0] = first.b[0] = static_cast<float>(c.x);
    first.a[1] = first.b[1] = static_cast<float>(c.y);
    m_CrushProfile.PushBack(first);

    // Segments of the outline (closed here) and of the deformed polygon (closed already).
    std::vector<std::pair<Tensa::Vector2d, Tensa::Vector2d>> segments;
    const size_t outlineCount = m_ContactOutline.Size();
    for (size_t k = 0; k < outlineCount; ++k) {
        const auto& a = m_ContactOutline[k];
        const auto& b = m_ContactOutline[(k + 1) % outlineCount];
        segments.push_back({{a.x, a.y}, {b.x, b.y}});
    }
    for (size_t k = 1; k < m_DeformedOutline.Size(); ++k) {
        const auto& a = m_DeformedOutline[k - 1];
        const auto& b = m_DeformedOutline[k];
        segments.push_back({{a.x, a.y}, {b.x, b.y}});
    }

    // Nine steps at most, so the profile holds ten records.
    for (int k = 1; k < 10 && std::fabs(k * step) < std::fabs(width); ++k) {
        const double s = k * step;
        const Tensa::Vector2d m = c + along * s;
        // A probe line reaching 100 to either side crosses the whole vehicle at this station.
        const Tensa::Vector2d p0 = m - across * 100.0, p1 = m + across * 100.0;
        std::vector<Tensa::Vector2d> hits;
        for (const auto& seg : segments) {
            double t = 0.0;
            if (IsSchnittPunkt(p0, p1, seg.first, seg.second, &t)) hits.push_back(p0 + (p1 - p0) * t);
        }
        // A station without two crossings gets no record, so the profile can be shorter than ten.
        if (hits.size() < 2) continue;
        // The probe also meets the far side of the body and the polygon's outer edges, so the
        // closest pair is taken as the crush. Crossings at x = -2.6, 1.5, 1.9 and 3.0 give 0.4.
        size_t bi = 0, bj = 1;
        double best = (hits[0] - hits[1]).Length();
        for (size_t i = 0; i < hits.size(); ++i)
            for (size_t j = i + 1; j < hits.size(); ++j) {
                const double dist = (hits[i] - hits[j]).Length();
                if (dist < best) {
                    best = dist;
                    bi = i;
                    bj = j;
                }
            }
        CrushRecord record;
        record.position = static_cast<float>(s);
        record.a[0] = static_cast<float>(hits[bi].x);
        record.a[1] = static_cast<float>(hits[bi].y);
        record.b[0] = static_cast<float>(hits[bj].x);
        record.b[1] = static_cast<float>(hits[bj].y);
        m_CrushProfile.PushBack(record);
    }

    // One place stays free for the closing point.
    const int records = static_cast<int>(std::min<size_t>(m_CrushProfile.Size(), CRurov3Data::kMaxPoints - 1));
    m_Rurov3.count = records;
    for (int i = 0; i < records; ++i) {
        const CrushRecord& r = m_CrushProfile[i];
        m_Rurov3.L[i] = r.position;
        const double dx = r.a[0] - r.b[0], dy = r.a[1] - r.b[1], dz = r.a[2] - r.b[2];
        m_Rurov3.C[i] = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    // Closes the profile with depth zero one step after the last record. For a width of 1.5 and
    // ten records that is 1.35 + 0.15 = 1.5, the end of the damage.
    if (records < 11) {
        m_Rurov3.L[records] = m_CrushProfile[records - 1].position + step;
        m_Rurov3.C[records] = 0.0;
        m_Rurov3.count = records + 1;
    }
}
