#pragma once
// Scales the selected entities uniformly about a base point, by a typed
// factor or by the ratio of a new length to a reference length, each typed
// or measured between two picked points.
#include "zeichna/tools/ReferenceModifyAction.h"

namespace Zeichna {

class ScaleAction : public ReferenceModifyAction {
public:
    explicit ScaleAction(DrawHandler* handler);
    ~ScaleAction() override;
    static DrawAction* Create(DrawHandler& handler);

    bool CanSnapLine(Tensa::Vector3f& basePoint) const override;
    bool GetStatusText(std::wstring& text) const override;
    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    bool HandleOption(unsigned id, bool byLetter) override;
    void StartInput(CDrawControlEdit* bar) override;
    void NextInput(CDrawControlEdit* bar) override;
    void NextStage() override;
    void LineFeedback(DrawContext& dc) override;
    void TransformEntity(Entity* entity, size_t index) override;

    bool IsPointsFlag() const { return m_bPoints; }

private:
    Tavlin::DDXEdit& ValueField() override { return m_valueField; }
    void LoadFactor();
    void LoadLength(float length);
    void ClickSecondNewPoint(const Tensa::Vector3f& pos, uint32_t modifiers);

    Tensa::Vector3f m_first{0.0f, 0.0f, 0.0f};
    Tensa::Vector3f m_current{0.0f, 0.0f, 0.0f};
    bool m_bPoints = false;
    Tavlin::DDXFloat m_valueField;
};

} // namespace Zeichna
