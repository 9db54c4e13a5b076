/*
 * Holds the vehicle table and manages the life of its records: construction, copying, release,
 * default values and quantities derived from axles and wheels. Assignment first frees what the
 * target has gathered, then copies the shared base part, while history, phases and names are not
 * carried over. Vehicles name their towing and towed partners by table index, with -1 for none, so
 * code that moves records must renumber those links. The remaining functions save and restore a
 * position or the simulation statuses.
 */
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"

#include "platform/fw/Profile.h"
#include "platform/tensa/Units.h"
#include "program/core/ProgramSettings.h"
#include "program/core/ProgramState.h"
#include "program/scene/NameKey.h"
#include "program/scene/ResourceGroup.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicledata/VehicleTable.h"
#include "zeichna/document/DxfDraw.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

CCar g_Cars[kCarTableSize];
int16_t g_nCars = 0;

double (*g_pGroundMotion)[3] = nullptr;
int32_t g_nSimModel = 0;
double g_dSimDirection = 1.0;
int32_t g_bSimStopCriterion = 0;
double g_dMaxSimTime = 0.0;
int32_t g_bKeepForwardResults = 0;
int32_t g_bKeepBackwardResults = 0;
int32_t g_nMabaMode = 0;
double g_dMabaMaxDisp = 0.25;
double g_dCurTimeStep = 0.0;
int32_t g_nRefreshSteps = 3;
double g_dSyncTimeShift = 0.0;
double g_dSyncOffset = 0.0;
double g_dFzMaxFactor = 20.0;

namespace {

// A towing chain is at most as long as the table.
constexpr int kMaxChain = kMaxCars;

} // namespace

// The store has to be declared before m_Sim, because members are initialised in declaration order
// and the reference binds to the object the store owns.
CarCopiedData::CarCopiedData() : m_pSimStore(std::make_unique<CarSimState>()), m_Sim(*m_pSimStore) {}

// The copy gets a store of its own filled with the source's values; binding to the source's store
// would make two vehicles share one state.
CarCopiedData::CarCopiedData(const CarCopiedData& src)
    : CarCopiedValues(src), m_pSimStore(std::make_unique<CarSimState>(src.m_Sim)), m_Sim(*m_pSimStore)
{}

// A reference cannot be rebound, so the state is assigned by value and each record keeps its own
// store.
CarCopiedData& CarCopiedData::operator=(const CarCopiedData& src)
{
    CarCopiedValues::operator=(src);
    m_Sim = src.m_Sim;
    return *this;
}

CarCopiedData::~CarCopiedData() = default;

CCar::CCar() : m_pDxfCar(std::make_unique<Zeichna::CDxfDraw>()), m_pDxfCar3D(std::make_unique<Zeichna::CDxfDraw>())
{
    // This array has no initialiser in the class, so without this line its flags would be
    // indeterminate.
    std::fill(std::begin(m_bShowTireMarks), std::end(m_bShowTireMarks), true);
    // The whole address: a name cut to 32 bits could let a temporary vehicle
    // release the resources of a live one.
    char name[32];
    // The format pads to at least eight hex digits: address 0x1a2b3c gives car001a2b3c. A 64-bit
    // address needs at most 20 characters with the terminator, which fits the buffer.
    std::snprintf(name, sizeof name, "car%08" PRIxPTR, reinterpret_cast<uintptr_t>(this));
    m_strObjectName = name;
    // Name and hash together form the key of the resource group, so they must change together.
    m_nObjectHash = dx::HashName(m_strObjectName);
    m_Rollover.SetOwner(this);
}

CCar::~CCar()
{
    // FreeAll still asks the manager for this vehicle's group, so the group is destroyed only
    // afterwards.
    FreeAll();
    if (dx::g_pResourceGroupManager)
        dx::g_pResourceGroupManager->DestroyGroup(dx::NameKey(m_strObjectName, m_nObjectHash));
}

// Empties what the record has gathered but leaves the object usable: both body drawings are
// cleared, not deleted. Dimensions, masses and names stay, whereas the ABS flag is reset, so a
// caller that needs it must set it afterwards.
void CCar::FreeAll()
{
    m_bABS = 0;
    // The vehicle table outlives any engine root: without one there is no group.
    if (dx::g_pResourceGroupManager)
        dx::g_pResourceGroupManager->GetGroup(dx::NameKey(m_strObjectName, m_nObjectHash))->Clear();
    for (auto& node : m_pNodes) node = nullptr;
    m_pDxfCar->ClearAll();
    m_pDxfCar3D->ClearAll();
    m_DxfTime.Release();
    m_AfterLock.clear();
    m_ContactOutline.Clear();
    m_WorldOutline.Clear();
    FreeAllDataSets();
    FreeAllSeqs();
}

CCar& CCar::operator=(const CCar& src)
{
    // Without this test a self-assignment would free the vehicle's own history and phases.
    if (this == &src) return *this;
    // Must come before the copy, because it clears m_bABS, which the copy then sets from the
    // source.
    FreeAll();
    // The trailer link indices are among the copied values, so afterwards both records name the
    // same partners.
    CarCopiedData::operator=(src);
    const CRolloverDetector& from = src.m_Rollover;
    m_Rollover.m_dRefDeflection = from.m_dRefDeflection;
    m_Rollover.m_dHysteresis = from.m_dHysteresis;
    m_Rollover.m_dFriction = from.m_dFriction;
    m_Rollover.m_bLoaded = from.m_bLoaded;
    // A set the body gives waits for the next CreateEllipsoids.
    if (from.m_bLoaded) {
        // Cleared first because AddEllipsoid appends; otherwise the target's former ellipsoids
        // would mix with the source's.
        m_Rollover.DeleteEllipsoids();
        for (size_t i = 0; i < from.GetCount(); ++i) m_Rollover.AddEllipsoid(from.GetAt(i));
    }
    return *this;
}

// Dimensions, masses, stored history and phases are not touched here; the load list and the track
// points are emptied.
void CCar::SetDefaultValues()
{
    m_bABS = GetProgramSettings()->m_bABS;
    m_Shape = VehShapeParams();
    m_dEspDeadBand = 0.1;
    m_dEspInterval = 0.05;
    m_dEspGain = 0.6;
    m_dEspLatAccPerMu = 4.0;
    m_bESP = 0;
    m_KinBackwards.Reset();
    m_dMinSpeed = 0.0;
    m_dMaxSpeed = 500.0;
    // Half a kilometre per hour expressed in m/s, about 0.139.
    m_dStopSpeed = 0.5 / Tensa::kMsToKmh;
    m_strName.clear();
    m_strFileName.clear();
    m_strText[0].clear();
    m_nValueAfterEngine = 1;
    m_nValueAfterSaved = 0;
    m_Rurov3 = CRurov3Data();
    m_RefObjects.clear();
    m_bAntiRoll = 0;
    UpdateRollStiffness();
    m_dInitSteer = 0.0;
    SetAllWheelsDefaultValues();
    m_AxleData.loads.clear();
    m_dLookAhead = 0.5;
    m_dMaxSteerAngle = 0.4363323;
    m_dSteeringRatio = 20.0;
    m_dMaxSteerRate = 0.6981317;
    std::fill(std::begin(m_nEndValues), std::end(m_nEndValues), 0);
    m_Path.RemoveAllTrackPoints();
    m_ContactOutline.Clear();
    m_WorldOutline.Clear();
    m_DeformedOutline.Clear();
    m_CrushProfile.Clear();
    std::fill(std::begin(m_nWheelInts), std::end(m_nWheelInts), 0);
    std::fill(std::begin(m_bShowTireMarks), std::end(m_bShowTireMarks), true);
    std::fill(std::begin(m_nValuesAfterTexts), std::end(m_nValuesAfterTexts), 0);
    m_TargetLabelColor = m_RestTargetLabelColor = 0;
    m_nRurov3Source = 0;
    m_bUserModelBox = 0;
    std::fill(std::begin(m_ModelBoxMax), std::end(m_ModelBoxMax), 0.0f);
    std::fill(std::begin(m_ModelBoxMin), std::end(m_ModelBoxMin), 0.0f);
    m_Rollover.m_bLoaded = 0;
    m_Rollover.DeleteEllipsoids();
}

void CCar::SetTyreDefaults(CarWheelData& wheel)
{
    wheel.fyMax = wheel.fxMax = 1.1;
    wheel.fySlip = wheel.fxSlip = 1.0;
    wheel.fy0p = wheel.fx0p = 15.0;
    wheel.syMax = wheel.sxMax = 0.21;
    wheel.sySlip = wheel.sxSlip = 0.5;
    // The wheel inertia can be set in the application profile, with 2.0 when there is no entry.
    // Text that does not begin with a number makes wcstod return 0.
    const std::wstring inertia = fw::AppProfile().GetString(L"TMEASY", L"IWHEEL", L"2.0");
    wheel.inertia = std::wcstod(inertia.c_str(), nullptr);
    wheel.stiffness = 10.0;
    wheel.damping = 10.0;
    wheel.maxSlipAngle = 10.0;
    wheel.tireWidth = 0.185;
    wheel.twinTires = 0;
    wheel.twinSpacing = 0.3;
}

void CCar::SetAllWheelsDefaultValues()
{
    m_nTyreModel = 0;
    m_nTyreValue = 1;
    for (CarWheelData& wheel : m_WheelData) SetTyreDefaults(wheel);
    std::fill(std::begin(m_dTireRadius), std::end(m_dTireRadius), 0.31);
}

void CCar::MakeBoxName(int listPosition)
{
    wchar_t number[16];
    // The number is left-aligned in two places plus a space, so names line up: for van.dat,
    // position 0 gives "1  van" and position 11 gives "12 van".
    std::swprintf(number, 16, L"%-2d ", listPosition + 1);
    // The name is cut at its first dot; without a dot, find returns npos and substr takes all of
    // it.
    m_strBoxName = number + m_strFileName.substr(0, m_strFileName.find(L'.'));
    if (m_strName.size() < 2) m_strName = m_strBoxName;
}

bool CCar::GetShowTireMarks(int wheel) const
{
    return wheel >= 0 && wheel < kMaxWheels && m_bShowTireMarks[wheel];
}

void CCar::SetShowTireMarks(int wheel, bool show)
{
    if (wheel >= 0 && wheel < kMaxWheels) m_bShowTireMarks[wheel] = show;
}

void CCar::UpdateRollStiffness()
{
    // Wheels 2a and 2a + 1 belong to axle a, and the first of them stands for both: axle 1 takes
    // half the stiffness of wheel 2.
    for (int a = 0; a < kMaxAxles; ++a) m_dRollStiffness[a] = 0.5 * m_WheelData[2 * a].stiffness;
}

// Fills in only dimensions that are exactly 0, so entered values survive. Length comes first
// because height and overhang derive from it: two axles 2.5 m apart give a length of 4.25, a
// height of 1.275 and a front overhang of 0.935.
void CCar::UpDateCarSize()
{
    const int axles = m_AxleData.axles;
    if (m_dLength == 0.0) {
        if (axles == 1)
            m_dLength = 5.0;
        else if (axles == 2)
            m_dLength = 1.7 * m_AxleData.axleDist[0];
        else if (axles == 3)
            m_dLength = 1.7 * (m_AxleData.axleDist[0] + m_AxleData.axleDist[1]);
    }
    if (m_dWidth == 0.0) m_dWidth = 1.1 * m_AxleData.track[0];
    if (m_dHeight == 0.0) m_dHeight = 0.3 * m_dLength;
    if (m_dFrontOverhang == 0.0) m_dFrontOverhang = 0.22 * m_dLength;
}

void CCar::InitBrakeForceDist()
{
    const int axles = m_AxleData.axles;
    if (m_AxleData.cogHeight > 0.0 && axles > 1) {
        double l = m_AxleData.axleDist[0];
        // From three axles on, the rear support is taken midway between the second and third:
        // distances 3.0 and 1.4 give 3.7.
        if (axles > 2) l += 0.5 * m_AxleData.axleDist[1];
        m_BrakeDist.Init(m_AxleData.cogPos / 100.0 * l, m_AxleData.cogHeight, l);
    } else {
        m_BrakeDist.SetZero();
    }
}

int CCar::WheelCount() const
{
    // The stored count is a byte and can exceed the 40 entries of the wheel arrays, so loops
    // should use this limited value.
    return std::min<int>(m_nWheels, kMaxWheels);
}

int CCar::IsTrailer() const
{
    return (m_nType == 5 || m_nType == 6 || m_nType == 7 || m_nType == 10) ? 1 : 0;
}

// A vehicle also counts when one that tows it, directly or further up the chain, has type 9. With
// slot 2 towed by 1 and 1 by 0, type 9 in slot 0 gives 1 for slot 2.
int CCar::IsTramWay() const
{
    if (m_nType == 9) return 1;
    const CCar* car = this;
    // The step limit ends the walk even when the links above form a cycle that does not include
    // this vehicle.
    for (int step = 0; step < kMaxChain; ++step) {
        const int up = car->m_nTowingVehicle;
        if (!IsCarIndex(up) || &g_Cars[up] == car || &g_Cars[up] == this) return 0;
        car = &g_Cars[up];
        if (car->m_nType == 9) return 1;
    }
    return 0;
}

bool CCar::GetDrawWheels() const
{
    return !(m_nType == 2 || m_nType == 3 || m_nType == 8 || m_nType == 11);
}

double CCar::GetCOGPosition(int empty) const
{
    // A non-zero argument selects the empty vehicle: 45 % of a 2.6 m wheelbase gives 1.17 m.
    const double percent = empty ? m_AxleData.cogPos : m_AxleData.loadedCogPos;
    return percent * m_AxleData.axleDist[0] / 100.0;
}

void CCar::SetCOGPosition(double x)
{
    // Sets the empty vehicle's value only. The lower limit of 0.01 avoids a division by zero while
    // no wheelbase is entered.
    m_AxleData.cogPos = x / std::max(m_AxleData.axleDist[0], 0.01) * 100.0;
}

double CCar::GetAxleLoad(int axle) const
{
    if (axle < 0 || axle >= kMaxAxles) return 0.0;
    return m_WheelState[2 * axle].fz + m_WheelState[2 * axle + 1].fz;
}

int CCar::CarInStartPos() const
{
    if (g_bKeepForwardResults || g_bKeepBackwardResults) return 0;
    // Without any history both pointers are null, which also counts as the start position.
    return m_pCurrentSet == m_pInitialSet ? 1 : 0;
}

double CCar::CalcSteeringWheelAngle(double left, double right) const
{
    // The sign of the left angle picks the wheel. At ratio 20, left -0.10 and right -0.08 give
    // -2.0, while left 0.08 and right 0.10 give 2.0.
    return (left < 0 ? left : right) * m_dSteeringRatio;
}

bool CCar::CanSimFw() const
{
    // At exactly the start time both this and CanSimBk hold, so a run may begin in either
    // direction.
    return m_pInitialSet && !(m_dLocalTime < m_pInitialSet->time);
}

bool CCar::CanSimBk() const
{
    return m_pInitialSet && !(m_pInitialSet->time < m_dLocalTime);
}

int CCar::IsUdsCar() const
{
    return m_bUdsCar;
}

void CCar::SetUdsCar(int uds)
{
    m_bUdsCar = uds;
}

void CCar::InitUdsData()
{
    m_bUdsCar = 0;
    m_dUdsAlOffset = m_dUdsAqOffset = 0.0;
    m_dUdsSpeedFactor = 0.0;
    m_dUdsStartTime = 0.0;
    std::fill(std::begin(m_nUdsChannel), std::end(m_nUdsChannel), int16_t(-1));
    m_dUdsPosX = m_dUdsPosY = m_dUdsPosZ = 0.0;
}

void CCar::FreeUdsData()
{
    m_UdsSamples.Free();
}

void FreeAllUdsData()
{
    for (CCar& car : g_Cars) car.FreeUdsData();
}

double CCar::GetDxStatic(int wheel) const
{
    if (wheel < 0 || wheel >= kMaxWheels) return 0.0;
    const double c = m_WheelData[wheel].stiffness;
    // A stiffness near zero or NaN gives no deflection instead of a meaningless quotient.
    // Otherwise 4000 N on 80000 N/m gives 0.05 m.
    if (!(std::fabs(c) > 0.001)) return 0.0;
    // A negative or huge quotient (a bad load or spring) must not sink or lift the wheel by metres.
    return std::clamp(m_dStaticLoad[wheel] / c, 0.0, 0.5);
}

void CCar::SaveCurrPos(int slot)
{
    SavedPos& saved = m_SavedPos[slot ? 1 : 0];
    saved.time = m_dLocalTime;
    saved.set = m_pCurrentSet;
}

void CCar::RestoreCurrPos(int slot)
{
    const SavedPos& saved = m_SavedPos[slot ? 1 : 0];
    // A run or an edit may have freed the set since it was saved; a reset
    // writes the start set anew, so the set stored at the saved time stands in.
    const CDataSet* found = nullptr;
    // The saved pointer may refer to freed memory, so it is only compared with the live sets and
    // never followed.
    for (const CDataSet* set = m_pFirstSet; set && !found; set = set->next)
        if (set == saved.set) found = set;
    for (const CDataSet* set = m_pFirstSet; set && !found; set = set->next)
        if (std::fabs(set->time - saved.time) < 1e-9) found = set;
    if (!found) return;
    ReadDataSet(*found);
    ModelToUser();
}

// Comparing addresses one by one also works for a vehicle outside the table. The exchange slot is
// included and gives 32.
int CarTableIndex(const CCar* car)
{
    for (int i = 0; i < kCarTableSize; ++i)
        if (&g_Cars[i] == car) return i;
    return -1;
}

bool IsCarIndex(int index)
{
    // The second upper limit keeps the exchange slot from being followed, whatever g_nCars says.
    return index >= 0 && index < g_nCars && index < kMaxCars;
}

CCar* LinkedCar(const CCar* self, int index)
{
    if (!IsCarIndex(index) || &g_Cars[index] == self) return nullptr;
    return &g_Cars[index];
}

bool ExchangeCars(int i, int j)
{
    if (i < 0 || j < 0 || i > kMaxCars - 1 || j > kMaxCars - 1 || i == j) return false;
    // Slot 32 keeps the first vehicle while the second overwrites it. CopyCar also copies trailer
    // links, which still hold the old numbers until the loop below.
    CCar::CopyCar(i, kExchangeSlot);
    CCar::CopyCar(j, i);
    CCar::CopyCar(kExchangeSlot, j);
    CCar& buffer = g_Cars[kExchangeSlot];
    // Destroying and rebuilding in place releases the copy's data and leaves a blank record at the
    // same address, hence with the same resource name.
    buffer.~CCar();
    new (&buffer) CCar();
    // The two vehicles' own links are renumbered too, so that a pair towing
    // each other stays a pair rather than pointing at itself.
    const int count = std::min<int>(g_nCars, kMaxCars);
    for (int k = 0; k < count; ++k) {
        for (int32_t* link : {&g_Cars[k].m_nTowingVehicle, &g_Cars[k].m_nTowedTrailer}) {
            if (*link == i)
                *link = j;
            else if (*link == j)
                *link = i;
        }
    }
    VehicleReferencesExchanged(i, j);
    if (g_pCarList) g_pCarList->NotifySwap(i, j);
    return true;
}

// The first pass leaves only -1 or a usable index in each link, which the second relies on to
// index the table unchecked. Towing and towed links are followed separately and are not compared
// with each other.
void RepairTrailerLinks()
{
    const int count = std::min<int>(g_nCars, kMaxCars);
    for (int i = 0; i < count; ++i) {
        CCar& car = g_Cars[i];
        if (car.m_nTowingVehicle != -1 && (!IsCarIndex(car.m_nTowingVehicle) || car.m_nTowingVehicle == i))
            car.m_nTowingVehicle = -1;
        if (car.m_nTowedTrailer != -1 && (!IsCarIndex(car.m_nTowedTrailer) || car.m_nTowedTrailer == i))
            car.m_nTowedTrailer = -1;
    }
    // A chain that comes back to where it started is cut at its start.
    for (int i = 0; i < count; ++i) {
        int at = i;
        for (int step = 0; step < kMaxChain; ++step) {
            at = g_Cars[at].m_nTowingVehicle;
            if (at < 0) break;
            // For the cycle 0 to 1 to 2 to 0, vehicle 0 meets itself at the third step and loses
            // its link; vehicles 1 and 2 then reach an end. A cycle that vehicle i merely leads
            // into is cut when one of its members is the start.
            if (at == i) {
                g_Cars[i].m_nTowingVehicle = -1;
                break;
            }
        }
        at = i;
        for (int step = 0; step < kMaxChain; ++step) {
            at = g_Cars[at].m_nTowedTrailer;
            if (at < 0) break;
            if (at == i) {
                g_Cars[i].m_nTowedTrailer = -1;
                break;
            }
        }
    }
}

SimStatusBackup::~SimStatusBackup()
{
    // Does nothing after an explicit Restore, which leaves the saved list empty.
    Restore();
}

void SimStatusBackup::Save()
{
    const int count = ListedCarCount();
    m_Status.resize(count);
    for (int i = 0; i < count; ++i) m_Status[i] = ListedCar(i)->GetSimStatus();
}

void SimStatusBackup::Restore()
{
    // Statuses return by list position, so the order must not change in between. Vehicles added
    // since Save keep their current status, and entries beyond the present count are dropped.
    const int count = std::min<int>(ListedCarCount(), static_cast<int>(m_Status.size()));
    for (int i = 0; i < count; ++i) ListedCar(i)->SetSimStatus(static_cast<CCar::SimStatus>(m_Status[i]));
    m_Status.clear();
}
