/*
 * Routes pointer input after the selection stages to the derived tool and builds the copies it
 * previews and finally adds. Stages 0 and 1 stay with ModifyAction; from stage 2 on, presses and
 * moves reach PressAt and MoveTo. Rebuild runs MakePreview, which asks CopyCount for an upper
 * limit, then has PlaceCopy set up one copy and TransformEntity move each of its entities.
 */
#include "zeichna/tools/ArrayCopyAction.h"

#include "platform/util/CopyOp.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/ToolPointFields.h"

#include <vector>

namespace Zeichna {

ArrayCopyAction::ArrayCopyAction(DrawHandler* handler)
    : ModifyAction(handler, true), m_pointField(CDrawControlEdit::kControlId, 2, 2, Tavlin::DDXControl::Manual),
      m_countField(CDrawControlEdit::kControlId, Tavlin::DDXControl::Manual)
{
    SetUpLengthField(m_pointField, kFirstPointStyle);
}

ArrayCopyAction::~ArrayCopyAction() = default;

void ArrayCopyAction::MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (m_nStage < 2) {
        ModifyAction::MousePressed(pixel, pos, modifiers);
        return;
    }
    // With a second button held the masked value differs from ModLeftButton, so the press is
    // ignored.
    if ((modifiers & ModButtons) == ModLeftButton) PressAt(Tensa::Vector2f(pos.x, pos.y));
}

void ArrayCopyAction::MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (m_nStage < 2) {
        ModifyAction::MouseMoved(pixel, pos, modifiers);
        return;
    }
    MoveTo(Tensa::Vector2f(pos.x, pos.y));
}

void ArrayCopyAction::MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (m_nStage < 2) {
        ModifyAction::MouseReleased(pixel, pos, modifiers);
        return;
    }
    if ((modifiers & ModButtons) != ModRightButton) return;
    if (EndsOnRightRelease())
        m_pHandler->EndInput();
    else
        KeyPressed(27, ModFromBar);
}

void ArrayCopyAction::InitInput(CDrawControlEdit* bar)
{
    if (!bar) return;
    bar->AddControl(&m_pointField);
    bar->AddControl(&m_countField);
    bar->AddControl(&ValueField());
}

void ArrayCopyAction::DoneInput(CDrawControlEdit* bar)
{
    if (!bar) return;
    bar->RemoveControl(&m_pointField);
    bar->RemoveControl(&m_countField);
    bar->RemoveControl(&ValueField());
}

void ArrayCopyAction::Rebuild()
{
    // Hide comes first, while m_preview still holds the copies that were drawn.
    Hide();
    ClearPreview();
    MakePreview();
    Show();
}

void ArrayCopyAction::ApplyAndEnd()
{
    ApplyModification(0);
    m_pHandler->SetAction(nullptr, 0);
}

void ArrayCopyAction::MakePreview()
{
    const size_t copies = CopyCount();
    if (copies == 0) return;
    // A point cloud is never copied; it stays as it is.
    std::vector<size_t> copied;
    copied.reserve(m_sources.size());
    // Keeps indexes into m_sources, so TransformEntity gets the source's own index: with a cloud
    // second of three, 0 and 2.
    for (size_t k = 0; k < m_sources.size(); ++k)
        if (!IsPointCloud(m_sources[k].get())) copied.push_back(k);
    // An upper bound, as PlaceCopy may stop early: 3 copies of 4 entities reserve 12.
    m_preview.reserve(copies * copied.size());
    try {
        for (size_t n = 0; n < copies && PlaceCopy(n); ++n) {
            // One memo per copy of the selection: references inside it go to its own copies.
            const util::CopyOp copyOp;
            for (const size_t k : copied) {
                util::ref_ptr<Entity> copy(copyOp.Copy(m_sources[k].get()));
                if (!copy) continue;
                TransformEntity(copy.get(), k);
                m_preview.push_back(copy);
            }
        }
    } catch (...) {
        // A half-built preview must not remain, so it is dropped before the exception travels on.
        ClearPreview();
        throw;
    }
}

} // namespace Zeichna
