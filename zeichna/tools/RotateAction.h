#pragma once
// Rotates the selected entities in the drawing plane about a centre, by a
// typed angle or the direction of a point, optionally measured from a
// reference direction that is itself typed or picked by two points.
#include "zeichna/tools/ReferenceModifyAction.h"

namespace Zeichna {

class RotateAction : public ReferenceModifyAction {
public:
    explicit RotateAction(DrawHandler* handler);
    ~RotateAction() override;
    static DrawAction* Create(DrawHandler& handler);

    bool CanSnapLine(Tensa::Vector3f& basePoint) const override;
    bool GetStatusText(std::wstring& text) const override;
    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    bool HandleOption(unsigned id, bool byLetter) override;
    void StartInput(CDrawControlEdit* bar) override;
    void NextInput(CDrawControlEdit* bar) override;
    void NextStage() override;
    void LineFeedback(DrawContext& dc) override;
    void TransformEntity(Entity* entity, size_t index) override;

    double GetAngle() const { return m_angle; }
    double GetReferenceAngle() const { return m_refAngle; }
    const Tensa::Vector2f& GetAngleOrigin() const { return m_origin; }

private:
    Tavlin::DDXEdit& ValueField() override { return m_angleField; }
    // The pointer sets the direction in the angle stages and the reference stage.
    void FollowPointer(const Tensa::Vector3f& pos, uint32_t modifiers);
    void BackToCentre();

    Tensa::Vector2f m_origin{0.0f, 0.0f};
    Tensa::Vector2f m_current{0.0f, 0.0f};
    double m_angle = 0.0;
    double m_refAngle = 0.0;
    Tavlin::DDXDouble m_angleField;
};

} // namespace Zeichna
