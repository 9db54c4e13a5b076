#pragma once
// Stand-in for a vehicle's time-dependent drawings until the 3D view builds
// them: how many there are. The drawings themselves wait for the drawing
// document.
struct CDxfTime {
    int drawingCount = 0;
    int DrawingCount() const { return drawingCount; }
    // Drops the shared data of the drawings.
    void ReleaseShared() {}
};
