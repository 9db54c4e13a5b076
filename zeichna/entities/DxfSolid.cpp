/*
 * Keeps the data of a solid and answers for its snaps, grips, transforms and edge curves. The
 * setters for corners, tiling and edge flags report only real changes through PropertyChanged,
 * which drops the cached bounds when corners moved. Hidden edges are filtered in VisibleEdges, and
 * midpoints and segment numbers follow its order. A texture number that was read in becomes a
 * usable entry only through FixTextureEntry.
 */
#include "zeichna/entities/DxfSolid.h"

#include "platform/tensa/Geom/Line.h"
#include "platform/tensa/Geom/TrimmedCurve.h"
#include "platform/tensa/Geom2d/Line.h"
#include "platform/tensa/Geom2d/TrimmedCurve.h"
#include "platform/tensa/Matrix3.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/LibraryEntryPoints.h"

#include <cmath>

namespace Zeichna {

FW_IMPLEMENT_SERIAL(CDxfSolid, CDxfObject, fw::VERSIONABLE_SCHEMA | 0)

namespace {

using V3f = Tensa::Vector3f;
using V3d = Tensa::Vector3d;

constexpr double kMinSegmentLength = 1e-7;

V3f Normalised(const V3f& n)
{
    V3f v = n;
    return v.Normalize() ? v : V3f(0.0f, 0.0f, 1.0f);
}

} // namespace

// Serialize leaves out normals and texture coordinates equal to these values when storing, so the
// defaults tested there must stay the same as these.
CDxfSolid::CDxfSolid()
{
    for (V3f& n : m_normals) n = V3f(0.0f, 0.0f, 1.0f);
    m_texCoords[0] = {0.0f, 0.0f};
    m_texCoords[1] = {1.0f, 0.0f};
    m_texCoords[2] = {1.0f, 1.0f};
    m_texCoords[3] = {0.0f, 1.0f};
}

// The corners are copied first because CalcNormals reads them. Without perCorner only normals[0]
// is read, so one vector is enough.
CDxfSolid::CDxfSolid(const V3f* corners, const V3f* normals, bool perCorner) : CDxfSolid()
{
    for (int i = 0; i < 4; ++i) m_points[i] = corners[i];
    if (normals) {
        for (int i = 0; i < 4; ++i) m_normals[i] = perCorner ? normals[i] : normals[0];
    } else {
        CalcNormals(g_LibSettings.m_bInvertNVectors);
    }
}

CDxfSolid::CDxfSolid(const CDxfSolid& other)
    : CDxfObject(other), m_fTileX(other.m_fTileX), m_fTileY(other.m_fTileY), m_nFlags16(other.m_nFlags16),
      m_texture(other.m_texture)
{
    for (int i = 0; i < 4; ++i) {
        m_points[i] = other.m_points[i];
        m_normals[i] = other.m_normals[i];
        m_texCoords[i] = other.m_texCoords[i];
    }
}

CDxfSolid& CDxfSolid::operator=(const CDxfSolid& other)
{
    if (this == &other) return *this;
    CDxfObject::operator=(other);
    for (int i = 0; i < 4; ++i) {
        m_points[i] = other.m_points[i];
        m_normals[i] = other.m_normals[i];
        m_texCoords[i] = other.m_texCoords[i];
    }
    m_fTileX = other.m_fTileX;
    m_fTileY = other.m_fTileY;
    m_nFlags16 = other.m_nFlags16;
    // Number 0 means none, so calling FixTextureEntry on the result would clear the texture taken
    // over here.
    m_nTextureNr = 0;
    m_texture = other.m_texture;
    return *this;
}

CDxfSolid::~CDxfSolid() = default;

void CDxfSolid::GetPoints(V3f out[4]) const
{
    for (int i = 0; i < 4; ++i) out[i] = m_points[i];
}

void CDxfSolid::GetNormals(V3f out[4]) const
{
    for (int i = 0; i < 4; ++i) out[i] = m_normals[i];
}

void CDxfSolid::GetTextureCoords(Tensa::Vector2f out[4]) const
{
    for (int i = 0; i < 4; ++i) out[i] = m_texCoords[i];
}

void CDxfSolid::SetPoint(int i, const V3f& p)
{
    if (m_points[i] == p) return;
    m_points[i] = p;
    PropertyChanged(PropPoints, static_cast<uint64_t>(i));
}

void CDxfSolid::SetPoints(const V3f p[4])
{
    for (int i = 0; i < 4; ++i) SetPoint(i, p[i]);
}

void CDxfSolid::SetTextureTiling(bool on)
{
    const uint16_t word = on ? (m_nFlags16 | TextureTiling) : (m_nFlags16 & ~TextureTiling);
    if (word == m_nFlags16) return;
    m_nFlags16 = word;
    PropertyChanged(PropTextureTiling, 0);
}

void CDxfSolid::SetTextureTileX(float x)
{
    if (x == m_fTileX) return;
    m_fTileX = x;
    PropertyChanged(PropTextureTileX, 0);
}

void CDxfSolid::SetTextureTileY(float y)
{
    if (y == m_fTileY) return;
    m_fTileY = y;
    PropertyChanged(PropTextureTileY, 0);
}

void CDxfSolid::SetEdgeFlags(uint8_t flags)
{
    // Keeps the texture flags in the low byte: word 0x0001 with flags 0x05 becomes 0x0501, which
    // hides edges 0-1 and 2-3.
    const uint16_t word = static_cast<uint16_t>((m_nFlags16 & 0xFF) | (flags << 8));
    if (word == m_nFlags16) return;
    m_nFlags16 = word;
    PropertyChanged(PropEdgeFlags, 0);
}

void CDxfSolid::SetNormal(int i, const V3f& n)
{
    m_normals[i] = Normalised(n);
}

void CDxfSolid::SetNormals(const V3f n[4])
{
    for (int i = 0; i < 4; ++i) SetNormal(i, n[i]);
}

// Reads the corners as they are now, so call it after moving them. The fallback of Normalised
// comes after the flip, so (0, 0, 1) is never turned over.
void CDxfSolid::CalcNormals(int flip)
{
    V3f n = DXFCalcNormalVector(m_points, 4, nullptr, 0);
    if (flip) n = n * -1.0f;
    n = Normalised(n);
    for (V3f& v : m_normals) v = n;
}

void CDxfSolid::SetTextureCoords(const Tensa::Vector2f uv[4])
{
    for (int i = 0; i < 4; ++i) m_texCoords[i] = uv[i];
}

void CDxfSolid::FixTextureEntry(const CTextureManager& textures)
{
    const uint16_t n = m_nTextureNr;
    // Stored numbers start at 1: 3 takes entry 2, while 0 or a number past the list gives no
    // texture. The lower test also keeps n - 1u from wrapping.
    m_texture = n >= 1 && n <= textures.GetNrOfTextures() ? textures.GetTextureEntry(n - 1u) : nullptr;
}

void CDxfSolid::PropertyChanged(int id, uint64_t index)
{
    if (id == PropPoints && AreBoundsValid()) InvalidateBounds();
    CDxfObject::PropertyChanged(id, index);
}

void CDxfSolid::UpdateBounds() const
{
    m_nFlags |= FlagBoundsValid;
    m_bounds.Set(m_points, 4);
}

size_t CDxfSolid::GetGrips(util::PodVector<Grip>& grips)
{
    for (int i = 0; i < 4; ++i) {
        Grip g;
        g.position = m_points[i];
        g.entity = this;
        // The corner number is the index MoveGrip works with; a triangle puts two grips on its
        // third corner.
        g.index = i;
        grips.PushBack(g);
    }
    return 4;
}

// Edge k runs from corner k to corner (k + 1) % 4, and bit k hides it. Flags 0x05 leave 3-0 and
// 1-2: first starts {3, 1}, second {0, 2}, and the result is 2. Entries past the result are not
// set.
int CDxfSolid::VisibleEdges(int first[4], int second[4]) const
{
    const uint8_t hidden = GetEdgeFlags();
    int n = 0;
    for (int k : {3, 0, 1, 2}) {
        if (hidden & (1u << k)) continue;
        first[n] = k;
        second[n] = (k + 1) % 4;
        ++n;
    }
    return n;
}

void CDxfSolid::GetSnaps(SnapMode mode, util::PodVector<V3f>& points) const
{
    if (mode == SnapEndPoint) {
        // All corners count here, even between hidden edges; midpoints come from visible edges
        // only.
        for (const V3f& p : m_points) points.PushBack(p);
    } else if (mode == SnapMidPoint) {
        int a[4], b[4];
        const int n = VisibleEdges(a, b);
        for (int k = 0; k < n; ++k) points.PushBack((m_points[a[k]] + m_points[b[k]]) * 0.5f);
    }
}

void CDxfSolid::Translate(const V3f& offset)
{
    for (V3f& p : m_points) p += offset;
    PropertyChanged(PropPoints, 0);
}

void CDxfSolid::Transform3D(const Tensa::AffineTransformation3d& t, int kind)
{
    for (V3f& p : m_points) p = V3f(t.Transform(V3d(p)));
    // Normals follow the inverse transpose, so rotated and scaled faces keep
    // their shading; a singular transform leaves them as they were.
    if (kind & (TransformRotates | TransformScales | TransformReflects)) {
        Tensa::Matrix3d inverse;
        // Scaling x by 2 takes the normal (0.707, 0.707, 0) to (0.354, 0.707, 0), and Normalised
        // makes that (0.447, 0.894, 0), still square to the stretched face.
        if (inverse.Invert(t.matrix))
            for (V3f& n : m_normals) n = Normalised(V3f(inverse.TransposeTimes(V3d(n))));
    }
    PropertyChanged(PropPoints, 0);
}

int CDxfSolid::GetSegmentCount() const
{
    int a[4], b[4];
    return VisibleEdges(a, b);
}

// n counts visible edges, so hiding one renumbers those after it. Even a valid n gives null when
// the edge has no length in xy, such as edge 2-3 of a triangle or an edge along z.
util::ref_ptr<Geom2d::Curve> CDxfSolid::GetSegment(int n) const
{
    int a[4], b[4];
    if (n < 0 || n >= VisibleEdges(a, b)) return {};
    const V3f& s = m_points[a[n]];
    const V3f& e = m_points[b[n]];
    const double dx = static_cast<double>(e.x) - s.x, dy = static_cast<double>(e.y) - s.y;
    const double length = std::hypot(dx, dy);
    if (!(length > kMinSegmentLength)) return {};
    util::ref_ptr<Geom2d::Curve> line(new Geom2d::Line(gp::Pnt2d(s.x, s.y), gp::Dir2d(dx / length, dy / length)));
    // The direction has length 1, so the curve parameter is a distance: from (0, 0) to (3, 4) the
    // direction is (0.6, 0.8) and the end lies at 5.
    return new Geom2d::TrimmedCurve(line, 0.0, length, true);
}

util::ref_ptr<Geom::Curve> CDxfSolid::GetSegment3D(int n) const
{
    int a[4], b[4];
    if (n < 0 || n >= VisibleEdges(a, b)) return {};
    const V3d s(m_points[a[n]]);
    const V3d d = V3d(m_points[b[n]]) - s;
    const double length = d.Length();
    // The length includes z here, so an edge along z that GetSegment refuses still gives a curve.
    if (!(length > kMinSegmentLength)) return {};
    util::ref_ptr<Geom::Curve> line(
        new Geom::Line(gp::Pnt(s.x, s.y, s.z), gp::Dir(d.x / length, d.y / length, d.z / length)));
    return new Geom::TrimmedCurve(line, 0.0, length, true);
}

void CDxfSolid::GetExtrudeData(util::Vector<util::PodVector<V3f>>& outlines) const
{
    util::PodVector<V3f> outline;
    for (const V3f& p : m_points) outline.PushBack(p);
    // The first corner is repeated to close the outline: five points, hidden edges included.
    outline.PushBack(m_points[0]);
    outlines.PushBack(outline);
}

} // namespace Zeichna
