#pragma once
// What the joint and spring-damper editors list and store, kept apart from
// their windows: the list texts, the values written into an element and the
// point entry that moves the bodies.
#include "program/model/multibody/MBElements.h"

#include <cstdint>
#include <string>
#include <vector>

class CMBSystem;

// One entry of a list box: its text and its item data.
struct MBListEntry {
    std::wstring text;
    int32_t data = 0;
};

// The bodies with the System number (-1: all), "%d - %s" with the body
// number from 1; then vehicleCount entries "Vehicle %d", data -(index + 1).
std::vector<MBListEntry> MBBodyEntries(const CMBSystem& system, int32_t filter, int vehicleCount);
// Elements whose first body has the System number; an element without a
// first body is listed only when every body is shown.
std::vector<MBListEntry> MBJointEntries(const CMBSystem& system, int32_t filter);
std::vector<MBListEntry> MBSpringDamperEntries(const CMBSystem& system, int32_t filter);

// The joint values the joints editor shows besides the points.
struct MBJointValues {
    std::wstring name;
    double friction = 0;  // [N] or [N m]
    double stiffness = 0; // [N m/rad]
    double loLimit = 0;   // [m] or [rad]
    double hiLimit = 0;
    int32_t type = int32_t(CMBJointType::BALL_SOCKET);
    int32_t body1 = -1; // body index, -1 none
    int32_t body2 = -1;
};

// The spring-damper values the editor shows besides the points: a linear
// element, one value for both branches of each characteristic.
struct MBSpringDamperValues {
    std::wstring name;
    double stiffness = 1000; // [N/m]
    double damping = 100;    // [N s/m]
    double maxForce = 1e9;   // [N]
    double preload = 0;      // [N]
    int32_t tensionOnly = 0;
    Tensa::Vector3d rotStiffness; // about x, y, z [N m/rad]
    Tensa::Vector3d rotDamping;   // [N m s/rad]
    int32_t body1 = -1;
    int32_t body2 = -1; // a vehicle end is -(vehicle index + 1)
};

MBJointValues MBGetJointValues(const CMBJoint& joint);
MBSpringDamperValues MBGetSpringDamperValues(const CMBSpringDamper& element);
// Writes the values; a body index outside the list leaves no body behind it.
void MBStoreJointValues(const CMBSystem& system, CMBJoint& joint, const MBJointValues& values);
void MBStoreSpringDamperValues(const CMBSystem& system, CMBSpringDamper& element, const MBSpringDamperValues& values);

// One coordinate of point 1 (which 0) or point 2 (which 1), axis 0 to 2, of
// joint index: written, then the second bodies move until the joint points
// meet. Nothing for an index outside the list.
void MBSetJointPoint(CMBSystem& system, int index, int which, int axis, double value);
// The same for a spring-damper; the initial lengths follow the new point.
void MBSetSpringDamperPoint(CMBSystem& system, int index, int which, int axis, double value);

// The list entry shown and the element selected after the element of the
// entry at position was deleted; entries are the list before the delete.
// The entry is -1 and the element -1 when none remains.
struct MBListPick {
    int entry = -1;
    int32_t element = -1;
};
MBListPick MBPickAfterDelete(const std::vector<MBListEntry>& entries, int position);
