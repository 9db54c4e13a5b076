#pragma once
// The base of the move and mirror tools: after the selection a first point,
// then a second one that the pointer drags (Shift keeps it square to the
// first) with a rubber line between them, each clicked or typed in its own
// point field on the input bar.
#include "tavlin/DDXVector.h"
#include "zeichna/tools/ModifyAction.h"

namespace Zeichna {

class TwoPointModifyAction : public ModifyAction {
public:
    ~TwoPointModifyAction() override;

    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void InitInput(CDrawControlEdit* bar) override;
    void DoneInput(CDrawControlEdit* bar) override;
    void StartInput(CDrawControlEdit* bar) override;
    void LineFeedback(DrawContext& dc) override;

protected:
    // The fields are set up in the given styles, in display units.
    TwoPointModifyAction(DrawHandler* handler, bool copy, uint32_t firstStyle, uint32_t secondStyle,
                         unsigned firstPrompt, unsigned secondPrompt);

    void FollowPointer(const Tensa::Vector3f& pos, uint32_t modifiers);
    // The preview for the pointer at pos; by default built anew.
    virtual void PreviewAt(const Tensa::Vector3f& pos, uint32_t modifiers);

    Tensa::Vector3f m_second{0.0f, 0.0f, 0.0f};
    Tavlin::DDXFloatVector m_firstField;
    Tavlin::DDXFloatVector m_secondField;

private:
    unsigned m_firstPrompt;
    unsigned m_secondPrompt;
};

} // namespace Zeichna
