#pragma once
// Stand-in for a vehicle's time-dependent drawings until the 3D view builds
// them: the list of body drawings the project file fills. Copies of a vehicle
// share the drawings.
#include <memory>
#include <vector>

namespace Zeichna {
class CDxfDraw;
}

struct CDxfTime {
    std::vector<std::shared_ptr<Zeichna::CDxfDraw>> drawings;

    int DrawingCount() const { return static_cast<int>(drawings.size()); }
    // A new empty drawing at the end of the list.
    Zeichna::CDxfDraw* AddDrawing();
    Zeichna::CDxfDraw* GetDrawing(int index) const
    {
        return index >= 0 && index < DrawingCount() ? drawings[static_cast<size_t>(index)].get() : nullptr;
    }
    // Drops this vehicle's hold on the drawings.
    void ReleaseShared() { drawings.clear(); }
};
