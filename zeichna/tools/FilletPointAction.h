#pragma once
// Fillets one vertex, or every vertex, of a polyline: the vertex becomes two
// points joined by an arc (a bulge) of the handler's fillet radius.
#include "zeichna/tools/VertexCornerAction.h"

namespace Zeichna {

class FilletPointAction : public VertexCornerAction {
public:
    static constexpr unsigned kRadiusPrompt = 5471;

    FilletPointAction(DrawHandler* handler, CDxfLine* line, int vertex);
    ~FilletPointAction() override;
    static DrawAction* Create(DrawHandler& handler, CDxfLine* line, int vertex);

    // Replaces vertex i by the two tangent points of the fillet; false when
    // nothing changed (no such inner vertex, or one without a corner).
    bool FilletVertex(size_t i);

protected:
    int DistanceCount() const override { return 1; }
    float ProposedDistance(int) const override;
    void StoreDistance(int, float value) override;
    unsigned DistancePrompt(int) const override { return kRadiusPrompt; }
    bool ChangeVertex(size_t i) override { return FilletVertex(i); }
    bool CanChange() const override;
};

} // namespace Zeichna
