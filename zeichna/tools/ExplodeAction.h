#pragma once
// Breaks the selected block references into the entities of their blocks.
#include "zeichna/tools/ModifyAction.h"

namespace Zeichna {

class ExplodeAction : public ModifyAction {
public:
    static constexpr int32_t kCommand = 67;
    static constexpr unsigned kPrompt = 5481;

    explicit ExplodeAction(DrawHandler* handler);
    static DrawAction* Create(DrawHandler& handler);

    void Execute() override;
    void MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void InitInput(CDrawControlEdit* bar) override;
    ~ExplodeAction() override;
    bool AcceptsEntity(Entity* entity) override;
    void TransformEntity(Entity*, size_t) override {}

private:
    // Explodes the block references of the selection and ends the tool;
    // without one it waits.
    void ExplodeSelection();
};

} // namespace Zeichna
