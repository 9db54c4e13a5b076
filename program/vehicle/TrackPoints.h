#pragma once
// The path a vehicle drives along: 2D control points in world coordinates, a
// closed flag and a spline mode. The follow path, a dense polyline sampled
// from the smoothing curve and run on beyond both ends of an open path, is
// built on demand and answers the nearest-point queries of path following.
#include "platform/tensa/Vector2.h"
#include "platform/util/PodVector.h"
#include "zeichna/entities/NurbCurve.h"

#include <cstddef>
#include <cstdint>

class TrackPoints {
public:
    struct FollowPathPoint {
        double x = 0, y = 0; // [m]
        double t = 0;        // curve parameter; only spline modes 2 and 3 set it
    };

    TrackPoints() = default;
    TrackPoints(const TrackPoints&) = default;
    TrackPoints& operator=(const TrackPoints&) = default;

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

private:
    void CalcFastBSpline() const;
    void CalcBSpline(int degree) const;
    void FinishFollowPath() const;
    void ExtendOpenEnds() const;
    // Drops every point within 0.05 m of the last one kept: what re-reading
    // the points from an edited polyline does.
    void DropNearPoints();
    void PointsEdited();

    bool m_bClosed = false;
    uint8_t m_nSplineMode = 1;
    // A build that collapses into one point empties the path, also from a query.
    mutable util::PodVector<Tensa::Vector2d> m_Points;
    // Caches, built by the const queries.
    mutable util::PodVector<FollowPathPoint> m_FollowPath;
    mutable Zeichna::NurbCurve m_Curve;
};
