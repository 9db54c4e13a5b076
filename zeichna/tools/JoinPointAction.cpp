/*
 * Extends a target polyline with the picked lines and arcs that touch either of its ends, then
 * removes them from the drawing. The target stays locked while the user picks; at stage 2
 * StartInput runs Join and ends the tool. Join keeps offering the remaining sources to JoinOne
 * until a full pass adds nothing.
 */
#include "zeichna/tools/JoinPointAction.h"

#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"

#include <cmath>

namespace Zeichna {

namespace {

constexpr unsigned kSelectPrompt = 5472;
constexpr float kSame = 1e-5f;

[[maybe_unused]] const bool s_row = [] {
    DrawHandler::SetVertexToolFactory(DrawHandler::ToolJoinPoint, &JoinPointAction::Create);
    return true;
}();

bool Meets(const Tensa::Vector3f& a, const Tensa::Vector3f& b)
{
    // Each coordinate is compared by itself, height included, so ends that merely coincide in the
    // plan do not meet.
    return std::fabs(a.x - b.x) <= kSame && std::fabs(a.y - b.y) <= kSame && std::fabs(a.z - b.z) <= kSame;
}

} // namespace

DrawAction* JoinPointAction::Create(DrawHandler& handler, CDxfLine* target, int)
{
    return target ? new JoinPointAction(&handler, target) : nullptr;
}

JoinPointAction::JoinPointAction(DrawHandler* handler, CDxfLine* target)
    : ModifyAction(handler, false), m_target(target)
{
    m_target->SetLocked(true);
}

JoinPointAction::~JoinPointAction()
{
    // Covers a tool cancelled before Join, which otherwise has released the lock already.
    if (m_target) m_target->SetLocked(false);
}

void JoinPointAction::Execute() {}

void JoinPointAction::InitInput(CDrawControlEdit* bar)
{
    bar->SetStaticText(kSelectPrompt, false);
}

void JoinPointAction::StartInput(CDrawControlEdit*)
{
    if (m_nStage != 2) return;
    Join();
    // Ends and destroys this tool.
    KeyPressed(27, 0);
}

bool JoinPointAction::AcceptsEntity(Entity* entity)
{
    if (!entity || entity == m_target.get()) return false;
    const fw::CRuntimeClass* cls = entity->GetRuntimeClass();
    // The class must match exactly; an entity of a derived class is turned down.
    return cls == CDxfLine::GetThisClass() || cls == CDxfArc::GetThisClass();
}

void JoinPointAction::TransformEntity(Entity*, size_t) {}

bool JoinPointAction::JoinOne(Entity* source)
{
    CDxfLine& target = *m_target;
    const Tensa::Vector3f S = target.GetWorldPoint(0);
    // Evaluated anew on each call, because the target grows while a source is being added.
    const auto last = [&target] { return size_t(target.GetNumPoints() - 1); };
    const Tensa::Vector3f E = target.GetWorldPoint(last());

    if (auto* line = dynamic_cast<CDxfLine*>(source)) {
        const int n = line->GetNumPoints();
        if (n < 1) return false;
        const auto p = [line](int k) { return line->GetWorldPoint(size_t(k)); };
        const auto b = [line](int k) { return line->GetBulge(size_t(k)); };
        const Tensa::Vector3f A = p(0);
        const Tensa::Vector3f B = p(n - 1);
        if (Meets(S, A)) {
            // A bulge belongs to the point its segment starts from. Here the source runs backwards
            // into the target, so the signs flip: p0, p1, p2 with p0 on S become p2, p1, S with
            // bulges -b1, -b0.
            for (int k = 1; k < n; ++k) target.InsertWorldPoint(0, p(k), -b(k - 1));
        } else if (Meets(E, A)) {
            for (int k = 1; k < n; ++k) {
                // The former last point starts the new segment, so its bulge is set before the
                // next point is added.
                target.SetBulge(last(), b(k - 1));
                target.AddWorldPoint(p(k), 0.0f);
            }
        } else if (Meets(S, B)) {
            // The source already runs towards S, so its bulges keep their sign.
            for (int k = n - 2; k >= 0; --k) target.InsertWorldPoint(0, p(k), b(k));
        } else if (Meets(E, B)) {
            for (int k = n - 2; k >= 0; --k) {
                // Walked from its end to its start, the source again needs its bulges reversed.
                target.SetBulge(last(), -b(k));
                target.AddWorldPoint(p(k), 0.0f);
            }
        } else {
            return false;
        }
        return true;
    }
    auto* arc = dynamic_cast<CDxfArc*>(source);
    if (!arc) return false;
    const Tensa::Vector3f Ps = arc->GetWorldStartPoint();
    const Tensa::Vector3f Pe = arc->GetWorldEndPoint();
    const Tensa::Vector3f M = arc->GetWorldPointAtParam(0.5);
    const Tensa::Vector2d mid(M.x, M.y);
    if (Meets(S, Ps) || Meets(S, Pe)) {
        target.InsertWorldPoint(0, Meets(S, Ps) ? Pe : Ps, 0.0f);
        // The arc's middle point fixes the curve, so the arc's own direction need not be
        // considered.
        target.SetArc3P(0, mid);
    } else if (Meets(E, Ps) || Meets(E, Pe)) {
        target.AddWorldPoint(Meets(E, Ps) ? Pe : Ps, 0.0f);
        target.SetArc3P(last() - 1, mid);
    } else {
        return false;
    }
    return true;
}

void JoinPointAction::Join()
{
    CDxfDraw* draw = m_pHandler->GetDxfPointer();
    m_target->SetLocked(false);
    if (!draw) return;
    draw->Select(m_target.get(), 1);
    bool any = false;
    // Each join moves an end of the target, so the scan restarts. With a target ending at (1,0), a
    // source from (2,0) to (3,0) fails at first but fits once one from (1,0) to (2,0) has joined.
    // Every restart follows a removal, so the loop ends.
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < m_sources.size(); ++i) {
            Entity* source = m_sources[i].get();
            if (source == m_target.get()) continue;
            if (auto* line = dynamic_cast<CDxfLine*>(source); line && line->IsClosed()) {
                // The index steps back to offset the loop's increment; at 0 it wraps around and
                // returns to 0.
                m_sources.erase(m_sources.begin() + std::ptrdiff_t(i--));
                continue;
            }
            if (!JoinOne(source)) continue;
            // Keeps the source alive while the list and the drawing let go of it.
            const util::ref_ptr<Entity> held(source);
            m_sources.erase(m_sources.begin() + std::ptrdiff_t(i));
            draw->RemoveEntity(source);
            any = again = true;
            break;
        }
    }
    if (any)
        if (Block* block = draw->GetMainBlock()) block->Update();
}

} // namespace Zeichna
