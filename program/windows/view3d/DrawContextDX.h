#pragma once
// The drawing library's drawing interface on the scene engine: primitives
// become vertices in one shared dynamic vertex buffer, described by a list of
// commands that is drawn in one go whenever the render state must change, so
// that long runs in one state reach the device as few draw calls.
#include "program/scene/BatchRenderer.h"
#include "program/scene/HardwareBuffer.h"
#include "program/scene/LitDrawing.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/Resource.h"
#include "program/scene/VertexDeclaration.h"
#include "platform/tensa/AffineTransformation3.h"
#include "zeichna/document/DXTexture.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/render/DrawStyles.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace dx {
class Camera;
class Font;
class OutlineFont;
struct OutlineGlyph;
class Light;
class Material;
class Texture;
class TextureUnitState;
class Pass;
class ResourceGroup;
} // namespace dx

// Every field of the record but the hash code, the face up to its end.
bool EqualFontStyles(const Zeichna::FontStyle& a, const Zeichna::FontStyle& b);

class DrawContextDX : public Zeichna::DrawContext, public dx::ResourceLoader, public dx::LitDrawing {
public:
    struct Vertex {
        float x, y, z;
        D3DCOLOR color;
    };
    static_assert(sizeof(Vertex) == 16);

    // Formats 1..6: XYZ|DIFFUSE, XYZRHW|DIFFUSE, the two with TEX1, then
    // XYZ|NORMAL|DIFFUSE|SPECULAR without and with TEX1.
    static constexpr DWORD kFormatCodes[6] = {0x42, 0x44, 0x142, 0x144, 0xD2, 0x1D2};
    static constexpr UINT kFormatSizes[6] = {16, 20, 24, 28, 32, 40};
    static constexpr UINT kVertexBufferVertices = 215040; // of 16 bytes
    static constexpr UINT kIndexBufferIndices = 131072;
    static constexpr UINT kFirstLockBytes = 6720; // a multiple of every vertex size
    static constexpr size_t kPatternCount = 58;

    DrawContextDX();
    DrawContextDX(const DrawContextDX&) = delete;
    DrawContextDX& operator=(const DrawContextDX&) = delete;
    ~DrawContextDX() override;

    void SetCamera(dx::Camera* camera) { m_pCamera = camera; }
    // The camera that every mapping sets over the world window, with these
    // depth limits (near, far).
    void SetCamera(dx::Camera* camera, float nearLimit, float farLimit)
    {
        m_pCamera = camera;
        m_fNear = nearLimit;
        m_fFar = farLimit;
    }
    dx::Camera* GetCamera() const { return m_pCamera; }

    void SetMapping(const Zeichna::fRect& world, const RECT& window, Zeichna::WVT::ScaleMode mode) override;
    void Flush() override;
    void BeginDraw(CDC* dc) override;
    void EndDraw() override;
    void BeginBatchLines() override;
    void EndBatchLines() override;
    void SetPen(const Zeichna::PenStyle& pen) override;
    void SetBrush(const Zeichna::BrushStyle& brush) override;
    void SetFont(const Zeichna::FontStyle& font) override;
    int SetTextAlign(int align) override;
    void SetPointSize(float size, bool scaled) override;
    void DrawLine(const Tensa::Vector3d& a, const Tensa::Vector3d& b) override;
    void DrawLine(const Tensa::Vector3f& a, const Tensa::Vector3f& b) override;
    void DrawLine(const Tensa::Vector2d& a, const Tensa::Vector2d& b, double z) override;
    void DrawLine(const Tensa::Vector2f& a, const Tensa::Vector2f& b, float z) override;
    using Zeichna::DrawContext::DrawTextW;
    using Zeichna::DrawContext::GetStrSize;
    // The lower left corner of the text's cell on the position; the alignment is not applied.
    void DrawTextW(const Tensa::Vector3f& position, const wchar_t* text, int length) override;
    Tensa::Vector2f GetStrSize(const wchar_t* text, int length) override;
    void DrawLineT(int x1, int y1, int x2, int y2) override;
    void DrawLineT(POINT a, POINT b) override;
    void DrawPolylineT(size_t count, const POINT* pts, bool closed) override;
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
    void DrawPolygonT(size_t count, const POINT* pts) override;
    void DrawSolid(const Tensa::Vector3f* corners, const Tensa::Vector3f* normals, const Tensa::Vector2f* textureCoords,
                   Zeichna::CTextureEntry* texture, float tileWidth, float tileHeight, bool transparent,
                   unsigned char alpha) override;
    // A polygon filled with a picture, modulated by the brush; no outline.
    virtual void DrawTexturedPolygon(size_t count, const Tensa::Vector3d* pts, const Tensa::Vector2f* uv,
                                     Zeichna::CDXTexture* texture);
    // Window points with a picture in the pattern pass.
    void DrawTexturedPrimitiveT(int type, size_t count, const POINT* pts, const Tensa::Vector2f* uv,
                                Zeichna::CDXTexture* texture);
    // How often a texture repeats along the edges c0-c1 and c0-c3: whole, 1..100; once without lengths.
    static void RepeatFactors(const Tensa::Vector3f* corners, float lengthU, float lengthV, float& ru, float& rv);
    void DrawPoints(size_t count, const Tensa::Vector3d* pts, size_t stride, const uint32_t* colors,
                    size_t colorStride) override;
    void DrawPoints(size_t count, const Tensa::Vector3f* pts, size_t stride, const uint32_t* colors,
                    size_t colorStride) override;
    void DrawPoints(size_t count, const Tensa::Vector2d* pts, double z, size_t stride, const uint32_t* colors,
                    size_t colorStride) override;
    void DrawPoints(size_t count, const Tensa::Vector2f* pts, float z, size_t stride, const uint32_t* colors,
                    size_t colorStride) override;
    void DrawGrid(float x0, float y0, float w, float h, float dx, float dy, uint32_t color) override;
    void DrawIndexedLines(size_t count, const short* indices, size_t vertexCount,
                          const Tensa::Vector3f* vertices) override;
    void DrawIndexedLines(size_t count, const short* indices, size_t vertexCount, const Tensa::Vector2f* vertices,
                          float z) override;
    void DrawIndexedTriangles(size_t count, const short* indices, size_t vertexCount, const Tensa::Vector3f* vertices,
                              const short* normalIndices, const Tensa::Vector3f* normals, bool smooth) override;
    void DrawIndexedTriangles(size_t count, const short* indices, size_t vertexCount, const Tensa::Vector2f* vertices,
                              float z) override;
    void DrawMarkers(size_t count, const Tensa::Vector3d* pts, size_t stride, int size, MarkerStyle style) override;
    void DrawMarkers(size_t count, const Tensa::Vector3f* pts, size_t stride, int size, MarkerStyle style) override;
    void DrawMarkers(size_t count, const Tensa::Vector2d* pts, double z, size_t stride, int size,
                     MarkerStyle style) override;
    void DrawMarkers(size_t count, const Tensa::Vector2f* pts, float z, size_t stride, int size,
                     MarkerStyle style) override;
    void DrawMarkersT(size_t count, const POINT* pts, size_t stride, int size, MarkerStyle style) override;
    void MoveTo2f(float x, float y) override;
    void LineTo2f(float x, float y) override;
    void MoveTo3f(float x, float y, float z) override;
    void LineTo3f(float x, float y, float z) override;

    // dx::ResourceLoader: fills a hatch texture from its pattern.
    void LoadResource(dx::Resource* resource, bool reload) override;

    // Drawing-pass settings: each compares first and flushes only on a change.
    void SetAmbientColor(D3DCOLOR argb);
    void SetDiffuseColor(D3DCOLOR argb);
    void SetSpecularColor(D3DCOLOR argb) override;
    void SetSpecularPower(float power) override;
    void SetDiffuseMaterialSource(DWORD source);
    void SetAmbientMaterialSource(DWORD source);
    void SetSpecularMaterialSource(DWORD source);
    void SetSpecularEnable(bool enable) override;
    void SetDepthCheck(bool check);
    void SetDepthBias(float bias, float slopeScaledBias);
    void SetFillMode(DWORD mode);
    void SetShadeMode(DWORD mode);
    void SetOpaque();
    void SetTwoSidedLighting(bool on) override { m_bLighting = on; }
    bool IsTwoSidedLighting() const { return m_bLighting; }
    void SetLightSource(dx::Light* first);

    // How the context's own unit samples its texture; a change draws what is pending first.
    struct Sampling {
        DWORD minFilter, magFilter, addressU, addressV;
    };
    Sampling GetSampling() const;
    void SetSampling(const Sampling& sampling);

    // Binds the texture's engine texture to the context's own unit; null for none.
    void SetTexture(Zeichna::CDXTexture* texture);
    Zeichna::CDXTexture* GetTexture() const { return m_pTexture; }

    // The pattern of a hatch index 0..57, made on first use; null outside.
    dx::Texture* GetPatternTexture(int32_t index);
    void SetPatternTexture(dx::Texture* texture);

    // Submission: used by the primitives and by the scene drawing.
    void SetVertexFormat(int format);
    void ApplyPass(dx::Pass& pass, bool forceBlending);
    void PreparePrimitiveColors(int type, bool lit);
    void SetFillColors(bool lit);
    void SetPassLighting(bool hasNormals);
    // Room for n vertices of the current format; a request larger than the
    // whole buffer raises D3DERR_INVALIDCALL and changes nothing.
    uint8_t* AddVertices(int type, uint32_t n);
    void BeginIndexedGroup(uint32_t vertices, uint32_t indices);
    void AddIndexedCommand(int type, uint32_t lowest, uint32_t vertexCount, uint32_t indexCount,
                           const uint16_t* indices);
    void EndIndexedGroup() { m_Commands.push_back(8); }
    void DrawPrimitive2f(int type, uint32_t n, const float* pts, size_t stride, float z);
    void DrawPrimitive2d(int type, uint32_t n, const double* pts, size_t stride, double z);
    void DrawPrimitiveN3f(int type, uint32_t n, const float* pts, size_t stride, const float* normals,
                          size_t normalStride);
    void DrawPrimitiveN3d(int type, uint32_t n, const double* pts, size_t stride, const double* normals,
                          size_t normalStride);
    // Window-space marker outlines of format 2: four vertices each; returns the position after them.
    uint8_t* AddPlusMarkerVertices(uint8_t* w, int x, int y, int r) const;
    uint8_t* AddDiamondMarkerVertices(uint8_t* w, int x, int y, int r) const;
    uint8_t* AddCrossMarkerVertices(uint8_t* w, int x, int y, int r) const;

    // What the polygon tessellator hands back: 32-byte records.
    struct TessRecord {
        double x, y, z;
        float u, v;
    };
    static_assert(sizeof(TessRecord) == 32);
    enum TessVariant { TessColour, TessTextured, TessLit, TessLitTextured, TessWindow, TessHatchedWindow };
    // Fills the polygon held in the input records as one contour, odd winding;
    // spatial: in its own plane, else in the x-y plane.
    void TessellatePolygon(int format, bool spatial);
    // Every record the pool gave out is free again for the next polygon.
    void BeginTessPolygon();
    void TessBegin(unsigned kind);
    void TessVertex(TessRecord* record) { m_TessList.push_back(record); }
    TessRecord* TessCombine(const double position[3], TessRecord* const neighbours[4], const float weights[4]);
    // normal: the polygon's, for the lit variants.
    void TessEnd(TessVariant variant, const float* normal);
    TessVariant CurrentTessVariant() const { return m_nTessVariant; }
    const float* CurrentTessNormal() const { return m_TessNormal; }

    void AddSortSolid(Zeichna::CDxfSolid* solid) override { m_SortList.push_back(solid); }
    void DrawSortSolids(int outline, const uint32_t* colors) override;

    void FaceNormalToLight(const float* point, float* normal);
    void FaceNormalToLight(const double* point, float* normal);
    void UpdateModelLight();

    // Text: the texture font serves unscaled, unturned text in plane views;
    // everything else is drawn with outlines.
    bool UsesTextureFont() const { return m_fTextScale <= 1.0f && m_fTextAngle == 0.0f && HasOrthoProjection(); }
    dx::Font* PrepareFont(const wchar_t* text, int length);
    // Writes the six vertices reserved before, or gives them back when a
    // corner lies outside the guard band.
    void AddGlyphQuad(float x, float y, float width, float height, float u, float v, float texelWidth,
                      float texelHeight);
    const Zeichna::FontStyle& GetFontStyle() const { return m_FontStyle; }
    float GetTextScale() const { return m_fTextScale; }
    float GetTextAngle() const { return m_fTextAngle; }
    // Where the outline font hands its glyph primitives: window pixels, each
    // primitive dropped whole beyond the guard band; or the model's x-y plane.
    static void AddGlyphTrianglesWindow(void* context, D3DPRIMITIVETYPE type, uint32_t n, const float* pts);
    // A whole outline text from the font's triangle lists in one request; false
    // (nothing done) when it must go primitive by primitive: near the guard
    // band's edge, larger than the buffer, or a glyph not listed.
    bool AddGlyphListsWindow(dx::OutlineFont& font, const wchar_t* text, uint32_t n);
    static void AddGlyphTrianglesWorld(void* context, D3DPRIMITIVETYPE type, uint32_t n, const float* pts);
    const float* GetGuardBand() const { return m_fGuardBand; }

    // The drawing library's colours (red low) as ARGB, the high byte kept.
    static D3DCOLOR ToARGB(uint32_t color)
    {
        return (color & 0xFF00FF00u) | ((color & 0xFFu) << 16) | ((color >> 16) & 0xFFu);
    }

    // Looked at by the owner and by tests.
    dx::Pass* GetDrawingPass() const { return m_pDrawingPass; }
    dx::Pass* GetPatternPass() const { return m_pPatternPass; }
    const std::vector<int32_t>& GetCommands() const { return m_Commands; }
    bool IsLocked() const { return m_pVertexWrite != nullptr; }
    int GetVertexFormat() const { return m_nFormat; }
    D3DCOLOR GetVertexColor() const { return m_nVertexColor; }
    const float* GetPenPosition() const { return m_fPen; }
    int32_t GetHatch() const { return m_nHatch; }
    dx::Texture* GetCurrentPatternTexture() const { return m_pPatternTexture; }
    dx::VertexBuffer& GetVertexBuffer() { return *m_pVertexBuffer; }
    dx::ResourceGroup* GetResourceGroup() const { return m_pGroup; }

private:
    enum LightKind { LightPoint, LightDirection };

    D3DXMATRIX& ChangeWorldMatrix() override;
    void DrawArrowsCV(float size, float length, uint32_t flags) override;
    void CreateMaterials();
    // The format's declaration and vertex size, leaving a bound texture alone.
    void UseDeclaration(int format);
    void LockVertices(uint32_t n);
    void LockIndices(uint32_t m);
    void FlushVertices();
    void ExecuteCommands();
    // A pass setting changes: what is pending is drawn under the old one.
    void PassChanging();
    void DrawLineInBatch(const float* a, const float* b);
    // Pen colour, lighting off, the given format and the drawing pass.
    void PrepareLines(int format);
    template <class P>
    void PolylineOf(size_t count, const P* pts, float z, bool closed, bool flat);
    // Lists in parts of whole triangles; strips and fans must fit whole.
    template <class P>
    void PointsOf(size_t count, const P* pts, float z, size_t stride, const uint32_t* colors, size_t colorStride);
    template <class P>
    void IndexedGroup(int type, size_t indexCount, const short* indices, size_t vertexCount, const P* vertices,
                      float z);
    template <class P>
    void MarkersOf(size_t count, const P* pts, double z, size_t stride, int size, MarkerStyle style);
    template <class P>
    void PolygonOf(size_t count, const P* pts, double z, bool flat, int cull);
    template <class P>
    void Triangles2(int type, size_t count, const P* pts, double z, size_t stride);
    template <class P>
    void Triangles3(int type, size_t count, const P* pts, size_t stride, const P* normals, size_t normalStride);
    // Whole segments per part: the list may be larger than the buffer.
    uint32_t MaxListVertices(int format, uint32_t perPrimitive) const;
    int32_t LastCommand() const { return m_Commands[m_nLastCommand]; }

    dx::Camera* m_pCamera = nullptr;
    float m_fNear = -1.0f, m_fFar = 1.0f;
    D3DCOLOR m_nVertexColor = 0;
    D3DCOLOR m_nLitDiffuse = 0, m_nLitSpecular = 0;
    D3DCOLOR m_nAmbientCache = 0, m_nDiffuseCache = 0, m_nSpecularCache = 0, m_nEmissiveCache = 0;
    bool m_bLighting = false;
    bool m_bPenVisible = true, m_bBrushVisible = false;
    int32_t m_nHatch = -1;
    dx::Pass* m_pAppliedPass = nullptr;
    dx::Pass* m_pDrawingPass = nullptr;
    dx::Pass* m_pPatternPass = nullptr;

    std::vector<int32_t> m_Commands;
    size_t m_nLastCommand = 0;
    std::vector<dx::RenderRun> m_Runs; // scratch of ExecuteCommands

    uint8_t* m_pVertexWrite = nullptr;
    UINT m_nLockOffset = 0; // byte offset of the locked range's first byte
    UINT m_nFirstVertex = 0;
    UINT m_nNextOffset = 0;
    UINT m_nEndOffset = 0;
    uint16_t* m_pIndexWrite = nullptr;
    UINT m_nFirstIndex = 0;
    UINT m_nNextIndex = 0;
    UINT m_nEndIndex = 0;

    std::unique_ptr<dx::IndexBuffer> m_pIndexBuffer;
    std::unique_ptr<dx::VertexBuffer> m_pVertexBuffer;
    dx::VertexDeclaration m_Declarations[6];
    int m_nFormat = 0;
    dx::RenderOperation m_Operation;
    bool m_bWorldHanded = false;

    float m_fPen[3] = {0, 0, 0};
    bool m_bLineContinues = false;
    bool m_bBatchingLines = false;

    LightKind m_nLightKind = LightPoint;
    D3DXVECTOR3 m_LightWorld{0, 0, 100000};
    D3DXVECTOR3 m_LightModel{0, 0, 100000};
    bool m_bLightModelCurrent = false;

    util::ref_ptr<dx::Material> m_pDefMat;
    util::ref_ptr<dx::Material> m_pPatMat;
    util::ref_ptr<dx::Texture> m_Patterns[kPatternCount];
    dx::TextureUnitState* m_pOwnUnit = nullptr;
    dx::TextureUnitState* m_pPatternUnit = nullptr;
    dx::Texture* m_pPatternTexture = nullptr;
    Zeichna::CDXTexture* m_pTexture = nullptr;
    dx::ResourceGroup* m_pGroup = nullptr;

    std::vector<std::unique_ptr<TessRecord[]>> m_TessBlocks;
    std::vector<TessRecord*> m_TessFree;
    std::vector<TessRecord*> m_TessList;
    std::vector<TessRecord> m_TessInput;
    TessVariant m_nTessVariant = TessColour;
    float m_TessNormal[3] = {0, 0, 1};
    int m_nTessType = 4;
    std::vector<Zeichna::CDxfSolid*> m_SortList;

    Zeichna::FontStyle m_FontStyle;
    float m_fTextScale = 1.0f;
    float m_fTextAngle = 0.0f;
    int m_nTextAlign = 0;
    util::ref_ptr<dx::Font> m_pTextureFont;
    util::ref_ptr<dx::Font> m_pOutlineFont;
    Tensa::AffineTransformation3f m_TextTransform;
    std::vector<const dx::OutlineGlyph*> m_TextGlyphs; // scratch of AddGlyphListsWindow
    float m_fGuardBand[4] = {0, 0, 0, 0};              // left, top, right, bottom [pixels]

    dx::LineRenderer<Vertex> m_LineBatch;
};
