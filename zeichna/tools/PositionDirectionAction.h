#pragma once
// The tools that place an object at a position and then give it the direction
// it faces, by the pointer or typed as an angle: the input bar's two fields,
// the prompts and the pointer's way to the direction.
#include "tavlin/DDXVector.h"
#include "zeichna/tools/DrawAction.h"

namespace Zeichna {

class PositionDirectionAction : public DrawAction {
public:
    static constexpr unsigned kPositionPrompt = 45003;
    static constexpr unsigned kDirectionPrompt = 40193;

    explicit PositionDirectionAction(DrawHandler* handler);

    bool SnapPoint(Tensa::Vector3f& point) override;
    void MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void InitInput(CDrawControlEdit* bar) override;
    void DoneInput(CDrawControlEdit* bar) override;
    void StartInput(CDrawControlEdit* bar) override;

    // The direction of the last object [rad].
    double GetAngle() const { return m_angleField.m_value; }

protected:
    // The direction point follows the pointer; Shift keeps it on the steps
    // around the position.
    void FollowPointer(const Tensa::Vector3f& pos, uint32_t modifiers);
    // The direction from the position to the direction point [rad].
    double PointerDirection() const;

    Tensa::Vector3f m_position;
    Tensa::Vector3f m_directionPoint;
    Tavlin::DDXFloatVector m_posField;
    Tavlin::DDXDouble m_angleField;
};

} // namespace Zeichna
