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
    std::vector<std::wstring> drawingNames;

    int DrawingCount() const { return static_cast<int>(drawings.size()); }
    // A new empty drawing at the end of the list.
    Zeichna::CDxfDraw* AddDrawing();
    Zeichna::CDxfDraw* GetDrawing(int index) const
    {
        return index >= 0 && index < DrawingCount() ? drawings[static_cast<size_t>(index)].get() : nullptr;
    }
    // Drawing index, with empty drawings appended up to it.
    Zeichna::CDxfDraw* GetOrAddDrawing(int index);
    // Drops the drawings that hold no entity, with their times and names.
    void RemoveEmptyDrawings();
    void SetDrawingName(int index, const std::wstring& name)
    {
        if (index < 0 || index >= DrawingCount()) return;
        if (static_cast<int>(drawingNames.size()) < DrawingCount()) drawingNames.resize(DrawingCount());
        drawingNames[static_cast<size_t>(index)] = name;
    }
    double GetDrawingTime(int index) const
    {
        return index >= 0 && index < static_cast<int>(drawingTimes.size()) ? drawingTimes[static_cast<size_t>(index)] : 0.0;
    }
    std::wstring GetDrawingName(int index) const
    {
        return index >= 0 && index < static_cast<int>(drawingNames.size()) ? drawingNames[static_cast<size_t>(index)]
                                                                          : std::wstring();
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

    // Turning the further (side outline) drawing into the vehicle's vertical
    // plane is the 3D view's; here only the side asked for is kept.
    void FitSideViewDrawing(int vehicle, int side)
    {
        (void)vehicle;
        fittedSide = side;
    }
    int fittedSide = -1;

    std::wstring sideViewFile, carBitmapFile, modelFile;
    bool sideViewLoaded = false, carBitmapLoaded = false, modelLoaded = false;
    // Take the stored name (either separator); true when the file exists.
    bool LoadSideViewBitmap(const std::wstring& file);
    bool LoadCarBitmap(const std::wstring& file);
    bool Load3DModel(const std::wstring& file);
};
