/*
 * Gives vehicles their starting values. InitRurov resets a vehicle broadly, including collision,
 * hitch, wind, engine and path data, while InitWert sets up a standard four-wheeled car,
 * optionally loads a vehicle file over it and begins a new history. Some defaults come from the
 * PARAMETERS section of the profile, and InitWert takes its position from a view centre callback
 * that has to be registered beforehand to have an effect. Both place vehicles 4.0 apart by index,
 * so that they do not start on top of each other.
 */
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "platform/tensa/Units.h"
#include "program/core/ProgramSettings.h"
#include "program/core/ProgramState.h"
#include "program/model/vehicle/VehicleTextFile.h"
#include "program/model/kinematics/KinematicsSettings.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Null until SetViewCentreSource is called; InitWert then places vehicles around the origin.
ViewCentreSource g_viewCentre = nullptr;

// The default covers only a missing key; a key that is present is parsed whatever its text.
double ProfileDouble(const wchar_t* key, double def)
{
    const fw::Profile& profile = fw::AppProfile();
    if (!profile.HasKey(L"PARAMETERS", key)) return def;
    return KZVLib::LeadingDouble(profile.GetString(L"PARAMETERS", key, L""));
}

// Fills a straight line: i = 3 gives (150000, 0.3). The last point is (450000, 0.9), as i ends at
// 9.
void FillTenPointTable(CCar& car)
{
    for (int i = 0; i < 10; ++i) {
        car.m_fTenPoints[i][0] = static_cast<float>(i / 10.0 * 500000.0);
        car.m_fTenPoints[i][1] = static_cast<float>(i / 10.0);
    }
    car.m_nTenPoints = 10;
    car.m_fTenPointsClosing = 0.0f;
}

CarTargetPos TargetAt(double x, double y, double z)
{
    CarTargetPos t;
    t.Pos = Tensa::Vector3d(x, y, z);
    return t;
}

} // namespace

void SetViewCentreSource(ViewCentreSource source)
{
    g_viewCentre = source;
}

void CCar::InitRurov(int index)
{
    // Clears the old history, its sequence lines and the clocks before the members below are
    // reset. While results are being kept it returns at once and the history stays.
    WriteDataSet(0, false);

    m_dRestitution = 0.1;
    m_dContFriction = 0.6;
    m_dPOIHeight = 0.45;
    m_dContPlaneAngle = 0.0;
    m_dContSlopeAngle = 0.0;
    m_bFixedContactPlane = m_bFixedRestitution = m_bFixedFriction = 0;
    m_bFixedContSlopeAngle = m_bFixedPOIHeight = 0;
    // 0.5 km/h converted to m/s, about 0.139.
    m_dStopSpeed = 0.5 / Tensa::kMsToKmh;
    // The sign is dropped before limiting: -0.2 gives 0.2, 0.01 gives 0.05 and 3 gives 0.5.
    m_dTravelLimit = std::clamp(std::fabs(ProfileDouble(L"SUSPENSIONTRAVEL", 0.1)), 0.05, 0.5);

    m_Rurov3 = CRurov3Data();
    SetDefaultValues();
    m_StiffnessCurve = CarStiffnessCurve();
    std::fill(std::begin(m_dKeptValues), std::end(m_dKeptValues), 0.0);
    std::fill(std::begin(m_WheelColors), std::end(m_WheelColors), 0u);

    m_RestTarget = TargetAt(4.0 * index, 0.0, 0.0);
    for (CarTargetPos& t : m_Targets) t = TargetAt(4.0 * index, 0.0, 0.0);

    m_Rollover.m_nCarIndex = index;
    m_ContactMesh.Reset(index);
    m_Occupant = CarMadymoParams();
    std::fill(std::begin(m_dAfterRollover), std::end(m_dAfterRollover), 0.0);
    std::fill(std::begin(m_dKeptPair), std::end(m_dKeptPair), 0.0);

    m_KinParams = CarKinParams();
    LoadKinematicsSettings(index);

    std::fill(std::begin(m_dSteerCurveA), std::end(m_dSteerCurveA), 0.0);
    std::fill(std::begin(m_dSteerCurveB), std::end(m_dSteerCurveB), 0.0);
    std::fill(std::begin(m_dSteerKnee), std::end(m_dSteerKnee), 0.0);
    m_bSteeredAxles = 0;

    // The allowed speed is kept in km/h in the profile.
    const double allowed = ProfileDouble(L"VALLOWED", 50.0);
    m_dPermissibleSpeed = allowed * Tensa::kKmhToMs;
    m_bCopyBaseValues = 1;
    // Written back in km/h, before the conversion, so a profile without the key holds the default
    // from now on.
    fw::AppProfile().WriteString(L"PARAMETERS", L"VALLOWED", fw::FromUtf8(KZVLib::FormatC("%lf", allowed)));
    FillTenPointTable(*this);

    m_dLastSteer = 0.0;
    InitSequences(1);
    ResetWindParams();
    InitUdsData();
    m_Engine.SetDefaults();
    m_Engine.CalcTorqueCurve();

    m_BrakeDist.SetZero();
    m_PostImpact = PostImpactState();
    m_ImpactWork = CarImpactWork();
    m_nValueAfterEngine = 1;
    m_DxfTime.Create();

    // -1 marks a vehicle coupled to no other; 0 would be a valid index.
    m_nTowedTrailer = -1;
    m_nTowingVehicle = -1;
    m_bDecoupled = 0;
    m_dHitchHeight = m_dHitchOverhang = 0.0;
    m_Sim.hitchForceTrailer = m_Sim.hitchForceTowing = Tensa::Vector3d(0, 0, 0);
    m_Sim.hitchScaleTrailer = m_Sim.hitchScaleTowing = 1000.0;

    m_strName = L" ";
    m_strText[0].clear();
    m_dRunValues[0] = m_dRunValues[1] = 0.0;
    m_nType = 99;

    InitSeqLines();
    g_nSimModel = 0;
    // An index outside the flag array is skipped rather than written past its end.
    if (index >= 0 && index < kMaxCars) g_bCarChanged[index] = 0;
    m_dWayOffset = m_dTimeOffset = 0.0;
    for (double& m : m_dDiaMirror) m = 1.0;
    m_dDiaOffset2 = m_dDiaOffset4 = 0.0;

    m_nSuspState = 2;
    // Without program settings the flag keeps its present value.
    if (const CProgramSettings* settings = GetProgramSettings()) m_bABS = settings->m_bABS;
    m_TrackParams.Reset();

    m_nIndex = static_cast<uint8_t>(index);
    m_dLocalWay = 0.0;
    m_SimStatus = Deactivated;
    m_Sim.value16 = 0;
    m_AxleData.startPos = Tensa::Vector3d(0, 0, 0);
    for (auto& table : m_Sim.tyreTables) std::fill(std::begin(table), std::end(table), -99999.0);
    for (auto& wheels : m_Sim.wheelTables)
        for (auto& table : wheels) std::fill(std::begin(table), std::end(table), 0.0);

    m_DynParams.SetPhi(0, 0, 0);
    m_DynParams.SetPos(0, 0, 0);
    m_DynParams.SetVel(0, 0, 0);
    m_DynParams.SetAcc(Tensa::Vector3d(0, 0, 0));
    m_DynParams.SetAVel(Tensa::Vector3d(0, 0, 0));
    m_DynParams.SetAAcc(Tensa::Vector3d(0, 0, 0));

    m_SimTables = CSimTableData();
    m_Path.Reset();
}

// A non-zero keepState preserves motion, load, friction and start values, while dimensions and
// axle data are reset in either case. A non-zero defaultsOnly skips the vehicle file and builds
// the shape from the defaults.
void CCar::InitWert(const std::wstring& file, int index, int keepState, int defaultsOnly)
{
    double cx = 0.0, cy = 0.0;
    // Both coordinates are zeroed again when the source reports failure, as it may already have
    // written one of them.
    if (!g_viewCentre || !g_viewCentre(cx, cy)) cx = cy = 0.0;
    const double h = KZVLib::LeadingDouble(fw::AppProfile().GetString(L"PARAMETERS", L"COGHEIGHT", L"0.0"));

    m_DxfTime.Create();
    SetDefaultValues();

    m_nWheels = 4;
    m_dLength = 4.0;
    m_dWidth = 1.8;
    m_dHeight = 1.4;
    m_dFrontOverhang = 0.5;
    m_dMass = 1000.0;
    m_nType = 0;
    m_strText[1].clear();
    m_strText[2].clear();

    // Index 2 with a view centre at x = 10 gives 18.
    const double x = 4.0 * index + cx;
    CarAxleData& ax = m_AxleData;
    if (keepState == 0) {
        m_dLoadMass = 0.0;
        m_dInitEnergy = m_dDissEnergy = m_dCurEnergy = 0.0;
        m_dLocalTime = 0.0;
        m_dRunValues[0] = m_dRunValues[1] = 0.0;
        m_bDirChanged = 2;
        m_bDataSetFlag = 0;
        m_nStepCount = 0;
        m_Sim.value16 = 2;
        m_Sim.wetK = 11.9;
        m_Sim.wetN = 2.24;
        m_DynParams.SetPhi(0, 0, 0);
        for (int w = 0; w < kMaxWheels; ++w) {
            m_Sim.mu[w] = g_dDefMue;
            m_Sim.steer[w] = 0.0;
            m_Sim.level[w] = 0.0;
            m_WheelState[w].travel = 0.0;
            // The friction table of each wheel gets the same default as its single value, so the
            // two agree at the start.
            std::fill(std::begin(m_Sim.wheelTables[2][w]), std::end(m_Sim.wheelTables[2][w]), g_dDefMue);
        }
        m_dMinSpeed = 0.0;
        m_dMaxSpeed = 500.0;
        ax.startPos.x = x;
        ax.startPos.y = cy;
        // The speed is practically zero, yet the vector still has a direction, along x, which a
        // zero vector would lack.
        ax.startVel = Tensa::Vector3d(std::cos(0.0) * 1e-20, std::sin(0.0) * 1e-20, 0.0);
        ax.startPhi = Tensa::Vector3d(0, 0, 0);
        ax.startAVel = Tensa::Vector3d(0, 0, 0);
        ax.absCycleTime = 0.1;
        ax.occFront = ax.occRear = ax.roofCargo = ax.trunkCargo = 0.0;
        ax.loadedCogHeight = h;
        ax.loadedCogPos = 0.0;
    }

    ax.cogHeight = h;
    ax.axles = 2;
    ax.emptyMass = 1000.0;
    std::fill(std::begin(ax.inertia), std::end(ax.inertia), 0.0);
    ax.axleDist[0] = 2.5;
    ax.axleDist[1] = ax.axleDist[2] = ax.axleDist[3] = 1.0;
    std::fill(ax.track, ax.track + 5, 1.7);
    ax.cogPos = 50.0;

    m_RestTarget = TargetAt(x, cy, h);
    for (CarTargetPos& t : m_Targets) t = TargetAt(x, cy, h);

    m_Engine.SetDefaults();

    // Loading comes after the defaults above, so whatever the file sets replaces them and the rest
    // remains.
    if (defaultsOnly == 0) {
        UpdateCarDaempfElast();
        LoadVehicleFile(file, index);
        InitBrakeForceDist();
    }
    if (keepState == 0) InitSequences(1);
    if (defaultsOnly != 0) InitVehicleShape_(false);
    FillTenPointTable(*this);

    // Set after the loading because the file may have changed the cog height.
    ax.startPos.z = ax.cogHeight;
    // The order matters: removing the records leaves the initial, current and cursor pointers as
    // they were, InitDataSets clears them, and the record written last then becomes the initial
    // one.
    RemoveAllDataSets();
    InitDataSets();
    WriteDataSet(0, false);
}

void CCar::AddNotify()
{
    m_Path.AddNotify();
}

void CCar::RemoveNotify()
{
    m_Path.RemoveNotify();
}

// An index outside the vehicle table is ignored; the result is 0 in either case, so it does not
// tell whether anything was set.
int InitWertByIndex(const std::wstring& file, int index, int keepState, int defaultsOnly)
{
    if (index < 0 || index >= kCarTableSize) return 0;
    g_Cars[index].InitWert(file, index, keepState, defaultsOnly);
    return 0;
}
