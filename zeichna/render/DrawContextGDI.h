#pragma once
// The drawing context on a device context: plan view, previews, pictures and
// printouts. Lines and filled faces are collected per (pen colour, brush
// colour) and go out in few device calls; pens, brushes and fonts are made
// once per drawing pass and found again by hash.
#include "platform/fw/HugePages.h"
#include "platform/gdi/DC.h"
#include "zeichna/render/DrawContext.h"
#include "platform/util/HashMap.h"
#include "platform/util/OrderedMap.h"
#include "platform/util/PodVector.h"

#include <cstring>
#include <deque>
#include <utility>
#include <vector>

namespace Zeichna {

class CDxfSolid;

class DrawContextGDI : public DrawContext {
public:
    DrawContextGDI();
    ~DrawContextGDI() override;

    using DrawContext::DrawTextW;
    using DrawContext::GetStrSize;

    void Flush() override;
    void FlushLines();
    void FlushFaces();
    void BeginDraw(CDC* dc) override;
    void EndDraw() override;
    void SetPen(const PenStyle& pen) override;
    void SetBrush(const BrushStyle& brush) override;
    void SetFont(const FontStyle& font) override;
    int SetTextAlign(int align) override;
    void SetPointSize(float size, bool scaled) override;

    void DrawLineT(int x1, int y1, int x2, int y2) override;
    void DrawLineT(POINT a, POINT b) override;
    void DrawPolylineT(size_t count, const POINT* pts, bool closed) override;
    void DrawPolygonT(size_t count, const POINT* pts) override;
    void DrawLine(const Tensa::Vector3d& a, const Tensa::Vector3d& b) override;
    void DrawLine(const Tensa::Vector3f& a, const Tensa::Vector3f& b) override;
    void DrawLine(const Tensa::Vector2d& a, const Tensa::Vector2d& b, double z) override;
    void DrawLine(const Tensa::Vector2f& a, const Tensa::Vector2f& b, float z) override;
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
    void DrawIndexedLines(size_t count, const short* indices, size_t vertexCount,
                          const Tensa::Vector3f* vertices) override;
    void DrawIndexedLines(size_t count, const short* indices, size_t vertexCount, const Tensa::Vector2f* vertices,
                          float z) override;
    void DrawIndexedTriangles(size_t count, const short* indices, size_t vertexCount, const Tensa::Vector3f* vertices,
                              const short* normalIndices, const Tensa::Vector3f* normals, bool smooth) override;
    void DrawIndexedTriangles(size_t count, const short* indices, size_t vertexCount, const Tensa::Vector2f* vertices,
                              float z) override;
    void DrawTextW(const Tensa::Vector3f& position, const wchar_t* text, int length) override;
    Tensa::Vector2f GetStrSize(const wchar_t* text, int length) override;
    void DrawTextW(const Tensa::Vector3f& position, const std::wstring& text, TextMemo& memo) override;
    Tensa::Vector2f GetStrSize(const std::wstring& text, TextMemo& memo) override;
    bool QueuesTexts() const override;
    void QueueText(const std::wstring& text, TextMemo& memo) override;
    void MakeQueuedTexts() override;
    void DropQueuedTexts() override;
    // Text formatted into a world rectangle with the device's text-format flags.
    void DrawFormattedText(const fRect& rect, const wchar_t* text, int length, uint32_t format);
    void DrawFormattedText(const fRect& rect, const std::wstring& text, uint32_t format);

    void AddSortSolid(CDxfSolid* solid) override;
    void DrawSortSolids(int outline, const uint32_t* colors) override;
    void DrawSolid(const Tensa::Vector3f* corners, const Tensa::Vector3f* normals, const Tensa::Vector2f* textureCoords,
                   CTextureEntry* texture, float tileWidth, float tileHeight, bool transparent,
                   unsigned char alpha) override;

    // What the depth sort asks of a solid: its four window corners and depth
    // (false when it cannot be mapped), and setting the context's pen and
    // brush for it (true when it is to be filled). The solids answer
    // themselves; a test may put its own in place, and an empty access puts
    // the solids' back.
    struct SolidAccess {
        bool (*calcDepth)(CDxfSolid* solid, DrawContext& dc, POINT corners[4], float& depth) = nullptr;
        bool (*preDraw)(CDxfSolid* solid, DrawContext& dc) = nullptr;
    };
    static void SetSolidAccess(const SolidAccess& access);

    // What the current pass selected, for views and tests.
    gdi::HPEN GetCurrentPen() const { return m_hPen; }
    gdi::HBRUSH GetCurrentBrush() const { return m_hBrush; }
    gdi::HFONT GetCurrentFont() const { return m_hFont; }
    size_t GetCachedPens() const { return m_penCache.Size(); }
    size_t GetCachedBrushes() const { return m_brushCache.Size(); }
    size_t GetCachedFonts() const { return m_fontCache.Size(); }

private:
    D3DXMATRIX& ChangeWorldMatrix() override;
    void DrawArrowsCV(float size, float length, uint32_t flags) override;

    struct PenHash {
        uint64_t operator()(const PenStyle& p) const;
    };
    struct BrushHash {
        uint64_t operator()(const BrushStyle& b) const;
    };
    // The font a device measures and writes text in.
    static const gdi::LOGFONTW& MeasuringFont(gdi::HDC device)
    {
        static const gdi::LOGFONTW none{};
        const gdi::HFONT font = device->GetCurrentFont();
        return font ? font->logFont : none;
    }
    static bool SameFont(const gdi::LOGFONTW& a, const gdi::LOGFONTW& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
    void WriteText(const Tensa::Vector3f& position, const wchar_t* text, int length, gdi::KeptTextRef* kept);

    struct FontHash {
        uint64_t operator()(const FontStyle& f) const { return f.GetHashCode(); }
    };
    struct Batch {
        util::PodVector<uint32_t> counts;
        util::PodVector<POINT> points;
    };
    using BatchKey = std::pair<uint32_t, uint32_t>;
    struct SortRecord {
        CDxfSolid* solid;
        float depth;
        POINT corners[4];
    };

    POINT* GetBufferFor(uint32_t n);
    POINT* GetBufferFor(uint32_t k, uint32_t n);
    // Drops the last k figures of n points each from the current batch.
    void DropLast(uint32_t k, uint32_t n);
    void BeginLines();
    void BeginFaces();
    void DrawPendingLines();
    void DrawPendingFaces();
    void ClearBatches();
    void SelectIntoBoth(gdi::HGDIOBJ object);
    void SetTextColorOnBoth(uint32_t color);
    gdi::HDC OutputDevice() const { return m_hDC; }

    template <class P>
    POINT Window(const P& p, double z) const;
    template <class P>
    static POINT Window(const D3DXMATRIX& m, const P& p, double z);
    template <class P>
    void LineImpl(const P& a, const P& b, double z);
    template <class P>
    void PolylineImpl(size_t count, const P* pts, double z, bool closed, int cull);
    template <class P>
    void LinesImpl(size_t count, const P* pts, double z);
    template <class P>
    void PolygonImpl(size_t count, const P* pts, double z, int cull);
    // mode 0 list, 1 strip, 2 fan.
    template <class P>
    void TrianglesImpl(size_t count, const P* pts, double z, size_t stride, int cull, int mode);
    void PointsFromBuffer(size_t count, const uint32_t* colors, size_t colorStride);
    template <class P>
    void MarkersImpl(size_t count, const P* pts, double z, size_t stride, int size, MarkerStyle style);
    void IndexedLinesFromBuffer(size_t count, const short* indices, size_t vertexCount);
    void IndexedTrianglesFromBuffer(size_t count, const short* indices, size_t vertexCount);
    void MoveToWindow(POINT p);
    void LineToWindow(POINT p);
    // One marker at the rounded centre; true when something was written.
    bool AddMarker(POINT c, float cx, float cy, int size, int shape, bool filled);

    gdi::HDC m_hDC = nullptr;
    gdi::HDC m_hAttribDC = nullptr;
    gdi::HPEN m_hPen = nullptr;
    gdi::HPEN m_hNullPen;
    gdi::HPEN m_hDCPen;
    gdi::HGDIOBJ m_hOldPen = nullptr;
    gdi::HGDIOBJ m_hOldAttribPen = nullptr;
    gdi::HBRUSH m_hBrush = nullptr;
    gdi::HBRUSH m_hNullBrush;
    gdi::HBRUSH m_hDCBrush;
    gdi::HGDIOBJ m_hOldBrush = nullptr;
    gdi::HGDIOBJ m_hOldAttribBrush = nullptr;
    gdi::HFONT m_hFont = nullptr;
    // The style m_hFont was last chosen for: a plan's texts mostly share one,
    // and then need neither a hash nor a lookup.
    FontStyle m_lastFontStyle;
    gdi::HFONT m_hLastStyleFont = nullptr;
    gdi::HFONT m_hVarFont;
    gdi::HFONT m_hFixedFont;
    gdi::HGDIOBJ m_hOldFont = nullptr;
    bool m_bLinesPending = false;
    bool m_bFacesPending = false;
    util::HashMap<PenStyle, gdi::HPEN, PenHash> m_penCache;
    util::HashMap<BrushStyle, gdi::HBRUSH, BrushHash> m_brushCache;
    util::HashMap<FontStyle, gdi::HFONT, FontHash> m_fontCache;
    gdi::LOGFONTW m_lfVar;
    gdi::LOGFONTW m_lfFixed;
    util::OrderedMap<BatchKey, Batch> m_batches{4};
    Batch* m_pCurBatch = nullptr;
    // Batches found before, one slot per hash of the colours: a plan's
    // entities take turns among a few colours, and the tree's nodes stay put
    // until it is cleared.
    struct RecentBatch {
        BatchKey key;
        Batch* batch = nullptr;
    };
    static constexpr size_t kRecentBatches = 16;
    RecentBatch m_recentBatches[kRecentBatches];
    Batch* FindBatch();
    POINT m_ptCurrent{};
    util::PodVector<SortRecord> m_solids;
    float m_fPointSize = 1.0f;
    // The colour of the last pen set, also when the pen is one of its own
    // (m_crPen then holds no device colour); points without colours take it.
    uint32_t m_crPenColor = 0;
    // Texts queued for the device and, beside each, the memo filled once it
    // made them.
    static constexpr uint64_t kQueuedMemo = UINT64_MAX;
    std::vector<gdi::KeptTextJob, fw::HugeBlockAllocator<gdi::KeptTextJob>> m_queuedTexts;
    std::vector<TextMemo*, fw::HugeBlockAllocator<TextMemo*>> m_queuedMemos;
    // The fonts of the queued texts, each once for a run of texts in it.
    std::deque<gdi::LOGFONTW> m_queuedFonts;
};

} // namespace Zeichna
