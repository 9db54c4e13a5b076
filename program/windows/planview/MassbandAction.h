#pragma once
// The tape measure of the plan view: two clicks measure a distance, and a
// small modeless window shows the offsets, the distance and the direction
// live while the mouse moves. It changes nothing in the project.
#include "zeichna/tools/DrawAction.h"

#include <functional>
#include <memory>
#include <string>

class PlanViewWindow;

// The four texts of the window: "3.00 m", "4.00 m", "5.00 m", "53.13 °".
struct MassbandTexts {
    std::wstring dx, dy, d, phi;
};
// The texts of an offset (dx, dy) [m] in the user's length unit.
MassbandTexts FormatMassbandValues(double dx, double dy);

// The tape measure's window; it lives and dies with the tool.
class MassbandWindow {
public:
    virtual ~MassbandWindow() = default;
    // Shows the values of the offset (dx, dy) [m].
    virtual void SetValues(double dx, double dy) = 0;
};

// Makes the window shown and owned by parent; null when it cannot be made.
// onCancel is what the window's Cancel (Esc, close box) does.
using MassbandWindowFactory =
    std::function<std::unique_ptr<MassbandWindow>(PlanViewWindow* parent, std::function<void()> onCancel)>;

class MassbandAction : public Zeichna::DrawAction {
public:
    static constexpr int32_t kCode = 24;

    explicit MassbandAction(Zeichna::DrawHandler* handler);

    // Creates the window; false when it cannot be made.
    bool ShowDialog(PlanViewWindow* parent);

    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    ~MassbandAction() override;
    void LineFeedback(Zeichna::DrawContext& dc) override;

    MassbandWindow* Window() const { return m_pWindow.get(); }

private:
    // end = pos, held straight or diagonal to the start with Shift.
    void TakeEnd(const Tensa::Vector3f& pos, uint32_t modifiers);
    void ShowValues();

    std::unique_ptr<MassbandWindow> m_pWindow;
    Tensa::Vector2f m_start{0.0f, 0.0f}; // [m]
    Tensa::Vector2f m_end{0.0f, 0.0f};   // [m]
};
