/*
 * Turns the entity groups of a DXF file into drawing objects: lines, polylines, meshes, arcs,
 * circles, ellipses, points, faces, splines and block references. A parser starts from defaults,
 * gathers values in locals and in scratch members shared between the parsers, builds the object,
 * gives it the common properties through Apply and passes it to StoreEntity. The scratch describes
 * one entity at a time, so it is emptied before use and must be consumed before the next entity is
 * read. Polylines span several file objects: the header is read first, FileVertex sorts the
 * vertices into arrays, and CreatePolyline then picks the object to build.
 */
#include "zeichna/interchange/DxfReader.h"
#include "zeichna/interchange/DxfEntityLoop.h"

#include "platform/tensa/Ellipse2.h"
#include "platform/tensa/Matrix3.h"
#include "platform/tensa/Units.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/ColorHelpers.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/entities/BlockRef.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/entities/DxfPolyline.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfSpline.h"
#include "zeichna/entities/DxfTrace.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zeichna {

namespace {

using V2f = Tensa::Vector2f;
using V3f = Tensa::Vector3f;
using V3d = Tensa::Vector3d;

using Tensa::kDegToRad;
// A full turn in radians: both the default end of an ellipse and the span that tells a closed
// ellipse from an arc.
constexpr double kTwoPi = 6.283185307179586;
// Equals 44 * pi / 180.
constexpr double kCreaseAngle = 0.767944870877505;
// Higher degrees in the file are lowered to this one, and the point and knot counts are then
// checked against the lowered degree.
constexpr int kMaxSplineDegree = 25;

// Decides which colour indices GetColor passes on as a group number while SpecialGroups is set;
// the others are reported as 0.
bool IsSpecialIndex(int index)
{
    switch (index) {
    case 20:
    case 40:
    case 41:
    case 50:
    case 131:
    case 151:
    case 253: return true;
    default: return false;
    }
}

// Puts a new object under a ref_ptr at once, so that an early return or an exception in a parser
// does not leave it without an owner.
template <class T>
util::ref_ptr<T> Own(T* entity)
{
    return util::ref_ptr<T>(entity);
}

} // namespace

// --- The pattern every parser shares ---

uint32_t DxfReader::GetColor(int* special)
{
    // An index outside 0 to 256 becomes 7, so 300 and -3 both give colour 7 and a special value of
    // 0. By block (0) and by layer (256) return before special is written, so the caller's value
    // stays as it was.
    int index = GetInt();
    if (index == 0) return Entity::ColorByBlock;
    if (index == 256) return Entity::ColorByLayer;
    if (index < 1 || index > 255) index = 7;
    if (special) *special = (m_nFlags & SpecialGroups) && IsSpecialIndex(index) ? index : 0;
    return GetColormod(index);
}

// The groups every entity has; false when the current group is not one.
// A paper-space mark sets m_bSkipped after reading on to the next object.
bool DxfReader::CommonGroup()
{
    // Layer and linetype names are kept here as the raw bytes of the line; Apply has them decoded
    // and looked up. A true result means the group is used up, so the caller must not interpret it
    // again.
    switch (m_code) {
    case 8: m_layerName.assign(m_line.View()); return true;
    case 6: m_ltypeName.assign(m_line.View()); return true;
    case 62: m_color = GetColor(&m_special); return true;
    case 67:
        if (GetInt() == 1) {
            SkipEntity();
            m_bSkipped = true;
        }
        return true;
    case 330:
        // The test against 0 matters: while no paper-space handle is known m_nPaperSpace is 0, and
        // an owner handle of 0 would otherwise match it and drop the entity.
        if (GetHex() == m_nPaperSpace && m_nPaperSpace != 0) {
            SkipEntity();
            m_bSkipped = true;
        }
        return true;
    default: return false;
    }
}

// Takes colour, layer, linetype and scale from the members CommonGroup and the entity loop filled,
// so it must run before another entity's groups are read. The fill colour reaches only a
// CDxfObject; for other entities the cast gives null and the step is passed over. The last
// argument of LookUpEntityName selects layers or linetypes, and the static_casts depend on it
// matching the type they name.
void DxfReader::Apply(Entity* entity, bool fill, bool scale, bool centred)
{
    entity->SetColor(m_color);
    if (fill)
        if (auto* object = dynamic_cast<CDxfObject*>(entity)) object->SetFillColor(m_color);
    entity->SetLayer(static_cast<Layer*>(LookUpEntityName(m_layerName, m_knownLayers, true)));
    entity->SetLinetype(static_cast<Linetype*>(LookUpEntityName(m_ltypeName, m_knownLinetypes, false)));
    if (scale) entity->SetLinetypeScale(m_ltScale);
    if (centred) entity->SetLinetypeCentered(true);
}

// For objects that are complete once the common properties are set. Parsers that still have to set
// widths, fill or edge flags call Apply and StoreEntity themselves, with those steps in between.
void DxfReader::ApplyAndStore(Entity* entity, bool fill, bool scale, bool centred)
{
    Apply(entity, fill, scale, centred);
    StoreEntity(entity);
}

// Collects the direction over three groups and brings it to unit length when 230 arrives, so x and
// y must have been read by then: 0, 0, 2 becomes 0, 0, 1. If Normalize reports failure, the
// components stay as read. A component of 1e20 shows why the work is in double: its square, 1e40,
// is beyond a float. Other codes are ignored, which lets parsers use this as their default case.
void DxfReader::ReadExtrusion(V3f& dir)
{
    switch (m_code) {
    case 210: dir.x = GetFloat(); break;
    case 220: dir.y = GetFloat(); break;
    case 230: {
        dir.z = GetFloat();
        // In double: the squares of large components pass the float range.
        V3d d(dir.x, dir.y, dir.z);
        if (d.Normalize()) dir = V3f(static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z));
        break;
    }
    default: break;
    }
}

// Splits the code into corner and axis: 23 gives k = 3 and axis = 1, the y of the fourth corner.
// Codes that fit no corner are passed over, such as 39 (k = 9), 8 (axis = -1) or 62 (axis = 5).
// The array must hold four corners.
void DxfReader::ReadCorner(V3f* corners)
{
    const int k = m_code % 10;
    const int axis = m_code / 10 - 1;
    if (k <= 3 && axis >= 0 && axis <= 2) corners[k][axis] = GetFloat();
}

// --- Lines and polylines ---

void DxfReader::ParseLine()
{
    // A coordinate the file leaves out stays 0, and without extrusion groups the direction stays
    // the z axis.
    V3f start(0, 0, 0), end(0, 0, 0), dir(0, 0, 1);
    float thickness = 0;
    DXF_ENTITY_LOOP(true, {
        switch (m_code) {
        case 10: start.x = GetFloat(); break;
        case 20: start.y = GetFloat(); break;
        case 30: start.z = GetFloat(); break;
        case 11: end.x = GetFloat(); break;
        case 21: end.y = GetFloat(); break;
        case 31: end.z = GetFloat(); break;
        case 39: thickness = GetFloat(); break;
        default: ReadExtrusion(dir); break;
        }
    })
    ApplyAndStore(Own(new CDxfLine(start, end, dir, thickness)).get(), true, true, true);
}

// Group 10 opens a new point and the groups 20, 40, 41 and 42 refer to the point opened last, so
// their order in the file carries meaning. Widths and bulges are stored sparsely: their arrays
// reach only to the last point that has one. An outline of fewer than two points is not stored.
void DxfReader::ParseLwPolyline()
{
    m_points2.Clear();
    m_bulges.Clear();
    m_widths.Clear();
    V3f dir(0, 0, 1);
    float elevation = 0, thickness = 0, constWidth = 0;
    uint8_t flags = 0;
    // Pads the widths with zero pairs up to the current point, so that Back() is that point's
    // pair. If the first width comes at the third point, two zero pairs go in before it.
    const auto growWidths = [&] {
        while (m_widths.Size() < m_points2.Size()) m_widths.PushBack(WidthPair{});
    };
    DXF_ENTITY_LOOP(true, {
        switch (m_code) {
        case 10: m_points2.PushBack(V2f(GetFloat(), 0)); break;
        // Groups that refer to a point before the first one are passed over.
        case 20: {
            // The number is read before the test for a point, so it is parsed even when there is
            // nothing to attach it to.
            const float y = GetFloat();
            if (!m_points2.Empty()) m_points2.Back().y = y;
            break;
        }
        case 38: elevation = GetFloat(); break;
        case 39: thickness = GetFloat(); break;
        case 40:
        case 41: {
            const float w = GetFloat();
            if (m_points2.Empty()) break;
            growWidths();
            (m_code == 40 ? m_widths.Back().start : m_widths.Back().end) = w;
            break;
        }
        case 42: {
            const float b = GetFloat();
            if (m_points2.Empty()) break;
            while (m_bulges.Size() < m_points2.Size()) m_bulges.PushBack(0.0f);
            // After the padding the last bulge belongs to the current point. A first bulge of 0.5
            // at the third point leaves the array as 0, 0, 0.5.
            m_bulges.Back() = b;
            break;
        }
        case 43: constWidth = GetFloat(); break;
        // The cast keeps the low eight bits, which hold both bits used below: 1 closes the outline
        // and 128 sets the linetype generation.
        case 70: flags = static_cast<uint8_t>(GetUInt()); break;
        // The count is only a number to check; the points read decide.
        case 90: GetInt(); break;
        default: ReadExtrusion(dir); break;
        }
    })
    if (m_points2.Size() < 2) return;
    auto line = Own(new CDxfLine(m_points2.Data(), m_points2.Size(), elevation, (flags & 1) != 0, dir, thickness));
    Apply(line.get(), true, true, true);
    line->SetPLineGen((flags & 128) != 0);
    // A width in the file spans the whole line, while the object takes one for each side: a width
    // of 0.5 becomes 0.25 left and 0.25 right. The constant width is set before the widths of
    // single points, so that those are applied last.
    if (constWidth != 0) {
        line->SetLeftWidth(constWidth / 2);
        line->SetRightWidth(constWidth / 2);
        line->SetFilled(1);
    }
    for (size_t i = 0; i < m_bulges.Size() && i < m_points2.Size(); ++i) line->SetBulge(i, m_bulges[i]);
    if (!m_widths.Empty()) {
        for (size_t i = 0; i < m_widths.Size() && i < m_points2.Size(); ++i) {
            line->SetLeftStartWidth(i, m_widths[i].start / 2);
            line->SetRightStartWidth(i, m_widths[i].start / 2);
            line->SetLeftEndWidth(i, m_widths[i].end / 2);
            line->SetRightEndWidth(i, m_widths[i].end / 2);
        }
        line->SetFilled(1);
    }
    StoreEntity(line.get());
}

// False when the file ended inside the vertex.
bool DxfReader::ParseVertex()
{
    // Starts from a blank vertex so that nothing carries over from the one before. Group 0 ends
    // the vertex, and m_line then holds the name of the next object, which ParsePolyline tests to
    // see whether the sequence goes on.
    m_vertex = Vertex{};
    while (ReadGroup()) {
        switch (m_code) {
        case 0: return true;
        case 10: m_vertex.x = GetFloat(); break;
        case 20: m_vertex.y = GetFloat(); break;
        case 30: m_vertex.z = GetFloat(); break;
        case 40: m_vertex.startWidth = GetFloat(); break;
        case 41: m_vertex.endWidth = GetFloat(); break;
        case 42: m_vertex.bulge = GetFloat(); break;
        case 50: m_vertex.tangent = GetFloat(); break;
        case 70: m_vertex.flags = static_cast<uint8_t>(GetUInt()); break;
        case 71:
        case 72:
        case 73:
        case 74: {
            // Groups 71 to 74 give the four corners of a face, counted from 1 in the file and from
            // 0 here. A negative number marks the edge as hidden: -5 in group 72 sets bit 1 of
            // hidden and stores index 4. A 0 ends up as -1, meaning no corner.
            const int k = m_code - 71;
            int32_t v = GetInt();
            if (v < 0) {
                m_vertex.hidden |= static_cast<uint8_t>(1u << k);
                // The smallest int32_t has no positive counterpart and negating it would overflow,
                // so it is treated as 0, that is, as no corner.
                v = v == std::numeric_limits<int32_t>::min() ? 0 : -v;
            }
            m_vertex.index[k] = v - 1;
            break;
        }
        case 67:
            if (GetInt() == 1) {
                // SkipEntity has already read on to the next object. Staying in the loop would
                // read past that object's name, so the vertex ends here.
                SkipEntity();
                return !m_bEnd;
            }
            break;
        case 330:
            if (GetHex() == m_nPaperSpace && m_nPaperSpace != 0) {
                SkipEntity();
                return !m_bEnd;
            }
            break;
        default: break;
        }
    }
    return false;
}

// Sorts m_vertex by the header's flags into the arrays CreatePolyline reads. With any of the bits
// 8, 16 or 64 the points go to m_points3 with the elevation added to their z; otherwise they go to
// m_points2 and the vertex's own z is ignored.
void DxfReader::FileVertex(uint8_t headerFlags, float elevation)
{
    const bool spatial = (headerFlags & (8 | 16 | 64)) != 0;
    const float z = spatial ? elevation + m_vertex.z : elevation;
    // Only a flag value of exactly 128 is a face record; 192, which is 128 + 64, is a point. Faces
    // and their hidden edges are pushed together, so both arrays keep the same length and the same
    // order.
    if (m_vertex.flags == 128) {
        m_faces.PushBack(FaceRecord{{m_vertex.index[0], m_vertex.index[1], m_vertex.index[2], m_vertex.index[3]}});
        m_edges.PushBack(m_vertex.hidden);
    } else if (spatial) {
        m_points3.PushBack(V3f(m_vertex.x, m_vertex.y, z));
    } else {
        m_points2.PushBack(V2f(m_vertex.x, m_vertex.y));
        // Widths are stored only when one of the two is not zero, after padding for the points
        // before. Points after the last stored pair have no entry, so readers of the array must
        // stop at its size.
        if (m_vertex.startWidth != 0 || m_vertex.endWidth != 0) {
            while (m_widths.Size() < m_points2.Size()) m_widths.PushBack(WidthPair{});
            m_widths.Back() = WidthPair{m_vertex.startWidth, m_vertex.endWidth};
        }
        if (m_vertex.bulge != 0) {
            while (m_bulges.Size() < m_points2.Size()) m_bulges.PushBack(0.0f);
            m_bulges.Back() = m_vertex.bulge;
        }
    }
}

void DxfReader::ParsePolyline()
{
    // ParseLwPolyline and ParseSpline use some of the same arrays, so whatever an earlier entity
    // left must go before vertices are filed.
    m_points2.Clear();
    m_points3.Clear();
    m_bulges.Clear();
    m_widths.Clear();
    m_faces.Clear();
    m_edges.Clear();
    V3f dir(0, 0, 1);
    float elevation = 0, thickness = 0, defStart = 0, defEnd = 0;
    uint8_t flags = 0;
    int32_t m = 0, n = 0;
    DXF_ENTITY_LOOP(true, {
        switch (m_code) {
        case 30: elevation = GetFloat(); break;
        case 39: thickness = GetFloat(); break;
        case 40: defStart = GetFloat(); break;
        case 41: defEnd = GetFloat(); break;
        case 70: flags = static_cast<uint8_t>(GetUInt()); break;
        case 71: m = GetInt(); break;
        case 72: n = GetInt(); break;
        case 73:
        case 74:
        case 75: GetInt(); break;
        default: ReadExtrusion(dir); break;
        }
    })
    for (;;) {
        // Runs from object to object as long as they belong to the polyline. Another name ends it,
        // so a polyline without SEQEND is still created, and that name stays current for the
        // caller. If the input ends within a vertex or while SEQEND is skipped, the polyline is
        // left out.
        if (m_line == "VERTEX") {
            if (!ParseVertex()) return;
            FileVertex(flags, elevation);
        } else if (m_line == "SEQEND") {
            SkipEntity();
            if (m_bEnd) return;
        } else {
            break;
        }
    }
    // The colour, layer and linetype used now are those of the header: ParseVertex passes over the
    // groups 8, 6 and 62 of the vertices, so it does not overwrite them.
    CreatePolyline(flags, m, n, elevation, dir, thickness, defStart, defEnd, m_special);
}

// Stores one face of a mesh as an object of its own, with the properties of the whole mesh. The
// four corners run around the outline; a triangle repeats its last corner.
void DxfReader::StoreMeshFace(const V3f* corners, int special)
{
    auto face = Own(new CDxfSolid(corners, nullptr, false));
    Apply(face.get(), true, true, false);
    face->SetFilled(1);
    face->SetGroupNr(static_cast<uint16_t>(special));
    StoreEntity(face.get());
}

// Chooses the object by the header's flags: 16 is a grid of m by n points, 64 a mesh with listed
// faces, 8 a line through points in space, and anything else a flat line. If 16 and 64 are both
// set, the grid wins.
void DxfReader::CreatePolyline(uint8_t flags, int32_t m, int32_t n, float elevation, const V3f& dir, float thickness,
                               float defStart, float defEnd, int special)
{
    const size_t count = m_points3.Size();
    if (flags & (16 | 64)) {
        if (count == 0) return;
        const bool polygon = (flags & 16) != 0;
        const bool closedM = (flags & 1) != 0, closedN = (flags & 32) != 0;
        // The grid's product is taken in 64 bits because it can pass 32: 65536 times 65536 would
        // wrap to 0. A grid of 3 by 4 needs exactly 12 points, or nothing is stored.
        if (polygon) {
            // The grid must match the points read.
            if (m < 1 || n < 1 || static_cast<uint64_t>(m) * static_cast<uint64_t>(n) != count) return;
        } else {
            // Faces that name points the mesh does not have are dropped.
            size_t kept = 0;
            // Closes the gaps in place: if the second of four faces does not fit, the third and
            // fourth move up one and three are kept. The edge flags move along, since they are
            // matched to faces by position later. The first three corners must exist, while a
            // negative fourth one marks a triangle.
            for (size_t i = 0; i < m_faces.Size(); ++i) {
                const FaceRecord& f = m_faces[i];
                bool fits = true;
                for (int k = 0; k < 3; ++k)
                    if (f.v[k] < 0 || static_cast<size_t>(f.v[k]) >= count) fits = false;
                if (f.v[3] >= 0 && static_cast<size_t>(f.v[3]) >= count) fits = false;
                if (!fits) continue;
                m_faces[kept] = f;
                m_edges[kept] = m_edges[i];
                ++kept;
            }
            m_faces.Resize(kept);
            m_edges.Resize(kept);
        }
        // A mesh larger than its 16-bit indices reach is kept as its faces.
        const bool asFaces = (m_nFlags & MeshesAsFaces) || count > DxfPolyline::kMaxVertices;
        if (asFaces && polygon) {
            const V3f* p = m_points3.Data();
            // An open direction has one cell fewer than points, a closed one as many. With m = 3
            // open and n = 4 closed there are 2 rows of 4 cells, 8 faces in all.
            const int32_t rows = closedM ? m : m - 1, cols = closedN ? n : n - 1;
            for (int32_t i = 1; i <= rows; ++i) {
                // Reached with i == m only when the grid is closed in that direction; the cell
                // then joins the last row to the first. The columns wrap in the same way through
                // j1.
                const int32_t i1 = i == m ? 0 : i;
                for (int32_t j = 1; j <= cols; ++j) {
                    const int32_t j1 = j == n ? 0 : j;
                    // The corners go around the cell, not row by row: for the first cell of a grid
                    // with n = 4 they are the points 0, 1, 5 and 4.
                    const V3f corners[4] = {p[(i - 1) * n + (j - 1)], p[(i - 1) * n + j1], p[i1 * n + j1],
                                            p[i1 * n + (j - 1)]};
                    StoreMeshFace(corners, special);
                }
            }
            return;
        }
        if (asFaces) {
            for (size_t i = 0; i < m_faces.Size(); ++i) {
                const FaceRecord& f = m_faces[i];
                // The filter above makes these indices valid. A triangle such as 4, 5, 6, -1
                // repeats its third corner and becomes 4, 5, 6, 6.
                const V3f corners[4] = {m_points3[static_cast<size_t>(f.v[0])], m_points3[static_cast<size_t>(f.v[1])],
                                        m_points3[static_cast<size_t>(f.v[2])],
                                        m_points3[static_cast<size_t>(f.v[3] >= 0 ? f.v[3] : f.v[2])]};
                StoreMeshFace(corners, special);
            }
            return;
        }
        util::ref_ptr<DxfPolyline> mesh;
        if (polygon) {
            mesh = Own(new DxfPolyline(m_points3.Data(), m, n, closedM, closedN));
        } else {
            if (m_faces.Empty()) return;
            util::PodVector<Face> faces;
            faces.Reserve(m_faces.Size());
            for (const FaceRecord& f : m_faces) {
                Face face;
                // The narrowing depends on the limit above: meshes with more than kMaxVertices
                // points have already been stored as single faces. A missing corner is written as
                // -1.
                for (int k = 0; k < 4; ++k) face.v[k] = static_cast<int16_t>(f.v[k] < 0 ? -1 : f.v[k]);
                faces.PushBack(face);
            }
            mesh = Own(new DxfPolyline(m_points3.Data(), count, faces.Data(), faces.Size()));
        }
        Apply(mesh.get(), true, true, false);
        mesh->SetFilled(1);
        mesh->SetTwoSidedLighting(true);
        mesh->SetCreaseAngle(kCreaseAngle);
        // Flag i belongs to face i, because faces and flags were filtered together. A grid has no
        // face records and so no flags to set.
        if (!polygon)
            for (size_t i = 0; i < m_edges.Size(); ++i) mesh->SetEdgeFlags(i, m_edges[i]);
        StoreEntity(mesh.get());
        return;
    }
    util::ref_ptr<CDxfLine> line;
    // The points in space already include the elevation, added by FileVertex, so it is not passed
    // on here. Extrusion and thickness go only to the flat line.
    if (flags & 8) {
        if (count == 0) return;
        line = Own(new CDxfLine(m_points3.Data(), count, (flags & 1) != 0));
    } else {
        if (m_points2.Empty()) return;
        line = Own(new CDxfLine(m_points2.Data(), m_points2.Size(), elevation, (flags & 1) != 0, dir, thickness));
    }
    Apply(line.get(), true, true, true);
    line->SetPLineGen((flags & 128) != 0);
    if (defStart != 0 || defEnd != 0) {
        line->SetDefStartWidth(defStart);
        line->SetDefEndWidth(defEnd);
        line->SetFilled(1);
    }
    // The loops stop at the line's own number of points as well as at the end of the arrays.
    // FileVertex fills bulges and widths only for flat polylines, so for a line in space both
    // loops do nothing.
    const size_t points = static_cast<size_t>(line->GetNumPoints());
    for (size_t i = 0; i < m_bulges.Size() && i < points; ++i) line->SetBulge(i, m_bulges[i]);
    for (size_t i = 0; i < m_widths.Size() && i < points; ++i) {
        line->SetLeftStartWidth(i, m_widths[i].start / 2);
        line->SetRightStartWidth(i, m_widths[i].start / 2);
        line->SetLeftEndWidth(i, m_widths[i].end / 2);
        line->SetRightEndWidth(i, m_widths[i].end / 2);
    }
    if (!m_widths.Empty()) line->SetFilled(1);
    StoreEntity(line.get());
}

// --- Curves ---

void DxfReader::ParseArc()
{
    // The file gives the angles in degrees and the arc takes radians, so 90 is passed as about
    // 1.5708. They stay in double until then, while centre and radius are floats.
    V3f centre(0, 0, 0), dir(0, 0, 1);
    float radius = 0, thickness = 0;
    double start = 0, end = 0;
    DXF_ENTITY_LOOP(true, {
        switch (m_code) {
        case 10: centre.x = GetFloat(); break;
        case 20: centre.y = GetFloat(); break;
        case 30: centre.z = GetFloat(); break;
        case 39: thickness = GetFloat(); break;
        case 40: radius = GetFloat(); break;
        case 50: start = GetDouble(); break;
        case 51: end = GetDouble(); break;
        default: ReadExtrusion(dir); break;
        }
    })
    ApplyAndStore(Own(new CDxfArc(centre, radius, start * kDegToRad, end * kDegToRad, dir, thickness)).get(), true,
                  true, true);
}

void DxfReader::ParseCircle()
{
    V3f centre(0, 0, 0), dir(0, 0, 1);
    float radius = 0, thickness = 0;
    DXF_ENTITY_LOOP(true, {
        switch (m_code) {
        case 10: centre.x = GetFloat(); break;
        case 20: centre.y = GetFloat(); break;
        case 30: centre.z = GetFloat(); break;
        case 39: thickness = GetFloat(); break;
        case 40: radius = GetFloat(); break;
        default: ReadExtrusion(dir); break;
        }
    })
    ApplyAndStore(Own(new CDxfCircle(centre, radius, dir, thickness)).get(), true, true, true);
}

// Builds a circle or an arc of the major radius and attaches the ellipse to it. Start and end are
// used as read, without the conversion from degrees that ParseArc makes. If the groups 41 and 42
// are missing, the defaults give a full ellipse.
void DxfReader::ParseEllipse()
{
    V3f centre(0, 0, 0), axis(1, 0, 0), dir(0, 0, 1);
    float ratio = 1, thickness = 0;
    double start = 0, end = kTwoPi;
    DXF_ENTITY_LOOP(true, {
        switch (m_code) {
        case 10: centre.x = GetFloat(); break;
        case 20: centre.y = GetFloat(); break;
        case 30: centre.z = GetFloat(); break;
        case 11: axis.x = GetFloat(); break;
        case 21: axis.y = GetFloat(); break;
        case 31: axis.z = GetFloat(); break;
        case 39: thickness = GetFloat(); break;
        case 40: ratio = GetFloat(); break;
        case 41: start = GetDouble(); break;
        case 42: end = GetDouble(); break;
        default: ReadExtrusion(dir); break;
        }
    })
    V3d c(centre.x, centre.y, centre.z), a(axis.x, axis.y, axis.z);
    // Under another extrusion, centre and major axis are turned into the coordinates of the
    // ellipse's plane. The axis then loses its z so that it lies in that plane, while the centre
    // keeps its z as the height. For the plain z direction the values are used unchanged.
    if (!(dir.x == 0 && dir.y == 0 && dir.z == 1)) {
        Tensa::Matrix3d frame;
        frame.ArbAxis(V3d(dir.x, dir.y, dir.z));
        c = frame.TransposeTimes(c);
        a = frame.TransposeTimes(a);
        a.z = 0.0;
    }
    // Computed in double: a centre turned into the plane, the axis length and
    // the minor radius can each pass the float range; the ellipse is then left out.
    const double length = a.Length();
    const double minorLength = length * ratio;
    if (!FitsFloat(c) || !FitsFloat(a) || !FitsFloat(length) || !FitsFloat(minorLength)) {
        ++m_dropped.outOfRange;
        return;
    }
    centre = V3f(static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z));
    axis = V3f(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z));
    const float r = static_cast<float>(length);
    const float minor = static_cast<float>(minorLength);
    if (a.Normalize()) axis = V3f(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z));
    // The minor direction is the major one turned by a quarter: 0.6, 0.8 gives -0.8, 0.6.
    const Tensa::Ellipse2f ellipse(V2f(centre.x, centre.y), V2f(axis.x, axis.y), V2f(-axis.y, axis.x), r, minor);
    // The tolerance allows for rounded numbers in the file: an end of 6.2831853 is off by about
    // 7e-9 and still closes the ellipse, while 6.28 gives an arc. The inner absolute value accepts
    // a full turn in either direction.
    if (std::fabs(std::fabs(end - start) - kTwoPi) < 1e-6) {
        auto circle = Own(new CDxfCircle(centre, r, dir, thickness));
        Apply(circle.get(), true, true, true);
        circle->SetEllipse(&ellipse);
        StoreEntity(circle.get());
    } else {
        auto arc = Own(new CDxfArc(centre, r, start, end, dir, thickness));
        Apply(arc.get(), true, true, true);
        arc->SetEllipse(&ellipse);
        StoreEntity(arc.get());
    }
}

// --- Points and faces ---

void DxfReader::ParsePoint()
{
    V3f at(0, 0, 0), dir(0, 0, 1);
    DXF_ENTITY_LOOP(false, {
        switch (m_code) {
        case 10: at.x = GetFloat(); break;
        case 20: at.y = GetFloat(); break;
        case 30: at.z = GetFloat(); break;
        // Only a number to check; the point is built without a thickness.
        case 39: GetFloat(); break;
        default: ReadExtrusion(dir); break;
        }
    })
    ApplyAndStore(Own(new CDxfPoint(at, 0.2f, static_cast<CDxfPoint::PointStyle>(0))).get(), true, false, false);
}

// The corners are passed on in the order of the file, without the exchange that ParseSolid makes.
// Codes from 200 on can only concern the extrusion, so they are kept away from the corners.
void DxfReader::ParseTrace()
{
    V3f corners[4] = {};
    V3f dir(0, 0, 1);
    float thickness = 0;
    DXF_ENTITY_LOOP(false, {
        if (m_code == 39)
            thickness = GetFloat();
        else if (m_code >= 200)
            ReadExtrusion(dir);
        else
            ReadCorner(corners);
    })
    ApplyAndStore(Own(new CDxfTrace(corners, dir, thickness)).get(), true, false, false);
}

void DxfReader::ParseSolid()
{
    V3f file[4] = {};
    V3f dir(0, 0, 1);
    DXF_ENTITY_LOOP(false, {
        if (m_code == 39)
            GetFloat();
        else if (m_code >= 200)
            ReadExtrusion(dir);
        else
            ReadCorner(file);
    })
    // The file's third and fourth points cross over; the outline runs 1, 2, 4, 3.
    const V3f corners[4] = {file[0], file[1], file[3], file[2]};
    // With file points 0,0 then 1,0 then 0,1 then 1,1 the exchange gives the square 0,0 then 1,0
    // then 1,1 then 0,1; in file order the outline would cross itself.
    auto solid = Own(new CDxfSolid(corners, &dir, false));
    Apply(solid.get(), true, false, false);
    solid->SetGroupNr(static_cast<uint16_t>(m_special));
    StoreEntity(solid.get());
}

// The corners already run around the face in the file, so they are used as they come, unlike those
// of ParseSolid. A face whose group 70 is missing or 0 is marked as filled.
void DxfReader::Parse3dFace()
{
    V3f corners[4] = {};
    uint16_t edges = 0;
    DXF_ENTITY_LOOP(false, {
        if (m_code == 70)
            edges = static_cast<uint16_t>(GetUInt());
        else
            ReadCorner(corners);
    })
    auto face = Own(new CDxfSolid(corners, nullptr, false));
    Apply(face.get(), true, false, false);
    face->SetEdgeFlags(static_cast<uint8_t>(edges));
    if (edges == 0) face->SetFilled(1);
    face->SetGroupNr(static_cast<uint16_t>(m_special));
    StoreEntity(face.get());
}

// --- Splines and references ---

void DxfReader::ParseSpline()
{
    m_control.Clear();
    m_points3.Clear();
    m_doubles.Clear();
    V3d startTangent(0, 0, 0), endTangent(0, 0, 0), normal(0, 0, 1);
    uint16_t flags = 0;
    int32_t degree = 3;
    DXF_ENTITY_LOOP(true, {
        switch (m_code) {
        // Opens a control point with weight 1, which stays unless a group 41 follows. The groups
        // 20, 30 and 41 then complete the point opened last, as 21 and 31 do for the fit points.
        case 10: m_control.PushBack(R3POINT{GetDouble(), 0, 0, 1}); break;
        // Groups that refer to a point before the first one are passed over.
        case 20:
        case 30:
        case 41: {
            const double v = GetDouble();
            if (m_control.Empty()) break;
            (m_code == 20 ? m_control.Back().y : m_code == 30 ? m_control.Back().z : m_control.Back().w) = v;
            break;
        }
        case 11: m_points3.PushBack(V3f(GetFloat(), 0, 0)); break;
        case 21:
        case 31: {
            const float v = GetFloat();
            if (m_points3.Empty()) break;
            (m_code == 21 ? m_points3.Back().y : m_points3.Back().z) = v;
            break;
        }
        case 12: startTangent.x = GetDouble(); break;
        case 22: startTangent.y = GetDouble(); break;
        case 32: startTangent.z = GetDouble(); break;
        case 13: endTangent.x = GetDouble(); break;
        case 23: endTangent.y = GetDouble(); break;
        case 33: endTangent.z = GetDouble(); break;
        case 40: m_doubles.PushBack(GetDouble()); break;
        case 44: GetDouble(); break;
        case 70: flags = static_cast<uint16_t>(GetUInt()); break;
        case 71: degree = std::min(GetInt(), kMaxSplineDegree); break;
        case 72:
        case 73:
        case 74: GetInt(); break;
        case 210: normal.x = GetDouble(); break;
        case 220: normal.y = GetDouble(); break;
        case 230:
            normal.z = GetDouble();
            normal.Normalize();
            break;
        default: break;
        }
    })
    // A curve needs more points than its degree and all its knots.
    const size_t count = m_control.Size();
    // The degree is tested first, so a negative one does not reach the casts to size_t. A cubic
    // with 4 points needs at least 8 knots, 4 + 3 + 1. The constructor gets no knot count, so this
    // check is what guarantees that enough are there. The upper limit keeps the cast of count to
    // int exact.
    if (degree < 1 || count < static_cast<size_t>(degree) + 1 ||
        m_doubles.Size() < count + static_cast<size_t>(degree) + 1 || count > 0x7FFFFFFF)
        return;
    auto spline =
        Own(new DxfSpline(m_control.Data(), static_cast<int>(count), sizeof(R3POINT), m_doubles.Data(), degree));
    // Fit points only accompany the curve: a spline that has them but too few control points has
    // already been left out above.
    spline->SetFitPoints(m_points3);
    spline->SetStartTangent(startTangent);
    spline->SetEndTangent(endTangent);
    spline->SetSplineFlags(flags);
    spline->SetNormal(normal);
    ApplyAndStore(spline.get(), true, true, true);
}

void DxfReader::ParseInsert()
{
    // Emptied because the text is shared scratch: a reference without a group 2 would otherwise
    // take the text of an earlier entity as its block name.
    m_text.clear();
    V3d at(0, 0, 0), normal(0, 0, 1);
    double sx = 1, sy = 1, sz = 1, rotation = 0;
    DXF_ENTITY_LOOP(false, {
        switch (m_code) {
        case 2: GetText(m_text); break;
        case 10: at.x = GetFloat(); break;
        case 20: at.y = GetFloat(); break;
        case 30: at.z = GetFloat(); break;
        case 41: sx = GetFloat(); break;
        case 42: sy = GetFloat(); break;
        case 43: sz = GetFloat(); break;
        case 50: rotation = GetDouble(); break;
        case 44:
        case 45: GetFloat(); break;
        case 70:
        case 71: GetInt(); break;
        case 210: normal.x = GetDouble(); break;
        case 220: normal.y = GetDouble(); break;
        case 230:
            normal.z = GetDouble();
            normal.Normalize();
            break;
        default: break;
        }
    })
    auto ref = Own(new BlockRef(nullptr, at, normal, rotation * kDegToRad, sx, sy, sz));
    ref->SetPendingBlockName(m_text);
    ApplyAndStore(ref.get(), false, false, false);
}

} // namespace Zeichna
