#pragma once
// Cuts away the piece of a line, polyline, arc or circle between the two
// cutting edges nearest to where it is clicked. The edges are selected first
// and stay selected while piece after piece is clicked.
#include "platform/tensa/AffineTransformation3.h"
#include "zeichna/tools/ModifyAction.h"

namespace Zeichna {

class TrimAction : public ModifyAction {
public:
    static constexpr int32_t kCommand = 65;
    static constexpr unsigned kPrompt = 5478;

    explicit TrimAction(DrawHandler* handler);
    static DrawAction* Create(DrawHandler& handler);

    bool SnapPoint(Tensa::Vector3f& point) override;
    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void InitInput(CDrawControlEdit* bar) override;
    void StartInput(CDrawControlEdit* bar) override;
    ~TrimAction() override;
    bool AcceptsEntity(Entity* entity) override;
    void TransformEntity(Entity*, size_t) override {}

    // Intersections of the entity r with one edge (placed by transform when
    // given); keeps the nearest cut on each side of segment e, parameter u.
    int CountCuts(Entity* r, int e, double u, const Entity* edge, const Tensa::AffineTransformation3d* transform);

    int GetCutBefore() const { return m_nCutBefore; }
    int GetCutAfter() const { return m_nCutAfter; }
    double GetCutBeforeParam() const { return m_dCutBefore; }
    double GetCutAfterParam() const { return m_dCutAfter; }

private:
    // Cuts of r with every edge; the number of intersection points.
    int CountAllCuts(Entity* r, int e, double u);
    void TrimAt(POINT pixel);

    int m_nCutBefore = -1;
    int m_nCutAfter = -1;
    double m_dCutBefore = 0;
    double m_dCutAfter = 0;
};

} // namespace Zeichna
