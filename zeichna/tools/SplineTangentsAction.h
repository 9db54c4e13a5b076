/*
 * Binds the tool to one spline for its whole life and collects two tangents for it, one stage
 * after the other. Clicks, pointer moves, keys and typed vectors arrive through the overridden
 * ModifyAction hooks, and the current stage decides which of the two stored tangents they apply
 * to. Points from the pointer are kept in single precision, the tangents in double.
 */
#pragma once
// Gives a spline its start and end tangent by two clicks or typed vectors,
// with the refitted spline as the preview.
#include "platform/util/RefBase.h"
#include "tavlin/DDXVector.h"
#include "zeichna/tools/ModifyAction.h"

namespace Zeichna {

class DxfSpline;

class SplineTangentsAction : public ModifyAction {
public:
    SplineTangentsAction(DrawHandler* handler, DxfSpline* spline);
    ~SplineTangentsAction() override;
    static DrawAction* Create(DrawHandler& handler, DxfSpline* spline);

    void Execute() override;
    bool GetStatusText(std::wstring& text) const override;
    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    bool KeyPressed(unsigned key, uint32_t modifiers) override;
    void InitInput(CDrawControlEdit* bar) override;
    void DoneInput(CDrawControlEdit* bar) override;
    void StartInput(CDrawControlEdit* bar) override;
    void NextInput(CDrawControlEdit* bar) override;
    void NextStage() override;
    void LineFeedback(DrawContext& dc) override;
    void TransformEntity(Entity* entity, size_t index) override;

    const Tensa::Vector3d& GetStartTangent() const { return m_startTangent; }
    const Tensa::Vector3d& GetEndTangent() const { return m_endTangent; }

private:
    // The tangent the stage sets.
    Tensa::Vector3d* StageTangent();
    void SetStageTangent(const Tensa::Vector3d& direction);

    // Counted reference: the spline lives at least as long as the tool does.
    util::ref_ptr<DxfSpline> m_spline;
    Tensa::Vector3f m_base{0.0f, 0.0f, 0.0f};
    Tensa::Vector3f m_current{0.0f, 0.0f, 0.0f};
    Tavlin::DDXFloatVector m_pointField;
    // Both tangents start as the zero vector, which has no direction, so a reader must expect that
    // value until a stage has stored one.
    Tensa::Vector3d m_startTangent{0.0, 0.0, 0.0};
    Tensa::Vector3d m_endTangent{0.0, 0.0, 0.0};
};

} // namespace Zeichna
