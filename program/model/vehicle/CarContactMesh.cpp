/*
 * Turns the overlap of a vehicle body with the ground, slope polygons or another vehicle's mesh
 * into forces, and stores the deformed state. BuildFromCarDrawing splits drawing solids into
 * triangles, merges shared corners and derives normals and stiffness. For a step the pose is set
 * first; UpdateGroundContacts then refreshes normals, stiffness and contact flags, and
 * ContactWithMesh relies on them. Both pass touching nodes through ApplyContact and queue the
 * forces in m_Pending, which AddContactAccelerations sums up. Nodes are kept in vehicle axes, so
 * m_Rot and m_InvRot must match m_dPhi whenever contacts are tested.
 */
#include "program/model/vehicle/CarContactMesh.h"

#include "program/core/ProgramState.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DataSet.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/GeometryHelpers.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/entities/DxfSolid.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>
#include <new>

int32_t g_bMeshContact = 0;
int32_t g_bContactEvenStep = 0;

namespace {

using V3 = Tensa::Vector3d;

// Size of a node as WriteNode lays it out: two doubles, two shorts and four vectors of three
// doubles, 16 + 4 + 96 = 116. It must follow any change to WriteNode and ReadNode, because
// ReadBlock judges the count by it.
constexpr uint64_t kNodeBytes = 116;
// One normal of 24 bytes and three 16-bit indices.
constexpr uint64_t kTriangleBytes = 30;

CCar* OwnerCar(int index)
{
    return index >= 0 && index < kCarTableSize ? &g_Cars[index] : nullptr;
}

// Inside or on the outline of a flat polygon, judged in the coordinate plane
// the polygon's normal leans on least.
bool PtIsInsidePolygon3d(const V3* points, size_t count, const V3& p)
{
    // Also covers an empty outline, for which count - 1 below would wrap around.
    if (count < 3) return false;
    V3 normal;
    for (size_t i = 0; i < count; ++i) {
        const V3& a = points[i];
        const V3& b = points[(i + 1) % count];
        // Summing the cross products of the fan around the first point gives a usable normal even
        // where some corners are collinear or the outline is concave.
        normal += (a - points[0]).Cross(b - points[0]);
    }
    const double ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    // The axis with the largest normal component is dropped, so the projection cannot collapse to
    // a line. A normal of (0, 0.6, 0.8) drops z and leaves u = x, v = y.
    const int drop = ax >= ay && ax >= az ? 0 : (ay >= az ? 1 : 2);
    const int u = drop == 0 ? 1 : 0;
    const int v = drop == 2 ? 1 : 2;
    bool inside = false;
    for (size_t i = 0, j = count - 1; i < count; j = i++) {
        const double ui = points[i][u], vi = points[i][v], uj = points[j][u], vj = points[j][v];
        // Even-odd crossing count. Comparing one end with > and the other likewise counts a shared
        // corner once, skips horizontal edges and so keeps vi - vj from being zero in the
        // division.
        if ((vi > p[v]) != (vj > p[v])) {
            const double cross = uj + (p[v] - vj) * (ui - uj) / (vi - vj);
            if (p[u] < cross) inside = !inside;
        }
    }
    if (inside) return true;
    // Points on an edge count as inside.
    for (size_t i = 0, j = count - 1; i < count; j = i++) {
        const double ui = points[i][u], vi = points[i][v], uj = points[j][u], vj = points[j][v];
        const double eu = ui - uj, ev = vi - vj;
        const double len2 = eu * eu + ev * ev;
        if (len2 <= 0) continue;
        const double cross = eu * (p[v] - vj) - ev * (p[u] - uj);
        const double along = eu * (p[u] - uj) + ev * (p[v] - vj);
        // cross is the edge length times the distance from the edge line, so the tolerance is a
        // distance of 1e-12 whatever the edge length; along keeps the point between the two ends.
        if (std::fabs(cross) <= 1e-12 * std::sqrt(len2) && along >= 0 && along <= len2) return true;
    }
    return false;
}

ContactMeshNode NewNode(const V3& p)
{
    ContactMeshNode n{};
    n.rest = n.shape = n.deformed = p;
    n.normal = V3(0, 0, 1);
    n.reserved = -1;
    return n;
}

// The order of the fields is the file format and must stay the same as in ReadNode. inContact and
// stiffness are not stored; UpdateNodeNormals and UpdateGroundContacts set them again.
void WriteNode(Zeichna::CBinOutputFile& f, const ContactMeshNode& n)
{
    f.dWrite(n.lastPenetration);
    f.dWrite(n.maxPenetration);
    f.sWrite(static_cast<short>(n.reserved));
    f.sWrite(static_cast<short>(n.adjacent));
    f.WriteVector(n.shape);
    f.WriteVector(n.rest);
    f.WriteVector(n.deformed);
    f.WriteVector(n.normal);
}

ContactMeshNode ReadNode(Zeichna::CBinInputFile& f)
{
    ContactMeshNode n{};
    n.lastPenetration = f.dRead();
    n.maxPenetration = f.dRead();
    n.reserved = f.sRead();
    n.adjacent = f.sRead();
    n.shape = f.ReadVector();
    n.rest = f.ReadVector();
    n.deformed = f.ReadVector();
    n.normal = f.ReadVector();
    return n;
}

void WriteTriangle(Zeichna::CBinOutputFile& f, const ContactMeshTriangle& t)
{
    f.WriteVector(t.normal);
    for (int k = 0; k < 3; ++k) f.sWrite(static_cast<short>(t.v[k]));
}

ContactMeshTriangle ReadTriangle(Zeichna::CBinInputFile& f)
{
    ContactMeshTriangle t{};
    t.normal = f.ReadVector();
    for (int k = 0; k < 3; ++k) t.v[k] = f.sRead();
    return t;
}

// Indices from a file are checked once here, since UpdateNodeNormals and ContactWithMesh index the
// nodes with them unchecked.
bool IndicesValid(const util::PodVector<ContactMeshTriangle>& triangles, size_t nodes)
{
    for (const ContactMeshTriangle& t : triangles)
        for (int k = 0; k < 3; ++k)
            if (t.v[k] < 0 || static_cast<size_t>(t.v[k]) >= nodes) return false;
    return true;
}

// Reads count records of the given size after checking that the stream holds them.
template <class T, class ReadOne>
bool ReadBlock(Zeichna::CBinInputFile& f, int64_t count, uint64_t bytes, util::PodVector<T>& out, ReadOne read)
{
    // Dividing the remaining bytes avoids the overflow that count * bytes could give, and the
    // check comes before Reserve so that a damaged count cannot ask for a huge block. With 250
    // bytes left and 116 per node, a count of 2 passes and 3 is refused.
    if (count < 0 || static_cast<uint64_t>(count) > f.GetRemaining() / bytes) return false;
    out.Reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) out.PushBack(read(f));
    return true;
}

} // namespace

void ContactList::Add(util::PodVector<ContactRecord>& list, const V3& point, const V3& force)
{
    list.PushBack(ContactRecord{point, force, 1});
}

// Scans in the order of storing, so the steps have to be added with ascending times. With steps at
// 0, 0.1 and 0.2, t = 0.15 gives the nodes of 0.2 and t = 5 also those of 0.2.
const util::PodVector<ContactMeshNode>* CContactMeshTimeDataList::FindAt(double t) const
{
    if (m_entries.empty()) return nullptr;
    for (const auto& e : m_entries)
        if (!(e->time < t)) return &e->nodes;
    return &m_entries.back()->nodes;
}

CarContactMesh::CarContactMesh()
{
    UpdateRotation();
}

CarContactMesh::~CarContactMesh()
{
    Reset();
}

void CarContactMesh::Reset()
{
    // The pose goes back to zero together with its matrices; leaving out UpdateRotation would keep
    // the old rotation beside zero angles.
    m_Pos = m_Vel = m_AVel = V3();
    m_dPhi[0] = m_dPhi[1] = m_dPhi[2] = 0;
    UpdateRotation();
    m_Nodes.Clear();
    m_Triangles.Clear();
    m_Pending.Clear();
    m_Shown.Clear();
    m_TimeData.FreeAll();
}

void CarContactMesh::SetPoseFromCar(const CCar& car)
{
    const DynParams& dp = car.GetDynParams();
    const V3& phi = dp.GetPhi();
    for (int k = 0; k < 3; ++k) m_dPhi[k] = phi[k];
    m_Pos = dp.GetPos();
    m_Vel = dp.GetVel();
    // The angular velocity is taken in vehicle axes, the velocity in world axes: PointVelocity
    // rotates only the cross product of the former.
    m_AVel = dp.GetAVel();
    UpdateRotation();
}

void CarContactMesh::SetPoseFromDataSet(const CDataSet& set)
{
    for (int k = 0; k < 3; ++k) m_dPhi[k] = set.phi[k];
    m_Pos = set.pos;
    m_Vel = set.vel;
    m_AVel = set.avel;
    UpdateRotation();
}

void CarContactMesh::UpdateRotation()
{
    m_Rot.RotZYX(dNormalizeArc(m_dPhi[0], 0), dNormalizeArc(m_dPhi[1], 0), dNormalizeArc(m_dPhi[2], 0));
    // For a rotation matrix the transpose is the inverse, so ToLocal undoes ToWorld without a
    // matrix inversion.
    m_InvRot.Transpose(m_Rot);
}

void CarContactMesh::BuildFromCarDrawing(const Zeichna::CDxfDraw* drawing)
{
    // Comes before every early return, so a switched-off model, an unknown vehicle or a missing
    // drawing leaves an empty mesh and not the previous one.
    Reset();
    if (!g_bMeshContact) return;
    const CCar* car = OwnerCar(m_nVehicle);
    if (!car) return;
    // A loaded 3D model and the time-dependent drawings come with the 3D view.
    const bool ownBody = !drawing;
    if (!drawing) drawing = car->m_pDxfCar3D.get();
    if (!drawing) return;
    const double lift = car->m_dCogHeight;
    for (const auto& e : drawing->GetEntities()) {
        if (!Zeichna::IsExactClass(e.get(), "CDxfSolid")) continue;
        const auto* solid = static_cast<const Zeichna::CDxfSolid*>(e.get());
        switch (solid->GetGroupNr()) {
        case 20:
        case 40:
        case 41:
        case 50:
        case 253:
        case 254: continue; // not body panels
        default: break;
        }
        V3 p[4];
        for (int i = 0; i < 4; ++i) {
            const Tensa::Vector3f& c = solid->GetPoint(i);
            // Moves the origin to the height of the centre of gravity, where the vehicle axes
            // start: with a height of 0.5, a roof point at z = 1.4 becomes 0.9.
            p[i] = V3(c.x, c.y, c.z - lift);
        }
        int level = 1;
        if (ownBody) {
            const double reach =
                std::max({(p[1] - p[0]).Length(), (p[2] - p[0]).Length(), (p[3] - p[0]).Length(), 0.0});
            // Larger panels of the vehicle's own body are split more finely. A reach of 0.4 m
            // gives level 1 and one triangle per half, 1.2 m gives level 2 and four, and 1.5 m or
            // more level 3 and sixteen.
            level = std::min(3, static_cast<int>(std::max(2 * reach, 1.0)));
        }
        // The quadrilateral is cut along the diagonal from p[0] to p[2]. If a solid repeats its
        // third corner as the fourth, the second half has a zero edge in every piece and adds
        // nothing.
        AddSubdividedTriangle(p[0], p[1], p[2], level);
        AddSubdividedTriangle(p[0], p[2], p[3], level);
    }
    // Merging has to come first: the normals and stiffnesses are means over adjacent triangles,
    // and before merging each corner belongs to a single triangle.
    MergeCoincidentNodes();
    UpdateNodeNormals();
}

int CarContactMesh::AddNode(const V3& p)
{
    m_Nodes.PushBack(NewNode(p));
    return static_cast<int>(m_Nodes.Size()) - 1;
}

void CarContactMesh::AddTriangle(int a, int b, int c)
{
    ContactMeshTriangle t{{a, b, c}, V3(0, 0, 1)};
    m_Triangles.PushBack(t);
}

// Splits at the edge midpoints into four triangles per level, which makes 4^(level - 1) pieces.
// All four keep the winding of the parent, and this matters because ContactWithMesh tells the
// outer side of a triangle from its winding.
void CarContactMesh::AddSubdividedTriangle(const V3& p0, const V3& p1, const V3& p2, int level)
{
    if (level <= 1) {
        // Slivers with an edge under 1 mm are dropped, as their corners would fall together in
        // MergeCoincidentNodes.
        if ((p1 - p0).Length() < 0.001 || (p2 - p1).Length() < 0.001 || (p0 - p2).Length() < 0.001) return;
        const int a = AddNode(p0);
        const int b = AddNode(p1);
        const int c = AddNode(p2);
        AddTriangle(a, b, c);
        return;
    }
    const V3 m01 = (p0 + p1) * 0.5, m12 = (p1 + p2) * 0.5, m20 = (p2 + p0) * 0.5;
    AddSubdividedTriangle(p0, m01, m20, level - 1);
    AddSubdividedTriangle(m01, p1, m12, level - 1);
    AddSubdividedTriangle(p2, m20, m12, level - 1);
    AddSubdividedTriangle(m01, m12, m20, level - 1);
}

// Joins nodes whose rest positions are less than 1 mm apart (squared distance below 1e-6) and
// keeps the lower index. Each pair is compared, so the effort grows at least with the square of
// the node count.
void CarContactMesh::MergeCoincidentNodes()
{
    for (size_t j = 0; j < m_Nodes.Size(); ++j) {
        size_t k = j + 1;
        while (k < m_Nodes.Size()) {
            if ((m_Nodes[k].rest - m_Nodes[j].rest).SquaredLength() >= 1e-6) {
                ++k;
                continue;
            }
            // Closes the gap and leaves k where it is, because the next node has just moved into
            // that place.
            std::copy(m_Nodes.begin() + k + 1, m_Nodes.end(), m_Nodes.begin() + k);
            m_Nodes.PopBack();
            const int removed = static_cast<int>(k);
            for (ContactMeshTriangle& t : m_Triangles)
                for (int& v : t.v) {
                    // Triangles follow the shift: when node 3 merges into node 1, index 3 becomes
                    // 1, 4 becomes 3, 5 becomes 4, and 2 stays.
                    if (v == removed)
                        v = static_cast<int>(j);
                    else if (v > removed)
                        --v;
                }
        }
    }
}

// Rebuilds normals from the current shape but areas from the rest positions, so the stiffness of a
// node does not drift as the body deforms. It starts from zero and can be repeated freely.
void CarContactMesh::UpdateNodeNormals()
{
    for (ContactMeshNode& n : m_Nodes) {
        n.normal = V3();
        n.adjacent = 0;
        n.stiffness = 0;
    }
    for (ContactMeshTriangle& t : m_Triangles) {
        ContactMeshNode* n[3] = {&m_Nodes[t.v[0]], &m_Nodes[t.v[1]], &m_Nodes[t.v[2]]};
        Tensa::Vector3f shape[3];
        for (int k = 0; k < 3; ++k)
            shape[k] = Tensa::Vector3f(float(n[k]->shape.x), float(n[k]->shape.y), float(n[k]->shape.z));
        const Tensa::Vector3f nf = DXFCalcNormalVector(shape, 3, nullptr, 0);
        t.normal = V3(nf.x, nf.y, nf.z);
        const double a = (n[1]->rest - n[0]->rest).Length();
        const double b = (n[2]->rest - n[0]->rest).Length();
        const double c = (n[2]->rest - n[1]->rest).Length();
        // w is the part of side b that lies along side a, by the law of cosines. Sides a = 0.3, b
        // = 0.4, c = 0.5 give w = 0, a height of 0.4 and an area of 0.06 m², which at 10000 N/m³
        // is 600 N/m. The lower limit for a prevents a division by zero.
        const double w = (a * a - c * c + b * b) / (2 * std::max(a, 0.001));
        // Rounding can push the difference slightly below zero for a flat triangle; the limit
        // keeps the root from yielding NaN.
        const double height = std::sqrt(std::max(0.0, b * b - w * w));
        const double area = height * a / 2;
        for (ContactMeshNode* node : n) {
            node->adjacent += 1;
            node->normal += t.normal;
            node->stiffness += area * m_dAreaStiffness;
        }
    }
    for (ContactMeshNode& n : m_Nodes)
        if (n.adjacent > 0) {
            // The mean is not normalised again, so at a sharp edge the node normal is shorter than
            // those of its triangles. Nodes without a triangle keep a zero normal and zero
            // stiffness and are skipped to avoid dividing by zero.
            n.normal = n.normal / double(n.adjacent);
            n.stiffness /= n.adjacent;
        }
}

// Updates the node's penetration history, shape and contact point and returns the force on this
// vehicle. The node must have its stiffness from UpdateNodeNormals, and p must be given in the
// pose currently set, since it is stored in vehicle axes.
V3 CarContactMesh::ApplyContact(ContactMeshNode& node, const V3& p, const V3& n, double d, const V3& velocity,
                                double mu, const V3* forceDirection)
{
    const V3 local = ToLocal(p);
    node.maxPenetration = std::max(node.maxPenetration, d);
    // Once the penetration falls back by more than the elastic share, the dent becomes permanent.
    // With a share of 0.01 and a maximum of 0.100 m the limit is 0.099 m: at 0.0995 the shape
    // stays, at 0.095 it moves to the contact point.
    if (d < (1 - m_dElasticShare) * node.maxPenetration) node.shape = local;
    // The damping is written per step as (d - d_prev) / dt * k / 400 * dt / 0.005;
    // the step cancels, which also keeps a zero step from dividing by zero.
    const double k = node.stiffness;
    // With k = 600 N/m, d = 0.10 and a previous 0.08, the spring gives 60 N and the damping 0.02 *
    // 600 / 2 = 6 N, 66 N in all. This needs the old lastPenetration, so it is overwritten only
    // afterwards.
    const double normalForce = std::fabs(k * d) + (d - node.lastPenetration) * k / (400 * 0.005);
    node.lastPenetration = d;

    V3 sliding = velocity - n * velocity.Dot(n);
    const double speed = sliding.Length();
    // Friction grows linearly and reaches its full value at 2 km/h; without the ramp it would jump
    // between full forces as a nearly resting contact changes its sliding direction.
    const double ramp = std::min(1.0, speed * Tensa::kMsToKmh * 0.5);
    V3 friction;
    if (speed > 0) friction = sliding * (-mu * normalForce * ramp / speed);

    V3 normalPart = n * normalForce;
    // A non-null pointer selects this branch: the normal part is then built from the node's shape
    // and the contact point instead of n. Both are in vehicle axes, so the result is rotated into
    // the world.
    if (forceDirection) normalPart = m_Rot * Direction3D(node.shape, local, normalForce);
    node.deformed = local;
    node.inContact = 1;
    return normalPart + friction;
}

// The two lists are cleared separately, so the contacts on view can outlast those still to be
// turned into accelerations.
void CarContactMesh::AddRecord(const V3& localPoint, const V3& force)
{
    ContactList::Add(m_Pending, localPoint, force);
    ContactList::Add(m_Shown, localPoint, force);
}

void CarContactMesh::UpdateGroundContacts()
{
    // Runs even with the model off, as does clearing the flags. It also restores the stiffness,
    // which a mesh read from a file does not bring along.
    UpdateNodeNormals();
    for (ContactMeshNode& n : m_Nodes) n.inContact = 0;
    if (!g_bMeshContact) return;

    SlopePolygonList& slopes = g_SlopePolygons;
    SlopePolygonList& frictions = g_FrictionPolygons;
    const auto muAt = [&](const V3& w) {
        const SlopePolygon* area = frictions.FindPolygonAt(w.x, w.y);
        // The lower coefficient wins: a mesh value of 0.5 on an area with 0.3 gives 0.3, on one
        // with 0.8 it stays 0.5.
        return std::min(m_dFriction, area ? area->m_dMue : g_dDefMue);
    };

    for (ContactMeshNode& node : m_Nodes) {
        const V3 w = ToWorld(node.shape);
        // Flat ground is the plane z = 0 and counts only where no slope polygon lies over the
        // point; there the polygon pass below takes over.
        if (!(w.z < 0) || slopes.FindPolygonAt(w.x, w.y)) continue;
        const V3 p(w.x, w.y, 0);
        // Penetration is measured from the undeformed position, not from the dented shape, so the
        // force of a crushed node reflects its whole deformation.
        const double d = (p - ToWorld(node.rest)).Length();
        const V3 force = ApplyContact(node, p, V3(0, 0, 1), d, PointVelocity(ToLocal(p)), muAt(w), nullptr);
        AddRecord(ToLocal(p), force);
    }

    const int polygons = slopes.GetPolygonCount(false);
    // Reused from call to call: the model runs on one thread.
    static std::vector<V3> outline;
    for (int i = 0; i < polygons; ++i) {
        const SlopePolygon* poly = slopes.GetPolygon(i, false);
        if (!poly) continue;
        const V3& n = poly->GetPlaneNormal();
        const double d0 = poly->GetPlaneD();
        // A slope acts only on vehicles whose origin is on its upper side; one that is below the
        // plane, as beneath a ramp, is left alone.
        if ((m_Pos - n * d0).Dot(n) < 0) continue;
        poly->GetVertices3D(outline);
        for (ContactMeshNode& node : m_Nodes) {
            // Taken afresh for each polygon, because ApplyContact may have moved the shape for an
            // earlier one.
            const V3 w = ToWorld(node.shape);
            const double l = (m_Rot * node.normal).Dot(n);
            // The node has to face the surface, so its outward normal must not point the same way
            // as the slope's.
            if (l > 0) continue;
            if (std::fabs(l) > 1e-6 && (d0 - w.Dot(n)) / l > 0) continue;
            // Signed height over the plane. For n = (0, 0, 1), d0 = 2 and a node at z = 1.9, s is
            // -0.1 and the contact point lies at z = 2.
            const double s = (w - n * d0).Dot(n);
            if (!(s < 0)) continue;
            const V3 p = w - n * s;
            if (!PtIsInsidePolygon3d(outline.data(), outline.size(), p)) continue;
            const double d = (p - ToWorld(node.rest)).Length();
            const V3 force = ApplyContact(node, p, n, d, PointVelocity(ToLocal(p)), muAt(w), nullptr);
            AddRecord(ToLocal(p), force);
        }
    }
    UpdateEes();
}

// Tests only this mesh's nodes against the other's triangles; the other's nodes are neither tested
// nor deformed, so covering both directions takes a second call with the roles exchanged. Both
// poses must be set. Returns 1 if at least one node touched.
int CarContactMesh::ContactWithMesh(CarContactMesh& other, double scale)
{
    int touched = 0;
    for (ContactMeshNode& node : m_Nodes) {
        const V3 w = ToWorld(node.shape);
        const V3 worldNormal = m_Rot * node.normal;
        for (const ContactMeshTriangle& t : other.m_Triangles) {
            // Corners are taken at their last contact points, so the node meets the other body as
            // it is dented now.
            const V3 c0 = other.ToWorld(other.m_Nodes[t.v[0]].deformed);
            const V3 c1 = other.ToWorld(other.m_Nodes[t.v[1]].deformed);
            const V3 c2 = other.ToWorld(other.m_Nodes[t.v[2]].deformed);
            V3 n = (c1 - c0).Cross(c2 - c0);
            // Degenerate triangles have no direction to push in and are passed over.
            if (!n.Normalize()) continue;
            // This vehicle's origin must lie on the outer side of the triangle, otherwise panels
            // on the far side of the other body would catch nodes too.
            if ((m_Pos - c0).Dot(n) < 0) continue;
            const double D = worldNormal.Dot(n);
            if (D > 0) continue;
            if (std::fabs(D) > 1e-6) {
                const double along = (c0 - w).Dot(n) / D;
                // along is the way from the node to the plane in lengths of its normal. A node 0.2
                // m deep with D = -0.5 gives -0.4 and counts; with D = -0.1 it gives -2 and is too
                // far through.
                if (along > 0 || along < -1) continue;
            }
            const double h = (w - c0).Dot(n);
            if (!(h < 0)) continue;
            const V3 p = w - n * h;
            const V3 corners[3] = {c0, c1, c2};
            if (!PtIsInsidePolygon3d(corners, 3, p)) continue;
            const double d = (p - ToWorld(node.rest)).Length() * scale;
            // Friction depends on the sliding between the bodies, so the other body's velocity at
            // the same world point is subtracted.
            const V3 velocity = PointVelocity(ToLocal(p)) - other.PointVelocity(other.ToLocal(p));
            const V3 force = ApplyContact(node, p, n, d, velocity, m_dFriction, &n);
            AddRecord(ToLocal(p), force);
            // The other vehicle receives the opposite force at the same point, expressed in its
            // own axes, which keeps the total momentum unchanged.
            other.AddRecord(other.ToLocal(p), force * -1.0);
            touched = 1;
        }
    }
    UpdateEes();
    return touched;
}

// Sums the spring energy k x² / 2 of the nodes and writes the speed at which the vehicle would
// carry the same kinetic energy: 75000 J at 1500 kg give sqrt(2 * 75000 / 1500) = 10 m/s. The
// lower mass limit prevents a division by zero.
void CarContactMesh::UpdateEes()
{
    CCar* car = OwnerCar(m_nVehicle);
    if (!car) return;
    double energy = 0;
    for (const ContactMeshNode& n : m_Nodes) energy += 0.5 * n.stiffness * (n.deformed - n.rest).SquaredLength();
    const double mass = car->m_dMass > 0.01 ? car->m_dMass : 0.01;
    car->m_dEES = std::sqrt(std::fabs(2 * energy / mass));
}

// Adds to the caller's values instead of setting them, and leaves m_Pending as it is: a second
// call without ClearContacts in between would count the same forces again.
void CarContactMesh::AddContactAccelerations(double* ax, double* ay, double* az, double* aax, double* aay, double* aaz)
{
    const CCar* car = OwnerCar(m_nVehicle);
    if (!car) return;
    const Tensa::Matrix3d& toLocal = car->GetDynParams().GetWorldToLocalTransform().matrix;
    double* angular[3] = {aax, aay, aaz};
    for (const ContactRecord& r : m_Pending) {
        if (!r.valid) continue;
        if (car->m_dMass != 0.0) {
            *ax += r.force.x / car->m_dMass;
            *ay += r.force.y / car->m_dMass;
            *az += r.force.z / car->m_dMass;
        }
        // The moment is formed in vehicle axes, where the points already are and the three
        // inertias apply, so the world force is rotated first.
        const V3 moment = r.point.Cross(toLocal * r.force);
        for (int k = 0; k < 3; ++k)
            if (car->m_dInertia[k] != 0.0) *angular[k] += moment[k] / car->m_dInertia[k];
    }
}

int CarContactMesh::StoreTimeData(double time)
{
    if (!g_bMeshContact) return 1;
    std::unique_ptr<CContactMeshTimeData> entry(new (std::nothrow) CContactMeshTimeData);
    if (!entry) return 0;
    try {
        entry->time = time;
        entry->nodes = m_Nodes;
        entry->triangles = m_Triangles;
        // The step joins the list only when it is completely filled, so running out of memory
        // leaves no half-filled entry behind.
        m_TimeData.Add(std::move(entry));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int CarContactMesh::Write(Zeichna::CBinOutputFile* file, std::string* message) const
{
    if (!file) return 0;
    // Everything is checked before the first node is written, because a section could not be taken
    // back halfway. Node counts and indices of stored steps go out as 16-bit values.
    bool fits = m_Nodes.Size() <= kMaxStoredNodes;
    for (size_t i = 0; fits && i < m_TimeData.GetCount(); ++i) {
        const CContactMeshTimeData& e = m_TimeData.GetAt(i);
        fits = e.nodes.Size() <= kMaxStoredNodes && e.triangles.Size() <= kMaxStoredNodes;
    }
    file->dWrite(m_dFriction);
    file->dWrite(m_dAreaStiffness);
    file->dWrite(m_dElasticShare);
    if (!fits) {
        // An empty mesh keeps the file readable; the mesh is rebuilt at the next reset.
        file->lWrite(0);
        // The three zeros stand for the node, triangle and time step counts, which Read accepts as
        // an empty mesh.
        file->lWrite(0);
        file->lWrite(0);
        if (message)
            *message = "The contact mesh of vehicle " + std::to_string(m_nVehicle + 1) + " has more than " +
                       std::to_string(kMaxStoredNodes) + " nodes and is not saved.";
        return 0;
    }
    file->lWrite(static_cast<int32_t>(m_Nodes.Size()));
    for (const ContactMeshNode& n : m_Nodes) WriteNode(*file, n);
    file->lWrite(static_cast<int32_t>(m_Triangles.Size()));
    for (const ContactMeshTriangle& t : m_Triangles) WriteTriangle(*file, t);
    file->lWrite(static_cast<int32_t>(m_TimeData.GetCount()));
    for (size_t i = 0; i < m_TimeData.GetCount(); ++i) {
        const CContactMeshTimeData& e = m_TimeData.GetAt(i);
        file->dWrite(e.time);
        // Within a time step the triangles come before the nodes, the reverse of the mesh itself;
        // Read depends on this order.
        file->sWrite(static_cast<short>(e.triangles.Size()));
        for (const ContactMeshTriangle& t : e.triangles) WriteTriangle(*file, t);
        file->sWrite(static_cast<short>(e.nodes.Size()));
        for (const ContactMeshNode& n : e.nodes) WriteNode(*file, n);
    }
    return 1;
}

// Fills local containers and hands them over only at the end. A failure on the way therefore
// leaves the mesh emptied by Reset and the three parameters at their former values.
int CarContactMesh::Read(Zeichna::CBinInputFile* file, int32_t /*version*/)
{
    Reset();
    if (!file) return 0;
    Zeichna::CBinInputFile& f = *file;
    // Three parameters of 8 bytes and the 4-byte node count.
    if (f.GetRemaining() < 3 * 8 + 4) return 0;
    const double friction = f.dRead();
    const double stiffness = f.dRead();
    const double elastic = f.dRead();

    util::PodVector<ContactMeshNode> nodes;
    util::PodVector<ContactMeshTriangle> triangles;
    CContactMeshTimeDataList timeData;
    if (!ReadBlock(f, f.lRead(), kNodeBytes, nodes, ReadNode)) return 0;
    if (f.GetRemaining() < 4 || !ReadBlock(f, f.lRead(), kTriangleBytes, triangles, ReadTriangle)) return 0;
    if (!IndicesValid(triangles, nodes.Size())) return 0;
    if (f.GetRemaining() < 4) return 0;
    const int32_t entries = f.lRead();
    // Each entry holds at least its time and two counts.
    if (entries < 0 || static_cast<uint64_t>(entries) > f.GetRemaining() / 12) return 0;
    for (int32_t i = 0; i < entries; ++i) {
        auto e = std::make_unique<CContactMeshTimeData>();
        // The time with 8 bytes and the triangle count with 2; the node count is checked after the
        // triangles.
        if (f.GetRemaining() < 10) return 0;
        e->time = f.dRead();
        if (!ReadBlock(f, f.sRead(), kTriangleBytes, e->triangles, ReadTriangle)) return 0;
        if (f.GetRemaining() < 2 || !ReadBlock(f, f.sRead(), kNodeBytes, e->nodes, ReadNode)) return 0;
        if (!IndicesValid(e->triangles, e->nodes.Size())) return 0;
        timeData.Add(std::move(e));
    }

    m_dFriction = friction;
    m_dAreaStiffness = stiffness;
    m_dElasticShare = elastic;
    m_Nodes = std::move(nodes);
    m_Triangles = std::move(triangles);
    m_TimeData = std::move(timeData);
    return 1;
}
