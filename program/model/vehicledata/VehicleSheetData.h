#pragma once
// The vehicle property sheet without its windows: the edit buffers of every
// page, loading them from the vehicles and writing the marked ones back, the
// modified-page mask of the apply cycle, the class and shape defaults, the
// trailer list and the multi-element range copy. The pages' windows only move
// values between these records and their controls.
#include "program/model/vehicledata/VehicleRecords.h"

#include <cstdint>
#include <functional>
#include <vector>

// Fits the 3D model box to the vehicle's dimensions. Nothing happens until
// the 3D view installs its fitter; tests install a recording one.
using ModelBoxFitter = void (*)(CCar& car);
// Returns the fitter installed before (null: none).
ModelBoxFitter SetModelBoxFitter(ModelBoxFitter fitter);
void FitModelBox(CCar& car);

constexpr double kGravity = 9.81;

// The vehicle's dimensions, masses and start are numbers of a sane size, so
// that its model can be brought up to date from them (a damaged file may
// have left NaN or 1e308 in any of them).
bool SaneGeometry(const CCar& car);

class VehicleSheetData {
public:
    // One record per vehicle of the list as it is now.
    VehicleSheetData();
    explicit VehicleSheetData(int count);

    int Count() const { return m_nCount; }
    // The vehicle behind a record; null for an index outside the buffers.
    CCar* Car(int v) const;
    bool IsVehicle(int v) const { return v >= 0 && v < m_nCount; }
    // The vehicle is in its start position (only such vehicles are written).
    bool StartPos(int v) const;

    std::vector<GeometryRecord> geometry;
    std::vector<SuspensionRecord> suspension;
    std::vector<LoadRecord> load;
    std::vector<BrakeDistRecord> brakeDist;
    std::vector<CouplingRecord> coupling;
    std::vector<ShapeRecord> shape;
    std::vector<ImpactRecord> impact;
    std::vector<StabCtrlRecord> stabCtrl;

    // The vehicle the pages show; it travels with the user from page to page.
    int currentVehicle = 0;

    // Every page's records from the vehicles, every mark cleared; the
    // current vehicle from the vehicle list.
    void LoadRecords();
    // Stores every page, re-couples the trains, fills in missing braking
    // distributions, rebuilds the rollover ellipsoids and redraws.
    void ApplyToVehicles();
    int ApplyCount() const { return m_nApplied; }
    // Redraws every view; given by the program's windows.
    std::function<void()> redrawAll;

    // The apply cycle's mask: a page reported a change (bit set) or that it
    // has none (bit cleared). True when this report emptied the mask and so
    // the vehicles were written.
    bool OnPageModified(int page, bool changed);
    uint32_t Mask() const { return m_nMask; }
    void ClearMask() { m_nMask = 0; }

    void LoadGeometry();
    void StoreGeometry();
    void LoadSuspension();
    void StoreSuspension();
    void LoadLoad();
    void StoreLoad();
    void LoadBrakeDist();
    void StoreBrakeDist();
    void LoadCoupling();
    void StoreCoupling();
    void LoadShape();
    void StoreShape();
    void LoadImpact();
    void StoreImpact();
    void LoadStabCtrl();
    void StoreStabCtrl();

    // The multi-element assignment: the source record over vehicles first to
    // last (list indices), mark included; each target keeps its own link
    // (towed trailer, towing vehicle), so no copy can close a loop.
    void AssignGeometryRange(int source, int first, int last);
    void AssignCouplingRange(int source, int first, int last);

    // Geometry: the three moments of inertia estimated from the record.
    void UpdateInertia(int v);
    // Wheelbase 1-2, plus half of wheelbase 2-3 with more than two axles.
    static double EffectiveWheelbase(const GeometryRecord& g);
    // Braking: the record from its geometry record; true (and marked) when
    // one of the three values changed.
    bool InitFromGeometry(int v);
    // Suspension: the defaults of class cls from the geometry records.
    void ApplyClass(int v, int cls);
    // Impact: weight of the geometry record [N].
    double GeometryWeight(int v) const;
    void ApplyChassisClass(int v, int cls);
    // A typed deflection gives the stiffness under the geometry weight, and a
    // typed stiffness the deflection; the class stays as it is.
    void DeflectionEntered(int v, double deflection);
    void StiffnessEntered(int v, double stiffness);
    // Body shape: the defaults of the record's type from the geometry
    // record's length and height; true (and marked) when anything changed.
    bool ApplyShapeDefaults(int v);

    // Coupling: the vehicles the trailer combo lists for v, in list order.
    std::vector<int> TrailerCandidates(int v) const;
    // v's trailer becomes trailer (-1 none); the old one is released.
    void ChooseTrailer(int v, int trailer);
    // The trailer-type radio (0 unsteered, 1 steered, 2 semitrailer, 3 load)
    // of a geometry type, and the type a radio gives.
    static int TrailerRadioOfType(int type);
    static int TypeOfTrailerRadio(int radio);

private:
    void Resize(int count);

    int m_nCount = 0;
    uint32_t m_nMask = 0;
    int m_nApplied = 0;
};

// The enable rules of a page: for each control whether it is shown and
// whether it is enabled.
struct ControlRule {
    int id;
    bool shown;
    bool enabled;
};
using ControlRules = std::vector<ControlRule>;

ControlRules GeometryRules(const VehicleSheetData& data, int v);
ControlRules CouplingRules(const VehicleSheetData& data, int v, int trailer);
ControlRules SuspensionRules(const VehicleSheetData& data, int v);
ControlRules LoadRules(const VehicleSheetData& data, int v);
ControlRules BrakeDistRules(const VehicleSheetData& data, int v);
ControlRules ShapeRules(const VehicleSheetData& data, int v);
ControlRules ImpactRules(const VehicleSheetData& data, int v);
ControlRules StabCtrlRules(const VehicleSheetData& data, int v);
// The rule of one control; shown and enabled when the list has none.
ControlRule FindRule(const ControlRules& rules, int id);
// The picture resource of the suspension page for a type.
int SuspensionPicture(int type);
