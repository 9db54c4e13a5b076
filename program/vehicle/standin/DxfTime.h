#pragma once
// Stand-in for a vehicle's time-dependent drawings until the 3D view builds
// them: how many there are, the drawing mode and the time from which each
// drawing is shown. The drawings themselves wait for the drawing document.
#include <vector>

struct CDxfTime {
    int drawingCount = 0;
    int drawingMode = 0;
    std::vector<double> drawingTimes;
    int DrawingCount() const { return drawingCount; }
    // Drops the shared data of the drawings.
    void ReleaseShared() {}
    // Drawing index is shown from time t on; nothing for an index not held.
    void SetDrawingTime(int index, double t)
    {
        if (index < 0 || index >= drawingCount) return;
        if (static_cast<int>(drawingTimes.size()) < drawingCount) drawingTimes.resize(drawingCount, 0.0);
        drawingTimes[index] = t;
    }
};
