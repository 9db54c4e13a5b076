#pragma once
// Moves the grip the user caught to a second point, clicked or typed: the
// grip's point of every entity that has a grip there (or of copies of them).
#include "tavlin/DDXVector.h"
#include "zeichna/entities/Grip.h"
#include "zeichna/tools/ModifyAction.h"

#include <string>
#include <vector>

namespace Zeichna {

class GripAction : public ModifyAction {
public:
    explicit GripAction(DrawHandler* handler);
    // The command table's row for the grips tool.
    static DrawAction* Create(DrawHandler& handler);

    static constexpr unsigned kCopyOption = 26;

    void Execute() override;
    bool SnapPoint(Tensa::Vector3f& point) override;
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
    ~GripAction() override;
    void LineFeedback(DrawContext& dc) override;
    void DrawObject(DrawContext& dc, Entity* entity, size_t index) override;
    void TransformEntity(Entity* entity, size_t index) override;

    // Grip i belongs to source i.
    const std::vector<Grip>& GetGrips() const { return m_grips; }
    const Tensa::Vector3f& GetBasePoint() const { return m_basePoint; }
    const Tensa::Vector3f& GetMovedPoint() const { return m_movedPoint; }

private:
    // The moved point follows the cursor, held on a straight or diagonal
    // line through the base point while Ctrl is down.
    void FollowCursor(const Tensa::Vector3f& pos, uint32_t modifiers);

    // Copies: every redraw with fresh grips empties the viewport's array,
    // and applying ends in such a redraw.
    std::vector<Grip> m_grips;
    Tensa::Vector3f m_basePoint;
    Tensa::Vector3f m_movedPoint;
    Tavlin::DDXFloatVector m_pointField;
    std::wstring m_copyCaption;
    wchar_t m_copyKey = L'c';
};

} // namespace Zeichna
