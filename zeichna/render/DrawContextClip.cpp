/*
 * Transforms points through the model-to-window matrix, gives each an outcode against the clip
 * rectangle m_rcClipF, and builds mapping, visibility tests and pick selection on those codes. The
 * array calls and most tests go through Process, which fills the shared m_pVertexBuffer and
 * m_nVertexCount, so one call overwrites the vertices of the previous one. The tests first try to
 * decide from the combined codes and only then cut segments or polygons at the rectangle's edges.
 * BeginSelect and EndSelect bracket a period in which the projection is narrowed to a pick
 * rectangle. The free distance functions at the end use no context: they compare plain x and y
 * values and lower a running minimum held by the caller.
 */
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace Zeichna {

namespace {

// Supplies the z that goes into the transform, so that one template serves both point kinds: a 2D
// point takes the z argument, a 3D point uses its own and ignores the argument.
template <class P>
struct PointAccess;

template <class T>
struct PointAccess<Tensa::Vector2<T>> {
    static double Z(const Tensa::Vector2<T>&, double z) { return z; }
};

template <class T>
struct PointAccess<Tensa::Vector3<T>> {
    static double Z(const Tensa::Vector3<T>& p, double) { return p.z; }
};

// The stride is in bytes, not elements, so points can sit inside larger records. With a stride of
// 32, point 3 is read 96 bytes after pts.
template <class P>
const P& At(const P* pts, size_t i, size_t stride)
{
    return *reinterpret_cast<const P*>(reinterpret_cast<const char*>(pts) + i * stride);
}

// The clip edges as lines a x + b y + c = 0, lowest bit first.
void EdgeLine(int bit, const fRect& clip, float line[3])
{
    // The case numbers must agree with the outcode bits, because the clippers use 1 << bit as the
    // flag for the same edge. Each line has a unit normal along an axis, so putting a point into
    // it gives the signed distance from the edge: x = 7 against left = 10 gives -3.
    switch (bit) {
    case 0:
        line[0] = 1;
        line[1] = 0;
        line[2] = -clip.left;
        break;
    case 1:
        line[0] = 1;
        line[1] = 0;
        line[2] = -clip.right;
        break;
    case 2:
        line[0] = 0;
        line[1] = 1;
        line[2] = -clip.top;
        break;
    default:
        line[0] = 0;
        line[1] = 1;
        line[2] = -clip.bottom;
        break;
    }
}

// The comparisons are strict, so a point exactly on an edge counts as inside. Points that the
// clippers move onto an edge depend on this to lose that edge's bit.
int32_t OutcodeXY(float x, float y, const fRect& clip)
{
    int32_t code = 0;
    if (x < clip.left) code |= DrawContext::ClipLeft;
    if (x > clip.right) code |= DrawContext::ClipRight;
    if (y < clip.top) code |= DrawContext::ClipTop;
    if (y > clip.bottom) code |= DrawContext::ClipBottom;
    return code;
}

// These overloads let MapSingle choose the output form by type. The POINT form rounds with
// RoundToDevice, as MapToPoints does, so single and batch mapping round alike.
void StoreMapped(const ClipVert& v, POINT& out)
{
    out.x = RoundToDevice(v.x);
    out.y = RoundToDevice(v.y);
}
void StoreMapped(const ClipVert& v, Tensa::Vector2f& out)
{
    out.Set(v.x, v.y);
}
void StoreMapped(const ClipVert& v, Tensa::Vector3f& out)
{
    out.Set(v.x, v.y, v.z);
}

} // namespace

// Multiplies each point as a row vector, with the translation in the fourth matrix row, computing
// in double and narrowing to float only when storing. Writes count entries to out, which the
// caller must have sized, and touches no vertex state of the context.
template <class P>
uint32_t DrawContext::TransformPoints(size_t count, const P* pts, double z, size_t stride, ClipVert* out, bool depth)
{
    const D3DXMATRIX& m = GetModelToWindowMatrix();
    const fRect& clip = m_rcClipF;
    uint32_t all = 0;
    // Starts with all six bits set so that the AND below can only remove them. With count 0
    // nothing is removed and the result is 0x3f00, which callers read as everything outside.
    uint32_t common = 0x3f;
    for (size_t i = 0; i < count; ++i) {
        const P& p = At(pts, i, stride);
        const double px = p.x, py = p.y, pz = PointAccess<P>::Z(p, z);
        ClipVert& v = out[i];
        v.x = static_cast<float>(px * m._11 + py * m._21 + pz * m._31 + m._41);
        v.y = static_cast<float>(px * m._12 + py * m._22 + pz * m._32 + m._42);
        int32_t code;
        // In the orthographic case w is fixed at 1 and no near or far bit is ever set. The z
        // product is worked out only when depth is asked for; otherwise z is stored as 0.
        if (m_bOrtho) {
            v.z = depth ? static_cast<float>(px * m._13 + py * m._23 + pz * m._33 + m._43) : 0.0f;
            v.w = 1.0f;
            code = OutcodeXY(v.x, v.y, clip);
        } else {
            v.z = static_cast<float>(px * m._13 + py * m._23 + pz * m._33 + m._43);
            v.w = static_cast<float>(px * m._14 + py * m._24 + pz * m._34 + m._44);
            code = 0;
            // The limits are multiplied by w instead of dividing x and y by it. With w = 2 and
            // left = 10, x = 15 is below 20 and gets the bit, just as 15 / 2 = 7.5 is below 10.
            // The stored x and y stay undivided.
            if (v.x < v.w * clip.left) code |= ClipLeft;
            if (v.x > v.w * clip.right) code |= ClipRight;
            if (v.y < v.w * clip.top) code |= ClipTop;
            if (v.y > v.w * clip.bottom) code |= ClipBottom;
            // The depth range is 0 to w, both ends included. These bits need z, so this branch
            // computes it whatever the depth argument says.
            if (v.z < 0) code |= ClipNear;
            if (v.z > v.w) code |= ClipFar;
        }
        v.outcode = code;
        all |= static_cast<uint32_t>(code);
        common &= static_cast<uint32_t>(code);
    }
    // The low byte holds the bits set in at least one point, the next byte those shared by all.
    // Codes 1 and 5 give 5 | (1 << 8) = 0x105. A low byte of 0 means every point is inside; a
    // nonzero high byte means all points lie beyond one common edge.
    return all | (common << 8);
}

// The ClipArray family writes to the caller's array and leaves m_pVertexBuffer and m_nVertexCount
// alone, so vertices from an earlier Process call stay usable.
uint32_t DrawContext::ClipArray(size_t n, const Tensa::Vector2f* p, float z, size_t s, ClipVert* o)
{
    return TransformPoints(n, p, z, s, o, false);
}
uint32_t DrawContext::ClipArray(size_t n, const Tensa::Vector2d* p, double z, size_t s, ClipVert* o)
{
    return TransformPoints(n, p, z, s, o, false);
}
uint32_t DrawContext::ClipArray(size_t n, const Tensa::Vector3f* p, size_t s, ClipVert* o)
{
    return TransformPoints(n, p, 0.0, s, o, false);
}
uint32_t DrawContext::ClipArray(size_t n, const Tensa::Vector3d* p, size_t s, ClipVert* o)
{
    return TransformPoints(n, p, 0.0, s, o, false);
}
// Differs from ClipArray only under an orthographic projection, where z is then computed instead
// of being set to 0.
uint32_t DrawContext::ClipArrayWithDepth(size_t n, const Tensa::Vector2f* p, float z, size_t s, ClipVert* o)
{
    return TransformPoints(n, p, z, s, o, true);
}
uint32_t DrawContext::ClipArrayWithDepth(size_t n, const Tensa::Vector2d* p, double z, size_t s, ClipVert* o)
{
    return TransformPoints(n, p, z, s, o, true);
}
uint32_t DrawContext::ClipArrayWithDepth(size_t n, const Tensa::Vector3f* p, size_t s, ClipVert* o)
{
    return TransformPoints(n, p, 0.0, s, o, true);
}
uint32_t DrawContext::ClipArrayWithDepth(size_t n, const Tensa::Vector3d* p, size_t s, ClipVert* o)
{
    return TransformPoints(n, p, 0.0, s, o, true);
}

// Growing replaces the buffer without copying, so old vertices are lost and pointers taken from it
// earlier dangle. Fetch m_pVertexBuffer.get() only after this call.
bool DrawContext::EnsureVertexBuffer(size_t n)
{
    if (m_nVertexCapacity < n) {
        // Adding the old capacity to the request leaves headroom, so slowly rising counts do not
        // reallocate each time: capacity 100 with a request for 120 becomes 220.
        const size_t capacity = m_nVertexCapacity + n;
        m_pVertexBuffer = std::make_unique<ClipVert[]>(capacity);
        m_nVertexCapacity = capacity;
    }
    return true;
}

// Records count as well as the vertices, because ClipIndexedLinesCV later reads both. The returned
// value has the two-byte layout of TransformPoints.
template <class P>
uint32_t DrawContext::Process(size_t count, const P* pts, double z, size_t stride, bool depth)
{
    EnsureVertexBuffer(count);
    m_nVertexCount = count;
    return TransformPoints(count, pts, z, stride, m_pVertexBuffer.get(), depth);
}

// Other files of the context call it too; an optimised build inlines it here
// and would leave them nothing to link to.
template uint32_t DrawContext::Process(size_t, const Tensa::Vector2f*, double, size_t, bool);
template uint32_t DrawContext::Process(size_t, const Tensa::Vector2d*, double, size_t, bool);
template uint32_t DrawContext::Process(size_t, const Tensa::Vector3f*, double, size_t, bool);
template uint32_t DrawContext::Process(size_t, const Tensa::Vector3d*, double, size_t, bool);

uint32_t DrawContext::ProcessVertices(size_t n, const Tensa::Vector2f* p, float z, size_t s)
{
    return Process(n, p, z, s, false);
}
uint32_t DrawContext::ProcessVertices(size_t n, const Tensa::Vector2d* p, double z, size_t s)
{
    return Process(n, p, z, s, false);
}
uint32_t DrawContext::ProcessVertices(size_t n, const Tensa::Vector3f* p, size_t s)
{
    return Process(n, p, 0.0, s, false);
}
uint32_t DrawContext::ProcessVertices(size_t n, const Tensa::Vector3d* p, size_t s)
{
    return Process(n, p, 0.0, s, false);
}
uint32_t DrawContext::ProcessVerticesWithDepth(size_t n, const Tensa::Vector2f* p, float z, size_t s)
{
    return Process(n, p, z, s, true);
}
uint32_t DrawContext::ProcessVerticesWithDepth(size_t n, const Tensa::Vector2d* p, double z, size_t s)
{
    return Process(n, p, z, s, true);
}
uint32_t DrawContext::ProcessVerticesWithDepth(size_t n, const Tensa::Vector3f* p, size_t s)
{
    return Process(n, p, 0.0, s, true);
}
uint32_t DrawContext::ProcessVerticesWithDepth(size_t n, const Tensa::Vector3d* p, size_t s)
{
    return Process(n, p, 0.0, s, true);
}

// Returns false without writing to out when all points share an outside edge, and also when count
// is 0. True does not mean that every point is inside, since outside ones are marked one by one.
template <class P>
bool DrawContext::MapToPoints(size_t count, const P* pts, double z, size_t stride, POINT* out, size_t outStride)
{
    const uint32_t code = Process(count, pts, z, stride, false);
    if (code & 0xff00) return false;
    const ClipVert* v = m_pVertexBuffer.get();
    for (size_t i = 0; i < count; ++i) {
        POINT& o = *reinterpret_cast<POINT*>(reinterpret_cast<char*>(out) + i * outStride);
        // Both coordinates get the marker, so a caller can recognise an outside point without
        // seeing its outcode.
        if (v[i].outcode) {
            o.x = o.y = OutsidePoint;
        } else {
            o.x = RoundToDevice(v[i].x);
            o.y = RoundToDevice(v[i].y);
        }
    }
    return true;
}

// Unlike MapToPoints it writes the transformed coordinates of outside points too, with no marker.
// On a false return nothing is written.
template <class P>
bool DrawContext::MapToVectors(size_t count, const P* pts, double z, size_t stride, Tensa::Vector2f* out,
                               size_t outStride, bool depth, Tensa::Vector3f* out3)
{
    const uint32_t code = Process(count, pts, z, stride, depth);
    if (code & 0xff00) return false;
    const ClipVert* v = m_pVertexBuffer.get();
    for (size_t i = 0; i < count; ++i) {
        // Only the output pointer selected by depth is used, so callers pass nullptr for the other
        // one. outStride must fit the selected type.
        if (depth) {
            auto& o = *reinterpret_cast<Tensa::Vector3f*>(reinterpret_cast<char*>(out3) + i * outStride);
            o.Set(v[i].x, v[i].y, v[i].z);
        } else {
            auto& o = *reinterpret_cast<Tensa::Vector2f*>(reinterpret_cast<char*>(out) + i * outStride);
            o.Set(v[i].x, v[i].y);
        }
    }
    return true;
}

// Works on a local vertex, so mapping one point does not disturb the shared buffer. The output is
// written even when the point is outside; the return value is what tells the two cases apart.
template <class P, class O>
bool DrawContext::MapSingle(const P& p, O& out, bool depth)
{
    ClipVert v;
    // The z argument of 0 matters only for 2D points, which are therefore mapped in the plane z =
    // 0. With a single point the stride is never applied.
    TransformPoints(1, &p, 0.0, sizeof(p), &v, depth);
    StoreMapped(v, out);
    return v.outcode == 0;
}

bool DrawContext::MapPoint(const Tensa::Vector2f& p, POINT& out)
{
    return MapSingle(p, out, false);
}
bool DrawContext::MapPoint(const Tensa::Vector2d& p, POINT& out)
{
    return MapSingle(p, out, false);
}
bool DrawContext::MapPoint(const Tensa::Vector3f& p, POINT& out)
{
    return MapSingle(p, out, false);
}
bool DrawContext::MapPoint(const Tensa::Vector3d& p, POINT& out)
{
    return MapSingle(p, out, false);
}
bool DrawContext::MapPoint(const Tensa::Vector2f& p, Tensa::Vector2f& out)
{
    return MapSingle(p, out, false);
}
bool DrawContext::MapPoint(const Tensa::Vector2d& p, Tensa::Vector2f& out)
{
    return MapSingle(p, out, false);
}
bool DrawContext::MapPoint(const Tensa::Vector3f& p, Tensa::Vector2f& out)
{
    return MapSingle(p, out, false);
}
bool DrawContext::MapPoint(const Tensa::Vector3d& p, Tensa::Vector2f& out)
{
    return MapSingle(p, out, false);
}

bool DrawContext::MapPoints(size_t n, const Tensa::Vector2f* p, float z, size_t s, POINT* o, size_t os)
{
    return MapToPoints(n, p, z, s, o, os);
}
bool DrawContext::MapPoints(size_t n, const Tensa::Vector2d* p, double z, size_t s, POINT* o, size_t os)
{
    return MapToPoints(n, p, z, s, o, os);
}
bool DrawContext::MapPoints(size_t n, const Tensa::Vector3f* p, size_t s, POINT* o, size_t os)
{
    return MapToPoints(n, p, 0.0, s, o, os);
}
bool DrawContext::MapPoints(size_t n, const Tensa::Vector3d* p, size_t s, POINT* o, size_t os)
{
    return MapToPoints(n, p, 0.0, s, o, os);
}
bool DrawContext::MapPoints(size_t n, const Tensa::Vector2f* p, float z, size_t s, Tensa::Vector2f* o, size_t os)
{
    return MapToVectors(n, p, z, s, o, os, false, nullptr);
}
bool DrawContext::MapPoints(size_t n, const Tensa::Vector2d* p, double z, size_t s, Tensa::Vector2f* o, size_t os)
{
    return MapToVectors(n, p, z, s, o, os, false, nullptr);
}
bool DrawContext::MapPoints(size_t n, const Tensa::Vector3f* p, size_t s, Tensa::Vector2f* o, size_t os)
{
    return MapToVectors(n, p, 0.0, s, o, os, false, nullptr);
}
bool DrawContext::MapPoints(size_t n, const Tensa::Vector3d* p, size_t s, Tensa::Vector2f* o, size_t os)
{
    return MapToVectors(n, p, 0.0, s, o, os, false, nullptr);
}
bool DrawContext::MapPointWithDepth(const Tensa::Vector2f& p, Tensa::Vector3f& out)
{
    return MapSingle(p, out, true);
}
bool DrawContext::MapPointWithDepth(const Tensa::Vector2d& p, Tensa::Vector3f& out)
{
    return MapSingle(p, out, true);
}
bool DrawContext::MapPointWithDepth(const Tensa::Vector3f& p, Tensa::Vector3f& out)
{
    return MapSingle(p, out, true);
}
bool DrawContext::MapPointWithDepth(const Tensa::Vector3d& p, Tensa::Vector3f& out)
{
    return MapSingle(p, out, true);
}
bool DrawContext::MapPointsWithDepth(size_t n, const Tensa::Vector2f* p, float z, size_t s, Tensa::Vector3f* o,
                                     size_t os)
{
    return MapToVectors(n, p, z, s, nullptr, os, true, o);
}
bool DrawContext::MapPointsWithDepth(size_t n, const Tensa::Vector2d* p, double z, size_t s, Tensa::Vector3f* o,
                                     size_t os)
{
    return MapToVectors(n, p, z, s, nullptr, os, true, o);
}
bool DrawContext::MapPointsWithDepth(size_t n, const Tensa::Vector3f* p, size_t s, Tensa::Vector3f* o, size_t os)
{
    return MapToVectors(n, p, 0.0, s, nullptr, os, true, o);
}
bool DrawContext::MapPointsWithDepth(size_t n, const Tensa::Vector3d* p, size_t s, Tensa::Vector3f* o, size_t os)
{
    return MapToVectors(n, p, 0.0, s, nullptr, os, true, o);
}

// Moves to along the segment until it meets the line and leaves from as it is. The two points must
// lie at different signed distances, or the division below has a zero denominator; the clippers
// call it only for ends whose bits for this edge differ.
void DrawContext::IntersectEdgeCV(const float line[3], const ClipVert& from, ClipVert& to) const
{
    const float d0 = line[0] * from.x + line[1] * from.y + line[2];
    const float d1 = line[0] * to.x + line[1] * to.y + line[2];
    // t is the fraction of the way from from to to. With left = 10, from.x = 30 and to.x = 0, d0
    // is 20 and d1 is -10, so t = 20 / 30 and x becomes 30 - 20 = 10.
    const double t = static_cast<double>(d0) / (static_cast<double>(d0) - d1);
    const float x = static_cast<float>(from.x + t * (static_cast<double>(to.x) - from.x));
    const float y = static_cast<float>(from.y + t * (static_cast<double>(to.y) - from.y));
    to.x = x;
    to.y = y;
    // The code must be renewed because the moved point may still lie beyond another edge, which
    // later passes check. Only the four rectangle bits are recomputed, and z and w keep the values
    // to had before.
    to.outcode = OutcodeXY(x, y, m_rcClipF);
}

// Cuts the segment at one edge after another, changing a and b in place, so callers hand in
// copies. The mask should be the OR of both outcodes; edges missing from it are skipped. Near and
// far bits are not handled here.
bool DrawContext::ClipSegmentCV(uint32_t mask, ClipVert& a, ClipVert& b) const
{
    for (int bit = 0; bit < 4; ++bit) {
        const int32_t flag = 1 << bit;
        if (!(mask & flag)) continue;
        // This can become true only after an earlier cut. In a clip of 0 to 100, the segment (-60,
        // 40) to (40, -60) shares no bit at first, but the left edge moves the first end to (0,
        // -20). Both ends are then above the top, so the segment passes the corner outside.
        if ((a.outcode & flag) && (b.outcode & flag)) return false;
        float line[3];
        EdgeLine(bit, m_rcClipF, line);
        // The end beyond the edge moves onto it.
        if (a.outcode & flag)
            IntersectEdgeCV(line, b, a);
        else if (b.outcode & flag)
            IntersectEdgeCV(line, a, b);
    }
    return true;
}

// Clips the closed polygon against one edge at a time, each pass reading the output of the one
// before. Returns the number of vertices left, or 0 when fewer than three remain after a pass. A
// mask with none of the four edge bits returns the input count unchanged.
size_t DrawContext::ClipPolygonCV(uint32_t mask, size_t count, const ClipVert* vertices, const ClipVert** result) const
{
    std::vector<ClipVert>& in = m_polygonWork[0];
    std::vector<ClipVert>& out = m_polygonWork[1];
    // Copying keeps the source, often m_pVertexBuffer, intact. The source must not lie in
    // m_polygonWork itself, so the result of one call cannot be passed straight into the next.
    in.assign(vertices, vertices + count);
    for (int bit = 0; bit < 4; ++bit) {
        const int32_t flag = 1 << bit;
        if (!(mask & flag)) continue;
        float line[3];
        EdgeLine(bit, m_rcClipF, line);
        out.clear();
        const size_t n = in.size();
        for (size_t i = 0; i < n; ++i) {
            // Vertex 0 is paired with the last one, which closes the polygon without a repeated
            // end point.
            const ClipVert& prev = in[i == 0 ? n - 1 : i - 1];
            const ClipVert& cur = in[i];
            // The XOR is set when the edge from prev to cur crosses the line. The crossing is
            // added before cur, which keeps the vertex order. A triangle with one vertex outside
            // thus gains two crossings, loses that vertex and comes out with four.
            if ((prev.outcode ^ cur.outcode) & flag) {
                ClipVert v = prev;
                IntersectEdgeCV(line, cur, v);
                out.push_back(v);
            }
            if (!(cur.outcode & flag)) out.push_back(cur);
        }
        if (out.size() < 3) return 0;
        // in keeps referring to m_polygonWork[0], so after the swap it holds the newest polygon
        // and out supplies storage for the next pass.
        in.swap(out);
    }
    // The pointer leads into the scratch vector and is valid only until the next ClipPolygonCV
    // call on this context. It is not set when the function returns 0.
    if (result) *result = in.data();
    return in.size();
}

// Gives the index of the first point with outcode 0, or -1 when there is none. It transforms the
// whole array before searching, so the shared buffer holds every point afterwards.
template <class P>
int DrawContext::FirstInside(size_t count, const P* pts, double z, size_t stride)
{
    if (count == 0) return -1;
    Process(count, pts, z, stride, false);
    for (size_t i = 0; i < count; ++i)
        if (m_pVertexBuffer[i].outcode == 0) return static_cast<int>(i);
    return -1;
}

int DrawContext::ClipPoints(size_t n, const Tensa::Vector2f* p, float z, size_t s)
{
    return FirstInside(n, p, z, s);
}
int DrawContext::ClipPoints(size_t n, const Tensa::Vector2d* p, double z, size_t s)
{
    return FirstInside(n, p, z, s);
}
int DrawContext::ClipPoints(size_t n, const Tensa::Vector3f* p, size_t s)
{
    return FirstInside(n, p, 0.0, s);
}
int DrawContext::ClipPoints(size_t n, const Tensa::Vector3d* p, size_t s)
{
    return FirstInside(n, p, 0.0, s);
}

// strip: a polyline of count points; otherwise count separate pairs.
template <class P>
bool DrawContext::SegmentTest(size_t count, const P* pts, double z, size_t stride, bool strip)
{
    const size_t points = strip ? count : 2 * count;
    // A polyline of 5 points has 4 segments, and one of 0 or 1 points has none; the test for count
    // >= 2 keeps the unsigned subtraction from wrapping.
    const size_t segments = strip ? (count >= 2 ? count - 1 : 0) : count;
    if (segments == 0) return false;
    const uint32_t code = Process(points, pts, z, stride, false);
    // With no bit set every point is inside, so at least one segment is visible. The next test is
    // the opposite: one edge has all points beyond it, so no segment can reach the rectangle.
    if ((code & 0x3f) == 0) return true;
    if (code & 0xff00) return false;
    const ClipVert* v = m_pVertexBuffer.get();
    for (size_t s = 0; s < segments; ++s) {
        // Copies are needed because clipping moves the ends. In a strip the second point is also
        // the first of the next segment and must still have its original position.
        ClipVert a = strip ? v[s] : v[2 * s];
        ClipVert b = strip ? v[s + 1] : v[2 * s + 1];
        if ((a.outcode | b.outcode) == 0) return true;
        // Two ends beyond the same edge cannot have the rectangle between them, so clipping is
        // needed only when their codes share no bit.
        if (a.outcode & b.outcode) continue;
        if (ClipSegmentCV(static_cast<uint32_t>(a.outcode | b.outcode), a, b)) return true;
    }
    return false;
}

bool DrawContext::ClipLine(const Tensa::Vector2f& a, const Tensa::Vector2f& b, float z)
{
    const Tensa::Vector2f pts[2] = {a, b};
    return SegmentTest(1, pts, z, sizeof(a), false);
}
bool DrawContext::ClipLine(const Tensa::Vector2d& a, const Tensa::Vector2d& b, double z)
{
    const Tensa::Vector2d pts[2] = {a, b};
    return SegmentTest(1, pts, z, sizeof(a), false);
}
bool DrawContext::ClipLine(const Tensa::Vector3f& a, const Tensa::Vector3f& b)
{
    const Tensa::Vector3f pts[2] = {a, b};
    return SegmentTest(1, pts, 0.0, sizeof(a), false);
}
bool DrawContext::ClipLine(const Tensa::Vector3d& a, const Tensa::Vector3d& b)
{
    const Tensa::Vector3d pts[2] = {a, b};
    return SegmentTest(1, pts, 0.0, sizeof(a), false);
}

// n counts segments, so p must supply 2 * n points; ClipPolyline takes the number of points
// instead.
bool DrawContext::ClipLines(size_t n, const Tensa::Vector2f* p, float z, size_t s)
{
    return SegmentTest(n, p, z, s, false);
}
bool DrawContext::ClipLines(size_t n, const Tensa::Vector2d* p, double z, size_t s)
{
    return SegmentTest(n, p, z, s, false);
}
bool DrawContext::ClipLines(size_t n, const Tensa::Vector3f* p, size_t s)
{
    return SegmentTest(n, p, 0.0, s, false);
}
bool DrawContext::ClipLines(size_t n, const Tensa::Vector3d* p, size_t s)
{
    return SegmentTest(n, p, 0.0, s, false);
}
bool DrawContext::ClipPolyline(size_t n, const Tensa::Vector2f* p, float z, size_t s)
{
    return SegmentTest(n, p, z, s, true);
}
bool DrawContext::ClipPolyline(size_t n, const Tensa::Vector2d* p, double z, size_t s)
{
    return SegmentTest(n, p, z, s, true);
}
bool DrawContext::ClipPolyline(size_t n, const Tensa::Vector3f* p, size_t s)
{
    return SegmentTest(n, p, 0.0, s, true);
}
bool DrawContext::ClipPolyline(size_t n, const Tensa::Vector3d* p, size_t s)
{
    return SegmentTest(n, p, 0.0, s, true);
}

// strip: count triangles from count + 2 points; otherwise from 3 x count.
template <class P>
bool DrawContext::TriangleTest(size_t count, const P* pts, double z, size_t stride, bool strip)
{
    if (count == 0) return false;
    // Four triangles need 6 points as a strip and 12 as a list. count must be nonzero here, or a
    // strip would still read two points.
    const size_t points = strip ? count + 2 : 3 * count;
    const uint32_t code = Process(points, pts, z, stride, false);
    if ((code & 0x3f) == 0) return true;
    if (code & 0xff00) return false;
    const ClipVert* v = m_pVertexBuffer.get();
    for (size_t t = 0; t < count; ++t) {
        // Neighbouring strip triangles share two vertices, so the start advances by one, against
        // three for a list. The alternating winding of a strip does not matter, since clipping
        // ignores orientation.
        const ClipVert* tri = strip ? v + t : v + 3 * t;
        const int32_t any = tri[0].outcode | tri[1].outcode | tri[2].outcode;
        if (any == 0) return true;
        if (tri[0].outcode & tri[1].outcode & tri[2].outcode) continue;
        // Needed even when all three vertices are outside. With a clip of 0 to 100, the triangle
        // (-200, -200), (600, -200), (-200, 600) has no inside vertex and no shared bit, yet it
        // covers the rectangle and clips to its four corners.
        if (ClipPolygonCV(static_cast<uint32_t>(any), 3, tri, nullptr) >= 3) return true;
    }
    return false;
}

bool DrawContext::ClipTriangles(size_t n, const Tensa::Vector2f* p, float z, size_t s)
{
    return TriangleTest(n, p, z, s, false);
}
bool DrawContext::ClipTriangles(size_t n, const Tensa::Vector2d* p, double z, size_t s)
{
    return TriangleTest(n, p, z, s, false);
}
bool DrawContext::ClipTriangles(size_t n, const Tensa::Vector3f* p, size_t s)
{
    return TriangleTest(n, p, 0.0, s, false);
}
bool DrawContext::ClipTriangles(size_t n, const Tensa::Vector3d* p, size_t s)
{
    return TriangleTest(n, p, 0.0, s, false);
}
bool DrawContext::ClipTriangleStrip(size_t n, const Tensa::Vector2f* p, float z, size_t s)
{
    return TriangleTest(n, p, z, s, true);
}
bool DrawContext::ClipTriangleStrip(size_t n, const Tensa::Vector2d* p, double z, size_t s)
{
    return TriangleTest(n, p, z, s, true);
}
bool DrawContext::ClipTriangleStrip(size_t n, const Tensa::Vector3f* p, size_t s)
{
    return TriangleTest(n, p, 0.0, s, true);
}
bool DrawContext::ClipTriangleStrip(size_t n, const Tensa::Vector3d* p, size_t s)
{
    return TriangleTest(n, p, 0.0, s, true);
}

// Every vertex takes part: a cap on the count would cull or miss large
// polygons whose later vertices reach the rectangle.
template <class P>
bool DrawContext::PolygonTest(size_t count, const P* pts, double z, size_t stride)
{
    if (count < 3) return false;
    const uint32_t code = Process(count, pts, z, stride, false);
    if ((code & 0x3f) == 0) return true;
    if (code & 0xff00) return false;
    // The union of all codes limits the work to edges that some vertex actually crosses. The
    // buffer itself is not changed, as the clipper works on a copy.
    return ClipPolygonCV(code & 0x3f, count, m_pVertexBuffer.get(), nullptr) >= 3;
}

bool DrawContext::ClipPolygon(size_t n, const Tensa::Vector2f* p, float z, size_t s)
{
    return PolygonTest(n, p, z, s);
}
bool DrawContext::ClipPolygon(size_t n, const Tensa::Vector2d* p, double z, size_t s)
{
    return PolygonTest(n, p, z, s);
}
bool DrawContext::ClipPolygon(size_t n, const Tensa::Vector3f* p, size_t s)
{
    return PolygonTest(n, p, 0.0, s);
}
bool DrawContext::ClipPolygon(size_t n, const Tensa::Vector3d* p, size_t s)
{
    return PolygonTest(n, p, 0.0, s);
}

// Tests index pairs against vertices already in m_pVertexBuffer, so Process must have run first,
// and vertexCount may not exceed what it stored. count is the number of pairs, so 2 * count
// indices are read.
bool DrawContext::SegmentsCV(size_t vertexCount, const short* indices, size_t count)
{
    const ClipVert* v = m_pVertexBuffer.get();
    for (size_t s = 0; s < count; ++s) {
        const int ia = indices[2 * s];
        const int ib = indices[2 * s + 1];
        // Indices are signed, so negatives are caught before the cast to size_t would turn them
        // into huge values. A pair with a bad index is skipped and the remaining pairs are still
        // tested.
        if (ia < 0 || ib < 0 || static_cast<size_t>(ia) >= vertexCount || static_cast<size_t>(ib) >= vertexCount)
            continue;
        ClipVert a = v[ia];
        ClipVert b = v[ib];
        if ((a.outcode | b.outcode) == 0) return true;
        if (a.outcode & b.outcode) continue;
        if (ClipSegmentCV(static_cast<uint32_t>(a.outcode | b.outcode), a, b)) return true;
    }
    return false;
}

// Reuses the vertices and count of the last Process call, which lets several index lists be tested
// after one transform. Any mapping or test that runs Process in between replaces that vertex set.
bool DrawContext::ClipIndexedLinesCV(size_t count, const short* indices)
{
    if (!indices) return false;
    return SegmentsCV(m_nVertexCount, indices, count);
}

// The vertices must be tightly packed, because the stride is fixed to the size of one vector. On
// success or failure after the transform, they remain available to ClipIndexedLinesCV.
bool DrawContext::ClipIndexedLines(size_t count, const short* indices, size_t vertexCount,
                                   const Tensa::Vector3f* vertices)
{
    if (count == 0 || vertexCount == 0 || !indices) return false;
    const uint32_t code = Process(vertexCount, vertices, 0.0, sizeof(Tensa::Vector3f), false);
    if (code & 0xff00) return false;
    return SegmentsCV(vertexCount, indices, count);
}

bool DrawContext::ClipIndexedLines(size_t count, const short* indices, size_t vertexCount,
                                   const Tensa::Vector2f* vertices, float z)
{
    if (count == 0 || vertexCount == 0 || !indices) return false;
    const uint32_t code = Process(vertexCount, vertices, z, sizeof(Tensa::Vector2f), false);
    if (code & 0xff00) return false;
    return SegmentsCV(vertexCount, indices, count);
}

uint32_t DrawContext::ClipBoundingBox(const Tensa::AxisAlignedBox2f& box)
{
    if (box.minimum.x > box.maximum.x) return ClipAllOutside;
    Tensa::Vector2f c[4];
    box.GetCorners(c);
    return Process(4, c, 0.0, sizeof(c[0]), false);
}
uint32_t DrawContext::ClipBoundingBox(const Tensa::AxisAlignedBox2d& box)
{
    if (box.minimum.x > box.maximum.x) return ClipAllOutside;
    Tensa::Vector2d c[4];
    box.GetCorners(c);
    return Process(4, c, 0.0, sizeof(c[0]), false);
}
uint32_t DrawContext::ClipBoundingBox(const Tensa::AxisAlignedBox3f& box)
{
    if (box.IsEmpty()) return ClipAllOutside;
    // Without perspective the corner positions are plain sums of per-axis products, so the faster
    // path applies. Both paths leave eight vertices in the shared buffer and return the same code
    // layout.
    if (m_bOrtho) return OrthoBoxCodes(box);
    Tensa::Vector3f c[8];
    box.GetCorners(c);
    return Process(8, c, 0.0, sizeof(c[0]), false);
}
uint32_t DrawContext::ClipBoundingBox(const Tensa::AxisAlignedBox3d& box)
{
    if (box.IsEmpty()) return ClipAllOutside;
    if (m_bOrtho) return OrthoBoxCodes(box);
    Tensa::Vector3d c[8];
    box.GetCorners(c);
    return Process(8, c, 0.0, sizeof(c[0]), false);
}

// The eight corners as the orthographic branch of TransformPoints maps them:
// the corners share their products with the matrix, and the sums keep its
// order, so every vertex and code comes out the same.
template <class T>
uint32_t DrawContext::OrthoBoxCodes(const Tensa::AxisAlignedBox3<T>& box)
{
    const D3DXMATRIX& m = GetModelToWindowMatrix();
    const fRect& clip = m_rcClipF;
    const double px[2] = {box.minimum.x, box.maximum.x};
    const double py[2] = {box.minimum.y, box.maximum.y};
    const double pz[2] = {box.minimum.z, box.maximum.z};
    // Each pair holds the minimum and maximum of one axis times its matrix entry. Twelve products
    // thus replace the 48 that eight separately transformed corners would need for x and y.
    const double x1[2] = {px[0] * m._11, px[1] * m._11}, y1[2] = {px[0] * m._12, px[1] * m._12};
    const double x2[2] = {py[0] * m._21, py[1] * m._21}, y2[2] = {py[0] * m._22, py[1] * m._22};
    const double x3[2] = {pz[0] * m._31, pz[1] * m._31}, y3[2] = {pz[0] * m._32, pz[1] * m._32};
    EnsureVertexBuffer(8);
    m_nVertexCount = 8;
    ClipVert* out = m_pVertexBuffer.get();
    uint32_t all = 0;
    uint32_t common = 0x3f;
    // A flat box's upper corners are its lower ones again.
    const auto same = [](double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); };
    // Comparing bits is stricter than ==, which treats 0.0 and -0.0 as equal. With z from -1 to 1
    // and a matrix entry of 0 the products are -0.0 and 0.0, so the full loop runs.
    const bool flat = same(x3[0], x3[1]) && same(y3[0], y3[1]);
    for (int k = 0; k < 8; ++k) {
        if (flat && k == 4) {
            // Leaving the loop here is fine for the result: the copied corners have the codes
            // already gathered, and repeating them changes neither the OR nor the AND.
            std::copy(out, out + 4, out + 4);
            break;
        }
        // Bits 0, 1 and 2 of k choose the maximum in x, y and z. Corner 5 is maximum x, minimum y,
        // maximum z, and corners 0 to 3 are all at minimum z, which the copy above relies on.
        const int i = k & 1, j = (k >> 1) & 1, l = k >> 2;
        ClipVert& v = out[k];
        v.x = static_cast<float>(x1[i] + x2[j] + x3[l] + m._41);
        v.y = static_cast<float>(y1[i] + y2[j] + y3[l] + m._42);
        v.z = 0.0f;
        v.w = 1.0f;
        const int32_t code = OutcodeXY(v.x, v.y, clip);
        v.outcode = code;
        all |= static_cast<uint32_t>(code);
        common &= static_cast<uint32_t>(code);
    }
    return all | (common << 8);
}

// Enlarges the projection so that the pick rectangle fills the clip rectangle; the ordinary clip
// tests then answer what lies under the pick. Calls must not nest, since a second one would save
// the already narrowed projection over the original.
void DrawContext::BeginSelect(const RECT& pick)
{
    m_bSelectMode = true;
    Mat(SavedProjection) = Mat(Projection);
    const fRect& c = m_rcClipF;
    const float cw = c.right - c.left;
    const float ch = c.bottom - c.top;
    // A pick of zero or negative size is treated as one unit wide or high, which keeps the
    // divisions below from dividing by zero.
    const int32_t pw = std::max(pick.right - pick.left, 1);
    const int32_t ph = std::max(pick.bottom - pick.top, 1);
    const float sx = cw / static_cast<float>(pw);
    // With a clip of 0 to 800 and a pick from 195 to 205, sx is 80 and tx is (800 - 400) / 10 =
    // 40. The pick centre 200 lies at -0.5 in the -1 to 1 range, and -0.5 * 80 + 40 = 0 puts it in
    // the middle.
    const float tx = (c.left + c.right - static_cast<float>(pick.left + pick.right)) / static_cast<float>(pw);
    const float sy = -(ch / static_cast<float>(ph));
    const float ty = (c.top + c.bottom - static_cast<float>(pick.top + pick.bottom)) / static_cast<float>(ph);
    // P x K, K scaling x and y and moving the pick centre to the clip centre.
    D3DXMATRIX& p = Mat(Projection);
    // Column 3 is read but not changed, so w, and with it the _34 and _44 values that decide
    // m_bOrtho, stay as they were. That is why m_bOrtho needs no update here.
    for (int r = 0; r < 4; ++r) {
        p.m[r][0] = p.m[r][0] * sx + p.m[r][3] * tx;
        p.m[r][1] = p.m[r][1] * sy + p.m[r][3] * ty;
    }
    m_nFlags &= ~ProjectionChangeFlags;
}

// Must follow a BeginSelect, because it restores whatever SavedProjection holds. Projection
// changes made during the selection are dropped.
void DrawContext::EndSelect()
{
    m_bSelectMode = false;
    m_nFlags &= ~ProjectionChangeFlags;
    const D3DXMATRIX& p = Mat(Projection) = Mat(SavedProjection);
    // Worked out again from the restored matrix, as the flag may have changed with the projection
    // during the selection. A _34 of 0 and a _44 of 1 mean that depth does not affect w.
    m_bOrtho = p._34 == 0.0f && p._44 == 1.0f;
}

// d is both input and output: it is replaced only by a smaller distance. The caller sets it to a
// limit first and can then chain calls over many shapes to get the nearest. The z of a is ignored.
void GetPointDist(const Tensa::Vector3f& a, const Tensa::Vector2f& p, float& d)
{
    const float dx = p.x - a.x;
    const float dy = p.y - a.y;
    const float dist = std::sqrt(dx * dx + dy * dy);
    if (dist < d) d = dist;
}

void GetLineDist(const Tensa::Vector3f& a, const Tensa::Vector3f& b, const Tensa::Vector2f& p, float& d)
{
    Tensa::Vector2f n(b.y - a.y, a.x - b.x);
    n.Normalize();
    const float dist = std::fabs((p.x - a.x) * n.x + (p.y - a.y) * n.y);
    if (dist < d) d = dist;
}

namespace {

// Lets the templates below pass either vector type to GetLineDist. The added z has no influence
// there, and the 3D overload returns a reference, so nothing is copied.
Tensa::Vector3f Lift(const Tensa::Vector2f& v)
{
    return {v.x, v.y, 0.0f};
}
const Tensa::Vector3f& Lift(const Tensa::Vector3f& v)
{
    return v;
}

// Starts at the second point and looks back, so 0 or 1 points leave d unchanged. The polyline is
// not closed from its last point to its first.
template <class V>
void PolylineDist(size_t count, const V* pts, const Tensa::Vector2f& p, float& d)
{
    for (size_t i = 1; i < count; ++i) GetLineDist(Lift(pts[i - 1]), Lift(pts[i]), p, d);
}

// count is the number of segments, so pts must hold 2 * count points.
template <class V>
void LineListDist(size_t count, const V* pts, const Tensa::Vector2f& p, float& d)
{
    for (size_t i = 0; i < count; ++i) GetLineDist(Lift(pts[2 * i]), Lift(pts[2 * i + 1]), p, d);
}

// Compares squared distances and takes a single root at the end, which gives the same nearest
// point as rooting each one.
template <class V>
void PointListDist(size_t count, const V* pts, const Tensa::Vector2f& p, float& d)
{
    // Without this return an empty list would go on with the start value and could set d to its
    // root, about 1e15, if d was larger.
    if (count == 0) return;
    float best = 1e30f;
    for (size_t i = 0; i < count; ++i) {
        const float dx = p.x - pts[i].x;
        const float dy = p.y - pts[i].y;
        best = std::min(best, dx * dx + dy * dy);
    }
    const float dist = std::sqrt(best);
    if (dist < d) d = dist;
}

} // namespace

void GetPolylineDist(size_t n, const Tensa::Vector2f* pts, const Tensa::Vector2f& p, float& d)
{
    PolylineDist(n, pts, p, d);
}
void GetPolylineDist(size_t n, const Tensa::Vector3f* pts, const Tensa::Vector2f& p, float& d)
{
    PolylineDist(n, pts, p, d);
}
void GetLineListDist(size_t n, const Tensa::Vector2f* pts, const Tensa::Vector2f& p, float& d)
{
    LineListDist(n, pts, p, d);
}
void GetLineListDist(size_t n, const Tensa::Vector3f* pts, const Tensa::Vector2f& p, float& d)
{
    LineListDist(n, pts, p, d);
}
void GetPointListDist(size_t n, const Tensa::Vector2f* pts, const Tensa::Vector2f& p, float& d)
{
    PointListDist(n, pts, p, d);
}
void GetPointListDist(size_t n, const Tensa::Vector3f* pts, const Tensa::Vector2f& p, float& d)
{
    PointListDist(n, pts, p, d);
}

} // namespace Zeichna
