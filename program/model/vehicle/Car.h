#pragma once
// The vehicle record: everything known about one road user, and the table of
// 33 records in which all vehicles live. Each feature's methods are defined in
// the folder of the subsystem that owns the feature.
#include "platform/tensa/AffineTransformation3.h"
#include "platform/tensa/AxisAlignedBox2.h"
#include "platform/tensa/Units.h"
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"
#include "program/model/collision/CarImpactWork.h"
#include "program/model/manoeuvres/BrakeForceDist.h"
#include "program/model/manoeuvres/CarEngineData.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/vehicle/CarContactMesh.h"
#include "program/model/vehicle/CarTrackParams.h"
#include "program/model/vehicle/CarWheelState.h"
#include "program/model/vehicle/CarWindParams.h"
#include "program/model/vehicle/DataSet.h"
#include "program/model/vehicle/DataSetPool.h"
#include "program/model/vehicle/DynParams.h"
#include "program/model/vehicle/SimTableData.h"
#include "program/model/vehicle/TrackPoints.h"
#include "program/model/kinematics/CarKinParams.h"
#include "program/model/multibody/RolloverDetector.h"
#include "program/scene/Mesh.h"
#include "program/scene/SceneNode.h"
#include "program/model/collision/CarStiffnessCurve.h"
#include "program/model/collision/CarTargetPos.h"
#include "program/model/vehicle/DxfTime.h"
#include "program/model/vehicle/MadeBodyRecord.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/KinPathBackwardsParams.h"
#include "program/model/vehicle/CarMadymoParams.h"
#include "program/model/collision/Rurov3.h"
#include "platform/util/PodVector.h"
#include "platform/util/RefBase.h"
#include "platform/util/RefVector.h"
#include "zeichna/entities/OptTireMarkInfo.h"
#include "zeichna/render/fRect.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fw {
class CFile;
}
namespace Zeichna {
class CDxfDraw;
class DrawContext;
class Viewport;
class CBinInputFile;
class CBinOutputFile;
} // namespace Zeichna
class SlopePolygon;
struct DXCarParams;
struct CarTracks3D;
struct TyreInput;
struct TMEasyParams;
struct CarSimState;

constexpr int kMaxAxles = 20;
constexpr int kMaxWheels = 40;
constexpr int kCarTableSize = 33;
// Slots 0 to 31 hold vehicles; slot 32 is the exchange buffer.
constexpr int kMaxCars = 32;
constexpr int kExchangeSlot = 32;

// Tyre, wheel and suspension data of one wheel.
struct CarWheelData {
    double fyMax = 0, fySlip = 0, fy0p = 0, syMax = 0, sySlip = 0;
    double fxMax = 0, fxSlip = 0, fx0p = 0, sxMax = 0, sxSlip = 0;
    double inertia = 0;
    double stiffness = 0; // [N/m]
    double damping = 0;   // [N·s/m]
    double maxSlipAngle = 0;
    double tireWidth = 0; // [m]
    int32_t twinTires = 0;
    double twinSpacing = 0; // [m]
};

// One load item: its distance behind the front axle and its mass count.
struct CLoadObject {
    double x = 0; // [m] behind the front axle
    double value2 = 0;
    double value3 = 0;
    double mass = 0; // [kg]
    std::wstring name;
};

// Axles, masses and the twelve start values of a vehicle.
struct CarAxleData {
    int32_t axles = 0;
    double track[kMaxAxles] = {};
    // From axle a to axle a + 1; the first is the wheelbase.
    double axleDist[kMaxAxles] = {};
    double occFront = 0, occRear = 0, roofCargo = 0, trunkCargo = 0;
    std::vector<CLoadObject> loads;
    double emptyMass = 0;
    double cogHeight = 0; // of the empty vehicle [m]
    double cogPos = 0;    // of the empty vehicle, % of the wheelbase behind the front axle
    double loadedCogHeight = 0;
    double loadedCogPos = 0;
    double inertia[3] = {}; // roll, pitch, yaw of the empty vehicle
    Tensa::Vector3d startPos;
    Tensa::Vector3d startVel;
    Tensa::Vector3d startPhi; // roll, pitch, yaw
    Tensa::Vector3d startAVel;
    double further[3] = {};
    double absCycleTime = 0; // [s]
};

// The parametric body shape: type (-1 none), distances A..G, heights 1..8.
struct VehShapeParams {
    int32_t type = -1;
    double dist[7] = {};
    double height[8] = {};
    double reserved[8] = {};
};

// One step of the crush profile: the position across the damaged side and two
// points whose distance is the crush depth there.
struct CrushRecord {
    float position = 0;
    float a[3] = {};
    float b[3] = {};
};

// One row of a recorder file with the integrals the reader derives from it.
struct UdsSample {
    double t;      // s
    double al, aq; // longitudinal and lateral acceleration, m/s²
    double phi;    // rad
    double v;      // in the display velocity unit
    double bfeld1, bfeld2;
    double status;       // integer part AND 0x3F; 0x20 when closer than 0.01 s to its predecessor
    double vxint, vyint; // integrals of al and aq, m/s
    double sv;           // distance from v, m
    double sx, sy;       // integrals of vxint and vyint, m
    double wegx, wegy, psi;
};

// The recorder's channels: time, al, aq, phi, v, two recorded fields, status,
// an unused one, path x, path y and heading.
constexpr int kUdsChannels = 12;
// A vehicle holds at most this many recorder samples.
constexpr size_t kMaxUdsSamples = 16000;

// The parts of the vehicle record that assignment copies, in the order of the
// record. A member added here is copied from one vehicle to another; one added
// to CCar stays with its vehicle.
struct CarCopiedValues {
    enum SimStatus : int32_t { Active = 0, Deactivated = 1, SwitchedOff = 2 };

    CarCopiedValues() = default;
    CarCopiedValues(const CarCopiedValues&) = default;
    CarCopiedValues& operator=(const CarCopiedValues&) = default;

    // 1 Stability control.
    int32_t m_bESP = 0;
    double m_dEspDeadBand = 0.1;  // [rad/s]
    double m_dEspInterval = 0.05; // [s]
    double m_dEspLevel[kMaxWheels] = {};
    double m_dEspLastTime = -1e30;
    double m_dEspGain = 0.6;
    double m_dEspLatAccPerMu = 4.0; // [m/s²]

    // 2 Identity and texts.
    uint8_t m_nIndex = 0;
    uint8_t m_bDirChanged = 0; // 2 before the first step, 1 after a change of direction
    uint8_t m_bDataSetFlag = 0;
    int32_t m_nStepCount = 0;
    std::wstring m_strText[3];             // the fourth and fifth name strings, then the third (type designation)
    uint32_t m_Colors[5] = {};             // the first the front colour; RGB, red in the low byte
    int32_t m_nWheelInts[kMaxWheels] = {}; // 1 where the wheel stands on the moving ground
    uint32_t m_BodyColors[2] = {};

    // 3 Geometry and masses of the loaded vehicle.
    uint16_t m_nType = 0;
    uint8_t m_nWheels = 0;
    double m_dLength = 0, m_dWidth = 0, m_dHeight = 0;
    double m_dFrontOverhang = 0;
    double m_dMass = 0;
    double m_dLoadMass = 0;
    int32_t m_bABS = 0;
    double m_dInertia[3] = {}; // loaded roll, pitch, yaw
    double m_dCogHeight = 0;   // loaded
    double m_dTravelLimit = 0;
    double m_dWheelX[kMaxWheels] = {};
    double m_dWheelY[kMaxWheels] = {};
    CarWheelData m_WheelData[kMaxWheels];
    int16_t m_nSuspState = 0;
    int32_t m_nTyreModel = 0;
    double m_dTireRadius[kMaxAxles] = {};
    double m_dWheelDoubles[kMaxWheels] = {};
    double m_dStaticLoad[kMaxWheels] = {};

    // 4 Run values.
    double m_dInitEnergy = 0;
    double m_dDissEnergy = 0;
    double m_dCurEnergy = 0;
    double m_dEES = 0;
    double m_dLocalTime = 0;
    double m_dLocalWay = 0;
    double m_dRunValues[4] = {}; // the second the last simulation direction

    // 5, 6 Simulation state (m_Sim in CarCopiedData).
    double m_dStateValue = 0;
    SimStatus m_SimStatus = Active;
    DynParams m_DynParams;

    // 7 Axles and masses.
    CarAxleData m_AxleData;

    // 8 Further blocks.
    VehShapeParams m_Shape;
    Tensa::Vector3d m_GroundPoint[kMaxWheels];
    Tensa::Vector3d m_DownAxis;
    Tensa::Vector3d m_GroundNormal[kMaxWheels];
    int32_t m_bNoGroundContact = 0;
    int32_t m_bOnSlopePolygon[kMaxWheels] = {};
    double m_dSoilSinkage[kMaxWheels] = {};
    Tensa::Vector3d m_SoilEntry[kMaxWheels];
    CarEngineData m_Engine;
    int32_t m_nValueAfterEngine = 1;
    double m_dAfterRollover[3] = {};
    double m_dSteerCurveA[2 * kMaxAxles] = {};
    double m_dSteerCurveB[2 * kMaxAxles] = {};
    double m_dSteerKnee[kMaxAxles] = {};
    int32_t m_bSteeredAxles = 0;
    BrakeForceDist m_BrakeDist;
    // Trailer link.
    int32_t m_nTowingVehicle = -1;
    int32_t m_bDecoupled = 0;
    double m_dDrawbarLength = 0; // front axle to the eye, or to the hitch for a turntable drawbar [m]
    double m_dHitchHeight = 0;   // above the ground [m]
    double m_dCouplingUnused = 0;
    double m_dHitchOverhang = 0; // behind the towing vehicle's rear end [m]
    // Articulation limits about x, y and z at the hitch.
    struct HitchLimit {
        double neutral = 0;   // [rad]
        double freePlay = 0;  // [rad]
        double stiffness = 0; // [N·m/rad]
        double friction = 0;  // [N·m]
    } m_HitchLimits[3];
    double m_dCouplingStrength = 1e30; // hitch force that breaks the coupling [N]
    double m_dHitchLateral = 0;        // hitch on the towing vehicle, to the left [m]
    double m_dEyeLateral = 0;          // drawbar eye or turntable point on the trailer, to the left [m]
    int32_t m_nTowedTrailer = -1;
    CarTrackParams m_TrackParams;
    // Steering.
    double m_dSteeringRatio = 20.0;
    double m_dTurningCircle = 0; // signed turning-circle diameter of the steered wheels [m]
    // The start pitch last computed from a braking before the start.
    double m_dPitchDecel = 0; // mean deceleration [m/s^2]
    double m_dPitchAngle = 0; // resulting start pitch [rad]
    double m_dLastSteer = 0;
    double m_dMaxSteerRate = 0.6981317;
    double m_dLookAhead = 0.5;
    double m_dMaxSteerAngle = 0.4363323;
    CarTargetPos m_RestTarget;
    CarTargetPos m_Targets[10];
    // Impact settings: which values are given, then the values.
    int32_t m_bFixedContactPlane = 0, m_bFixedRestitution = 0, m_bFixedFriction = 0;
    int32_t m_bFixedContSlopeAngle = 0, m_bFixedPOIHeight = 0;
    double m_dContPlaneAngle = 0, m_dRestitution = 0, m_dContFriction = 0;
    double m_dContSlopeAngle = 0, m_dPOIHeight = 0;
    int32_t m_bAntiRoll = 0;
    double m_dRollStiffness[kMaxAxles] = {};
    CKinPathBackwardsParams m_KinBackwards;
};

// CarCopiedValues with the models' shared working state, which is copied as a
// whole too. It lives apart so that only the code that reads or writes it
// needs its definition (program/model/vehicle/CarDynamics.h).
struct CarCopiedData : CarCopiedValues {
    CarCopiedData();
    CarCopiedData(const CarCopiedData& src);
    CarCopiedData& operator=(const CarCopiedData& src);
    ~CarCopiedData();

private:
    std::unique_ptr<CarSimState> m_pSimStore;

public:
    // Bound to m_pSimStore for the life of the record; assignment copies the values.
    CarSimState& m_Sim;
};

class CCar : public CarCopiedData {
public:
    CCar();
    ~CCar();
    CCar(const CCar&) = delete;
    // Frees what the target accumulated, then copies CarCopiedData and the
    // rollover detector's values and loaded flag (its ellipsoids when the
    // source's set was loaded).
    CCar& operator=(const CCar& src);

    // Record, defaults and table.
    void FreeAll();
    void SetDefaultValues();
    void SetAllWheelsDefaultValues();
    static void SetTyreDefaults(CarWheelData& wheel);
    void MakeBoxName(int listPosition);
    // Whole vehicles of the table (program/model/vehicledata/VehicleTable.cpp):
    // src into dst (indices up to 32, not equal), 1 when done.
    static int CopyCar(int src, int dst);
    // A new last vehicle copied from src, with a start phase of its own when
    // fresh is set; 0 when the table is full.
    static int DuplicateCar(int src, int fresh);
    void SetBoxName(const std::wstring& text);
    bool GetShowTireMarks(int wheel) const;
    void SetShowTireMarks(int wheel, bool show);
    void UpdateRollStiffness();
    void UpDateCarSize();
    void InitBrakeForceDist();
    int WheelCount() const;

    // Accessors.
    DynParams& GetDynParams() { return m_DynParams; }
    const DynParams& GetDynParams() const { return m_DynParams; }
    const Tensa::Vector3d& GetCOGPos() const { return m_DynParams.GetPos(); }
    Tensa::Vector3d& GetVel() { return m_DynParams.GetVel(); }
    Tensa::Vector3d& GetAVel() { return m_DynParams.GetAVel(); }
    Tensa::Vector3d& GetAAcc() { return m_DynParams.GetAAcc(); }
    const Tensa::Vector3d& GetOrient() const { return m_DynParams.GetPhi(); }
    SimStatus GetSimStatus() const { return m_SimStatus; }
    void SetSimStatus(SimStatus s) { m_SimStatus = s; }
    bool IsActive() const { return m_SimStatus == Active; }
    void Activate() { m_SimStatus = Active; }
    void Deactivate() { m_SimStatus = Deactivated; }
    int IsTrailer() const;
    int IsTramWay() const;
    bool GetDrawWheels() const;
    // The 3D view's per-frame nodes of one pose; the caller owns the car node.
    util::ref_ptr<dx::SceneNode> CreateCarNode(const DXCarParams& pose) const;
    // One clone of the detailed (non-zero) or simple wheel prototype per tyre.
    void CreateWheelNodes(dx::SceneNode& carNode, const DXCarParams& pose, int detailed) const;
    double GetCOGHeight(int = 0) const { return m_AxleData.cogHeight; }
    void SetCOGHeight(double h, int = 0) { m_AxleData.cogHeight = h; }
    double GetCOGPosition(int empty) const;
    void SetCOGPosition(double x);
    double GetAxleLoad(int axle) const;
    util::PodVector<SeqLine>& GetSeqLines() { return m_SeqLines; }
    CDataSet* GetInitialPos() const { return m_pInitialSet; }
    CDataSet* GetLastPos() const { return m_pLastSet; }
    CDataSet* GetNextPos() const { return m_pCurrentSet ? m_pCurrentSet->next : nullptr; }
    CDataSet* GetPrevPos() const { return m_pCurrentSet ? m_pCurrentSet->prev : nullptr; }
    void BeginAnim() { m_pAnimCursor = m_pFirstSet; }
    void EndAnim() { m_pAnimCursor = m_pInitialSet; }
    double GetDistance(double way) const { return way + m_dWayOffset; }
    double GetDistance() const { return m_dWayOffset + m_dLocalWay; }
    SeqList* GetSeqs() const { return m_pSeqs; }
    bool CanGoFw() const { return m_pCurrentSet != m_pLastSet; }
    bool CanGoBk() const { return m_pCurrentSet != m_pFirstSet; }
    double GetLocalTime() const { return m_dLocalTime; }
    double GetLocalWay() const { return m_dLocalWay; }
    Zeichna::fRect& GetSimEnclosingRect() { return m_SimRect; }
    int CarInStartPos() const;
    double CalcSteeringWheelAngle(double left, double right) const;
    bool CanSimFw() const;
    // At or before its start: an initial data set not earlier than the local time.
    bool CanSimBk() const;
    // The motion comes from accident-data-recorder data. Out of line, like
    // CanSimBk: user dynamics libraries call them by their exported names.
    int IsUdsCar() const;
    void SetUdsCar(int uds);
    // The recorder samples at t (and t + dt) in the nine outputs al, aq, phi,
    // v, vxint, vyint, sv, sx, sy (differences over the interval for dt not
    // 0); 0 when a sample found is the last one or there are fewer than two.
    int UdsGetData(double t, double dt, double* out1, double* out2, double* out3, double* out4, double* out5,
                   double* out6, double* out7, double* out8, double* out9) const;
    // Resets the recorder values and channels; the samples stay.
    void InitUdsData();
    void FreeUdsData();
    // Reads a recorder file into this vehicle: 2 when it cannot be opened,
    // otherwise 0 (also for a file found damaged on the way).
    int GetUdsValues(const std::wstring& path);
    // Replaces the stored history by the recorder samples (path, heading,
    // speed and accelerations as read, without the window's corrections) and
    // marks the vehicle recorder-driven; always 1. In program/diagrams.
    int CopyUdsData();
    // Moves every stored data set: by (dx, dy, dz) when |dpsi| < 1e-5,
    // otherwise turned by dpsi [rad] about centre (heading and velocity too).
    void TransformCarData(double dx, double dy, double dz, double dpsi, const Tensa::Vector2d& centre);
    // The slope of the wheel's side-force characteristic [1/rad]; exported
    // for libraries loaded into the program.
    double GetCharacteristic(int wheel) const;
    // Static spring deflection of the wheel [m]: static load / stiffness, within 0 .. 0.5.
    double GetDxStatic(int wheel) const;
    void SaveCurrPos(int slot);
    // Reads the slot's data set back; nothing when it has left the history.
    void RestoreCurrPos(int slot);

    // The driver values in the project file (from version 0x1313140d on).
    int WriteToProFile(Zeichna::CBinOutputFile& file, uint32_t version) const;
    // 0, changing nothing, when the file ends before the values.
    int ReadFromProFile(Zeichna::CBinInputFile& file, uint32_t version);

    // Wheel loads and suspension.
    void NewFz(double dt);
    void GetSupportForces(double& force, double& lever, int which);
    void UpdateCarElasti(double deflection);
    void UpdateCarDaempf(double factor);
    void UpdateCarDaempfElast();
    double CalcSoftSoilDeflection(double load, int wheel, const SlopePolygon* polygon) const;
    void CalcSoftSoilFriction(int wheel, const SlopePolygon* polygon);
    double GetInitialPitchAngle(double a) const;
    void InitRandbedigung();
    void Gravity();

    // Tyre models and wheel forces.
    void WheelForces(double dt);
    void DefaultTireModel(int wheel, double vx, double vy, double steer, double fz, double mu, double demand, double dt,
                          int absUpdate);
    void TMEasyTireModel(int wheel, double vx, double vy, double steer, double fz, double mu, double demand, double dt,
                         int absUpdate);
    // Null params takes the vehicle's own tyre data.
    double CalcLongLatForce(int wheel, double s, double fz, double mu, double ey, double ex, double* fx, double* fy,
                            double omega, double radius, double vLong, double vLat, const TMEasyParams* params) const;
    TyreInput MakeTyreInput(int wheel, double vx, double vy, double steer, double fz, double mu, double demand,
                            double dt, int absUpdate) const;
    void InitPhiOmegaWheels();
    void SetAllTireRadius(double r);

    // Braking level and stability control.
    void SetActBrakingLevel(double a);
    void StabilityControl();

    // Phase processing.
    void Delay();
    int CalcBF(double& wayOvershoot, double& timeOvershoot);
    void IsCarInPolygon(double* mu) const;
    void CalcCrashvel(double dv);
    void LaneChangeSteering(CNewSeq50& phase, double dt);
    void EndPhase(CNewSeq50& phase, int result);
    void StartPhase(CNewSeq50& phase);
    void ApplyPhase(CNewSeq50& phase, double dt);

    // The least start speed of the kinematics' transfers and of automation's
    // VEL: a vehicle they set going keeps a direction [m/s].
    static constexpr double kLeastStartSpeed = 0.01;
    // Start speed, heading kept. The x, y part of the start velocity takes the
    // speed along the angle it had (+x when it has none), z stays; a speed not
    // above floor becomes floor. SetStartSpeedIn takes speed and floor in the
    // caller's unit and converts each component once it is turned.
    void SetStartSpeed(double speedMs, std::optional<double> floor = std::nullopt)
    {
        SetStartSpeedIn(speedMs, floor, [](double v) { return v; });
    }
    template <class ToMs>
    void SetStartSpeedIn(double speed, std::optional<double> floor, ToMs toMs)
    {
        if (floor && !(speed > *floor)) speed = *floor;
        const Tensa::Vector2d heading = StartHeading();
        m_AxleData.startVel.x = toMs(heading.x * speed);
        m_AxleData.startVel.y = toMs(heading.y * speed);
    }
    // (cos, sin) of the angle of the start velocity's x, y part.
    Tensa::Vector2d StartHeading() const;
    // The whole start velocity scaled to speed [m/s] along its direction, +x
    // when it is shorter than rest; a negative speed points against it, one
    // of magnitude below floor becomes floor.
    void SetStartSpeedAlong(double speedMs, double floor, double rest);

    // Time step and state conversion.
    void UserToModel();
    void ModelToUser();
    // The one step after a batch of changes to the user values: the model
    // takes them, and the start values read back the model's start state.
    void ApplyUserValues();
    void ResetSimParams();
    void InitStartPosNewSim();
    void GoForwModel(double dt, int n);
    void Integrate(double dt, double dir);
    void DiffParams();
    // The body contact mesh's share of the accelerations, also on the vehicles it touches.
    void MeshContact();
    // The ellipsoid contact model's share: every set placed, this vehicle's
    // set against those of the vehicles after it in the table.
    void RolloverContacts();
    void PlaceOnGround(int toUser);
    int SimStopCriterion(int withTrain);
    double GetCurrentEnergy() const;
    void UpdateCurrentEnergy() { m_dCurEnergy = GetCurrentEnergy(); }
    int StructHasChanged() const;

    // The dynamic model: the train headed by this vehicle advances by steps
    // steps of dt. out is set to 0 and handed on to the coupling solve; it
    // may be null. 0 when all steps were done, 4 when a phase stopped the
    // vehicle or one of its trailers.
    int model(double dt, int steps, double* out = nullptr);
    // The kinematic model: the vehicle alone advances by steps steps of dt
    // along its steering circle or path. 4 when it stopped, else 0.
    int modelkin(double dt, int steps);
    // One step back in time; always 0.
    int GoBackModel(double dt, unsigned short n);
    // Sets the vehicle and the trailers it tows down on the terrain under it.
    void PositionOntoSlopePolygon(int toUser);
    void SetNewStart();

    // Path following.
    void CalcFollowPoint(Tensa::Vector2d& out) const;
    // The nearest point of the path to q and the path direction [rad] in
    // which the vehicle points; builds the follow path when it is empty.
    int FindNstInterPoint(const Tensa::Vector2d& q, Tensa::Vector2d& point, double* heading = nullptr) const;
    void AddTrackPoint(const Tensa::Vector2d& p) { m_Path.AddTrackPoint(p); }
    void SetTrackPoint(size_t i, const Tensa::Vector2d& p) { m_Path.SetTrackPoint(i, p); }
    void MoveTrackPoint(size_t i, const Tensa::Vector2d& d) { m_Path.MoveTrackPoint(i, d); }
    void InsertTrackPoint(size_t i, const Tensa::Vector2d& p) { m_Path.InsertTrackPoint(i, p); }
    void RemoveTrackPoint(size_t i) { m_Path.RemoveTrackPoint(i); }
    void RemoveAllTrackPoints() { m_Path.RemoveAllTrackPoints(); }
    size_t GetNumTrackPoints() const { return m_Path.GetNumTrackPoints(); }
    const Tensa::Vector2d& GetTrackPoint(size_t i) const { return m_Path.GetTrackPoint(i); }
    bool HasTrackPoints(uint8_t minMode) const { return m_Path.HasTrackPoints(minMode); }
    Tensa::Vector2d GetFollowPathPoint(size_t i) const { return m_Path.GetFollowPathPoint(i); }
    size_t GetNumFollowPathPoints() const { return m_Path.GetNumFollowPathPoints(); }

    // Trailer coupling.
    int GetTowCar() const;
    void TrailerCouple();
    void Anhaengerkraft(double* ax, double* ay, double* az, double* rollAcc, double* pitchAcc, double* yawAcc) const;
    int CalcAnhaengerForces(double dt, unsigned short n, double* out);
    int CalcAnhaengerForcesGelenkt(double dt, unsigned short n, double* out, int first);
    void CalcHitchMoment();
    void CalcRelAcceleration(double rx, double ry, double rz, double ax, double ay, double az, double alphax,
                             double alphay, double alphaz, double omegax, double omegay, double omegaz, double* outx,
                             double* outy, double* outz) const;
    // Coupling points in the vehicle frame: the hitch this vehicle offers
    // trailer, its own drawbar eye (with the drawbar angle of wheel 0, or
    // straight) and its turntable point.
    Tensa::Vector3d HitchPoint(const CCar& trailer) const;
    Tensa::Vector3d EyePoint(bool straight) const;
    Tensa::Vector3d TurntablePoint() const;

    // Places the vehicle at a dragged position (program/model/vehicle/CarPositioning.cpp).
    // mode 0 the start: the state, the entered start x and y, and every target
    // not yet valid, which so follows the start; other modes store target
    // position kind mode (slot 0) and make it valid.
    void SetupPosValues(const Tensa::Vector3d& pos, const Tensa::Vector3d& phi, int mode);

    // Stored time histories.
    CDataSet* CreateDataSet();
    void AddDataSetAtFront(CDataSet* set);
    void AddDataSetAtEnd(CDataSet* set);
    void AddDataSetBefore(CDataSet* ref, CDataSet* set);
    void AddDataSetAfter(CDataSet* ref, CDataSet* set);
    void DataSetAdded(CDataSet* set);
    void RemoveDataSet(CDataSet* set);
    void RemoveAllDataSets();
    void FreeAllDataSets();
    void InitDataSets();
    void SetInitialPos(CDataSet* set);
    void SetCurrentPos(CDataSet* set);
    CDataSet* GetFirstPos() const { return m_pFirstSet; }
    CDataSet* GetCurrentPos() const { return m_pCurrentSet; }
    CDataSet* GetAnimCursor() const { return m_pAnimCursor; }
    uint32_t GetDataSetCount() const { return static_cast<uint32_t>(m_nSets); }
    // For libraries loaded into the program.
    uint32_t GetNumDataSets() const { return GetDataSetCount(); }
    // Tyre marks of the stored history up to t and the centre-of-gravity path,
    // as the refresh mode asks; style 0 draws lines, any other bands.
    void DXDrawTracks(Zeichna::DrawContext& dc, double t, int style) const;
    // Counts every change of the stored history; code that writes into stored
    // data sets by itself calls HistoryChanged, so that what is kept from
    // them (the tracks of the 3D view) is made anew.
    void HistoryChanged() const { ++m_nHistoryRevision; }
    void DumpDataSet(CDataSet& set) const;
    void ReadDataSet(const CDataSet& set);
    void ReadDataSet(const CDataSet* set);
    void WriteDataSet(int dir, bool replace);
    void WriteDataSetFw(bool replace) { WriteDataSet(1, replace); }
    void WriteDataSetBk(bool replace) { WriteDataSet(-1, replace); }
    void ReplaceDataSets() { WriteDataSet(0, true); }
    // The state at global time t; false for an empty history. The hint, when
    // given, is the search start and receives the record found.
    bool GetCarDataForTime(double t, const CDataSet** hint, CDataSet& out) const;
    bool GetCarDataForTime(double t, CDataSet& out);
    bool GetCarDataForWay(double s, const CDataSet** hint, CDataSet& out) const;
    bool GetCarDataForWay(double s, CDataSet& out);
    // Puts the vehicle into its state at global time t; the hint defaults to current.
    bool ReadCarDataForTime(double t, CDataSet& buffer, const CDataSet* hint = nullptr);
    bool ReadCarDataForTime(double t, const CDataSet* hint = nullptr);
    void GetClosestCarPosition(const Tensa::Vector3d& p, Tensa::Vector3d& pos, Tensa::Vector3d& angles, double* speed,
                               double* time) const;
    void GetClosestWheelPosition(int wheel, Tensa::Vector3d p, Tensa::Vector3d& pos, double* time, double* utilisation,
                                 double* slip) const;

    // Time histories in the project file.
    int WriteDataSets(Zeichna::CBinOutputFile* file, int32_t version);
    int ReadDataSets(Zeichna::CBinInputFile* file, int32_t version, int wheelSlots);
    int32_t GetIndexFromDataSet(const CDataSet* set) const;
    CDataSet* GetDataSetFromIndex(int32_t index) const;
    CDataSet* CreateDataSet(int32_t index);
    void MapDataSetPositons();
    void ConvertOld2New(fw::CFile* file);
    int32_t GetInitialIndex() const { return GetIndexFromDataSet(m_pInitialSet); }
    int32_t GetCurrentIndex() const { return GetIndexFromDataSet(m_pCurrentSet); }
    // How a history section was read; ReadDataSets gives 1 only for Read.
    enum class SectionResult { Read, Short, Dropped };
    SectionResult ReadDataSetSection(Zeichna::CBinInputFile* file, int32_t version, int wheelSlots);

    // Simulation tables and wind.
    CSimTableData& GetSimTable() { return m_SimTables; }
    void UseSimTableSettings();
    void ResetWindParams();
    void WindResistance();
    const CarWindParams& GetWindParams() const { return m_Wind; }
    void SetWindParams(const CarWindParams& params) { m_Wind = params; }
    // Keeps the table in ascending time; equal times stay in the order added.
    void AddWindForceDef(const CWindForceEntry& entry);
    void ResetWindForceDef() { m_Wind.entries.clear(); }

    // Geometry and outline.
    void GetBodyRect(Tensa::AxisAlignedBox2d& box) const;
    bool IsPointInRect(double x, double y) const;
    Tensa::Vector3d GetVehEdgePoint(int corner) const;
    double GetEnclosingRadius() const;
    double CalcWendekreis(double delta1, double delta2) const;
    // Steering lock [rad] that gives a turning circle of the diameter [m]; 0 when none does.
    double CalcEinschlag(double diameter) const;
    void GetCarToWorldTransform(Tensa::AffineTransformation3d& out) const;
    void GetCarToWorldTransform(Tensa::AffineTransformation3f& out) const;
    void MyCalcCarBody_(Tensa::Vector2f out[5]) const;
    void MyCalcCarBody(util::PodVector<Tensa::Vector2f>& out) const;
    void UpdateRurovDetectPolys() const;
    // The outline and crush profile from the first polylines of the drawing's
    // layers "255" (else "256") and "DeformLine". Nothing without a drawing;
    // the outline stays empty while the vehicle has no time-dependent
    // drawings or the drawing no entities.
    void UpdateCarContactShape(const Zeichna::CDxfDraw* drawing);
    void CalcDeformationProfile(const Zeichna::CDxfDraw* drawing);
    // The same from the polylines' points.
    void UpdateCarContactShape(const std::vector<Tensa::Vector3f>& outline255,
                               const std::vector<Tensa::Vector3f>& outline256,
                               const std::vector<Tensa::Vector3f>& deformLine);
    void CalcDeformationProfile(const std::vector<Tensa::Vector3f>& deformLine);
    // In the vehicle frame, with the context's current pen.
    void DrawWheels(Zeichna::DrawContext& dc) const;
    void DrawRectOutline(Zeichna::DrawContext& dc) const;

    // ---- Generated body drawings and the marks drawn with the body
    // (program/model/vehicle/CarBody*.cpp, program/model/vehicle/CarDrawingUtils.cpp).
    // The default shape record from length and height; with rebuild, then
    // CreateNormalCar.
    void InitVehicleShape_(bool rebuild);
    // Takes the record and rebuilds only when its kind or one of its fifteen
    // dimensions differs (the dimensions compared byte for byte).
    void SetVehicleShape(const VehShapeParams& shape);
    // Both generated body drawings: the plan-view one in the body style
    // setting, the 3D one as a faceted body, each coloured by part.
    void CreateNormalCar();
    // As CreateNormalCar, but a drawing still exactly as its last making left
    // it, from the same dimensions, style, colours and settings, is kept.
    void RenewNormalCar();

    // ---- Meshes of the 3D view (program/model/vehicle/CarMeshes.cpp).
    // A mesh of the drawing's solids, one material per part group (byGroup)
    // or per fill colour; null when the drawing holds no solid.
    util::ref_ptr<dx::Mesh> CreateMeshFromDxfDraw(const Zeichna::CDxfDraw& drawing, bool byGroup) const;
    // Stores a new body colour and recolours the 3D body and the drawings
    // that change with time; the same colour changes nothing.
    void SetFrontColor(uint32_t color);
    // The 3D body and the drawings that change with time take the record's colours again.
    void Recolour3D();
    // The passes of the node's first entity get their part's colour; a null node does nothing.
    void UpdateCarNodeColor(dx::SceneNode* node) const;
    // The colour, RGB with the transparency byte on top, of a part group
    // (the body colour for every group without a part colour of its own).
    uint32_t GetPartColor(uintptr_t group) const;
    // In the vehicle frame: the impact-detection outline with its crush
    // chords, and the sensor mark with its velocity direction.
    void DrawRurovDetectShape(Zeichna::DrawContext& dc) const;
    void DrawSensorPos(Zeichna::DrawContext& dc) const;
    // The sensor mark and its detection cone in the 3D view; the caller has
    // set the vehicle's world matrix. Lit contexts get the cone's highlight.
    void DXDrawSensorPos(Zeichna::DrawContext& dc) const;
    void DXDrawSensorCone(Zeichna::DrawContext& dc) const;

private:
    // Rebuilds drawing from the vehicle's dimensions: style 1 the flat
    // outline, style 0 the body of the type code; dx, dy move the kinds
    // that take them. Untouched while length, width or height is below 1e-5.
    void MakeNormalCar(uint16_t style, float dx, float dy, Zeichna::CDxfDraw& drawing) const;
    // MakeNormalCar at no offset and the colours, remembered in the record.
    void MakeBodyDrawing(uint16_t style, std::vector<uint64_t> inputs, Zeichna::CDxfDraw& drawing,
                         MadeBodyRecord& made);
    // Everything that making reads besides the drawing, word for word.
    std::vector<uint64_t> BodyDrawingInputs(uint16_t style) const;
    util::ref_ptr<dx::Mesh> CreateSimpleCarMesh() const;
    util::ref_ptr<dx::Mesh> CreateSimpleWheelMesh() const;
    util::ref_ptr<dx::Mesh> CreateDetailedWheelMesh() const;
    void CreateSimpleCarNode();
    void CreateSimpleWheelNode();
    void CreateDetailedWheelNode();
    void CreateNormalMesh();
    // The tyre marks and path of the whole history, by step (CarTracks3D.cpp).
    void BuildTracks3D(CarTracks3D& out, uint32_t mode, double limit, int style, int wheels) const;

public:
    // ---- Plan view: the follow path with its start and end labels; its
    // editing drawing through the viewport while it is being edited
    // (program/windows/planview/CarTraces.cpp).
    void DrawFollowPath(Zeichna::DrawContext& dc, Zeichna::Viewport* viewport);

    // ---- Optimiser targets (program/model/collision/CarTargets.cpp). A target is
    // addressed by kind and index (CarTargetKind); an index outside 0 to 9
    // or another kind addresses none.
    // Stores the target and makes it valid.
    void SetTargetPos(const Tensa::Vector3d& pos, const Tensa::Vector3d& phi, int kind, int index);
    // The valid flag with the target; 0 with the entered start position and
    // angles when the target is not valid or not addressed.
    int GetTargetPos(Tensa::Vector3d& pos, Tensa::Vector3d& phi, int kind, int index) const;
    int IsTargetPosValid(int kind, int index) const;
    void ValidateTargetPos(int valid, int kind, int index);
    // Every valid target by (dx, dy) [m].
    void MoveAllTargetPos(double dx, double dy);
    // Every valid target turned by angle [rad] about centre; x and y are kept
    // in single precision.
    void RotateAllTargetPos(double angle, const Tensa::Vector2f& centre);
    CarTargetPos* GetTargetSlot(int kind, int index);
    const CarTargetPos* GetTargetSlot(int kind, int index) const;
    // The tyre-mark targets of this vehicle, shared with the scene drawing.
    util::RefVector<Zeichna::COptTireMarkInfo>& GetOptTireMarks() { return m_OptTireMarks; }
    const util::RefVector<Zeichna::COptTireMarkInfo>& GetOptTireMarks() const { return m_OptTireMarks; }

    // ---- Manoeuvres: the phase list, its marks and storage, presets, avoidance
    // figures, drive train and the model helpers they share. Defined in
    // program/manoeuvres (CalcMeanAcc, CalcMeanCurv, UpdateLenkungAcker in
    // program/model/vehicle/CarMeanValues.cpp).
    int GetNrOfSequences() const;
    // 0, leaving out alone, for a null out or a position not in the list.
    int GetSequence(int i, CNewSeq50* out) const;
    int SetSequence(int i, const CNewSeq50& seq);
    CNewSeq50* GetSeqPointer(int i);
    int AddSequence(int pos, const CNewSeq50& seq);
    void DeleteSequence(int i);
    void MoveSequence(int i, int pos);
    void SetSeqSortIndex(int i, double key);
    void BubbleSortSeqs();
    int StartpktExists() const;
    void InitActSeqPtr();
    void UpdateSeqPtr();
    void SetActSeq(SeqList* seq) { m_pActSeq = seq; }
    SeqList* GetActSeq() const { return m_pActSeq; }
    double GetReactTime() const;
    void SetSeqDuration(int freeMarks);
    void FreeAllSeqs();
    void DeletePreStartSequences();
    void DeletePostStartSequences();
    void InitSequences(int mode);
    void InitAllValues();
    void UpdateSeqMue(int i);
    // The mean deceleration the working wheel frictions allow over the static
    // loads [m/s²]; 0 when the loads sum to 0. In FrictionPhases.cpp.
    double CalcReibMeanAcc();
    void UpdateAccelRealSeqs();
    void UpdateSteeringSeqs();
    double GetSeqBrakingAccIntensity(const CNewSeq50& seq);
    // Phase-change marks.
    void StoreSeqLine(int type);
    void StoreSeqLine(int type, CDataSet* set);
    void FreeSeqLines(bool all);
    void InitSeqLines();
    // Drops the marks of a data set that leaves the history.
    void ForgetSeqLinesAt(const CDataSet* set);
    void ConvertOldSeqs2New();
    int GetNrOfSeqLines() const { return static_cast<int>(m_SeqLines.Size()); }
    const SeqLine* GetSeqLine(int i) const;
    // The phases, their run results and the marks in the project file. Readers
    // give 0 and change nothing when the file is damaged or ends early.
    // Files below 0x131313f8 store no value count: 50 values are implied.
    void WriteSequences(Zeichna::CBinOutputFile& file, uint32_t version = 0x13131442) const;
    int ReadSequences(Zeichna::CBinInputFile& file, uint32_t version);
    void WriteSeqResults(Zeichna::CBinOutputFile& file) const;
    int ReadSeqResults(Zeichna::CBinInputFile& file);
    void SaveSeqLines(Zeichna::CBinOutputFile& file) const;
    // A file without the vehicles' histories (an undo snapshot saved without
    // them) cannot name the marks' data sets: those marks are dropped.
    int ReadSeqLines(Zeichna::CBinInputFile& file, uint32_t version, bool withHistories = true);
    // Brings phases read from an older project up to date (not the global table).
    void ConvertReadSequences(uint32_t version);
    // Presets and quick values.
    void SetPreImpactSequences(double a, double s, double ramp, double tReact);
    void SetPostImpactSequences(double a, double s);
    void SetAccStopSeqs(double x0, double aAcc, double aBrake, double tReact, double tRamp, double sAcc, double sBrake,
                        int coast);
    void SetAccOnlySeqs(double a, double s, double sRoll);
    void AddPreImpactSeq(double s, double a, int pos);
    void AddPreImpactSeqT_A(double t, double a, int pos);
    void AddPreImpactDeltaV(double dv, int pos);
    void SetBrakingAcc(double a);
    void SetBrakingValue(int i, double v);
    double GetBrakingValue(int i);
    void SetSteeringAngle(int i, double deg);
    double GetSteeringAngle(int i);
    // Avoidance figures from the phases before the start point.
    int GetAvoidance(double& aReq, double& aMax, double& tMax, double& vMax, double& sStop, double& aAct, double& tAct,
                     double& vAct, double& sStopAct, double& vpAct, double& vpMax) const;
    double CalcInitialSeqAcc() const;
    // Drive train: the level of each wheel for one step of a type-30 phase.
    void CalcRealAcceleration(double v, double pedal, double shiftTime, int upRpm, int downRpm, double* levels);
    // Model helpers.
    double CalcMeanAcc();
    double CalcMeanCurv() const;
    void UpdateLenkungAcker(double* angles) const;
    const std::wstring& GetBoxName() const { return m_strBoxName; }

    int32_t m_nOldSeqLines = 0;     // marks of older projects still to convert
    int32_t m_OldSeqLines[22] = {}; // their positions as travelled distance [cm]
    int32_t m_nFrictionMode = 2;    // 0 per-wheel values, 1 wet-friction law, 2 friction polygons
    double m_dPermissibleSpeed = 0; // [m/s]
    // The base values dialog keeps two of the start values coupled; 1 after a reset.
    int32_t m_bCopyBaseValues = 1;
    // ---- end of the manoeuvre block

    // Initial values: InitRurov empties the slot, InitWert gives it the data
    // of a passenger car and then, unless defaultsOnly, reads the vehicle file.
    void InitRurov(int index);
    void InitWert(const std::wstring& file, int index, int keepState, int defaultsOnly);
    // The path listens to the vehicle while it is in the list.
    void AddNotify();
    void RemoveNotify();
    const VehShapeParams& GetVehicleShape() const { return m_Shape; }

    // What stays with its vehicle when another is assigned to it. The group
    // numbers are those of CarCopiedData.

    // 2 Identity and texts.
    struct SavedPos {
        double time = 0.0;
        CDataSet* set = nullptr;
    } m_SavedPos[2];
    int32_t m_nValueAfterSaved = 0;
    std::wstring m_strName;
    std::wstring m_strFileName;
    std::wstring m_strBoxName;
    // The driver's name, as the vehicle file dialog and the vehicle database edit it.
    std::wstring m_strDriver;
    int32_t m_nValuesAfterTexts[2] = {};
    bool m_bShowTireMarks[kMaxWheels];
    // Label colours of the intermediate and the rest target positions (RGB).
    uint32_t m_TargetLabelColor = 0;
    uint32_t m_RestTargetLabelColor = 0;
    // The RUROV3 data source chosen for the vehicle.
    int32_t m_nRurov3Source = 0;
    // The user fixed the 3D model's box; its corners [m], vehicle frame.
    uint8_t m_bUserModelBox = 0;
    float m_ModelBoxMax[3] = {};
    float m_ModelBoxMin[3] = {};
    // The 3D model, not the body drawing, gives the vehicle's mesh (drawings dialog).
    int32_t m_bMeshFrom3DModel = 0;

    // 3 Geometry and masses.
    double m_dInitSteer = 0;
    double m_dAbsHeldForce[kMaxWheels] = {};
    int32_t m_nTyreValue = 0;

    // 6 Wheel states.
    CarWheelState m_WheelState[kMaxWheels];

    // 8 Further blocks.
    // The motion right after the last impact calculated: velocity world,
    // angular velocity body frame.
    Tensa::Vector3d m_ImpactVel;
    Tensa::Vector3d m_ImpactAVel;
    double m_dImpactValues[15] = {};
    CarImpactWork m_ImpactWork;
    std::string m_strObjectName;
    // Also the name of the vehicle's resource group, which lives as long as an
    // engine root does; the record never holds the group itself.
    uint32_t m_nObjectHash = 0;
    // The prototypes the 3D view clones each frame: body, simple wheel, detailed wheel.
    util::ref_ptr<dx::SceneNode> m_pNodes[3];
    double m_dMinSpeed = 0;
    double m_dMaxSpeed = 500.0;
    // The lane-change controller of the phase in force: its state (0 steer
    // out, 1 steer back, 3 settle onto the line, 10 done), the reference line
    // through a point with a heading [rad], and the settling radius [m].
    int32_t m_nLaneChangeState = 0;
    Tensa::Vector2d m_LaneChangeRef;
    double m_dLaneChangeHeading = 0;
    double m_dLaneChangeRadius = 0;
    // The 2D and 3D body drawings, made empty with the record.
    std::unique_ptr<Zeichna::CDxfDraw> m_pDxfCar;
    std::unique_ptr<Zeichna::CDxfDraw> m_pDxfCar3D;
    // Their last makings; never copied with the record.
    MadeBodyRecord m_MadeBodies[2];
    util::PodVector<Tensa::Vector2f> m_ContactOutline;
    mutable util::PodVector<Tensa::Vector2f> m_WorldOutline;
    util::PodVector<Tensa::Vector2f> m_DeformedOutline;
    util::PodVector<CrushRecord> m_CrushProfile;
    // Assignment copies its values, and its ellipsoids when the source's set
    // was loaded.
    CRolloverDetector m_Rollover;
    float m_fSensorApex[3] = {}; // [m], z from the centre-of-gravity height
    float m_fSensorAngle = 0.7853f;
    float m_fSensorRange = 20.0f;
    uint32_t m_SensorColor = 0x7f00ff00;
    uint8_t m_bSensor = 0;
    int32_t m_bDriveForwards = 1;
    double m_dStopSpeed = 0.5 / Tensa::kMsToKmh;
    int32_t m_nDriverModel = 0;
    CPIDCtrl m_PID[2];
    TrackPoints m_Path;
    // Recorder data; in memory only, never copied to another vehicle.
    int32_t m_bUdsCar = 0;
    double m_dUdsAlOffset = 0.0;
    double m_dUdsAqOffset = 0.0;
    double m_dUdsSpeedFactor = 0.0;
    double m_dUdsStartTime = 0.0;
    int16_t m_nUdsChannel[kUdsChannels] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    util::PodVector<UdsSample> m_UdsSamples;
    double m_dUdsPosX = 0.0;
    double m_dUdsPosY = 0.0;
    double m_dUdsPosZ = 0.0;
    double m_dSix[6] = {};
    // Two values the project file keeps and nothing else reads; 0 after a reset.
    double m_dKeptPair[2] = {};
    double m_RefFramePos[3] = {};
    double m_RefFrameAngles[3] = {};
    CarMadymoParams m_Occupant;
    CarKinParams m_KinParams;
    CRurov3Data m_Rurov3;
    int32_t m_nValueAfterRurov = 0;
    std::vector<util::ref_ptr<util::RefBase>> m_RefObjects;
    SeqList* m_pSeqs = nullptr;
    SeqList* m_pActSeq = nullptr;
    util::PodVector<SeqLine> m_SeqLines;
    CSimTableData m_SimTables;
    double m_dAbsTimer = 0;
    CDxfTime m_DxfTime;
    std::wstring m_strExtra;
    PostImpactState m_PostImpact;
    // Tyre-mark targets, filled from the scene drawing when an optimisation starts.
    util::RefVector<Zeichna::COptTireMarkInfo> m_OptTireMarks;
    // History.
    CDataSet* m_pFirstSet = nullptr;
    CDataSet* m_pLastSet = nullptr;
    int32_t m_nSets = 0;
    CDataSet* m_pInitialSet = nullptr;
    CDataSet* m_pCurrentSet = nullptr;
    Zeichna::fRect m_SimRect;
    CDataSetPool m_DataSetPool;
    std::map<int32_t, CDataSet*> m_SetByIndex;
    // Numbers are handed out on the first request, also by const writers.
    mutable std::map<const CDataSet*, int32_t> m_IndexBySet;
    CDataSet* m_pAnimCursor = nullptr;
    mutable uint64_t m_nHistoryRevision = 0;
    // The tracks of the 3D view, kept while history and options stay the same.
    mutable std::shared_ptr<CarTracks3D> m_pTracks3D;
    int32_t m_nStoredInitialIndex = -1;
    int32_t m_nStoredCurrentIndex = -1;
    int32_t m_nStoredOldStart = -1;
    std::recursive_mutex m_Lock;
    std::vector<int32_t> m_AfterLock;
    double m_dWayOffset = 0;
    double m_dTimeOffset = 0;
    // The diagrams' mirror factors (distance, time, second distance, a fourth)
    // and the offsets of the second distance axis [m] and of the fourth pair.
    double m_dDiaMirror[4] = {1, 1, 1, 1};
    double m_dDiaOffset2 = 0;
    double m_dDiaOffset4 = 0;
    CarContactMesh m_ContactMesh;
    // Loads the multibody system left on this vehicle in its last step: lever
    // arm from the centre of gravity and force, both world axes.
    util::PodVector<ContactRecord> m_MBContactForces;
    Tensa::Vector3d m_HitchSumTrailer;
    Tensa::Vector3d m_HitchSumTowing;
    // Run start markers: forward run begun, backward run begun, and two cleared with them.
    int32_t m_nEndValues[4] = {};
    CarWindParams m_Wind;
    // A ten-point table (two columns), its point count and closing value.
    float m_fTenPoints[10][2] = {};
    int32_t m_nTenPoints = 0;
    float m_fTenPointsClosing = 0.0f;
    // Articulation angles at this vehicle's hitch from the last evaluation: roll, pitch, yaw [rad].
    double m_dHitchAngles[3] = {};
    // Kept with the project: the force-deflection curve of the vehicle, four
    // values stored behind the record's leading integer that nothing else
    // reads, and one colour per wheel (RGB, red in the low byte).
    CarStiffnessCurve m_StiffnessCurve;
    double m_dKeptValues[4] = {};
    uint32_t m_WheelColors[kMaxWheels] = {};

private:
    void FindSequence(double dt, double& dtUsed, uint16_t& code, uint16_t& phaseChange);
    void SteerAlongPath(double maxChange);
    void SteerRearAxles();
    void SteerTrailerAxles(const CCar& towing);
    // Axles from firstAxle on by their characteristic curves at x; s the side.
    void SteerAxlesByCurves(int firstAxle, double x, double s);
    // Marks a change of the run's direction since the last model call.
    void NoteSimDirection();

private:
    // The sections of a recorder file (program/project/diagrams/RecorderFile.cpp).
    void GetUdsLoc();
    void GetUdsDataDescr();
    void GetUdsData();
    void GetUdsRefLoc();
};

// Frees the recorder data of every vehicle slot.
void FreeAllUdsData();

// The vehicle table and the number of slots in use from 0.
extern CCar g_Cars[kCarTableSize];
extern int16_t g_nCars;

// The width the tyres of a wheel occupy: both twin tyres and their spacing.
double GetTyreWidth(const CarWheelData& wheel);

// InitWert on the slot of g_Cars with that index; 0.
int InitWertByIndex(const std::wstring& file, int index, int keepState, int defaultsOnly);
// Where new vehicles are placed: the centre of the main frame's active view;
// false (or no source) when there is none.
using ViewCentreSource = bool (*)(double& x, double& y);
void SetViewCentreSource(ViewCentreSource source);

// Exchanges vehicles i and j through slot 32, which is made fresh afterwards;
// every trailer link follows its vehicle. False for indices outside 0 to 31
// and for equal indices.
bool ExchangeCars(int i, int j);
// Moves the vehicles behind i down by one and removes the last; 1.
int DeleteCar(int i);

// The history sections of every vehicle in use, in table order; 0 for a null
// file. Reading stops at the first section cut short by the end of the file
// and reads on behind a damaged section, giving 0 in both cases.
int WriteAllDataSets(Zeichna::CBinOutputFile* file, int32_t version);
int ReadAllDataSets(Zeichna::CBinInputFile* file, int32_t version, int wheelSlots);

// The slot of a vehicle in the table, -1 for one outside it.
int CarTableIndex(const CCar* car);

// A vehicle index that may be followed: 0 <= index < g_nCars.
bool IsCarIndex(int index);
// The vehicle a trailer link of self names, or null when the index is not in
// use or names self.
CCar* LinkedCar(const CCar* self, int index);

// The towing and towed indices of every vehicle in use that would point
// outside the table, at the vehicle itself or close a cycle become -1.
void RepairTrailerLinks();

// Makes the start state of the train that vehicle belongs to consistent: the
// lead vehicle's user values into the model, then each trailer coupled on.
void UpdateCoupledTrain(int vehicle);
// Turns the drawbar of a turntable trailer (type 6) towards the hitch of the
// vehicle that tows it, without moving the trailer; a and b name the pair in
// either order. Nothing for -1, another trailer type, or a coupling point
// level with or abeam of the turntable point.
void AlignTrailer(int16_t a, int16_t b);
// Turns (x, y) of a velocity to angle [rad], the length of (x, y) kept; the
// second form turns the entered start velocity.
void SetVelocityAngle(Tensa::Vector3d& velocity, double angle);
void SetVelocityAngle(CarAxleData& startValues, double angle);
// Allows the coupling's status-line note again; each run shows it once.
void ResetCouplingNote();

// Saves and restores the simulation statuses of the vehicles in use.
class SimStatusBackup {
public:
    ~SimStatusBackup();
    void Save();
    void Restore();

private:
    std::vector<int32_t> m_Status;
};

// The ground-motion table: 10,000 rows of three doubles, one per millisecond; null for none.
extern double (*g_pGroundMotion)[3];
// How far the ground has moved along x at simulated time t: the row of that
// millisecond, clamped to the table; 0 without a table.
double GroundMotionShift(double t);
// Program-wide simulation values of the vehicle core.
extern int32_t g_nSimModel;
extern double g_dSimDirection;
extern int32_t g_bSimStopCriterion;
extern double g_dMaxSimTime;
extern int32_t g_bKeepForwardResults;
extern int32_t g_bKeepBackwardResults;
extern int32_t g_nMabaMode;
// The tape measure's largest displacement [m].
extern double g_dMabaMaxDisp;
// The working step width of runs [s].
extern double g_dCurTimeStep;
// Storage intervals per screen refresh; the coupling solve takes it as its step count.
extern int32_t g_nRefreshSteps;
// Where the synchronisation phase of vehicle 0 put the diagrams' time and way origin.
extern double g_dSyncTimeShift;
extern double g_dSyncOffset;
// PARAMETERS/FZMAXING: the wheel-load limit in multiples of the vehicle's weight.
extern double g_dFzMaxFactor;
