/*
 * Fills one edit record per vehicle and page from the vehicles and decides when the edits go back.
 * OnPageModified keeps the changed pages in a bit mask; clearing the last set bit runs
 * ApplyToVehicles, which runs the page stores first and only then places coupled trains and
 * refreshes derived values. The range assignments copy between records only, so the vehicles keep
 * their values until an apply.
 */
#include "program/model/vehicledata/VehicleSheetData.h"

#include "program/model/vehicle/Car3DModel.h"
#include "program/model/vehicle/CarList.h"

#include <algorithm>
#include <cmath>

namespace {

// The vehicle's dimensions give its 3D model's box.
ModelBoxFitter g_ModelBoxFitter = &C3DCarModel::SetBoxFromCar;

// Limits each walk along the coupling links, so links that form a ring cannot loop forever.
constexpr int kMaxWalk = 32;

// Values a damaged file may have left in a vehicle, beyond which placing
// its train would only spread infinities and NaNs over the start positions.
bool Sane(double x)
{
    return std::isfinite(x) && std::fabs(x) <= 1e9;
}

} // namespace

bool SaneGeometry(const CCar& car)
{
    const CarAxleData& ax = car.m_AxleData;
    // Tested first, because the count bounds the array reads below.
    if (ax.axles < 1 || ax.axles > kMaxAxles) return false;
    for (int i = 0; i < ax.axles; ++i)
        if (!Sane(ax.axleDist[i]) || !Sane(ax.track[i])) return false;
    for (double x : {ax.emptyMass, ax.cogPos, ax.cogHeight, ax.occFront, ax.occRear, ax.roofCargo, ax.trunkCargo,
                     ax.startPos.x, ax.startPos.y, ax.startPos.z, ax.startPhi.z, car.m_dLength, car.m_dWidth,
                     car.m_dHeight, car.m_dFrontOverhang, car.m_dDrawbarLength, car.m_dHitchOverhang})
        if (!Sane(x)) return false;
    return true;
}

namespace {

// Every vehicle of the train that vehicle belongs to can be placed.
bool SaneTrain(int vehicle)
{
    // Climb to the towing end first, then check downwards from there, so trailers behind the given
    // vehicle are covered too.
    const CCar* lead = &g_Cars[vehicle];
    for (int step = 0; step < kMaxWalk; ++step) {
        if (!SaneGeometry(*lead)) return false;
        const CCar* up = LinkedCar(lead, lead->m_nTowingVehicle);
        if (!up) break;
        lead = up;
    }
    const CCar* car = lead;
    for (int step = 0; car && step < kMaxWalk; ++step) {
        if (!SaneGeometry(*car)) return false;
        car = LinkedCar(car, car->m_nTowedTrailer);
    }
    return true;
}

} // namespace

ModelBoxFitter SetModelBoxFitter(ModelBoxFitter fitter)
{
    // Handing back the old fitter lets a caller restore it later; a null fitter turns the fitting
    // off.
    const ModelBoxFitter previous = g_ModelBoxFitter;
    g_ModelBoxFitter = fitter;
    return previous;
}

void FitModelBox(CCar& car)
{
    if (g_ModelBoxFitter) g_ModelBoxFitter(car);
}

bool IsSingleAxleTrailerType(int type)
{
    return type == 5 || type == 7 || type == 10;
}

bool IsTrailerType(int type)
{
    return IsSingleAxleTrailerType(type) || type == kTypeSteeredTrailer;
}

VehicleSheetData::VehicleSheetData() : VehicleSheetData(ListedCarCount()) {}

VehicleSheetData::VehicleSheetData(int count)
{
    Resize(std::clamp(count, 0, kMaxCars));
}

void VehicleSheetData::Resize(int count)
{
    m_nCount = count;
    const auto n = static_cast<size_t>(count);
    // Fresh default records replace the old ones, so pending-change marks are dropped as well.
    geometry.assign(n, {});
    suspension.assign(n, {});
    load.assign(n, {});
    brakeDist.assign(n, {});
    coupling.assign(n, {});
    shape.assign(n, {});
    impact.assign(n, {});
    stabCtrl.assign(n, {});
}

CCar* VehicleSheetData::Car(int v) const
{
    return IsVehicle(v) ? ListedCar(v) : nullptr;
}

bool VehicleSheetData::StartPos(int v) const
{
    const CCar* car = Car(v);
    return car && car->CarInStartPos();
}

void VehicleSheetData::LoadRecords()
{
    const int current = g_pCarList ? g_pCarList->GetCurrentIndex() : 0;
    // The fallback 0 also applies when there is no vehicle, so it does not prove that a record
    // exists.
    currentVehicle = IsVehicle(current) ? current : 0;
    LoadBrakeDist();
    LoadGeometry();
    LoadLoad();
    LoadSuspension();
    LoadCoupling();
    LoadShape();
    LoadImpact();
    LoadStabCtrl();
}

void VehicleSheetData::ApplyToVehicles()
{
    ++m_nApplied;
    StoreBrakeDist();
    StoreGeometry();
    StoreLoad();
    StoreSuspension();
    StoreCoupling();
    StoreShape();
    StoreImpact();
    StoreStabCtrl();
    // A separate loop after all stores, since placing a train reads several vehicles of it.
    for (int v = 0; v < m_nCount; ++v) {
        CCar* car = Car(v);
        if (!car) continue;
        // SaneTrain and UpdateCoupledTrain take an index into g_Cars, hence the test that this car
        // really is that entry.
        if (car->CarInStartPos() && !car->IsUdsCar() && car == &g_Cars[v] && SaneTrain(v)) UpdateCoupledTrain(v);
        // A distribution that is already valid is kept.
        if (car->m_AxleData.cogHeight > 0.0 && car->m_AxleData.axles > 1 && !car->m_BrakeDist.IsValid())
            car->InitBrakeForceDist();
        car->m_Rollover.CreateEllipsoids();
    }
    if (redrawAll) redrawAll();
}

bool VehicleSheetData::OnPageModified(int page, bool changed)
{
    // The mask has 32 bits; a larger shift would be undefined.
    if (page < 0 || page >= 32) return false;
    const uint32_t bit = 1u << page;
    if (changed) {
        m_nMask |= bit;
        return false;
    }
    // With pages 0 and 2 changed the mask is 5; clearing 0 leaves 4, clearing 2 gives 0 and
    // applies. A further clear stops here, so nothing is applied twice.
    if (m_nMask == 0) return false;
    m_nMask &= ~bit;
    if (m_nMask != 0) return false;
    ApplyToVehicles();
    return true;
}

void VehicleSheetData::AssignGeometryRange(int source, int first, int last)
{
    if (!IsVehicle(source)) return;
    // Taken by value, as the range may include the source itself.
    const GeometryRecord from = geometry[size_t(source)];
    for (int v = std::max(first, 0); v <= last && v < m_nCount; ++v) {
        GeometryRecord& to = geometry[size_t(v)];
        // The link to the trailer stays each vehicle's own; all else is copied, the mark included,
        // so copies of an unmarked source are not written back.
        const int32_t towed = to.towedTrailer;
        to = from;
        to.towedTrailer = towed;
    }
}

void VehicleSheetData::AssignCouplingRange(int source, int first, int last)
{
    if (!IsVehicle(source)) return;
    const CouplingRecord from = coupling[size_t(source)];
    for (int v = std::max(first, 0); v <= last && v < m_nCount; ++v) {
        CouplingRecord& to = coupling[size_t(v)];
        // Likewise, who tows this vehicle is not overwritten.
        const int32_t towing = to.towing;
        to = from;
        to.towing = towing;
    }
}

ControlRule FindRule(const ControlRules& rules, int id)
{
    for (const ControlRule& r : rules)
        if (r.id == id) return r;
    // An id without a rule gets both flags set.
    return {id, true, true};
}
