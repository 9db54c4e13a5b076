#pragma once
// The stored collisions of a run, one record per collision number, and the
// stored inputs of the backward impact calculation.
#include <cstdint>

class CCar;
struct CDataSet;
class RurovDialogView;

// One stored collision (SI units, angles in rad).
struct CRurovData {
    int32_t no = 0; // 0 the first collision of the run
    int32_t car1 = 0;
    int32_t car2 = 0;
    double contactPlaneDir[2] = {}; // (cos, sin) of the contact plane's trace
    double contactPlanePsi = 0;
    double impactPoint[3] = {}; // x, y [m]; z the height above the ground [m]
    double coeffRest = 0;
    double coeffFriction = 0;
    double separationSpeed = 0; // at the impact point after the impact [m/s]
    int32_t reserved = 0;
    double impulse[3] = {}; // on the first vehicle, scaled by 1 + k [N s]
    double preVel1[3] = {};
    double preVel2[3] = {};
    double postVel1[3] = {};
    double postVel2[3] = {};
    double deltaV1 = 0;
    double deltaV2 = 0;
    double eesInput1 = 0; // negative: fixed by the user [m/s]
    double eesInput2 = 0;
    double deformation1 = 0; // [m]
    double deformation2 = 0;
    double ees1 = 0;
    double ees2 = 0;
    double deformationEnergy = 0; // [J]
    CRurovData* next = nullptr;
    // The vehicles' current data sets when the record was stored, with the
    // serial numbers their pools gave them: a record the history discarded
    // and handed out again carries another number.
    CDataSet* dataSet1 = nullptr;
    CDataSet* dataSet2 = nullptr;
    uint64_t dataSetSerial1 = 0;
    uint64_t dataSetSerial2 = 0;
    double time = 0; // first vehicle's simulation time [s]
    int32_t origin = 0;
    double impactPointVel1[3] = {};
    double impactPointVel2[3] = {};
    double yawRate1 = 0; // after the impact [rad/s]
    double yawRate2 = 0;
};

class CRurovList {
public:
    CRurovList() = default;
    virtual ~CRurovList();
    CRurovList(const CRurovList&) = delete;
    CRurovList& operator=(const CRurovList&) = delete;

    // Stores a copy under no: in place of the node with that number, else
    // appended. 0 for a null record.
    int SetRurov(int no, const CRurovData* record, int origin);
    // 0, out untouched, when out is null or no is not stored.
    int GetRurov(int no, CRurovData* out) const;
    int GetCount() const;
    void RemoveAll();
    // The records in list order; null when none is stored.
    const CRurovData* GetFirst() const { return m_pHead; }

private:
    CRurovData* m_pHead = nullptr;
};

extern CRurovList g_RurovList;

// The current impact stored under no; then every vehicle's total
// energy-equivalent speed up to no.
void StoreRurov(int no);
// Loads stored collision no into the current impact (and dlg's separation
// speed when dlg is given); with moveOthers the whole scene goes to the
// moment of that collision. Nothing changes when no is not stored.
void RestoreRurov(RurovDialogView* dlg, int no, bool moveOthers);
// A record's data set when it is still in the vehicle's history as the very
// record that was stored; null when the history has discarded it since.
const CDataSet* LiveDataSet(const CCar& car, const CDataSet* stored, uint64_t serial);
// Each vehicle's total energy-equivalent speed over collisions 0..lastNo:
// the root of the sum of squares.
void CalcTotalEESPerCar(int lastNo);

// Stored inputs of the backward impact calculation, one value per vehicle slot.
struct ImpactParamTable {
    ImpactParamTable() { Reset(); }
    void Reset();

    int32_t fromPathBackwards = 1; // take the data from the path-backward calculation
    double postSpeed[32] = {};     // [m/s]
    double postCourse[32] = {};    // [rad]
    double postYaw[32] = {};       // [rad]
    double postYawRate[32] = {};   // [rad/s]
    double ees[32] = {};           // negative when given rather than computed [m/s]
    double preCourse[32] = {};     // [rad]
    int32_t mode = 0;              // the backward calculation model
    double coeffRest = 0.1;
};

extern ImpactParamTable g_ImpactParams;
