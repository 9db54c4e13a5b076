/*
 * Changes entities already in the drawing, in stages kept in m_nStage: 0 while entities are
 * picked, 1 while a selection rectangle is dragged, 2 and up once the derived tool asks for its
 * points or values. GatherSelection fills m_sources from the drawing's selection, MakePreview
 * copies them into m_preview, and DrawFeedback shows those copies. ApplyModification then either
 * adds such copies to the drawing or transforms the sources. The geometry comes from the derived
 * tool's TransformEntity, whose points or angles have to be set before a preview or a modification
 * is started.
 */
#include "zeichna/tools/ModifyAction.h"

#include "platform/util/CopyOp.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LanguageStrings.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/entities/DxfObject.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/render/DrawStyles.h"
#include "zeichna/survey/RoadProps.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

namespace Zeichna {

namespace {

// Group kHighGroup itself lies in neither range: ordinary numbers end one below it and road
// numbers begin here.
constexpr uint16_t kFirstRoadGroup = CDxfDraw::kHighGroup + 1;

// The new numbers of copied groups. A copy's group takes the next number
// after the drawing's highest, as one new group per old one; a number past
// its range (1–31999, road groups 32001–65535) or held already would wrap
// or merge the copies into another group, so the lowest free one of the
// range is taken instead, and none when the range is full.
class GroupRenumbering {
public:
    // Built before the copies join the drawing, so m_held starts with the numbers its entities use
    // at that moment. The 0x10000 flags cover the whole range of uint16_t.
    explicit GroupRenumbering(const CDxfDraw& draw) : m_next(draw.GetNextGroupNr()), m_held(0x10000, false)
    {
        for (const auto& e : draw.GetEntities())
            if (const auto* o = dynamic_cast<const CDxfObject*>(e.get())) m_held[o->GetGroupNr()] = true;
    }

    // The number for old group g; the second answer says whether it is new.
    std::pair<uint16_t, bool> Map(uint16_t g)
    {
        // A group met before gets its earlier answer, so copies of entities that shared a group
        // share the new one too.
        auto it = m_mapped.find(g);
        if (it != m_mapped.end()) return {it->second, false};
        const bool road = g >= CDxfDraw::kHighGroup;
        const uint32_t first = road ? kFirstRoadGroup : 1u;
        const uint32_t last = road ? 0xFFFFu : CDxfDraw::kHighGroup - 1u;
        // Both ranges draw on one counter, the road numbers shifted up by kHighGroup (32000): with
        // m_next at 5, old group 7 becomes 5, and old road group 32003 after it becomes 6 + 32000
        // = 32006, if both are free.
        uint32_t nr = road ? m_next + CDxfDraw::kHighGroup : m_next;
        ++m_next;
        // The range tests stand first because m_held is indexed by nr: a number above 65535 must
        // not reach the lookup.
        if (nr < first || nr > last || m_held[nr]) {
            nr = 0;
            for (uint32_t n = first; n <= last; ++n)
                if (!m_held[n]) {
                    nr = n;
                    break;
                }
        }
        // Reserved at once, or a later group could be given the same number. A 0 is remembered in
        // m_mapped as well, so further copies from that old group stay ungrouped without another
        // search.
        if (nr) m_held[nr] = true;
        m_mapped.emplace(g, static_cast<uint16_t>(nr));
        return {static_cast<uint16_t>(nr), true};
    }

private:
    uint32_t m_next;
    std::vector<bool> m_held;
    std::map<uint16_t, uint16_t> m_mapped;
};

} // namespace

ModifyAction::ModifyAction(DrawHandler* handler, bool copy) : DrawAction(handler), m_bCopy(copy) {}

ModifyAction::~ModifyAction()
{
    m_preview.clear();
    m_sources.clear();
}

bool ModifyAction::CanSnapLine(Tensa::Vector3f& basePoint) const
{
    // Before stage 3 m_pressPoint may still be the corner of a selection rectangle, which is no
    // base for a snap line.
    if (m_nStage < 3) return false;
    basePoint = m_pressPoint;
    return true;
}

bool ModifyAction::SnapPoint(Tensa::Vector3f& point)
{
    // No snapping while entities are picked.
    if (m_nStage < 2) return false;
    return DrawAction::SnapPoint(point);
}

bool ModifyAction::GetStatusText(std::wstring& text) const
{
    if (Viewport* vp = m_pHandler->GetActiveViewport()) vp->GetDefaultStatusText(text, m_nStage > 2);
    return true;
}

void ModifyAction::MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if ((modifiers & ModButtons) != ModLeftButton || m_nStage != 0) return;
    m_ptPress = m_ptCurrent = pixel;
    m_pressPoint = m_currentPoint = pos;
    m_nStage = 1;
}

void ModifyAction::MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t)
{
    if (m_nStage == 1) {
        // The rectangle is hidden while m_ptCurrent still holds the corner it was drawn with;
        // changing the corner first would erase in the wrong place.
        Hide();
        m_ptCurrent = pixel;
        m_currentPoint = pos;
        Show();
    } else {
        m_ptCurrent = pixel;
        m_currentPoint = pos;
    }
}

void ModifyAction::MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if ((modifiers & ModButtons) != ModLeftButton || m_nStage != 1) {
        DrawAction::MouseReleased(pixel, pos, modifiers);
        return;
    }
    Hide();
    m_currentPoint = pos;
    bool changed = false;
    if (Viewport* vp = m_pHandler->GetActiveViewport()) {
        const bool toggle = (modifiers & ModShift) != 0;
        // Less than 8 pixels of travel on both axes counts as a click: (5, 7) picks at the point,
        // (5, 8) selects by the rectangle.
        if (std::abs(pixel.x - m_ptPress.x) < 8 && std::abs(pixel.y - m_ptPress.y) < 8)
            changed = vp->SelectAt(toggle);
        else
            changed = vp->SelectInRect(toggle);
    }
    // GatherSelection stands left of the || so that it runs also when the selection has already
    // changed; otherwise m_sources would keep the old set.
    changed = GatherSelection() || changed;
    if (changed)
        if (CDxfDraw* draw = m_pHandler->GetDxfPointer())
            if (Block* block = draw->GetMainBlock()) block->Redraw(true);
    // GatherSelection has set stage 2 if it found sources, but picking goes on until Enter
    // confirms it in KeyPressed.
    m_nStage = 0;
    ShowSelectionPrompt(m_pHandler->GetDrawInput());
}

bool ModifyAction::KeyPressed(unsigned key, uint32_t modifiers)
{
    // Key 13 is Enter. Without sources it goes to the base class, so that stage 2 is not entered
    // here with nothing to change.
    if (m_nStage == 0 && key == 13 && !m_sources.empty()) {
        m_nStage = 2;
        StartInput(m_pHandler->GetDrawInput());
        return true;
    }
    return DrawAction::KeyPressed(key, modifiers);
}

void ModifyAction::DrawFeedback(DrawContext& dc)
{
    if (m_nStage == 1) {
        const POINT band[4] = {{m_ptPress.x, m_ptPress.y},
                               {m_ptCurrent.x, m_ptPress.y},
                               {m_ptCurrent.x, m_ptCurrent.y},
                               {m_ptPress.x, m_ptCurrent.y}};
        dc.SetPen(PenStyle{gdi::PS_DOT, 1, 0});
        dc.DrawPolylineT(4, band, true);
        return;
    }
    // Erasing runs in the reverse order of drawing.
    if (!m_bVisible) {
        LineFeedback(dc);
        for (size_t i = 0; i < m_preview.size(); ++i) DrawObject(dc, m_preview[i].get(), i);
    } else {
        // The test comes before the decrement, so position 0 is still drawn and an empty preview
        // ends the loop at once.
        for (size_t i = m_preview.size(); i-- > 0;) DrawObject(dc, m_preview[i].get(), i);
        LineFeedback(dc);
    }
}

// Appends to m_preview without emptying it, so callers clear it first. If copying or transforming
// throws, the half-built preview is dropped before the exception goes on.
void ModifyAction::MakePreview()
{
    m_preview.reserve(m_sources.size());
    // One memo for all sources: an object they share is copied once.
    const util::CopyOp copyOp;
    try {
        for (size_t i = 0; i < m_sources.size(); ++i) {
            util::ref_ptr<Entity> copy(
                static_cast<Entity*>(copyOp.Copy(static_cast<const util::RefBase*>(m_sources[i].get()))));
            if (!copy) continue;
            TransformEntity(copy.get(), i);
            m_preview.push_back(copy);
        }
    } catch (...) {
        ClearPreview();
        throw;
    }
}

void ModifyAction::ClearPreview()
{
    m_preview.clear();
}

bool ModifyAction::AcceptsEntity(Entity*)
{
    return true;
}

// Rebuilds m_sources from scratch and sets the stage by the result, so a tool started on a ready
// selection skips the picking.
bool ModifyAction::GatherSelection()
{
    m_sources.clear();
    bool changed = false;
    CDxfDraw* draw = m_pHandler->GetDxfPointer();
    if (draw) {
        m_sources.reserve(static_cast<size_t>(std::max(0, draw->GetNumSelectedObjects())));
        // Deselecting while walking would disturb the walk: the rejected ones are kept apart.
        std::vector<Entity*> rejected;
        EntityIterator it(draw->GetEntities(), nullptr, true);
        for (it.First(); !it.IsDone(); it.Next()) {
            Entity* root = it.CurrentItem()->GetTransformRoot(true);
            if (!root) continue;
            if (AcceptsEntity(root)) {
                // Several selected items can lead to the same root; taken twice, it would be
                // transformed twice, and a shift of 5 would become 10.
                const bool known = std::any_of(m_sources.begin(), m_sources.end(),
                                               [root](const util::ref_ptr<Entity>& e) { return e.get() == root; });
                if (!known) m_sources.emplace_back(root);
            } else {
                rejected.push_back(root);
            }
        }
        // Select stands left of the || for the same reason as in MouseReleased: after the first
        // success the others still have to be deselected.
        for (Entity* e : rejected) changed = draw->Select(e, 5) || changed;
    }
    m_nStage = m_sources.empty() ? 0 : 2;
    return changed;
}

void ModifyAction::ShowSelectionPrompt(CDrawControlEdit* bar)
{
    if (!bar) return;
    std::wstring text;
    LoadLanguageString(5472, text);
    if (!m_sources.empty()) text += L" (" + std::to_wstring(m_sources.size()) + L")";
    bar->SetStaticText(text, false);
}

void ModifyAction::ApplyModification(uint32_t flags)
{
    // Hidden while m_preview still exists, since DrawFeedback needs those copies to erase them.
    // They are then dropped because ApplyToCopies builds its own for the final values.
    Hide();
    ClearPreview();
    if (m_bCopy || (flags & ModCtrl) != 0)
        ApplyToCopies();
    else
        ApplyInPlace();
    if (CDxfDraw* draw = m_pHandler->GetDxfPointer())
        if (Block* block = draw->GetMainBlock()) block->Update();
}

// The preview doubles as the set of new entities: MakePreview builds transformed copies, these get
// new group numbers and pass into the drawing, and ClearPreview releases the tool's references.
void ModifyAction::ApplyToCopies()
{
    CDxfDraw* draw = m_pHandler->GetDxfPointer();
    if (!draw) return;
    try {
        MakePreview();
        GroupRenumbering groups(*draw);
        for (size_t i = 0; i < m_preview.size(); ++i) {
            Entity* copy = m_preview[i].get();
            if (auto* obj = dynamic_cast<CDxfObject*>(copy); obj && obj->GetGroupNr() != 0) {
                const uint16_t old = obj->GetGroupNr();
                const auto [nr, fresh] = groups.Map(old);
                // Road properties are found by group number, so a new road group needs its own
                // clone. The fresh flag limits this to the first entity of a group, and with nr 0
                // there is no group to attach them to.
                if (fresh && nr != 0 && old >= CDxfDraw::kHighGroup)
                    if (RoadProps* props = draw->FindRoadProps(old)) {
                        const util::CopyOp copyOp;
                        const util::ref_ptr<RoadProps> clone(copyOp.Copy(props));
                        if (clone) draw->AddRoadPropsImpl(nr, clone.get());
                    }
                obj->SetGroupNr(nr);
            }
            // Point clouds are never duplicated: the source itself moves.
            if (IsPointCloud(copy))
                TransformEntity(m_sources[i].get(), i);
            else
                draw->AddEntityImpl(copy, false);
        }
    } catch (...) {
        ClearPreview();
        throw;
    }
    ClearPreview();
}

void ModifyAction::ApplyInPlace()
{
    // The whole set is notified before the first source is transformed. The guard below is created
    // only after this loop, so its calls answer a completed round.
    for (const auto& e : m_sources) e->PreTransformNotify();
    // The sources hear the end of the change also when a transformation fails.
    struct Post {
        const std::vector<util::ref_ptr<Entity>>& sources;
        ~Post()
        {
            for (const auto& e : sources) e->PostTransformNotify();
        }
    } post{m_sources};
    for (size_t i = 0; i < m_sources.size(); ++i) TransformEntity(m_sources[i].get(), i);
}

} // namespace Zeichna
