#pragma once
// A vehicle's time-dependent body drawings, each shown from its start time
// on, with the side outline drawing, the side-view picture, the plan-view
// photograph and the 3D model. The handle shares its data with other handles
// and copies it before any change (copy on write), so that the vehicle
// drawings dialog can take cheap snapshots and commit or drop them whole.
// The data itself is in DxfTimeData.h.
#include "platform/util/RefBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zeichna {
class CDxfDraw;
}
class CCar;
class C2DCarBitmap;
class C3DCarModel;
class CSideViewBmp;
namespace dx {
class SceneNode;
}

class CDxfTime {
public:
    class DxfCar;
    class Data;

    CDxfTime() = default;
    ~CDxfTime();
    // Copies share the data.
    CDxfTime(const CDxfTime& other);
    CDxfTime& operator=(const CDxfTime& other);

    void Release();
    void Create();
    // This handle gets a copy of the first n drawings (all for n < 0) of the
    // source's data; with itself as source this is the copy-on-write step.
    void Detach(const CDxfTime& source, int n = -1);

    Zeichna::CDxfDraw* AddDrawing();
    // Appends empty drawings up to i; an existing drawing is returned without
    // a copy, so that a change made through it reaches every sharing handle.
    Zeichna::CDxfDraw* GetDrawing(int i);
    bool HasDrawing(int i) const;
    Zeichna::CDxfDraw* GetDrawingAt(double t) const;
    Zeichna::CDxfDraw* GetMeshDrawingAt(double t) const;
    // A copy of the node of the drawing valid at t, which the caller owns;
    // null when that drawing has no node and nothing raised above the ground.
    util::ref_ptr<dx::SceneNode> GetSceneNodeAt(double t, const CCar& car) const;
    void SetDrawingTime(int i, double t);
    void SetDrawingName(int i, const std::wstring& name);
    void SetDrawMode(int32_t flag);
    void RemoveDrawing(int i);
    void RemoveDrawingsFrom(int i);
    void RemoveEmptyDrawings();

    // The file read into the side outline drawing for that vehicle.
    void LoadOutlineDrawing(int vehicle, const std::wstring& path);
    void ClearOutlineDrawing();
    // Stands the side outline drawing upright and fits it to the vehicle's
    // length and front; side is SIDEVIEW/ROTATEDXF.
    void FitSideViewDrawing(const CCar& car, bool side);
    bool LoadSideViewBitmap(const std::wstring& path);
    void ClearSideViewBitmap();
    bool LoadCarBitmap(const std::wstring& path);
    void ClearCarBitmap();
    bool Load3DModel(const CCar& car, const std::wstring& path);
    void Clear3DModel();
    void SetColor(const CCar& car);
    void FreeDXTextures();
    // The engine is going: the cached nodes and their meshes go first.
    void DropSceneNodes();
    void ShiftX(double dx);

    // Reading; an index outside the drawings gives 0, an empty name, null.
    Data* GetData() const { return m_pData; }
    int DrawingCount() const;
    const DxfCar* GetDxfCar(int i) const;
    const Zeichna::CDxfDraw* FindDrawing(int i) const;
    double GetDrawingTime(int i) const;
    std::wstring GetDrawingName(int i) const;
    int32_t GetDrawMode() const;
    const Zeichna::CDxfDraw* GetOutlineDrawing() const;
    // For a reader: detached first, and made when there is no data.
    Zeichna::CDxfDraw& EditOutlineDrawing();
    const CSideViewBmp* GetSideViewBmp() const;
    const C2DCarBitmap* GetCarBitmap() const;
    // The photograph is placed at each pose it is drawn in (no detach).
    C2DCarBitmap* PlaceCarBitmap() const;
    const C3DCarModel* Get3DModel() const;

private:
    // The data this handle may change: made when there is none, copied when shared.
    Data& Own();

    Data* m_pData = nullptr;
};

// Reads a drawing file into a vehicle's side outline; the project's drawing
// files install their reader as their library loads. Without one nothing is read.
using OutlineDrawingReader = void (*)(Zeichna::CDxfDraw& drawing, const std::wstring& path, int vehicle);
void SetOutlineDrawingReader(OutlineDrawingReader reader);
