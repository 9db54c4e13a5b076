/*
 * Turns lines, polygons, triangles, markers, grids and text into integer device points and draws
 * them through GDI. Model-space input goes through the model-to-window matrix and is rounded; the
 * variants that take POINT skip that step. Most shapes are batched: BeginLines or BeginFaces
 * first, then GetBufferFor for room, then the points are written, and finally either DropLast
 * takes a rejected entry back or a pending flag marks the batch as having something to draw.
 * Points, grids and text bypass the batches, so they call Flush first to keep the drawing order.
 * Points and indexed shapes read the vertex buffer that a preceding ProcessVertices call has
 * filled.
 */
#include "zeichna/render/DrawContextGDI.h"
#include "zeichna/render/WVT.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zeichna {

namespace {

// Rounds in double, float coordinates too: RoundToDevice(float) would round them in float.
int32_t Round(double v)
{
    return RoundToDevice(v);
}

// The stride is in bytes, so points may sit inside larger records: with a stride of 32, element 2
// is read 64 bytes in. A stride of zero would yield element 0 for each index, which is why callers
// replace it with the size of the point.
template <class P>
const P& At(const P* pts, size_t i, size_t stride)
{
    return *reinterpret_cast<const P*>(reinterpret_cast<const char*>(pts) + i * stride);
}

// Float points are transformed in float arithmetic, double points in double.
template <class P>
struct Coordinates;
// Two-component points have no depth of their own and take the z handed in with the call.
template <>
struct Coordinates<Tensa::Vector2f> {
    using T = float;
    static float Z(const Tensa::Vector2f&, double z) { return static_cast<float>(z); }
};
// Three-component points use their own z and ignore the argument, so the 0.0 their callers pass
// has no effect.
template <>
struct Coordinates<Tensa::Vector3f> {
    using T = float;
    static float Z(const Tensa::Vector3f& p, double) { return p.z; }
};
template <>
struct Coordinates<Tensa::Vector2d> {
    using T = double;
    static double Z(const Tensa::Vector2d&, double z) { return z; }
};
template <>
struct Coordinates<Tensa::Vector3d> {
    using T = double;
    static double Z(const Tensa::Vector3d& p, double) { return p.z; }
};

// The cross product of the cull test from rounded device points, in 32 bits.
bool CulledT(int cull, const POINT& a, const POINT& b, const POINT& c)
{
    // Zero turns culling off; otherwise only the sign of cull matters.
    if (cull == 0) return false;
    const int64_t wide = (static_cast<int64_t>(b.x) - a.x) * (static_cast<int64_t>(c.y) - a.y) -
                         (static_cast<int64_t>(c.x) - a.x) * (static_cast<int64_t>(b.y) - a.y);
    // Only the low 32 bits are kept, so the sign tested below is that of the wrapped value:
    // 3,000,000,000 becomes -1,294,967,296. Testing the wide value instead would change which very
    // large shapes are culled.
    const auto cross = static_cast<int32_t>(static_cast<uint32_t>(wide));
    // Both comparisons are strict, so a cross product of zero, as for three points on a line, is
    // never culled. For (0,0), (10,0), (0,10) it is 100: kept with a positive cull, dropped with a
    // negative one.
    return cull > 0 ? cross < 0 : cross > 0;
}

} // namespace

// Fetches the matrix on each call; loops can fetch it once and use the static overload below.
template <class P>
POINT DrawContextGDI::Window(const P& p, double z) const
{
    return Window(GetModelToWindowMatrix(), p, z);
}

// Multiplies the point as a row vector, with the translation in the fourth row. The fourth column
// is not read and nothing is divided by w, so the result is right only for matrices without
// perspective.
template <class P>
POINT DrawContextGDI::Window(const D3DXMATRIX& m, const P& p, double z)
{
    using T = typename Coordinates<P>::T;
    // Coordinates and matrix elements are all brought to T, so one stray double operand would move
    // the float case to double arithmetic and could change how a point near a half rounds.
    const T x = static_cast<T>(p.x), y = static_cast<T>(p.y), pz = Coordinates<P>::Z(p, z);
    const T wx =
        x * static_cast<T>(m._11) + y * static_cast<T>(m._21) + pz * static_cast<T>(m._31) + static_cast<T>(m._41);
    const T wy =
        x * static_cast<T>(m._12) + y * static_cast<T>(m._22) + pz * static_cast<T>(m._32) + static_cast<T>(m._42);
    return {Round(wx), Round(wy)};
}

// Forgetting the current batch makes the next LineToWindow start an entry of its own instead of
// lengthening the last polyline.
void DrawContextGDI::MoveToWindow(POINT p)
{
    m_ptCurrent = p;
    m_pCurBatch = nullptr;
}

// Joins successive segments into one polyline where it can, and otherwise starts a new two-point
// entry from the old position.
void DrawContextGDI::LineToWindow(POINT p)
{
    const POINT previous = m_ptCurrent;
    m_ptCurrent = p;
    // Compared after rounding, so steps shorter than a pixel that land on the same device point
    // add nothing.
    if (p == previous) return;
    // Lengthening needs a current batch with pending lines and at least one entry, because the
    // last count is the one that grows.
    if (m_bLinesPending && m_pCurBatch && m_pCurBatch->counts.Size() > 0) {
        m_pCurBatch->points.PushBack(p);
        // The count must grow with the point list, or the entries would no longer match their
        // points: a polyline of 2 points becomes one of 3.
        ++m_pCurBatch->counts[m_pCurBatch->counts.Size() - 1];
        return;
    }
    DrawLineT(previous, p);
}

void DrawContextGDI::MoveTo2f(float x, float y)
{
    MoveToWindow(Window(Tensa::Vector2f(x, y), 0.0));
}
void DrawContextGDI::MoveTo3f(float x, float y, float z)
{
    MoveToWindow(Window(Tensa::Vector3f(x, y, z), 0.0));
}
void DrawContextGDI::LineTo2f(float x, float y)
{
    LineToWindow(Window(Tensa::Vector2f(x, y), 0.0));
}
void DrawContextGDI::LineTo3f(float x, float y, float z)
{
    LineToWindow(Window(Tensa::Vector3f(x, y, z), 0.0));
}

void DrawContextGDI::DrawLineT(int x1, int y1, int x2, int y2)
{
    DrawLineT(POINT{x1, y1}, POINT{x2, y2});
}

// Takes device points as they are. Unlike LineImpl it keeps a segment whose ends coincide.
void DrawContextGDI::DrawLineT(POINT a, POINT b)
{
    BeginLines();
    POINT* out = GetBufferFor(2);
    out[0] = a;
    out[1] = b;
    m_bLinesPending = true;
}

void DrawContextGDI::DrawPolylineT(size_t count, const POINT* pts, bool closed)
{
    if (count < 2 || !pts) return;
    BeginLines();
    // A closed polyline repeats its first point at the end: 4 points take up 5 places.
    const auto n = static_cast<uint32_t>(count + (closed ? 1 : 0));
    POINT* out = GetBufferFor(n);
    std::copy(pts, pts + count, out);
    if (closed) out[count] = pts[0];
    m_bLinesPending = true;
}

// No closing point is added, unlike for a closed polyline: the entry holds exactly the points
// given.
void DrawContextGDI::DrawPolygonT(size_t count, const POINT* pts)
{
    if (count < 3 || !pts) return;
    BeginFaces();
    POINT* out = GetBufferFor(static_cast<uint32_t>(count));
    std::copy(pts, pts + count, out);
    m_bFacesPending = true;
}

// Writes the transformed ends straight into the batch and takes them back if they turn out to be
// the same pixel.
template <class P>
void DrawContextGDI::LineImpl(const P& a, const P& b, double z)
{
    BeginLines();
    POINT* out = GetBufferFor(2);
    const D3DXMATRIX& m = GetModelToWindowMatrix();
    out[0] = Window(m, a, z);
    out[1] = Window(m, b, z);
    // Distinct model points can round to one device point, such as x of 10.2 and 10.4 on the same
    // row. The entry is removed, and the pending flag keeps whatever value earlier lines gave it.
    if (out[0] == out[1]) {
        DropLast(1, 2);
        return;
    }
    m_bLinesPending = true;
}

void DrawContextGDI::DrawLine(const Tensa::Vector3d& a, const Tensa::Vector3d& b)
{
    LineImpl(a, b, 0.0);
}
void DrawContextGDI::DrawLine(const Tensa::Vector3f& a, const Tensa::Vector3f& b)
{
    LineImpl(a, b, 0.0);
}
void DrawContextGDI::DrawLine(const Tensa::Vector2d& a, const Tensa::Vector2d& b, double z)
{
    LineImpl(a, b, z);
}
void DrawContextGDI::DrawLine(const Tensa::Vector2f& a, const Tensa::Vector2f& b, float z)
{
    LineImpl(a, b, z);
}

// Shared by all model-space polylines. Culling applies only to closed ones; for an open polyline
// the cull argument is ignored.
template <class P>
void DrawContextGDI::PolylineImpl(size_t count, const P* pts, double z, bool closed, int cull)
{
    if (count < 2 || !pts) return;
    BeginLines();
    const auto n = static_cast<uint32_t>(count + (closed ? 1 : 0));
    POINT* out = GetBufferFor(n);
    const D3DXMATRIX& m = GetModelToWindowMatrix();
    for (size_t i = 0; i < count; ++i) out[i] = Window(m, pts[i], z);
    if (closed) {
        // Copies the point already transformed, so the outline ends on exactly the pixel it began
        // on.
        out[count] = out[0];
        // Only the first three rounded points decide, whatever the length of the outline, so a
        // concave outline is judged by its first corner.
        if (count > 2 && CulledT(cull, out[0], out[1], out[2])) {
            // The size must be n, with the closing point included, to take back exactly what
            // GetBufferFor handed out.
            DropLast(1, n);
            return;
        }
    }
    m_bLinesPending = true;
}

void DrawContextGDI::DrawPolyline(size_t count, const Tensa::Vector3d* pts, bool closed, int cull)
{
    PolylineImpl(count, pts, 0.0, closed, cull);
}
void DrawContextGDI::DrawPolyline(size_t count, const Tensa::Vector3f* pts, bool closed, int cull)
{
    PolylineImpl(count, pts, 0.0, closed, cull);
}
void DrawContextGDI::DrawPolyline(size_t count, const Tensa::Vector2d* pts, double z, bool closed)
{
    PolylineImpl(count, pts, z, closed, 0);
}
void DrawContextGDI::DrawPolyline(size_t count, const Tensa::Vector2f* pts, float z, bool closed)
{
    PolylineImpl(count, pts, z, closed, 0);
}

// Here count is the number of separate segments, not of points: a count of 3 reads 6 points and
// makes 3 entries of 2. Segments that shrink to one pixel are kept.
template <class P>
void DrawContextGDI::LinesImpl(size_t count, const P* pts, double z)
{
    if (count < 1 || !pts) return;
    BeginLines();
    POINT* out = GetBufferFor(static_cast<uint32_t>(count), 2);
    for (size_t i = 0; i < 2 * count; ++i) out[i] = Window(pts[i], z);
    m_bLinesPending = true;
}

void DrawContextGDI::DrawLines(size_t count, const Tensa::Vector3d* pts)
{
    LinesImpl(count, pts, 0.0);
}
void DrawContextGDI::DrawLines(size_t count, const Tensa::Vector3f* pts)
{
    LinesImpl(count, pts, 0.0);
}
void DrawContextGDI::DrawLines(size_t count, const Tensa::Vector2d* pts, double z)
{
    LinesImpl(count, pts, z);
}
void DrawContextGDI::DrawLines(size_t count, const Tensa::Vector2f* pts, float z)
{
    LinesImpl(count, pts, z);
}

// Transforms the points into the batch first, since the cull test needs them rounded, and takes
// the whole entry back if it is culled. As with closed polylines, the first three points decide.
template <class P>
void DrawContextGDI::PolygonImpl(size_t count, const P* pts, double z, int cull)
{
    if (count < 3 || !pts) return;
    BeginFaces();
    POINT* out = GetBufferFor(static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i) out[i] = Window(pts[i], z);
    if (CulledT(cull, out[0], out[1], out[2])) {
        DropLast(1, static_cast<uint32_t>(count));
        return;
    }
    m_bFacesPending = true;
}

void DrawContextGDI::DrawPolygon(size_t count, const Tensa::Vector3d* pts, int cull)
{
    PolygonImpl(count, pts, 0.0, cull);
}
void DrawContextGDI::DrawPolygon(size_t count, const Tensa::Vector3f* pts, int cull)
{
    PolygonImpl(count, pts, 0.0, cull);
}
void DrawContextGDI::DrawPolygon(size_t count, const Tensa::Vector2d* pts, double z)
{
    PolygonImpl(count, pts, z, 0);
}
void DrawContextGDI::DrawPolygon(size_t count, const Tensa::Vector2f* pts, float z)
{
    PolygonImpl(count, pts, z, 0);
}

// Draws lists (mode 0), strips (mode 1) and fans (any other mode). The count is of triangles, so a
// list reads 3 * count points and a strip or fan count + 2.
template <class P>
void DrawContextGDI::TrianglesImpl(size_t count, const P* pts, double z, size_t stride, int cull, int mode)
{
    if (count < 1 || !pts) return;
    if (stride == 0) stride = sizeof(P);
    BeginFaces();
    // If a pen other than m_hNullPen is set and there is a device context, the triangles are drawn
    // at once under m_hNullPen rather than left in the batch, because the swap lasts only for this
    // call.
    const bool swapPen = m_hPen != m_hNullPen && m_hDC;
    gdi::HGDIOBJ previous = nullptr;
    if (swapPen) {
        // Faces queued earlier belong to the old pen, so they must be drawn and cleared before it
        // is swapped out.
        if (m_bFacesPending) {
            DrawPendingFaces();
            ClearBatches();
        }
        previous = m_hDC->SelectObject(m_hNullPen);
    }
    bool added = false;
    for (size_t k = 0; k < count; ++k) {
        size_t i0, i1, i2;
        if (mode == 0) {
            // Triangle 1 of a list uses points 3, 4 and 5.
            i0 = 3 * k, i1 = 3 * k + 1, i2 = 3 * k + 2;
        } else if (mode == 1) {
            i0 = k, i1 = k + 1, i2 = k + 2;
            // Each strip triangle turns the opposite way to the one before. Swapping the outer
            // indices of odd ones, so that triangle 1 is 3, 2, 1 and not 1, 2, 3, gives them all
            // the same sense for the cull test.
            if (k & 1) std::swap(i0, i2);
        } else {
            // All fan triangles share point 0: triangle 1 is 0, 2, 3.
            i0 = 0, i1 = k + 1, i2 = k + 2;
        }
        POINT* out = GetBufferFor(3);
        out[0] = Window(At(pts, i0, stride), z);
        out[1] = Window(At(pts, i1, stride), z);
        out[2] = Window(At(pts, i2, stride), z);
        if (CulledT(cull, out[0], out[1], out[2])) {
            // Takes back just this triangle; those already accepted stay in the batch.
            DropLast(1, 3);
            continue;
        }
        added = true;
    }
    // The flag is only ever raised here. Clearing it when nothing was added would lose faces
    // queued by earlier calls.
    if (added) m_bFacesPending = true;
    if (swapPen) {
        // The faces must be drawn before the old pen returns, and the batch is emptied even if all
        // triangles were culled, so nothing is drawn again later.
        if (m_bFacesPending) DrawPendingFaces();
        ClearBatches();
        // A null result means the earlier selection failed, and then there is no pen to put back.
        if (previous) m_hDC->SelectObject(previous);
    }
}

// The unnamed vector array and its stride are accepted but not used; the same holds for the strip
// and fan overloads that take them.
void DrawContextGDI::DrawTriangles(size_t count, const Tensa::Vector3d* pts, size_t stride, const Tensa::Vector3d*,
                                   size_t, int cull)
{
    TrianglesImpl(count, pts, 0.0, stride, cull, 0);
}
void DrawContextGDI::DrawTriangles(size_t count, const Tensa::Vector3f* pts, size_t stride, const Tensa::Vector3f*,
                                   size_t, int cull)
{
    TrianglesImpl(count, pts, 0.0, stride, cull, 0);
}
void DrawContextGDI::DrawTriangles(size_t count, const Tensa::Vector2d* pts, double z, size_t stride)
{
    TrianglesImpl(count, pts, z, stride, 0, 0);
}
void DrawContextGDI::DrawTriangles(size_t count, const Tensa::Vector2f* pts, float z, size_t stride)
{
    TrianglesImpl(count, pts, z, stride, 0, 0);
}
void DrawContextGDI::DrawTriangleStrip(size_t count, const Tensa::Vector3d* pts, size_t stride, const Tensa::Vector3d*,
                                       size_t, int cull)
{
    TrianglesImpl(count, pts, 0.0, stride, cull, 1);
}
void DrawContextGDI::DrawTriangleStrip(size_t count, const Tensa::Vector3f* pts, size_t stride, const Tensa::Vector3f*,
                                       size_t, int cull)
{
    TrianglesImpl(count, pts, 0.0, stride, cull, 1);
}
void DrawContextGDI::DrawTriangleStrip(size_t count, const Tensa::Vector2d* pts, double z, size_t stride)
{
    TrianglesImpl(count, pts, z, stride, 0, 1);
}
void DrawContextGDI::DrawTriangleStrip(size_t count, const Tensa::Vector2f* pts, float z, size_t stride)
{
    TrianglesImpl(count, pts, z, stride, 0, 1);
}
void DrawContextGDI::DrawTriangleFan(size_t count, const Tensa::Vector3d* pts, size_t stride, const Tensa::Vector3d*,
                                     size_t, int cull)
{
    TrianglesImpl(count, pts, 0.0, stride, cull, 2);
}
void DrawContextGDI::DrawTriangleFan(size_t count, const Tensa::Vector3f* pts, size_t stride, const Tensa::Vector3f*,
                                     size_t, int cull)
{
    TrianglesImpl(count, pts, 0.0, stride, cull, 2);
}
void DrawContextGDI::DrawTriangleFan(size_t count, const Tensa::Vector2d* pts, double z, size_t stride)
{
    TrianglesImpl(count, pts, z, stride, 0, 2);
}
void DrawContextGDI::DrawTriangleFan(size_t count, const Tensa::Vector2f* pts, float z, size_t stride)
{
    TrianglesImpl(count, pts, z, stride, 0, 2);
}

// Draws the first count vertices of the vertex buffer, so ProcessVertices must have run for the
// same points just before. Batched shapes are flushed first so that the points land on top of
// them.
void DrawContextGDI::PointsFromBuffer(size_t count, const uint32_t* colors, size_t colorStride)
{
    Flush();
    if (!m_hDC) return;
    const ClipVert* v = GetVertexBuffer();
    const auto* colour = reinterpret_cast<const char*>(colors);
    // Setting a pixel ignores the raster operation: feedback drawn twice in
    // XOR would leave its points behind. Outside copy mode each point is a
    // one-pixel line of the solid device pen, which applies it.
    const bool copy = m_hDC->GetROP2() == gdi::R2_COPYPEN;
    gdi::HGDIOBJ previousPen = nullptr;
    gdi::COLORREF previousColour = 0;
    POINT previousPosition{};
    if (!copy) {
        previousPen = m_hDC->SelectObject(m_hDCPen);
        // The colour 0 is only a means to learn the old one; the loop sets the real colour before
        // each point.
        previousColour = m_hDC->SetDCPenColor(0);
        previousPosition = m_hDC->GetCurrentPosition();
    }
    for (size_t i = 0; i < count; ++i) {
        // The colour stride is in bytes and has no default: a stride of 0 gives each point the
        // first colour. Without a colour array the pen colour serves for all.
        const uint32_t c = colors ? *reinterpret_cast<const uint32_t*>(colour + i * colorStride) : m_crPenColor;
        // A nonzero outcode marks a vertex outside the clip region, and a single point outside has
        // nothing to show.
        if (v[i].outcode != 0) continue;
        const int32_t x = Round(v[i].x), y = Round(v[i].y);
        if (copy) {
            m_hDC->SetPixelV(x, y, c & 0xFFFFFF);
            continue;
        }
        m_hDC->SetDCPenColor(c & 0xFFFFFF);
        m_hDC->MoveTo(x, y);
        // LineTo leaves out its end point, so a line from x to x + 1 sets only the pixel at x.
        m_hDC->LineTo(x + 1, y);
    }
    if (!copy) {
        // The one-pixel lines moved the current position of the device context, so it is put back
        // along with the pen colour and the pen.
        m_hDC->MoveTo(previousPosition.x, previousPosition.y);
        m_hDC->SetDCPenColor(previousColour);
        m_hDC->SelectObject(previousPen);
    }
}

void DrawContextGDI::DrawPoints(size_t count, const Tensa::Vector3d* pts, size_t stride, const uint32_t* colors,
                                size_t colorStride)
{
    // A result with a bit of 0xff00 set ends the call before anything is flushed or drawn. A zero
    // stride means tightly packed points.
    if (count < 1 || (ProcessVertices(count, pts, stride ? stride : sizeof(*pts)) & 0xff00)) return;
    PointsFromBuffer(count, colors, colorStride);
}
void DrawContextGDI::DrawPoints(size_t count, const Tensa::Vector3f* pts, size_t stride, const uint32_t* colors,
                                size_t colorStride)
{
    if (count < 1 || (ProcessVertices(count, pts, stride ? stride : sizeof(*pts)) & 0xff00)) return;
    PointsFromBuffer(count, colors, colorStride);
}
void DrawContextGDI::DrawPoints(size_t count, const Tensa::Vector2d* pts, double z, size_t stride,
                                const uint32_t* colors, size_t colorStride)
{
    if (count < 1 || (ProcessVertices(count, pts, z, stride ? stride : sizeof(*pts)) & 0xff00)) return;
    PointsFromBuffer(count, colors, colorStride);
}
void DrawContextGDI::DrawPoints(size_t count, const Tensa::Vector2f* pts, float z, size_t stride,
                                const uint32_t* colors, size_t colorStride)
{
    if (count < 1 || (ProcessVertices(count, pts, z, stride ? stride : sizeof(*pts)) & 0xff00)) return;
    PointsFromBuffer(count, colors, colorStride);
}

// Adds one marker reaching s pixels from its centre. The straight shapes use the rounded centre c,
// the circle the unrounded x and y. Returns false, with nothing added, for an unknown shape;
// setting the pending flag is left to the caller.
bool DrawContextGDI::AddMarker(POINT c, float x, float y, int s, int shape, bool filled)
{
    // An outline goes into the batch as a polyline and must repeat its first point; a filled shape
    // goes in as a polygon without it.
    const uint32_t closing = filled ? 0 : 1;
    switch (shape) {
    case MarkerSquare: {
        POINT* o = GetBufferFor(4 + closing);
        // With s = 3 around (10, 10) the corners lie at 7 and 13.
        o[0] = {c.x - s, c.y - s};
        o[1] = {c.x - s, c.y + s};
        o[2] = {c.x + s, c.y + s};
        o[3] = {c.x + s, c.y - s};
        if (closing) o[4] = o[0];
        return true;
    }
    case MarkerDiamond: {
        POINT* o = GetBufferFor(4 + closing);
        o[0] = {c.x - s, c.y};
        o[1] = {c.x, c.y - s};
        o[2] = {c.x + s, c.y};
        o[3] = {c.x, c.y + s};
        if (closing) o[4] = o[0];
        return true;
    }
    case MarkerCircle: {
        // The number of corners grows with the size, from 4 up to 720: s = 1 gives 4, s = 10 gives
        // 20 and s = 500 gives 720.
        const uint32_t n = static_cast<uint32_t>(std::min(std::max(2 * s, 4), 720));
        POINT* o = GetBufferFor(n + closing);
        const double step = 2.0 * M_PI / n;
        const double dc = std::cos(step), ds = std::sin(step);
        double cs = 1.0, sn = 0.0;
        for (uint32_t k = 0; k < n; ++k) {
            o[k] = {Round(x + s * cs), Round(y + s * sn)};
            // Turns the direction by one step with the angle sum formulas, so sine and cosine are
            // computed only once per circle. The new cosine waits in next because the sine below
            // still needs the old one.
            const double next = cs * dc - sn * ds;
            sn = sn * dc + cs * ds;
            cs = next;
        }
        if (closing) o[n] = o[0];
        return true;
    }
    case MarkerPlus: {
        POINT* o = GetBufferFor(2, 2);
        o[0] = {c.x, c.y - s};
        // The extra pixel makes up for the end pixel a thin GDI line leaves out: with s = 3 around
        // 10 the line runs from 7 to 14 and covers 7 to 13, even on both sides.
        o[1] = {c.x, c.y + s + 1};
        o[2] = {c.x - s, c.y};
        o[3] = {c.x + s + 1, c.y};
        return true;
    }
    case MarkerCross: {
        POINT* o = GetBufferFor(2, 2);
        o[0] = {c.x - s, c.y - s};
        o[1] = {c.x + s, c.y + s};
        o[2] = {c.x - s, c.y + s};
        o[3] = {c.x + s, c.y - s};
        return true;
    }
    default: return false;
    }
}

// Transforms each centre and leaves the shape to AddMarker. The shape is checked before BeginFaces
// or BeginLines, so an unknown one leaves the batches alone.
template <class P>
void DrawContextGDI::MarkersImpl(size_t count, const P* pts, double z, size_t stride, int size, MarkerStyle style)
{
    if (count < 1 || !pts) return;
    if (stride == 0) stride = sizeof(P);
    const bool filled = (style & MarkerFilled) != 0;
    const int shape = style & ~MarkerFilled;
    if (shape != MarkerSquare && shape != MarkerDiamond && shape != MarkerCircle && shape != MarkerPlus &&
        shape != MarkerCross)
        return;
    // Plus and cross are made of strokes and have no inside, so they go to the line batch even
    // with MarkerFilled.
    const bool faces = filled && shape != MarkerPlus && shape != MarkerCross;
    if (faces)
        BeginFaces();
    else
        BeginLines();
    const D3DXMATRIX& m = GetModelToWindowMatrix();
    bool added = false;
    for (size_t i = 0; i < count; ++i) {
        const P& p = At(pts, i, stride);
        // Markers of double points are taken in float.
        const float px = static_cast<float>(p.x), py = static_cast<float>(p.y);
        const float pz = static_cast<float>(Coordinates<P>::Z(p, z));
        const float x = px * m._11 + py * m._21 + pz * m._31 + m._41;
        const float y = px * m._12 + py * m._22 + pz * m._32 + m._42;
        // A marker this far off the window is never seen, and its corners
        // would leave the integer range of window coordinates.
        constexpr float kFar = 1e9f;
        // Written as a negated test so that a NaN coordinate, for which each comparison is false,
        // is skipped as well.
        if (!(std::fabs(x) < kFar && std::fabs(y) < kFar)) continue;
        added |= AddMarker({Round(x), Round(y)}, x, y, size, shape, filled);
    }
    // Chooses the flag of the batch that was begun above; the two choices must agree.
    if (added) (faces ? m_bFacesPending : m_bLinesPending) = true;
}

void DrawContextGDI::DrawMarkers(size_t count, const Tensa::Vector3d* pts, size_t stride, int size, MarkerStyle style)
{
    MarkersImpl(count, pts, 0.0, stride, size, style);
}
void DrawContextGDI::DrawMarkers(size_t count, const Tensa::Vector3f* pts, size_t stride, int size, MarkerStyle style)
{
    MarkersImpl(count, pts, 0.0, stride, size, style);
}
void DrawContextGDI::DrawMarkers(size_t count, const Tensa::Vector2d* pts, double z, size_t stride, int size,
                                 MarkerStyle style)
{
    MarkersImpl(count, pts, z, stride, size, style);
}
void DrawContextGDI::DrawMarkers(size_t count, const Tensa::Vector2f* pts, float z, size_t stride, int size,
                                 MarkerStyle style)
{
    MarkersImpl(count, pts, z, stride, size, style);
}

// Works like MarkersImpl, but for centres already in device coordinates.
void DrawContextGDI::DrawMarkersT(size_t count, const POINT* pts, size_t stride, int size, MarkerStyle style)
{
    if (count < 1 || !pts) return;
    if (stride == 0) stride = sizeof(POINT);
    const bool filled = (style & MarkerFilled) != 0;
    const int shape = style & ~MarkerFilled;
    // Circles need the unrounded centre, which device points do not have.
    if (shape != MarkerSquare && shape != MarkerDiamond && shape != MarkerPlus && shape != MarkerCross) return;
    const bool faces = filled && shape != MarkerPlus && shape != MarkerCross;
    if (faces)
        BeginFaces();
    else
        BeginLines();
    bool added = false;
    for (size_t i = 0; i < count; ++i) {
        const POINT& p = At(pts, i, stride);
        // OutsidePoint in x alone marks a point to be skipped; y is not looked at.
        if (p.x == OutsidePoint) continue;
        added |= AddMarker(p, static_cast<float>(p.x), static_cast<float>(p.y), size, shape, filled);
    }
    if (added) (faces ? m_bFacesPending : m_bLinesPending) = true;
}

// Each pair of indices names two vertices in the buffer ProcessVertices has filled. Lines are
// queued with their full ends; no clipping to the window happens here.
void DrawContextGDI::IndexedLinesFromBuffer(size_t count, const short* indices, size_t vertexCount)
{
    const ClipVert* v = GetVertexBuffer();
    BeginLines();
    bool added = false;
    for (size_t i = 0; i < count; ++i) {
        const int a = indices[2 * i], b = indices[2 * i + 1];
        // An index outside the vertices names nothing to draw.
        if (a < 0 || b < 0 || static_cast<size_t>(a) >= vertexCount || static_cast<size_t>(b) >= vertexCount) continue;
        // A bit set in both outcodes means both ends lie beyond the same edge, so the line cannot
        // be seen. Codes 1 and 3 share a bit and are skipped; 1 and 2 do not, and that line may
        // still cross the window.
        if (v[a].outcode & v[b].outcode) continue;
        POINT* o = GetBufferFor(2);
        o[0] = {Round(v[a].x), Round(v[a].y)};
        o[1] = {Round(v[b].x), Round(v[b].y)};
        added = true;
    }
    if (added) m_bLinesPending = true;
}

// The triangle counterpart of IndexedLinesFromBuffer, with three indices each. It neither culls
// nor swaps the pen as TrianglesImpl does.
void DrawContextGDI::IndexedTrianglesFromBuffer(size_t count, const short* indices, size_t vertexCount)
{
    const ClipVert* v = GetVertexBuffer();
    BeginFaces();
    bool added = false;
    for (size_t i = 0; i < count; ++i) {
        const int a = indices[3 * i], b = indices[3 * i + 1], c = indices[3 * i + 2];
        if (a < 0 || b < 0 || c < 0 || static_cast<size_t>(a) >= vertexCount || static_cast<size_t>(b) >= vertexCount ||
            static_cast<size_t>(c) >= vertexCount)
            continue;
        // All three vertices must share an outside bit; two alone do not prove the triangle
        // invisible.
        if (v[a].outcode & v[b].outcode & v[c].outcode) continue;
        POINT* o = GetBufferFor(3);
        o[0] = {Round(v[a].x), Round(v[a].y)};
        o[1] = {Round(v[b].x), Round(v[b].y)};
        o[2] = {Round(v[c].x), Round(v[c].y)};
        added = true;
    }
    if (added) m_bFacesPending = true;
}

void DrawContextGDI::DrawIndexedLines(size_t count, const short* indices, size_t vertexCount,
                                      const Tensa::Vector3f* vertices)
{
    // The pointers and counts are checked before ProcessVertices reads the vertices.
    if (count < 1 || !indices || !vertices || vertexCount < 1) return;
    if (ProcessVertices(vertexCount, vertices, sizeof(*vertices)) & 0xff00) return;
    IndexedLinesFromBuffer(count, indices, vertexCount);
}
void DrawContextGDI::DrawIndexedLines(size_t count, const short* indices, size_t vertexCount,
                                      const Tensa::Vector2f* vertices, float z)
{
    if (count < 1 || !indices || !vertices || vertexCount < 1) return;
    if (ProcessVertices(vertexCount, vertices, z, sizeof(*vertices)) & 0xff00) return;
    IndexedLinesFromBuffer(count, indices, vertexCount);
}
// The unnamed arguments are ignored; only the vertex indices and positions shape the result.
void DrawContextGDI::DrawIndexedTriangles(size_t count, const short* indices, size_t vertexCount,
                                          const Tensa::Vector3f* vertices, const short*, const Tensa::Vector3f*, bool)
{
    if (count < 1 || !indices || !vertices || vertexCount < 1) return;
    if (ProcessVertices(vertexCount, vertices, sizeof(*vertices)) & 0xff00) return;
    IndexedTrianglesFromBuffer(count, indices, vertexCount);
}
void DrawContextGDI::DrawIndexedTriangles(size_t count, const short* indices, size_t vertexCount,
                                          const Tensa::Vector2f* vertices, float z)
{
    if (count < 1 || !indices || !vertices || vertexCount < 1) return;
    if (ProcessVertices(vertexCount, vertices, z, sizeof(*vertices)) & 0xff00) return;
    IndexedTrianglesFromBuffer(count, indices, vertexCount);
}

void DrawContextGDI::DrawGrid(float x, float y, float w, float h, float dx, float dy, uint32_t color)
{
    Flush();
    // A spacing of zero or less has no grid (and no end).
    if (!m_hDC || !(dx > 0) || !(dy > 0)) return;
    // Spacings and extents from files may be anything: a ratio that is not a
    // number or would fill far more than a screen draws no grid at all.
    constexpr float kMaxCells = 10000.0f;
    const float across = w / dx, down = h / dy;
    // The negated comparisons also reject NaN. The spacings need their own finite test, since an
    // infinite dx gives a ratio of 0 and would pass the limit.
    if (!(std::fabs(across) <= kMaxCells) || !(std::fabs(down) <= kMaxCells) || !std::isfinite(x) ||
        !std::isfinite(y) || !std::isfinite(dx) || !std::isfinite(dy))
        return;
    // Moves the start up to the next multiple of the spacing, so grid points keep their place when
    // the rectangle shifts. With dx = 5, x = 7 gives first 5 and then 10; x = -7 gives -5 at once,
    // because fmod keeps the sign of x.
    float x0 = x - std::fmod(x, dx);
    if (x0 < x) x0 += dx;
    float y0 = y - std::fmod(y, dy);
    if (y0 < y) y0 += dy;
    // Both ends count: a width of 20 at a spacing of 5 gives 5 columns. The limit above keeps the
    // conversion to int in range.
    const int columns = static_cast<int>(across) + 1;
    const int rows = static_cast<int>(down) + 1;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const POINT p = Window(Tensa::Vector2f(x0 + c * dx, y0 + r * dy), 0.0);
            m_hDC->SetPixelV(p.x, p.y, color & 0xFFFFFF);
        }
}

void DrawContextGDI::DrawTextW(const Tensa::Vector3f& position, const wchar_t* text, int length)
{
    WriteText(position, text, length, nullptr);
}

void DrawContextGDI::DrawTextW(const Tensa::Vector3f& position, const std::wstring& text, TextMemo& memo)
{
    // The drawing kept with the memo is the one of the memo's font: only then is it handed on.
    const bool kept = m_hDC && memo.generation != 0 && memo.generation == gdi::MeasureGeneration() &&
                      SameFont(memo.font, MeasuringFont(m_hDC));
    WriteText(position, text.c_str(), static_cast<int>(text.size()), kept ? &memo.kept : nullptr);
}

// Common end of both DrawTextW overloads; a null kept means plain output with no stored drawing.
void DrawContextGDI::WriteText(const Tensa::Vector3f& position, const wchar_t* text, int length, gdi::KeptTextRef* kept)
{
    if (length < 1 || !text) return;
    Flush();
    if (!m_hDC) return;
    ClipVert v;
    // Only the transformed position is used. The outcode is not tested, since text that starts
    // outside the window may still reach into it.
    ClipArray(1, &position, sizeof(position), &v);
    SetTextColorOnBoth(m_crText);
    m_hDC->SetBkMode(gdi::TRANSPARENT);
    if (kept)
        m_hDC->TextOutKept(Round(v.x), Round(v.y), text, length, *kept);
    else
        m_hDC->TextOutW(Round(v.x), Round(v.y), text, length);
}

void DrawContextGDI::DrawFormattedText(const fRect& rect, const wchar_t* text, int length, uint32_t format)
{
    if (length < 1 || !text) return;
    Flush();
    if (!m_hDC) return;
    const Tensa::Vector2f corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ClipVert v[2];
    ClipArray(2, corners, 0.0f, sizeof(corners[0]), v);
    if (v[0].outcode && v[1].outcode) return;
    RECT r{Round(v[0].x), Round(v[0].y), Round(v[1].x), Round(v[1].y)};
    // The matrix may mirror an axis, so the corners are put in order again: a top of 300 and a
    // bottom of 100 become 100 and 300.
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    SetTextColorOnBoth(m_crText);
    // The rectangle is a local copy, so changes DrawTextW makes to it do not reach the caller.
    m_hDC->DrawTextW(text, length, &r, format);
}

void DrawContextGDI::DrawFormattedText(const fRect& rect, const std::wstring& text, uint32_t format)
{
    DrawFormattedText(rect, text.c_str(), static_cast<int>(text.size()), format);
}

// Adds heads and ticks to the line between the first two vertices of the vertex buffer, which must
// be filled beforehand. Heads are queued as polygons and ticks as lines, all in device
// coordinates.
void DrawContextGDI::DrawArrowsCV(float size, float length, uint32_t flags)
{
    const ClipVert* cv = GetVertexBuffer();
    const double p0x = cv[0].x, p0y = cv[0].y, p1x = cv[1].x, p1y = cv[1].y;
    double vx = p1x - p0x, vy = p1y - p0y;
    const double len = std::sqrt(vx * vx + vy * vy);
    // A line shorter than a pixel has no usable direction, and this also keeps the division by len
    // below away from zero.
    if (len < 1.0) return;
    double h;
    if (flags & ArrowSizeInUnits)
        h = len * size / length;
    else
        h = std::max(5.0, static_cast<double>(std::min(m_nHorzRes, m_nVertRes)) * size);
    const double a = h / len;
    // When a head would take more than half the line, the direction is reversed so that heads lie
    // beyond the ends and point inwards. A head of 20 on a line of 30 gives 0.67 and flips.
    if ((flags & ArrowsOutward) && a > 0.5) {
        vx = -vx;
        vy = -vy;
    }
    // From here on the vector is as long as the head, h pixels.
    vx *= a;
    vy *= a;
    // Perpendicular to the line and 0.268 of the head length, applied to both sides: a head of 20
    // pixels is 5.36 wide on each side of the line.
    const double wx = -vy * 0.268, wy = vx * 0.268;
    auto pt = [](double x, double y) { return POINT{Round(x), Round(y)}; };
    if (flags & (ArrowAtStart | ArrowAtEnd)) {
        if (flags & ArrowAtStart) {
            const POINT head[3] = {pt(p0x, p0y), pt(p0x + vx + wx, p0y + vy + wy), pt(p0x + vx - wx, p0y + vy - wy)};
            DrawPolygonT(3, head);
        }
        if (flags & ArrowAtEnd) {
            // The tip sits on the end point and the base lies back along the line, hence the minus
            // where the start head has a plus.
            const POINT head[3] = {pt(p1x, p1y), pt(p1x - vx + wx, p1y - vy + wy), pt(p1x - vx - wx, p1y - vy - wy)};
            DrawPolygonT(3, head);
        }
    }
    // Half the head length to each side, so a tick is h pixels long in all. A reversed direction
    // only swaps its two ends.
    const double nx = -vy / 2, ny = vx / 2;
    if (flags & TickAtStart) DrawLineT(pt(p0x + nx, p0y + ny), pt(p0x - nx, p0y - ny));
    if (flags & TickAtEnd) DrawLineT(pt(p1x + nx, p1y + ny), pt(p1x - nx, p1y - ny));
}

} // namespace Zeichna
