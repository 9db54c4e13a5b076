#pragma once
// The rendering and picking context through which entities, tools and views
// draw. It keeps the whole transformation state of one output surface (world
// matrix with its stack, view and projection, lazily derived products, clip
// rectangle, world-to-view transform), maps, clips and picks with it, and
// tessellates curves; the output itself is left to the implementations.
//
// Matrices are row-major D3DX matrices and points row vectors: a model point
// maps to the world as p x W, the translation in the fourth row. Operations
// taking a column-vector transform of the geometry library use its transpose.
// World-frame operations post-multiply (W = W x T), local-frame operations
// pre-multiply (W = T x W).
#include "platform/d3d/D3DXMath.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/TextLayout.h"
#include "platform/tensa/AffineTransformation2.h"
#include "platform/tensa/AffineTransformation3.h"
#include "platform/tensa/AxisAlignedBox2.h"
#include "platform/tensa/AxisAlignedBox3.h"
#include "platform/tensa/Ellipse2.h"
#include "platform/tensa/Matrix2.h"
#include "platform/tensa/Matrix3.h"
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"
#include "zeichna/entities/NurbRenderer.h"
#include "zeichna/render/DrawStyles.h"
#include "platform/util/PodVector.h"
#include "zeichna/render/WVT.h"
#include "zeichna/render/fRect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zeichna {

class CDxfSolid;
class CTextureEntry;

// What a context measured of one text in the font in force, and where its
// drawing is kept, held by the text so that a repaint at the same zoom
// neither measures nor searches again. The holder forgets it when the text
// changes; the context checks the font and the measuring in force.
struct TextMemo {
    gdi::LOGFONTW font{};
    uint64_t generation = 0; // 0: nothing kept
    Tensa::Vector2f size;
    gdi::KeptTextRef kept;

    void Forget() { *this = TextMemo(); }
};

// One transformed vertex: window x and y (homogeneous in perspective views),
// depth, weight, and its clip code.
struct ClipVert {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;
    int32_t outcode = 0;
};

class DrawContext {
public:
    enum Flags : uint32_t {
        WorldOnDevice = 0x01,
        ViewOnDevice = 0x02,
        ProjectionOnDevice = 0x04,
        WorldViewValid = 0x08,
        WorldViewProjectionValid = 0x10,
        ModelToWindowValid = 0x20,
        WorldViewProjectionForRenderValid = 0x80,
        ModelToWindowForRenderValid = 0x100,
        WorldToModelValid = 0x200,
    };
    // What each kind of change makes stale.
    static constexpr uint32_t ViewChangeFlags = 0x1ba;
    static constexpr uint32_t ProjectionChangeFlags = 0x1b4;
    static constexpr uint32_t WorldChangeFlags = 0x3b9;

    // Outcodes against the clip rectangle; the edges belong to the inside.
    enum ClipCode : uint32_t {
        ClipLeft = 0x01,
        ClipRight = 0x02,
        ClipTop = 0x04,
        ClipBottom = 0x08,
        ClipNear = 0x10,
        ClipFar = 0x20,
    };
    // Combined code of an array: the union of the outcodes in bits 0-5, their
    // common part in bits 8-13. Beyond every edge:
    static constexpr uint32_t ClipAllOutside = 0x3f00;

    enum MarkerStyle : int32_t {
        MarkerSquare = 0,
        MarkerFilled = 1,
        MarkerDiamond = 2,
        MarkerCircle = 4,
        MarkerPlus = 8,
        MarkerCross = 16,
    };

    enum ArrowFlags : uint32_t {
        ArrowAtStart = 0x01,
        ArrowAtEnd = 0x02,
        TickAtStart = 0x04,
        TickAtEnd = 0x08,
        ArrowsOutward = 0x10,
        ArrowSizeInUnits = 0x20,
        ArrowCones = 0x40,
    };

    // The mark MapPoints writes for points outside the clip rectangle.
    static constexpr int32_t OutsidePoint = 2147483647;

    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;

    // The virtual operations keep this order.

    // An orthographic 2D view of the world rectangle in the window rectangle.
    virtual void SetMapping(const fRect& world, const RECT& window, WVT::ScaleMode mode);
    virtual void Flush() = 0;
    virtual void BeginDraw(CDC* dc) = 0;
    virtual void EndDraw() = 0;
    virtual void BeginBatchLines() {}
    virtual void EndBatchLines() {}
    virtual void SetPen(const PenStyle& pen) = 0;
    virtual void SetBrush(const BrushStyle& brush) = 0;
    virtual void SetFont(const FontStyle& font) = 0;
    virtual int SetTextAlign(int align) = 0;
    virtual void SetPointSize(float size, bool scaled) = 0;
    virtual void DrawLineT(int x1, int y1, int x2, int y2) = 0;
    virtual void DrawLineT(POINT a, POINT b) = 0;
    virtual void DrawPolylineT(size_t count, const POINT* pts, bool closed) = 0;
    virtual void DrawPolygonT(size_t count, const POINT* pts) = 0;
    virtual void DrawLine(const Tensa::Vector3d& a, const Tensa::Vector3d& b) = 0;
    virtual void DrawLine(const Tensa::Vector3f& a, const Tensa::Vector3f& b) = 0;
    virtual void DrawLine(const Tensa::Vector2d& a, const Tensa::Vector2d& b, double z) = 0;
    virtual void DrawLine(const Tensa::Vector2f& a, const Tensa::Vector2f& b, float z) = 0;
    virtual void MoveTo2f(float x, float y) = 0;
    virtual void LineTo2f(float x, float y) = 0;
    virtual void MoveTo3f(float x, float y, float z) = 0;
    virtual void LineTo3f(float x, float y, float z) = 0;
    virtual void DrawPolyline(size_t count, const Tensa::Vector3d* pts, bool closed, int cull) = 0;
    virtual void DrawPolyline(size_t count, const Tensa::Vector3f* pts, bool closed, int cull) = 0;
    virtual void DrawPolyline(size_t count, const Tensa::Vector2d* pts, double z, bool closed) = 0;
    virtual void DrawPolyline(size_t count, const Tensa::Vector2f* pts, float z, bool closed) = 0;
    virtual void DrawLines(size_t count, const Tensa::Vector3d* pts) = 0;
    virtual void DrawLines(size_t count, const Tensa::Vector3f* pts) = 0;
    virtual void DrawLines(size_t count, const Tensa::Vector2d* pts, double z) = 0;
    virtual void DrawLines(size_t count, const Tensa::Vector2f* pts, float z) = 0;
    virtual void DrawTriangles(size_t count, const Tensa::Vector3d* pts, size_t stride, const Tensa::Vector3d* normals,
                               size_t normalStride, int cull) = 0;
    virtual void DrawTriangles(size_t count, const Tensa::Vector3f* pts, size_t stride, const Tensa::Vector3f* normals,
                               size_t normalStride, int cull) = 0;
    virtual void DrawTriangles(size_t count, const Tensa::Vector2d* pts, double z, size_t stride) = 0;
    virtual void DrawTriangles(size_t count, const Tensa::Vector2f* pts, float z, size_t stride) = 0;
    virtual void DrawTriangleStrip(size_t count, const Tensa::Vector3d* pts, size_t stride,
                                   const Tensa::Vector3d* normals, size_t normalStride, int cull) = 0;
    virtual void DrawTriangleStrip(size_t count, const Tensa::Vector3f* pts, size_t stride,
                                   const Tensa::Vector3f* normals, size_t normalStride, int cull) = 0;
    virtual void DrawTriangleStrip(size_t count, const Tensa::Vector2d* pts, double z, size_t stride) = 0;
    virtual void DrawTriangleStrip(size_t count, const Tensa::Vector2f* pts, float z, size_t stride) = 0;
    virtual void DrawTriangleFan(size_t count, const Tensa::Vector3d* pts, size_t stride,
                                 const Tensa::Vector3d* normals, size_t normalStride, int cull) = 0;
    virtual void DrawTriangleFan(size_t count, const Tensa::Vector3f* pts, size_t stride,
                                 const Tensa::Vector3f* normals, size_t normalStride, int cull) = 0;
    virtual void DrawTriangleFan(size_t count, const Tensa::Vector2d* pts, double z, size_t stride) = 0;
    virtual void DrawTriangleFan(size_t count, const Tensa::Vector2f* pts, float z, size_t stride) = 0;
    virtual void DrawPolygon(size_t count, const Tensa::Vector3d* pts, int cull) = 0;
    virtual void DrawPolygon(size_t count, const Tensa::Vector3f* pts, int cull) = 0;
    virtual void DrawPolygon(size_t count, const Tensa::Vector2d* pts, double z) = 0;
    virtual void DrawPolygon(size_t count, const Tensa::Vector2f* pts, float z) = 0;
    virtual void DrawPoints(size_t count, const Tensa::Vector3d* pts, size_t stride, const uint32_t* colors,
                            size_t colorStride) = 0;
    virtual void DrawPoints(size_t count, const Tensa::Vector3f* pts, size_t stride, const uint32_t* colors,
                            size_t colorStride) = 0;
    virtual void DrawPoints(size_t count, const Tensa::Vector2d* pts, double z, size_t stride, const uint32_t* colors,
                            size_t colorStride) = 0;
    virtual void DrawPoints(size_t count, const Tensa::Vector2f* pts, float z, size_t stride, const uint32_t* colors,
                            size_t colorStride) = 0;
    virtual void DrawGrid(float x0, float y0, float w, float h, float dx, float dy, uint32_t color) = 0;
    virtual void DrawMarkers(size_t count, const Tensa::Vector3d* pts, size_t stride, int size, MarkerStyle style) = 0;
    virtual void DrawMarkers(size_t count, const Tensa::Vector3f* pts, size_t stride, int size, MarkerStyle style) = 0;
    virtual void DrawMarkers(size_t count, const Tensa::Vector2d* pts, double z, size_t stride, int size,
                             MarkerStyle style) = 0;
    virtual void DrawMarkers(size_t count, const Tensa::Vector2f* pts, float z, size_t stride, int size,
                             MarkerStyle style) = 0;
    virtual void DrawMarkersT(size_t count, const POINT* pts, size_t stride, int size, MarkerStyle style) = 0;
    virtual void DrawIndexedLines(size_t count, const short* indices, size_t vertexCount,
                                  const Tensa::Vector3f* vertices) = 0;
    virtual void DrawIndexedLines(size_t count, const short* indices, size_t vertexCount,
                                  const Tensa::Vector2f* vertices, float z) = 0;
    virtual void DrawIndexedTriangles(size_t count, const short* indices, size_t vertexCount,
                                      const Tensa::Vector3f* vertices, const short* normalIndices,
                                      const Tensa::Vector3f* normals, bool smooth) = 0;
    virtual void DrawIndexedTriangles(size_t count, const short* indices, size_t vertexCount,
                                      const Tensa::Vector2f* vertices, float z) = 0;
    virtual void DrawTextW(const Tensa::Vector3f& position, const wchar_t* text, int length) = 0;
    virtual Tensa::Vector2f GetStrSize(const wchar_t* text, int length) = 0;
    // The same for a text that keeps a memo of its own; contexts that keep
    // nothing measure and draw as above.
    virtual void DrawTextW(const Tensa::Vector3f& position, const std::wstring& text, TextMemo& memo);
    virtual Tensa::Vector2f GetStrSize(const std::wstring& text, TextMemo& memo);
    // A text about to be measured and drawn through its memo in the font in
    // force now: a context that can makes the texts queued so far ready at
    // once, on several threads, in MakeQueuedTexts, and fills their memos.
    // The text must stay as it is until then. Contexts that keep nothing
    // queue nothing, and say so.
    virtual bool QueuesTexts() const;
    virtual void QueueText(const std::wstring& text, TextMemo& memo);
    virtual void MakeQueuedTexts();
    // Lets go of what was queued and not made, on the way out of a paint
    // that failed.
    virtual void DropQueuedTexts();
    virtual void AddSortSolid(CDxfSolid* solid) = 0;
    virtual void DrawSortSolids(int outline, const uint32_t* colors) = 0;
    virtual void DrawSolid(const Tensa::Vector3f* corners, const Tensa::Vector3f* normals,
                           const Tensa::Vector2f* textureCoords, CTextureEntry* texture, float tileWidth,
                           float tileHeight, bool transparent, unsigned char alpha) = 0;

private:
    // Called right before W changes: finish what was collected under the old
    // W, clear WorldChangeFlags (see ReleaseWorldMatrix) and return W.
    virtual D3DXMATRIX& ChangeWorldMatrix() = 0;

protected:
    virtual ~DrawContext();

private:
    // Heads and ticks for the two window points DrawArrows left in the
    // vertex buffer; length is the model length with ArrowSizeInUnits, else 1.
    virtual void DrawArrowsCV(float size, float length, uint32_t flags) = 0;

public:
    void MoveTo(const Tensa::Vector2f& p) { MoveTo2f(p.x, p.y); }
    void MoveTo(const Tensa::Vector2d& p) { MoveTo2f(static_cast<float>(p.x), static_cast<float>(p.y)); }
    void MoveTo(const Tensa::Vector3f& p) { MoveTo3f(p.x, p.y, p.z); }
    void MoveTo(const Tensa::Vector3d& p)
    {
        MoveTo3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    }
    void LineTo(const Tensa::Vector2f& p) { LineTo2f(p.x, p.y); }
    void LineTo(const Tensa::Vector2d& p) { LineTo2f(static_cast<float>(p.x), static_cast<float>(p.y)); }
    void LineTo(const Tensa::Vector3f& p) { LineTo3f(p.x, p.y, p.z); }
    void LineTo(const Tensa::Vector3d& p)
    {
        LineTo3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    }
    void SetNullPen();
    void SetNullBrush();
    void SetVariableFont();
    void SetFixedFont();
    void DrawTextW(const Tensa::Vector3f& position, const std::wstring& text);
    Tensa::Vector2f GetStrSize(const std::wstring& text);
    void DrawRectT(int left, int top, int right, int bottom);
    void DrawRectT(POINT a, POINT b) { DrawRectT(a.x, a.y, b.x, b.y); }
    void DrawRectT(const RECT& r) { DrawRectT(r.left, r.top, r.right, r.bottom); }
    void DrawRect(float left, float top, float right, float bottom);
    void DrawRect(const Tensa::Vector2f& a, const Tensa::Vector2f& b) { DrawRect(a.x, a.y, b.x, b.y); }
    void DrawRect(const fRect& r) { DrawRect(r.left, r.top, r.right, r.bottom); }

    const D3DXMATRIX& GetWorldMatrix() const { return m_pMatrices->m[World]; }
    const D3DXMATRIX& GetViewMatrix() const { return m_pMatrices->m[View]; }
    const D3DXMATRIX& GetProjectionMatrix() const { return m_pMatrices->m[Projection]; }
    const D3DXMATRIX& GetWorldViewMatrix() const;
    const D3DXMATRIX& GetWorldViewProjectionMatrix() const;
    const D3DXMATRIX& GetModelToWindowMatrix() const;
    // While picking these use the projection in force before BeginSelect, so
    // sizes on screen can still be measured.
    const D3DXMATRIX& GetProjectionMatrixForRender() const;
    const D3DXMATRIX& GetWorldViewProjectionMatrixForRender() const;
    const D3DXMATRIX& GetModelToWindowMatrixForRender() const;
    // The identity while W is singular.
    D3DXMATRIX GetWorldToModelMatrix() const;

    void SetWorldMatrix(const D3DXMATRIX& m);
    void SetViewMatrix(const D3DXMATRIX& m);
    void SetProjectionMatrix(const D3DXMATRIX& m);
    void SetIdentity();
    void SetMatrix(const Tensa::Matrix3d& r, const Tensa::Vector3d& t);
    // Rotation RotZYX(a, b, c) and translation.
    void SetMatrix(float a, float b, float c, float tx, float ty, float tz);
    void PushMatrix();
    // Nothing on an empty stack.
    void PopMatrix();
    size_t GetMatrixStackDepth() const { return m_matrixStack.Size(); }

    void TranslateX(float t);
    void TranslateY(float t);
    void TranslateZ(float t);
    void Translate(float x, float y, float z);
    void Translate(const Tensa::Vector3f& v) { Translate(v.x, v.y, v.z); }
    void ScaleX(float s);
    void ScaleY(float s);
    void ScaleZ(float s);
    void Scale(float sx, float sy, float sz);
    void RotateX(float a);
    void RotateY(float a);
    void RotateZ(float a);

    void TranslateXLocal(float t);
    void TranslateYLocal(float t);
    void TranslateZLocal(float t);
    void TranslateLocal(float x, float y, float z);
    void TranslateLocal(const Tensa::Vector3f& v) { TranslateLocal(v.x, v.y, v.z); }
    void ScaleXLocal(float s);
    void ScaleYLocal(float s);
    void ScaleZLocal(float s);
    void ScaleLocal(float sx, float sy, float sz);
    void RotateXLocal(float a);
    void RotateYLocal(float a);
    void RotateZLocal(float a);
    void MultMatrixLocal(const Tensa::Matrix2f& t);
    void MultMatrixLocal(const Tensa::Matrix2d& t);
    void MultMatrixLocal(const Tensa::Matrix3f& t);
    void MultMatrixLocal(const Tensa::Matrix3d& t);
    void MultMatrixLocal(const Tensa::AffineTransformation2f& t);
    void MultMatrixLocal(const Tensa::AffineTransformation2d& t);
    void MultMatrixLocal(const Tensa::AffineTransformation3f& t);
    void MultMatrixLocal(const Tensa::AffineTransformation3d& t);

    // Widened to at least one pixel each way. Invalidates nothing: callers
    // follow it with a mapping, projection or world change.
    void SetClipRect(const RECT& r);
    const RECT& GetClipRect() const { return m_rcClip; }
    const fRect& GetClip() const { return m_rcClipF; }
    const fRect& GetWRect() const { return m_rcWorld; }
    const WVT& GetWVT() const { return m_wvt; }

    bool HasOrthoProjection() const { return m_bOrtho; }
    bool HasPerspectiveProjection() const { return !m_bOrtho; }
    bool IsSelectMode() const { return m_bSelectMode; }
    CDC* GetDC() const { return m_pDC; }
    int32_t GetHorizontalSize() const { return m_nHorzSize; }
    int32_t GetVerticalSize() const { return m_nVertSize; }
    int32_t GetHorizontalResolution() const { return m_nHorzRes; }
    int32_t GetVerticalResolution() const { return m_nVertRes; }
    void SetViewRes(int res) { m_nViewRes = res; }
    int GetViewRes() const { return m_nViewRes; }
    uint32_t GetPenColor() const { return m_crPen; }
    uint32_t GetBrushColor() const { return m_crBrush; }
    void SetTextColor(uint32_t color) { m_crText = color | 0xff000000u; }
    uint32_t GetTextColor() const { return m_crText; }
    NurbRenderer& GetNurb() { return m_nurb; }
    const NurbRenderer& GetNurb() const { return m_nurb; }
    uint32_t GetFlags() const { return m_nFlags; }

    // True when d x scale moves a point by at most 1.5 pixels in x and in y:
    // something extruded along d is seen face on.
    bool FaceOnView(const Tensa::Vector3d& d, double scale) const;

    // Window positions of model points; true when inside the clip rectangle.
    // In perspective views x and y stay homogeneous (not divided by w).
    bool MapPoint(const Tensa::Vector2f& p, POINT& out);
    bool MapPoint(const Tensa::Vector2d& p, POINT& out);
    bool MapPoint(const Tensa::Vector3f& p, POINT& out);
    bool MapPoint(const Tensa::Vector3d& p, POINT& out);
    bool MapPoint(const Tensa::Vector2f& p, Tensa::Vector2f& out);
    bool MapPoint(const Tensa::Vector2d& p, Tensa::Vector2f& out);
    bool MapPoint(const Tensa::Vector3f& p, Tensa::Vector2f& out);
    bool MapPoint(const Tensa::Vector3d& p, Tensa::Vector2f& out);
    bool MapPoints(size_t count, const Tensa::Vector2f* pts, float z, size_t stride, POINT* out, size_t outStride);
    bool MapPoints(size_t count, const Tensa::Vector2d* pts, double z, size_t stride, POINT* out, size_t outStride);
    bool MapPoints(size_t count, const Tensa::Vector3f* pts, size_t stride, POINT* out, size_t outStride);
    bool MapPoints(size_t count, const Tensa::Vector3d* pts, size_t stride, POINT* out, size_t outStride);
    bool MapPoints(size_t count, const Tensa::Vector2f* pts, float z, size_t stride, Tensa::Vector2f* out,
                   size_t outStride);
    bool MapPoints(size_t count, const Tensa::Vector2d* pts, double z, size_t stride, Tensa::Vector2f* out,
                   size_t outStride);
    bool MapPoints(size_t count, const Tensa::Vector3f* pts, size_t stride, Tensa::Vector2f* out, size_t outStride);
    bool MapPoints(size_t count, const Tensa::Vector3d* pts, size_t stride, Tensa::Vector2f* out, size_t outStride);
    bool MapPointWithDepth(const Tensa::Vector2f& p, Tensa::Vector3f& out);
    bool MapPointWithDepth(const Tensa::Vector2d& p, Tensa::Vector3f& out);
    bool MapPointWithDepth(const Tensa::Vector3f& p, Tensa::Vector3f& out);
    bool MapPointWithDepth(const Tensa::Vector3d& p, Tensa::Vector3f& out);
    bool MapPointsWithDepth(size_t count, const Tensa::Vector2f* pts, float z, size_t stride, Tensa::Vector3f* out,
                            size_t outStride);
    bool MapPointsWithDepth(size_t count, const Tensa::Vector2d* pts, double z, size_t stride, Tensa::Vector3f* out,
                            size_t outStride);
    bool MapPointsWithDepth(size_t count, const Tensa::Vector3f* pts, size_t stride, Tensa::Vector3f* out,
                            size_t outStride);
    bool MapPointsWithDepth(size_t count, const Tensa::Vector3d* pts, size_t stride, Tensa::Vector3f* out,
                            size_t outStride);

    // Clip tests: whether a primitive reaches the clip rectangle (the pick
    // rectangle in select mode).

    // Index of the first point inside, -1 when none is.
    int ClipPoints(size_t count, const Tensa::Vector2f* pts, float z, size_t stride);
    int ClipPoints(size_t count, const Tensa::Vector2d* pts, double z, size_t stride);
    int ClipPoints(size_t count, const Tensa::Vector3f* pts, size_t stride);
    int ClipPoints(size_t count, const Tensa::Vector3d* pts, size_t stride);
    bool ClipLine(const Tensa::Vector2f& a, const Tensa::Vector2f& b, float z);
    bool ClipLine(const Tensa::Vector2d& a, const Tensa::Vector2d& b, double z);
    bool ClipLine(const Tensa::Vector3f& a, const Tensa::Vector3f& b);
    bool ClipLine(const Tensa::Vector3d& a, const Tensa::Vector3d& b);
    // count segments from 2 x count points.
    bool ClipLines(size_t count, const Tensa::Vector2f* pts, float z, size_t stride);
    bool ClipLines(size_t count, const Tensa::Vector2d* pts, double z, size_t stride);
    bool ClipLines(size_t count, const Tensa::Vector3f* pts, size_t stride);
    bool ClipLines(size_t count, const Tensa::Vector3d* pts, size_t stride);
    bool ClipPolyline(size_t count, const Tensa::Vector2f* pts, float z, size_t stride);
    bool ClipPolyline(size_t count, const Tensa::Vector2d* pts, double z, size_t stride);
    bool ClipPolyline(size_t count, const Tensa::Vector3f* pts, size_t stride);
    bool ClipPolyline(size_t count, const Tensa::Vector3d* pts, size_t stride);
    // count triangles from 3 x count points.
    bool ClipTriangles(size_t count, const Tensa::Vector2f* pts, float z, size_t stride);
    bool ClipTriangles(size_t count, const Tensa::Vector2d* pts, double z, size_t stride);
    bool ClipTriangles(size_t count, const Tensa::Vector3f* pts, size_t stride);
    bool ClipTriangles(size_t count, const Tensa::Vector3d* pts, size_t stride);
    // count triangles from count + 2 points.
    bool ClipTriangleStrip(size_t count, const Tensa::Vector2f* pts, float z, size_t stride);
    bool ClipTriangleStrip(size_t count, const Tensa::Vector2d* pts, double z, size_t stride);
    bool ClipTriangleStrip(size_t count, const Tensa::Vector3f* pts, size_t stride);
    bool ClipTriangleStrip(size_t count, const Tensa::Vector3d* pts, size_t stride);
    // One filled polygon; every vertex counts.
    bool ClipPolygon(size_t count, const Tensa::Vector2f* pts, float z, size_t stride);
    bool ClipPolygon(size_t count, const Tensa::Vector2d* pts, double z, size_t stride);
    bool ClipPolygon(size_t count, const Tensa::Vector3f* pts, size_t stride);
    bool ClipPolygon(size_t count, const Tensa::Vector3d* pts, size_t stride);
    // Segments between the packed vertices named by index pairs; a pair
    // naming a vertex outside the array is skipped.
    bool ClipIndexedLines(size_t count, const short* indices, size_t vertexCount, const Tensa::Vector3f* vertices);
    bool ClipIndexedLines(size_t count, const short* indices, size_t vertexCount, const Tensa::Vector2f* vertices,
                          float z);
    // Combined code of the corners; ClipAllOutside for an empty box.
    uint32_t ClipBoundingBox(const Tensa::AxisAlignedBox2f& box);
    uint32_t ClipBoundingBox(const Tensa::AxisAlignedBox2d& box);
    uint32_t ClipBoundingBox(const Tensa::AxisAlignedBox3f& box);
    uint32_t ClipBoundingBox(const Tensa::AxisAlignedBox3d& box);

    // Picking: the pick rectangle is magnified to fill the clip rectangle, so
    // every clip test answers for it. Used in pairs.
    void BeginSelect(const RECT& pick);
    void EndSelect();

    // Angular step (radians) that makes a circle of radius r look round.
    double GetCircleZoom(float x, float y, float z, float r) const;
    // 2D arrows and ticks on the line from the first to the second point
    // (orthographic views only).
    void DrawArrows(const Tensa::Vector2f pts[2], float size, uint32_t flags);
    void DrawArrows(const Tensa::Vector2d pts[2], float size, uint32_t flags);
    void DrawArrows(const Tensa::Vector3f pts[2], float size, uint32_t flags);
    void DrawArrows(const Tensa::Vector3d pts[2], float size, uint32_t flags);
    void DrawArrows(const Tensa::Vector2f& a, const Tensa::Vector2f& b, float size, uint32_t flags);
    void DrawArrows(const Tensa::Vector2d& a, const Tensa::Vector2d& b, float size, uint32_t flags);
    void DrawArrows(const Tensa::Vector3f& a, const Tensa::Vector3f& b, float size, uint32_t flags);
    void DrawArrows(const Tensa::Vector3d& a, const Tensa::Vector3d& b, float size, uint32_t flags);
    // Arrows and ticks as model geometry; size in model units.
    void DrawArrows3D(const Tensa::Vector3f pts[2], float size, uint32_t flags);
    void DrawArrows3D(Tensa::Vector3f a, Tensa::Vector3f b, float size, uint32_t flags);
    void DrawNurbCurve(const H3POINT* points, int count, const double* knots, int degree, int coordinates,
                       bool rational);
    bool ClipNurbCurve(const H3POINT* points, int count, const double* knots, int degree, int coordinates,
                       bool rational);

protected:
    DrawContext();

    // For ChangeWorldMatrix of the implementations: clears WorldChangeFlags
    // and returns W for writing.
    D3DXMATRIX& ReleaseWorldMatrix();

    // Transform count points by the model-to-window matrix; return the
    // combined code. The depth forms keep the window depth in orthographic
    // views too.
    uint32_t ClipArray(size_t count, const Tensa::Vector2f* pts, float z, size_t stride, ClipVert* out);
    uint32_t ClipArray(size_t count, const Tensa::Vector2d* pts, double z, size_t stride, ClipVert* out);
    uint32_t ClipArray(size_t count, const Tensa::Vector3f* pts, size_t stride, ClipVert* out);
    uint32_t ClipArray(size_t count, const Tensa::Vector3d* pts, size_t stride, ClipVert* out);
    uint32_t ClipArrayWithDepth(size_t count, const Tensa::Vector2f* pts, float z, size_t stride, ClipVert* out);
    uint32_t ClipArrayWithDepth(size_t count, const Tensa::Vector2d* pts, double z, size_t stride, ClipVert* out);
    uint32_t ClipArrayWithDepth(size_t count, const Tensa::Vector3f* pts, size_t stride, ClipVert* out);
    uint32_t ClipArrayWithDepth(size_t count, const Tensa::Vector3d* pts, size_t stride, ClipVert* out);
    // The same into the vertex buffer.
    uint32_t ProcessVertices(size_t count, const Tensa::Vector2f* pts, float z, size_t stride);
    uint32_t ProcessVertices(size_t count, const Tensa::Vector2d* pts, double z, size_t stride);
    uint32_t ProcessVertices(size_t count, const Tensa::Vector3f* pts, size_t stride);
    uint32_t ProcessVertices(size_t count, const Tensa::Vector3d* pts, size_t stride);
    uint32_t ProcessVerticesWithDepth(size_t count, const Tensa::Vector2f* pts, float z, size_t stride);
    uint32_t ProcessVerticesWithDepth(size_t count, const Tensa::Vector2d* pts, double z, size_t stride);
    uint32_t ProcessVerticesWithDepth(size_t count, const Tensa::Vector3f* pts, size_t stride);
    uint32_t ProcessVerticesWithDepth(size_t count, const Tensa::Vector3d* pts, size_t stride);
    ClipVert* GetVertexBuffer() { return m_pVertexBuffer.get(); }
    size_t GetVertexCount() const { return m_nVertexCount; }
    size_t GetVertexCapacity() const { return m_nVertexCapacity; }
    // Segment tests on the vertex buffer of the last ProcessVertices.
    bool ClipIndexedLinesCV(size_t count, const short* indices);

    // Line (a, b, c) of a clip edge bit: a x + b y + c = 0.
    void IntersectEdgeCV(const float line[3], const ClipVert& from, ClipVert& to) const;
    bool ClipSegmentCV(uint32_t mask, ClipVert& a, ClipVert& b) const;
    // Clips count vertices against the edges of mask; returns how many are
    // left (0 when fewer than 3 remain), which the result then points to.
    size_t ClipPolygonCV(uint32_t mask, size_t count, const ClipVert* vertices, const ClipVert** result) const;

    // True when a primitive whose first three window points are given is to
    // be dropped for the cull value.
    static bool IsCulled(int cull, float x0, float y0, float x1, float y1, float x2, float y2);

    void UpdateWorldViewTransform() const;
    void UpdateWorldViewProjectionTransform() const;
    void UpdateWorldViewProjectionTransformForRender() const;
    void UpdateModelToWindowTransform() const;
    void UpdateModelToWindowTransformForRender() const;
    void UpdateWorldToModelTransform() const;

    // Device sizes: millimetres and pixels.
    int32_t m_nHorzSize = 0;
    int32_t m_nVertSize = 0;
    int32_t m_nHorzRes = 0;
    int32_t m_nVertRes = 0;

    CDC* m_pDC = nullptr;
    uint32_t m_crPen = 0;
    uint32_t m_crBrush = 0;
    uint32_t m_crText = 0;

private:
    enum MatrixIndex {
        World,
        View,
        Projection,
        WorldView,
        WorldViewProjection,
        ModelToWindow,
        SavedProjection,
        WorldViewProjectionForRender,
        ModelToWindowForRender,
        WorldToModel,
        MatrixCount
    };
    struct alignas(16) MatrixBlock {
        D3DXMATRIX m[MatrixCount];
    };

    D3DXMATRIX& Mat(MatrixIndex i) const { return m_pMatrices->m[i]; }
    // W x S, S the window matrix of the clip rectangle.
    void ApplyWindowMatrix(const D3DXMATRIX& src, D3DXMATRIX& dst) const;
    bool EnsureVertexBuffer(size_t n);
    template <class P>
    uint32_t TransformPoints(size_t count, const P* pts, double z, size_t stride, ClipVert* out, bool depth);
    template <class P>
    uint32_t Process(size_t count, const P* pts, double z, size_t stride, bool depth);
    template <class T>
    uint32_t OrthoBoxCodes(const Tensa::AxisAlignedBox3<T>& box);
    template <class P>
    bool MapToPoints(size_t count, const P* pts, double z, size_t stride, POINT* out, size_t outStride);
    // One point into window coordinates; true when it lies inside the clip rectangle.
    template <class P, class O>
    bool MapSingle(const P& p, O& out, bool depth);
    template <class P>
    bool MapToVectors(size_t count, const P* pts, double z, size_t stride, Tensa::Vector2f* out, size_t outStride,
                      bool depth, Tensa::Vector3f* out3);
    template <class P>
    int FirstInside(size_t count, const P* pts, double z, size_t stride);
    template <class P>
    bool SegmentTest(size_t count, const P* pts, double z, size_t stride, bool strip);
    template <class P>
    bool TriangleTest(size_t count, const P* pts, double z, size_t stride, bool strip);
    template <class P>
    bool PolygonTest(size_t count, const P* pts, double z, size_t stride);
    template <class P>
    void Arrows2D(const P pts[2], float size, uint32_t flags);
    bool SegmentsCV(size_t vertexCount, const short* indices, size_t count);
    void SetWorldIfDifferent(const D3DXMATRIX& m);
    template <class M>
    void MultRowsLocal(const M& t, bool affine, double tx, double ty, int dimension);

    mutable uint32_t m_nFlags = 0;
    std::unique_ptr<MatrixBlock> m_pMatrices;
    util::PodVector<D3DXMATRIX> m_matrixStack;
    WVT m_wvt;
    bool m_bOrtho = false;
    bool m_bSelectMode = false;
    RECT m_rcClip;
    fRect m_rcClipF;
    fRect m_rcWorld;
    std::unique_ptr<ClipVert[]> m_pVertexBuffer;
    size_t m_nVertexCapacity = 0;
    size_t m_nVertexCount = 0;
    int32_t m_nViewRes = 100;
    NurbRenderer m_nurb;
    // Working lists of the polygon clipper.
    mutable std::vector<ClipVert> m_polygonWork[2];
};

// Distances in the x-y plane of model coordinates; each lowers the running
// minimum d and never raises it.
void GetPointDist(const Tensa::Vector3f& a, const Tensa::Vector2f& p, float& d);
// To the infinite line through a and b.
void GetLineDist(const Tensa::Vector3f& a, const Tensa::Vector3f& b, const Tensa::Vector2f& p, float& d);
void GetPolylineDist(size_t count, const Tensa::Vector2f* pts, const Tensa::Vector2f& p, float& d);
void GetPolylineDist(size_t count, const Tensa::Vector3f* pts, const Tensa::Vector2f& p, float& d);
void GetLineListDist(size_t count, const Tensa::Vector2f* pts, const Tensa::Vector2f& p, float& d);
void GetLineListDist(size_t count, const Tensa::Vector3f* pts, const Tensa::Vector2f& p, float& d);
void GetPointListDist(size_t count, const Tensa::Vector2f* pts, const Tensa::Vector2f& p, float& d);
void GetPointListDist(size_t count, const Tensa::Vector3f* pts, const Tensa::Vector2f& p, float& d);

// Circles, arcs and ellipses tessellated for the current zoom; angles in
// radians, counter-clockwise from start to end. A radius of 0 or less
// draws and picks nothing.
void DrawLogicCircle(DrawContext& dc, const Tensa::Vector3f& centre, float r, bool filled);
void DrawLogicArc(DrawContext& dc, const Tensa::Vector3f& centre, float r, double start, double end);
void DrawLogicEllipse(DrawContext& dc, const Tensa::Ellipse2f& ellipse, float z, double start, double end, bool filled);
bool PickLogicCircle(DrawContext& dc, const Tensa::Vector3f& centre, float r, const Tensa::Vector2f* pick,
                     float& distance);
bool PickLogicArc(DrawContext& dc, const Tensa::Vector3f& centre, float r, double start, double end,
                  const Tensa::Vector2f* pick, float& distance);
bool PickLogicEllipse(DrawContext& dc, const Tensa::Ellipse2f& ellipse, float z, double start, double end,
                      const Tensa::Vector2f* pick, float& distance);

} // namespace Zeichna
