/*
 * Connects the records of one VehicleSheetData with the dialog controls of each page. A
 * constructor sets ranges, formats and display factors once; Pre copies a record into the m_value
 * members, the control exchange runs over the list from Controls, and Post copies the members
 * back. Post writes its bound fields whether or not they were edited, so Pre must have loaded the
 * same vehicle before, or another vehicle's values would land in the record. When the index is no
 * vehicle, Pre and Post leave the records alone. The pages share the data object by reference,
 * which must outlive them, and the coupling page also changes the geometry record's type.
 */
#include "program/model/vehicledata/PageBindings.h"

#include "program/core/AppHelpers.h"
#include "program/core/ValueRanges.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <numbers>

namespace {

using Tavlin::DDXDouble;
using Tavlin::DDXEdit;

constexpr double kPi = std::numbers::pi;
using Tensa::kRadToDeg;
constexpr uint32_t kMinDisplay = DDXEdit::MinInDisplayUnits;
constexpr uint32_t kBothDisplay = DDXEdit::MinInDisplayUnits | DDXEdit::MaxInDisplayUnits;

// Fixed format with decimals; width is the text's maximum length.
void Fixed(DDXDouble& d, double lo, double hi, double factor, int decimals, int width, uint32_t style = 0)
{
    d.SetRange(lo, hi);
    d.SetConvFactor(factor);
    d.SetFFormat(decimals, width);
    // Sets the whole style word, so a caller passes every flag the edit needs in one value.
    d.SetStyle(style);
}

// Counterpart of Fixed for values that span many magnitudes: it takes a number of digits instead
// of decimals and a text width.
void General(DDXDouble& d, double lo, double hi, double factor, int digits, uint32_t style = 0)
{
    d.SetRange(lo, hi);
    d.SetConvFactor(factor);
    d.SetGFormat(digits);
    d.SetStyle(style);
}

// The ranges shared with the automation accessors.
void Fixed(DDXDouble& d, const ValueRange& r, double factor, int decimals, int width, uint32_t style = 0)
{
    Fixed(d, r.lo, r.hi, factor, decimals, width, style);
}

void General(DDXDouble& d, const ValueRange& r, double factor, int digits, uint32_t style = 0)
{
    General(d, r.lo, r.hi, factor, digits, style);
}

namespace vr = value_ranges;

// The vector's range constructor converts each derived pointer to DDXControl*. The result owns
// nothing; the controls stay members of the page's bindings.
template <class T>
std::vector<DDXControl*> List(std::initializer_list<T*> controls)
{
    return std::vector<DDXControl*>(controls.begin(), controls.end());
}

// The position of an id in the list becomes the index used by Pre and Post, so the order of ids
// matters. Each edit lives on the heap, so the raw pointers given out by Controls stay valid even
// if the vector is moved.
std::vector<std::unique_ptr<DDXDouble>> MakeEdits(std::initializer_list<int> ids)
{
    std::vector<std::unique_ptr<DDXDouble>> edits;
    for (int id : ids) edits.push_back(std::make_unique<DDXDouble>(id, DDXControl::Manual));
    return edits;
}

} // namespace

// ---- geometry

GeometryBindings::GeometryBindings(VehicleSheetData& d) : data(d)
{
    for (DDXDouble* e : {&length, &width, &height, &overhang, &track1, &track2, &track3, &track4, &track5, &wheelbase1,
                         &wheelbase2, &wheelbase3, &wheelbase4})
        Fixed(*e, vr::kBodyDimension, g_m2In, 3, 8, kMinDisplay);
    Fixed(mass, vr::kEmptyMass, g_kg2Lb, 1, 8, kMinDisplay);
    // Signed, unlike the body dimensions: the distance may lie on either side of its reference
    // point, up to 100 in the record's unit.
    Fixed(cogDistance, -100.0, 100.0, g_m2In, 3, 8);
    Fixed(cogHeight, vr::kCogHeight, g_m2In, 3, 8);
    // The torque factor also fits moments of inertia: kg m2 is N m s2, and the seconds are the
    // same in both unit systems.
    for (DDXDouble* e : {&inertiaRoll, &inertiaPitch, &inertiaYaw})
        Fixed(*e, vr::kInertia, g_Nm2Ftlb, 1, 8, kMinDisplay);
    General(absTime, vr::kAbsCycleTime, 1.0, 5, DDXEdit::Clamp);
    General(steeringRatio, 0.0, 1000.0, 1.0, 5);
    // Only the starting range; Pre lowers the minimum to 1 for single-axle trailer types and
    // raises it to 2 again for the others.
    axles.SetRange(2, kMaxAxles);
    // Agrees with the cut to 40 characters in Pre and Post; change all three together.
    name.SetMaxLength(40);
}

// Lets Pre and Post loop over the separately declared edits. The index is 0-based and must be
// 0..4, as it is not checked.
DDXDouble* GeometryBindings::Tracks(int i)
{
    DDXDouble* all[5] = {&track1, &track2, &track3, &track4, &track5};
    return all[i];
}

// One fewer than the tracks, since five axles have four gaps between them; valid indices are 0..3.
DDXDouble* GeometryBindings::Wheelbases(int i)
{
    DDXDouble* all[4] = {&wheelbase1, &wheelbase2, &wheelbase3, &wheelbase4};
    return all[i];
}

void GeometryBindings::Pre(int v)
{
    if (!data.IsVehicle(v)) return;
    const GeometryRecord& g = data.geometry[size_t(v)];
    type.m_value = g.type;
    axles.m_value = g.axles;
    // Follows the type in the record, not the one currently in the type control, so after a type
    // change it takes a Post and another Pre to adjust the minimum.
    axles.SetMinimum(IsSingleAxleTrailerType(g.type) ? 1 : 2);
    abs.m_value = g.abs;
    name.m_value = g.name.substr(0, 40);
    driver.m_value = g.driver;
    for (int i = 0; i < 4; ++i) Wheelbases(i)->m_value = g.wheelbase[i];
    for (int i = 0; i < 5; ++i) Tracks(i)->m_value = g.track[i];
    width.m_value = g.width;
    height.m_value = g.height;
    length.m_value = g.length;
    mass.m_value = g.mass;
    absTime.m_value = g.absTime;
    // An occupant stands on the ground; its height is shown, and kept, as 0.
    cogHeight.m_value = g.type == kTypeOccupant ? 0.0 : g.cogHeight;
    cogDistance.m_value = g.cogDistance;
    inertiaRoll.m_value = g.inertia[0];
    inertiaPitch.m_value = g.inertia[1];
    inertiaYaw.m_value = g.inertia[2];
    overhang.m_value = g.frontOverhang;
    steeringRatio.m_value = g.steeringRatio;
}

// Copies all four wheelbases and five tracks whatever the axle count, so values of axles not in
// use are kept as well.
void GeometryBindings::Post(int v)
{
    if (!data.IsVehicle(v)) return;
    GeometryRecord& g = data.geometry[size_t(v)];
    g.type = type.m_value;
    g.axles = axles.m_value;
    g.abs = abs.m_value;
    g.name = name.m_value.substr(0, 40);
    g.driver = driver.m_value;
    for (int i = 0; i < 4; ++i) g.wheelbase[i] = Wheelbases(i)->m_value;
    for (int i = 0; i < 5; ++i) g.track[i] = Tracks(i)->m_value;
    g.width = width.m_value;
    g.height = height.m_value;
    g.length = length.m_value;
    g.mass = mass.m_value;
    g.absTime = absTime.m_value;
    // For an occupant this stores the 0 that Pre put in place of the record's height, unless the
    // exchange changed it.
    g.cogHeight = cogHeight.m_value;
    g.cogDistance = cogDistance.m_value;
    g.inertia[0] = inertiaRoll.m_value;
    g.inertia[1] = inertiaPitch.m_value;
    g.inertia[2] = inertiaYaw.m_value;
    g.frontOverhang = overhang.m_value;
    g.steeringRatio = steeringRatio.m_value;
}

// The pointers refer to members of this object, so it must stay at its address as long as a window
// uses the list.
std::vector<DDXControl*> GeometryBindings::Controls()
{
    std::vector<DDXControl*> list = {&type, &axles, &name, &driver};
    for (DDXDouble* e :
         {&length, &width, &height, &overhang, &track1, &track2, &track3, &track4, &track5, &wheelbase1, &wheelbase2,
          &wheelbase3, &wheelbase4, &mass, &cogDistance, &cogHeight, &inertiaRoll, &inertiaPitch, &inertiaYaw})
        list.push_back(e);
    list.push_back(&abs);
    list.push_back(&absTime);
    list.push_back(&steeringRatio);
    return list;
}

// ---- coupling

CouplingBindings::CouplingBindings(VehicleSheetData& d) : data(d)
{
    General(maxForce, 0.0, 1e10, g_N2Lbf, 9);
    for (DDXDouble* e : {&drawbar, &hitchOverhang, &hitchHeight, &lateralTowing, &lateralTrailer})
        Fixed(*e, -100.0, 100.0, g_m2Ft, 3, 8);
    // Kept in radians and shown in degrees, so the range of -pi to pi appears as -180 to 180.
    Fixed(phi0, -kPi, kPi, kRadToDeg, 2, 8, DDXEdit::Periodic);
    Fixed(phiMin, -kPi, kPi, kRadToDeg, 2, 8, DDXEdit::Periodic);
    // Stiffness is a torque per radian but is shown per degree, hence pi / 180 beside the length
    // and force factors. With both of those at 1, 5730 per radian shows as about 100 per degree.
    // Friction is a plain torque and needs no angle part.
    General(stiffness, 0.0, 1e7, g_m2Ft * kPi / 180.0 * g_N2Lbf, 8, kBothDisplay);
    General(friction, 0.0, 1e7, g_m2Ft * g_N2Lbf, 8, kBothDisplay);
}

// The one list behind both ShowBlank and Controls: an edit added here is blanked and registered
// together. The trailer type is a radio group and has no Blank style, so Controls adds it
// separately.
std::vector<DDXEdit*> CouplingBindings::Edits()
{
    return {&maxForce,       &drawbar, &hitchOverhang, &hitchHeight, &lateralTowing,
            &lateralTrailer, &phi0,    &phiMin,        &stiffness,   &friction};
}

void CouplingBindings::ShowBlank(bool blank)
{
    for (DDXEdit* e : Edits()) {
        const uint32_t style = e->GetStyle();
        // Changes the Blank bit alone, so the Periodic flag of the angles and the display-unit
        // flags of stiffness and friction survive any number of switches.
        e->SetStyle(blank ? style | DDXEdit::Blank : style & ~uint32_t(DDXEdit::Blank));
    }
}

void CouplingBindings::Pre()
{
    // Has to come before the early return; otherwise the edits would go on showing the previous
    // trailer's numbers once none is chosen.
    ShowBlank(!data.IsVehicle(trailer));
    if (!data.IsVehicle(trailer)) return;
    const CouplingRecord& r = data.coupling[size_t(trailer)];
    drawbar.m_value = r.drawbar;
    hitchOverhang.m_value = r.hitchOverhang;
    hitchHeight.m_value = r.hitchHeight;
    maxForce.m_value = r.maxForce;
    lateralTowing.m_value = r.lateralTowing;
    lateralTrailer.m_value = r.lateralTrailer;
    // The type is not part of the coupling record; it is read from the trailer's geometry record,
    // and Post writes it back there.
    trailerType.m_value = VehicleSheetData::TrailerRadioOfType(data.geometry[size_t(trailer)].type);
    // Only the set of the chosen kind is shown. Before kind or trailer changes, Post has to store
    // the edits under the old choice, and Pre then loads the new one; changing kind in between
    // would write one set's values over another. The clamp keeps the index within 0..2.
    const auto& set = r.stiffness[std::clamp(kind, 0, 2)];
    phi0.m_value = set.neutral;
    phiMin.m_value = set.freePlay;
    stiffness.m_value = set.stiffness;
    friction.m_value = set.friction;
}

void CouplingBindings::Post()
{
    // Reset before the early return, so a Post without a trailer does not report the change of an
    // earlier one.
    typeChanged = false;
    if (!data.IsVehicle(trailer)) return;
    CouplingRecord& r = data.coupling[size_t(trailer)];
    r.drawbar = drawbar.m_value;
    r.hitchOverhang = hitchOverhang.m_value;
    r.hitchHeight = hitchHeight.m_value;
    r.maxForce = maxForce.m_value;
    r.lateralTowing = lateralTowing.m_value;
    r.lateralTrailer = lateralTrailer.m_value;
    auto& set = r.stiffness[std::clamp(kind, 0, 2)];
    set.neutral = phi0.m_value;
    set.freePlay = phiMin.m_value;
    set.stiffness = stiffness.m_value;
    set.friction = friction.m_value;
    GeometryRecord& g = data.geometry[size_t(trailer)];
    const int type = VehicleSheetData::TypeOfTrailerRadio(trailerType.m_value);
    // Compared first, so an unchanged type leaves the geometry record's mark alone and typeChanged
    // false. The geometry bindings still hold the old type after a change and need a Pre before
    // their next Post, which would otherwise put it back.
    if (type != g.type) {
        g.type = type;
        g.mark = 1;
        typeChanged = true;
    }
}

std::vector<DDXControl*> CouplingBindings::Controls()
{
    std::vector<DDXControl*> list = {&trailerType};
    for (DDXEdit* e : Edits()) list.push_back(e);
    return list;
}

// ---- suspension

SuspensionBindings::SuspensionBindings(VehicleSheetData& d)
    : data(d), springLeft(MakeEdits({408, 409, 410, 414, 416})), springRight(MakeEdits({423, 424, 425, 429, 431})),
      dampLeft(MakeEdits({411, 412, 413, 415, 417})), dampRight(MakeEdits({426, 427, 428, 430, 432})),
      roll(MakeEdits({433, 434, 435, 436, 437}))
{
    // Roll stiffness shares range, factor and format with the springs; the dampers differ in range
    // and factor.
    for (auto* list : {&springLeft, &springRight, &roll})
        for (auto& e : *list) Fixed(*e, vr::kSpringStiffness, g_Npm2Lbpin, 1, 9, kBothDisplay);
    // A damping rate in N s/m has the dimension kg/s, so the mass factor to slugs gives lbf s/ft.
    for (auto* list : {&dampLeft, &dampRight})
        for (auto& e : *list) Fixed(*e, vr::kDamping, g_kg2Slug, 1, 9, kBothDisplay);
    Fixed(travel, 0.05, 0.5, g_m2In, 3, 8);
}

void SuspensionBindings::Pre(int v)
{
    if (!data.IsVehicle(v)) return;
    const SuspensionRecord& r = data.suspension[size_t(v)];
    cls.m_value = r.cls;
    travel.m_value = r.travel;
    // Index 0 is axle 1. All five axles are copied, whatever the vehicle's axle count; the bound
    // has to match the five ids given to each MakeEdits call.
    for (size_t a = 0; a < 5; ++a) {
        springLeft[a]->m_value = r.springLeft[a];
        springRight[a]->m_value = r.springRight[a];
        dampLeft[a]->m_value = r.dampLeft[a];
        dampRight[a]->m_value = r.dampRight[a];
        roll[a]->m_value = r.roll[a];
    }
    stabiliser.m_value = r.stabiliser;
}

// Mirrors Pre field by field: a field added to one but not the other would be shown without being
// stored, or stored without having been loaded.
void SuspensionBindings::Post(int v)
{
    if (!data.IsVehicle(v)) return;
    SuspensionRecord& r = data.suspension[size_t(v)];
    r.cls = cls.m_value;
    r.travel = travel.m_value;
    for (size_t a = 0; a < 5; ++a) {
        r.springLeft[a] = springLeft[a]->m_value;
        r.springRight[a] = springRight[a]->m_value;
        r.dampLeft[a] = dampLeft[a]->m_value;
        r.dampRight[a] = dampRight[a]->m_value;
        r.roll[a] = roll[a]->m_value;
    }
    r.stabiliser = stabiliser.m_value;
}

std::vector<DDXControl*> SuspensionBindings::Controls()
{
    std::vector<DDXControl*> list = {&cls};
    // Runs axle by axle rather than list by list: both springs, both dampers and the roll
    // stiffness of axle 1, then those of axle 2. With the class, the stabiliser and the travel
    // that makes 28 controls.
    for (size_t a = 0; a < 5; ++a)
        for (auto* l : {&springLeft, &springRight, &dampLeft, &dampRight, &roll}) list.push_back((*l)[a].get());
    list.push_back(&stabiliser);
    list.push_back(&travel);
    return list;
}

// ---- load

LoadBindings::LoadBindings(VehicleSheetData& d) : data(d)
{
    // The range applies to each of the four masses on its own; their sum is not limited here.
    for (DDXDouble* e : {&front, &rear, &roof, &boot}) Fixed(*e, vr::kLoadMass, g_kg2Lb, 1, 9);
}

void LoadBindings::Pre(int v)
{
    if (!data.IsVehicle(v)) return;
    const LoadRecord& r = data.load[size_t(v)];
    front.m_value = r.front;
    rear.m_value = r.rear;
    roof.m_value = r.roof;
    boot.m_value = r.boot;
}

// The four masses go back in the record's own unit; the pound factor concerns the display only.
void LoadBindings::Post(int v)
{
    if (!data.IsVehicle(v)) return;
    LoadRecord& r = data.load[size_t(v)];
    r.front = front.m_value;
    r.rear = rear.m_value;
    r.roof = roof.m_value;
    r.boot = boot.m_value;
}

std::vector<DDXControl*> LoadBindings::Controls()
{
    return List<DDXDouble>({&front, &rear, &roof, &boot});
}

// ---- braking distribution

BrakeDistBindings::BrakeDistBindings(VehicleSheetData& d) : data(d)
{
    Fixed(phi, -5.0, 5.0, 1.0, 3, 15);
    Fixed(z1, 0.0, 1.0, 1.0, 3, 15);
    Fixed(m, -5.0, 5.0, 1.0, 3, 15);
    // One step of the up-down control is 0.001.
    for (Tavlin::DDXDoubleSpin* s : {&phi, &z1, &m}) s->SetScale(1000.0);
}

// Gives write access to the record itself, past the bindings. After a change through the pointer,
// Pre has to run before the next Post, or Post would restore the old value. An edit and its
// up-down control lead to the same field: 1802 and 1803 both return z1.
double* BrakeDistBindings::Field(int v, int id)
{
    if (!data.IsVehicle(v)) return nullptr;
    BrakeDistRecord& r = data.brakeDist[size_t(v)];
    switch (id) {
    case 1800:
    case 1801: return &r.phi;
    case 1802:
    case 1803: return &r.z1;
    case 1804:
    case 1805: return &r.m;
    default: return nullptr;
    }
}

void BrakeDistBindings::Pre(int v)
{
    if (!data.IsVehicle(v)) return;
    const BrakeDistRecord& r = data.brakeDist[size_t(v)];
    phi.m_value = r.phi;
    z1.m_value = r.z1;
    m.m_value = r.m;
}

void BrakeDistBindings::Post(int v)
{
    if (!data.IsVehicle(v)) return;
    BrakeDistRecord& r = data.brakeDist[size_t(v)];
    r.phi = phi.m_value;
    r.z1 = z1.m_value;
    r.m = m.m_value;
}

std::vector<DDXControl*> BrakeDistBindings::Controls()
{
    return List<Tavlin::DDXDoubleSpin>({&phi, &z1, &m});
}

// ---- body shape

ShapeBindings::ShapeBindings(VehicleSheetData& d)
    : data(d), lengths(MakeEdits({1311, 1067, 1068, 1069, 1070, 1071, 1072})),
      heights(MakeEdits({1312, 1073, 1074, 1075, 1076, 1077, 1078, 1079}))
{
    // Lengths and heights share one range starting at 0, so negative values lie outside it.
    for (auto* list : {&lengths, &heights})
        for (auto& e : *list) Fixed(*e, 0.0, 100.0, g_m2In, 3, 8);
}

void ShapeBindings::Pre(int v)
{
    if (!data.IsVehicle(v)) return;
    const VehShapeParams& p = data.shape[size_t(v)].shape;
    type.m_value = p.type;
    // The bounds 7 and 8 equal the numbers of ids in the constructor's two lists; they must change
    // together here, in Post and in the record's arrays.
    for (size_t i = 0; i < 7; ++i) lengths[i]->m_value = p.dist[i];
    for (size_t i = 0; i < 8; ++i) heights[i]->m_value = p.height[i];
}

void ShapeBindings::Post(int v)
{
    if (!data.IsVehicle(v)) return;
    VehShapeParams& p = data.shape[size_t(v)].shape;
    p.type = type.m_value;
    for (size_t i = 0; i < 7; ++i) p.dist[i] = lengths[i]->m_value;
    for (size_t i = 0; i < 8; ++i) p.height[i] = heights[i]->m_value;
}

// The type comes first, then the lengths and the heights in index order.
std::vector<DDXControl*> ShapeBindings::Controls()
{
    std::vector<DDXControl*> list = {&type};
    for (auto& e : lengths) list.push_back(e.get());
    for (auto& e : heights) list.push_back(e.get());
    return list;
}

// ---- impact

ImpactBindings::ImpactBindings(VehicleSheetData& d) : data(d)
{
    Fixed(planeAngle, -kPi, kPi, kRadToDeg, 2, 8, DDXEdit::Periodic);
    General(inclination, vr::kPresetSlopeAngle, kRadToDeg, 6);
    General(kFactor, vr::kPresetRestitution, 1.0, 6);
    General(contactFriction, vr::kPresetFriction, 1.0, 6);
    General(poiHeight, vr::kPresetPoiHeight, g_m2Ft, 6);
    // This friction and restitution belong to the record's own fields, with ranges separate from
    // those of contactFriction and kFactor, which go into the values array.
    Fixed(friction, vr::kBodyFriction, 1.0, 2, 8);
    Fixed(restitution, vr::kBodyRestitution, 1.0, 3, 8);
    Fixed(deflection, 0.001, 1.0, g_m2In, 3, 8, kBothDisplay);
    Fixed(stiffness, 0.1, 1e20, g_Npm2Lbpin, 1, 8);
}

// The result indexes the fixed and values arrays of the record alike: id 1632 gives 3, the
// inclination. Any other id gives -1, which must be tested before it is used as an index.
int ImpactBindings::FlagIndex(int id) const
{
    for (int i = 0; i < 5; ++i)
        if (fixed[i].GetCtrlId() == id) return i;
    return -1;
}

void ImpactBindings::Pre(int v)
{
    if (!data.IsVehicle(v)) return;
    const ImpactRecord& r = data.impact[size_t(v)];
    // The order has to match fixed and the record's arrays, and it differs from the order in which
    // the edits are declared. The same table stands in Post and Controls; if one of them differed,
    // a value would be paired with another value's check box.
    DDXDouble* values[5] = {&planeAngle, &kFactor, &contactFriction, &inclination, &poiHeight};
    for (int i = 0; i < 5; ++i) {
        fixed[i].m_value = r.fixed[i];
        values[i]->m_value = r.values[i];
    }
    cls.m_value = r.cls;
    friction.m_value = r.friction;
    restitution.m_value = r.restitution;
    deflection.m_value = r.deflection;
    stiffness.m_value = r.stiffness;
}

void ImpactBindings::Post(int v)
{
    if (!data.IsVehicle(v)) return;
    ImpactRecord& r = data.impact[size_t(v)];
    DDXDouble* values[5] = {&planeAngle, &kFactor, &contactFriction, &inclination, &poiHeight};
    for (int i = 0; i < 5; ++i) {
        r.fixed[i] = fixed[i].m_value;
        // Stored whether or not its flag is set, so a value survives while its check box is off.
        r.values[i] = values[i]->m_value;
    }
    r.cls = cls.m_value;
    r.friction = friction.m_value;
    r.restitution = restitution.m_value;
    r.deflection = deflection.m_value;
    r.stiffness = stiffness.m_value;
}

std::vector<DDXControl*> ImpactBindings::Controls()
{
    std::vector<DDXControl*> list;
    DDXDouble* values[5] = {&planeAngle, &kFactor, &contactFriction, &inclination, &poiHeight};
    // Each check box is followed by the edit it belongs to; the five controls outside the arrays
    // come after the ten of these pairs.
    for (int i = 0; i < 5; ++i) {
        list.push_back(&fixed[i]);
        list.push_back(values[i]);
    }
    // The list type is spelled out because a radio group and edits have different pointer types,
    // from which no common element type could be deduced.
    for (DDXControl* c : std::initializer_list<DDXControl*>{&cls, &friction, &restitution, &deflection, &stiffness})
        list.push_back(c);
    return list;
}

// ---- stability control

StabCtrlBindings::StabCtrlBindings(VehicleSheetData& d, double radps2Unit) : data(d)
{
    // The lower limits of 1e-6 leave zero and negative values outside the ranges of all three
    // edits.
    General(cycle, 1e-6, 1.0, 1.0, 6);
    // The factor is taken over at construction, so a later change of the user's unit does not
    // reach this edit.
    General(threshold, 1e-6, 1e9, radps2Unit, 6);
    General(gain, 1e-6, 1e9, 1.0, 6);
}

// Copies the switch together with the three numbers, so these are loaded even when it is off.
void StabCtrlBindings::Pre(int v)
{
    if (!data.IsVehicle(v)) return;
    const StabCtrlBlock& b = data.stabCtrl[size_t(v)].block;
    on.m_value = b.on;
    cycle.m_value = b.cycle;
    threshold.m_value = b.threshold;
    gain.m_value = b.gain;
}

// Stores the numbers regardless of the switch, so turning it off does not lose them.
void StabCtrlBindings::Post(int v)
{
    if (!data.IsVehicle(v)) return;
    StabCtrlBlock& b = data.stabCtrl[size_t(v)].block;
    b.on = on.m_value;
    b.cycle = cycle.m_value;
    b.threshold = threshold.m_value;
    b.gain = gain.m_value;
}

std::vector<DDXControl*> StabCtrlBindings::Controls()
{
    return {&on, &cycle, &threshold, &gain};
}
