#pragma once
// A road of the scene: its place in the road list, its group numbers and the
// three B-spline surfaces of its last build with the intersectors that the
// ground query runs on them.
#include "platform/tensa/Geom/BSplineSurface.h"
#include "platform/tensa/IntCurveSurface/Intersection.h"
#include "platform/tensa/Vector3.h"
#include "platform/tensa/gp/Lin.h"
#include "platform/util/RefBase.h"

#include <cstdint>

class CRoadParams : public util::RefBase {
public:
    enum Surface : int { SurfaceRoad = 0, SurfaceLeftSlope = 1, SurfaceRightSlope = 2, SurfaceCount = 3 };

    // Joins the road list.
    CRoadParams();
    // Copies the settings; the copy has no surfaces until its next build.
    CRoadParams(const CRoadParams& other);
    CRoadParams& operator=(const CRoadParams&) = delete;
    // Leaves the road list.
    ~CRoadParams() override;

    // Roads are copied only through the copy constructor.
    util::RefBase* Clone(const util::CopyOp&) const override { return nullptr; }

    // The surface of a slot (null when empty); setting it rebuilds the slot's intersector.
    const util::ref_ptr<Geom::BSplineSurface>& GetSurface(int slot) const { return m_surfaces[slot]; }
    void SetSurface(int slot, const util::ref_ptr<Geom::BSplineSurface>& surface);
    void UpdateSurface(int slot);

    // This road's part of the ground queries: the first surface the line
    // meets (carriageway, left slope, right slope), its line parameter, point
    // and upward unit normal. Outputs are written only on a hit.
    bool IntersectLine(const gp::Lin& line, double* parameter, Tensa::Vector3d* point, Tensa::Vector3d* normal);

    // Moving the road's slope polygons moves each surface once: the first
    // polygon of a surface sets the mark, the others find it set.
    void ClearTransformed(int slot) { m_bTransformed[slot] = 0; }
    void TransformSurface(int slot, const Tensa::AffineTransformation3d& transform);

    CRoadParams* m_pNext = nullptr;      // towards the newest road
    CRoadParams* m_pPrevious = nullptr;  // towards the oldest road

    uint16_t m_nRoadId = 0;              // first of the three group numbers; 0 until placed
    int32_t m_bUseBSplineSurface = 0;    // the build makes the three surfaces

private:
    util::ref_ptr<Geom::BSplineSurface> m_surfaces[SurfaceCount];
    IntCurveSurface::Intersection m_intersectors[SurfaceCount];
    uint8_t m_bTransformed[SurfaceCount] = {};
};
