#pragma once
// Mirrors the selected entities about an axis through two points; by default
// the sources stay and mirrored copies are added.
#include "tavlin/DDXVector.h"
#include "zeichna/tools/ModifyAction.h"

#include <string>

namespace Zeichna {

class MirrorAction : public ModifyAction {
public:
    explicit MirrorAction(DrawHandler* handler);
    ~MirrorAction() override;
    static DrawAction* Create(DrawHandler& handler);

    static constexpr unsigned kReplaceOption = 26;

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

private:
    void FollowPointer(const Tensa::Vector3f& pos, uint32_t modifiers);

    Tensa::Vector3f m_second{0.0f, 0.0f, 0.0f};
    Tavlin::DDXFloatVector m_firstField;
    Tavlin::DDXFloatVector m_secondField;
    std::wstring m_caption;
    wchar_t m_key = 0;
};

} // namespace Zeichna
