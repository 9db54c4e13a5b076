/*
 * Implements an entity made of four corners: drawing, hit testing, corner editing, transformation
 * and several forms of storage. The corners are the state most methods share. SetPoint, MoveGrip,
 * the transforms and the readers write them and then call BoundsChanged, so that the box built by
 * UpdateBounds is not used stale. Archive, object, chunk and Pro records each have their own
 * layout, so a field added to one does not appear in the others. The readers settle whether a
 * record is complete before they overwrite any corner.
 */
#include "zeichna/entities/DxfTrace.h"

#include "platform/fw/Archive.h"
#include "platform/tensa/ArchiveTensa.h"
#include "platform/tensa/Matrix3.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/ColorHelpers.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/KZVChunk.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/DxfOutFaceObjects.h"
#include "zeichna/entities/StorageHelpers.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Zeichna {

FW_IMPLEMENT_SERIAL(CDxfTrace, CDxfObject, fw::VERSIONABLE_SCHEMA | 0)

namespace {

using V3f = Tensa::Vector3f;
using V3d = Tensa::Vector3d;

constexpr int32_t kChunkVersion = 1;
constexpr uint32_t kProWithWords = 0x13131316u; // above it, also z
// Lies above kProWithWords, so a version that carries a layer also carries the colour words, the
// group and z. ReadFromProFile relies on this when it sizes its buffer.
constexpr uint32_t kProWithLayer = 0x131313A5u; // above it
constexpr uint32_t kObjectWithGroup = 101;

} // namespace

CDxfTrace::CDxfTrace() = default;

// Reads four vectors from corners, so the pointer must lead to at least that many.
CDxfTrace::CDxfTrace(const V3f* corners, const V3f& direction, float thickness)
    : m_normal(direction), m_fThickness(thickness)
{
    for (int i = 0; i < 4; ++i) m_points[i] = corners[i];
}

CDxfTrace::CDxfTrace(const CDxfTrace& other)
    : CDxfObject(other), m_normal(other.m_normal), m_fThickness(other.m_fThickness)
{
    for (int i = 0; i < 4; ++i) m_points[i] = other.m_points[i];
}

CDxfTrace& CDxfTrace::operator=(const CDxfTrace& other)
{
    if (this == &other) return *this;
    CDxfObject::operator=(other);
    for (int i = 0; i < 4; ++i) m_points[i] = other.m_points[i];
    m_normal = other.m_normal;
    m_fThickness = other.m_fThickness;
    return *this;
}

// Compares each component with the Z axis within 1e-5. (0, 0, 1.000001) therefore counts as no
// special direction, while (0, 0, -1) differs by 2 in z and does count.
bool CDxfTrace::HasNormal() const
{
    const V3f& z = V3f::UNIT_Z;
    constexpr float eps = 1e-5f;
    return std::fabs(m_normal.x - z.x) > eps || std::fabs(m_normal.y - z.y) > eps || std::fabs(m_normal.z - z.z) > eps;
}

// Reports a property change but leaves the bounds alone, because UpdateBounds builds the box from
// the corners only.
void CDxfTrace::SetThickness(float t)
{
    if (t == m_fThickness) return;
    m_fThickness = t;
    PropertyChanged(PropThickness, 0);
}

// The index is not checked here and must be 0 to 3; MoveGrip does its own check.
void CDxfTrace::SetPoint(int i, const V3f& p)
{
    if (m_points[i] == p) return;
    m_points[i] = p;
    BoundsChanged();
}

void CDxfTrace::Draw2D(DrawContext& dc, const TravContext& ctx, const TravState&)
{
    PreDraw(dc, ctx.m_crColor, ctx.m_crFillColor, 0);
    dc.DrawPolygon(4, m_points, 0);
}

bool CDxfTrace::Pick(DrawContext& dc, const TravContext& ctx, const TravState&) const
{
    if (!dc.ClipPolygon(4, m_points, sizeof(V3f))) return false;
    // Stays at this huge value when the context has no pick point, so the pick is still recorded,
    // just without a real distance.
    float d = 1e30f;
    if (ctx.m_pPickPoint)
        for (int k : {3, 0, 1, 2}) GetLineDist(m_points[k], m_points[(k + 1) % 4], *ctx.m_pPickPoint, d);
    if (ctx.m_pPicks) AddPickInfo(*ctx.m_pPicks, d);
    return true;
}

bool CDxfTrace::GetPickExtent(PickExtent& extent) const
{
    PickExtentBuilder b;
    for (const V3f& p : m_points) b.Add(p);
    return b.Finish(extent);
}

size_t CDxfTrace::GetGrips(util::PodVector<Grip>& grips)
{
    for (int i = 0; i < 4; ++i) {
        Grip g;
        g.position = m_points[i];
        g.entity = this;
        // The grip index is the corner number, which is what MoveGrip expects to get back.
        g.index = i;
        grips.PushBack(g);
    }
    return 4;
}

void CDxfTrace::MoveGrip(int k, const V3f&, const V3f& to, const fRect&, uint16_t)
{
    if (k < 0 || k > 3) return;
    m_points[k] = to;
    BoundsChanged();
}

void CDxfTrace::GetSnaps(SnapMode mode, util::PodVector<V3f>& points) const
{
    if (mode == SnapEndPoint)
        for (const V3f& p : m_points) points.PushBack(p);
    if (!HasNormal()) return;
    Tensa::Matrix3f a;
    // ArbAxis builds the axes of the DXF arbitrary axis rule from the direction, and the snap
    // points are turned by that matrix. With the plain Z direction the step is left out.
    a.ArbAxis(m_normal);
    for (V3f& p : points) p = a * p;
}

void CDxfTrace::Translate(const V3f& offset)
{
    for (V3f& p : m_points) p += offset;
    BoundsChanged();
}

// Calculates in double and rounds to float only on storing. The kind flags are not needed, since
// each corner goes through the full transformation whatever it contains.
void CDxfTrace::Transform3D(const Tensa::AffineTransformation3d& t, int)
{
    for (V3f& p : m_points) p = V3f(t.Transform(V3d(p)));
    BoundsChanged();
}

// Const because bounds are worked out on demand; the flag and the box are a cache, not part of the
// entity's content.
void CDxfTrace::UpdateBounds() const
{
    m_nFlags |= FlagBoundsValid;
    m_bounds.Set(m_points, 4);
}

// Gives back null when memory runs out, because of the nothrow new, so the result has to be
// tested.
dxfout::EntityObject* CDxfTrace::DxfOut() const
{
    return new (std::nothrow) dxfout::TraceObject(*this);
}

// Writes the current chunk version, which has no colour words after the base part. ReadChunk
// expects those only in version 0.
int CDxfTrace::SaveChunk(CBinOutputFile& file, const CDxfDraw* draw) const
{
    CKZVChunk chunk;
    chunk.InitChunk(kChunkId, kChunkVersion, &file);
    CDxfObject::SaveChunk(file, draw);
    for (const V3f& p : m_points) {
        file.fWrite(p.x);
        file.fWrite(p.y);
        file.fWrite(p.z);
    }
    chunk.CloseChunk(&file);
    return 1;
}

int CDxfTrace::ReadChunk(CBinInputFile& file, const CKZVChunk& chunk)
{
    if (!CDxfObject::ReadChunk(file, chunk)) return 0;
    const bool colours = chunk.GetVersion() == 0;
    // Four corners of three 4-byte floats make 48 bytes, and version 0 has two 4-byte colour words
    // before them, 56 in all. The base part has been read by now, so a 0 from here leaves the
    // corners as they were but not necessarily the base fields.
    if (BytesLeft(file, chunk) < 48u + (colours ? 8u : 0u)) return 0;
    if (colours) {
        const uint16_t c1 = static_cast<uint16_t>(file.lRead());
        const uint16_t c2 = static_cast<uint16_t>(file.lRead());
        SetColormod(c1, c2);
    }
    for (V3f& p : m_points) {
        p.x = file.fRead();
        p.y = file.fRead();
        p.z = file.fRead();
    }
    BoundsChanged();
    return 1;
}

int CDxfTrace::SaveObject(CBinOutputFile& file, const CDxfDraw* draw, uint32_t version, int flag) const
{
    // The type word goes ahead of the base fields; ReadObject does not read it itself.
    file.usWrite(TypeTrace);
    CDxfObject::SaveObject(file, draw, version, flag);
    file.lWrite(GetColormod1());
    file.lWrite(GetColormod2());
    for (const V3f& p : m_points) {
        file.fWrite(p.x);
        file.fWrite(p.y);
        file.fWrite(p.z);
    }
    return 1;
}

int CDxfTrace::ReadObject(CBinInputFile& file, uint32_t version)
{
    // The minimum is 56 bytes: two colour words and 48 bytes of corners. From version 101 on, 8
    // more are required, which makes 64. Testing before the first read means a short record
    // changes nothing.
    if (file.GetRemaining() < (version >= kObjectWithGroup ? 8u : 0u) + 8u + 48u) return 0;
    CDxfObject::ReadObject(file, version);
    const uint16_t c1 = static_cast<uint16_t>(file.lRead());
    const uint16_t c2 = static_cast<uint16_t>(file.lRead());
    SetColormod(c1, c2);
    for (V3f& p : m_points) {
        p.x = file.fRead();
        p.y = file.fRead();
        p.z = file.fRead();
    }
    BoundsChanged();
    return 1;
}

int CDxfTrace::WriteToProFile(CBinOutputFile& file, uint32_t version, const CDxfDraw* draw) const
{
    file.fWrite(static_cast<float>(GetColormod1()));
    file.fWrite(static_cast<float>(GetColormod2()));
    file.fWrite(static_cast<float>(m_nGroupNr));
    for (const V3f& p : m_points) {
        // Pro records hold coordinates times 100, so 1.5 is written as 150 and divided back on
        // reading.
        file.fWrite(p.x * 100.0f);
        file.fWrite(p.y * 100.0f);
        if (version > kProWithWords) file.fWrite(p.z * 100.0f);
    }
    if (version > kProWithLayer) file.fWrite(static_cast<float>(draw ? draw->GetLayers()->GetItemIndex(m_pLayer) : -1));
    return 1;
}

int CDxfTrace::ReadFromProFile(CBinInputFile& file, uint32_t version)
{
    const bool words = version > kProWithWords;
    // Counts 4-byte floats: 1 + 8 = 9 in the oldest form, 3 + 12 = 15 with words and z, and 16
    // with the layer. That last count is the size of v, so a longer record needs a larger array.
    const size_t count = (words ? 3 : 1) + (words ? 12 : 8) + (version > kProWithLayer ? 1 : 0);
    if (file.GetRemaining() < count * 4) return 0;
    float v[16];
    for (size_t k = 0; k < count; ++k) v[k] = file.fRead();

    size_t at = 0;
    ProRecordHead head;
    // Parse and the layer test both come before the first member is written, which is how a
    // rejected record leaves the trace unchanged.
    if (!head.Parse(v, at, words)) return 0;
    int32_t layer = 0;
    // -1 stands for a trace without layer.
    if (version > kProWithLayer && !FloatToInt(v[count - 1], -1, 0xFFFF, layer)) return 0;

    if (words) {
        SetColormod(static_cast<uint16_t>(head.word1), static_cast<uint16_t>(head.word2));
        m_nGroupNr = static_cast<uint16_t>(head.group);
    } else {
        // The stored index is one higher than the one looked up and is capped first: 7 gives 6,
        // and 300 becomes 256 and gives 255.
        SetColor(GetColormod(std::min(head.colorIndex, 256) - 1));
    }
    for (V3f& p : m_points) {
        p.x = v[at++] / 100.0f;
        p.y = v[at++] / 100.0f;
        // Without z in the record, the corner keeps the height it already had.
        if (words) p.z = v[at++] / 100.0f;
    }
    // A layer of -1 becomes 0xFFFF in the 16-bit number.
    if (version > kProWithLayer) m_nLayerNr = static_cast<uint16_t>(layer);
    BoundsChanged();
    return 1;
}

void CDxfTrace::Serialize(fw::CArchive& ar)
{
    CDxfObject::Serialize(ar);
    if (ar.IsStoring()) {
        for (int i = 0; i < 4; ++i) {
            ar << static_cast<uint8_t>(10 + i);
            fw::operator<<(ar, m_points[i]);
        }
        // Direction and thickness are written only when they differ from the defaults. Reading
        // leaves an absent value alone, so the object being loaded should be freshly constructed.
        if (m_normal != V3f(0.0f, 0.0f, 1.0f)) {
            ar << static_cast<uint8_t>(1);
            fw::operator<<(ar, m_normal);
        }
        if (m_fThickness != 0.0f) ar << static_cast<uint8_t>(2) << m_fThickness;
        ar << static_cast<uint8_t>(0);
        return;
    }
    // Reading goes into local copies, so an exception in the middle of the stream leaves the
    // corners, direction and thickness as they were.
    V3f points[4] = {m_points[0], m_points[1], m_points[2], m_points[3]};
    V3f normal = m_normal;
    float thickness = m_fThickness;
    for (;;) {
        uint8_t tag = 0;
        ar >> tag;
        if (tag == 0) break;
        // Tags 10 to 13 select corners 0 to 3, so 12 fills points[2]. The numbers hold only up to
        // this list's closing 0; Entity::Serialize uses 1 and 2 for other things.
        if (tag >= 10 && tag <= 13)
            fw::operator>>(ar, points[tag - 10]);
        else if (tag == 1)
            fw::operator>>(ar, normal);
        else if (tag == 2)
            ar >> thickness;
        else
            ar.Fail(fw::ArchiveException::genericException);
    }
    for (int i = 0; i < 4; ++i) m_points[i] = points[i];
    m_normal = normal;
    m_fThickness = thickness;
    BoundsChanged();
}

} // namespace Zeichna
