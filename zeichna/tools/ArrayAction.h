#pragma once
// Copies the selection on a rectangular grid of rows and columns; spacings
// typed, or picked with two points while the copies follow the pointer.
#include "zeichna/tools/ArrayCopyAction.h"

#include <string>

namespace Zeichna {

class ArrayAction : public ArrayCopyAction {
public:
    static constexpr unsigned kUnitCellOption = 26;

    explicit ArrayAction(DrawHandler* handler);
    static DrawAction* Create(DrawHandler& handler);

    bool CanSnapLine(Tensa::Vector3f& basePoint) const override;
    bool GetStatusText(std::wstring& text) const override;
    bool HandleOptionChar(unsigned ch) override;
    bool HandleOption(unsigned id, bool byLetter) override;
    void InitOptions(CDrawControlEdit* bar) override;
    void DoneOptions(CDrawControlEdit* bar) override;
    void StartInput(CDrawControlEdit* bar) override;
    void NextInput(CDrawControlEdit* bar) override;
    void NextStage() override;
    ~ArrayAction() override;
    void LineFeedback(DrawContext& dc) override;
    void TransformEntity(Entity* entity, size_t index) override;

    int GetRows() const { return m_nRows; }
    int GetColumns() const { return m_nColumns; }
    float GetRowSpacing() const { return m_fRowSpacing; }
    float GetColumnSpacing() const { return m_fColumnSpacing; }

private:
    void PressAt(const Tensa::Vector2f& p) override;
    void MoveTo(const Tensa::Vector2f& p) override;
    bool EndsOnRightRelease() const override { return m_nStage == 2 || m_nStage == 3; }
    Tavlin::DDXEdit& ValueField() override { return m_distField; }
    size_t CopyCount() override;
    bool PlaceCopy(size_t n) override;
    // The row spacing is shown on one column until the columns are asked.
    int PreviewColumns() const { return m_nStage < 7 ? 1 : m_nColumns; }

    void FixBasePoint(const Tensa::Vector2f& p);
    // The second point of the stage sets its spacing; fixed ends the stage.
    void FollowSecondPoint(const Tensa::Vector2f& p);
    void FixSecondPoint(const Tensa::Vector2f& p);
    void AfterRowSpacing();
    void ShowUnitCellButton(bool show);

    Tensa::Vector2f m_base;
    Tensa::Vector2f m_second;
    Tavlin::DDXFloat m_distField;
    int m_nRows = 1;
    int m_nColumns = 1;
    float m_fRowSpacing = 0;    // y distance between rows, signed
    float m_fColumnSpacing = 0; // x distance between columns, signed
    std::wstring m_caption;
    wchar_t m_letter = L'u';
    // The offset of the copy being transformed.
    Tensa::Vector3f m_offset;
};

} // namespace Zeichna
