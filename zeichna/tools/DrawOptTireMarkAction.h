#pragma once
// Places tyre-mark targets for the collision optimiser: a position, then the
// direction the mark runs there, by the pointer or typed as an angle.
#include "zeichna/tools/PositionDirectionAction.h"

namespace Zeichna {

class DrawOptTireMarkAction : public PositionDirectionAction {
public:
    explicit DrawOptTireMarkAction(DrawHandler* handler);
    static DrawAction* Create(DrawHandler& handler);

    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void NextInput(CDrawControlEdit* bar) override;
    void NextStage() override;
    void DrawFeedback(DrawContext& dc) override;

private:
    void SetPosition(const Tensa::Vector3f& p);
    void Place(double direction);
};

} // namespace Zeichna
