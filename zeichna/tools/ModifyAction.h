#pragma once
// The base of every tool that changes entities already in the drawing: the
// set of entities to change (the selection, or picked while the tool runs),
// a transformed preview drawn as feedback, and one routine that changes the
// entities themselves or adds transformed copies of them.
#include "platform/util/RefBase.h"
#include "zeichna/tools/DrawAction.h"

#include <vector>

namespace Zeichna {

class ModifyAction : public DrawAction {
public:
    // --- Operations of the tool base it replaces, in their order ---
    bool CanSnapLine(Tensa::Vector3f& basePoint) const override;
    bool SnapPoint(Tensa::Vector3f& point) override;
    bool GetStatusText(std::wstring& text) const override;
    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    bool KeyPressed(unsigned key, uint32_t modifiers) override;
    ~ModifyAction() override;
    void DrawFeedback(DrawContext& dc) override;

    // --- Added operations, in this order ---
    // Transformed copies of all sources.
    virtual void MakePreview();
    virtual void ClearPreview();
    virtual bool AcceptsEntity(Entity* entity);
    // Applies the tool's transformation; index is the position of the source.
    virtual void TransformEntity(Entity* entity, size_t index) = 0;

    // Takes the accepted entities of the selection; true when entities the
    // tool cannot change were deselected.
    bool GatherSelection();
    void ShowSelectionPrompt(CDrawControlEdit* bar);
    // Flags: the modifiers of the triggering click (Ctrl copies), 0 for typed input.
    void ApplyModification(uint32_t flags);

    bool IsCopy() const { return m_bCopy; }
    const std::vector<util::ref_ptr<Entity>>& GetSources() const { return m_sources; }
    const std::vector<util::ref_ptr<Entity>>& GetPreview() const { return m_preview; }

protected:
    ModifyAction(DrawHandler* handler, bool copy);

    void ApplyToCopies();
    void ApplyInPlace();

    bool m_bCopy;
    std::vector<util::ref_ptr<Entity>> m_sources;
    std::vector<util::ref_ptr<Entity>> m_preview;
    POINT m_ptPress{0, 0};
    POINT m_ptCurrent{0, 0};
    Tensa::Vector3f m_pressPoint;
    Tensa::Vector3f m_currentPoint;
};

} // namespace Zeichna
