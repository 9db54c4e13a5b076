/*
 * Draws, picks, edits and stores a single position shown as a marker. Drawing and picking get the
 * marker's half width from MarkerHalfWidth and build the same corner points from it, so a change
 * to one shape has to be made in both. The setters compare first and report through
 * PropertyChanged, which drops the cached bounds, while grip moves, transforms and loading write
 * the members directly and call BoundsChanged. The entity has three stored forms, a versioned
 * binary object, a chunk and a tagged archive record, and each writer must match its reader field
 * for field.
 */
#include "zeichna/entities/DxfPoint.h"

#include "platform/fw/Archive.h"
#include "platform/tensa/ArchiveTensa.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/KZVChunk.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/DxfOutObjects.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Zeichna {

FW_IMPLEMENT_SERIAL(CDxfPoint, CDxfObject, fw::VERSIONABLE_SCHEMA | 0)

namespace {

// Sine of 60 degrees to three places. Draw2D and Pick share it, so the outline tested is the
// outline drawn.
constexpr float kSin60 = 0.866f;
// First version whose binary object carries size and style. SaveObject and ReadObject both test
// it, and the two must agree or every later field is read from the wrong place.
constexpr uint32_t kVersionWithSize = 0x13131410u;

} // namespace

CDxfPoint::CDxfPoint()
{
    // Assigns the whole style word, so any other bit the base constructor may have set is cleared.
    m_nStyle = StyleArrowLengthMode;
}

CDxfPoint::CDxfPoint(const Tensa::Vector3f& position, float size, PointStyle style)
    : m_position(position), m_fPointSize(size), m_nPointStyle(style)
{
    m_nStyle = StyleArrowLengthMode;
}

CDxfPoint::CDxfPoint(const CDxfPoint& other)
    : CDxfObject(other), m_position(other.m_position), m_fPointSize(other.m_fPointSize),
      m_nPointStyle(other.m_nPointStyle)
{}

CDxfPoint& CDxfPoint::operator=(const CDxfPoint& other)
{
    CDxfObject::operator=(other);
    m_position = other.m_position;
    m_fPointSize = other.m_fPointSize;
    m_nPointStyle = other.m_nPointStyle;
    return *this;
}

void CDxfPoint::SetPosition(const Tensa::Vector3f& position)
{
    // Exact comparison, so even the smallest move is reported while setting the same position
    // again is silent.
    if (position.x == m_position.x && position.y == m_position.y && position.z == m_position.z) return;
    m_position = position;
    PropertyChanged(PropPosition, ~uint64_t{0});
}

void CDxfPoint::SetPointStyle(PointStyle style)
{
    if (style == m_nPointStyle) return;
    m_nPointStyle = style;
    PropertyChanged(PropPointStyle, 0);
}

void CDxfPoint::SetPointSize(float size)
{
    if (size == m_fPointSize) return;
    m_fPointSize = size;
    PropertyChanged(PropPointSize, 0);
}

void CDxfPoint::SetPointSizeMode(int mode)
{
    // Only 1 sets the bit; 0, 2 or any other value clears it, so those modes cannot be told apart
    // afterwards.
    const uint16_t word = mode == 1 ? (m_nStyle | StyleArrowLengthMode) : (m_nStyle & ~StyleArrowLengthMode);
    if (word == m_nStyle) return;
    m_nStyle = word;
    PropertyChanged(PropPointSizeMode, 0);
}

void CDxfPoint::PropertyChanged(int id, uint64_t index)
{
    // The size mode is left out because UpdateBounds does not read it. The bounds go before the
    // base class is told, so that anything it triggers does not meet the old box.
    if ((id == PropPosition || id == PropPointStyle || id == PropPointSize) && AreBoundsValid()) InvalidateBounds();
    CDxfObject::PropertyChanged(id, index);
}

float CDxfPoint::MarkerHalfWidth(const DrawContext& dc) const
{
    // In mode 1 the size is already in drawing units. Otherwise the result depends on the
    // context's scale and must be worked out anew for each context.
    if (GetPointSizeMode() == 1) return m_fPointSize;
    return ScreenHalfWidth(dc, m_fPointSize);
}

void CDxfPoint::Draw2D(DrawContext& dc, const TravContext& ctx, const TravState&)
{
    const bool filled = PreDraw(dc, ctx.m_crColor, ctx.m_crFillColor, 0);
    if (!HasMarker()) {
        // Without a marker the size serves as the point size, held to at least 1: a dot of size 3
        // is drawn with 3, one of 0.2 with 1. Any other style gets here only with a size that is
        // not positive, so it is drawn with 1.
        dc.SetPointSize(m_fPointSize > 1.0f ? m_fPointSize : 1.0f, m_nPointStyle != StyleDot);
        dc.DrawPoints(1, &m_position, sizeof(Tensa::Vector3f), nullptr, 0);
        return;
    }
    const float e = MarkerHalfWidth(dc);
    const float x = m_position.x;
    const float y = m_position.y;
    const float z = m_position.z;
    // A fill in the line colour needs no outline unless it is hatched.
    const bool fillOnly = ctx.m_crColor == ctx.m_crFillColor && (m_nFillStyle == 0 || m_nFillStyle == 1);
    switch (m_nPointStyle) {
    case StyleCross:
        dc.DrawLine(Tensa::Vector2f(x - e, y), Tensa::Vector2f(x + e, y), z);
        dc.DrawLine(Tensa::Vector2f(x, y - e), Tensa::Vector2f(x, y + e), z);
        break;
    case StyleTriangle: {
        // The corners lie at distance e from the position, not at the edges of a square: for e = 2
        // at the origin they are (0, 2), (-1.732, -1) and (1.732, -1).
        const Tensa::Vector2f v[3] = {{x, y + e}, {x - kSin60 * e, y - 0.5f * e}, {x + kSin60 * e, y - 0.5f * e}};
        if (filled) {
            dc.DrawTriangles(1, v, z, sizeof(Tensa::Vector2f));
            if (fillOnly) break;
        }
        dc.DrawPolyline(3, v, z, true);
        break;
    }
    case StyleSquare: {
        if (filled) {
            // Two triangles split along the diagonal from upper left to lower right. Both run
            // counter-clockwise, so they face the same way.
            const Tensa::Vector2f t[6] = {{x + e, y + e}, {x - e, y + e}, {x + e, y - e},
                                          {x - e, y - e}, {x + e, y - e}, {x - e, y + e}};
            dc.DrawTriangles(2, t, z, sizeof(Tensa::Vector2f));
            if (fillOnly) break;
        }
        const Tensa::Vector2f v[4] = {{x + e, y + e}, {x - e, y + e}, {x - e, y - e}, {x + e, y - e}};
        dc.DrawPolyline(4, v, z, true);
        break;
    }
    case StyleDiagonalCross:
        dc.DrawLine(Tensa::Vector2f(x + e, y + e), Tensa::Vector2f(x - e, y - e), z);
        dc.DrawLine(Tensa::Vector2f(x + e, y - e), Tensa::Vector2f(x - e, y + e), z);
        break;
    case StyleCircle: DrawLogicCircle(dc, m_position, e, filled); break;
    default: break;
    }
}

// The position is tested first, then the marker's outline, and at most one pick record is added.
// The fill is not tested, so a filled square is hit on its edges or at its centre but not in
// between.
bool CDxfPoint::Pick(DrawContext& dc, const TravContext& ctx, const TravState&) const
{
    // Stays at this huge value when there is a hit but no pick point to measure from, as the
    // distance helpers are then skipped.
    float d = 1e30f;
    bool hit = false;
    const Tensa::Vector2f* pickPoint = ctx.m_pPickPoint;
    // A negative result means the point was clipped away; ClipBounds reads it the same way.
    if (dc.ClipPoints(1, &m_position, sizeof(Tensa::Vector3f)) >= 0) {
        hit = true;
        if (pickPoint) GetPointDist(m_position, *pickPoint, d);
    }
    if (HasMarker()) {
        const float e = MarkerHalfWidth(dc);
        const float x = m_position.x;
        const float y = m_position.y;
        const float z = m_position.z;
        bool markerHit = false;
        switch (m_nPointStyle) {
        case StyleCross: {
            const Tensa::Vector2f v[4] = {{x - e, y}, {x + e, y}, {x, y - e}, {x, y + e}};
            markerHit = dc.ClipLines(2, v, z, sizeof(Tensa::Vector2f));
            if (markerHit && pickPoint) GetLineListDist(2, v, *pickPoint, d);
            break;
        }
        case StyleTriangle: {
            // The first corner is repeated at the end because this call has no closing flag,
            // unlike DrawPolyline in Draw2D. Without it the last edge could not be picked.
            const Tensa::Vector2f v[4] = {
                {x, y + e}, {x - kSin60 * e, y - 0.5f * e}, {x + kSin60 * e, y - 0.5f * e}, {x, y + e}};
            markerHit = dc.ClipPolyline(4, v, z, sizeof(Tensa::Vector2f));
            if (markerHit && pickPoint) GetPolylineDist(4, v, *pickPoint, d);
            break;
        }
        case StyleSquare: {
            const Tensa::Vector2f v[5] = {
                {x + e, y + e}, {x - e, y + e}, {x - e, y - e}, {x + e, y - e}, {x + e, y + e}};
            markerHit = dc.ClipPolyline(5, v, z, sizeof(Tensa::Vector2f));
            if (markerHit && pickPoint) GetPolylineDist(5, v, *pickPoint, d);
            break;
        }
        case StyleDiagonalCross: {
            const Tensa::Vector2f v[4] = {{x + e, y + e}, {x - e, y - e}, {x + e, y - e}, {x - e, y + e}};
            markerHit = dc.ClipLines(2, v, z, sizeof(Tensa::Vector2f));
            if (markerHit && pickPoint) GetLineListDist(2, v, *pickPoint, d);
            break;
        }
        case StyleCircle: markerHit = PickLogicCircle(dc, m_position, e, pickPoint, d); break;
        default: break;
        }
        if (markerHit) {
            if (ctx.m_pPicks) AddPickInfo(*ctx.m_pPicks, d);
            return true;
        }
    }
    // Reached when the marker was missed or there is none; a hit on the bare position still
    // counts.
    if (hit && ctx.m_pPicks) AddPickInfo(*ctx.m_pPicks, d);
    return hit;
}

bool CDxfPoint::GetPickExtent(PickExtent& extent) const
{
    PickExtentBuilder b;
    b.Add(m_position);
    // A screen-sized marker has no fixed extent in drawing units, so only its position goes into
    // the box and its size is handed over separately in screenSize.
    const bool screenSized = HasMarker() && GetPointSizeMode() != 1;
    if (HasMarker() && !screenSized) b.AddSquare(m_position.x, m_position.y, m_position.z, m_fPointSize);
    if (!b.Finish(extent)) return false;
    if (screenSized) extent.screenSize = m_fPointSize;
    return true;
}

size_t CDxfPoint::GetGrips(util::PodVector<Grip>& grips)
{
    Grip grip;
    grip.position = m_position;
    grip.entity = this;
    grip.index = 0;
    grips.PushBack(grip);
    return 1;
}

void CDxfPoint::MoveGrip(int, const Tensa::Vector3f&, const Tensa::Vector3f& moved, const fRect&, uint16_t)
{
    // The new position is taken as absolute. With a single grip the index does not matter, and the
    // old position is not needed.
    m_position = moved;
    BoundsChanged();
}

void CDxfPoint::GetSnaps(SnapMode mode, util::PodVector<Tensa::Vector3f>& points) const
{
    if (mode == SnapNode) points.PushBack(m_position);
}

void CDxfPoint::Translate(const Tensa::Vector3f& offset)
{
    m_position = m_position + offset;
    BoundsChanged();
}

void CDxfPoint::Transform3D(const Tensa::AffineTransformation3d& transform, int)
{
    // The product is formed in double and rounded to float only at the end. Size and style are
    // untouched, so scaling a drawing moves the point without enlarging its marker.
    m_position = Tensa::Vector3f(transform.Transform(Tensa::Vector3d(m_position)));
    BoundsChanged();
}

dxfout::EntityObject* CDxfPoint::DxfOut() const
{
    // Gives null when the memory for the object cannot be had.
    return new (std::nothrow) dxfout::PointObject(*this, m_position);
}

void CDxfPoint::UpdateBounds() const
{
    m_nFlags |= FlagBoundsValid;
    // The same condition as HasMarker. The size counts as drawing units here whatever the size
    // mode: size 0.2 at (1, 2) gives a box from (0.8, 1.8) to (1.2, 2.2).
    if (m_nPointStyle != StyleDot && m_fPointSize > 0.0f) {
        m_bounds.minimum = Tensa::Vector3f(m_position.x - m_fPointSize, m_position.y - m_fPointSize, m_position.z);
        m_bounds.maximum = Tensa::Vector3f(m_position.x + m_fPointSize, m_position.y + m_fPointSize, m_position.z);
    } else {
        m_bounds.minimum = m_bounds.maximum = m_position;
    }
}

uint32_t CDxfPoint::ClipBounds(DrawContext& dc) const
{
    // A bare point is tested directly instead of through its box, which has no extent. All bits
    // set means outside, 0 means not clipped.
    if (!HasMarker()) return dc.ClipPoints(1, &m_position, sizeof(Tensa::Vector3f)) < 0 ? 0xFFFFFFFFu : 0u;
    return CDxfObject::ClipBounds(dc);
}

int CDxfPoint::SaveObject(CBinOutputFile& file, const CDxfDraw* draw, uint32_t version, int flag) const
{
    file.usWrite(TypePoint);
    CDxfObject::SaveObject(file, draw, version, flag);
    file.lWrite(GetColormod1());
    file.lWrite(GetColormod2());
    file.fWrite(m_position.x);
    file.fWrite(m_position.y);
    file.fWrite(m_position.z);
    // For an older target version size and style are dropped, and the matching read leaves those
    // members as they were.
    if (version >= kVersionWithSize) {
        file.fWrite(m_fPointSize);
        file.lWrite(m_nPointStyle);
    }
    return 1;
}

int CDxfPoint::ReadObject(CBinInputFile& file, uint32_t version)
{
    CDxfObject::ReadObject(file, version);
    // Each colour word takes 32 bits in the file, of which the low 16 are kept.
    const uint16_t first = static_cast<uint16_t>(file.lRead());
    const uint16_t second = static_cast<uint16_t>(file.lRead());
    SetColormod(first, second);
    m_position.x = file.fRead();
    m_position.y = file.fRead();
    m_position.z = file.fRead();
    if (version >= kVersionWithSize) {
        m_fPointSize = file.fRead();
        m_nPointStyle = static_cast<PointStyle>(file.lRead());
    }
    BoundsChanged();
    return 1;
}

int CDxfPoint::SaveChunk(CBinOutputFile& file, const CDxfDraw* draw) const
{
    CKZVChunk chunk;
    chunk.InitChunk(kChunkId, 1, &file);
    // The base part and the fields must lie between InitChunk and CloseChunk, in the order
    // ReadChunk takes them.
    CDxfObject::SaveChunk(file, draw);
    file.fWrite(m_position.x);
    file.fWrite(m_position.y);
    file.fWrite(m_position.z);
    file.fWrite(m_fPointSize);
    file.lWrite(m_nPointStyle);
    chunk.CloseChunk(&file);
    return 1;
}

int CDxfPoint::ReadChunk(CBinInputFile& file, const CKZVChunk& chunk)
{
    CDxfObject::ReadChunk(file, chunk);
    // Version 0 chunks hold two colour words ahead of the position. SaveChunk writes none, so
    // reading them from a newer chunk would shift everything after.
    if (chunk.GetVersion() == 0) {
        const uint16_t first = static_cast<uint16_t>(file.lRead());
        const uint16_t second = static_cast<uint16_t>(file.lRead());
        SetColormod(first, second);
    }
    m_position.x = file.fRead();
    m_position.y = file.fRead();
    m_position.z = file.fRead();
    m_fPointSize = file.fRead();
    m_nPointStyle = static_cast<PointStyle>(file.lRead());
    BoundsChanged();
    return 1;
}

void CDxfPoint::Serialize(fw::CArchive& ar)
{
    CDxfObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<uint8_t>(1);
        fw::operator<<(ar, m_position);
        // Defaults are left out of the record. A point of size 0.5 drawn as a circle is stored as
        // tag 1 and the position, tag 2 and 0.5, tag 3 and 4, then 0; with default size and style
        // only tag 1, the position and 0 remain.
        if (m_fPointSize != 0.2f) ar << static_cast<uint8_t>(2) << m_fPointSize;
        if (m_nPointStyle != StyleCross) ar << static_cast<uint8_t>(3) << static_cast<int32_t>(m_nPointStyle);
        ar << static_cast<uint8_t>(0);
        return;
    }
    // Tags may come in any order until 0 ends the record. A missing tag leaves its member alone,
    // so the object must hold the constructor's defaults before loading.
    for (;;) {
        uint8_t tag = 0;
        ar >> tag;
        int32_t style = 0;
        switch (tag) {
        case 0: BoundsChanged(); return;
        case 1: fw::operator>>(ar, m_position); break;
        case 2: ar >> m_fPointSize; break;
        case 3:
            ar >> style;
            m_nPointStyle = static_cast<PointStyle>(style);
            break;
        // A tag carries no length, so an unknown one cannot be skipped.
        default: ar.Fail(fw::ArchiveException::genericException);
        }
    }
}

} // namespace Zeichna
