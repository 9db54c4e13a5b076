/*
 * Drags grips from a base point to a second point and moves the matching point of each source
 * entity by the same offset. The constructor copies the viewport's active grips and starts at
 * stage 2; the first left press fixes the base point and enters stage 3. From there a second press
 * or a typed point applies the change and ends the tool. FollowCursor keeps m_movedPoint current,
 * and the preview and TransformEntity both work from the difference between the two points.
 */
#include "zeichna/tools/GripAction.h"

#include "platform/fw/KeyState.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LanguageStrings.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"

#include <cwctype>

namespace Zeichna {

namespace {

constexpr int32_t kGripsCommand = 39;
constexpr unsigned kPointPrompt = 5433;
constexpr unsigned kCopyCaption = 5438;
// Blank, both limits in display units, relative and polar input.
constexpr uint32_t kPointFieldStyle = 0x362;

[[maybe_unused]] const bool s_row = [] {
    DrawHandler::SetToolFactory(kGripsCommand, &GripAction::Create);
    return true;
}();

} // namespace

DrawAction* GripAction::Create(DrawHandler& handler)
{
    return new GripAction(&handler);
}

GripAction::GripAction(DrawHandler* handler)
    : ModifyAction(handler, false), m_pointField(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual)
{
    if (Viewport* view = handler->GetActiveViewport()) {
        // Holding Alt while the tool starts takes just the first usable grip, so entities sharing
        // that spot can be pulled apart.
        const bool firstOnly = fw::KeyState().IsDown(fw::VK_MENU);
        for (const Grip* g : view->GetActiveGrips()) {
            bool known = false;
            // One grip per entity, and the first one wins. Grip and source are pushed together
            // because DrawObject and TransformEntity look up the grip by the source's index.
            for (const Grip& kept : m_grips) known = known || kept.entity == g->entity;
            if (known || !g->entity) continue;
            m_grips.push_back(*g);
            m_sources.emplace_back(g->entity);
            if (firstOnly) break;
        }
    }
    // The viewport has pulled the cursor onto the grip: moves before the
    // press already measure from there.
    if (!m_grips.empty()) m_basePoint = m_movedPoint = m_grips.front().position;

    m_pointField.SetStyle(kPointFieldStyle);
    m_pointField.SetRange(-1e6f, 1e6f);
    m_pointField.SetConvFactor(float(g_LibSettings.GetLengthFactor()));

    LoadLanguageString(kCopyCaption, m_copyCaption);
    m_copyKey = PrepareOption(m_copyCaption, L'c');
    // The sources are already gathered, so the tool skips picking and waits for the base point.
    m_nStage = 2;
}

GripAction::~GripAction() = default;

void GripAction::Execute() {}

bool GripAction::SnapPoint(Tensa::Vector3f& point)
{
    // Snapping starts once the base point is set; before that the cursor belongs on the grip
    // itself.
    return m_nStage == 3 && DrawAction::SnapPoint(point);
}

void GripAction::FollowCursor(const Tensa::Vector3f& pos, uint32_t modifiers)
{
    m_movedPoint.x = pos.x;
    m_movedPoint.y = pos.y;
    // Restrict gets x and y alone, so m_movedPoint keeps the height it took from the base point.
    if (modifiers & ModCtrl) Restrict(m_basePoint.x, m_basePoint.y, m_movedPoint.x, m_movedPoint.y);
}

void GripAction::MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    // The left button must be the sole one down; a press with another button held is ignored.
    if ((modifiers & (ModLeftButton | ModMiddleButton | ModRightButton)) != ModLeftButton) return;
    if (m_nStage == 2) {
        m_basePoint = m_movedPoint = pos;
        MakePreview();
        Show();
        m_nStage = 3;
    } else if (m_nStage == 3) {
        // The preview is drawn under NOT-XOR and depends on m_movedPoint, so it is taken off
        // before FollowCursor changes that point.
        Hide();
        FollowCursor(pos, modifiers);
        ApplyModification(0);
        // Ends and destroys this tool.
        m_pHandler->EndAction();
    } else {
        ModifyAction::MousePressed(pixel, pos, modifiers);
    }
}

void GripAction::MouseMoved(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    // Same order as in a press: the old preview goes while m_movedPoint still matches it, then a
    // new one is built for the new position.
    Hide();
    ClearPreview();
    FollowCursor(pos, modifiers);
    MakePreview();
    Show();
}

void GripAction::MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    DrawAction::MouseReleased(pixel, pos, modifiers);
}

bool GripAction::HandleOptionChar(unsigned ch)
{
    // The bound check comes before the narrowing casts. The key taken from the translated caption
    // works as well as a plain c.
    if (ch < 0x110000 && (wchar_t(std::towlower(wint_t(ch))) == m_copyKey || ch == L'c'))
        return HandleOption(kCopyOption, true);
    return ModifyAction::HandleOptionChar(ch);
}

bool GripAction::HandleOption(unsigned id, bool byLetter)
{
    if (id != kCopyOption) return ModifyAction::HandleOption(id, byLetter);
    m_bCopy = !m_bCopy;
    if (CDrawControlEdit* bar = m_pHandler->GetDrawInput()) bar->SetOptionChecked(int(kCopyOption), m_bCopy);
    return true;
}

void GripAction::InitOptions(CDrawControlEdit* bar)
{
    bar->AddOptionButton(int(kCopyOption), m_copyCaption, true);
    bar->SetOptionChecked(int(kCopyOption), m_bCopy);
}

void GripAction::DoneOptions(CDrawControlEdit* bar)
{
    bar->RemoveOptionButton(int(kCopyOption));
}

void GripAction::InitInput(CDrawControlEdit* bar)
{
    bar->AddControl(&m_pointField);
}

void GripAction::DoneInput(CDrawControlEdit* bar)
{
    // The bar was handed the address of a member of this tool, so the field has to leave it before
    // the tool goes away.
    bar->RemoveControl(&m_pointField);
}

void GripAction::StartInput(CDrawControlEdit* bar)
{
    m_pointField.SetPoint(m_movedPoint);
    bar->SetInput(&m_pointField, kPointPrompt, false);
}

void GripAction::NextInput(CDrawControlEdit*)
{
    // Without a base point there is nothing to measure a typed point from, so input before stage 3
    // is ignored.
    if (m_nStage != 3) return;
    Tensa::Vector3f typed;
    // Relative input counts from the base point: with base (10, 5), an offset of 3, 4 gives (13,
    // 9).
    m_pointField.GetPoint(typed, m_basePoint, 0.0f);
    m_movedPoint = typed;
    s_lastPoint = m_movedPoint;
    ApplyModification(0);
    // As with the second click, this destroys the tool, so no member may be touched afterwards.
    m_pHandler->EndAction();
}

// MousePressed switches the stage itself, and both ways of giving the second point end the tool,
// so no step is left to do here.
void GripAction::NextStage() {}

void GripAction::LineFeedback(DrawContext& dc)
{
    if (m_nStage == 3) dc.DrawLine(m_basePoint, m_movedPoint);
}

void GripAction::DrawObject(DrawContext& dc, Entity* entity, size_t index)
{
    // Black under NOT-XOR, as every preview; the moved grip is marked.
    const uint32_t black[2] = {0, 0};
    TravContext ctx(m_pHandler->GetDxfPointer(), 0, black, nullptr);
    if (index < m_grips.size()) ctx.m_nDragGrip = m_grips[index].index;
    TravState state;
    entity->Draw2D(dc, ctx, state);
}

void GripAction::TransformEntity(Entity* entity, size_t index)
{
    if (index >= m_grips.size()) return;
    const Grip& g = m_grips[index];
    // Only the way in the plan moves the grip; its height stays.
    const Tensa::Vector3f moved(g.position.x + m_movedPoint.x - m_basePoint.x,
                                g.position.y + m_movedPoint.y - m_basePoint.y, g.position.z);
    // Without an active viewport the clip rectangle keeps its default value.
    fRect clip;
    if (Viewport* view = m_pHandler->GetActiveViewport()) clip = view->GetDrawContext().GetClip();
    entity->MoveGrip(g.index, g.position, moved, clip, m_pHandler->GetLineModifyMode());
}

} // namespace Zeichna
