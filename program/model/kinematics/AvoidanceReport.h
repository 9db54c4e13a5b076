#pragma once
// The closed-form avoidance figures of a vehicle's own driving programme as
// a report, and the search by simulation for the lower start speed or the
// harder braking with which a vehicle would have missed the collision.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CCar;

// The texts come through text(id); each of 600 to 606 carries one number.
std::wstring AvoidanceReport(const CCar& car, const std::function<std::wstring(uint32_t)>& text);

enum class KineticAvoidanceMode { ReduceSpeed = 0, IncreaseBraking = 1 };

struct KineticAvoidanceSearch {
    int vehicle = 0;
    double startSpeed = 0; // m/s
    KineticAvoidanceMode mode = KineticAvoidanceMode::ReduceSpeed;
    std::vector<bool> takesPart; // per vehicle; missing entries take part
    // Called before each run with the value being tried: the start speed
    // [m/s] or the braking [m/s²].
    std::function<void(double)> progress;
    // Called after each run that still collided, with the value tried.
    std::function<void(double)> collided;
};

struct KineticAvoidanceResult {
    double startSpeed = 0; // the last speed tried (mode 0) or the one given
    double braking = 0;    // the last braking tried (mode 1)
    int runs = 0;
    bool avoided = false;
};

// Runs the forward simulation through the host's commands until a run finds
// no collision or the user aborts; the flags and statuses come back.
KineticAvoidanceResult SearchKineticAvoidance(const KineticAvoidanceSearch& search);
