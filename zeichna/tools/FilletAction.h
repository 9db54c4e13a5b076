#pragma once
// Joins two picked lines with a tangent arc of the handler's fillet radius,
// cutting or extending both lines to the arc in trim mode.
#include "zeichna/tools/LineCornerAction.h"

namespace Zeichna {

class FilletAction : public LineCornerAction {
public:
    static constexpr int32_t kCommand = 64;
    static constexpr unsigned kRadiusPrompt = 5471;
    static constexpr unsigned kNoPickPrompt = 5473;
    static constexpr unsigned kOnePickPrompt = 5474;

    explicit FilletAction(DrawHandler* handler);
    ~FilletAction() override;
    static DrawAction* Create(DrawHandler& handler);

protected:
    int DistanceCount() const override { return 1; }
    float ProposedDistance(int) const override;
    void StoreDistance(int, float value) override;
    unsigned DistancePrompt(int) const override { return kRadiusPrompt; }
    void Finish() override;
};

} // namespace Zeichna
