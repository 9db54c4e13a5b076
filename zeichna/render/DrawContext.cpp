/*
 * Holds the world, view and projection matrices of a drawing and derives their products only when
 * a getter asks for them. Bits in m_nFlags tell which products are still valid: a new view or
 * projection clears the bits tied to it, and a getter that finds its bit clear recomputes the
 * product, after any product it builds on. Points are row vectors, so products run World x View x
 * Projection and a translation sits in the fourth row. The plain transforms act after the world
 * matrix, along the world axes, while the Local ones act before it, along the model's own axes.
 * The rest maps a world rectangle to a window and gives simple text, rectangle, culling and curve
 * helpers.
 */
#include "zeichna/render/DrawContext.h"

#include "platform/fw/DeviceMetrics.h"
#include "zeichna/document/GeometryHelpers.h"

#include <cmath>
#include <cstring>

namespace Zeichna {

namespace {

D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

// Quarter turns give exact 0 and +-1.
void SinCos(float a, float& s, float& c)
{
    c = std::cos(a);
    s = std::sin(a);
    // The float cosine of a quarter turn is about -4.4e-8 while the sine rounds to exactly 1.
    // Clearing the small partner keeps such residues from creeping into the world matrix over
    // repeated turns.
    if (std::fabs(c) == 1.0f) s = 0.0f;
    if (std::fabs(s) == 1.0f) c = 0.0f;
}

} // namespace

DrawContext::DrawContext() : m_pMatrices(std::make_unique<MatrixBlock>())
{
    Mat(World) = Identity();
    Mat(View) = Identity();
    Mat(Projection) = Identity();

    m_nurb.SetSamplingMethod(NurbRenderer::ChordDeviation);
    m_nurb.SetErrorTolerance(0.5);
    m_nurb.SetUStep(50.0);
    m_nurb.SetCulling(true);

    // The screen is asked once, here, so the four values stay as they were at construction. The
    // RES pair is in pixels and the SIZE pair in millimetres, which together give the pixel
    // density.
    const fw::DeviceCaps screen = fw::DeviceMetrics().Screen();
    m_nHorzRes = screen.Get(fw::HORZRES);
    m_nVertRes = screen.Get(fw::VERTRES);
    m_nHorzSize = screen.Get(fw::HORZSIZE);
    m_nVertSize = screen.Get(fw::VERTSIZE);
}

DrawContext::~DrawContext() = default;

// Clears the dependent flags before handing out the matrix for writing. Finish writing before the
// next getter call: a getter marks its product valid again, and a later write through the same
// reference would go unnoticed.
D3DXMATRIX& DrawContext::ReleaseWorldMatrix()
{
    m_nFlags &= ~WorldChangeFlags;
    return Mat(World);
}

void DrawContext::UpdateWorldViewTransform() const
{
    m_nFlags |= WorldViewValid;
    D3DXMatrixMultiply(&Mat(WorldView), &Mat(World), &Mat(View));
}

void DrawContext::UpdateWorldViewProjectionTransform() const
{
    m_nFlags |= WorldViewProjectionValid;
    // The product starts from WorldView, so that one must be current first. A change of the
    // projection alone leaves WorldView valid and costs just this one multiplication.
    if (!(m_nFlags & WorldViewValid)) UpdateWorldViewTransform();
    D3DXMatrixMultiply(&Mat(WorldViewProjection), &Mat(WorldView), &Mat(Projection));
}

// Differs from the ordinary product in select mode, where SavedProjection stands in for
// Projection. WorldView is shared by both, as it doesn't depend on the projection.
void DrawContext::UpdateWorldViewProjectionTransformForRender() const
{
    m_nFlags |= WorldViewProjectionForRenderValid;
    if (!(m_nFlags & WorldViewValid)) UpdateWorldViewTransform();
    D3DXMatrixMultiply(&Mat(WorldViewProjectionForRender), &Mat(WorldView),
                       &Mat(m_bSelectMode ? SavedProjection : Projection));
}

// Appends the step from clip space to window units, without dividing by w. With a clip rectangle
// of 200 x 100 at the origin, hw = 100, cx = 100, hh = -50 and cy = 50, so the clip point (-1, 1)
// lands at (0, 0), the top left corner. hh is negative because window y grows downwards.
void DrawContext::ApplyWindowMatrix(const D3DXMATRIX& src, D3DXMATRIX& dst) const
{
    const float hw = (m_rcClipF.right - m_rcClipF.left) / 2;
    const float hh = (m_rcClipF.top - m_rcClipF.bottom) / 2;
    const float cx = (m_rcClipF.left + m_rcClipF.right) / 2;
    const float cy = (m_rcClipF.top + m_rcClipF.bottom) / 2;
    for (int r = 0; r < 4; ++r) {
        // The centre is scaled by w rather than added as a constant, so it's still right after a
        // perspective division.
        const float w = src.m[r][3];
        dst.m[r][0] = hw * src.m[r][0] + cx * w;
        dst.m[r][1] = hh * src.m[r][1] + cy * w;
        dst.m[r][2] = src.m[r][2];
        dst.m[r][3] = w;
    }
}

void DrawContext::UpdateModelToWindowTransform() const
{
    m_nFlags |= ModelToWindowValid;
    if (!(m_nFlags & WorldViewProjectionValid)) UpdateWorldViewProjectionTransform();
    ApplyWindowMatrix(Mat(WorldViewProjection), Mat(ModelToWindow));
}

void DrawContext::UpdateModelToWindowTransformForRender() const
{
    m_nFlags |= ModelToWindowForRenderValid;
    // Each mode checks the flag of the product it reads. Outside select mode the ordinary product
    // serves, and no second one is computed.
    if (m_bSelectMode) {
        if (!(m_nFlags & WorldViewProjectionForRenderValid)) UpdateWorldViewProjectionTransformForRender();
        ApplyWindowMatrix(Mat(WorldViewProjectionForRender), Mat(ModelToWindowForRender));
    } else {
        if (!(m_nFlags & WorldViewProjectionValid)) UpdateWorldViewProjectionTransform();
        ApplyWindowMatrix(Mat(WorldViewProjection), Mat(ModelToWindowForRender));
    }
}

void DrawContext::UpdateWorldToModelTransform() const
{
    m_nFlags |= WorldToModelValid;
    // The inverse fails for a singular world matrix, for instance after a scale by 0; the identity
    // then takes its place, so callers get a usable matrix but not a true inverse.
    if (!D3DXMatrixInverse(&Mat(WorldToModel), nullptr, &Mat(World))) Mat(WorldToModel) = Identity();
}

// The reference points at the cached matrix itself. After a change of world or view its contents
// are out of date until the getter is called again, so copy the matrix if it must outlast such a
// change.
const D3DXMATRIX& DrawContext::GetWorldViewMatrix() const
{
    if (!(m_nFlags & WorldViewValid)) UpdateWorldViewTransform();
    return Mat(WorldView);
}

const D3DXMATRIX& DrawContext::GetWorldViewProjectionMatrix() const
{
    if (!(m_nFlags & WorldViewProjectionValid)) UpdateWorldViewProjectionTransform();
    return Mat(WorldViewProjection);
}

const D3DXMATRIX& DrawContext::GetModelToWindowMatrix() const
{
    if (!(m_nFlags & ModelToWindowValid)) UpdateModelToWindowTransform();
    return Mat(ModelToWindow);
}

const D3DXMATRIX& DrawContext::GetProjectionMatrixForRender() const
{
    return Mat(m_bSelectMode ? SavedProjection : Projection);
}

const D3DXMATRIX& DrawContext::GetWorldViewProjectionMatrixForRender() const
{
    if (!m_bSelectMode) return GetWorldViewProjectionMatrix();
    if (!(m_nFlags & WorldViewProjectionForRenderValid)) UpdateWorldViewProjectionTransformForRender();
    return Mat(WorldViewProjectionForRender);
}

// Outside select mode this is the ordinary matrix, so drawing and measuring share one cached
// result.
const D3DXMATRIX& DrawContext::GetModelToWindowMatrixForRender() const
{
    if (!m_bSelectMode) return GetModelToWindowMatrix();
    if (!(m_nFlags & ModelToWindowForRenderValid)) UpdateModelToWindowTransformForRender();
    return Mat(ModelToWindowForRender);
}

D3DXMATRIX DrawContext::GetWorldToModelMatrix() const
{
    if (!(m_nFlags & WorldToModelValid)) UpdateWorldToModelTransform();
    return Mat(WorldToModel);
}

void DrawContext::SetWorldIfDifferent(const D3DXMATRIX& m)
{
    // An identical matrix leaves the flags alone and so keeps the derived products. The comparison
    // is by bytes: 0.0 and -0.0 count as different, which costs no more than a recomputation.
    if (std::memcmp(&m, &Mat(World), sizeof(D3DXMATRIX)) == 0) return;
    // m may live on the stack that PopMatrix shrinks afterwards, never in W.
    const D3DXMATRIX copy = m;
    ChangeWorldMatrix() = copy;
}

void DrawContext::SetWorldMatrix(const D3DXMATRIX& m)
{
    SetWorldIfDifferent(m);
}

void DrawContext::SetViewMatrix(const D3DXMATRIX& m)
{
    Mat(View) = m;
    m_nFlags &= ~ViewChangeFlags;
}

void DrawContext::SetProjectionMatrix(const D3DXMATRIX& m)
{
    Mat(Projection) = m;
    m_nFlags &= ~ProjectionChangeFlags;
    // A perspective projection carries depth into w through _34. With _34 at 0 and _44 at 1 depth
    // has no influence on w.
    m_bOrtho = m._34 == 0.0f && m._44 == 1.0f;
}

void DrawContext::SetIdentity()
{
    SetWorldIfDifferent(Identity());
}

void DrawContext::SetMatrix(const Tensa::Matrix3d& r, const Tensa::Vector3d& t)
{
    D3DXMATRIX m;
    // The indices are swapped because r is written for column vectors and the world matrix for row
    // vectors.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] = static_cast<float>(r.m[j][i]);
    m._41 = static_cast<float>(t.x);
    m._42 = static_cast<float>(t.y);
    m._43 = static_cast<float>(t.z);
    m._44 = 1.0f;
    SetWorldIfDifferent(m);
}

void DrawContext::SetMatrix(float a, float b, float c, float tx, float ty, float tz)
{
    Tensa::Matrix3f r;
    r.RotZYX(a, b, c);
    D3DXMATRIX m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] = r.m[j][i];
    m._41 = tx;
    m._42 = ty;
    m._43 = tz;
    m._44 = 1.0f;
    SetWorldIfDifferent(m);
}

void DrawContext::PushMatrix()
{
    m_matrixStack.PushBack(Mat(World));
}

void DrawContext::PopMatrix()
{
    // A pop without a matching push leaves the world matrix unchanged.
    if (m_matrixStack.Empty()) return;
    // The saved matrix must be taken over before PopBack removes it. If nothing changed since the
    // push, the derived products stay valid.
    SetWorldIfDifferent(m_matrixStack.Back());
    m_matrixStack.PopBack();
}

// Adds to the translation row directly, so the step is in world units whatever the matrix holds.
// Under a world scale of 2, TranslateX(3) moves by 3, while TranslateXLocal(3) moves by 6.
void DrawContext::TranslateX(float t)
{
    ChangeWorldMatrix()._41 += t;
}
void DrawContext::TranslateY(float t)
{
    ChangeWorldMatrix()._42 += t;
}
void DrawContext::TranslateZ(float t)
{
    ChangeWorldMatrix()._43 += t;
}

void DrawContext::Translate(float x, float y, float z)
{
    D3DXMATRIX& w = ChangeWorldMatrix();
    w._41 += x;
    w._42 += y;
    w._43 += z;
}

void DrawContext::ScaleX(float s)
{
    Scale(s, 1.0f, 1.0f);
}
void DrawContext::ScaleY(float s)
{
    Scale(1.0f, s, 1.0f);
}
void DrawContext::ScaleZ(float s)
{
    Scale(1.0f, 1.0f, s);
}

// Scales the columns, fourth row included, and thus also the distance from the world origin: with
// _41 = 5, ScaleX(2) makes it 10. ScaleLocal leaves the translation at 5.
void DrawContext::Scale(float sx, float sy, float sz)
{
    D3DXMATRIX& w = ChangeWorldMatrix();
    for (int r = 0; r < 4; ++r) {
        w.m[r][0] *= sx;
        w.m[r][1] *= sy;
        w.m[r][2] *= sz;
    }
}

// Turns all four rows, so the translation swings round the world axis as well. A positive angle
// takes y towards z; RotateY takes z towards x, and RotateZ takes x towards y.
void DrawContext::RotateX(float a)
{
    float s, c;
    SinCos(a, s, c);
    D3DXMATRIX& w = ChangeWorldMatrix();
    for (int r = 0; r < 4; ++r) {
        const float y = w.m[r][1], z = w.m[r][2];
        w.m[r][1] = y * c - z * s;
        w.m[r][2] = y * s + z * c;
    }
}

void DrawContext::RotateY(float a)
{
    float s, c;
    SinCos(a, s, c);
    D3DXMATRIX& w = ChangeWorldMatrix();
    for (int r = 0; r < 4; ++r) {
        const float x = w.m[r][0], z = w.m[r][2];
        w.m[r][0] = x * c + z * s;
        w.m[r][2] = z * c - x * s;
    }
}

void DrawContext::RotateZ(float a)
{
    float s, c;
    SinCos(a, s, c);
    D3DXMATRIX& w = ChangeWorldMatrix();
    for (int r = 0; r < 4; ++r) {
        const float x = w.m[r][0], y = w.m[r][1];
        w.m[r][0] = x * c - y * s;
        w.m[r][1] = x * s + y * c;
    }
}

void DrawContext::TranslateXLocal(float t)
{
    TranslateLocal(t, 0.0f, 0.0f);
}
void DrawContext::TranslateYLocal(float t)
{
    TranslateLocal(0.0f, t, 0.0f);
}
void DrawContext::TranslateZLocal(float t)
{
    TranslateLocal(0.0f, 0.0f, t);
}

void DrawContext::TranslateLocal(float x, float y, float z)
{
    // Weights the three axis rows by the step, so the move follows the model's present rotation
    // and scale.
    D3DXMATRIX& w = ChangeWorldMatrix();
    for (int c = 0; c < 3; ++c) w.m[3][c] += x * w.m[0][c] + y * w.m[1][c] + z * w.m[2][c];
}

void DrawContext::ScaleXLocal(float s)
{
    ScaleLocal(s, 1.0f, 1.0f);
}
void DrawContext::ScaleYLocal(float s)
{
    ScaleLocal(1.0f, s, 1.0f);
}
void DrawContext::ScaleZLocal(float s)
{
    ScaleLocal(1.0f, 1.0f, s);
}

void DrawContext::ScaleLocal(float sx, float sy, float sz)
{
    D3DXMATRIX& w = ChangeWorldMatrix();
    const float f[3] = {sx, sy, sz};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) w.m[r][c] *= f[r];
}

namespace {

// Rows i and j of w become c row i + s row j and c row j - s row i.
void RotateRows(D3DXMATRIX& w, int i, int j, float s, float c)
{
    for (int k = 0; k < 4; ++k) {
        // Both old values are needed for both results, so they are read before either row is
        // overwritten.
        const float a = w.m[i][k], b = w.m[j][k];
        w.m[i][k] = c * a + s * b;
        w.m[j][k] = c * b - s * a;
    }
}

} // namespace

void DrawContext::RotateXLocal(float a)
{
    float s, c;
    SinCos(a, s, c);
    RotateRows(ChangeWorldMatrix(), 1, 2, s, c);
}

void DrawContext::RotateYLocal(float a)
{
    float s, c;
    SinCos(a, s, c);
    // Ry has the rows (c, 0, -s), (0, 1, 0), (s, 0, c).
    RotateRows(ChangeWorldMatrix(), 2, 0, s, c);
}

void DrawContext::RotateZLocal(float a)
{
    float s, c;
    SinCos(a, s, c);
    RotateRows(ChangeWorldMatrix(), 0, 1, s, c);
}

// W = T' x W over the first three columns: row i becomes the sum over k of
// t(k, i) row k, with the translation added to the fourth row.
template <class M>
void DrawContext::MultRowsLocal(const M& t, bool affine, double tx, double ty, int dimension)
{
    D3DXMATRIX& w = ChangeWorldMatrix();
    // Copies the old rows, since each new row mixes several of them. With dimension 2 the third
    // row of the copy stays unset and isn't read, and the model's z axis keeps its direction and
    // scale.
    double rows[3][3];
    for (int r = 0; r < dimension; ++r)
        for (int c = 0; c < 3; ++c) rows[r][c] = w.m[r][c];
    for (int i = 0; i < dimension; ++i)
        for (int c = 0; c < 3; ++c) {
            double v = 0;
            for (int k = 0; k < dimension; ++k) v += static_cast<double>(t.m[k][i]) * rows[k][c];
            w.m[i][c] = static_cast<float>(v);
        }
    // The translation is measured along the axes as they were before this call, hence the copied
    // rows and not those of w, which are already replaced.
    if (affine)
        for (int c = 0; c < 3; ++c) w.m[3][c] = static_cast<float>(w.m[3][c] + tx * rows[0][c] + ty * rows[1][c]);
}

void DrawContext::MultMatrixLocal(const Tensa::Matrix2f& t)
{
    MultRowsLocal(t, false, 0, 0, 2);
}
void DrawContext::MultMatrixLocal(const Tensa::Matrix2d& t)
{
    MultRowsLocal(t, false, 0, 0, 2);
}
void DrawContext::MultMatrixLocal(const Tensa::Matrix3f& t)
{
    MultRowsLocal(t, false, 0, 0, 3);
}
void DrawContext::MultMatrixLocal(const Tensa::Matrix3d& t)
{
    MultRowsLocal(t, false, 0, 0, 3);
}

void DrawContext::MultMatrixLocal(const Tensa::AffineTransformation2f& t)
{
    MultRowsLocal(t.matrix, true, t.translation.x, t.translation.y, 2);
}

void DrawContext::MultMatrixLocal(const Tensa::AffineTransformation2d& t)
{
    MultRowsLocal(t.matrix, true, t.translation.x, t.translation.y, 2);
}

void DrawContext::MultMatrixLocal(const Tensa::AffineTransformation3f& t)
{
    D3DXMATRIX m;
    Convert::ToD3D(t, m);
    D3DXMATRIX& w = ChangeWorldMatrix();
    D3DXMatrixMultiply(&w, &m, &w);
}

// Sums in double and rounds once on storing, which matters when large translations cancel. With
// unit axes, a world offset of -1000000 and a translation of 1000000.3 leave about 0.3; rounding
// the translation to float first would give 0.3125.
void DrawContext::MultMatrixLocal(const Tensa::AffineTransformation3d& t)
{
    D3DXMATRIX& w = ChangeWorldMatrix();
    double old[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) old[r][c] = w.m[r][c];
    const double tr[3] = {t.translation.x, t.translation.y, t.translation.z};
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i < 3; ++i) {
            double v = 0;
            for (int k = 0; k < 3; ++k) v += t.matrix.m[k][i] * old[k][c];
            w.m[i][c] = static_cast<float>(v);
        }
        w.m[3][c] = static_cast<float>(tr[0] * old[0][c] + tr[1] * old[1][c] + tr[2] * old[2][c] + old[3][c]);
    }
}

void DrawContext::SetClipRect(const RECT& r)
{
    m_rcClip = r;
    // Keeps the rectangle at least one unit wide and high, even if it comes in empty or reversed:
    // left 10 and right 4 become 10 and 11. SetMapping divides by the half sizes, which must not
    // be 0.
    if (m_rcClip.right < m_rcClip.left + 1) m_rcClip.right = m_rcClip.left + 1;
    if (m_rcClip.bottom < m_rcClip.top + 1) m_rcClip.bottom = m_rcClip.top + 1;
    m_rcClipF.SetRect(m_rcClip);
}

void DrawContext::SetMapping(const fRect& world, const RECT& window, WVT::ScaleMode mode)
{
    m_rcWorld = world;
    // Must come before the mapping is computed, which reads the rectangle as adjusted there.
    SetClipRect(window);
    m_wvt.SetMapping(m_rcWorld, m_rcClip, mode);
    m_nFlags &= ~ProjectionChangeFlags;

    const float hw = (m_rcClipF.right - m_rcClipF.left) / 2;
    const float hh = (m_rcClipF.top - m_rcClipF.bottom) / 2;
    const float cx = (m_rcClipF.left + m_rcClipF.right) / 2;
    const float cy = (m_rcClipF.top + m_rcClipF.bottom) / 2;
    // Builds the projection that, once ApplyWindowMatrix has run, gives window x = sx * x + ox.
    // With hw = cx = 100, sx = 2 and ox = 20, _11 is 0.02 and _41 is -0.8; x = 10 then gives -0.6
    // in clip space and 40 in the window, the same as 2 * 10 + 20.
    D3DXMATRIX& p = Mat(Projection);
    p = D3DXMATRIX();
    p._11 = m_wvt.sx / hw;
    p._22 = m_wvt.sy / hh;
    p._33 = 1.0f;
    p._44 = 1.0f;
    p._41 = (m_wvt.ox - cx) / hw;
    p._42 = (m_wvt.oy - cy) / hh;
    m_bOrtho = true;
}

bool DrawContext::FaceOnView(const Tensa::Vector3d& d, double scale) const
{
    const D3DXMATRIX& m = GetModelToWindowMatrix();
    if (std::fabs(d.x * m._11 + d.y * m._21 + d.z * m._31) * scale > 1.5) return false;
    if (std::fabs(d.x * m._12 + d.y * m._22 + d.z * m._32) * scale > 1.5) return false;
    return true;
}

void DrawContext::SetNullPen()
{
    SetPen(PenStyle{5, 0, 0});
}

void DrawContext::SetNullBrush()
{
    SetBrush(BrushStyle{1, 0, 0});
}

void DrawContext::SetVariableFont()
{
    FontStyle f;
    f.pitchAndFamily = 2;
    SetFont(f);
}

void DrawContext::SetFixedFont()
{
    FontStyle f;
    f.pitchAndFamily = 1;
    SetFont(f);
}

void DrawContext::DrawTextW(const Tensa::Vector3f& position, const std::wstring& text)
{
    DrawTextW(position, text.c_str(), static_cast<int>(text.size()));
}

Tensa::Vector2f DrawContext::GetStrSize(const std::wstring& text)
{
    return GetStrSize(text.c_str(), static_cast<int>(text.size()));
}

// The memo is ignored here and the text is drawn straight away.
void DrawContext::DrawTextW(const Tensa::Vector3f& position, const std::wstring& text, TextMemo&)
{
    DrawTextW(position, text);
}

Tensa::Vector2f DrawContext::GetStrSize(const std::wstring& text, TextMemo&)
{
    return GetStrSize(text);
}

// Goes with the three empty methods below: nothing is held back here, so there is nothing to make
// or drop.
bool DrawContext::QueuesTexts() const
{
    return false;
}

void DrawContext::QueueText(const std::wstring&, TextMemo&) {}

void DrawContext::MakeQueuedTexts() {}

void DrawContext::DropQueuedTexts() {}

void DrawContext::DrawRectT(int left, int top, int right, int bottom)
{
    // The corners run round the edge in order; swapping two neighbours would make the outline
    // cross itself.
    const POINT pts[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    DrawPolygonT(4, pts);
}

void DrawContext::DrawRect(float left, float top, float right, float bottom)
{
    const Tensa::Vector2f pts[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    DrawPolygon(4, pts, 0.0f);
}

// Uses the sign of twice the triangle's area. For (0,0), (10,0), (0,10) it is 100, so a negative
// cull rejects the triangle and a positive one keeps it. A triangle of zero area is never culled.
bool DrawContext::IsCulled(int cull, float x0, float y0, float x1, float y1, float x2, float y2)
{
    if (cull == 0) return false;
    const float c = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    return cull > 0 ? c < 0 : c > 0;
}

// The context hands itself to the renderer, which works with the sampling settings made in the
// constructor.
void DrawContext::DrawNurbCurve(const H3POINT* points, int count, const double* knots, int degree, int coordinates,
                                bool rational)
{
    m_nurb.DrawCurve(*this, points, count, knots, degree, coordinates, rational);
}

bool DrawContext::ClipNurbCurve(const H3POINT* points, int count, const double* knots, int degree, int coordinates,
                                bool rational)
{
    return m_nurb.ClipCurve(*this, points, count, knots, degree, coordinates, rational);
}

} // namespace Zeichna
