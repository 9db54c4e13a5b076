#pragma once
// Places traffic lights: a position, then the direction the light faces, by
// the pointer or typed as an angle. Each new light gets the default plans.
#include "platform/util/RefBase.h"
#include "tavlin/DDXVector.h"
#include "zeichna/survey/DxfTrafficLight.h"
#include "zeichna/tools/DrawAction.h"

namespace Zeichna {

class DrawTrafficlightAction : public DrawAction {
public:
    static constexpr int32_t kCommand = 60;
    static constexpr float kPointSize = 0.2f;
    static constexpr uint32_t kFillColor = 12632256; // RGB(192, 192, 192)

    explicit DrawTrafficlightAction(DrawHandler* handler);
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

    // The direction offered for the next light [rad].
    double GetAngle() const { return m_angleField.m_value; }
    const CDxfTrafficLight* GetLight() const { return m_light.get(); }

private:
    void FollowPointer(const Tensa::Vector3f& pos, uint32_t modifiers);
    void Finish();

    Tensa::Vector3f m_position;
    Tensa::Vector3f m_directionPoint;
    Tavlin::DDXFloatVector m_posField;
    Tavlin::DDXDouble m_angleField;
    util::ref_ptr<CDxfTrafficLight> m_light;
};

} // namespace Zeichna
