#pragma once
// The zoom window of the plan view: a rectangle dragged with the left button
// then fills the view. Pushed over the current tool and popped after one
// rectangle.
#include "zeichna/tools/DrawAction.h"

class CColvexView;

class ZoomWindowAction : public Zeichna::DrawAction {
public:
    static constexpr int32_t kCode = 13;

    ZoomWindowAction(Zeichna::DrawHandler* handler, CColvexView* view);

    // Never snaps: the rectangle is where the mouse is.
    bool SnapPoint(Tensa::Vector3f& point) override;
    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    ~ZoomWindowAction() override;
    void LineFeedback(Zeichna::DrawContext& dc) override;

private:
    CColvexView* m_pView;
    Tensa::Vector2f m_corner1{0.0f, 0.0f}; // [m]
    Tensa::Vector2f m_corner2{0.0f, 0.0f}; // [m]
};
