#pragma once
// Moves the selected entities by a base point and a second point, clicked or
// typed, or by a displacement typed at once; as the copy tools it adds moved
// copies instead, the multiple one again and again from the same base.
#include "zeichna/tools/TwoPointModifyAction.h"

namespace Zeichna {

class MoveAction : public TwoPointModifyAction {
public:
    MoveAction(DrawHandler* handler, bool copy, bool multiple);
    ~MoveAction() override;

    // The command table's rows: move, copy and multiple copy.
    static DrawAction* MakeMove(DrawHandler& handler);
    static DrawAction* MakeCopy(DrawHandler& handler);
    static DrawAction* MakeMultipleCopy(DrawHandler& handler);

    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void NextInput(CDrawControlEdit* bar) override;
    void NextStage() override;
    void MakePreview() override;
    void ClearPreview() override;
    void TransformEntity(Entity* entity, size_t index) override;

    const Tensa::Vector3f& GetBasePoint() const { return m_pressPoint; }
    const Tensa::Vector3f& GetCurrentPoint() const { return m_second; }
    bool IsMultiple() const { return m_bMultiple; }

private:
    // Keeps the preview copies for MakePreview to shift on.
    void PreviewAt(const Tensa::Vector3f& pos, uint32_t modifiers) override;

    bool m_bMultiple;
    // The last click at the second point held Ctrl: it added copies.
    bool m_bLastApplyCopied = false;
    // The shift the preview copies carry now: moving the pointer shifts them
    // on instead of copying every source again.
    Tensa::Vector3f m_previewShift;
};

} // namespace Zeichna
