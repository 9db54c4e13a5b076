#pragma once
// Writes text straight into the drawing: a click sets where a line starts,
// typed characters show at once with a caret, Enter starts the next line
// below. Lines are added when they are finished and not empty.
#include "platform/util/RefBase.h"
#include "zeichna/tools/DrawAction.h"

#include <string>

namespace Zeichna {

class CDxfText;

class DrawTextAction : public DrawAction {
public:
    explicit DrawTextAction(DrawHandler* handler);
    static DrawAction* Create(DrawHandler& handler);

    void Deactivate() override;
    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    bool KeyPressed(unsigned key, uint32_t modifiers) override;
    bool HandleChar(unsigned ch) override;
    ~DrawTextAction() override;
    void DrawFeedback(DrawContext& dc) override;

    // The line being written; null between lines.
    const CDxfText* GetText() const { return m_text.get(); }
    const std::wstring& GetContents() const { return m_contents; }

private:
    void FinishLine();
    void StartLine();
    void SetContents();
    void PlaceCaret(DrawContext& dc);
    void HideCaret();
    void DestroyCaret();

    float m_x = 0.0f;
    float m_y = 0.0f;
    std::wstring m_contents;
    util::ref_ptr<CDxfText> m_text;
    int32_t m_nCaretHeight = 0;
};

} // namespace Zeichna
