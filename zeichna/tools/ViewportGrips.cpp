/*
 * Finds the grips under the cursor and keeps them in m_activeGrips as pointers into m_grips, which
 * are valid only while that list stays as it is. A press outside the grips command records the
 * grabbed position; while the command runs, a grip at another position pulls the point onto
 * itself. The result tells the caller whether the active grips changed and a redraw is due.
 */
#include "zeichna/entities/Entity.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"

#include <climits>
#include <cstdint>

namespace Zeichna {

namespace {

constexpr int32_t kGripsCommand = 39;

// Drops element i by moving the last one into its place.
void RemoveAt(util::PtrVector<Grip>& list, size_t i)
{
    // Slot i now holds an element not looked at yet, so the loops must not advance after a
    // removal.
    list[i] = list.Back();
    list.PopBack();
}

} // namespace

bool Viewport::PickGrips(POINT& pt, Tensa::Vector3f& P, bool pressed)
{
    // Built lazily: the set is reset whenever the grips are collected anew.
    if (m_gripSet.IsEmpty())
        for (Grip& g : m_grips)
            if (g.x != INT_MAX && !(g.entity && g.entity->IsLocked())) m_gripSet.Add(&g);
    if (m_gripSet.IsEmpty()) {
        if (m_activeGrips.empty()) return false;
        m_activeGrips.clear();
        m_bCursorOnGrip = false;
        return true;
    }

    const POINT square[2] = {{pt.x - 4, pt.y - 4}, {pt.x + 5, pt.y + 5}};
    util::PtrVector<Grip> found;
    if (m_gripSet.WindowQuery(square, found) == 0) {
        m_bCursorOnGrip = false;
        if (m_activeGrips.empty()) return false;
        m_activeGrips.clear();
        return true;
    }

    const Grip* nearest = nullptr;
    // Larger than any squared distance inside the square, which is at most 5*5 + 5*5 = 50, so the
    // first grip found replaces it.
    int64_t best = 10000;
    for (const Grip* g : found) {
        const int64_t dx = int64_t(g->x) - pt.x;
        const int64_t dy = int64_t(g->y) - pt.y;
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = g;
        }
    }
    const int32_t nx = nearest->x, ny = nearest->y;
    for (size_t i = 0; i < found.Size();) {
        if (found[i]->x != nx || found[i]->y != ny)
            RemoveAt(found, i);
        else
            ++i;
    }
    // One grip per entity: a closed outline has its first point twice.
    for (size_t i = 0; i < found.Size(); ++i)
        for (size_t j = i + 1; j < found.Size();) {
            if (found[j]->entity == found[i]->entity)
                RemoveAt(found, j);
            else
                ++j;
        }

    bool changed = found.Size() != m_activeGrips.size();
    for (size_t i = 0; !changed && i < found.Size(); ++i) changed = found[i] != m_activeGrips[i];
    if (changed) m_activeGrips.assign(found.begin(), found.end());

    // The nearest grip's position survives both filters, so the list has a front element here.
    const Grip& g = *m_activeGrips.front();
    const bool gripsTool = m_handler.GetCurrDrawAction() == kGripsCommand;
    if (pressed && !gripsTool) {
        m_nGrabX = g.x;
        m_nGrabY = g.y;
    }
    // During the command the grabbed position itself does not pull, or short moves away from it
    // would be caught. Grabbed at (200, 80), a grip at (240, 80) pulls and one at (200, 80) does
    // not.
    const bool pull = gripsTool ? (g.x != m_nGrabX || g.y != m_nGrabY) : pressed;
    if (pull) {
        pt = POINT{g.x, g.y};
        P = g.position;
        // The pointer is warped once on arrival. Warping on each move would hold it on the grip;
        // the flag falls when no grip is in the square.
        if (!m_bCursorOnGrip) {
            if (m_pWindow) m_pWindow->WarpPointer(pt);
            m_bCursorOnGrip = true;
        }
    }
    return changed;
}

} // namespace Zeichna
