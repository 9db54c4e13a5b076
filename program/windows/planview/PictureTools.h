#pragma once
// The plan view's tools that move, turn and scale the selected background
// pictures and move the whole project drawing, each by two clicks with a
// rubber line between them. With Ctrl held, moving and turning a picture
// carry the surveyed site along.
#include "zeichna/tools/DrawAction.h"

// The two-click pattern the moving tools share: the first press fixes the
// base point, moves and the second press apply the tool's change, the right
// button or Esc undo it; each end leaves the library's selection mode.
class TwoClickPictureTool : public Zeichna::DrawAction {
public:
    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    bool KeyPressed(unsigned key, uint32_t modifiers) override;
    void LineFeedback(Zeichna::DrawContext& dc) override;

protected:
    explicit TwoClickPictureTool(Zeichna::DrawHandler* handler) : DrawAction(handler) {}
    // The change for the current point, or back to the start when restore.
    virtual void Apply(bool restore) = 0;
    virtual void OnFirstPress() {}

    Tensa::Vector2f m_base{0.0f, 0.0f};    // [m]
    Tensa::Vector2f m_current{0.0f, 0.0f}; // [m]

private:
    void TakeCurrent(const Tensa::Vector3f& pos, uint32_t modifiers);
    // Undoes the change and ends the tool.
    void CancelTool();
};

class MoveBitmapAction : public TwoClickPictureTool {
public:
    static constexpr int32_t kCode = 21;
    explicit MoveBitmapAction(Zeichna::DrawHandler* handler);
    ~MoveBitmapAction() override;
    void Apply(bool restore) override;

private:
    double m_startX = 0, m_startY = 0; // the first selected picture at the tool's creation [m]
    // The target the tool applied last [m]: the site follows by the step from it.
    double m_appliedX = 0, m_appliedY = 0;
};

class RotateBitmapAction : public TwoClickPictureTool {
public:
    static constexpr int32_t kCode = 22;
    explicit RotateBitmapAction(Zeichna::DrawHandler* handler);
    ~RotateBitmapAction() override;
    // Snaps the centre only; the cursor that sets the angle never.
    bool SnapPoint(Tensa::Vector3f& point) override;
    void Apply(bool restore) override;

private:
    double m_startAngle = 0;   // [rad]
    double m_appliedAngle = 0; // the angle the tool applied last [rad]
};

class MoveDxfAction : public TwoClickPictureTool {
public:
    static constexpr int32_t kCode = 20;
    explicit MoveDxfAction(Zeichna::DrawHandler* handler);
    ~MoveDxfAction() override;
    void Apply(bool restore) override;

private:
    void OnFirstPress() override { m_shifted = m_base; }
    // The point up to which the drawing has been shifted so far [m].
    Tensa::Vector2f m_shifted{0.0f, 0.0f};
};

// Scales the selected pictures so that the distance measured between the
// two clicks becomes the length the user states.
class ScaleBitmapAction : public Zeichna::DrawAction {
public:
    static constexpr int32_t kCode = 25;
    explicit ScaleBitmapAction(Zeichna::DrawHandler* handler);
    ~ScaleBitmapAction() override;
    bool SnapPoint(Tensa::Vector3f& point) override;
    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void LineFeedback(Zeichna::DrawContext& dc) override;

private:
    Tensa::Vector2f m_base{0.0f, 0.0f};    // [m]
    Tensa::Vector2f m_current{0.0f, 0.0f}; // [m]
};
