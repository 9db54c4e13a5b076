#pragma once
// The data behind a CDxfTime handle: the drawings with their start times and
// cached scene nodes, the switch-after-collision flag, the side outline
// drawing, the pictures and the 3D model.
#include "platform/util/RefBase.h"
#include "program/model/vehicle/DxfTime.h"
#include "program/model/vehicle/SideViewBmp.h"
#include "program/core/RasterImages.h"
#include "program/scene/SceneNode.h"
#include "program/model/vehicle/Car3DModel.h"
#include "tavlin/Event.h"
#include "zeichna/document/DxfDraw.h"

#include <vector>

// One drawing with its start time; caches the scene node built from it.
class CDxfTime::DxfCar : public Tavlin::PropertyChangeListener {
public:
    DxfCar() = default;
    ~DxfCar();
    DxfCar(const DxfCar&) = delete;
    DxfCar& operator=(const DxfCar&) = delete;

    // The cached node, built first when there is none; never null.
    dx::SceneNode* BuildSceneNode(const CCar& car);
    // The drawing's entities changed: the node and the direct-draw drawing go.
    void PropertyChange(const Tavlin::PropertyChangeEvent& event) override;

    double m_dStartTime = 0; // [s] simulation time
    std::wstring m_strName;
    Zeichna::CDxfDraw m_Drawing;
    util::ref_ptr<dx::SceneNode> m_pNode;
    // Set when the mesh does not carry every entity, so that the drawing is drawn in 3D as well.
    Zeichna::CDxfDraw* m_pMeshDrawing = nullptr;
};

class CDxfTime::Data : public util::RefBase {
public:
    Data() = default;
    ~Data() override = default;

    DxfCar& AddDrawing();
    void AppendDrawing(std::unique_ptr<DxfCar> drawing);
    void SetDrawingTime(int i, double t);
    void RemoveDrawingsFrom(int i);
    void RemoveEmptyDrawings();
    // The first n drawings (all for n < 0) and everything else but the
    // loaded 3D model, of which only the file name comes over.
    void CopyFrom(const Data& source, int n);
    // The drawing valid at t: the last one starting at or before t, the
    // first one for a t before them all; -1 when there are none.
    int IndexAt(double t) const;

    std::vector<std::unique_ptr<DxfCar>> m_Drawings; // by non-decreasing start time
    int32_t m_nDrawMode = 1;                         // switch to the next drawing after a collision
    Zeichna::CDxfDraw m_OutlineDrawing;              // side outline
    CSideViewBmp m_SideViewBmp;
    C2DCarBitmap m_CarBitmap;
    C3DCarModel m_3DModel;
};
