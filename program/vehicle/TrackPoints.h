#pragma once
// A vehicle's path; for now only its points, which the vehicle defaults
// remove. The path subsystem completes it.
#include "platform/tensa/Vector3.h"

#include <vector>

class TrackPoints {
public:
    void RemoveAllPoints() { m_Points.clear(); }
    std::vector<Tensa::Vector3d>& Points() { return m_Points; }
    const std::vector<Tensa::Vector3d>& Points() const { return m_Points; }

private:
    std::vector<Tensa::Vector3d> m_Points;
};
