/*
 * Keeps a log of drawing calls instead of putting anything on a device. Most drawing methods pass
 * through Record, which appends a Call with the operation name, the count and the points in model
 * and window coordinates; the method then fills in extra fields, some of which serve different
 * purposes for different operations. Polylines and polygons are logged first and taken back if
 * culled, because culling needs their window points. State setters log themselves too, and the
 * pen, brush, text alignment and current point are also kept in members. Entries stand in call
 * order, so Find returns them in that order.
 */
#include "zeichna/render/RecordingDrawContext.h"

#include <type_traits>

namespace Zeichna {

namespace {

// Points with a z member keep their own z and ignore the argument; flat points are lifted to the z
// given for the whole call.
template <class P>
Tensa::Vector3d ModelPoint(const P& p, double z)
{
    if constexpr (requires { p.z; })
        return Tensa::Vector3d(p.x, p.y, p.z);
    else
        return Tensa::Vector3d(p.x, p.y, z);
}

// The stride is in bytes, not elements, so points may sit inside larger vertex records: index 2
// with stride 20 reads at byte 40.
template <class P>
const P& At(const P* pts, size_t i, size_t stride)
{
    return *reinterpret_cast<const P*>(reinterpret_cast<const char*>(pts) + i * stride);
}

// Multiplies a row vector by the matrix, so the translation is in the fourth row. With _11 = 10,
// _41 = 5 and the other x terms zero, x = 2 gives 25; in a perspective view with w = 2 that
// becomes 12.5.
Tensa::Vector2f WindowPoint(const D3DXMATRIX& m, bool ortho, const Tensa::Vector3d& p)
{
    double x = p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41;
    double y = p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42;
    if (!ortho) {
        const double w = p.x * m._14 + p.y * m._24 + p.z * m._34 + m._44;
        // A point with w of zero keeps its undivided x and y, which avoids infinities in the log.
        if (w != 0) {
            x /= w;
            y /= w;
        }
    }
    return {static_cast<float>(x), static_cast<float>(y)};
}

Tensa::Vector2f WindowPoint(const POINT& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

} // namespace

// The pointers refer to entries inside calls, so they are good only while those entries stay in
// place; look them up again after recording more or clearing the log.
std::vector<const RecordingDrawContext::Call*> RecordingDrawContext::Find(const std::string& op) const
{
    std::vector<const Call*> found;
    for (const Call& c : calls)
        if (c.op == op) found.push_back(&c);
    return found;
}

// count is the figure the caller passed, often a number of primitives, while n is how many points
// to read. A stride of 0 means tightly packed points. The returned reference is to the new last
// entry, so that callers can fill in further fields at once.
template <class P>
RecordingDrawContext::Call& RecordingDrawContext::Record(const char* op, size_t count, const P* pts, size_t n, double z,
                                                         size_t stride)
{
    Call& c = calls.emplace_back();
    c.op = op;
    c.count = count;
    // Without points the operation and count are still logged, with both point lists empty.
    if (!pts) return c;
    const D3DXMATRIX& m = GetModelToWindowMatrix();
    for (size_t i = 0; i < n; ++i) {
        const P& p = At(pts, i, stride ? stride : sizeof(P));
        // POINT values are already in window coordinates, so they skip the matrix and leave the
        // model list empty.
        if constexpr (std::is_same_v<P, POINT>) {
            c.window.push_back(WindowPoint(p));
        } else {
            c.model.push_back(ModelPoint(p, z));
            c.window.push_back(WindowPoint(m, HasOrthoProjection(), c.model.back()));
        }
    }
    return c;
}

// The first three window points decide the facing. A cull of 0 or fewer than three points means
// the shape is kept.
bool RecordingDrawContext::Culled(const Call& c, int cull) const
{
    if (cull == 0 || c.window.size() < 3) return false;
    const auto& w = c.window;
    return IsCulled(cull, w[0].x, w[0].y, w[1].x, w[1].y, w[2].x, w[2].y);
}

// Counts requests for write access, whether or not the caller then alters the matrix.
D3DXMATRIX& RecordingDrawContext::ChangeWorldMatrix()
{
    ++worldChanges;
    return ReleaseWorldMatrix();
}

void RecordingDrawContext::Flush()
{
    calls.emplace_back().op = "Flush";
}

void RecordingDrawContext::BeginDraw(CDC* dc)
{
    m_pDC = dc;
    // Each drawing pass starts with the remembered colours at 0, so none carry over from the pass
    // before.
    m_crPen = m_crBrush = m_crText = 0;
    calls.emplace_back().op = "BeginDraw";
}

void RecordingDrawContext::EndDraw()
{
    // Flushing while m_pDC is still set puts a Flush entry ahead of EndDraw in the log.
    Flush();
    m_pDC = nullptr;
    calls.emplace_back().op = "EndDraw";
}

void RecordingDrawContext::BeginBatchLines()
{
    calls.emplace_back().op = "BeginBatchLines";
}
void RecordingDrawContext::EndBatchLines()
{
    calls.emplace_back().op = "EndBatchLines";
}

void RecordingDrawContext::SetPen(const PenStyle& pen)
{
    m_crPen = pen.color;
    Call& c = calls.emplace_back();
    c.op = "SetPen";
    c.pen = pen;
}

void RecordingDrawContext::SetBrush(const BrushStyle& brush)
{
    m_crBrush = brush.color;
    Call& c = calls.emplace_back();
    c.op = "SetBrush";
    c.brush = brush;
}

void RecordingDrawContext::SetFont(const FontStyle& font)
{
    Call& c = calls.emplace_back();
    c.op = "SetFont";
    c.font = font;
}

// Returns the earlier alignment so that the caller can restore it; the new one is logged in the
// style field.
int RecordingDrawContext::SetTextAlign(int align)
{
    const int previous = m_textAlign;
    m_textAlign = align;
    Call& c = calls.emplace_back();
    c.op = "SetTextAlign";
    c.style = align;
    return previous;
}

void RecordingDrawContext::SetPointSize(float size, bool scaled)
{
    Call& c = calls.emplace_back();
    c.op = "SetPointSize";
    c.fsize = size;
    // The closed field carries the scaled flag for this operation.
    c.closed = scaled;
}

void RecordingDrawContext::DrawLineT(int x1, int y1, int x2, int y2)
{
    const POINT pts[2] = {{x1, y1}, {x2, y2}};
    Record("DrawLineT", 2, pts, 2, 0.0, 0);
}

void RecordingDrawContext::DrawLineT(POINT a, POINT b)
{
    // Forwards to the integer overload, so both forms give the same kind of entry.
    DrawLineT(a.x, a.y, b.x, b.y);
}

void RecordingDrawContext::DrawPolylineT(size_t count, const POINT* pts, bool closed)
{
    // Fewer than two points leave no entry at all; polygons below likewise need three.
    if (count < 2) return;
    Record("DrawPolylineT", count, pts, count, 0.0, 0).closed = closed;
}

void RecordingDrawContext::DrawPolygonT(size_t count, const POINT* pts)
{
    if (count < 3) return;
    Record("DrawPolygonT", count, pts, count, 0.0, 0);
}

// The end points are gathered into an array because Record reads consecutive points. The count of
// 2 here is points, not lines.
void RecordingDrawContext::DrawLine(const Tensa::Vector3d& a, const Tensa::Vector3d& b)
{
    const Tensa::Vector3d pts[2] = {a, b};
    Record("DrawLine", 2, pts, 2, 0.0, 0);
}

void RecordingDrawContext::DrawLine(const Tensa::Vector3f& a, const Tensa::Vector3f& b)
{
    const Tensa::Vector3f pts[2] = {a, b};
    Record("DrawLine", 2, pts, 2, 0.0, 0);
}

void RecordingDrawContext::DrawLine(const Tensa::Vector2d& a, const Tensa::Vector2d& b, double z)
{
    const Tensa::Vector2d pts[2] = {a, b};
    Record("DrawLine", 2, pts, 2, z, 0);
}

void RecordingDrawContext::DrawLine(const Tensa::Vector2f& a, const Tensa::Vector2f& b, float z)
{
    const Tensa::Vector2f pts[2] = {a, b};
    Record("DrawLine", 2, pts, 2, z, 0);
}

void RecordingDrawContext::MoveTo2f(float x, float y)
{
    MoveTo3f(x, y, 0.0f);
}
void RecordingDrawContext::LineTo2f(float x, float y)
{
    LineTo3f(x, y, 0.0f);
}

// Moves the current point without logging; the position shows up only as the first point of the
// next LineTo entry.
void RecordingDrawContext::MoveTo3f(float x, float y, float z)
{
    m_current.Set(x, y, z);
}

void RecordingDrawContext::LineTo3f(float x, float y, float z)
{
    const Tensa::Vector3f pts[2] = {m_current, {x, y, z}};
    // The current point advances before the length test, so a line that is dropped still moves the
    // start of the next one.
    m_current = pts[1];
    POINT a, b;
    MapPoint(pts[0], a);
    MapPoint(pts[1], b);
    // A line whose two ends map to the same window pixel is not logged.
    if (a == b) return;
    Record("LineTo", 2, pts, 2, 0.0, 0);
}

// Shared by the four DrawPolyline overloads; the flat ones pass a cull of 0 and are therefore
// never culled.
template <class P>
void RecordingDrawContext::Polyline(size_t count, const P* pts, double z, bool closed, int cull)
{
    if (count < 2) return;
    Call c;
    // Record is used to work out the window points. The swap moves the finished entry into c and
    // leaves a blank one in the log, which pop_back removes.
    std::swap(c, Record("DrawPolyline", count, pts, count, z, 0));
    calls.pop_back();
    // Only a closed outline of three or more points has a facing, so open lines are kept whatever
    // the cull value.
    if (closed && count > 2 && Culled(c, cull)) return;
    c.closed = closed;
    c.cull = cull;
    calls.push_back(std::move(c));
}

void RecordingDrawContext::DrawPolyline(size_t n, const Tensa::Vector3d* p, bool closed, int cull)
{
    Polyline(n, p, 0.0, closed, cull);
}
void RecordingDrawContext::DrawPolyline(size_t n, const Tensa::Vector3f* p, bool closed, int cull)
{
    Polyline(n, p, 0.0, closed, cull);
}
void RecordingDrawContext::DrawPolyline(size_t n, const Tensa::Vector2d* p, double z, bool closed)
{
    Polyline(n, p, z, closed, 0);
}
void RecordingDrawContext::DrawPolyline(size_t n, const Tensa::Vector2f* p, float z, bool closed)
{
    Polyline(n, p, z, closed, 0);
}

// n counts lines, each with its own two end points, so 3 lines read 6 points. The entry's count
// stays 3.
void RecordingDrawContext::DrawLines(size_t n, const Tensa::Vector3d* p)
{
    Record("DrawLines", n, p, 2 * n, 0.0, 0);
}
void RecordingDrawContext::DrawLines(size_t n, const Tensa::Vector3f* p)
{
    Record("DrawLines", n, p, 2 * n, 0.0, 0);
}
void RecordingDrawContext::DrawLines(size_t n, const Tensa::Vector2d* p, double z)
{
    Record("DrawLines", n, p, 2 * n, z, 0);
}
void RecordingDrawContext::DrawLines(size_t n, const Tensa::Vector2f* p, float z)
{
    Record("DrawLines", n, p, 2 * n, z, 0);
}

// Shared by lists, strips and fans: count is the number of triangles and n the points they need.
// Four triangles take 12 points as a list but 6 as a strip or fan.
template <class P>
void RecordingDrawContext::Triangles(const char* op, size_t count, const P* pts, size_t n, double z, size_t stride,
                                     int cull)
{
    // Needed for strips and fans, where zero triangles would still ask for n + 2 = 2 points.
    if (count == 0) return;
    Call& c = Record(op, count, pts, n, z, stride);
    c.cull = cull;
}

// The second vector array and its stride are not logged; s is the byte stride of the positions,
// with 0 for packed ones.
void RecordingDrawContext::DrawTriangles(size_t n, const Tensa::Vector3d* p, size_t s, const Tensa::Vector3d*, size_t,
                                         int cull)
{
    Triangles("DrawTriangles", n, p, 3 * n, 0.0, s, cull);
}
void RecordingDrawContext::DrawTriangles(size_t n, const Tensa::Vector3f* p, size_t s, const Tensa::Vector3f*, size_t,
                                         int cull)
{
    Triangles("DrawTriangles", n, p, 3 * n, 0.0, s, cull);
}
void RecordingDrawContext::DrawTriangles(size_t n, const Tensa::Vector2d* p, double z, size_t s)
{
    Triangles("DrawTriangles", n, p, 3 * n, z, s, 0);
}
void RecordingDrawContext::DrawTriangles(size_t n, const Tensa::Vector2f* p, float z, size_t s)
{
    Triangles("DrawTriangles", n, p, 3 * n, z, s, 0);
}
void RecordingDrawContext::DrawTriangleStrip(size_t n, const Tensa::Vector3d* p, size_t s, const Tensa::Vector3d*,
                                             size_t, int cull)
{
    Triangles("DrawTriangleStrip", n, p, n + 2, 0.0, s, cull);
}
void RecordingDrawContext::DrawTriangleStrip(size_t n, const Tensa::Vector3f* p, size_t s, const Tensa::Vector3f*,
                                             size_t, int cull)
{
    Triangles("DrawTriangleStrip", n, p, n + 2, 0.0, s, cull);
}
void RecordingDrawContext::DrawTriangleStrip(size_t n, const Tensa::Vector2d* p, double z, size_t s)
{
    Triangles("DrawTriangleStrip", n, p, n + 2, z, s, 0);
}
void RecordingDrawContext::DrawTriangleStrip(size_t n, const Tensa::Vector2f* p, float z, size_t s)
{
    Triangles("DrawTriangleStrip", n, p, n + 2, z, s, 0);
}
void RecordingDrawContext::DrawTriangleFan(size_t n, const Tensa::Vector3d* p, size_t s, const Tensa::Vector3d*, size_t,
                                           int cull)
{
    Triangles("DrawTriangleFan", n, p, n + 2, 0.0, s, cull);
}
void RecordingDrawContext::DrawTriangleFan(size_t n, const Tensa::Vector3f* p, size_t s, const Tensa::Vector3f*, size_t,
                                           int cull)
{
    Triangles("DrawTriangleFan", n, p, n + 2, 0.0, s, cull);
}
void RecordingDrawContext::DrawTriangleFan(size_t n, const Tensa::Vector2d* p, double z, size_t s)
{
    Triangles("DrawTriangleFan", n, p, n + 2, z, s, 0);
}
void RecordingDrawContext::DrawTriangleFan(size_t n, const Tensa::Vector2f* p, float z, size_t s)
{
    Triangles("DrawTriangleFan", n, p, n + 2, z, s, 0);
}

// Works like Polyline, logging first and taking the entry back when culled, but a polygon is
// always closed and needs at least three points.
template <class P>
void RecordingDrawContext::Polygon(size_t count, const P* pts, double z, int cull)
{
    if (count < 3) return;
    Call c;
    std::swap(c, Record("DrawPolygon", count, pts, count, z, 0));
    calls.pop_back();
    if (Culled(c, cull)) return;
    c.cull = cull;
    calls.push_back(std::move(c));
}

void RecordingDrawContext::DrawPolygon(size_t n, const Tensa::Vector3d* p, int cull)
{
    Polygon(n, p, 0.0, cull);
}
void RecordingDrawContext::DrawPolygon(size_t n, const Tensa::Vector3f* p, int cull)
{
    Polygon(n, p, 0.0, cull);
}
void RecordingDrawContext::DrawPolygon(size_t n, const Tensa::Vector2d* p, double z)
{
    Polygon(n, p, z, 0);
}
void RecordingDrawContext::DrawPolygon(size_t n, const Tensa::Vector2f* p, float z)
{
    Polygon(n, p, z, 0);
}

// The colour array and its stride are ignored; only the positions reach the log.
void RecordingDrawContext::DrawPoints(size_t n, const Tensa::Vector3d* p, size_t s, const uint32_t*, size_t)
{
    Record("DrawPoints", n, p, n, 0.0, s);
}
void RecordingDrawContext::DrawPoints(size_t n, const Tensa::Vector3f* p, size_t s, const uint32_t*, size_t)
{
    Record("DrawPoints", n, p, n, 0.0, s);
}
void RecordingDrawContext::DrawPoints(size_t n, const Tensa::Vector2d* p, double z, size_t s, const uint32_t*, size_t)
{
    Record("DrawPoints", n, p, n, z, s);
}
void RecordingDrawContext::DrawPoints(size_t n, const Tensa::Vector2f* p, float z, size_t s, const uint32_t*, size_t)
{
    Record("DrawPoints", n, p, n, z, s);
}

void RecordingDrawContext::DrawGrid(float x0, float y0, float w, float h, float dx, float dy, uint32_t color)
{
    // The three pairs are stored as if they were points: origin, extent and spacing. A 100 by 50
    // grid with steps of 10 and 5 has (100, 50) as its second model point and (10, 5) as its
    // third. Their window values are those pairs run through the matrix as positions, not sizes on
    // screen.
    const Tensa::Vector2f pts[3] = {{x0, y0}, {w, h}, {dx, dy}};
    Record("DrawGrid", 0, pts, 3, 0.0, 0).flags = color;
}

// The marker size is logged as given and does not affect the points. The overloads differ only in
// point type and where z comes from.
void RecordingDrawContext::DrawMarkers(size_t n, const Tensa::Vector3d* p, size_t s, int size, MarkerStyle style)
{
    Call& c = Record("DrawMarkers", n, p, n, 0.0, s);
    c.size = size;
    c.style = style;
}
void RecordingDrawContext::DrawMarkers(size_t n, const Tensa::Vector3f* p, size_t s, int size, MarkerStyle style)
{
    Call& c = Record("DrawMarkers", n, p, n, 0.0, s);
    c.size = size;
    c.style = style;
}
void RecordingDrawContext::DrawMarkers(size_t n, const Tensa::Vector2d* p, double z, size_t s, int size,
                                       MarkerStyle style)
{
    Call& c = Record("DrawMarkers", n, p, n, z, s);
    c.size = size;
    c.style = style;
}
void RecordingDrawContext::DrawMarkers(size_t n, const Tensa::Vector2f* p, float z, size_t s, int size,
                                       MarkerStyle style)
{
    Call& c = Record("DrawMarkers", n, p, n, z, s);
    c.size = size;
    c.style = style;
}
// Takes window points, so the entry has no model points.
void RecordingDrawContext::DrawMarkersT(size_t n, const POINT* p, size_t s, int size, MarkerStyle style)
{
    Call& c = Record("DrawMarkersT", n, p, n, 0.0, s);
    c.size = size;
    c.style = style;
}

// The indices are not logged: the entry holds the whole vertex table in table order, and n as its
// count. It therefore does not tell which vertices are joined.
void RecordingDrawContext::DrawIndexedLines(size_t n, const short*, size_t vertexCount, const Tensa::Vector3f* v)
{
    Record("DrawIndexedLines", n, v, vertexCount, 0.0, 0);
}
void RecordingDrawContext::DrawIndexedLines(size_t n, const short*, size_t vertexCount, const Tensa::Vector2f* v,
                                            float z)
{
    Record("DrawIndexedLines", n, v, vertexCount, z, 0);
}
void RecordingDrawContext::DrawIndexedTriangles(size_t n, const short*, size_t vertexCount, const Tensa::Vector3f* v,
                                                const short*, const Tensa::Vector3f*, bool)
{
    Record("DrawIndexedTriangles", n, v, vertexCount, 0.0, 0);
}
void RecordingDrawContext::DrawIndexedTriangles(size_t n, const short*, size_t vertexCount, const Tensa::Vector2f* v,
                                                float z)
{
    Record("DrawIndexedTriangles", n, v, vertexCount, z, 0);
}

void RecordingDrawContext::DrawTextW(const Tensa::Vector3f& position, const wchar_t* text, int length)
{
    if (length < 1 || !text) return;
    // Copies exactly length characters without looking for a terminator, so the text must have at
    // least that many. The entry owns its copy.
    Record("DrawTextW", 1, &position, 1, 0.0, 0).text.assign(text, static_cast<size_t>(length));
}

// Treats each character as equally wide, which makes text layout predictable: 5 characters at a
// charWidth of 8 measure 40. Empty or null text has no width but keeps the line height.
Tensa::Vector2f RecordingDrawContext::GetStrSize(const wchar_t* text, int length)
{
    if (!text || length < 1) return {0.0f, charHeight};
    return {charWidth * static_cast<float>(length), charHeight};
}

void RecordingDrawContext::AddSortSolid(CDxfSolid* solid)
{
    // Solids are queued in call order with no depth taken, and one added twice is counted twice.
    if (solid) m_sortSolids.push_back(solid);
}

void RecordingDrawContext::DrawSortSolids(int outline, const uint32_t*)
{
    Call& c = calls.emplace_back();
    c.op = "DrawSortSolids";
    // Only the number of queued solids is logged, since the queue is emptied below and the next
    // call starts from none.
    c.count = m_sortSolids.size();
    c.style = outline;
    m_sortSolids.clear();
}

void RecordingDrawContext::DrawSolid(const Tensa::Vector3f* corners, const Tensa::Vector3f*, const Tensa::Vector2f*,
                                     CTextureEntry*, float tileWidth, float tileHeight, bool transparent,
                                     unsigned char alpha)
{
    // Logged the same way with or without a texture. The tile width goes to fsize, the tile height
    // to length, transparency to closed and alpha to flags.
    Call& c = Record("DrawSolid", 4, corners, 4, 0.0, 0);
    c.fsize = tileWidth;
    c.length = tileHeight;
    c.closed = transparent;
    c.flags = alpha;
}

void RecordingDrawContext::DrawArrowsCV(float size, float length, uint32_t flags)
{
    // The arrow's two ends come from the context's vertex buffer, so they must be stored there
    // before this call. They are taken as window coordinates without a transform, and the model
    // list stays empty.
    const ClipVert* v = GetVertexBuffer();
    Call& c = calls.emplace_back();
    c.op = "DrawArrowsCV";
    c.window = {{v[0].x, v[0].y}, {v[1].x, v[1].y}};
    c.count = 2;
    c.fsize = size;
    c.length = length;
    c.flags = flags;
}

} // namespace Zeichna
