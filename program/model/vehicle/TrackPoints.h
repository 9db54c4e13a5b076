#pragma once
// The path a vehicle drives along: 2D control points in world coordinates, a
// closed flag and a spline mode. The follow path, a dense polyline sampled
// from the smoothing curve and run on beyond both ends of an open path, is
// built on demand and answers the nearest-point queries of path following.
// A drawing with one polyline mirrors the path, so that the drawing tools can
// edit it: changes of the path rebuild the polyline, and edits of the
// polyline are read back through property-change notifications.
#include "platform/tensa/Vector2.h"
#include "platform/util/PodVector.h"
#include "tavlin/Event.h"
#include "zeichna/entities/NurbCurve.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Zeichna {
class CDxfDraw;
}

class TrackPoints : public Tavlin::PropertyChangeListener {
public:
    struct FollowPathPoint {
        double x = 0, y = 0; // [m]
        double t = 0;        // curve parameter; only spline modes 2 and 3 set it
    };

    TrackPoints();
    // Copies the mirror drawing deeply; the copy is connected to nothing.
    TrackPoints(const TrackPoints& other);
    TrackPoints& operator=(const TrackPoints& other);
    // Disconnects from the mirror before it goes, so that no notification
    // reaches a path being destroyed.
    ~TrackPoints();

    void Reset();

    // Editing. Indices must be valid.
    void AddTrackPoint(const Tensa::Vector2d& p);
    void SetTrackPoint(size_t i, const Tensa::Vector2d& p);
    void MoveTrackPoint(size_t i, const Tensa::Vector2d& delta);
    void InsertTrackPoint(size_t i, const Tensa::Vector2d& p);
    void RemoveTrackPoint(size_t i);
    void RemoveAllTrackPoints();
    // Takes over the other path's control points only.
    void Copy(const TrackPoints& other);
    void SetClosed(bool closed);
    void SetSplineMode(uint8_t mode);
    void TrackPointsChanged();

    const util::PodVector<Tensa::Vector2d>& GetTrackPoints() const { return m_Points; }
    size_t GetNumTrackPoints() const { return m_Points.Size(); }
    const Tensa::Vector2d& GetTrackPoint(size_t i) const { return m_Points[i]; }
    bool IsClosed() const { return m_bClosed; }
    uint8_t GetSplineMode() const { return m_nSplineMode; }
    bool HasTrackPoints(uint8_t minMode) const { return !m_Points.Empty() && m_nSplineMode >= minMode; }

    // These build the follow path first when it is empty.
    const util::PodVector<FollowPathPoint>& GetFollowPathPoints() const;
    size_t GetNumFollowPathPoints() const;
    Tensa::Vector2d GetFollowPathPoint(size_t i) const;

    // The point of the follow path nearest to q, the path direction there
    // [rad] and the signed radius of curvature [m] (positive turning left, 0
    // straight); heading and radius may be null. Works on the follow path as
    // cached. Returns the index of the follow point that begins the segment.
    int GetNearestPoint(const Tensa::Vector2d& q, Tensa::Vector2d* point, double* heading = nullptr,
                        double* radius = nullptr) const;
    // Signed radius of curvature through follow points i-1, i, i+1.
    double CalcTrackCurv(int i) const;

    void UpdateFollowPathPoints() const;

    // The mirror drawing, rebuilt first when empty.
    Zeichna::CDxfDraw& GetTrackDxf();
    // Rebuilds the mirror polyline from the points; re-reads the points from it.
    void UpdateTrackDxf();
    void UpdateTrackPoints();
    // Connects to the entity list of the mirror's main block; RemoveNotify
    // disconnects every listener of it.
    void AddNotify();
    void RemoveNotify();
    void PropertyChange(const Tavlin::PropertyChangeEvent& event) override;

private:
    void CalcFastBSpline() const;
    void CalcBSpline(int degree) const;
    void FinishFollowPath() const;
    void ExtendOpenEnds() const;
    void PointsEdited();
    // Empties the follow path and removes the mirror polyline.
    void ClearMirror();
    Zeichna::CDxfDraw& Drawing();

    bool m_bClosed = false;
    uint8_t m_nSplineMode = 1;
    // Set while the path changes its own mirror, or reads it: notifications
    // caused meanwhile must not make it re-read the points.
    bool m_bUpdatingDxf = false;
    bool m_bUpdatingPoints = false;
    // A build that collapses into one point empties the path, also from a query.
    mutable util::PodVector<Tensa::Vector2d> m_Points;
    // Caches, built by the const queries.
    mutable util::PodVector<FollowPathPoint> m_FollowPath;
    mutable Zeichna::NurbCurve m_Curve;
    // Made on first use.
    std::unique_ptr<Zeichna::CDxfDraw> m_pDxf;
};
