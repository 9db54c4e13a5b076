#pragma once
// A dimension: a two-point line that shows its own length between arrow
// ends, previewed with its text while the end point moves.
#include "platform/util/RefBase.h"
#include "tavlin/DDXVector.h"
#include "zeichna/tools/DrawAction.h"

namespace Zeichna {

class CDxfLine;

class DrawDimAction : public DrawAction {
public:
    // Start and end styles 3, the length shown, arrows in drawing units and
    // the text drawn also in the XOR preview.
    static constexpr uint16_t kDimensionStyle = 24952;

    explicit DrawDimAction(DrawHandler* handler);
    static DrawAction* Create(DrawHandler& handler);

    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void InitInput(CDrawControlEdit* bar) override;
    void DoneInput(CDrawControlEdit* bar) override;
    void StartInput(CDrawControlEdit* bar) override;
    void NextInput(CDrawControlEdit* bar) override;
    void NextStage() override;
    ~DrawDimAction() override;
    void DrawFeedback(DrawContext& dc) override;
    void LineFeedback(DrawContext& dc) override;

    void UpdatePreview();
    void AddDimension();

    CDxfLine* GetPreview() const { return m_preview.get(); }
    const Tensa::Vector2f& GetFirstPoint() const { return m_first; }
    const Tensa::Vector2f& GetCurrentPoint() const { return m_current; }

private:
    void TakePointer(const Tensa::Vector3f& pos, uint32_t modifiers);

    Tensa::Vector2f m_first;
    Tensa::Vector2f m_current;
    Tavlin::DDXFloatVector m_fieldA;
    Tavlin::DDXFloatVector m_fieldB;
    util::ref_ptr<CDxfLine> m_preview;
};

} // namespace Zeichna
