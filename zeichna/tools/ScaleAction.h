#pragma once
// Scales the selected entities uniformly about a base point, by a typed
// factor or by the ratio of a new length to a reference length, each typed
// or measured between two picked points.
#include "tavlin/DDXVector.h"
#include "zeichna/tools/ModifyAction.h"

#include <string>

namespace Zeichna {

class ScaleAction : public ModifyAction {
public:
    explicit ScaleAction(DrawHandler* handler);
    ~ScaleAction() override;
    static DrawAction* Create(DrawHandler& handler);

    static constexpr unsigned kCopyOption = 26;
    static constexpr unsigned kReferenceOption = 27;
    static constexpr unsigned kPointsOption = 28;

    bool CanSnapLine(Tensa::Vector3f& basePoint) const override;
    bool GetStatusText(std::wstring& text) const override;
    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    bool HandleOptionChar(unsigned ch) override;
    bool HandleOption(unsigned id, bool byLetter) override;
    void InitOptions(CDrawControlEdit* bar) override;
    void DoneOptions(CDrawControlEdit* bar) override;
    void InitInput(CDrawControlEdit* bar) override;
    void DoneInput(CDrawControlEdit* bar) override;
    void StartInput(CDrawControlEdit* bar) override;
    void NextInput(CDrawControlEdit* bar) override;
    void NextStage() override;
    void LineFeedback(DrawContext& dc) override;
    void TransformEntity(Entity* entity, size_t index) override;

    bool IsPointsFlag() const { return m_bPoints; }

private:
    void PrepareKeys();
    void ShowOption(unsigned id, bool show);
    void ClickSecondNewPoint(const Tensa::Vector3f& pos, uint32_t modifiers);

    Tensa::Vector3f m_first{0.0f, 0.0f, 0.0f};
    Tensa::Vector3f m_current{0.0f, 0.0f, 0.0f};
    bool m_bPoints = false;
    bool m_bPointsShown = false;
    Tavlin::DDXFloatVector m_baseField;
    Tavlin::DDXFloatVector m_pointField;
    Tavlin::DDXFloat m_valueField;
    std::wstring m_captions[3];
    wchar_t m_keys[3] = {0, 0, 0};
};

} // namespace Zeichna
