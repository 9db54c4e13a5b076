#pragma once
// Stand-in for the path of the vehicle in table slot 0 as the road builder
// asks it (its follow-path cache, the nearest point with its heading), until
// the path subsystem gives TrackPoints those queries. Until then the builder
// finds no usable path unless one is installed, and builds such a road
// straight.
#include "platform/tensa/Vector2.h"

#include <cstddef>

class RoadAxisPath {
public:
    virtual ~RoadAxisPath() = default;
    // The path has control points and is spline-fitted.
    virtual bool IsUsable() const = 0;
    virtual Tensa::Vector2d GetFollowPathPoint(size_t index) const = 0;
    // The path point nearest to p and the heading there [rad].
    virtual Tensa::Vector2d GetNearestPoint(const Tensa::Vector2d& p, double& heading) const = 0;
};

// The path of vehicle slot 0; null for none.
inline RoadAxisPath*& RoadAxisPathSlot()
{
    static RoadAxisPath* path = nullptr;
    return path;
}

// Installs a path for its lifetime.
class ScopedRoadAxisPath {
public:
    explicit ScopedRoadAxisPath(RoadAxisPath* path) : m_previous(RoadAxisPathSlot()) { RoadAxisPathSlot() = path; }
    ~ScopedRoadAxisPath() { RoadAxisPathSlot() = m_previous; }
    ScopedRoadAxisPath(const ScopedRoadAxisPath&) = delete;
    ScopedRoadAxisPath& operator=(const ScopedRoadAxisPath&) = delete;

private:
    RoadAxisPath* m_previous;
};
