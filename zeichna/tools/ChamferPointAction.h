#pragma once
// Chamfers one vertex, or every vertex, of a polyline in place: the vertex
// moves towards the previous one by the first chamfer distance and a point
// towards the next one by the second is inserted after it.
#include "zeichna/tools/VertexCornerAction.h"

namespace Zeichna {

class ChamferPointAction : public VertexCornerAction {
public:
    static constexpr unsigned kFirstPrompt = 5469;
    static constexpr unsigned kSecondPrompt = 5470;

    ChamferPointAction(DrawHandler* handler, CDxfLine* line, int vertex);
    ~ChamferPointAction() override;
    static DrawAction* Create(DrawHandler& handler, CDxfLine* line, int vertex);

    // False when the vertex cannot be chamfered (the last of an open polyline).
    bool ChamferVertex(size_t i);

protected:
    int DistanceCount() const override { return 2; }
    float ProposedDistance(int k) const override;
    void StoreDistance(int k, float value) override;
    unsigned DistancePrompt(int k) const override { return k == 0 ? kFirstPrompt : kSecondPrompt; }
    bool ChangeVertex(size_t i) override { return ChamferVertex(i); }
    bool CanChange() const override;
};

} // namespace Zeichna
