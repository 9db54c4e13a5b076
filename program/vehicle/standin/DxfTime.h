#pragma once
// Stand-in for a vehicle's time-dependent drawings until the 3D view builds
// them: the list of body drawings the project file fills (copies of a vehicle
// share the drawings), the drawing mode and the time from which each drawing
// is shown.
#include <memory>
#include <vector>

namespace Zeichna {
class CDxfDraw;
}

struct CDxfTime {
    std::vector<std::shared_ptr<Zeichna::CDxfDraw>> drawings;
    int drawingMode = 0;
    std::vector<double> drawingTimes;

    int DrawingCount() const { return static_cast<int>(drawings.size()); }
    // A new empty drawing at the end of the list.
    Zeichna::CDxfDraw* AddDrawing();
    Zeichna::CDxfDraw* GetDrawing(int index) const
    {
        return index >= 0 && index < DrawingCount() ? drawings[static_cast<size_t>(index)].get() : nullptr;
    }
    // Drops this vehicle's hold on the drawings.
    void ReleaseShared() { drawings.clear(); }
    // Drawing index is shown from time t on; nothing for an index not held.
    void SetDrawingTime(int index, double t)
    {
        if (index < 0 || index >= DrawingCount()) return;
        if (static_cast<int>(drawingTimes.size()) < DrawingCount()) drawingTimes.resize(DrawingCount(), 0.0);
        drawingTimes[static_cast<size_t>(index)] = t;
    }
};
