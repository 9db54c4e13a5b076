/*
 * Gathers drawing calls as Call records in one public vector, so a test can run ordinary drawing
 * code against the DrawContext interface and then read what arrived. The private templates take
 * the point type as a parameter, which lets one body work for float, double, 2D and 3D points. The
 * change counter, the character size and the list of sort solids are kept outside the vector and
 * have a lifetime of their own, so clearing the log does not bring back a fresh context.
 */
#pragma once
// A drawing context that produces no pixels but logs every output call it
// receives, with the model points as given and their window positions under
// the model-to-window matrix in force. Tests of entities, tools and views
// check their drawing against the log.
#include "zeichna/render/DrawContext.h"

#include <string>
#include <vector>

namespace Zeichna {

class RecordingDrawContext : public DrawContext {
public:
    // One type serves operations with very different arguments. A field left at its default looks
    // the same as an argument passed as zero or false, so read op first to know which fields carry
    // meaning.
    struct Call {
        std::string op;                      // name of the operation
        // Held in double so that float and double input both fit without loss; a float coordinate
        // widens exactly.
        std::vector<Tensa::Vector3d> model;  // points as given, z filled in for 2D points
        std::vector<Tensa::Vector2f> window; // window positions (T operations: as given)
        // Kept apart from model.size(): Record and Triangles take count and a point number n side
        // by side, so the two need not agree.
        size_t count = 0;                    // the count argument
        bool closed = false;
        int cull = 0;
        int size = 0;       // marker size
        int style = 0;      // marker style
        // Two unrelated things share this field, so its value makes sense only together with op.
        uint32_t flags = 0; // arrow flags, colours of DrawGrid
        float fsize = 0;    // arrow size, point size
        float length = 0;   // arrow length
        std::wstring text;
        // Held by value, as are the brush and the font, so a later SetPen cannot alter a record
        // already made.
        PenStyle pen;
        BrushStyle brush;
        FontStyle font;
    };

    RecordingDrawContext() = default;
    ~RecordingDrawContext() override = default;

    using DrawContext::DrawTextW;
    using DrawContext::GetStrSize;

    // Public and modifiable, so a test can index or trim it directly. Appending may move the
    // elements: across further drawing, hold an index rather than a pointer or reference.
    std::vector<Call> calls;
    // How often the world matrix was about to change.
    int worldChanges = 0;
    // Width of one character and the line height GetStrSize reports.
    float charWidth = 8;
    float charHeight = 16;

    // The calls named op, in order.
    std::vector<const Call*> Find(const std::string& op) const;
    // Empties the log only: worldChanges, the character size, m_textAlign, m_current and
    // m_sortSolids keep their values, so a test that counts matrix changes afresh must set
    // worldChanges back itself. Pointers taken from Find before this call must not be used after
    // it.
    void Clear() { calls.clear(); }

    // Window points of the vertex buffer after the last clip operation.
    const ClipVert* VertexBuffer() { return GetVertexBuffer(); }

    void Flush() override;
    void BeginDraw(CDC* dc) override;
    void EndDraw() override;
    void BeginBatchLines() override;
    void EndBatchLines() override;
    void SetPen(const PenStyle& pen) override;
    void SetBrush(const BrushStyle& brush) override;
    void SetFont(const FontStyle& font) override;
    int SetTextAlign(int align) override;
    void SetPointSize(float size, bool scaled) override;
    // Integer coordinates end up in Call::window, which is float: whole numbers are exact up to
    // 16777216, beyond that neighbouring values may merge.
    void DrawLineT(int x1, int y1, int x2, int y2) override;
    void DrawLineT(POINT a, POINT b) override;
    void DrawPolylineT(size_t count, const POINT* pts, bool closed) override;
    void DrawPolygonT(size_t count, const POINT* pts) override;
    // None of these overrides declares default arguments. C++ takes defaults from the static type,
    // so a call through this class must spell out its arguments in full, even where a call through
    // DrawContext might leave some off.
    void DrawLine(const Tensa::Vector3d& a, const Tensa::Vector3d& b) override;
    void DrawLine(const Tensa::Vector3f& a, const Tensa::Vector3f& b) override;
    // One z serves the whole call, so both ends of a 2D line lie at the same height.
    void DrawLine(const Tensa::Vector2d& a, const Tensa::Vector2d& b, double z) override;
    void DrawLine(const Tensa::Vector2f& a, const Tensa::Vector2f& b, float z) override;
    // Moves and lines arrive as separate calls with one point each, so where a segment starts
    // depends on the call before it.
    void MoveTo2f(float x, float y) override;
    void LineTo2f(float x, float y) override;
    void MoveTo3f(float x, float y, float z) override;
    void LineTo3f(float x, float y, float z) override;
    void DrawPolyline(size_t count, const Tensa::Vector3d* pts, bool closed, int cull) override;
    void DrawPolyline(size_t count, const Tensa::Vector3f* pts, bool closed, int cull) override;
    void DrawPolyline(size_t count, const Tensa::Vector2d* pts, double z, bool closed) override;
    void DrawPolyline(size_t count, const Tensa::Vector2f* pts, float z, bool closed) override;
    void DrawLines(size_t count, const Tensa::Vector3d* pts) override;
    void DrawLines(size_t count, const Tensa::Vector3f* pts) override;
    void DrawLines(size_t count, const Tensa::Vector2d* pts, double z) override;
    void DrawLines(size_t count, const Tensa::Vector2f* pts, float z) override;
    // Points and normals have separate strides, so they may lie interleaved in one vertex array or
    // in two arrays of their own.
    void DrawTriangles(size_t count, const Tensa::Vector3d* pts, size_t stride, const Tensa::Vector3d* normals,
                       size_t normalStride, int cull) override;
    void DrawTriangles(size_t count, const Tensa::Vector3f* pts, size_t stride, const Tensa::Vector3f* normals,
                       size_t normalStride, int cull) override;
    void DrawTriangles(size_t count, const Tensa::Vector2d* pts, double z, size_t stride) override;
    void DrawTriangles(size_t count, const Tensa::Vector2f* pts, float z, size_t stride) override;
    void DrawTriangleStrip(size_t count, const Tensa::Vector3d* pts, size_t stride, const Tensa::Vector3d* normals,
                           size_t normalStride, int cull) override;
    void DrawTriangleStrip(size_t count, const Tensa::Vector3f* pts, size_t stride, const Tensa::Vector3f* normals,
                           size_t normalStride, int cull) override;
    void DrawTriangleStrip(size_t count, const Tensa::Vector2d* pts, double z, size_t stride) override;
    void DrawTriangleStrip(size_t count, const Tensa::Vector2f* pts, float z, size_t stride) override;
    void DrawTriangleFan(size_t count, const Tensa::Vector3d* pts, size_t stride, const Tensa::Vector3d* normals,
                         size_t normalStride, int cull) override;
    void DrawTriangleFan(size_t count, const Tensa::Vector3f* pts, size_t stride, const Tensa::Vector3f* normals,
                         size_t normalStride, int cull) override;
    void DrawTriangleFan(size_t count, const Tensa::Vector2d* pts, double z, size_t stride) override;
    void DrawTriangleFan(size_t count, const Tensa::Vector2f* pts, float z, size_t stride) override;
    void DrawPolygon(size_t count, const Tensa::Vector3d* pts, int cull) override;
    void DrawPolygon(size_t count, const Tensa::Vector3f* pts, int cull) override;
    void DrawPolygon(size_t count, const Tensa::Vector2d* pts, double z) override;
    void DrawPolygon(size_t count, const Tensa::Vector2f* pts, float z) override;
    void DrawPoints(size_t count, const Tensa::Vector3d* pts, size_t stride, const uint32_t* colors,
                    size_t colorStride) override;
    void DrawPoints(size_t count, const Tensa::Vector3f* pts, size_t stride, const uint32_t* colors,
                    size_t colorStride) override;
    void DrawPoints(size_t count, const Tensa::Vector2d* pts, double z, size_t stride, const uint32_t* colors,
                    size_t colorStride) override;
    void DrawPoints(size_t count, const Tensa::Vector2f* pts, float z, size_t stride, const uint32_t* colors,
                    size_t colorStride) override;
    void DrawGrid(float x0, float y0, float w, float h, float dx, float dy, uint32_t color) override;
    void DrawMarkers(size_t count, const Tensa::Vector3d* pts, size_t stride, int size, MarkerStyle style) override;
    void DrawMarkers(size_t count, const Tensa::Vector3f* pts, size_t stride, int size, MarkerStyle style) override;
    void DrawMarkers(size_t count, const Tensa::Vector2d* pts, double z, size_t stride, int size,
                     MarkerStyle style) override;
    void DrawMarkers(size_t count, const Tensa::Vector2f* pts, float z, size_t stride, int size,
                     MarkerStyle style) override;
    void DrawMarkersT(size_t count, const POINT* pts, size_t stride, int size, MarkerStyle style) override;
    // The indices are signed 16-bit and can address vertices 0 to 32767 at most, whatever
    // vertexCount says.
    void DrawIndexedLines(size_t count, const short* indices, size_t vertexCount,
                          const Tensa::Vector3f* vertices) override;
    void DrawIndexedLines(size_t count, const short* indices, size_t vertexCount, const Tensa::Vector2f* vertices,
                          float z) override;
    // Normals have an index list of their own, so one vertex can carry different normals in
    // neighbouring triangles.
    void DrawIndexedTriangles(size_t count, const short* indices, size_t vertexCount, const Tensa::Vector3f* vertices,
                              const short* normalIndices, const Tensa::Vector3f* normals, bool smooth) override;
    void DrawIndexedTriangles(size_t count, const short* indices, size_t vertexCount, const Tensa::Vector2f* vertices,
                              float z) override;
    void DrawTextW(const Tensa::Vector3f& position, const wchar_t* text, int length) override;
    Tensa::Vector2f GetStrSize(const wchar_t* text, int length) override;
    void AddSortSolid(CDxfSolid* solid) override;
    void DrawSortSolids(int outline, const uint32_t* colors) override;
    void DrawSolid(const Tensa::Vector3f* corners, const Tensa::Vector3f* normals, const Tensa::Vector2f* textureCoords,
                   CTextureEntry* texture, float tileWidth, float tileHeight, bool transparent,
                   unsigned char alpha) override;

private:
    // Private here, yet virtual calls made through the base still reach it. It returns a mutable
    // reference and the caller writes the matrix afterwards, so worldChanges can count requests
    // but cannot tell whether the value really became different.
    D3DXMATRIX& ChangeWorldMatrix() override;
    void DrawArrowsCV(float size, float length, uint32_t flags) override;

    // z supplies the third coordinate where P has none. The returned reference is for filling in
    // the fields that the parameters do not cover; finish that before recording again, as a
    // growing vector moves its elements.
    template <class P>
    Call& Record(const char* op, size_t count, const P* pts, size_t n, double z, size_t stride);
    template <class P>
    void Polyline(size_t count, const P* pts, double z, bool closed, int cull);
    template <class P>
    void Polygon(size_t count, const P* pts, double z, int cull);
    template <class P>
    void Triangles(const char* op, size_t count, const P* pts, size_t n, double z, size_t stride, int cull);
    // Judges a filled Call rather than raw points, so the points must be recorded before it is
    // asked.
    bool Culled(const Call& c, int cull) const;

    int m_textAlign = 0;
    Tensa::Vector3f m_current;
    // Plain pointers, and the defaulted destructor deletes none of them: whoever adds a solid must
    // keep it alive for as long as this list may be used.
    std::vector<CDxfSolid*> m_sortSolids;
};

} // namespace Zeichna
