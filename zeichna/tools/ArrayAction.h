#pragma once
// Copies the selection on a rectangular grid of rows and columns; spacings
// typed, or picked with two points while the copies follow the pointer.
#include "tavlin/DDXVector.h"
#include "zeichna/tools/ModifyAction.h"

#include <string>

namespace Zeichna {

class ArrayAction : public ModifyAction {
public:
    static constexpr unsigned kUnitCellOption = 26;

    explicit ArrayAction(DrawHandler* handler);
    static DrawAction* Create(DrawHandler& handler);

    bool CanSnapLine(Tensa::Vector3f& basePoint) const override;
    bool GetStatusText(std::wstring& text) const override;
    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    bool HandleOptionChar(unsigned ch) override;
    bool HandleOption(unsigned id, bool byLetter) override;
    void InitOptions(CDrawControlEdit* bar) override;
    void DoneOptions(CDrawControlEdit* bar) override;
    void InitInput(CDrawControlEdit* bar) override;
    void DoneInput(CDrawControlEdit* bar) override;
    void StartInput(CDrawControlEdit* bar) override;
    void NextInput(CDrawControlEdit* bar) override;
    void NextStage() override;
    ~ArrayAction() override;
    void LineFeedback(DrawContext& dc) override;
    void MakePreview() override;
    void TransformEntity(Entity* entity, size_t index) override;

    int GetRows() const { return m_nRows; }
    int GetColumns() const { return m_nColumns; }
    float GetRowSpacing() const { return m_fRowSpacing; }
    float GetColumnSpacing() const { return m_fColumnSpacing; }

private:
    void FixBasePoint(const Tensa::Vector2f& p);
    // The second point of the stage sets its spacing; fixed ends the stage.
    void FollowSecondPoint(const Tensa::Vector2f& p);
    void FixSecondPoint(const Tensa::Vector2f& p);
    void AfterRowSpacing();
    void Rebuild();
    void ApplyAndEnd();
    void ShowUnitCellButton(bool show);

    Tensa::Vector2f m_base;
    Tensa::Vector2f m_second;
    Tavlin::DDXFloatVector m_pointField;
    Tavlin::DDXInt m_countField;
    Tavlin::DDXFloat m_distField;
    int m_nRows = 1;
    int m_nColumns = 1;
    float m_fRowSpacing = 0; // y distance between rows, signed
    float m_fColumnSpacing = 0; // x distance between columns, signed
    std::wstring m_caption;
    wchar_t m_letter = L'u';
    // The offset of the copy being transformed.
    Tensa::Vector3f m_offset;
};

} // namespace Zeichna
