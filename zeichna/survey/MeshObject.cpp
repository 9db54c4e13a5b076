/*
 * Keeps survey meshes in a tree of sub-meshes and does the moving, drawing, picking and archiving
 * that works from their corners. Translate and Rotate_ climb to the root, change only its offset
 * and rotation, and call the derived kind's UpdateMeshPoints; FinishUpdate then carries the result
 * on to the sub-meshes. Corners are therefore output, which grips, snaps, bounds and texts only
 * read. A parent holds one reference to each linked sub-mesh, while the pointer back to the parent
 * owns nothing. SetLinePen has to run before any text is drawn, because the text colours may fall
 * back on the colour it remembers.
 */
#include "zeichna/survey/MeshObject.h"

#include "platform/fw/Archive.h"
#include "platform/tensa/ArchiveTensa.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/render/DrawStyles.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <numbers>
#include <utility>
#include <vector>

namespace Zeichna {

FW_IMPLEMENT_DYNAMIC(CMeshObject, CDxfObject)

namespace {

using V2d = Tensa::Vector2d;
using V2f = Tensa::Vector2f;
using V3f = Tensa::Vector3f;

constexpr double kPi = std::numbers::pi;
// Distance texts turn by half a turn beyond these, so they never stand on their heads.
constexpr double kUpperTextAngle = 1.562069680534925;
// The two limits are 89.5 and -90.5 degrees, exactly half a turn apart, so one correction brings
// any atan2 result into the range. An upright side gives 90 or -90 degrees depending on its
// direction; both end at -90, so its text reads the same way.
constexpr double kLowerTextAngle = -1.5795229730548683;

// The meshes being read, outermost first.
thread_local std::vector<const CMeshObject*> t_reading;

V3f At(const V2d& p)
{
    return V3f(float(p.x), float(p.y), 0.0f);
}

} // namespace

// Law of cosines: t is how far along A->B the point's foot lies, and sqrt(e) is its height above
// that line. With A (0, 0), B (4, 0), a = 3 and b = 5, t is (16 - 25 + 9) / 8 = 0 and e is 9, so
// phi is a quarter turn and the result is (0, 3).
Tensa::Vector2d CalcPoint(const Tensa::Vector2d& A, const Tensa::Vector2d& B, double a, double b)
{
    const double dx = B.x - A.x, dy = B.y - A.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (!(d >= 1e-6)) return V2d(0.0, 0.0);
    const double t = (d * d - b * b + a * a) * 0.5 / d;
    const double e = a * a - t * t;
    // A negative e means the two lengths do not meet: with d = 4 and a = b = 1, t is 2 and e is
    // -3. The negated comparison also catches NaN, and a flat triangle with e = 0 passes.
    if (!(e >= 0.0)) return V2d(0.0, 0.0);
    const double phi = std::atan2(std::sqrt(e), t) + std::atan2(dy, dx);
    return V2d(A.x + a * std::cos(phi), A.y + a * std::sin(phi));
}

double DefaultMeshSide()
{
    return g_LibSettings.m_nUnitSystem == 1 ? 3.048 : 4.0;
}

CMeshObject::CMeshObject(int nCorners, int32_t insertionPos) : m_nCorners(nCorners)
{
    CommonInit(insertionPos);
}

// The links stay null, so a copy is a root without sub-meshes, whatever place the original had in
// its tree.
CMeshObject::CMeshObject(const CMeshObject& other)
    : CDxfObject(other), m_nInsertionPos(other.m_nInsertionPos), m_fTextSize(other.m_fTextSize),
      m_bShowDistances(other.m_bShowDistances), m_bShowMeshNumber(other.m_bShowMeshNumber),
      m_bShowPointNames(other.m_bShowPointNames), m_crLine(other.m_crLine), m_crMeshNumber(other.m_crMeshNumber),
      m_crPointName(other.m_crPointName), m_crDistance(other.m_crDistance), m_OffsetPoint(other.m_OffsetPoint),
      m_dRotation(other.m_dRotation), m_nCorners(other.m_nCorners)
{
    std::copy(other.m_Corner, other.m_Corner + 4, m_Corner);
}

// Each unlinking moves m_pFirstChild on to the next sub-mesh, which is what ends the loop. A
// sub-mesh that is still referenced elsewhere lives on as a root.
CMeshObject::~CMeshObject()
{
    while (m_pFirstChild) m_pFirstChild->UnlinkFromParentObject();
}

void CMeshObject::CommonInit(int32_t insertionPos)
{
    m_nInsertionPos = insertionPos;
    m_pParent = m_pFirstChild = m_pLastChild = m_pNext = m_pPrev = nullptr;
    m_OffsetPoint = V2d(0.0, 0.0);
    m_dRotation = 0.0;
    m_fTextSize = kDefaultTextSize;
    m_bShowDistances = g_LibSettings.GetDefaultFlag(0) ? 1 : 0;
    m_bShowMeshNumber = g_LibSettings.GetDefaultFlag(2) ? 1 : 0;
    m_bShowPointNames = g_LibSettings.GetDefaultFlag(1) ? 1 : 0;
    m_crLine = 0;
    m_crMeshNumber = kMeshNumberColor;
    m_crPointName = kPointNameColor;
    m_crDistance = 0;
}

// m_pParent must be set beforehand, and the mesh must not be in the list yet, or the list would be
// linked wrongly and a second reference taken.
void CMeshObject::LinkToParentObject()
{
    if (!m_pParent) return;
    m_pNext = nullptr;
    m_pPrev = m_pParent->m_pLastChild;
    if (m_pPrev)
        m_pPrev->m_pNext = this;
    else
        m_pParent->m_pFirstChild = this;
    m_pParent->m_pLastChild = this;
    AddRef();
}

void CMeshObject::UnlinkFromParentObject()
{
    if (!m_pParent) return;
    if (m_pPrev)
        m_pPrev->m_pNext = m_pNext;
    else
        m_pParent->m_pFirstChild = m_pNext;
    if (m_pNext)
        m_pNext->m_pPrev = m_pPrev;
    else
        m_pParent->m_pLastChild = m_pPrev;
    m_pParent = m_pNext = m_pPrev = nullptr;
    // Comes last because it may destroy this mesh; no member may be touched after it.
    Release();
}

// A null parent leaves the mesh as a root. The new parent must not lie below this mesh, or the
// walks up to the root would never end.
void CMeshObject::SetParentMesh(CMeshObject* parent)
{
    if (parent == m_pParent) return;
    // The old parent's reference goes only after the new one holds the mesh.
    util::ref_ptr<CMeshObject> keep(this);
    UnlinkFromParentObject();
    m_pParent = parent;
    LinkToParentObject();
}

int CMeshObject::GetNumSubObjects() const
{
    int n = 0;
    for (const CMeshObject* s = m_pFirstChild; s; s = s->m_pNext) ++n;
    return n;
}

CMeshObject* CMeshObject::GetSubMeshAt(int index) const
{
    CMeshObject* s = m_pFirstChild;
    for (int i = 0; s && i < index; ++i) s = s->m_pNext;
    return index >= 0 ? s : nullptr;
}

int CMeshObject::GetRecNrOfObjects() const
{
    int n = 1;
    for (const CMeshObject* s = m_pFirstChild; s; s = s->m_pNext) n += s->GetRecNrOfObjects();
    return n;
}

// All levels share one counter, which starts at 0 to number from this mesh. For a root with
// sub-meshes A and B, where A has a sub-mesh C, the root is 0, A is 1, C is 2 and B is 3. A failed
// search leaves the counter advanced by the size of the tree.
CMeshObject* CMeshObject::GetDxfMesh(int index, int* counter)
{
    if ((*counter)++ == index) return this;
    for (CMeshObject* s = m_pFirstChild; s; s = s->m_pNext)
        if (CMeshObject* found = s->GetDxfMesh(index, counter)) return found;
    return nullptr;
}

void CMeshObject::PrepareSubObjects()
{
    for (CMeshObject* s = m_pFirstChild; s; s = s->m_pNext) {
        if (!s->GetLayer() && GetLayer()) s->SetLayer(GetLayer());
        if (!s->GetLinetype() && GetLinetype()) s->SetLinetype(GetLinetype());
        // Recursing only after the sub-mesh has been filled lets a layer pass down through several
        // levels that had none.
        s->PrepareSubObjects();
    }
}

void CMeshObject::PrepareSubObject(CMeshObject& sub) const
{
    sub.SetLayer(GetLayer());
    sub.SetLinetype(GetLinetype());
    sub.m_fTextSize = m_fTextSize;
    sub.m_bShowDistances = m_bShowDistances;
    sub.m_bShowMeshNumber = m_bShowMeshNumber;
    sub.m_bShowPointNames = m_bShowPointNames;
    sub.m_crLine = m_crLine;
    sub.m_crMeshNumber = m_crMeshNumber;
    sub.m_crPointName = m_crPointName;
    sub.m_crDistance = m_crDistance;
}

CMeshObject* CMeshObject::GetRoot()
{
    CMeshObject* m = this;
    while (m->m_pParent) m = m->m_pParent;
    return m;
}

void CMeshObject::SetTextSize(float size)
{
    m_fTextSize = size;
    for (CMeshObject* s = m_pFirstChild; s; s = s->m_pNext) s->SetTextSize(size);
}

void CMeshObject::ChangeTextSize(float factor)
{
    m_fTextSize *= factor;
    for (CMeshObject* s = m_pFirstChild; s; s = s->m_pNext) s->ChangeTextSize(factor);
}

void CMeshObject::SetOffsetPoint(const Tensa::Vector2d& p)
{
    if (p.x == m_OffsetPoint.x && p.y == m_OffsetPoint.y) return;
    m_OffsetPoint = p;
    BoundsChanged();
}

void CMeshObject::SetRotationAngle(double angle)
{
    if (angle == m_dRotation) return;
    m_dRotation = angle;
    BoundsChanged();
}

Tensa::Vector2d CMeshObject::GetGlobPoint(int i) const
{
    return i >= 0 && i < m_nCorners ? m_Corner[i] : V2d(0.0, 0.0);
}

void CMeshObject::FinishUpdate()
{
    m_OffsetPoint = m_Corner[0];
    // The quarter turn fits the rule P1 = P0 + side (sin r, -cos r): for P1 straight to the right
    // of P0, atan2 gives 0, r becomes pi / 2, and (sin r, -cos r) is (1, 0) again.
    m_dRotation = std::atan2(m_Corner[1].y - m_Corner[0].y, m_Corner[1].x - m_Corner[0].x) + kPi / 2;
    for (CMeshObject* s = m_pFirstChild; s; s = s->m_pNext) s->UpdateMeshPoints();
    BoundsChanged();
}

void CMeshObject::ConvertToBlockNotify()
{
    for (CMeshObject* s = m_pFirstChild; s;) {
        // Fetched first, because unlinking clears m_pNext and may destroy s.
        CMeshObject* next = s->m_pNext;
        if (!s->IsSelected()) s->UnlinkFromParentObject();
        s = next;
    }
}

void CMeshObject::SetLive(bool live)
{
    const bool was = IsLive();
    CDxfObject::SetLive(live);
    if (live == was) return;
    if (live) {
        // The exchange clears the flag, so it holds for one call only; a mesh that goes live again
        // later offers its sub-meshes to the block.
        const bool inFile = std::exchange(m_bSubMeshesInFile, false);
        for (CMeshObject* s = inFile ? nullptr : m_pFirstChild; s; s = s->m_pNext)
            if (!s->GetParent() && m_pOwner && AddsSubMeshOnLive(*s)) m_pOwner->AddEntity(s);
        if (!m_pParent) UpdateMeshPoints();
    } else {
        UnlinkFromParentObject();
    }
}

// With onlySelected the climb stops below the first parent that is not selected: if the root is
// unselected but A and its sub-mesh B are selected, B answers A.
Entity* CMeshObject::GetTransformRoot(bool onlySelected)
{
    CMeshObject* m = this;
    while (m->m_pParent && (!onlySelected || m->m_pParent->IsSelected())) m = m->m_pParent;
    return m;
}

Entity* CMeshObject::GetClosestObj(DrawContext& dc, const TravContext& ctx, const TravState& state)
{
    for (CMeshObject* s = m_pFirstChild; s; s = s->m_pNext)
        if (Entity* found = s->GetClosestObj(dc, ctx, state)) return found;
    return CDxfObject::GetClosestObj(dc, ctx, state);
}

void CMeshObject::InvalidateBounds()
{
    CDxfObject::InvalidateBounds();
    if (m_pParent && m_pParent->AreBoundsValid()) m_pParent->InvalidateBounds();
}

// A mesh adds at most one pick record, however many segments are hit. GetPickSegments must not
// write more than the five segments there is room for.
bool CMeshObject::Pick(DrawContext& dc, const TravContext& ctx, const TravState&) const
{
    V2d segments[5][2];
    const size_t n = GetPickSegments(segments);
    float d = 1e30f;
    bool hit = false;
    for (size_t i = 0; i < n; ++i) {
        const V2f a(float(segments[i][0].x), float(segments[i][0].y));
        const V2f b(float(segments[i][1].x), float(segments[i][1].y));
        if (!dc.ClipLine(a, b, 0.0f)) continue;
        hit = true;
        if (ctx.m_pPickPoint) GetLineDist(V3f(a.x, a.y, 0.0f), V3f(b.x, b.y, 0.0f), *ctx.m_pPickPoint, d);
    }
    if (hit && ctx.m_pPicks) AddPickInfo(*ctx.m_pPicks, d);
    return hit;
}

size_t CMeshObject::GetGrips(util::PodVector<Grip>& grips)
{
    CMeshObject* owner = GetRoot();
    for (int i = 0; i < m_nCorners; ++i) {
        Grip grip;
        grip.position = At(m_Corner[i]);
        // The grip names the root, although its index counts the corners of this mesh. MoveGrip
        // ignores the index, since dragging any corner shifts the whole tree.
        grip.entity = owner;
        grip.index = i;
        grips.PushBack(grip);
    }
    return size_t(m_nCorners);
}

void CMeshObject::MoveGrip(int, const Tensa::Vector3f& current, const Tensa::Vector3f& moved, const fRect&, uint16_t)
{
    GetRoot()->Translate(moved - current);
}

void CMeshObject::GetSnaps(SnapMode mode, util::PodVector<Tensa::Vector3f>& points) const
{
    if (mode != SnapEndPoint) return;
    for (int i = 0; i < m_nCorners; ++i) points.PushBack(At(m_Corner[i]));
}

Tensa::Vector3d CMeshObject::GetBasePoint() const
{
    double x = 0.0, y = 0.0;
    for (int i = 0; i < m_nCorners; ++i) {
        x += m_Corner[i].x;
        y += m_Corner[i].y;
    }
    return Tensa::Vector3d(x / m_nCorners, y / m_nCorners, 0.0);
}

void CMeshObject::Translate(const Tensa::Vector3f& offset)
{
    if (m_pParent) {
        m_pParent->Translate(offset);
        return;
    }
    m_OffsetPoint = V2d(m_OffsetPoint.x + offset.x, m_OffsetPoint.y + offset.y);
    UpdateMeshPoints();
}

void CMeshObject::Rotate_(double angle, const Tensa::Vector2f& centre)
{
    if (m_pParent) {
        m_pParent->Rotate_(angle, centre);
        return;
    }
    const double c = std::cos(angle), s = std::sin(angle);
    const double dx = m_OffsetPoint.x - centre.x, dy = m_OffsetPoint.y - centre.y;
    m_OffsetPoint = V2d(centre.x + c * dx - s * dy, centre.y + s * dx + c * dy);
    m_dRotation += angle;
    UpdateMeshPoints();
}

void CMeshObject::Rotate3D_(double, double, double c, const Tensa::Vector3f& centre)
{
    Rotate_(c, V2f(centre.x, centre.y));
}

void CMeshObject::UpdateBounds() const
{
    m_bounds = Tensa::AxisAlignedBox3f();
    for (int i = 0; i < m_nCorners; ++i) m_bounds.Extend(At(m_Corner[i]));
    m_nFlags |= FlagBoundsValid;
}

// A text colour equal to the line colour follows the line, so m_crLine may change only after the
// loop. With the defaults, line and distances are both 0 and change together, while mesh number
// and point names keep their colours.
void CMeshObject::PropertyChanged(int id, uint64_t index)
{
    if (id == PropColor) {
        for (uint32_t* c : {&m_crMeshNumber, &m_crPointName, &m_crDistance})
            if (*c == m_crLine) *c = m_crColor;
        m_crLine = m_crColor;
    }
    CDxfObject::PropertyChanged(id, index);
}

int32_t& CMeshObject::MeshCounter(const TravContext& ctx)
{
    return const_cast<TravContext&>(ctx).m_nCounter;
}

void CMeshObject::SetLinePen(DrawContext& dc, const TravContext& ctx)
{
    m_crResolved = ctx.m_crColor;
    dc.SetPen(PenStyle{0, 0, ctx.m_bForcedColor ? ctx.m_crColor : Shown(m_crLine)});
}

bool CMeshObject::DrawsTexts(DrawContext& dc)
{
    return GetRasterOp(dc) == kRopCopyPen && dc.HasOrthoProjection();
}

void CMeshObject::DrawSide(DrawContext& dc, bool texts, const Tensa::Vector2d& a, const Tensa::Vector2d& b) const
{
    dc.DrawLine(a, b, 0.0);
    if (!texts || !m_bShowDistances) return;
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    // Room for the longest fixed-point double a damaged file could give.
    wchar_t text[400];
    if (std::swprintf(text, 400, L"%.2f %ls", length * g_LibSettings.GetLengthFactor(),
                      g_LibSettings.GetLengthUnitName()) < 0)
        text[0] = 0;
    // Measured from b to a. For a at (0, 0) and b at (4, 0) atan2 gives pi, which is beyond the
    // upper limit, so half a turn comes off and the text runs level at 0.
    double angle = std::atan2(a.y - b.y, a.x - b.x);
    if (angle >= kUpperTextAngle)
        angle -= kPi;
    else if (angle < kLowerTextAngle)
        angle += kPi;
    const V3f along(float(std::cos(angle)), float(std::sin(angle)), 0.0f);
    FontStyle font;
    font.Height(dc, m_fTextSize, V3f(-along.y, along.x, 0.0f));
    font.Angle(dc, float(angle), along);
    dc.SetFont(font);
    dc.SetTextColor(Shown(m_crDistance) | 0xFF000000u);
    dc.DrawTextW(At(V2d((a.x + b.x) * 0.5, (a.y + b.y) * 0.5)), text, int(std::wcslen(text)));
}

void CMeshObject::DrawLabel(DrawContext& dc, const Tensa::Vector2d& at, const std::wstring& text, uint32_t color) const
{
    FontStyle font;
    font.Height(dc, m_fTextSize, V3f(0.0f, 1.0f, 0.0f));
    dc.SetFont(font);
    dc.SetTextColor(Shown(color) | 0xFF000000u);
    dc.DrawTextW(At(at), text.c_str(), int(text.size()));
}

void CMeshObject::DrawMeshNumber(DrawContext& dc, int number) const
{
    wchar_t text[32];
    std::swprintf(text, 32, L"M%02d", number);
    const Tensa::Vector3d c = GetBasePoint();
    DrawLabel(dc, V2d(c.x, c.y + 1.5 * m_fTextSize), text, m_crMeshNumber);
}

// Going live can make the sub-meshes entities of the block in their own right, see SetLive;
// drawing them from here too would then show them twice.
void CMeshObject::DrawSubMeshesIfNotLive(DrawContext& dc, const TravContext& ctx, const TravState& state)
{
    if (IsLive()) return;
    for (CMeshObject* s = m_pFirstChild; s; s = s->m_pNext) {
        if (!s->AreBoundsValid()) s->UpdateBounds();
        if (s->ClipBounds(dc) & DrawContext::ClipAllOutside) continue;
        s->Draw2D(dc, ctx, state);
    }
}

// Each value follows its tag byte. Values equal to a fixed default are left out, so the reading
// mesh must start from the same defaults, and changing such a constant changes how stored meshes
// read. The show flags are written every time because their defaults come from the library
// settings.
void CMeshObject::WriteCommonTags(fw::CArchive& ar) const
{
    ar << uint8_t(1) << uint8_t(m_pParent ? 0 : 1);
    ar << uint8_t(2) << uint8_t(m_bShowDistances);
    ar << uint8_t(3) << uint8_t(m_bShowMeshNumber);
    ar << uint8_t(4) << uint8_t(m_bShowPointNames);
    ar << uint8_t(10) << m_nInsertionPos;
    if (m_dRotation != 0.0) ar << uint8_t(11) << m_dRotation;
    if (m_OffsetPoint.x != 0.0 || m_OffsetPoint.y != 0.0) {
        ar << uint8_t(12);
        fw::operator<<(ar, m_OffsetPoint);
    }
    if (m_fTextSize != kDefaultTextSize) ar << uint8_t(13) << m_fTextSize;
    if (m_crLine != 0) ar << uint8_t(20) << m_crLine;
    if (m_crMeshNumber != kMeshNumberColor) ar << uint8_t(21) << m_crMeshNumber;
    if (m_crPointName != kPointNameColor) ar << uint8_t(22) << m_crPointName;
    if (m_crDistance != 0) ar << uint8_t(23) << m_crDistance;
}

// When the result is false, nothing after the tag has been read, so the caller can still handle it
// as a tag of its own.
bool CMeshObject::ReadCommonTag(fw::CArchive& ar, uint8_t tag)
{
    uint8_t byte = 0;
    switch (tag) {
    case 1: ar >> byte; return true;
    case 2:
        ar >> byte;
        m_bShowDistances = byte;
        return true;
    case 3:
        ar >> byte;
        m_bShowMeshNumber = byte;
        return true;
    case 4:
        ar >> byte;
        m_bShowPointNames = byte;
        return true;
    case 10: ar >> m_nInsertionPos; return true;
    case 11: ar >> m_dRotation; return true;
    case 12: fw::operator>>(ar, m_OffsetPoint); return true;
    case 13: ar >> m_fTextSize; return true;
    case 20: ar >> m_crLine; return true;
    case 21: ar >> m_crMeshNumber; return true;
    case 22: ar >> m_crPointName; return true;
    case 23: ar >> m_crDistance; return true;
    default: return false;
    }
}

// The depth is judged before this mesh is pushed, so the first one too deep is the mesh that finds
// 1000 others still being read. It is pushed even then, which keeps the destructor's pop in
// balance.
CMeshObject::ReadScope::ReadScope(const CMeshObject* mesh)
{
    m_bTooDeep = t_reading.size() >= size_t(kMaxNesting);
    t_reading.push_back(mesh);
}

CMeshObject::ReadScope::~ReadScope()
{
    t_reading.pop_back();
}

bool CMeshObject::AcceptsReadSubMesh(const CMeshObject* sub) const
{
    if (!sub || sub == this || sub->m_pParent || sub->GetParent() || sub->IsLive()) return false;
    // A mesh still being read further up may have no parent yet and so pass the tests above;
    // attaching it would close a ring that the walks through the tree never leave.
    return std::find(t_reading.begin(), t_reading.end(), sub) == t_reading.end();
}

} // namespace Zeichna
