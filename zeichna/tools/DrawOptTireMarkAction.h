#pragma once
// Places tyre-mark targets for the collision optimiser: a position, then the
// direction the mark runs there, by the pointer or typed as an angle.
#include "tavlin/DDXVector.h"
#include "zeichna/tools/DrawAction.h"

namespace Zeichna {

class DrawOptTireMarkAction : public DrawAction {
public:
    explicit DrawOptTireMarkAction(DrawHandler* handler);
    static DrawAction* Create(DrawHandler& handler);

    bool SnapPoint(Tensa::Vector3f& point) override;
    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void InitInput(CDrawControlEdit* bar) override;
    void DoneInput(CDrawControlEdit* bar) override;
    void StartInput(CDrawControlEdit* bar) override;
    void NextInput(CDrawControlEdit* bar) override;
    void NextStage() override;
    void DrawFeedback(DrawContext& dc) override;

    // The direction of the last target [rad].
    double GetAngle() const { return m_angleField.m_value; }

private:
    void SetPosition(const Tensa::Vector3f& p);
    void FollowPointer(const Tensa::Vector3f& pos, uint32_t modifiers);
    void Place(double direction);

    Tensa::Vector3f m_p;
    Tensa::Vector3f m_q;
    Tavlin::DDXFloatVector m_posField;
    Tavlin::DDXDouble m_angleField;
};

} // namespace Zeichna
