/*
 * Replaces selected block references in the main block with the entities they are made of. Both
 * Execute and the end of a selection by mouse lead to ExplodeSelection, which either waits for a
 * selection or does the work and destroys the tool.
 */
#include "zeichna/tools/ExplodeAction.h"

#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/BlockRef.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"

namespace Zeichna {

namespace {

[[maybe_unused]] const bool s_row = [] {
    DrawHandler::SetToolFactory(ExplodeAction::kCommand, &ExplodeAction::Create);
    return true;
}();

} // namespace

ExplodeAction::ExplodeAction(DrawHandler* handler) : ModifyAction(handler, false) {}

ExplodeAction::~ExplodeAction() = default;

DrawAction* ExplodeAction::Create(DrawHandler& handler)
{
    return new ExplodeAction(&handler);
}

void ExplodeAction::Execute()
{
    ExplodeSelection();
}

void ExplodeAction::MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    // The stage is read before the base class handles the release, as that may change it.
    const bool selecting = (modifiers & ModButtons) == ModLeftButton && m_nStage == 1;
    ModifyAction::MouseReleased(pixel, pos, modifiers);
    if (selecting) ExplodeSelection();
}

void ExplodeAction::InitInput(CDrawControlEdit* bar)
{
    if (bar) bar->SetStaticText(kPrompt, false);
}

bool ExplodeAction::AcceptsEntity(Entity* entity)
{
    return entity->IsKindOf(BlockRef::GetThisClass());
}

void ExplodeAction::ExplodeSelection()
{
    CDxfDraw* draw = m_pHandler->GetDxfPointer();
    if (!draw) return;
    Block* block = draw->GetMainBlock();
    if (GatherSelection() && block) block->Redraw(true);
    if (m_sources.empty() || !block) {
        m_nStage = 0;
        return;
    }
    // Tracks where the new pieces begin. They go to the end of the block, and each removed
    // reference shifts them down by one: with 10 entities and 2 references, first ends at 8,
    // behind the 8 that remain.
    size_t first = block->GetNumEntities();
    for (const auto& source : m_sources) {
        const auto* ref = static_cast<const BlockRef*>(source.get());
        ref->Explode(block, 0);
        draw->RemoveEntity(source.get());
        --first;
    }
    draw->SelectAll(first, 0);
    block->Update();
    // Ends and destroys this tool.
    m_pHandler->SetAction(nullptr, 0);
}

} // namespace Zeichna
