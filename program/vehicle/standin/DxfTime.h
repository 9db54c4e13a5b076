#pragma once
// Stand-in for a vehicle's time-dependent drawings until the 3D view builds
// them: the list of body drawings the project file fills (copies of a vehicle
// share the drawings), the drawing mode, the time from which each drawing
// is shown, a further drawing, and the files of the side-view picture, the
// picture and the 3D model (only their names and whether the file was there).
#include <memory>
#include <string>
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

    std::shared_ptr<Zeichna::CDxfDraw> further;
    // The further drawing, made empty on first use.
    Zeichna::CDxfDraw& FurtherDrawing();

    std::wstring sideViewFile, carBitmapFile, modelFile;
    bool sideViewLoaded = false, carBitmapLoaded = false, modelLoaded = false;
    // Take the stored name (either separator); true when the file exists.
    bool LoadSideViewBitmap(const std::wstring& file);
    bool LoadCarBitmap(const std::wstring& file);
    bool Load3DModel(const std::wstring& file);
};
