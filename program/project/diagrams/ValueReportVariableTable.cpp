/*
 * Maps report variable names to small getter functions that each read one value from the model,
 * together with the unit and number format it is written in. The getters dereference the pointers
 * in Objects unchecked, so the caller must first fill in what the entry's Source needs, as
 * EvalVariable does. Num and Txt build the entries, and FindVariable hands out pointers into the
 * finished table through an index made on its first call. Numbers leave here unconverted, and
 * Answer applies the unit and the decimals; texts leave ready to print. Some getters also read the
 * globals g_dDefMue, g_KinPedData and g_Cars, so their answers follow the live state.
 */
#include "program/project/diagrams/ValueReportVariableTable.h"

#include "program/model/collision/KinPathBackwardsParams.h"
#include "program/model/collision/RurovList.h"
#include "program/model/kinematics/CarKinParams.h"
#include "program/model/kinematics/KinematicsSettings.h"
#include "program/model/multibody/MultiBodyElement.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DataSet.h"
#include "zeichna/document/GeometryHelpers.h"

#include <cmath>
#include <unordered_map>

namespace report_variables {

namespace {

using R = ReportUnit;
using F = Form;
using S = Source;

// ---- getters, one template per family of fields ----

double Friction(const Objects&)
{
    // The parameter goes unused, but the signature must match the function pointer in Variable, so
    // even a global value takes an Objects.
    return g_dDefMue;
}
std::wstring Name(const Objects& o)
{
    return o.car->m_strName;
}
std::wstring Driver(const Objects& o)
{
    return o.car->m_strDriver;
}
// MASS answers with this figure from the axle data, while TOTALMASS reads m_dMass. The deformation
// energy further down also uses m_dMass, so the two must not be swapped.
double EmptyMass(const Objects& o)
{
    return o.car->m_AxleData.emptyMass;
}
double TotalMass(const Objects& o)
{
    return o.car->m_dMass;
}

// The member pointer is a template argument, not a captured value. Each field therefore gets its
// own plain function whose address fits the table, which a capturing lambda could not offer.
template <double KinPedData::*M>
double Ped(const Objects&)
{
    return g_KinPedData.*M;
}
// The position is fixed at compile time, and the table uses 0 to 19. It must match the order in
// which the results are stored, since nothing but the number ties a name such as KIN_PED_VK to
// results[2].
template <int I>
double PedResult(const Objects&)
{
    return g_KinPedData.results[I];
}
// The 32-bit index widens to double so that it fits the one numeric getter type. A double holds
// every such integer exactly, and Answer casts it back for Form::Integer.
template <int32_t KinPedData::*M>
double PedIndex(const Objects&)
{
    return g_KinPedData.*M;
}

// Returns a reference into the vehicle, so nothing is copied. The car pointer must be set, which
// EvalVariable checks for entries with Source::Vehicle before it calls a getter.
const CarKinParams& Kin(const Objects& o)
{
    return o.car->m_KinParams;
}
// The table passes 0 to 8 here as bare numbers, in the order given by the comment above the
// KIN_COLL entries; there is no enum to keep the two in step.
template <int I>
double Coll(const Objects& o)
{
    return Kin(o).collValues[I];
}
// Takes a PreField enumerator as its index. The enum is unscoped and counts from zero, so kTB
// reads preValues[5] and kV0 reads preValues[8]; a new enumerator put in the middle would shift
// every field after it.
template <int I>
double Pre(const Objects& o)
{
    return Kin(o).preValues[I];
}
template <int I>
double AccStop(const Objects& o)
{
    return Kin(o).accStopValues[I];
}

// Pre-impact record: DA, DS, DSB, DSR, DSS, DTB, DTR, DTS, DV0, DV1, DAV, DTRV, DVV, DSV, DV2ZUL.
enum PreField { kA, kS, kSB, kSR, kSS, kTB, kTR, kTS, kV0, kV1, kAV, kTRV, kVV, kSV, kV1Allowed };
// The total is not a stored field but is summed on each request from three stored times. With 2.5,
// 0.8 and 0.2 for kTB, kTR and kTS it gives 3.5; kTRV stays out of the sum.
double PreTime(const Objects& o)
{
    return Pre<kTB>(o) + Pre<kTR>(o) + Pre<kTS>(o);
}
// Half the acceleration acts on average while it changes linearly over kTS, hence the factor 0.5.
// The sign of kA is used as stored: with kV0 = 20, kA = -8 and kTS = 0.2 the result is 20 - 0.8 =
// 19.2.
double PreBrakeSpeed(const Objects& o)
{
    return Pre<kV0>(o) + Pre<kA>(o) * Pre<kTS>(o) * 0.5;
}
// Comes from the vehicle itself and not from preValues, although its name KIN_PREIMPACT_VALLOWED
// puts it among the record's fields. KIN_PREIMPACT_V1ALLOWED, by contrast, is read from the
// record.
double PermittedSpeed(const Objects& o)
{
    return o.car->m_dPermissibleSpeed;
}

// Acceleration/stop record: AA, AB, S, SA, SB, TA, TB, TR, TS, V0, V1, VMAX, VR, VS, VB, TK, SR, SS, SK.
enum AccStopField {
    // The enumerators are positions in accStopValues, from 0 here to 18 for kSK, so their order
    // must not change. Both enums are unscoped and share a namespace, which is why names already
    // taken by PreField carry an extra A, such as kASB beside kSB.
    kAA,
    kAB,
    kAS,
    kSA,
    kASB,
    kTA,
    kATB,
    kATR,
    kATS,
    kAV0,
    kAV1,
    kVMax,
    kVR,
    kVS,
    kVB,
    kTK,
    kASR,
    kASS,
    kSK
};
// With pure acceleration TA is already the whole time.
double AccStopTime(const Objects& o)
{
    // Flag 2 marks the case of pure acceleration. The other times are then left out even if the
    // record still holds numbers for them: with kTA = 3 and kATB = 2 the answer is 3.
    if (Kin(o).accStopFlags[2] != 0) return AccStop<kTA>(o);
    // Without the flag all five parts count, so kTK = 1, kTA = 3, kATR = 0.8, kATS = 0.2 and kATB
    // = 2 give 7.
    return AccStop<kTK>(o) + AccStop<kTA>(o) + AccStop<kATR>(o) + AccStop<kATS>(o) + AccStop<kATB>(o);
}

// This getter and the other motion state getters serve the START_, END_ and CUR_ names alike. They
// don't know which set they read; EvalVariable chooses it by pointing o.set at the right one. The
// angle passes through dNormalizeArc first, whereas the steering angles go out as stored.
template <int Axis>
double SetPhi(const Objects& o)
{
    return dNormalizeArc(o.set->phi[Axis], 1);
}
// The length of the velocity vector carries no sign, so a vehicle rolling backwards shows a
// positive speed. The vertical component is part of it as well.
double SetSpeed(const Objects& o)
{
    return o.set->vel.Length();
}
// This is the direction of travel, taken from the horizontal velocity, and not the heading, which
// SetPhi reads. The two differ when the vehicle slides sideways. The result is in radians between
// -pi and pi, so a velocity of (1, 1) gives about 0.785.
double SetCourse(const Objects& o)
{
    return std::atan2(o.set->vel.y, o.set->vel.x);
}
template <int Axis>
double SetAVel(const Objects& o)
{
    return o.set->avel[Axis];
}
template <int Axis>
double SetPos(const Objects& o)
{
    return o.set->pos[Axis];
}
template <int Axis>
double SetVel(const Objects& o)
{
    return o.set->vel[Axis];
}
// The offset puts the set's own time on the same scale as DisplayTime, which adds it too. An
// offset of 1.5 and a set time of 2.25 give 3.75.
double SetTime(const Objects& o)
{
    return o.set->time + o.car->m_dTimeOffset;
}
double SetWay(const Objects& o)
{
    return o.set->way;
}
// The table asks for wheel 0 as LF and wheel 1 as RF, the same order as in the wheel getters
// below.
template <int Wheel>
double SetSteer(const Objects& o)
{
    return o.set->steer[Wheel];
}
// The set holds only wheel angles, so the vehicle works out the steering wheel angle from the
// first two of them. It therefore belongs to the same moment as CUR_STANGLE_LF and CUR_STANGLE_RF.
double SteeringWheel(const Objects& o)
{
    return o.car->CalcSteeringWheelAngle(o.set->steer[0], o.set->steer[1]);
}
// The vehicle's present acceleration, not the data set's.
template <int Axis>
double LocalAcc(const Objects& o)
{
    // GetLocAcc fills a vector passed in, hence the local. Only o.car is read here, yet the names
    // start with CUR_, so EvalVariable answers "?" before this point if it finds no data set for
    // the display time.
    Tensa::Vector3d acc;
    o.car->GetDynParams().GetLocAcc(acc);
    return acc[Axis];
}

// The body getters read a state that EvalVariable has filled for the display time, not the body
// element itself.
double BodySpeed(const Objects& o)
{
    return o.body->m_Vel.Length();
}
template <int Axis>
double BodyVel(const Objects& o)
{
    return o.body->m_Vel[Axis];
}
double BodyAccLength(const Objects& o)
{
    return o.body->m_Acc.Length();
}
template <int Axis>
double BodyAcc(const Objects& o)
{
    return o.body->m_Acc[Axis];
}
// Measures the straight distance of the body from the origin, not the path it has covered. A move
// from (3, 4, 0) to (4, 3, 0) leaves the value at 5.
double BodyPosLength(const Objects& o)
{
    return o.body->m_Pos.Length();
}
template <int Axis>
double BodyPos(const Objects& o)
{
    return o.body->m_Pos[Axis];
}

// With auto the member pointer may have any type that converts to double, and the class is taken
// from the pointer itself. Axle below needs its own template because its fields sit one level
// deeper, in m_AxleData.
template <auto M>
double Member(const Objects& o)
{
    return o.car->*M;
}
template <double CarAxleData::*M>
double Axle(const Objects& o)
{
    return o.car->m_AxleData.*M;
}
double Axles(const Objects& o)
{
    return o.car->m_AxleData.axles;
}
// Index 0 is the distance shown as WBASE1, and CogPos uses the same element as its wheelbase. The
// names count from one, the array from zero.
template <int I>
double AxleDist(const Objects& o)
{
    return o.car->m_AxleData.axleDist[I];
}
template <int I>
double Track(const Objects& o)
{
    return o.car->m_AxleData.track[I];
}
template <int I>
double Inertia(const Objects& o)
{
    return o.car->m_AxleData.inertia[I];
}
// Stored in percent of the wheelbase; shown as the distance behind the front axle.
double CogPos(const Objects& o)
{
    // With cogPos = 45 and a first axle distance of 2.6 the result is 1.17. The division by 100
    // must stay with the percentage, because the entry's unit is a dimension and conversion
    // follows later.
    return o.car->m_AxleData.cogPos * o.car->m_AxleData.axleDist[0] / 100;
}
// Wheels are numbered in pairs from front to rear, left before right: 0 is LF, 1 is RF, 4 is LR2
// and 5 is RR2. COLVEX_WHEELS takes the getter template by name and applies this one numbering to
// stiffness, damping and slip angle, so the three must share it.
template <int W>
double Stiffness(const Objects& o)
{
    return o.car->m_WheelData[W].stiffness;
}
template <int W>
double Damping(const Objects& o)
{
    return o.car->m_WheelData[W].damping;
}
template <int W>
double LatSlip(const Objects& o)
{
    return o.car->m_WheelData[W].maxSlipAngle;
}

// A vehicle a collision record names; null for an index outside the table.
const CCar* RecordCar(int32_t index)
{
    // The bounds are tested before an address is formed. The limit is the size of the table and
    // not g_nCars, so a non-null result means a valid slot, not that the slot is among the
    // vehicles now counted.
    return index >= 0 && index < kMaxCars ? &g_Cars[index] : nullptr;
}
// Turns the side of the collision into a vehicle. 1 picks car1 and any other number picks car2;
// the table uses 1 and 2 only. The result may be null, and each user has to deal with that.
template <int Which>
const CCar* ImpCar(const Objects& o)
{
    return RecordCar(Which == 1 ? o.collision->car1 : o.collision->car2);
}
template <int Which>
std::wstring ImpBox(const Objects& o)
{
    const CCar* car = ImpCar<Which>(o);
    // A record can outlast the validity of its index, so the vehicle is tested here and not in
    // EvalVariable, which checks only that the record exists.
    return car ? car->GetBoxName() : L"?";
}
template <int Which>
std::wstring ImpDriver(const Objects& o)
{
    const CCar* car = ImpCar<Which>(o);
    return car ? car->m_strDriver : L"?";
}
// The record keeps a data set only while the history still holds it.
template <int Which>
std::wstring ImpTime(const Objects& o)
{
    const CRurovData& r = *o.collision;
    const CCar* car = ImpCar<Which>(o);
    // This test has to come before LiveDataSet, which is given the dereferenced vehicle.
    if (!car) return L"?";
    // Vehicle, data set and serial must all come from the same side of the record. The serial goes
    // along so that a set which no longer belongs to this collision can be told apart, and the
    // answer is then "?" and not a wrong time.
    const CDataSet* set =
        Which == 1 ? LiveDataSet(*car, r.dataSet1, r.dataSetSerial1) : LiveDataSet(*car, r.dataSet2, r.dataSetSerial2);
    if (!set) return L"?";
    // Being a text entry, this bypasses the rounding in Answer and has to format itself. An offset
    // of 1.5 and a set time of 0.25 give "1.75".
    return value_report::Format("%.2lf", car->m_dTimeOffset + set->time);
}
// Works on the plain arrays of the collision record, which have no Length method. The pointer must
// lead to three values; (3, 4, 0) gives 5.
double Length3(const double* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}
// The parameter type names an array of exactly three doubles, so a field of another size is
// refused by the compiler and Length3 cannot read past the end.
template <double (CRurovData::*M)[3]>
double ImpLength(const Objects& o)
{
    return Length3(o.collision->*M);
}
template <double CRurovData::*M>
double Imp(const Objects& o)
{
    return o.collision->*M;
}
template <int Axis>
double ImpPoint(const Objects& o)
{
    return o.collision->impactPoint[Axis];
}
template <int Axis>
double ImpImpulse(const Objects& o)
{
    return o.collision->impulse[Axis];
}
// Only the first two components enter, so this is the direction of the vector as seen in the
// horizontal plane. The vertical one has no influence.
double ImpPlane(const Objects& o)
{
    return MyAtan2(o.collision->contactPlaneDir[1], o.collision->contactPlaneDir[0]);
}
double ImpImpulseDir(const Objects& o)
{
    return MyAtan2(o.collision->impulse[1], o.collision->impulse[0]);
}
// The vehicles' masses as the table holds them now, not as stored.
double ImpDefEnergy(const Objects& o)
{
    // Either vehicle may be null here, unlike in the text getters without ending the answer.
    const CCar* a = ImpCar<1>(o);
    const CCar* b = ImpCar<2>(o);
    const CRurovData& r = *o.collision;
    // Each side adds half its mass times the square of its EES. Masses of 1000 and 1500 with EES
    // values of 10 and 4 give 50000 + 12000 = 62000. A vehicle that is missing counts with mass
    // zero, so the sum then covers the other side alone.
    return 0.5 * (a ? a->m_dMass : 0.0) * r.ees1 * r.ees1 + 0.5 * (b ? b->m_dMass : 0.0) * r.ees2 * r.ees2;
}

// Leaves the text pointer null, so the form passed in must not be Form::Text; Answer would then
// call that null pointer.
constexpr Variable Num(std::wstring_view name, Source s, Form f, ReportUnit u, double (*g)(const Objects&))
{
    return {name, s, f, u, g, nullptr};
}
// The counterpart for texts: the value pointer is null and the form is fixed to Form::Text, which
// makes Answer return before it reaches units or numbers. The Raw unit is only a filler.
constexpr Variable Txt(std::wstring_view name, Source s, std::wstring (*t)(const Objects&))
{
    return {name, s, Form::Text, ReportUnit::Raw, nullptr, t};
}

// The names in their documented order; the scratch registers and the
// operator tokens are answered before the table is asked.
const Variable kVariables[] = {
    Num(L"GLOBFRICTION", S::Global, F::ThreeDecimals, R::Raw, Friction),
    Txt(L"NAME", S::Vehicle, Name),
    Txt(L"DRIVER", S::Vehicle, Driver),
    Num(L"MASS", S::Vehicle, F::OneDecimal, R::Mass, EmptyMass),
    Num(L"TOTALMASS", S::Vehicle, F::OneDecimal, R::Mass, TotalMass),

    Num(L"KIN_PED_AFKT", S::Pedestrian, F::TwoDecimals, R::Raw, Ped<&KinPedData::aFactor>),
    Num(L"KIN_PED_AM", S::Pedestrian, F::TwoDecimals, R::Acceleration, Ped<&KinPedData::am>),
    Num(L"KIN_PED_AVERM", S::Pedestrian, F::TwoDecimals, R::Acceleration, Ped<&KinPedData::avoidDecel>),
    Num(L"KIN_PED_SBE", S::Pedestrian, F::TwoDecimals, R::Distance, Ped<&KinPedData::sBE>),
    Num(L"KIN_PED_SF1", S::Pedestrian, F::TwoDecimals, R::Distance, Ped<&KinPedData::sF1>),
    Num(L"KIN_PED_SF2", S::Pedestrian, F::TwoDecimals, R::Distance, Ped<&KinPedData::sF2>),
    Num(L"KIN_PED_SKE", S::Pedestrian, F::TwoDecimals, R::Distance, Ped<&KinPedData::sKE>),
    Num(L"KIN_PED_TR", S::Pedestrian, F::TwoDecimals, R::Raw, Ped<&KinPedData::tr>),
    Num(L"KIN_PED_TS", S::Pedestrian, F::TwoDecimals, R::Raw, Ped<&KinPedData::ts>),
    Num(L"KIN_PED_VE", S::Pedestrian, F::TwoDecimals, R::Speed, Ped<&KinPedData::vE>),
    Num(L"KIN_PED_VF", S::Pedestrian, F::TwoDecimals, R::Speed, Ped<&KinPedData::vF>),
    Num(L"KIN_PED_VZUL", S::Pedestrian, F::TwoDecimals, R::Speed, Ped<&KinPedData::permittedSpeed>),
    Num(L"KIN_PED_ICAR", S::Pedestrian, F::Integer, R::Raw, PedIndex<&KinPedData::carIndex>),
    Num(L"KIN_PED_IPED", S::Pedestrian, F::Integer, R::Raw, PedIndex<&KinPedData::pedIndex>),
    // The twenty results in the order the pedestrian page stores them.
    Num(L"KIN_PED_VR", S::Pedestrian, F::TwoDecimals, R::Speed, PedResult<0>),
    Num(L"KIN_PED_VB", S::Pedestrian, F::TwoDecimals, R::Speed, PedResult<1>),
    Num(L"KIN_PED_VK", S::Pedestrian, F::TwoDecimals, R::Speed, PedResult<2>),
    Num(L"KIN_PED_DVK", S::Pedestrian, F::TwoDecimals, R::Speed, PedResult<3>),
    Num(L"KIN_PED_SR", S::Pedestrian, F::TwoDecimals, R::Distance, PedResult<4>),
    Num(L"KIN_PED_SS", S::Pedestrian, F::TwoDecimals, R::Distance, PedResult<5>),
    Num(L"KIN_PED_SRK", S::Pedestrian, F::TwoDecimals, R::Distance, PedResult<6>),
    Num(L"KIN_PED_TB", S::Pedestrian, F::TwoDecimals, R::Raw, PedResult<7>),
    Num(L"KIN_PED_TRK", S::Pedestrian, F::TwoDecimals, R::Raw, PedResult<8>),
    Num(L"KIN_PED_VFTRK", S::Pedestrian, F::TwoDecimals, R::Speed, PedResult<9>),
    Num(L"KIN_PED_SFRK", S::Pedestrian, F::TwoDecimals, R::Distance, PedResult<10>),
    Num(L"KIN_PED_SVZUL", S::Pedestrian, F::TwoDecimals, R::Distance, PedResult<11>),
    Num(L"KIN_PED_TVZUL", S::Pedestrian, F::TwoDecimals, R::Raw, PedResult<12>),
    Num(L"KIN_PED_DSVZM", S::Pedestrian, F::TwoDecimals, R::Distance, PedResult<13>),
    Num(L"KIN_PED_DTF", S::Pedestrian, F::TwoDecimals, R::Raw, PedResult<14>),
    Num(L"KIN_PED_SAK", S::Pedestrian, F::TwoDecimals, R::Distance, PedResult<15>),
    Num(L"KIN_PED_TAK", S::Pedestrian, F::TwoDecimals, R::Raw, PedResult<16>),
    Num(L"KIN_PED_AVR", S::Pedestrian, F::TwoDecimals, R::Speed, PedResult<17>),
    Num(L"KIN_PED_AVZ", S::Pedestrian, F::TwoDecimals, R::Speed, PedResult<18>),
    Num(L"KIN_PED_VKTH", S::Pedestrian, F::TwoDecimals, R::Speed, PedResult<19>),

    // Collision record: DS, DA, DV, DVP, DDELTAV, DPHI, DPHIP, DEES, DK.
    Num(L"KIN_COLL_S", S::Vehicle, F::TwoDecimals, R::Distance, Coll<0>),
    Num(L"KIN_COLL_A", S::Vehicle, F::TwoDecimals, R::Acceleration, Coll<1>),
    Num(L"KIN_COLL_V", S::Vehicle, F::OneDecimal, R::Speed, Coll<2>),
    Num(L"KIN_COLL_VP", S::Vehicle, F::OneDecimal, R::Speed, Coll<3>),
    Num(L"KIN_COLL_DV", S::Vehicle, F::OneDecimal, R::Speed, Coll<4>),
    Num(L"KIN_COLL_PHI", S::Vehicle, F::OneDecimal, R::Angle, Coll<5>),
    Num(L"KIN_COLL_PHIP", S::Vehicle, F::OneDecimal, R::Angle, Coll<6>),
    Num(L"KIN_COLL_EES", S::Vehicle, F::OneDecimal, R::Speed, Coll<7>),
    Num(L"KIN_COLL_K", S::Vehicle, F::TwoDecimals, R::Raw, Coll<8>),

    Num(L"KIN_PREIMPACT_A", S::Vehicle, F::TwoDecimals, R::Acceleration, Pre<kA>),
    Num(L"KIN_PREIMPACT_S", S::Vehicle, F::TwoDecimals, R::Distance, Pre<kS>),
    Num(L"KIN_PREIMPACT_SB", S::Vehicle, F::TwoDecimals, R::Distance, Pre<kSB>),
    Num(L"KIN_PREIMPACT_SR", S::Vehicle, F::TwoDecimals, R::Distance, Pre<kSR>),
    Num(L"KIN_PREIMPACT_SS", S::Vehicle, F::TwoDecimals, R::Distance, Pre<kSS>),
    Num(L"KIN_PREIMPACT_TB", S::Vehicle, F::TwoDecimals, R::Raw, Pre<kTB>),
    Num(L"KIN_PREIMPACT_TR", S::Vehicle, F::TwoDecimals, R::Raw, Pre<kTR>),
    Num(L"KIN_PREIMPACT_TS", S::Vehicle, F::TwoDecimals, R::Raw, Pre<kTS>),
    Num(L"KIN_PREIMPACT_T", S::Vehicle, F::TwoDecimals, R::Raw, PreTime),
    Num(L"KIN_PREIMPACT_V0", S::Vehicle, F::OneDecimal, R::Speed, Pre<kV0>),
    Num(L"KIN_PREIMPACT_V1", S::Vehicle, F::OneDecimal, R::Speed, Pre<kV1>),
    Num(L"KIN_PREIMPACT_VB", S::Vehicle, F::OneDecimal, R::Speed, PreBrakeSpeed),
    Num(L"KIN_PREIMPACT_VALLOWED", S::Vehicle, F::OneDecimal, R::Speed, PermittedSpeed),
    Num(L"KIN_PREIMPACT_V1ALLOWED", S::Vehicle, F::OneDecimal, R::Speed, Pre<kV1Allowed>),
    Num(L"KIN_PREIMPACT_AV", S::Vehicle, F::TwoDecimals, R::Acceleration, Pre<kAV>),
    Num(L"KIN_PREIMPACT_TRV", S::Vehicle, F::TwoDecimals, R::Raw, Pre<kTRV>),
    Num(L"KIN_PREIMPACT_VV", S::Vehicle, F::OneDecimal, R::Speed, Pre<kVV>),
    Num(L"KIN_PREIMPACT_SV", S::Vehicle, F::TwoDecimals, R::Distance, Pre<kSV>),

    Num(L"KIN_AST_AA", S::Vehicle, F::TwoDecimals, R::Acceleration, AccStop<kAA>),
    Num(L"KIN_AST_AB", S::Vehicle, F::TwoDecimals, R::Acceleration, AccStop<kAB>),
    Num(L"KIN_AST_S", S::Vehicle, F::TwoDecimals, R::Distance, AccStop<kAS>),
    Num(L"KIN_AST_SA", S::Vehicle, F::TwoDecimals, R::Distance, AccStop<kSA>),
    Num(L"KIN_AST_SB", S::Vehicle, F::TwoDecimals, R::Distance, AccStop<kASB>),
    Num(L"KIN_AST_TA", S::Vehicle, F::TwoDecimals, R::Raw, AccStop<kTA>),
    Num(L"KIN_AST_TB", S::Vehicle, F::TwoDecimals, R::Raw, AccStop<kATB>),
    Num(L"KIN_AST_TR", S::Vehicle, F::TwoDecimals, R::Raw, AccStop<kATR>),
    Num(L"KIN_AST_TS", S::Vehicle, F::TwoDecimals, R::Raw, AccStop<kATS>),
    Num(L"KIN_AST_V0", S::Vehicle, F::OneDecimal, R::Speed, AccStop<kAV0>),
    Num(L"KIN_AST_V1", S::Vehicle, F::OneDecimal, R::Speed, AccStop<kAV1>),
    Num(L"KIN_AST_VMAX", S::Vehicle, F::OneDecimal, R::Speed, AccStop<kVMax>),
    Num(L"KIN_AST_VR", S::Vehicle, F::OneDecimal, R::Speed, AccStop<kVR>),
    Num(L"KIN_AST_VS", S::Vehicle, F::OneDecimal, R::Speed, AccStop<kVS>),
    Num(L"KIN_AST_VB", S::Vehicle, F::OneDecimal, R::Speed, AccStop<kVB>),
    Num(L"KIN_AST_TK", S::Vehicle, F::TwoDecimals, R::Raw, AccStop<kTK>),
    Num(L"KIN_AST_SR", S::Vehicle, F::TwoDecimals, R::Distance, AccStop<kASR>),
    Num(L"KIN_AST_SS", S::Vehicle, F::TwoDecimals, R::Distance, AccStop<kASS>),
    Num(L"KIN_AST_SK", S::Vehicle, F::TwoDecimals, R::Distance, AccStop<kSK>),
    Num(L"KIN_AST_T", S::Vehicle, F::TwoDecimals, R::Raw, AccStopTime),

#define COLVEX_MOTION_STATE(P, SRC)                                                                                    \
    Num(P L"V", SRC, F::OneDecimal, R::Speed, SetSpeed), Num(P L"PHI1", SRC, F::OneDecimal, R::Angle, SetPhi<0>),      \
        Num(P L"PHI2", SRC, F::OneDecimal, R::Angle, SetPhi<1>),                                                       \
        Num(P L"PHI3", SRC, F::OneDecimal, R::Angle, SetPhi<2>),                                                       \
        Num(P L"PHIVEL", SRC, F::OneDecimal, R::Angle, SetCourse),                                                     \
        Num(P L"W1", SRC, F::TwoDecimals, R::AngularVelocity, SetAVel<0>),                                             \
        Num(P L"W2", SRC, F::TwoDecimals, R::AngularVelocity, SetAVel<1>),                                             \
        Num(P L"W3", SRC, F::TwoDecimals, R::AngularVelocity, SetAVel<2>),                                             \
        Num(P L"X", SRC, F::TwoDecimals, R::Distance, SetPos<0>),                                                      \
        Num(P L"Y", SRC, F::TwoDecimals, R::Distance, SetPos<1>),                                                      \
        Num(P L"Z", SRC, F::TwoDecimals, R::Distance, SetPos<2>),                                                      \
        Num(P L"VX", SRC, F::TwoDecimals, R::Speed, SetVel<0>),                                                        \
        Num(P L"VY", SRC, F::TwoDecimals, R::Speed, SetVel<1>), Num(P L"VZ", SRC, F::TwoDecimals, R::Speed, SetVel<2>)
    COLVEX_MOTION_STATE(L"START_", S::StartSet),
    COLVEX_MOTION_STATE(L"END_", S::EndSet),
    COLVEX_MOTION_STATE(L"CUR_", S::CurrentSet),
#undef COLVEX_MOTION_STATE
    Num(L"CUR_TIME", S::CurrentSet, F::ThreeDecimals, R::Raw, SetTime),
    Num(L"CUR_DIST", S::CurrentSet, F::TwoDecimals, R::Distance, SetWay),
    Num(L"CUR_STANGLE_LF", S::CurrentSet, F::TwoDecimals, R::Angle, SetSteer<0>),
    Num(L"CUR_STANGLE_RF", S::CurrentSet, F::TwoDecimals, R::Angle, SetSteer<1>),
    Num(L"CUR_STWANGLE", S::CurrentSet, F::TwoDecimals, R::Angle, SteeringWheel),
    Num(L"CUR_AX", S::CurrentSet, F::TwoDecimals, R::Acceleration, LocalAcc<0>),
    Num(L"CUR_AY", S::CurrentSet, F::TwoDecimals, R::Acceleration, LocalAcc<1>),
    Num(L"CUR_AZ", S::CurrentSet, F::TwoDecimals, R::Acceleration, LocalAcc<2>),

    Num(L"MBCUR_V", S::Body, F::OneDecimal, R::Speed, BodySpeed),
    Num(L"MBCUR_VX", S::Body, F::OneDecimal, R::Speed, BodyVel<0>),
    Num(L"MBCUR_VY", S::Body, F::OneDecimal, R::Speed, BodyVel<1>),
    Num(L"MBCUR_VZ", S::Body, F::OneDecimal, R::Speed, BodyVel<2>),
    Num(L"MBCUR_A", S::Body, F::OneDecimal, R::Acceleration, BodyAccLength),
    Num(L"MBCUR_AX", S::Body, F::OneDecimal, R::Acceleration, BodyAcc<0>),
    Num(L"MBCUR_AY", S::Body, F::OneDecimal, R::Acceleration, BodyAcc<1>),
    Num(L"MBCUR_AZ", S::Body, F::OneDecimal, R::Acceleration, BodyAcc<2>),
    Num(L"MBCUR_S", S::Body, F::OneDecimal, R::Distance, BodyPosLength),
    Num(L"MBCUR_SX", S::Body, F::OneDecimal, R::Distance, BodyPos<0>),
    Num(L"MBCUR_SY", S::Body, F::OneDecimal, R::Distance, BodyPos<1>),
    Num(L"MBCUR_SZ", S::Body, F::OneDecimal, R::Distance, BodyPos<2>),

    Num(L"LENGTH", S::Vehicle, F::TwoDecimals, R::Dimension, Member<&CCar::m_dLength>),
    Num(L"WIDTH", S::Vehicle, F::TwoDecimals, R::Dimension, Member<&CCar::m_dWidth>),
    Num(L"HEIGHT", S::Vehicle, F::TwoDecimals, R::Dimension, Member<&CCar::m_dHeight>),
    Num(L"OVERHANG", S::Vehicle, F::TwoDecimals, R::Dimension, Member<&CCar::m_dFrontOverhang>),
    Num(L"AXLES", S::Vehicle, F::Integer, R::Raw, Axles),
    Num(L"WBASE1", S::Vehicle, F::TwoDecimals, R::Dimension, AxleDist<0>),
    Num(L"WBASE2", S::Vehicle, F::TwoDecimals, R::Dimension, AxleDist<1>),
    Num(L"WBASE3", S::Vehicle, F::TwoDecimals, R::Dimension, AxleDist<2>),
    Num(L"WBASE4", S::Vehicle, F::TwoDecimals, R::Dimension, AxleDist<3>),
    Num(L"TRWIDTH1", S::Vehicle, F::TwoDecimals, R::Dimension, Track<0>),
    Num(L"TRWIDTH2", S::Vehicle, F::TwoDecimals, R::Dimension, Track<1>),
    Num(L"TRWIDTH3", S::Vehicle, F::TwoDecimals, R::Dimension, Track<2>),
    Num(L"TRWIDTH4", S::Vehicle, F::TwoDecimals, R::Dimension, Track<3>),
    Num(L"TRWIDTH5", S::Vehicle, F::TwoDecimals, R::Dimension, Track<4>),
    Num(L"OCCFRONT", S::Vehicle, F::TwoDecimals, R::Mass, Axle<&CarAxleData::occFront>),
    Num(L"OCCREAR", S::Vehicle, F::TwoDecimals, R::Mass, Axle<&CarAxleData::occRear>),
    Num(L"TRUNKCARGO", S::Vehicle, F::TwoDecimals, R::Mass, Axle<&CarAxleData::trunkCargo>),
    Num(L"ROOFCARGO", S::Vehicle, F::TwoDecimals, R::Mass, Axle<&CarAxleData::roofCargo>),
    Num(L"COGPOS", S::Vehicle, F::TwoDecimals, R::Dimension, CogPos),
    Num(L"COGHEIGHT", S::Vehicle, F::TwoDecimals, R::Dimension, Axle<&CarAxleData::cogHeight>),
    Num(L"I1", S::Vehicle, F::TwoDecimals, R::Inertia, Inertia<0>),
    Num(L"I2", S::Vehicle, F::TwoDecimals, R::Inertia, Inertia<1>),
    Num(L"I3", S::Vehicle, F::TwoDecimals, R::Inertia, Inertia<2>),

#define COLVEX_WHEELS(P, UNIT, G)                                                                                      \
    Num(P L"LF", S::Vehicle, F::TwoDecimals, UNIT, G<0>), Num(P L"RF", S::Vehicle, F::TwoDecimals, UNIT, G<1>),        \
        Num(P L"LR1", S::Vehicle, F::TwoDecimals, UNIT, G<2>), Num(P L"RR1", S::Vehicle, F::TwoDecimals, UNIT, G<3>),  \
        Num(P L"LR2", S::Vehicle, F::TwoDecimals, UNIT, G<4>), Num(P L"RR2", S::Vehicle, F::TwoDecimals, UNIT, G<5>),  \
        Num(P L"LR3", S::Vehicle, F::TwoDecimals, UNIT, G<6>), Num(P L"RR3", S::Vehicle, F::TwoDecimals, UNIT, G<7>),  \
        Num(P L"LR4", S::Vehicle, F::TwoDecimals, UNIT, G<8>), Num(P L"RR4", S::Vehicle, F::TwoDecimals, UNIT, G<9>)
    COLVEX_WHEELS(L"ELAST_", R::Stiffness, Stiffness),
    COLVEX_WHEELS(L"DAMP_", R::Damping, Damping),
    COLVEX_WHEELS(L"LATSLIP_", R::Raw, LatSlip),
#undef COLVEX_WHEELS
    // The coupling is measured in feet where the body is in inches.
    Num(L"DRAWBARLEN", S::Vehicle, F::TwoDecimals, R::Distance, Member<&CCar::m_dDrawbarLength>),
    Num(L"HITCHOVERH", S::Vehicle, F::TwoDecimals, R::Distance, Member<&CCar::m_dHitchOverhang>),
    Num(L"HITCHHEIGHT", S::Vehicle, F::TwoDecimals, R::Distance, Member<&CCar::m_dHitchHeight>),

    Txt(L"IMP_CAR1", S::Collision, ImpBox<1>),
    Txt(L"IMP_DRIVER1", S::Collision, ImpDriver<1>),
    Txt(L"IMP_CAR2", S::Collision, ImpBox<2>),
    Txt(L"IMP_DRIVER2", S::Collision, ImpDriver<2>),
    Txt(L"IMP_TIME1", S::Collision, ImpTime<1>),
    Txt(L"IMP_TIME2", S::Collision, ImpTime<2>),
    Num(L"IMP_V1PRE", S::Collision, F::TwoDecimals, R::Speed, ImpLength<&CRurovData::preVel1>),
    Num(L"IMP_V1POST", S::Collision, F::TwoDecimals, R::Speed, ImpLength<&CRurovData::postVel1>),
    Num(L"IMP_DELTAV1", S::Collision, F::TwoDecimals, R::Speed, Imp<&CRurovData::deltaV1>),
    Num(L"IMP_EES1", S::Collision, F::TwoDecimals, R::Speed, Imp<&CRurovData::ees1>),
    Num(L"IMP_DEF1", S::Collision, F::TwoDecimals, R::Distance, Imp<&CRurovData::deformation1>),
    Num(L"IMP_V2PRE", S::Collision, F::TwoDecimals, R::Speed, ImpLength<&CRurovData::preVel2>),
    Num(L"IMP_V2POST", S::Collision, F::TwoDecimals, R::Speed, ImpLength<&CRurovData::postVel2>),
    Num(L"IMP_DELTAV2", S::Collision, F::TwoDecimals, R::Speed, Imp<&CRurovData::deltaV2>),
    Num(L"IMP_EES2", S::Collision, F::TwoDecimals, R::Speed, Imp<&CRurovData::ees2>),
    Num(L"IMP_DEF2", S::Collision, F::TwoDecimals, R::Distance, Imp<&CRurovData::deformation2>),
    Num(L"IMP_REST", S::Collision, F::TwoDecimals, R::Raw, Imp<&CRurovData::coeffRest>),
    Num(L"IMP_VSEP", S::Collision, F::TwoDecimals, R::Speed, Imp<&CRurovData::separationSpeed>),
    Num(L"IMP_MY", S::Collision, F::TwoDecimals, R::Raw, Imp<&CRurovData::coeffFriction>),
    Num(L"IMP_PIMPX", S::Collision, F::TwoDecimals, R::Distance, ImpPoint<0>),
    Num(L"IMP_PIMPY", S::Collision, F::TwoDecimals, R::Distance, ImpPoint<1>),
    Num(L"IMP_PIMPZ", S::Collision, F::TwoDecimals, R::Distance, ImpPoint<2>),
    Num(L"IMP_PHI", S::Collision, F::TwoDecimals, R::Angle, ImpPlane),
    Num(L"IMP_PSI", S::Collision, F::TwoDecimals, R::Angle, Imp<&CRurovData::contactPlanePsi>),
    Num(L"IMP_DEFENERGY", S::Collision, F::TwoDecimals, R::Energy, ImpDefEnergy),
    Num(L"IMP_IMPFORCE", S::Collision, F::TwoDecimals, R::Force, ImpLength<&CRurovData::impulse>),
    Num(L"IMP_IMPFORCE_X", S::Collision, F::TwoDecimals, R::Force, ImpImpulse<0>),
    Num(L"IMP_IMPFORCE_Y", S::Collision, F::TwoDecimals, R::Force, ImpImpulse<1>),
    Num(L"IMP_IMPFORCE_Z", S::Collision, F::TwoDecimals, R::Force, ImpImpulse<2>),
    Num(L"IMP_IMPFORCE_PHI", S::Collision, F::TwoDecimals, R::Angle, ImpImpulseDir),
};

} // namespace

// Compares exactly, so the name must already be upper case and free of brackets, braces and number
// signs; GetVariable and EvalVariable see to that. Names like TEMP3 or "+" are not in the table.
const Variable* FindVariable(std::wstring_view name)
{
    // Built once, on the first call, and the language makes that initialisation thread-safe. The
    // keys are views of string literals and the values point into kVariables. Both last as long as
    // the program, so the map owns no text and the pointers stay valid.
    static const std::unordered_map<std::wstring_view, const Variable*> index = [] {
        std::unordered_map<std::wstring_view, const Variable*> map;
        // The loop must go by reference, since the address of a copy would dangle. emplace keeps
        // an existing key, so if a name were entered twice the earlier entry would win.
        for (const Variable& v : kVariables) map.emplace(v.name, &v);
        return map;
    }();
    const auto it = index.find(name);
    // The entry belongs to the table; callers must not delete it.
    return it == index.end() ? nullptr : it->second;
}

} // namespace report_variables
