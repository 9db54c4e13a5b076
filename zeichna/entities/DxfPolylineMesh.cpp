/*
 * Turns the grids and face lists of mesh polylines into 16-bit index lists for lines and shaded
 * triangles, then draws and picks with them. BuildLineIndices and BuildTriangles fill the cached
 * lists only while they are empty, and the normals are computed from the finished triangle list.
 * The lists are written from const methods, so even a pick can change the object. Polylines that
 * are not meshes go on to CDxfLine.
 */
#include "zeichna/entities/DxfPolyline.h"

#include "platform/util/HashMap.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/render/DrawContext.h"

#include <cmath>
#include <vector>

namespace Zeichna {

namespace {

using V3f = Tensa::Vector3f;

constexpr int32_t kUnassigned = -1;
constexpr float kSameNormal = 1e-4f;
constexpr size_t kMaxIndex = 32767;

// Corners are numbered three to a triangle, so c / 3 is the triangle. The step wraps inside it: 3
// goes to 4, but 5 goes back to 3.
int32_t NextCorner(int32_t c)
{
    return (c + 1) % 3 == 0 ? c - 2 : c + 1;
}
int32_t PrevCorner(int32_t c)
{
    return c % 3 == 0 ? c + 2 : c - 1;
}

// The key keeps the direction: edge 1 to 2 gives 0x00010002, edge 2 to 1 gives 0x00020001. The
// casts through uint16_t stop a negative index from spreading its sign bits.
uint32_t EdgeKey(int16_t from, int16_t to)
{
    return (static_cast<uint32_t>(static_cast<uint16_t>(from)) << 16) | static_cast<uint16_t>(to);
}

} // namespace

void DxfPolyline::MakePMeshLineIndices() const
{
    m_lineIndices.Clear();
    if (!GridFits()) return;
    const int16_t m = static_cast<int16_t>(m_nM), n = static_cast<int16_t>(m_nN);
    const bool closedM = IsClosedM(), closedN = IsClosedN();
    const auto add = [&](int a, int b) {
        m_lineIndices.PushBack(static_cast<int16_t>(a));
        m_lineIndices.PushBack(static_cast<int16_t>(b));
    };
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            // Vertices lie row by row, n to a row. In a 3 by 4 grid closed in M, vertex 9 (row 2,
            // column 1) is joined to vertex 1.
            const int v = i * n + j;
            if (i < m - 1)
                add(v, (i + 1) * n + j);
            else if (closedM)
                add(v, j);
            if (j < n - 1)
                add(v, v + 1);
            else if (closedN)
                add(v, i * n);
        }
}

void DxfPolyline::MakePMeshTriangleIndices() const
{
    m_triangleIndices.Clear();
    if (!GridFits()) return;
    const int m = m_nM, n = m_nN;
    // Closing a direction adds a strip of cells back to the start; an open 3 by 4 grid has 2 by 3
    // cells, so 12 triangles.
    const int rows = m - 1 + (IsClosedM() ? 1 : 0);
    const int cols = n - 1 + (IsClosedN() ? 1 : 0);
    const auto add = [&](int v) { m_triangleIndices.PushBack(static_cast<int16_t>(v)); };
    for (int i = 0; i < rows; ++i) {
        const int nextRow = i + 1 == m ? 0 : i + 1;
        for (int j = 0; j < cols; ++j) {
            const int nextCol = j + 1 == n ? 0 : j + 1;
            const int a = i * n + j, b = i * n + nextCol, c = nextRow * n + nextCol, d = nextRow * n + j;
            // The first cell of an open 3 by 4 grid gives 0, 1, 5 and 5, 4, 0. The diagonal runs 5
            // to 0 in one and 0 to 5 in the other, the opposite directions by which MakeNormals
            // finds neighbours.
            for (int v : {a, b, c, c, d, a}) add(v);
        }
    }
}

void DxfPolyline::MakePFaceLineIndices() const
{
    m_lineIndices.Clear();
    for (size_t i = 0; i < m_faces.Size(); ++i) {
        const Face& f = m_faces[i];
        if (!FaceFits(f)) continue;
        const int n = f.IsTriangle() ? 3 : 4;
        // Bit k hides the edge that starts at corner k, so the closing edge uses bit 2 in a
        // triangle and bit 3 in a quad. Skipped faces still count in i, which keeps flags and
        // faces in step.
        const uint8_t hidden = GetEdgeFlags(i);
        const auto edge = [&](int from, int to, int bit) {
            if (hidden & (1u << bit)) return;
            m_lineIndices.PushBack(f.v[from]);
            m_lineIndices.PushBack(f.v[to]);
        };
        edge(n - 1, 0, n - 1);
        edge(0, 1, 0);
        edge(1, 2, 1);
        if (n == 4) edge(2, 3, 2);
    }
}

void DxfPolyline::MakePFaceTriangleIndices() const
{
    m_triangleIndices.Clear();
    for (const Face& f : m_faces) {
        if (!FaceFits(f)) continue;
        for (int k : {0, 1, 2}) m_triangleIndices.PushBack(f.v[k]);
        if (!f.IsTriangle())
            for (int k : {0, 2, 3}) m_triangleIndices.PushBack(f.v[k]);
    }
}

// With crease angle 0 each triangle gets its own normal. Otherwise the corners around a vertex are
// grouped while neighbouring faces bend less than the angle, and a group shares one averaged
// normal. Both lists stay empty when more than 32767 normals would be needed.
void DxfPolyline::MakeNormals() const
{
    m_normals.Clear();
    m_normalIndices.Clear();
    const size_t corners = m_triangleIndices.Size();
    const size_t triangles = corners / 3;
    const auto vertex = [&](size_t c) { return m_triangleIndices[c]; };
    const auto point = [&](size_t c) { return m_points[static_cast<size_t>(vertex(c))]; };

    std::vector<V3f> face(triangles);
    for (size_t t = 0; t < triangles; ++t) {
        const V3f a = point(3 * t), b = point(3 * t + 1), c = point(3 * t + 2);
        V3f n = (b - a).Cross(c - b) + (c - b).Cross(a - c) + (a - c).Cross(b - a);
        n.Normalize();
        face[t] = IsReverseNormals() ? n * -1.0f : n;
    }

    if (m_dCreaseAngle == 0.0) {
        // Normal indices are 16-bit: more triangles than that are not shaded.
        if (triangles > kMaxIndex) return;
        for (size_t t = 0; t < triangles; ++t) {
            m_normals.PushBack(face[t]);
            for (int k = 0; k < 3; ++k) m_normalIndices.PushBack(static_cast<int16_t>(t));
        }
        return;
    }

    util::HashMap<uint32_t, int32_t> edges;
    for (size_t c = 0; c < corners; ++c) {
        const int32_t ci = static_cast<int32_t>(c);
        // Each directed edge leads to the corner facing it in the same triangle; a neighbour with
        // the same winding holds the edge reversed.
        edges.Insert(EdgeKey(vertex(c), vertex(static_cast<size_t>(NextCorner(ci)))), PrevCorner(ci));
    }
    const auto opposite = [&](int16_t from, int16_t to) {
        const auto it = edges.Find(EdgeKey(from, to));
        return it == edges.end() ? kUnassigned : it->value;
    };

    // The dot product of unit normals is the cosine of their angle, so a value above kappa means a
    // flatter bend than the crease. Only adjacent faces are compared: at 30 degrees, three faces
    // bending 20 degrees each form one group, though the outer two differ by 40.
    const float kappa = static_cast<float>(std::cos(m_dCreaseAngle));
    std::vector<int32_t> owner(corners, kUnassigned);
    std::vector<std::vector<int32_t>> groups;
    for (size_t c = 0; c < corners; ++c) {
        if (owner[c] != kUnassigned) continue;
        const int32_t ci = static_cast<int32_t>(c);
        const int32_t g = static_cast<int32_t>(groups.size());
        groups.emplace_back(1, ci);
        owner[c] = g;
        const int16_t v = vertex(c);
        // One step of the walk around v; false ends it. Sets closed when the
        // fan came round to the corner's previous edge.
        const auto step = [&](int32_t& current, int16_t& w, bool forward, bool& closed) {
            // Walking forward crosses the edge v to w, which the neighbour holds as w to v;
            // walking back it is the other way round.
            const int32_t o = forward ? opposite(w, v) : opposite(v, w);
            if (o == kUnassigned) return false;
            const size_t neighbour = static_cast<size_t>(o / 3);
            if (!(face[static_cast<size_t>(current / 3)].Dot(face[neighbour]) > kappa)) return false;
            const int32_t next = NextCorner(o);
            const int32_t p = vertex(static_cast<size_t>(next)) == v ? next : PrevCorner(o);
            // A step claims a free corner or stops, so the walk must end and no corner gets into
            // two groups.
            if (owner[static_cast<size_t>(p)] != kUnassigned) return false;
            owner[static_cast<size_t>(p)] = g;
            groups.back().push_back(p);
            if (forward && vertex(static_cast<size_t>(o)) == vertex(static_cast<size_t>(PrevCorner(ci)))) {
                closed = true;
                return false;
            }
            current = o;
            w = vertex(static_cast<size_t>(o));
            return true;
        };
        bool closed = false;
        int32_t current = ci;
        int16_t w = vertex(static_cast<size_t>(NextCorner(ci)));
        while (step(current, w, true, closed)) {}
        if (closed) continue;
        // A border or crease may have stopped the forward walk, so the rest of the group is sought
        // the other way round.
        current = ci;
        w = vertex(static_cast<size_t>(PrevCorner(ci)));
        bool unused = false;
        while (step(current, w, false, unused)) {}
    }
    if (groups.size() > kMaxIndex) return;

    m_normalIndices.Resize(corners);
    for (size_t g = 0; g < groups.size(); ++g) {
        V3f sum(0.0f, 0.0f, 0.0f);
        std::vector<V3f> added;
        for (int32_t c : groups[g]) {
            m_normalIndices[static_cast<size_t>(c)] = static_cast<int16_t>(g);
            const V3f& n = face[static_cast<size_t>(c / 3)];
            bool seen = false;
            for (const V3f& a : added)
                if (std::fabs(a.x - n.x) <= kSameNormal && std::fabs(a.y - n.y) <= kSameNormal &&
                    std::fabs(a.z - n.z) <= kSameNormal)
                    seen = true;
            // Coplanar triangles count once. Otherwise a box corner where one side meets with two
            // triangles would sum to (1, 1, 2) instead of (1, 1, 1) and the normal would tilt.
            if (seen) continue;
            added.push_back(n);
            sum += n;
        }
        sum.Normalize();
        m_normals.PushBack(sum);
    }
}

void DxfPolyline::BuildLineIndices() const
{
    // A filled list is used as it stands, so a change of grid, faces or edge flags shows only
    // after the list is emptied.
    if (!m_lineIndices.Empty()) return;
    if (IsPolygonMesh())
        MakePMeshLineIndices();
    else
        MakePFaceLineIndices();
}

void DxfPolyline::BuildTriangles() const
{
    if (m_triangleIndices.Empty()) {
        if (IsPolygonMesh())
            MakePMeshTriangleIndices();
        else
            MakePFaceTriangleIndices();
    }
    if (m_normals.Empty()) MakeNormals();
}

void DxfPolyline::Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state)
{
    if (!IsMesh()) {
        CDxfLine::Draw2D(dc, ctx, state);
        return;
    }
    PreDraw(dc, ctx.m_crColor, ctx.m_crFillColor, 0);
    BuildLineIndices();
    dc.DrawIndexedLines(m_lineIndices.Size() / 2, m_lineIndices.Data(), m_points.Size(), m_points.Data());
}

void DxfPolyline::Draw3D(DrawContext& dc, const TravContext& ctx, const TravState& state)
{
    if (!IsMesh() || !IsFilled()) {
        Draw2D(dc, ctx, state);
        return;
    }
    PreDraw(dc, ctx.m_crColor, ctx.m_crFillColor, 0);
    BuildTriangles();
    // MakeNormals leaves one index per triangle corner when it finishes, so differing sizes mean
    // it gave up.
    if (m_normalIndices.Size() != m_triangleIndices.Size()) {
        // Too many normals for 16-bit indices: the mesh is drawn as lines.
        BuildLineIndices();
        dc.DrawIndexedLines(m_lineIndices.Size() / 2, m_lineIndices.Data(), m_points.Size(), m_points.Data());
        return;
    }
    dc.DrawIndexedTriangles(m_triangleIndices.Size() / 3, m_triangleIndices.Data(), m_points.Size(), m_points.Data(),
                            m_normalIndices.Data(), m_normals.Data(), IsTwoSidedLighting());
}

bool DxfPolyline::Pick(DrawContext& dc, const TravContext& ctx, const TravState& state) const
{
    if (!IsMesh()) return CDxfLine::Pick(dc, ctx, state);
    BuildLineIndices();
    const size_t lines = m_lineIndices.Size() / 2;
    if (!dc.ClipIndexedLines(lines, m_lineIndices.Data(), m_points.Size(), m_points.Data())) return false;
    float d = 0.0f;
    // Without a pick point the distance stays 0. With one, only lines that pass the clip by
    // themselves are measured.
    if (ctx.m_pPickPoint) {
        d = 1e30f;
        for (size_t k = 0; k < lines; ++k) {
            const V3f& a = m_points[static_cast<size_t>(m_lineIndices[2 * k])];
            const V3f& b = m_points[static_cast<size_t>(m_lineIndices[2 * k + 1])];
            if (dc.ClipLine(a, b)) GetLineDist(a, b, *ctx.m_pPickPoint, d);
        }
    }
    if (ctx.m_pPicks) AddPickInfo(*ctx.m_pPicks, d);
    return true;
}

bool DxfPolyline::GetPickExtent(PickExtent& extent) const
{
    // Meshes are tried at every pick.
    if (IsMesh()) return false;
    return CDxfLine::GetPickExtent(extent);
}

} // namespace Zeichna
