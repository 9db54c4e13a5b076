/*
 * Computes, draws and archives a survey triangle and the chain of triangles hanging from it. The
 * three side lengths and the mirror switch are the source data, and the corners are derived from
 * them in UpdateMeshPoints, which has to run after a change to either. A root is placed by its
 * offset point and rotation, while a sub-mesh takes two corners from its parent and computes the
 * third. Drawing and archiving walk the child list recursively, parent before children.
 */
#include "zeichna/survey/Mesh3Object.h"

#include "platform/fw/Archive.h"
#include "platform/util/CopyOp.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/render/DrawStyles.h"

#include <cmath>
#include <cwchar>

namespace Zeichna {

FW_IMPLEMENT_SERIAL(CMesh3Object, CMeshObject, fw::VERSIONABLE_SCHEMA | 0)

namespace {
using V2d = Tensa::Vector2d;
constexpr int kTextAlignBottomCentre = 14;
} // namespace

CMesh3Object::CMesh3Object() : CMeshObject(3, Side3Across)
{
    UpdateMeshPoints();
}

CMesh3Object::CMesh3Object(int32_t insertionPos, double length) : CMeshObject(3, insertionPos), m_Data(length)
{
    UpdateMeshPoints();
}

// Copies the children through op, so that op decides how each is copied. A negative mode takes
// only the selected ones, and a child left out takes its whole branch with it.
CMesh3Object::CMesh3Object(const CMesh3Object& other, const util::CopyOp& op) : CMeshObject(other), m_Data(other.m_Data)
{
    for (CMeshObject* s = other.m_pFirstChild; s; s = s->GetNextSibling()) {
        if (op.GetMode() < 0 && !s->IsSelected()) continue;
        if (auto* copy = static_cast<CMesh3Object*>(op.Copy(static_cast<const util::RefBase*>(s)))) {
            // Keeps a reference to the copy while it is being linked to its new parent.
            util::ref_ptr<CMesh3Object> hold(copy);
            copy->SetParentMesh(this);
        }
    }
}

void CMesh3Object::SetData(const CMesh3Data& data)
{
    m_Data = data;
    UpdateMeshPoints();
}

void CMesh3Object::AddSubObject(CMesh3Object* sub)
{
    if (!sub || sub == this) return;
    // Both triangles run along the shared side in the same direction, so an equal mirror switch
    // puts the third corner on the parent's side of it and the opposite switch puts it across.
    // Attached across an unmirrored parent, the sub-mesh therefore becomes mirrored, and its own
    // sub-mesh across is unmirrored again.
    sub->m_Data.m_bMirrored = sub->m_nInsertionPos >= Side1Over && sub->m_nInsertionPos <= Side3Over
                                  ? m_Data.m_bMirrored
                                  : !m_Data.m_bMirrored;
    PrepareSubObject(*sub);
    sub->SetParentMesh(this);
    BoundsChanged();
}

// Side i runs from corner i to the next one, so s[2] closes the triangle from P2 to P0. The
// lengths given to CalcPoint are the distances from its first and second point, and the result
// lies to the left of the line between them. Swapping the points together with their lengths
// mirrors the triangle.
void CMesh3Object::UpdateMeshPoints()
{
    double* s = m_Data.m_dSide;
    const bool m = m_Data.m_bMirrored;
    V2d* P = m_Corner;
    if (!m_pParent) {
        P[0] = m_OffsetPoint;
        // Rotation 0 points down the negative y axis. With P0 at (0, 0) and sides 5, 4, 3, P1 is
        // (0, -5) and P2 is (2.4, -1.8), or (-2.4, -1.8) when mirrored.
        P[1] = V2d(P[0].x + s[0] * std::sin(m_dRotation), P[0].y - s[0] * std::cos(m_dRotation));
        P[2] = m ? CalcPoint(P[1], P[0], s[1], s[2]) : CalcPoint(P[0], P[1], s[2], s[1]);
    } else {
        const V2d* Q = CornersOf(*m_pParent);
        auto dist = [](const V2d& a, const V2d& b) { return std::hypot(b.x - a.x, b.y - a.y); };
        // Across and over share a case because the mirror switch already tells them apart. The
        // shared side's length is overwritten with the distance between the parent's corners, so
        // it follows the parent and not the measured value. A position outside 0 to 5 leaves
        // corners and sides as they were.
        switch (m_nInsertionPos) {
        case 0:
        case 3:
            P[0] = Q[0];
            P[1] = Q[1];
            s[0] = dist(P[0], P[1]);
            P[2] = m ? CalcPoint(P[1], P[0], s[1], s[2]) : CalcPoint(P[0], P[1], s[2], s[1]);
            break;
        case 1:
        case 4:
            P[1] = Q[1];
            P[2] = Q[2];
            s[1] = dist(P[1], P[2]);
            P[0] = m ? CalcPoint(P[2], P[1], s[2], s[0]) : CalcPoint(P[1], P[2], s[0], s[2]);
            break;
        case 2:
        case 5:
            P[2] = Q[2];
            P[0] = Q[0];
            s[2] = dist(P[2], P[0]);
            P[1] = m ? CalcPoint(P[0], P[2], s[0], s[1]) : CalcPoint(P[2], P[0], s[1], s[0]);
            break;
        default: break;
        }
    }
    FinishUpdate();
}

// The caller's array needs room for three segments.
size_t CMesh3Object::GetPickSegments(Tensa::Vector2d (*segments)[2]) const
{
    const int order[3][2] = {{2, 0}, {0, 1}, {1, 2}};
    for (int i = 0; i < 3; ++i) {
        segments[i][0] = m_Corner[order[i][0]];
        segments[i][1] = m_Corner[order[i][1]];
    }
    return 3;
}

void CMesh3Object::Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state)
{
    const bool texts = DrawsTexts(dc);
    const int oldAlign = dc.SetTextAlign(kTextAlignBottomCentre);
    SetLinePen(dc, ctx);
    const int order[3][2] = {{2, 0}, {0, 1}, {1, 2}};
    // Each side ends at a different corner, so naming the end point labels P1, P2 and P3 once
    // each.
    for (const auto& side : order) {
        const V2d& a = m_Corner[side[0]];
        const V2d& b = m_Corner[side[1]];
        DrawSide(dc, texts, a, b);
        if (texts && m_bShowPointNames) {
            wchar_t name[16];
            std::swprintf(name, 16, L"P%d", side[1] + 1);
            DrawLabel(dc, V2d(b.x - m_fTextSize / 2, b.y + m_fTextSize / 2), name, m_crPointName);
        }
    }
    // The counter is shared through ctx and advances before the sub-meshes are drawn, so a parent
    // numbered 1 is followed by 2. It also advances when texts are off, which keeps the numbering
    // independent of what is shown.
    int32_t& counter = MeshCounter(ctx);
    if (texts && m_bShowMeshNumber) DrawMeshNumber(dc, counter + 1);
    ++counter;
    dc.SetTextAlign(oldAlign);
    DrawSubMeshesIfNotLive(dc, ctx, state);
}

// Writes tagged values closed by a tag 0. The reader takes the tags in whatever order they come
// and keeps the present value for one that is absent. The tags carry no length, so an unknown one
// cannot be skipped and fails the archive.
void CMesh3Object::Serialize(fw::CArchive& ar)
{
    CDxfObject::Serialize(ar);
    if (ar.IsStoring()) {
        WriteCommonTags(ar);
        ar << uint8_t(25) << uint8_t(m_Data.m_bMirrored ? 1 : 0);
        for (int i = 0; i < 3; ++i) ar << uint8_t(30 + i) << m_Data.m_dSide[i];
        ar << uint8_t(50) << int32_t(GetNumSubObjects());
        for (CMeshObject* s = m_pFirstChild; s; s = s->GetNextSibling()) ar.WriteObject(s);
        ar << uint8_t(0);
        return;
    }
    // Reading a sub-mesh enters this method again, so the scope is opened before the tags to bound
    // the recursion.
    const ReadScope scope(this);
    if (scope.TooDeep()) ar.Fail(fw::ArchiveException::genericException);
    for (;;) {
        uint8_t tag = 0;
        ar >> tag;
        if (tag == 0) break;
        if (ReadCommonTag(ar, tag)) continue;
        switch (tag) {
        case 25: {
            uint8_t b = 0;
            ar >> b;
            m_Data.m_bMirrored = b != 0;
            break;
        }
        case 30:
        case 31:
        case 32: ar >> m_Data.m_dSide[tag - 30]; break;
        case 50: {
            int32_t n = 0;
            ar >> n;
            if (n < 0) ar.Fail(fw::ArchiveException::genericException);
            for (int32_t i = 0; i < n; ++i) {
                // Each object record takes at least its two-byte tag.
                if (!ar.CanRead(2)) ar.Fail(fw::ArchiveException::endOfFile);
                CMesh3Object* sub = ar.ReadObjectOf<CMesh3Object>();
                if (!AcceptsReadSubMesh(sub)) ar.Fail(fw::ArchiveException::badIndex);
                sub->SetParentMesh(this);
            }
            break;
        }
        default: ar.Fail(fw::ArchiveException::genericException);
        }
    }
    m_bSubMeshesInFile = m_pFirstChild != nullptr;
    // Has to wait for the end tag, since sides, mirror switch and sub-meshes arrive separately.
    UpdateMeshPoints();
}

} // namespace Zeichna
