/*
 * Turns mouse events into grip edits, tool input, selections and context menus. A left press tries
 * the grips first, then a drag of the selected object, and what remains goes to the active tool or
 * starts a rubber band. A release without a tool selects by click or by rectangle. The handlers
 * share the press and current positions, in pixels and in drawing coordinates, so these must be
 * updated in step with drawing and erasing the band. Picks run on m_dc inside a SelectScope, and
 * the current command is read again after calls that may change it.
 */
#include "zeichna/tools/Viewport.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/KeyState.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/DxfObject.h"
#include "zeichna/entities/PickRecords.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawAction.h"
#include "zeichna/tools/DrawHandler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

namespace Zeichna {

namespace {

constexpr int32_t kCodeNone = 0;
// Must equal kGripsCommand, which PickGrips compares with the command set here.
constexpr int32_t kCodeGrips = 39;
constexpr int32_t kCodeDragMove = 59;
// Road group numbers start here.
constexpr uint16_t kFirstRoadGroup = 32000;
// Half the side of the pick square around the cursor [pixels].
constexpr int32_t kPickHalf = 4;
// A release at most this far from the press in x and y is a click [pixels].
constexpr int32_t kClickSlack = 7;

bool ShiftHeld()
{
    // The high bit of the 16-bit result means the key is down now, which makes the value negative.
    return fw::GetAsyncKeyState(fw::VK_SHIFT) < 0;
}

uint32_t Modifiers(int buttons)
{
    return static_cast<uint32_t>(DrawAction::GetModifiers(buttons));
}

// One hit of a rectangle pick.
struct RectHit {
    // 0 for a placed record with transform and depth, 1 for a distance record that names only the
    // entity.
    int32_t kind;
    Entity* entity;
    // The placement the entity was hit under, needed to pick it again at the same spot.
    Tensa::AffineTransformation3d transform;
    int32_t depth;
};

// Picking between BeginSelect and EndSelect, on every way out.
class SelectScope {
public:
    SelectScope(DrawContext& dc, const RECT& r) : m_dc(dc) { m_dc.BeginSelect(r); }
    ~SelectScope() { m_dc.EndSelect(); }
    SelectScope(const SelectScope&) = delete;
    SelectScope& operator=(const SelectScope&) = delete;

private:
    DrawContext& m_dc;
};

// Converts the raw pick buffer into hits. Records of another kind, or shorter than their struct,
// are skipped.
std::vector<RectHit> ReadHits(const util::PodVector<char>& picks)
{
    std::vector<RectHit> hits;
    ForEachPickRecord(picks, [&](const PickRecordHeader& header, const char* bytes) {
        if (header.kind == 0 && header.size >= sizeof(PickRecordPlaced)) {
            PickRecordPlaced r;
            // Copied out because a record inside a char buffer need not be aligned for the struct.
            std::memcpy(&r, bytes, sizeof(r));
            hits.push_back({0, r.entity, r.transform, r.depth});
        } else if (header.kind == 1 && header.size >= sizeof(PickRecordDistance)) {
            PickRecordDistance r;
            std::memcpy(&r, bytes, sizeof(r));
            hits.push_back({1, r.entity, {}, 0});
        }
    });
    return hits;
}

} // namespace

// Both positions are passed by value because PickGrips and SnapPoint may move them; the moved
// values are what is stored as press and base point at the end.
void Viewport::LeftButtonDown(POINT pt, Tensa::Vector3f p)
{
    CDxfDraw* draw = m_handler.GetDxfPointer();
    if (!draw) return;
    m_handler.SetActiveViewport(this);
    int32_t code = m_handler.GetCurrDrawAction();
    if (code == kCodeNone || code == kCodeGrips) {
        if (PickGrips(pt, p, true)) RedrawNotify(nullptr, false);
        if (!m_activeGrips.empty()) {
            m_handler.SetCurrDrawAction(kCodeGrips);
            // PickGrips has just set this flag for the pressed grip. Cleared, it lets the next
            // grip reached during the command warp the pointer again.
            m_bCursorOnGrip = false;
        }
    }
    code = m_handler.GetCurrDrawAction();
    // With Shift held a press on a selected object starts no drag, so that the release can toggle
    // the selection.
    if (code == kCodeNone && draw->HasSelection() && !ShiftHeld()) {
        CDxfObject* obj = PickObjects(pt, Tensa::Vector2f(p.x, p.y), false);
        if (obj && obj->IsSelected()) m_handler.SetCurrDrawAction(kCodeDragMove);
    }
    if (DrawAction* tool = m_handler.GetAction()) {
        tool->SnapPoint(p);
        m_nSnapModes = 0;
        tool->MousePressed(pt, p, Modifiers(1));
    } else {
        m_bRubberBand = true;
        // With the mouse captured, the release arrives even when it happens outside the window.
        if (m_pWindow) m_pWindow->SetCapture();
    }
    // Equal corners give an empty frame, so the first erase in MouseMove draws nothing.
    m_ptPress = m_ptCurrent = pt;
    m_basePoint = m_lastPoint = p;
}

void Viewport::MouseMove(POINT pt, Tensa::Vector3f p)
{
    if (!m_handler.GetDxfPointer()) return;
    const int32_t code = m_handler.GetCurrDrawAction();
    if (code == kCodeNone || code == kCodeGrips) {
        if (PickGrips(pt, p, false)) RedrawNotify(nullptr, false);
    }
    if (DrawAction* tool = m_handler.GetAction()) {
        const bool canLine = tool->CanSnapLine(m_basePoint);
        bool show = false;
        if (PickObjectSnap(pt, p, canLine)) {
            // The old glyph has to go before m_shown is overwritten with the new candidate below.
            ShowObjectSnap(false);
            show = m_nCurrentCandidate >= 0;
        }
        if (tool->SnapPoint(p) && show) {
            m_shown = m_candidates[size_t(m_nCurrentCandidate)];
            ShowObjectSnap(true);
        }
        // The snap may have ended the tool.
        if (m_handler.GetAction() == tool && tool->GetStage() > 0) tool->MouseMoved(pt, p, Modifiers(0));
    } else if (m_handler.GetCurrDrawAction() == kCodeNone && m_bRubberBand) {
        // Erases the frame at its old corner; only then may m_ptCurrent move on, and the second
        // call draws the new one.
        DrawSelectionRect();
        m_ptCurrent = pt;
        m_lastPoint = p;
        DrawSelectionRect();
    }
    m_ptCurrent = pt;
    m_lastPoint = p;
}

// Returns true when a tool took the release or when the selection changed.
bool Viewport::LeftButtonUp(POINT pt, Tensa::Vector3f p)
{
    CDxfDraw* draw = m_handler.GetDxfPointer();
    if (!draw) return false;
    if (DrawAction* tool = m_handler.GetAction()) {
        tool->SnapPoint(p);
        if (m_handler.GetAction() == tool) tool->MouseReleased(pt, p, Modifiers(1));
        return true;
    }
    if (m_handler.GetCurrDrawAction() != kCodeNone || !m_bRubberBand) return false;
    // Erases the last frame while m_ptCurrent still holds the corner it was drawn with.
    DrawSelectionRect();
    if (m_pWindow) m_pWindow->ReleaseCapture();
    m_ptCurrent = pt;
    m_bRubberBand = false;
    m_lastPoint = p;
    const bool toggle = ShiftHeld();
    // One axis beyond the slack is enough. From a press at (100, 100), a release at (107, 95) is a
    // click and one at (108, 100) a rectangle.
    const bool byRect =
        std::abs(m_ptCurrent.x - m_ptPress.x) > kClickSlack || std::abs(m_ptCurrent.y - m_ptPress.y) > kClickSlack;
    const bool changed = byRect ? SelectInRect(toggle) : SelectAt(toggle);
    if (!changed) return false;
    // The drawing may have changed under the selection call.
    if (CDxfDraw* now = m_handler.GetDxfPointer())
        if (Block* main = now->GetMainBlock()) main->Redraw(true);
    return true;
}

// Ends a drag without selecting: the frame is erased, and a later release finds no rubber band and
// returns false.
void Viewport::CaptureLost()
{
    if (!m_bRubberBand) return;
    DrawSelectionRect();
    m_bRubberBand = false;
}

bool Viewport::RightButtonPressed(POINT pt, const Tensa::Vector3f& p)
{
    CDxfDraw* draw = m_handler.GetDxfPointer();
    if (!draw) return false;
    // Stored ahead of the early returns: RightButtonReleased passes these positions to the tool,
    // and the point edits work at m_basePoint.
    m_ptPress = pt;
    m_basePoint = p;
    m_handler.SetActiveViewport(this);
    if (DrawAction* tool = m_handler.GetAction()) {
        tool->MousePressed(pt, p, DrawAction::ModRightButton);
        return true;
    }
    if (m_handler.GetCurrDrawAction() != kCodeNone) return false;
    // Point clouds have no entity class of their own yet: a single selected
    // object alone gets its menu.
    if (!draw->HasSingleSelection()) return false;
    CDxfObject* obj = PickObjects(pt, Tensa::Vector2f(p.x, p.y), true);
    if (!obj || !obj->IsSelected()) return false;
    const uint32_t id = obj->GetLocalMenuID();
    if (id == 0) return false;
    const KZVLib::ResourceModule* lang = KZVLib::ManageResourceHandle::CurrentLanguageHandle();
    std::vector<KZVLib::MenuEntry> entries;
    if (!lang || !lang->FindMenu(id, entries)) return false;
    // Tested before m_bMenuShown is set, so a menu that cannot open does not claim the release.
    const bool hasPopup = std::any_of(entries.begin(), entries.end(), [](const KZVLib::MenuEntry& e) {
        return e.kind == KZVLib::MenuEntry::Kind::Popup;
    });
    if (!hasPopup || !m_pMenuHost) return false;
    // The release may arrive while the menu is open.
    m_bMenuShown = true;
    m_pMenuHost->TrackPopupMenu(id, pt);
    return true;
}

bool Viewport::RightButtonReleased()
{
    if (DrawAction* tool = m_handler.GetAction()) {
        tool->MouseReleased(m_ptPress, m_basePoint, Modifiers(2));
        return true;
    }
    // Reading the flag also clears it, so one menu accounts for one release.
    const bool shown = m_bMenuShown;
    m_bMenuShown = false;
    return shown;
}

void Viewport::LeftButtonDblClick(void* parent)
{
    CDxfDraw* draw = m_handler.GetDxfPointer();
    if (!draw || m_handler.GetCurrDrawAction() != kCodeNone || !draw->HasSelection()) return;
    CDxfObject* obj = PickObjects(m_ptPress, Tensa::Vector2f(m_basePoint.x, m_basePoint.y), false);
    if (!obj || !obj->IsSelected()) return;
    const uint16_t group = obj->GetGroupNr();
    // The last press decides which object counts. Group 32000 opens the road page, group 31999 the
    // properties.
    if (group >= kFirstRoadGroup)
        m_handler.OpenRoadPage(parent, -1, group);
    else
        m_handler.PropertiesDlg(parent);
}

CDxfObject* Viewport::PickObjects(POINT pt, const Tensa::Vector2f& world, bool selectedOnly)
{
    CDxfDraw* draw = m_handler.GetDxfPointer();
    if (!draw || draw->IsEmpty()) return nullptr;
    const SelectScope scope(m_dc, RECT{pt.x - kPickHalf, pt.y - kPickHalf, pt.x + kPickHalf, pt.y + kPickHalf});
    // The pick is evaluated before the scope is destroyed, so it still runs in select mode.
    return draw->PickObjects(m_dc, world, selectedOnly);
}

bool Viewport::SelectAt(bool toggle)
{
    CDxfDraw* draw = m_handler.GetDxfPointer();
    if (!draw || draw->IsEmpty()) return false;
    CDxfObject* obj = PickObjects(m_ptCurrent, Tensa::Vector2f(m_lastPoint.x, m_lastPoint.y), false);
    // A click on nothing clears the selection, even with Shift held.
    if (!obj) return draw->SelectNone();
    int mode = 0;
    bool changed = false;
    if (toggle) {
        mode = m_handler.GetPickAdd() ? 1 : 2;
    } else if (!m_handler.GetPickAdd()) {
        // Remembered because dropping the old selection is a change even if the Select call below
        // reports none.
        changed = draw->SelectNone();
    }
    if (obj->GetGroupNr() != 0) return draw->SelectGroup(obj->GetGroupNr(), mode) || changed;
    return draw->Select(obj, mode | 4) || changed;
}

// Dragging to the right keeps only objects wholly inside the rectangle, dragging to the left also
// those it merely touches. A first pass picks inside the rectangle; for window mode further passes
// around it remove hits.
bool Viewport::SelectInRect(bool toggle)
{
    CDxfDraw* draw = m_handler.GetDxfPointer();
    if (!draw || draw->IsEmpty()) return false;
    const RECT r{std::min(m_ptPress.x, m_ptCurrent.x), std::min(m_ptPress.y, m_ptCurrent.y),
                 std::max(m_ptPress.x, m_ptCurrent.x), std::max(m_ptPress.y, m_ptCurrent.y)};
    // A rectangle without area leaves the selection alone, such as a level drag of 20 pixels.
    if (r.right == r.left || r.bottom == r.top) return false;

    std::vector<RectHit> hits;
    {
        util::PodVector<char> picks;
        const TravContext ctx(draw, &picks, nullptr, 0);
        const TravState state;
        // Closes with this block, before the strips below open scopes of their own.
        const SelectScope scope(m_dc, r);
        draw->GetMainBlock()->Pick(m_dc, ctx, state);
        hits = ReadHits(picks);
    }

    if (m_ptPress.x < m_ptCurrent.x) {
        // Window mode: whatever also shows outside the rectangle goes.
        const RECT clip = m_dc.GetClipRect();
        // Together the strips cover the clip area around the rectangle. For a clip of 800 by 600
        // and a rectangle from (100, 100) to (300, 200) they are the rows above 100 and below 200,
        // and between them the columns left of 100 and right of 300.
        const RECT strips[4] = {
            {0, 0, clip.right, r.top},
            {0, r.top, r.left, r.bottom},
            {r.right, r.top, clip.right, r.bottom},
            {0, r.bottom, clip.right, clip.bottom},
        };
        const TravContext ctx(draw, nullptr, nullptr, 0);
        for (const RECT& strip : strips) {
            if (hits.empty()) break;
            // A rectangle at or past the edge of the clip area leaves no strip on that side.
            if (strip.right <= strip.left || strip.bottom <= strip.top) continue;
            const SelectScope scope(m_dc, strip);
            std::erase_if(hits, [&](const RectHit& h) {
                if (h.kind == 1) return true;
                // Nested hits are not picked again here; they are dropped after the strips.
                if (h.depth > 0) return false;
                TravState state;
                state.transform = h.transform;
                // A hit in one strip removes the entry, so later strips no longer test it.
                return h.entity->Pick(m_dc, ctx, state);
            });
        }
    }
    // Distance records repeat the placed ones of the same entity.
    std::erase_if(hits, [](const RectHit& h) { return h.kind != 0 || h.depth > 0; });
    if (hits.empty()) return draw->SelectNone();

    int mode = 0;
    bool changed = false;
    if (toggle) {
        mode = m_handler.GetPickAdd() ? 1 : 2;
    } else if (!m_handler.GetPickAdd()) {
        changed = draw->SelectNone();
    }
    std::set<uint16_t> groupsDone;
    for (const RectHit& h : hits) {
        auto* obj = dynamic_cast<CDxfObject*>(h.entity);
        if (obj && obj->GetGroupNr() != 0) {
            // A group is handed over once, however many of its members were hit.
            if (!groupsDone.insert(obj->GetGroupNr()).second) continue;
            // The call stands left of the || so that it runs even when changed is already true.
            changed = draw->SelectGroup(obj->GetGroupNr(), mode) || changed;
        } else {
            changed = draw->Select(h.entity, mode | 4) || changed;
        }
    }
    return changed;
}

} // namespace Zeichna
