/*
 * Cuts pieces off entities where they meet the selected edges. In stage 2 a left press records the
 * place and moves to stage 3; the release runs TrimAt and returns to stage 2. TrimAt has
 * CountAllCuts reset the four cut members, and CountCuts then narrows them edge by edge to the
 * nearest cut on either side of the click. Circles and closed polylines are first opened at a cut
 * and measured again, because opening changes what segment numbers and parameters mean.
 */
#include "zeichna/tools/TrimAction.h"

#include "platform/tensa/Geom/Curve.h"
#include "platform/tensa/Geom2dInt/Intersection.h"
#include "platform/util/CopyOp.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/BlockRef.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/PickRecords.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

namespace Zeichna {

namespace {

// Runs during static initialisation to register the factory under the tool's command; nothing
// reads the variable, hence the attribute.
[[maybe_unused]] const bool s_row = [] {
    DrawHandler::SetToolFactory(TrimAction::kCommand, &TrimAction::Create);
    return true;
}();

// Matches the class itself and not classes derived from it, unlike IsKindOf.
bool IsExactly(const Entity* e, const fw::CRuntimeClass* cls)
{
    return e->GetRuntimeClass() == cls;
}

// The translation is compared without tolerance, so even a tiny offset counts as a real placement
// and gets applied.
bool IsIdentity(const Tensa::AffineTransformation3d& t)
{
    return t.matrix.IsIdentity() && t.translation.x == 0 && t.translation.y == 0 && t.translation.z == 0;
}

// The entity is not owned: use the records before anything changes the block they came from.
struct PlacedEntity {
    const Entity* entity;
    Tensa::AffineTransformation3d transform;
};

// The entities of a block reference under its own screen box, with their placement.
std::vector<PlacedEntity> PickContents(DrawContext& dc, CDxfDraw& draw, const Entity& ref)
{
    const Tensa::AxisAlignedBox3f& box = ref.GetBounds();
    POINT p1, p2;
    dc.MapPoint(box.minimum, p1);
    dc.MapPoint(box.maximum, p2);
    // Mapping may turn the box upside down, so the corners are sorted, and one pixel is added on
    // each side so that a flat box still has an area. Corners (10, 50) and (40, 20) give the
    // rectangle 9, 19, 41, 51.
    const RECT r{std::min(p1.x, p2.x) - 1, std::min(p1.y, p2.y) - 1, std::max(p1.x, p2.x) + 1,
                 std::max(p1.y, p2.y) + 1};
    util::PodVector<char> picks;
    {
        // Every entity of the block counts, not only the first hit.
        const TravContext ctx(&draw, &picks, nullptr, TravContext::PickAllInReferences);
        const TravState state;
        // Pairs BeginSelect with EndSelect even if Pick throws; the enclosing braces end the
        // selection before the records are read.
        struct Scope {
            DrawContext& dc;
            explicit Scope(DrawContext& d, const RECT& rect) : dc(d) { dc.BeginSelect(rect); }
            ~Scope() { dc.EndSelect(); }
        } scope(dc, r);
        ref.Pick(dc, ctx, state);
    }
    std::vector<PlacedEntity> out;
    ForEachPickRecord(picks, [&](const PickRecordHeader& header, const char* bytes) {
        // Skips records of another kind or too short for a placement. The bytes are copied out
        // because a record in a char buffer need not be aligned for the struct.
        if (header.kind != 0 || header.size < sizeof(PickRecordPlaced)) return;
        PickRecordPlaced rec;
        std::memcpy(&rec, bytes, sizeof(rec));
        out.push_back({rec.entity, rec.transform});
    });
    return out;
}

// The arc that replaces an opened circle: every property but the geometry
// and the selection stays.
CDxfArc* ArcFromCircle(const CDxfCircle& circle, double at)
{
    // The cut is given as a fraction of the full turn and becomes both ends of the arc: 0.25 gives
    // an arc from pi/2 to pi/2 + 2 pi, which still covers the whole circle. The caller takes
    // ownership of the new arc.
    constexpr double kTwoPi = 2 * std::numbers::pi;
    auto* arc = new CDxfArc(circle.GetCenter(), circle.GetRadius(), kTwoPi * at, kTwoPi * at + kTwoPi,
                            circle.GetNormal(), circle.GetThickness());
    if (circle.GetEllipse()) arc->SetEllipse(circle.GetEllipse());
    arc->SetLayer(circle.GetLayer());
    arc->SetLinetype(circle.GetLinetype());
    arc->SetColor(circle.GetColor());
    arc->SetLinetypeScale(circle.GetLinetypeScale());
    arc->SetLinetypeCentered(circle.IsLinetypeCentered());
    arc->SetGroupNr(circle.GetGroupNr());
    arc->SetFillColor(circle.GetFillColor());
    arc->SetFillStyle(circle.GetFillStyle());
    arc->SetStyle(circle.GetStyle());
    arc->SetLeftWidth(circle.GetLeftWidth());
    arc->SetRightWidth(circle.GetRightWidth());
    return arc;
}

} // namespace

TrimAction::TrimAction(DrawHandler* handler) : ModifyAction(handler, false) {}

TrimAction::~TrimAction() = default;

DrawAction* TrimAction::Create(DrawHandler& handler)
{
    return new TrimAction(&handler);
}

// Leaves the point as it is and reports no snap; a click pulled onto an intersection would lie on
// the border between two pieces instead of in one.
bool TrimAction::SnapPoint(Tensa::Vector3f&)
{
    return false;
}

void TrimAction::MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    // Only the left button on its own starts a trim; every other press, and all presses while
    // edges are being selected, go to the base class.
    if (m_nStage == 2 && (modifiers & ModButtons) == ModLeftButton) {
        m_ptPress = m_ptCurrent = pixel;
        m_pressPoint = m_currentPoint = pos;
        m_nStage = 3;
        return;
    }
    ModifyAction::MousePressed(pixel, pos, modifiers);
}

void TrimAction::MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (m_nStage != 3 || (modifiers & ModButtons) != ModLeftButton) {
        ModifyAction::MouseReleased(pixel, pos, modifiers);
        return;
    }
    m_ptCurrent = pixel;
    m_currentPoint = pos;
    // A drag of 8 pixels or more along either axis cuts nothing: 7 across and 7 down still trims,
    // 8 across does not. The stage must still be 3 here, because AcceptsEntity refuses lines with
    // a spline mode as targets only in that stage.
    if (std::abs(pixel.x - m_ptPress.x) < 8 && std::abs(pixel.y - m_ptPress.y) < 8) TrimAt(pixel);
    // The same edges serve the next piece.
    m_nStage = 2;
}

void TrimAction::InitInput(CDrawControlEdit* bar)
{
    GatherSelection();
    (void)bar;
}

void TrimAction::StartInput(CDrawControlEdit* bar)
{
    if (!bar) return;
    if (m_nStage == 2)
        bar->SetStaticText(kPrompt, false);
    else
        ShowSelectionPrompt(bar);
}

// Answers for both edges and targets, told apart by the stage: a block reference is accepted only
// below stage 2, so it can be an edge but is never trimmed itself, and a line with a spline mode
// is refused only as a target.
bool TrimAction::AcceptsEntity(Entity* entity)
{
    if (IsExactly(entity, CDxfLine::GetThisClass()))
        return !(m_nStage == 3 && static_cast<const CDxfLine*>(entity)->GetSplineMode() != 0);
    if (IsExactly(entity, CDxfArc::GetThisClass()) || IsExactly(entity, CDxfCircle::GetThisClass())) return true;
    if (IsExactly(entity, BlockRef::GetThisClass())) return m_nStage < 2;
    return false;
}

int TrimAction::CountCuts(Entity* r, int e, double u, const Entity* edge,
                          const Tensa::AffineTransformation3d* transform)
{
    const bool placed = transform && !IsIdentity(*transform);
    std::vector<util::ref_ptr<Geom2d::Curve>> edgeCurves;
    // The edge's curves are placed and projected once, before the loop over the segments of r. A
    // segment without a curve leaves a null entry that is skipped later.
    for (int n = edge->GetSegmentCount() - 1; n >= 0; --n) {
        util::ref_ptr<Geom::Curve> c = edge->GetSegment3D(n);
        if (c && placed) c = c->Transformed(*transform);
        edgeCurves.push_back(c ? c->Project() : util::ref_ptr<Geom2d::Curve>());
    }
    int count = 0;
    for (int i = r->GetSegmentCount() - 1; i >= 0; --i) {
        const util::ref_ptr<Geom::Curve> c3 = r->GetSegment3D(i);
        const util::ref_ptr<Geom2d::Curve> c = c3 ? c3->Project() : util::ref_ptr<Geom2d::Curve>();
        if (!c) continue;
        const double first = c->FirstParameter();
        const double span = c->LastParameter() - first;
        for (const auto& ec : edgeCurves) {
            if (!ec) continue;
            const Geom2dInt::Intersection meet(*c, *ec, 1e-7, 1e-5);
            for (int k = 1; k <= meet.NbPoints(); ++k) {
                const Geom2dInt::IntersectionPoint& ip = meet.Point(k);
                double t = 0;
                // Hits on a segment's ends get exactly 0 or 1 instead of a computed value, since
                // TrimAt compares with these numbers exactly. Others are scaled to the segment:
                // with parameters from 2 to 6, a hit at 3 becomes 0.25.
                if (ip.position1 == Geom2dInt::PositionHead)
                    t = 0;
                else if (ip.position1 == Geom2dInt::PositionEnd)
                    t = 1;
                else
                    t = span > 0 ? (ip.param1 - first) / span : 0;
                ++count;
                // Cuts are ordered by segment, then by parameter, and one exactly at the click
                // counts as before it. For a click at segment 2, parameter 0.5, the cuts (1, 0.9),
                // (2, 0.3) and (3, 0.1) leave (2, 0.3) before and (3, 0.1) after.
                if (i < e || (i == e && t <= u)) {
                    if (m_nCutBefore < 0 || i > m_nCutBefore || (i == m_nCutBefore && t > m_dCutBefore)) {
                        m_nCutBefore = i;
                        m_dCutBefore = t;
                    }
                } else if (m_nCutAfter < 0 || i < m_nCutAfter || (i == m_nCutAfter && t < m_dCutAfter)) {
                    m_nCutAfter = i;
                    m_dCutAfter = t;
                }
            }
        }
    }
    return count;
}

int TrimAction::CountAllCuts(Entity* r, int e, double u)
{
    // An index of -1 means no cut on that side. The reset belongs here and not in CountCuts, which
    // has to keep the best result across all edges.
    m_nCutBefore = m_nCutAfter = -1;
    m_dCutBefore = m_dCutAfter = 0;
    int count = 0;
    CDxfDraw* draw = m_pHandler->GetDxfPointer();
    Viewport* vp = m_pHandler->GetActiveViewport();
    for (const auto& edge : m_sources) {
        if (IsExactly(edge.get(), BlockRef::GetThisClass())) {
            if (!draw || !vp) continue;
            for (const PlacedEntity& inside : PickContents(vp->GetDrawContext(), *draw, *edge)) {
                // The entity being trimmed must not cut itself when it turns up among the
                // contents, and a nested reference is no edge of its own.
                if (inside.entity == r || inside.entity->IsKindOf(BlockRef::GetThisClass())) continue;
                count += CountCuts(r, e, u, inside.entity, &inside.transform);
            }
        } else {
            count += CountCuts(r, e, u, edge.get(), nullptr);
        }
    }
    return count;
}

void TrimAction::TrimAt(POINT pixel)
{
    CDxfDraw* draw = m_pHandler->GetDxfPointer();
    Viewport* vp = m_pHandler->GetActiveViewport();
    if (!draw || !vp) return;
    Entity* hit = vp->PickObjects(pixel, Tensa::Vector2f(m_currentPoint.x, m_currentPoint.y), false);
    // The edges stay selected, so a click on one of them is ignored instead of cutting it.
    if (!hit || hit->IsSelected() || !AcceptsEntity(hit)) return;
    // This reference keeps the entity alive after RemoveEntity takes it out of the drawing, as the
    // code below still uses it.
    util::ref_ptr<Entity> r(hit);
    double u = 0;
    int e = r->GetParamAtPoint(m_currentPoint, u);
    if (e < 0) return;
    u = std::clamp(u, 0.0, 1.0);
    Block* block = draw->GetMainBlock();
    // Each pass measures the cuts and opens a closed shape; an open one leaves the loop. A circle
    // cut at 0.1 and 0.6 of a turn and clicked at 0.3 becomes an arc from 0.1 to 1.1, and the next
    // pass finds the click a fifth of the way along it.
    for (;;) {
        const int count = CountAllCuts(r.get(), e, u);
        if (m_nCutBefore < 0 && m_nCutAfter < 0) return;
        if (IsExactly(r.get(), CDxfCircle::GetThisClass())) {
            const double at = m_nCutBefore >= 0 ? m_dCutBefore : m_dCutAfter;
            const util::ref_ptr<Entity> arc(ArcFromCircle(*static_cast<const CDxfCircle*>(r.get()), at));
            draw->AddEntityImpl(arc.get(), false);
            draw->RemoveEntity(r.get());
            if (block) block->Redraw(true);
            // With a single intersection there is no second cut to bound a piece, so the opened
            // circle is the final result.
            if (count < 2) return;
            r = arc;
        } else if (auto* line = dynamic_cast<CDxfLine*>(r.get()); line && line->IsClosed()) {
            if (m_nCutBefore < 0) return;
            line->MakeOpenAtParam(m_nCutBefore, m_dCutBefore);
            line->Redraw(true);
            // Too few points to open: nothing more to cut.
            if (count < 2 || line->IsClosed()) return;
        } else {
            break;
        }
        // The click has to be located again, since its old segment and parameter belong to the
        // shape before it was opened.
        e = r->GetParamAtPoint(m_currentPoint, u);
        if (e < 0) return;
        u = std::clamp(u, 0.0, 1.0);
    }

    const int last = r->GetSegmentCount() - 1;
    // A cut exactly on an end of the entity leaves nothing beyond it, so that side is removed
    // rather than trimmed to zero length.
    const bool beforeAtStart = m_nCutBefore == 0 && m_dCutBefore == 0.0;
    const bool afterAtEnd = m_nCutAfter == last && m_dCutAfter == 1.0;
    auto removeR = [&] {
        draw->RemoveEntity(r.get());
        if (block) block->Redraw(true);
    };
    // Without a cut after the click the piece runs to the end: the entity is shortened to the cut
    // before, or removed if that cut is at its start. The next branch mirrors this for the other
    // end.
    if (m_nCutAfter < 0) {
        if (beforeAtStart)
            removeR();
        else if (r->Trim(m_nCutBefore, m_dCutBefore, false))
            r->Redraw(true);
    } else if (m_nCutBefore < 0) {
        if (afterAtEnd)
            removeR();
        else if (r->Trim(m_nCutAfter, m_dCutAfter, true))
            r->Redraw(true);
    } else {
        // With a cut on both sides, the copy becomes the part behind the piece and r the part in
        // front. A line from 0 to 10 clicked at 5 with cuts at 3 and 7 ends as r from 0 to 3 and a
        // copy from 7 to 10. The copy must be taken first, while r still has its full length.
        if (!afterAtEnd) {
            const util::CopyOp copyOp;
            const util::ref_ptr<Entity> copy(
                static_cast<Entity*>(copyOp.Copy(static_cast<const util::RefBase*>(r.get()))));
            if (copy) {
                copy->Trim(m_nCutAfter, m_dCutAfter, true);
                draw->AddEntityImpl(copy.get(), false);
            }
        }
        if (beforeAtStart)
            removeR();
        else if (r->Trim(m_nCutBefore, m_dCutBefore, false))
            r->Redraw(true);
    }
}

} // namespace Zeichna
