#pragma once
// Places traffic lights: a position, then the direction the light faces, by
// the pointer or typed as an angle. Each new light gets the default plans.
#include "platform/util/RefBase.h"
#include "zeichna/survey/DxfTrafficLight.h"
#include "zeichna/tools/PositionDirectionAction.h"

namespace Zeichna {

class DrawTrafficlightAction : public PositionDirectionAction {
public:
    static constexpr int32_t kCommand = 60;
    static constexpr float kPointSize = 0.2f;
    static constexpr uint32_t kFillColor = 12632256; // RGB(192, 192, 192)

    explicit DrawTrafficlightAction(DrawHandler* handler);
    static DrawAction* Create(DrawHandler& handler);

    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void NextInput(CDrawControlEdit* bar) override;
    void NextStage() override;
    void DrawFeedback(DrawContext& dc) override;

    const CDxfTrafficLight* GetLight() const { return m_light.get(); }

private:
    void Finish();

    util::ref_ptr<CDxfTrafficLight> m_light;
};

} // namespace Zeichna
