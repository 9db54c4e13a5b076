#pragma once
// A road of the scene: its place in the road list, its group numbers and the
// three B-spline surfaces of its last build with the intersectors that the
// ground query runs on them.
#include "platform/tensa/Geom/BSplineSurface.h"
#include "platform/tensa/IntCurveSurface/Intersection.h"
#include "platform/tensa/Vector3.h"
#include "platform/tensa/gp/Lin.h"
#include "platform/util/RefBase.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/NurbSurface.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace fw {
class CArchive;
}
namespace Zeichna {
class CBinInputFile;
class CBinOutputFile;
} // namespace Zeichna
class SlopeCurve;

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

    // --- Profile curves ---
    void InitDefaultProfiles();
    SlopeCurve* GetAxisCurve(int n) const { return NthCurve(m_AxisDraw, n); }
    SlopeCurve* GetRotationCurve(int n) const { return NthCurve(m_RotationDraw, n); }
    SlopeCurve* GetElevationCurve() const { return NthCurve(m_ElevationDraw, 0); }
    SlopeCurve* GetWidthCurve(int n) const { return NthCurve(m_WidthDraw, n); }
    SlopeCurve* GetSlopeProfileCurve(int n) const { return NthCurve(m_SlopeProfileDraw, n); }
    SlopeCurve* GetSlopeAngleCurve(int n) const { return NthCurve(m_SlopeAngleDraw, n); }
    // Plain lines of a stored drawing become profile curves in their places.
    static void ConvertLinesToCurves(Zeichna::CDxfDraw& drawing, bool firstIsRadius);

    // --- Setters: nothing happens for the stored value (a NaN always differs) ---
    void SetTotalLength(float length);
    void SetResolution(float resolution) { m_fResolution = resolution; }
    void SetWidth(float width);
    void SetAxisMode(int32_t mode);
    void SetDiaResolutionRadius(float step);
    void SetDiaResolutionRot(float step);
    void SetDiaResolutionIncl(float step);
    void SetDiaResolutionWidth(float step);
    void SetDiaResolutionSAngle(float step);
    void SetDSLeft(float degrees);
    void SetDSRight(float degrees);
    void SetSWidthLeft(float width);
    void SetSWidthRight(float width);
    void SetDiaResolutionSLeft(float step);
    void SetDiaResolutionSRight(float step);
    void SetHeightTolerance(double tolerance);
    double GetHeightTolerance() const;

    // What the marking of a build carries from segment to segment.
    struct MarkingState {
        double edgeLeft = 0.0;      // running length of the left edge [m]
        double edgeRight = 0.0;     // of the right edge [m]
        double divider[5] = {};     // of each divider's base line [m]
        uint32_t colour = 0xFFFFFF; // the colour the lifting of the markings looks for
    };
    // Appends the marking pieces of the segment from the previous station
    // (left edge, axis, right edge) to this one.
    void AddSegmentMarkings(Zeichna::CDxfDraw& drawing, MarkingState& state, const Tensa::Vector3d& leftPrev,
                            const Tensa::Vector3d& axisPrev, const Tensa::Vector3d& rightPrev,
                            const Tensa::Vector3d& left, const Tensa::Vector3d& axis,
                            const Tensa::Vector3d& right) const;

    // Builds the road into the drawing from its profiles: the triangles of
    // the carriageway and slopes (into g_SlopePolygons), markings, start and
    // end traces, placeholders and, when asked for, the three surfaces.
    // A road built before keeps its entities: the caller deletes its groups.
    void BuildInDrawing(Zeichna::CDxfDraw* drawing);
    // Builds the road anew in place of its old entities (a new road gets its
    // id) and, unless it follows a path, turns and moves a road placed before
    // so that its start trace lies at `centre` with `direction` [rad]. The
    // caller holds a reference on the road: its old polygons go first.
    void PlaceInDrawing(Zeichna::CDxfDraw* drawing, double direction, const Tensa::Vector3f& centre);
    // Centre and direction [rad] of the road's start trace (the first trace of
    // group id); false when the drawing holds none.
    static bool FindStartTrace(const Zeichna::CDxfDraw& drawing, uint16_t id, Tensa::Vector3f& centre,
                               double& direction);

    // The road definition text file; a file of another kind or version leaves the road as it was.
    // Reading answers true only when every line the file's version holds was there and parsed
    // to a finite value (what was read stays in the road either way).
    void WriteDefinitionFile(FILE* file) const;
    bool ReadDefinitionFile(FILE* file);

    // The road's record of the project stream, for a file of version word V.
    // False when the record is cut short or a drawing is refused; the caller
    // then drops the road it made for the record.
    void WriteRecord(Zeichna::CBinOutputFile& file, int32_t version) const;
    bool ReadRecord(Zeichna::CBinInputFile& file, int32_t version);

    // The record of the roads chunk: slope settings, flags, surfaces, colours.
    void SerializeExtra(fw::CArchive& ar);

    // The surface of a slot (null when empty); setting it rebuilds the slot's intersector.
    const util::ref_ptr<Geom::BSplineSurface>& GetSurface(int slot) const { return m_surfaces[slot]; }
    void SetSurface(int slot, const util::ref_ptr<Geom::BSplineSurface>& surface);
    // Rebuilds the slot's intersector and display copy from its surface.
    void UpdateSurface(int slot);
    // The drawing library's copy of a slot's surface, for display; empty for an empty slot.
    const Zeichna::NurbSurface& GetDisplaySurface(int slot) const { return m_displaySurfaces[slot]; }
    static void CopyToNurbSurface(const Geom::BSplineSurface& surface, Zeichna::NurbSurface& copy);

    // This road's part of the ground queries: the first surface the line
    // meets (carriageway, left slope, right slope), its line parameter, point
    // and upward unit normal. Outputs are written only on a hit.
    bool IntersectLine(const gp::Lin& line, double* parameter, Tensa::Vector3d* point, Tensa::Vector3d* normal);

    // Moving the road's slope polygons moves each surface once: the first
    // polygon of a surface sets the mark, the others find it set.
    void ClearTransformed(int slot) { m_bTransformed[slot] = 0; }
    void TransformSurface(int slot, const Tensa::AffineTransformation3d& transform);

    CRoadParams* m_pNext = nullptr;     // towards the newest road
    CRoadParams* m_pPrevious = nullptr; // towards the oldest road

    // Profile drawings; each holds its curves as SlopeCurve entities.
    Zeichna::CDxfDraw m_AxisDraw;         // radius, curvature
    Zeichna::CDxfDraw m_RotationDraw;     // cross-fall left, right (gradient)
    Zeichna::CDxfDraw m_ElevationDraw;    // axis height [m]
    Zeichna::CDxfDraw m_WidthDraw;        // half widths left, right [m]
    Zeichna::CDxfDraw m_SlopeProfileDraw; // slope cross-sections left, right [m]
    Zeichna::CDxfDraw m_SlopeAngleDraw;   // slope gradients left, right [%]

    int32_t m_nAxisMode = 0;       // 0 curvature, 1 straight, 2 path of vehicle 0
    float m_fTotalLength = 100.0f; // [m]
    float m_fResolution = 1.0f;    // station spacing [m]
    float m_fWidth = 4.0f;         // carriageway [m]
    int32_t m_bBSLeft = 0;
    int32_t m_bBSRight = 0;
    float m_fDSLeft = 5.0f; // default slope angle [degree]
    float m_fDSRight = 5.0f;
    float m_fSWidthLeft = 10.0f; // slope cross-section extent [m]
    float m_fSWidthRight = 10.0f;
    float m_fDiaResolutionSLeft = 1.0f; // point spacings of the curves [m]
    float m_fDiaResolutionSRight = 1.0f;
    float m_fDiaResolutionRadius = 10.0f;
    float m_fDiaResolutionRot = 10.0f;
    float m_fDiaResolutionIncl = 10.0f;
    float m_fDiaResolutionWidth = 10.0f;
    float m_fDiaResolutionSAngle = 10.0f;
    uint16_t m_nRoadId = 0; // first of the three group numbers; 0 until placed
    int32_t m_bFillAreas = 1;
    int32_t m_bRotLEquR = 0;
    int32_t m_bWidthLEquR = 0;
    int32_t m_bUseSProfile = 0;
    int32_t m_bSlopeAngleLEquR = 0;
    int32_t m_bSlopeProfileLEquR = 0;
    int32_t m_bUseBSplineSurface = 0; // the build makes the three surfaces
    int32_t m_nLeftEdgeMarking = 0;
    int32_t m_nLaneMarking[5] = {1, 0, 0, 0, 0};
    int32_t m_nRightEdgeMarking = 0;
    int32_t m_nLaneCount = 2;
    float m_fDashLength = 6.0f; // [m]
    float m_fDashGap = 9.0f;    // [m]
    float m_fMarginLeft = 0.1f; // [m]
    float m_fMarginRight = 0.1f;
    float m_fLaneWidth[6] = {2.0f, 2.0f, 0, 0, 0, 0};
    uint32_t m_crMarkingColour[7] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    uint32_t m_crRoadColour = 0xBABABA;
    uint32_t m_crSlopeColour = 0x008000;

private:
    static SlopeCurve* NthCurve(const Zeichna::CDxfDraw& drawing, int n);
    // Empties the drawing and gives it curves resampled to (length, step, value).
    static void ResetCurves(Zeichna::CDxfDraw& drawing, int count, const int32_t types[], const uint32_t colours[],
                            float length, float step, float value);
    static void ResampleCurves(const Zeichna::CDxfDraw& drawing, float length, float step, float value);
    void ReadProfileSettings();

    util::ref_ptr<Geom::BSplineSurface> m_surfaces[SurfaceCount];
    IntCurveSurface::Intersection m_intersectors[SurfaceCount];
    Zeichna::NurbSurface m_displaySurfaces[SurfaceCount];
    uint8_t m_bTransformed[SurfaceCount] = {};
};

// The knot vector of an interpolating B-spline of degree p through `count`
// points (every stride-th of `points`), by chord lengths and averaging:
// count - p + 1 distinct knots from 0 to 1 go into `knots`. Returns the number
// of interior knots, count - p - 1; nothing for a degree below 1 or fewer
// than p + 1 points.
int ChordLengthKnots(const Tensa::Vector3d* points, int count, int stride, int degree, std::vector<double>& knots);
