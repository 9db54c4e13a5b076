/*
 * Edits, transforms and stores a polyline that is either a plain line or a mesh, as told by bits
 * in the inherited kind flags. Calls that concern a plain line are passed to CDxfLine, while
 * meshes get their own grips, snaps and winding. Changes run through PropertyChanged or
 * ClearCaches, which empty the derived index and normal lists so that stale ones are not used.
 * Serialize reads into local copies and checks them against the vertices, which the base class
 * must have loaded first.
 */
#include "zeichna/entities/DxfPolyline.h"

#include "platform/fw/Archive.h"
#include "zeichna/entities/DxfOutLineObjects.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Zeichna {

FW_IMPLEMENT_SERIAL(DxfPolyline, CDxfLine, fw::VERSIONABLE_SCHEMA | 0)

namespace {

using V3f = Tensa::Vector3f;

constexpr double kPi = 3.141592653589793;
// The bits each constructor clears before setting its own kind; bits outside this mask keep what
// CDxfLine gave them.
constexpr uint32_t kMeshKindBits = 0x01 | 0x08 | 0x10 | 0x20 | 0x40 | 0x80 | 0x200 | 0x400;

} // namespace

DxfPolyline::DxfPolyline() = default;

// Closing is recorded twice, in the line itself and as KindClosedM.
DxfPolyline::DxfPolyline(const V3f* points, size_t count, bool closed) : CDxfLine(points, count, closed)
{
    m_nFlags2 = (m_nFlags2 & ~kMeshKindBits) | KindPolyline3D | (closed ? KindClosedM : 0u);
}

// The array must hold m * n points, for example 12 for 3 rows of 4. If either count is not
// positive no points are taken, yet the counts are stored as given and GridFits then says no. The
// line is built open because closing a mesh is a matter of the two kind bits.
DxfPolyline::DxfPolyline(const V3f* points, int32_t m, int32_t n, bool closedM, bool closedN)
    : CDxfLine(points, m > 0 && n > 0 ? static_cast<size_t>(m) * static_cast<size_t>(n) : 0, false), m_nM(m), m_nN(n)
{
    m_nFlags2 =
        (m_nFlags2 & ~kMeshKindBits) | KindPolygonMesh | (closedM ? KindClosedM : 0u) | (closedN ? KindClosedN : 0u);
}

DxfPolyline::DxfPolyline(const V3f* points, size_t count, const Face* faces, size_t faceCount)
    : CDxfLine(points, count, false)
{
    m_nFlags2 = (m_nFlags2 & ~kMeshKindBits) | KindPolyfaceMesh;
    m_faces.Append(faces, faceCount);
}

DxfPolyline::DxfPolyline(const DxfPolyline& other)
    : CDxfLine(other), m_faces(other.m_faces), m_edgeFlags(other.m_edgeFlags), m_nSpareA(other.m_nSpareA),
      m_nM(other.m_nM), m_nN(other.m_nN), m_nSpareB(other.m_nSpareB), m_nSpareC(other.m_nSpareC),
      m_dCreaseAngle(other.m_dCreaseAngle)
{}

// Compares the whole word, so setting a bit that already stands stays silent. The id passed on
// decides which derived lists PropertyChanged drops.
void DxfPolyline::SetKindBit(uint32_t bit, bool on, int id)
{
    const uint32_t word = on ? (m_nFlags2 | bit) : (m_nFlags2 & ~bit);
    if (word == m_nFlags2) return;
    m_nFlags2 = word;
    PropertyChanged(id, 0);
}

void DxfPolyline::SetClosedM(bool on)
{
    SetKindBit(KindClosedM, on, PropClosedM);
}

void DxfPolyline::SetClosedN(bool on)
{
    SetKindBit(KindClosedN, on, PropClosedN);
}

void DxfPolyline::SetReverseNormals(bool on)
{
    SetKindBit(KindReverseNormals, on, PropReverseNormals);
}

void DxfPolyline::SetTwoSidedLighting(bool on)
{
    SetKindBit(KindTwoSidedLighting, on, PropTwoSidedLighting);
}

void DxfPolyline::SetCreaseAngle(double angle)
{
    // Clamped before comparing, so 4.0 becomes pi and setting 5.0 after it reports nothing.
    const double a = std::clamp(angle, 0.0, kPi);
    if (a == m_dCreaseAngle) return;
    m_dCreaseAngle = a;
    PropertyChanged(PropCreaseAngle, 0);
}

void DxfPolyline::SetPLineGen(bool on)
{
    // The setting is held both here and in the line. Serialize writes no tag for the bit and sets
    // it again from the line's m_bPLineGen on reading.
    m_nFlags2 = on ? (m_nFlags2 | KindPLineGen) : (m_nFlags2 & ~KindPLineGen);
    CDxfLine::SetPLineGen(on);
}

void DxfPolyline::SetEdgeFlags(size_t i, uint8_t flags)
{
    // The list grows only for a value that is not zero, since GetEdgeFlags gives 0 past the end
    // anyway. With 2 entries, setting index 4 to 1 adds three zeros and then changes the last.
    if (flags != 0 && i >= m_edgeFlags.Size()) {
        while (m_edgeFlags.Size() <= i) m_edgeFlags.PushBack(0);
    }
    if (i >= m_edgeFlags.Size() || m_edgeFlags[i] == flags) return;
    m_edgeFlags[i] = flags;
    PropertyChanged(PropEdgeFlags, i);
}

void DxfPolyline::AddFace(const Face& face)
{
    // The indices are taken as given and must point at existing vertices: Serialize refuses a
    // record with a face that does not fit.
    m_faces.PushBack(face);
    // Lists built before would leave the new face out.
    ClearCaches();
}

void DxfPolyline::ClearCaches()
{
    m_lineIndices.Clear();
    m_triangleIndices.Clear();
    m_normalIndices.Clear();
    m_normals.Clear();
}

void DxfPolyline::PropertyChanged(int id, uint64_t index)
{
    // Shape and topology changes drop all lists. Reversed normals and the crease angle affect only
    // the normals, so the line and triangle lists survive.
    switch (id) {
    case PropVertices:
    case PropClosedM:
    case PropClosedN:
    case PropCountM:
    case PropCountN:
    case PropFaces:
    case PropEdgeFlags: ClearCaches(); break;
    case PropReverseNormals:
    case PropCreaseAngle:
        m_normalIndices.Clear();
        m_normals.Clear();
        break;
    default: break;
    }
    CDxfLine::PropertyChanged(id, index);
}

size_t DxfPolyline::GetGrips(util::PodVector<Grip>& grips)
{
    // For a mesh each vertex gives one grip whose index is the vertex number, which MoveGrip
    // relies on. The result is the number added, not the length of the list.
    if (!IsMesh()) return CDxfLine::GetGrips(grips);
    for (size_t i = 0; i < m_points.Size(); ++i) {
        Grip g;
        g.position = m_points[i];
        g.entity = this;
        g.index = static_cast<int32_t>(i);
        grips.PushBack(g);
    }
    return m_points.Size();
}

void DxfPolyline::MoveGrip(int index, const V3f& from, const V3f& to, const fRect& rect, uint16_t axes)
{
    // An index outside the vertices skips the direct move, and the line alone handles the call.
    if (IsMesh() && index >= 0 && static_cast<size_t>(index) < m_points.Size()) {
        m_points[static_cast<size_t>(index)] = to;
        PropertyChanged(PropVertices, 0);
    }
    // The line's rules follow: the axis mask and the Shift restriction.
    CDxfLine::MoveGrip(index, from, to, rect, axes);
}

void DxfPolyline::GetSnaps(SnapMode mode, util::PodVector<V3f>& points) const
{
    if (!IsMesh()) {
        CDxfLine::GetSnaps(mode, points);
        return;
    }
    // A mesh offers its points in end point mode only; other modes add nothing.
    if (mode == SnapEndPoint) CDxfLine::GetSnaps(SnapEndPoint, points);
}

void DxfPolyline::Transform3D(const Tensa::AffineTransformation3d& transform, int kind)
{
    CDxfLine::Transform3D(transform, kind);
    // A reflection turns faces inside out, so their winding is reversed. The first index stays:
    // triangle (0, 1, 2) becomes (0, 2, 1) and quad (0, 1, 2, 3) becomes (0, 3, 2, 1). A
    // triangle's negative fourth index must stay last, hence the two cases.
    if (!(kind & TransformReflects) || !IsPolyfaceMesh()) return;
    for (Face& f : m_faces) {
        if (f.IsTriangle())
            std::swap(f.v[1], f.v[2]);
        else
            std::swap(f.v[1], f.v[3]);
    }
    ClearCaches();
}

dxfout::EntityObject* DxfPolyline::DxfOut() const
{
    return new (std::nothrow) dxfout::PolylineObject(*this);
}

bool DxfPolyline::GridFits() const
{
    // The product is formed in 64 bits so that large counts cannot overflow. A grid of 200 x 200
    // is refused even with 40000 vertices, as its indices would not fit 16 bits.
    return m_nM >= 1 && m_nN >= 1 && static_cast<int64_t>(m_nM) * m_nN == static_cast<int64_t>(m_points.Size()) &&
           m_points.Size() <= kMaxVertices;
}

bool DxfPolyline::FaceFits(const Face& face) const
{
    const int64_t n = static_cast<int64_t>(std::min(m_points.Size(), kMaxVertices));
    for (int k = 0; k < 3; ++k)
        if (face.v[k] < 0 || face.v[k] >= n) return false;
    // A negative fourth index passes, as it marks a triangle.
    return face.v[3] < n;
}

void DxfPolyline::Serialize(fw::CArchive& ar)
{
    CDxfLine::Serialize(ar);
    if (ar.IsStoring()) {
        if (!m_faces.Empty()) {
            // Each face takes four 16-bit values, 8 bytes, the item size the reader uses for its
            // check. Edge flags are written only along with faces.
            ar << static_cast<uint8_t>(1) << static_cast<uint32_t>(m_faces.Size());
            for (const Face& f : m_faces)
                for (int16_t v : f.v) ar << v;
            if (!m_edgeFlags.Empty()) {
                ar << static_cast<uint8_t>(2) << static_cast<uint32_t>(m_edgeFlags.Size());
                ar.Write(m_edgeFlags.Data(), static_cast<uint32_t>(m_edgeFlags.Size()));
            }
        }
        const std::pair<uint8_t, int32_t> ints[] = {
            {3, m_nSpareA}, {4, m_nM}, {5, m_nN}, {6, m_nSpareB}, {7, m_nSpareC}};
        for (const auto& [tag, value] : ints)
            if (value != 0) ar << tag << value;
        // These tags have no payload; their presence alone means the bit is set.
        const std::pair<uint8_t, uint32_t> bits[] = {{10, KindPolygonMesh},      {11, KindPolyfaceMesh},
                                                     {12, KindClosedM},          {13, KindClosedN},
                                                     {14, KindTwoSidedLighting}, {15, KindReverseNormals}};
        for (const auto& [tag, bit] : bits)
            if (m_nFlags2 & bit) ar << tag;
        if (m_dCreaseAngle != 0.0) ar << static_cast<uint8_t>(16) << m_dCreaseAngle;
        ar << static_cast<uint8_t>(0);
        return;
    }

    // Read into copies; a record whose faces or counts do not fit its
    // vertices is refused whole.
    util::PodVector<Face> faces = m_faces;
    util::PodVector<uint8_t> edgeFlags = m_edgeFlags;
    // Indexed directly by tag, so slots 0 to 2 are unused fillers.
    int32_t ints[8] = {0, 0, 0, m_nSpareA, m_nM, m_nN, m_nSpareB, m_nSpareC};
    // Reading only adds bits to the current flags, so a bit already set is not cleared by a record
    // that lacks its tag.
    uint32_t kind = m_nFlags2;
    double crease = m_dCreaseAngle;
    const auto count = [&](uint64_t itemSize) {
        uint32_t n = 0;
        ar >> n;
        // Checked before any memory is reserved, and in 64 bits: 0x20000000 faces of 8 bytes would
        // wrap to 0 in 32 bits and pass.
        if (static_cast<uint64_t>(n) * itemSize > ar.BytesRemaining()) ar.Fail(fw::ArchiveException::endOfFile);
        return n;
    };
    for (bool done = false; !done;) {
        uint8_t tag = 0;
        ar >> tag;
        switch (tag) {
        case 0: done = true; break;
        case 1: {
            faces.Resize(count(8));
            for (Face& f : faces)
                for (int16_t& v : f.v) ar >> v;
            break;
        }
        case 2: {
            edgeFlags.Resize(count(1));
            if (!edgeFlags.Empty()) ar.Read(edgeFlags.Data(), static_cast<uint32_t>(edgeFlags.Size()));
            break;
        }
        case 3:
        case 4:
        case 5:
        case 6:
        case 7: ar >> ints[tag]; break;
        case 10: kind |= KindPolygonMesh; break;
        case 11: kind |= KindPolyfaceMesh; break;
        case 12: kind |= KindClosedM; break;
        case 13: kind |= KindClosedN; break;
        case 14: kind |= KindTwoSidedLighting; break;
        case 15: kind |= KindReverseNormals; break;
        case 16: ar >> crease; break;
        default: ar.Fail(fw::ArchiveException::genericException);
        }
    }
    if (m_points.Size() > kMaxVertices) ar.Fail(fw::ArchiveException::genericException);
    // Checked after the loop because the counts and the kind tag may arrive in any order.
    if (kind & KindPolygonMesh) {
        const int64_t m = ints[4], n = ints[5];
        if (m < 1 || n < 1 || m * n != static_cast<int64_t>(m_points.Size()))
            ar.Fail(fw::ArchiveException::genericException);
    }
    const size_t vertices = m_points.Size();
    for (const Face& f : faces) {
        for (int k = 0; k < 3; ++k)
            if (f.v[k] < 0 || static_cast<size_t>(f.v[k]) >= vertices) ar.Fail(fw::ArchiveException::genericException);
        if (f.v[3] >= 0 && static_cast<size_t>(f.v[3]) >= vertices) ar.Fail(fw::ArchiveException::genericException);
    }
    // A crease angle that is no number or out of range is held to [0, pi].
    if (m_bPLineGen) kind |= KindPLineGen;
    // Written as a negated comparison because a NaN fails every comparison; crease < 0.0 would let
    // it through.
    if (!(crease >= 0.0)) crease = 0.0;
    if (crease > kPi) crease = kPi;

    // Members are assigned only after all checks, so faces, counts and kind change together.
    m_faces = faces;
    m_edgeFlags = edgeFlags;
    m_nSpareA = ints[3];
    m_nM = ints[4];
    m_nN = ints[5];
    m_nSpareB = ints[6];
    m_nSpareC = ints[7];
    m_nFlags2 = kind;
    m_dCreaseAngle = crease;
    ClearCaches();
}

} // namespace Zeichna
