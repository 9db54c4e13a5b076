#pragma once
// One stored time step of a vehicle's history: a plain snapshot of the whole
// simulation state, linked in time order into the vehicle's list.
#include "platform/tensa/AffineTransformation3.h"
#include "platform/tensa/Quat4.h"
#include "platform/tensa/Vector3.h"
#include "program/model/vehicle/CarWheelState.h"

#include <cstdint>

// Wheel slots of a record; the vehicle record has as many wheels at most.
constexpr int kDataSetWheels = 40;

// The number the pool gave a record when it handed it out. A copy of a
// record does not carry it, so a record the history discarded and handed out
// again is told apart from the one that was stored.
class DataSetSerial {
public:
    DataSetSerial() = default;
    DataSetSerial(const DataSetSerial&) {}
    DataSetSerial& operator=(const DataSetSerial&) { return *this; }
    uint64_t Get() const { return m_nValue; }

private:
    friend class CDataSetPool;
    uint64_t m_nValue = 0;
};

struct CDataSet {
    CDataSet* next = nullptr;
    CDataSet* prev = nullptr;
    int32_t storedIndex = 0; // index read from a project file; 0 for simulated records
    int32_t oldLink = 0;     // records of the older file layout: position of the following record
    int32_t phaseBoundary = 0;
    int32_t carFlag = 0;
    int32_t wheels = 0; // per-wheel entries valid below this count
    uint16_t forceMode = 0;
    int16_t stateValue = 0;
    Tensa::Vector3d phi; // roll, pitch, yaw as RotZYX takes them
    Tensa::Vector3d pos;
    Tensa::Vector3d vel;
    Tensa::Vector3d avel;
    Tensa::Vector3d acc;
    Tensa::Vector3d aacc;
    double level[kDataSetWheels] = {};
    double steer[kDataSetWheels] = {};
    double mu[kDataSetWheels] = {};
    double time = 0.0;
    double way = 0.0;
    double dissEnergy = 0.0;
    Tensa::Vector3d hitchForceTrailer;
    Tensa::Vector3d hitchForceTowing;
    Tensa::Vector3d hitchMomentTrailer;
    Tensa::Vector3d hitchMomentTowing;
    CarWheelState wheelState[kDataSetWheels];
    Tensa::Vector3d wheelOffset[kDataSetWheels];
    double ees = 0.0;
    // A cache of the Euler angles that searches fill in on stored records.
    mutable uint8_t quatValid = 0;
    mutable Tensa::Quat4d quat{0, 0, 0, 0};
    // 0 while the record is free or not from a pool.
    DataSetSerial serial;

    void Clear();
    void UpdateQuat() const;
    // The orientation, made from the Euler angles first when the cache is stale.
    const Tensa::Quat4d& GetQuat() const
    {
        if (!quatValid) UpdateQuat();
        return quat;
    }
    Tensa::AffineTransformation3d GetLocalToWorld() const;
    Tensa::AffineTransformation3d GetWorldToLocal() const;
    // out = a at f = 0, blended towards b; see the history search for how
    // pairs are chosen. Links and the coupling vectors of out stay as they were.
    static void Interpolate(CDataSet& out, const CDataSet& a, const CDataSet& b, double f);
};

// Set when a manoeuvre phase begins; stored with the next record.
extern int16_t g_bPhaseBoundary;
