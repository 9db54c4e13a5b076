/*
 * Keeps a vehicle's body drawings with their times and names, and records picture and model files
 * by name and presence. Drawings are appended on demand. The time and name lists may be shorter
 * than the drawing list, so compaction first brings all three to one length.
 */
#include "program/vehicle/standin/DxfTime.h"

#include "platform/fw/StoredPath.h"
#include "zeichna/document/DxfDraw.h"

#include <system_error>

namespace {

bool StoredFileExists(const std::wstring& file)
{
    // With the error code a failed check gives false instead of an exception; a directory gives
    // false too.
    std::error_code ignored;
    return !file.empty() && std::filesystem::is_regular_file(fw::ToLocalPath(file), ignored);
}

} // namespace

Zeichna::CDxfDraw* CDxfTime::AddDrawing()
{
    drawings.push_back(std::make_shared<Zeichna::CDxfDraw>());
    return drawings.back().get();
}

Zeichna::CDxfDraw& CDxfTime::FurtherDrawing()
{
    if (!further) further = std::make_shared<Zeichna::CDxfDraw>();
    return *further;
}

bool CDxfTime::LoadSideViewBitmap(const std::wstring& file)
{
    sideViewFile = file;
    return sideViewLoaded = StoredFileExists(file);
}

bool CDxfTime::LoadCarBitmap(const std::wstring& file)
{
    carBitmapFile = file;
    return carBitmapLoaded = StoredFileExists(file);
}

bool CDxfTime::Load3DModel(const std::wstring& file)
{
    modelFile = file;
    return modelLoaded = StoredFileExists(file);
}

Zeichna::CDxfDraw* CDxfTime::GetOrAddDrawing(int index)
{
    // Index 3 with one drawing held appends three; the time and name lists do not grow here.
    if (index < 0) return nullptr;
    while (DrawingCount() <= index) AddDrawing();
    return GetDrawing(index);
}

void CDxfTime::RemoveEmptyDrawings()
{
    drawingTimes.resize(drawings.size(), 0.0);
    drawingNames.resize(drawings.size());
    size_t kept = 0;
    for (size_t k = 0; k < drawings.size(); ++k) {
        // Survivors move down in order: with the second of three empty, entry 2 goes to place 1
        // and kept ends at 2.
        if (drawings[k]->IsEmpty()) continue;
        // Moving an entry onto itself would empty its name.
        if (kept != k) {
            drawings[kept] = std::move(drawings[k]);
            drawingTimes[kept] = drawingTimes[k];
            drawingNames[kept] = std::move(drawingNames[k]);
        }
        ++kept;
    }
    drawings.resize(kept);
    drawingTimes.resize(kept);
    drawingNames.resize(kept);
}
