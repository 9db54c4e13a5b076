/*
 * Draws, measures, picks and edits a single-line text whose box hangs on its position by an
 * alignment code. The box rests on a cached width, where 0 means not computed: UpdateWidth
 * estimates it from font metrics, and Draw2D replaces it on a plan view with the width measured on
 * the context. RectCorners turns width, height, alignment and angle into the four corners that
 * bounds, drawing and picking share. Setters go through PropertyChanged, which drops known bounds
 * together with the width. While a text is unmeasured, GetBoundsReach can give a cheaper enclosing
 * box for clipping and pick extents.
 */
#include "zeichna/entities/DxfText.h"

#include "platform/gdi/GlyphRuns.h"
#include "platform/gdi/TextLayout.h"
#include "platform/tensa/Angle.h"
#include "platform/tensa/Matrix2.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/GeometryHelpers.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/DxfOutFaceObjects.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/render/DrawStyles.h"

#include <cmath>
#include <cstring>
#include <new>

namespace Zeichna {

FW_IMPLEMENT_SERIAL(CDxfText, CDxfObject, fw::VERSIONABLE_SCHEMA | 0)

namespace {

using V2f = Tensa::Vector2f;
using V3f = Tensa::Vector3f;

// Indexed by Justify; the low four bits hold the horizontal alignment, the next four the vertical.
// JustifyTopRight, index 5, gives 0x32: top is 3, right is 2.
constexpr int kJustifyCodes[12] = {0x00, 0x01, 0x02, 0x30, 0x31, 0x32, 0x20, 0x21, 0x22, 0x10, 0x11, 0x12};
constexpr int kAlignBottomLeft = 8; // the device's bottom edge and left end

} // namespace

CDxfText::CDxfText()
{
    InitFont();
}

CDxfText::CDxfText(const V3f& position, const std::wstring& contents, float height, float angle, int alignment)
    : m_position(position), m_fHeight(height), m_fAngle(angle), m_strContents(contents), m_nAlignment(alignment)
{
    InitFont();
}

// The reach width and its flag are not copied and start at their defaults, so a copy works out its
// own reach.
CDxfText::CDxfText(const CDxfText& other)
    : CDxfObject(other), m_position(other.m_position), m_fHeight(other.m_fHeight), m_fAngle(other.m_fAngle),
      m_font(other.m_font), m_strContents(other.m_strContents), m_nAlignment(other.m_nAlignment),
      m_fWidth(other.m_fWidth), m_drawn(other.m_drawn)
{}

CDxfText& CDxfText::operator=(const CDxfText& other)
{
    if (this == &other) return *this;
    CDxfObject::operator=(other);
    m_position = other.m_position;
    m_fHeight = other.m_fHeight;
    m_fAngle = other.m_fAngle;
    m_font = other.m_font;
    m_strContents = other.m_strContents;
    m_nAlignment = other.m_nAlignment;
    m_fWidth = other.m_fWidth;
    // The reach was made for the former font and contents. m_bBoundsReached stays, so a reach
    // handed out earlier still makes the next change invalidate the bounds.
    m_fReachWidth = 0.0f;
    m_drawn = other.m_drawn;
    return *this;
}

void CDxfText::InitFont()
{
    m_font = gdi::LOGFONTW{};
    // A negative height in a logical font means character height, without the internal leading.
    m_font.lfHeight = -12;
    m_font.lfWeight = 400;
    const wchar_t face[] = L"Arial";
    for (size_t i = 0; i < 32 && face[i]; ++i) m_font.lfFaceName[i] = face[i];
}

int CDxfText::ToAlignment(Justify justify)
{
    const int j = static_cast<int>(justify);
    return j >= 0 && j < 12 ? kJustifyCodes[j] : 0;
}

// A code outside the table gives JustifyLeft, so only the twelve listed codes survive a round trip
// through ToAlignment.
CDxfText::Justify CDxfText::FromAlignment(int alignment)
{
    for (int j = 0; j < 12; ++j)
        if (kJustifyCodes[j] == alignment) return static_cast<Justify>(j);
    return JustifyLeft;
}

float CDxfText::GetWidth() const
{
    // An estimate that comes out as 0, as for an empty text in the default font, is made again at
    // the next call, since 0 also means not computed.
    if (m_fWidth == 0.0f) UpdateWidth();
    return m_fWidth;
}

// Like the other setters that compare, it returns early on an equal value, so bounds and width
// survive. SetFont reports a change without comparing.
void CDxfText::SetPosition(const V3f& position)
{
    if (position == m_position) return;
    m_position = position;
    PropertyChanged(PropPosition, 0);
}

void CDxfText::SetHeight(float height)
{
    if (height == m_fHeight) return;
    m_fHeight = height;
    PropertyChanged(PropHeight, 0);
}

void CDxfText::SetAngle(float angle)
{
    if (angle == m_fAngle) return;
    m_fAngle = angle;
    PropertyChanged(PropAngle, 0);
}

void CDxfText::SetContents(const std::wstring& contents)
{
    if (contents == m_strContents) return;
    m_strContents = contents;
    PropertyChanged(PropContents, 0);
}

void CDxfText::SetAlignment(int alignment)
{
    if (alignment == m_nAlignment) return;
    m_nAlignment = alignment;
    PropertyChanged(PropAlignment, 0);
}

void CDxfText::SetHorizontalAlignment(HorizontalAlignment h)
{
    // Only the low four bits change: AlignRight on 0x31 gives 0x32.
    SetAlignment((m_nAlignment & ~0x0F) | (static_cast<int>(h) & 0x0F));
}

void CDxfText::SetVerticalAlignment(VerticalAlignment v)
{
    // Only bits 4 to 7 change: AlignTop on 0x01 gives 0x31.
    SetAlignment((m_nAlignment & ~0xF0) | ((static_cast<int>(v) & 0x0F) << 4));
}

void CDxfText::SetFont(const gdi::LOGFONTW& font)
{
    m_font = font;
    PropertyChanged(PropFont, 0);
}

void CDxfText::PropertyChanged(int id, uint64_t index)
{
    if (id == PropContents || id == PropFont || id == PropHeight) m_drawn.Forget();
    // All six ids from 2700 to 2705 move or resize the box. A reach that was handed out counts
    // like valid bounds, because its user may still rely on that box.
    if (id >= PropContents && id <= PropPosition && (AreBoundsValid() || m_bBoundsReached)) InvalidateBounds();
    CDxfObject::PropertyChanged(id, index);
}

void CDxfText::InvalidateBounds()
{
    CDxfObject::InvalidateBounds();
    // This also discards a width measured by Draw2D, so the box goes back to the estimate until
    // the text is drawn again.
    m_fWidth = 0.0f;
    m_fReachWidth = 0.0f;
    m_bBoundsReached = false;
}

void CDxfText::UpdateWidth() const
{
    // The nominal string width over the nominal font height, times the
    // text height and 1.2.
    const bool empty = m_strContents.empty();
    // An empty text measures an X in its place to get a usable font height, while cx stays 0.
    const gdi::TextMetrics m = gdi::MeasureText(m_font, empty ? std::wstring_view(L"X") : m_strContents);
    const float cx = empty ? 0.0f : static_cast<float>(m.width);
    const float cy = static_cast<float>(m.height - m.externalLeading);
    const float aspect = cy > 0.0f ? cx / cy : 1.0f;
    const float scale = m_font.lfHeight != 0 ? cy / std::fabs(static_cast<float>(m_font.lfHeight)) : 1.0f;
    // With a positive cy and a nonzero lfHeight, cy cancels out and the width is cx / |lfHeight| *
    // height * 1.2. For cx 60, lfHeight -12 and height 0.5 that is 5 * 0.6 = 3. GetBoundsReach
    // relies on this form.
    m_fWidth = (scale * aspect) * (m_fHeight * 1.2f);
}

void CDxfText::UpdateBounds() const
{
    // The flag must go up first: CalcBoundsFromSize calls GetOrientedRect, which calls this method
    // again while the bounds are not valid, and the two would recurse without end.
    m_nFlags |= FlagBoundsValid;
    if (m_fWidth == 0.0f) UpdateWidth();
    CalcBoundsFromSize();
}

void CDxfText::CalcBoundsFromSize() const
{
    V2f c[4];
    GetOrientedRect(c);
    Tensa::AxisAlignedBox2f box;
    box.minimum = V2f(3.4028235e38f, 3.4028235e38f);
    box.maximum = V2f(-3.4028235e38f, -3.4028235e38f);
    box.Set(c, 4, sizeof(V2f));
    // The text is flat, so both ends of the box take the position's z.
    m_bounds.minimum = V3f(box.minimum.x, box.minimum.y, m_position.z);
    m_bounds.maximum = V3f(box.maximum.x, box.maximum.y, m_position.z);
}

void CDxfText::GetOrientedRect(V2f corners[4]) const
{
    if (!AreBoundsValid()) UpdateBounds();
    RectCorners(m_fWidth, corners);
}

// The position is the origin of the local box, so the alignment decides which point of the box
// lies on it. With w 4 and h 2, centre and middle give x from -2 to 2 and y from -1 to 1.
void CDxfText::RectCorners(float w, V2f corners[4]) const
{
    const float h = m_fHeight;
    float x0, x1, y0, y1;
    switch (GetHorizontalAlignment()) {
    case AlignLeft: x0 = 0.0f, x1 = w; break;
    case AlignRight: x0 = -w, x1 = 0.0f; break;
    default: x0 = -w / 2, x1 = w / 2; break;
    }
    switch (GetVerticalAlignment()) {
    case AlignBottom: y0 = 0.0f, y1 = h; break;
    case AlignMiddle: y0 = -h / 2, y1 = h / 2; break;
    case AlignTop: y0 = -h, y1 = 0.0f; break;
    // Baseline, and codes above 3, put a quarter of the height below the position: h 2 spans -0.5
    // to 1.5.
    default: y0 = -0.25f * h, y1 = 0.75f * h; break;
    }
    // A plan's texts mostly share one turn: its matrix is kept.
    thread_local float turn = 0.0f;
    thread_local Tensa::Matrix2f r = Tensa::Matrix2f().Rot(0.0f);
    // The bits are compared, not the values, so a NaN angle, which never equals itself, does not
    // rebuild the matrix on each call. turn and r must change together; each thread has its own
    // pair, so no lock is needed.
    if (std::memcmp(&turn, &m_fAngle, sizeof turn) != 0) {
        r.Rot(m_fAngle);
        turn = m_fAngle;
    }
    const V2f local[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    // Turning comes before shifting, so the box turns about the position and not about the
    // drawing's origin.
    for (int k = 0; k < 4; ++k) corners[k] = r * local[k] + V2f(m_position.x, m_position.y);
}

void CDxfText::SelectFont(DrawContext& dc) const
{
    FontStyle font;
    // The memcpy below copies the whole face name by the size of the target, so both arrays must
    // be equally large.
    static_assert(sizeof(FontStyle::faceName) == sizeof(gdi::LOGFONTW::lfFaceName));
    font.height = m_font.lfHeight;
    font.width = m_font.lfWidth;
    font.escapement = m_font.lfEscapement;
    font.orientation = m_font.lfOrientation;
    font.weight = m_font.lfWeight;
    font.italic = m_font.lfItalic;
    font.underline = m_font.lfUnderline;
    font.strikeOut = m_font.lfStrikeOut;
    font.charSet = m_font.lfCharSet;
    font.outPrecision = m_font.lfOutPrecision;
    font.clipPrecision = m_font.lfClipPrecision;
    font.quality = m_font.lfQuality;
    font.pitchAndFamily = m_font.lfPitchAndFamily;
    std::memcpy(font.faceName, m_font.lfFaceName, sizeof font.faceName);
    // These two follow the plain copy, which would otherwise overwrite what they set from the
    // text's height and angle.
    font.Height(dc, m_fHeight, V3f::UNIT_Y);
    font.Angle(dc, m_fAngle, V3f::UNIT_X);
    dc.SetFont(font);
}

void CDxfText::PrepareDraw2D(DrawContext& dc, const TravContext& ctx)
{
    // Texts the paint leaves out, and outlines, need nothing made.
    if ((ctx.m_nClipCode & 0xFFu) && (ClipBounds(dc) & DrawContext::ClipAllOutside)) return;
    if (GetRasterOp(dc) != kRopCopyPen && dc.GetDC()) return;
    // Alignment and font are selected as in Draw2D, so what is queued into m_drawn fits the later
    // drawing.
    const int oldAlign = dc.SetTextAlign(kAlignBottomLeft);
    SelectFont(dc);
    dc.QueueText(m_strContents, m_drawn);
    dc.SetTextAlign(oldAlign);
}

void CDxfText::Draw2D(DrawContext& dc, const TravContext& ctx, const TravState&)
{
    const int oldAlign = dc.SetTextAlign(kAlignBottomLeft);
    SelectFont(dc);

    if (dc.HasOrthoProjection()) {
        // Measured on the context: the window width taken back into the
        // drawing's units.
        Tensa::AffineTransformation3f t;
        Convert::FromD3D(dc.GetModelToWindowMatrix(), t);
        // A matrix that cannot be inverted leaves the width as it was, and the text is drawn with
        // the cached or estimated one.
        if (t.matrix.Invert()) {
            const V2f size = dc.GetStrSize(m_strContents, m_drawn);
            // The first column of the inverse is one window pixel along x in drawing units, and
            // its length holds whatever the view's turn. With a 0.03 and b 0.04 a pixel is 0.05
            // units, so 100 pixels make a width of 5.
            const float a = t.matrix.m[0][0];
            const float b = t.matrix.m[1][0];
            const float width = std::sqrt(a * a + b * b) * size.x;
            const bool changed = width != m_fWidth;
            m_fWidth = width;
            CalcBoundsFromSize();
            // Picks test the box drawn last.
            if (changed && m_pOwner) m_pOwner->PickExtentChanged(*this);
        }
    }
    V2f corners[4];
    GetOrientedRect(corners);
    // Corner 0 is the turned box's bottom-left, matching kAlignBottomLeft. The text's own
    // alignment is already contained in the corners and must not be applied a second time.
    const V3f reference(corners[0].x, corners[0].y, m_position.z);
    if (GetRasterOp(dc) != kRopCopyPen && dc.GetDC()) {
        DrawTextOutline(dc, reference, m_strContents);
    } else {
        dc.SetTextColor(ctx.m_crColor | 0xFF000000u);
        dc.DrawTextW(reference, m_strContents, m_drawn);
    }
    dc.SetTextAlign(oldAlign);
}

void CDxfText::Draw3D(DrawContext& dc, const TravContext& ctx, const TravState& state)
{
    if (ctx.m_nFlags & TravContext::FlagTextsNo3D) return;
    Draw2D(dc, ctx, state);
}

bool CDxfText::Pick(DrawContext& dc, const TravContext& ctx, const TravState&) const
{
    V2f c[4];
    GetOrientedRect(c);
    if (!dc.ClipPolygon(4, c, 0.0f, sizeof(V2f))) return false;
    float d = 1e30f;
    if (ctx.m_pPickPoint) {
        const auto at = [&](int k) { return V3f(c[k].x, c[k].y, 0.0f); };
        // Corner 3 wraps to corner 0, so the four edges close the rectangle, beginning with the
        // left one. Without a pick point the distance reported stays 1e30.
        for (int k : {3, 0, 1, 2}) GetLineDist(at(k), at((k + 1) % 4), *ctx.m_pPickPoint, d);
    }
    if (ctx.m_pPicks) AddPickInfo(*ctx.m_pPicks, d);
    return true;
}

bool CDxfText::GetPickExtent(PickExtent& extent) const
{
    // Pick tests the rectangle at height 0.
    PickExtentBuilder b;
    Tensa::AxisAlignedBox3f reach;
    if (GetBoundsReach(reach)) {
        // Picks that reach the text measure it.
        for (const float x : {reach.minimum.x, reach.maximum.x})
            for (const float y : {reach.minimum.y, reach.maximum.y}) {
                // Adding both heights makes the extent cover the plane Pick tests as well as the
                // one the text lies in.
                b.Add(x, y, 0.0);
                b.Add(x, y, m_position.z);
            }
        return b.Finish(extent);
    }
    V2f c[4];
    GetOrientedRect(c);
    for (const V2f& p : c) {
        b.Add(p.x, p.y, 0.0);
        b.Add(p.x, p.y, m_position.z);
    }
    return b.Finish(extent);
}

bool CDxfText::GetBoundsReach(Tensa::AxisAlignedBox3f& reach) const
{
    // Known bounds, or a width that makes them, cost nothing more.
    if (AreBoundsValid() || m_fWidth != 0.0f || !gdi::MeasuresWithPango()) return false;
    // Written with a negation so that a NaN height is refused too. lfHeight is the divisor below,
    // so 0 is refused as well.
    if (!(m_fHeight > 0.0f) || m_font.lfHeight == 0) return false;
    if (m_fReachWidth == 0.0f) {
        int32_t pixels = 0;
        if (!gdi::TextWidthBound(m_font, m_strContents, &pixels)) return false;
        // UpdateWidth's estimate from a measure of at most that many
        // pixels, with room for its roundings.
        m_fReachWidth =
            static_cast<float>(pixels) / std::fabs(static_cast<float>(m_font.lfHeight)) * (m_fHeight * 1.2f) * 1.001f;
        m_bBoundsReached = true;
    }
    const float w = m_fReachWidth;
    V2f c[4];
    RectCorners(w, c);
    Tensa::AxisAlignedBox2f box;
    box.minimum = V2f(3.4028235e38f, 3.4028235e38f);
    box.maximum = V2f(-3.4028235e38f, -3.4028235e38f);
    box.Set(c, 4, sizeof(V2f));
    const float pad = 1e-3f * (w + m_fHeight);
    reach.minimum = V3f(box.minimum.x - pad, box.minimum.y - pad, m_position.z);
    reach.maximum = V3f(box.maximum.x + pad, box.maximum.y + pad, m_position.z);
    // A NaN or infinite position or angle gives no usable box; the callers then fall back to the
    // real bounds.
    for (const V3f& p : {reach.minimum, reach.maximum})
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    return true;
}

uint32_t CDxfText::ClipBounds(DrawContext& dc) const
{
    // On a plan, a reach wholly inside or wholly outside the window answers
    // for the box it holds.
    Tensa::AxisAlignedBox3f reach;
    if (dc.HasOrthoProjection() && GetBoundsReach(reach)) {
        const uint32_t code = dc.ClipBoundingBox(reach);
        // A reach that straddles the window's edge says nothing sure about the smaller box inside
        // it, so only then does a plan view go on to the real bounds.
        if (code == 0 || (code & DrawContext::ClipAllOutside)) return code;
    }
    return CDxfObject::ClipBounds(dc);
}

size_t CDxfText::GetGrips(util::PodVector<Grip>& grips)
{
    Grip g;
    g.position = m_position;
    g.entity = this;
    g.index = 0;
    grips.PushBack(g);
    return 1;
}

// The index is ignored because GetGrips hands out a single grip, the position.
void CDxfText::MoveGrip(int, const V3f&, const V3f& to, const fRect&, uint16_t)
{
    m_position = to;
    PropertyChanged(PropPosition, 0);
}

void CDxfText::GetSnaps(SnapMode mode, util::PodVector<V3f>& points) const
{
    if (mode == SnapInsertion) points.PushBack(m_position);
}

void CDxfText::Translate(const V3f& offset)
{
    m_position += offset;
    PropertyChanged(PropPosition, 0);
}

// Only the position goes through the transformation; the angle and height are changed in Rotate3D_
// and Scale3D_.
void CDxfText::Transform3D(const Tensa::AffineTransformation3d& t, int)
{
    m_position = V3f(t.Transform(Tensa::Vector3d(m_position)));
    PropertyChanged(PropPosition, 0);
}

void CDxfText::Rotate3D_(double a, double b, double c, const V3f& centre)
{
    CDxfObject::Rotate3D_(a, b, c, centre);
    // Only c, in radians, turns the text within its plane; a and b leave the stored angle alone.
    m_fAngle = Tensa::AdjustAngle(static_cast<float>(m_fAngle + c));
}

void CDxfText::Scale3D_(float sx, float sy, float sz, const V3f& centre)
{
    CDxfObject::Scale3D_(sx, sy, sz, centre);
    // The text has one size, so the height follows sx alone.
    m_fHeight *= sx;
}

dxfout::EntityObject* CDxfText::DxfOut() const
{
    return new (std::nothrow) dxfout::TextObject(*this);
}

} // namespace Zeichna
