#pragma once
// The pan tool of the plan view: the ground follows the mouse while the left
// button (or the middle button, which pushes the tool) is held. It is pushed
// over the current tool and popped by the right button or Enter.
#include "zeichna/render/WVT.h"
#include "zeichna/tools/DrawAction.h"

struct CViewParams;

class PanAction : public Zeichna::DrawAction {
public:
    static constexpr int32_t kCode = 17;

    PanAction(Zeichna::DrawHandler* handler, CViewParams* viewParams);

    // Never snaps: the mouse point is where the ground is grabbed.
    bool SnapPoint(Tensa::Vector3f& point) override;
    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    // Enter ends the pan where it is; Esc puts the centre back first.
    bool KeyReleased(unsigned key, uint32_t modifiers) override;
    ~PanAction() override;

private:
    // The device point in world metres as the view stood at the press.
    Tensa::Vector2f GrabbedWorld(POINT pixel) const;
    // Moves the centre so that the grabbed point lies under pixel.
    void Follow(POINT pixel);

    CViewParams* m_pViewParams;
    Tensa::Vector2f m_start{0.0f, 0.0f};       // [m]
    Tensa::Vector2f m_current{0.0f, 0.0f};     // [m]
    Tensa::Vector2f m_savedCentre{0.0f, 0.0f}; // the view's centre at the press [m]
    // The view moves under the mouse: device points keep the meaning they had at the press.
    Zeichna::WVT m_wvt;
};
