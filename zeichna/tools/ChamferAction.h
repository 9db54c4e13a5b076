#pragma once
// Cuts the corner between two picked line segments with a new line at the
// handler's two chamfer distances, shortening both lines to it in trim mode.
#include "zeichna/tools/LineCornerAction.h"

namespace Zeichna {

class ChamferAction : public LineCornerAction {
public:
    static constexpr int32_t kCommand = 63;
    static constexpr unsigned kFirstPrompt = 5469;
    static constexpr unsigned kSecondPrompt = 5470;
    static constexpr unsigned kNoPickPrompt = 5475;
    static constexpr unsigned kOnePickPrompt = 5476;

    explicit ChamferAction(DrawHandler* handler);
    ~ChamferAction() override;
    static DrawAction* Create(DrawHandler& handler);

protected:
    int DistanceCount() const override { return 2; }
    float ProposedDistance(int k) const override;
    void StoreDistance(int k, float value) override;
    unsigned DistancePrompt(int k) const override { return k == 0 ? kFirstPrompt : kSecondPrompt; }
    void Finish() override;
};

} // namespace Zeichna
