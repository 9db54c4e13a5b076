/*
 * Draws the bodies, joints and spring-dampers of a multibody system into a draw context or a DXF
 * drawing, finds the element under a pick and measures the extents of a view. Drawing takes the
 * state of each body at time t through BodyPose, picking uses the initial positions and
 * orientations, and the view extents use the current m_Pos and m_Quat. FacetGrid supplies the
 * curved surface for drawing, export and body picking alike, so a pick tests the same facets that
 * are drawn. A system number of -1 stands for all subsystems.
 */
#include "program/model/multibody/MBSystem.h"

#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DataSet.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/GeometryHelpers.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/interchange/DxfWriter.h"
#include "program/scene/LitDrawing.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <cmath>

using Tensa::Vector3d;
using Tensa::Vector3f;

namespace {

// The eight mirror images of a first-octant cell, in drawing order. An odd
// number of mirrorings reverses the corner order; the facing sign turns it
// back, so every octant is culled by the same rule.
struct FacetMirror {
    float x, y, z;
    bool secondColour;
    int facing;
};
// The second colour goes with an odd number of mirrorings, so octants that share a border differ
// in colour. For example {1, -1, 1} mirrors once and has the second colour with facing -1, while
// {-1, -1, 1} mirrors twice and has the first colour with facing 1.
constexpr FacetMirror kMirrors[8] = {
    {1, 1, 1, false, 1},   {1, -1, 1, true, -1}, {-1, -1, 1, false, 1}, {-1, 1, 1, true, -1},
    {-1, 1, -1, false, 1}, {1, 1, -1, true, -1}, {1, -1, -1, false, 1}, {-1, -1, -1, true, -1},
};

// The surface of a body on the grid of steps pi/8 over the first octant, in body axes.
class FacetGrid {
public:
    explicit FacetGrid(const CEllipsoidBase& body)
    {
        const double h = M_PI / 8;
        // An exponent of 1 or less is taken as 1.
        const double e = body.m_dN > 1 ? body.m_dN : 1.0;
        const float a = static_cast<float>(body.m_dA), b = static_cast<float>(body.m_dB),
                    c = static_cast<float>(body.m_dC);
        // Steps 0 to 4 reach 4 * pi/8 = pi/2, the whole octant. The 5 x 5 points bound 4 x 4
        // cells, and with eight mirrors each that makes 128 facets.
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j) {
                Vector3f p;
                CalcEllPoint(i * h, j * h, e, p);
                // The half axes are applied here, after the point is computed, so CalcEllPoint
                // needs only the two angles and the exponent.
                m_points[i][j] = Vector3f(p.x * a, p.y * b, p.z * c);
            }
    }

    // fn(corners, second colour, facing sign) for every facet: cells with u
    // outer and v inner, each cell's mirrors in table order.
    template <class Fn>
    bool ForEach(Fn&& fn) const
    {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                // The corners run round the cell, not row by row, so that joining them in order
                // gives its outline without crossing.
                const Vector3f cell[4] = {m_points[i][j], m_points[i + 1][j], m_points[i + 1][j + 1],
                                          m_points[i][j + 1]};
                for (const FacetMirror& m : kMirrors) {
                    Vector3f facet[4];
                    for (int k = 0; k < 4; ++k) facet[k] = Vector3f(cell[k].x * m.x, cell[k].y * m.y, cell[k].z * m.z);
                    // A true result from fn ends the walk and becomes the result of ForEach.
                    // Picking stops at its first hit this way; the drawing callbacks return false
                    // to receive all the facets.
                    if (fn(facet, m.secondColour, m.facing)) return true;
                }
            }
        return false;
    }

private:
    Vector3f m_points[5][5];
};

// The faces x = +a and x = -a of the body's box, corner by corner.
void BoxFaces(const CEllipsoidBase& body, Vector3f plus[4], Vector3f minus[4])
{
    const float a = static_cast<float>(body.m_dA), b = static_cast<float>(body.m_dB), c = static_cast<float>(body.m_dC);
    // The corners run round the face. Both faces use the same order, so corner k of one lies
    // opposite corner k of the other, and callers get the four edges along x by joining equal
    // indices.
    const Vector3f corners[4] = {{a, -b, -c}, {a, -b, c}, {a, b, c}, {a, b, -c}};
    for (int k = 0; k < 4; ++k) {
        plus[k] = corners[k];
        minus[k] = Vector3f(-a, corners[k].y, corners[k].z);
    }
}

Zeichna::PenStyle SolidPen(uint32_t colour)
{
    return Zeichna::PenStyle{0, 0, colour};
}

// A body's state at t with its rotation matrix.
struct BodyPose {
    CMBBodyState state;
    Tensa::Matrix3d r;
    // GetStateAtTime fills both the state and the matrix, so the two belong to the same moment.
    BodyPose(const CMultiBodyElement& body, double t) { body.GetStateAtTime(t, state, &r); }
    // Takes a point from body axes to world axes: the rotation comes first, then the shift to the
    // body position.
    Vector3d Anchor(const Vector3d& local) const { return r * local + state.m_Pos; }
};

// The counterpart of BodyPose::Anchor for the initial pose, with the rotation taken from the
// initial quaternion. The pick methods use it.
Vector3d InitialAnchor(const CMultiBodyElement& body, const Vector3d& local)
{
    Vector3d p;
    QuatRotate(body.m_InitQuat, local, p);
    return p + body.m_InitPos;
}

// The world point of a spring-damper end on vehicle -(second + 1) at global
// time t; false for a vehicle outside the table or without a stored state.
bool VehiclePointAt(int32_t second, const Vector3d& local, double t, Vector3d& out)
{
    if (second >= 0) return false;
    // Vehicle ends are coded below zero: -1 gives index 0 and -3 gives index 2. Widening to 64
    // bits before the negation keeps the lowest 32-bit value from overflowing; it becomes
    // 2147483647 and fails the table check.
    const int64_t k = -int64_t(second) - 1;
    if (k >= kCarTableSize) return false;
    CDataSet set;
    if (!g_Cars[k].GetCarDataForTime(t, set)) return false;
    // The rotation below reads set.quat, so a set whose quaternion is not marked valid has it
    // updated first.
    if (!set.quatValid) set.UpdateQuat();
    QuatRotate(set.quat, local, out);
    out += set.pos;
    return true;
}

// The two ends of a spring-damper drawn at t; false when it is not drawn.
bool SpringDamperEnds(const CMBSpringDamper& s, double t, Vector3d& a, Vector3d& b)
{
    // A broken element is not drawn, and without a first body there is no pose to start from.
    // Callers must not use a or b after a false result, since a may already be written when the
    // vehicle lookup fails.
    if (s.m_nBroken || !s.m_pBody1) return false;
    const BodyPose first(*s.m_pBody1, t);
    a = first.Anchor(s.JointPos1);
    if (s.m_pBody2) {
        b = BodyPose(*s.m_pBody2, t).Anchor(s.JointPos2);
        return true;
    }
    // Without a second body the end is looked up as a vehicle. The time passed on is the one held
    // in the first body's state, not t itself.
    return VehiclePointAt(s.m_nBody2, s.JointPos2, first.state.m_dTime, b);
}

bool InSubsystem(const CMultiBodyElement* body, int32_t system)
{
    // A null body belongs to no subsystem, not even for -1, so callers may dereference the body
    // after a true result.
    return body && (system == -1 || body->System == system);
}

// Positions from the one after current, wrapping round, each once.
template <class Hit>
int ScanFrom(size_t count, int current, Hit&& hit)
{
    // Also keeps the modulo below from dividing by zero.
    if (count == 0) return -1;
    // With count 5 and current 3 the order is 4, 0, 1, 2, 3. The current element comes last, so
    // repeated picks at one place step through overlapping elements and return to the same one
    // only when nothing else is hit. A negative current starts at 0.
    const size_t start = current < 0 ? 0 : (static_cast<size_t>(current) + 1) % count;
    for (size_t k = 0; k < count; ++k) {
        const size_t i = (start + k) % count;
        if (hit(i)) return static_cast<int>(i);
    }
    return -1;
}

// A null colour leaves the line with the colour and linetype it was constructed with; the tracks
// use that.
void AddLine(Zeichna::CDxfDraw& drawing, const Vector3f& a, const Vector3f& b, const uint32_t* colour)
{
    util::ref_ptr<Zeichna::CDxfLine> line(new Zeichna::CDxfLine(a, b, Vector3f(0, 0, 1), 0.0f));
    if (colour) {
        line->SetColor(*colour);
        line->SetLinetype(drawing.GetDefaultLinetype());
    }
    drawing.AddEntityImpl(line.get(), false);
}

} // namespace

// Bodies are drawn in their own axes under a pushed matrix, joints and spring-dampers in world
// coordinates computed here. With shape false a body is reduced to the wire frame of its box in
// the first colour.
void CMBSystem::Draw(int32_t system, Zeichna::DrawContext& dc, double t, bool shape) const
{
    if (m_Bodies.empty()) return;
    for (const auto& body : m_Bodies) {
        if (!InSubsystem(body.get(), system)) continue;
        const BodyPose pose(*body, t);
        // The push and the pop enclose one body, so its transform reaches neither the next body
        // nor the world-space lines drawn after the loop.
        dc.PushMatrix();
        dc.TranslateLocal(Vector3f(pose.state.m_Pos));
        dc.MultMatrixLocal(pose.r);
        if (shape) {
            const Zeichna::PenStyle pens[2] = {SolidPen(body->m_Colour1), SolidPen(body->m_Colour2)};
            FacetGrid(*body).ForEach([&](const Vector3f* facet, bool second, int facing) {
                // The bool picks the pen: false is m_Colour1, true is m_Colour2.
                dc.SetPen(pens[second]);
                dc.DrawPolyline(4, facet, true, facing);
                return false;
            });
        } else {
            Vector3f plus[4], minus[4];
            BoxFaces(*body, plus, minus);
            dc.SetPen(SolidPen(body->m_Colour1));
            dc.DrawPolyline(4, plus, true, 0);
            dc.DrawPolyline(4, minus, true, 0);
            // The two faces are already outlined; these four lines are the remaining edges of the
            // box.
            for (int k = 0; k < 4; ++k) dc.DrawLine(plus[k], minus[k]);
        }
        dc.PopMatrix();
    }
    dc.Flush();

    dc.SetPen(SolidPen(m_JointColour));
    for (const auto& joint : m_Joints) {
        // Only the first body decides the subsystem, so a joint to a body of another subsystem is
        // still drawn whole.
        if (!joint->HasBodies() || !InSubsystem(joint->m_pBody1, system)) continue;
        const BodyPose first(*joint->m_pBody1, t), second(*joint->m_pBody2, t);
        // A joint appears as two lines, each from a body's position to its own joint point. They
        // meet where the two joint points coincide and show a gap where they do not.
        dc.DrawLine(Vector3f(first.state.m_Pos), Vector3f(first.Anchor(joint->JointPos1)));
        dc.DrawLine(Vector3f(second.state.m_Pos), Vector3f(second.Anchor(joint->JointPos2)));
    }
    dc.SetPen(SolidPen(m_SpringDamperColour));
    for (const auto& s : m_SpringDampers) {
        Vector3d a, b;
        // The subsystem test comes first, so no states are computed for elements that are filtered
        // out.
        if (!InSubsystem(s->m_pBody1, system) || !SpringDamperEnds(*s, t, a, b)) continue;
        dc.DrawLine(Vector3f(a), Vector3f(b));
    }
}

// Exports the whole system without a subsystem filter. There is no matrix stack here, so each
// corner is taken to world coordinates before it becomes an entity, and the finished drawing is
// handed to the writer once at the end.
void CMBSystem::DrawToDxf(Zeichna::DxfWriter& writer, double t, bool shape) const
{
    Zeichna::CDxfDraw drawing;
    for (const auto& body : m_Bodies) {
        const BodyPose pose(*body, t);
        const Tensa::Matrix3f r(pose.r);
        const Vector3f pos(pose.state.m_Pos);
        const auto world = [&](const Vector3f& p) { return r * p + pos; };
        if (shape) {
            const uint32_t colours[2] = {body->m_Colour1, body->m_Colour2};
            FacetGrid(*body).ForEach([&](const Vector3f* facet, bool second, int) {
                const Vector3f corners[4] = {world(facet[0]), world(facet[1]), world(facet[2]), world(facet[3])};
                drawing.AppendToSolidP3D(corners, colours[second], 0, 0, nullptr, nullptr);
                return false;
            });
            continue;
        }
        Vector3f plus[4], minus[4];
        BoxFaces(*body, plus, minus);
        for (Vector3f* face : {plus, minus}) {
            // Overwrites the faces with world coordinates in place. The edge loop after this one
            // relies on that and joins plus[k] to minus[k] without a further transform.
            for (int k = 0; k < 4; ++k) face[k] = world(face[k]);
            // The first corner is repeated as the fifth point to bring the outline back to its
            // start.
            const Vector3f ring[5] = {face[0], face[1], face[2], face[3], face[0]};
            util::ref_ptr<Zeichna::CDxfLine> polyline(new Zeichna::CDxfLine(ring, 5, false));
            polyline->SetColor(body->m_Colour1);
            polyline->SetLinetype(drawing.GetDefaultLinetype());
            drawing.AddEntityImpl(polyline.get(), false);
        }
        for (int k = 0; k < 4; ++k) AddLine(drawing, plus[k], minus[k], &body->m_Colour1);
    }
    for (const auto& joint : m_Joints) {
        if (!joint->HasBodies()) continue;
        const BodyPose first(*joint->m_pBody1, t), second(*joint->m_pBody2, t);
        AddLine(drawing, Vector3f(first.state.m_Pos), Vector3f(first.Anchor(joint->JointPos1)), &m_JointColour);
        AddLine(drawing, Vector3f(second.state.m_Pos), Vector3f(second.Anchor(joint->JointPos2)), &m_JointColour);
    }
    for (const auto& s : m_SpringDampers) {
        Vector3d a, b;
        if (SpringDamperEnds(*s, t, a, b)) AddLine(drawing, Vector3f(a), Vector3f(b), &m_SpringDamperColour);
    }
    writer.AddDrawing(&drawing, 0, nullptr);
}

// Traces only the first body of the system, through its stored states earlier than t. With a
// writer the track goes to DXF and nothing is drawn into dc.
void CMBSystem::DrawTracks(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer, double t) const
{
    std::vector<Vector3f> path;
    if (!m_Bodies.empty())
        for (const CMBBodyState& s : m_Bodies.front()->m_History) {
            // Stopping at the first state not before t relies on a history in ascending time
            // order. States at 0, 0.1 and 0.2 with t = 0.2 give two points.
            if (!(s.m_dTime < t)) break;
            path.emplace_back(s.m_Pos);
        }
    if (writer) {
        Zeichna::CDxfDraw drawing;
        // Starting at 1 gives one line fewer than there are points, and none for an empty or
        // single-point path.
        for (size_t k = 1; k < path.size(); ++k) AddLine(drawing, path[k - 1], path[k], nullptr);
        writer->AddDrawing(&drawing, 0, nullptr);
        return;
    }
    if (path.size() < 2) return;
    dc.SetPen(SolidPen(0));
    dc.DrawPolyline(path.size(), path.data(), false, 0);
}

// Tests the facets of each body in its initial pose and returns the index of the first body hit
// after current, or -1.
int CMBSystem::PickBody(Zeichna::DrawContext& dc, int32_t system, int current) const
{
    return ScanFrom(m_Bodies.size(), current, [&](size_t i) {
        const CMultiBodyElement& body = *m_Bodies[i];
        if (!InSubsystem(&body, system)) return false;
        dc.PushMatrix();
        dc.TranslateLocal(Vector3f(body.m_InitPos));
        Tensa::Matrix3f r;
        r.Set(body.m_InitQuat);
        dc.MultMatrixLocal(r);
        const bool hit = FacetGrid(body).ForEach(
            [&](const Vector3f* facet, bool, int) { return dc.ClipPolygon(4, facet, sizeof(Vector3f)); });
        // Reached after a hit as well as a miss, because ForEach hands its early end back as a
        // value. The stack is therefore balanced before the scan goes on.
        dc.PopMatrix();
        return hit;
    });
}

int CMBSystem::PickJoint(Zeichna::DrawContext& dc, int32_t system, int current) const
{
    return ScanFrom(m_Joints.size(), current, [&](size_t i) {
        const CMBJoint& joint = *m_Joints[i];
        if (!joint.HasBodies() || !InSubsystem(joint.m_pBody1, system)) return false;
        const Vector3f first[2] = {Vector3f(joint.m_pBody1->m_InitPos),
                                   Vector3f(InitialAnchor(*joint.m_pBody1, joint.JointPos1))};
        // Either of the two lines counts as a hit; the second is built only when the first is
        // missed.
        if (dc.ClipLines(1, first, sizeof(Vector3f))) return true;
        const Vector3f second[2] = {Vector3f(joint.m_pBody2->m_InitPos),
                                    Vector3f(InitialAnchor(*joint.m_pBody2, joint.JointPos2))};
        return dc.ClipLines(1, second, sizeof(Vector3f));
    });
}

int CMBSystem::PickSpringDamper(Zeichna::DrawContext& dc, int32_t system, int current) const
{
    return ScanFrom(m_SpringDampers.size(), current, [&](size_t i) {
        const CMBSpringDamper& s = *m_SpringDampers[i];
        // The subsystem test also rejects a missing first body, which the segment below
        // dereferences.
        if (s.m_nBroken || !InSubsystem(s.m_pBody1, system)) return false;
        Vector3d b;
        if (s.m_pBody2)
            b = InitialAnchor(*s.m_pBody2, s.JointPos2);
        else if (!VehiclePointAt(s.m_nBody2, s.JointPos2, 0.0, b))
            return false;
        const Vector3f segment[2] = {Vector3f(InitialAnchor(*s.m_pBody1, s.JointPos1)), Vector3f(b)};
        return dc.ClipLines(1, segment, sizeof(Vector3f));
    });
}

// Encloses the chosen subsystem in a world box and returns the bounds of that box in view
// coordinates. Along the way it serves the element named by b: a body index fills corners with the
// box of that body, and point, when given, comes in as a local point and goes out in world
// coordinates. For a negative b corners is left untouched.
void CMBSystem::GetViewExtents(int32_t system, int b, const D3DXMATRIX& view, float extents[4],
                               Tensa::Vector3d corners[8], Tensa::Vector3d* point) const
{
    bool any = false;
    Vector3d lo, hi;
    for (size_t d = 0; d < m_Bodies.size(); ++d) {
        const CMultiBodyElement& body = *m_Bodies[d];
        const float a = static_cast<float>(body.m_dA), bb = static_cast<float>(body.m_dB),
                    c = static_cast<float>(body.m_dC);
        const Vector3f local[8] = {{a, bb, -c}, {-a, bb, -c}, {-a, -bb, -c}, {a, -bb, -c},
                                   {a, bb, c},  {-a, bb, c},  {-a, -bb, c},  {a, -bb, c}};
        Vector3d world[8];
        for (int k = 0; k < 8; ++k) {
            QuatRotate(body.m_Quat, Vector3d(local[k]), world[k]);
            world[k] += body.m_Pos;
        }
        // The filter covers only the extents; a body of another subsystem can still be the one
        // named by b below.
        if (InSubsystem(&body, system))
            for (const Vector3d& p : world) {
                if (!any) {
                    // The first point seeds both bounds, so the box does not take in the origin by
                    // accident.
                    lo = hi = p;
                    any = true;
                    continue;
                }
                lo = Vector3d(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
                hi = Vector3d(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
            }
        if (b >= 0 && d == static_cast<size_t>(b)) {
            if (point) {
                Vector3d p;
                QuatRotate(body.m_Quat, *point, p);
                *point = p + body.m_Pos;
            }
            std::copy(world, world + 8, corners);
        }
    }
    if (b < 0 && point) {
        Vector3d anchor, vehiclePos;
        // A negative b names a vehicle. When no anchor is found, point keeps the value it came
        // with.
        if (MBVehicleAnchor(b, *point, anchor, vehiclePos)) *point = anchor;
    }
    if (!any) {
        // With no body in the subsystem the result is a unit square, which gives the caller a
        // width and height other than zero.
        extents[0] = 0, extents[1] = 1, extents[2] = 1, extents[3] = 0;
        return;
    }
    // The box through the view matrix, a row vector times M.
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    // The bits of k choose the corner: k = 5 takes hi.x, lo.y and hi.z. All eight are needed
    // because a rotated view can make any of them the outermost.
    for (int k = 0; k < 8; ++k) {
        const float x = static_cast<float>(k & 1 ? hi.x : lo.x), y = static_cast<float>(k & 2 ? hi.y : lo.y),
                    z = static_cast<float>(k & 4 ? hi.z : lo.z);
        const float vx = x * view._11 + y * view._21 + z * view._31 + view._41;
        const float vy = x * view._12 + y * view._22 + z * view._32 + view._42;
        minX = k == 0 ? vx : std::min(minX, vx);
        maxX = k == 0 ? vx : std::max(maxX, vx);
        minY = k == 0 ? vy : std::min(minY, vy);
        maxY = k == 0 ? vy : std::max(maxY, vy);
    }
    // The order is left, top, right, bottom, with y pointing up.
    extents[0] = minX, extents[1] = maxY, extents[2] = maxX, extents[3] = minY;
}

// Draws only the joint and spring-damper lines, for all subsystems; the bodies themselves are not
// drawn here.
void CMBSystem::DXDraw(Zeichna::DrawContext& dc, double t) const
{
    if (m_Bodies.empty()) return;
    // Null for a context of another kind; the lines are then drawn without setting a specular
    // power.
    auto* lit = dynamic_cast<dx::LitDrawing*>(&dc);
    dc.SetPen(SolidPen(m_JointColour));
    if (lit) lit->SetSpecularPower(20);
    for (const auto& joint : m_Joints) {
        if (!joint->HasBodies()) continue;
        const BodyPose first(*joint->m_pBody1, t), second(*joint->m_pBody2, t);
        dc.DrawLine(first.state.m_Pos, first.Anchor(joint->JointPos1));
        dc.DrawLine(second.state.m_Pos, second.Anchor(joint->JointPos2));
    }
    dc.SetPen(SolidPen(m_SpringDamperColour));
    if (lit) lit->SetSpecularPower(20);
    for (const auto& s : m_SpringDampers) {
        Vector3d a, b;
        if (SpringDamperEnds(*s, t, a, b)) dc.DrawLine(a, b);
    }
}

// Draws one track for each System number, that of the first body carrying it.
void CMBSystem::DXDrawTracks(Zeichna::DrawContext& dc, double t) const
{
    dc.SetPen(SolidPen(MBRgb(32, 32, 32)));
    std::vector<int32_t> seen;
    for (const auto& body : m_Bodies) {
        if (std::find(seen.begin(), seen.end(), body->System) != seen.end()) continue;
        // The number is noted before the history is looked at, so a first body with an empty
        // history leaves its subsystem without a track.
        seen.push_back(body->System);
        const CMBBodyHistory& h = body->m_History;
        if (h.empty()) continue;
        dc.MoveTo(h.front().m_Pos);
        // Like DrawTracks, this needs a history in time order, as the first state not before t
        // ends the line.
        for (size_t k = 1; k < h.size() && h[k].m_dTime < t; ++k) dc.LineTo(h[k].m_Pos);
    }
}
