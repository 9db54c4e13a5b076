#pragma once
// Rotates the selection by dragging around the controller's rotation centre
// (which a press near it drags instead), or drags the selection to a new place.
#include "zeichna/tools/ModifyAction.h"

namespace gdi {
class WindowSurface;
}

namespace Zeichna {

class DragAction : public ModifyAction {
public:
    enum Mode : int32_t { ModeRotate = 0, ModeMove = 1 };

    DragAction(DrawHandler* handler, int32_t mode);

    bool SnapPoint(Tensa::Vector3f& point) override;
    bool GetStatusText(std::wstring& text) const override;
    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    ~DragAction() override;
    void DrawFeedback(DrawContext& dc) override;
    void LineFeedback(DrawContext& dc) override;
    void TransformEntity(Entity* entity, size_t index) override;

    int32_t GetMode() const { return m_nMode; }
    const Tensa::Vector2f& GetPivot() const { return m_pivot; }

    // The tools of command codes 1 (rotate) and 59 (move).
    static DrawAction* MakeRotate(DrawHandler& handler);
    static DrawAction* MakeMove(DrawHandler& handler);

private:
    // The pointer's share of the move that the line-modify mode lets through.
    void RestrictMove();
    void Capture();
    void ReleaseCapture();

    int32_t m_nMode;
    Tensa::Vector2f m_pivot;
    Tensa::Vector2f m_current;
    // The window that holds the mouse for this tool, or null.
    gdi::WindowSurface* m_pCaptured = nullptr;
};

} // namespace Zeichna
