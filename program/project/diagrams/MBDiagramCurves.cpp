/*
 * Turns the recorded histories of the multibody system into pairs of x and y curves, with time on
 * x. A request enters through SystemCurves, which forwards it to the global system;
 * GetDiagramCurves there sizes the arrays for the curve type, takes over visibility and storage
 * from the old ones and has a fill function write names, units and values. Sizing and filling each
 * compute the curve layout for themselves, so a change in the number of curves per body or element
 * has to be made in both. Body values pass through a unit factor, while joint and spring-damper
 * loads are taken as recorded.
 */
#include "program/project/diagrams/MBDiagramCurves.h"

#include "kzvlib/KZVWinApp.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/project/diagrams/DiaWindowTexts.h"
#include "program/model/multibody/MBSystem.h"
#include "platform/tensa/Units.h"

#include <cmath>

namespace {

// The order matters: body types are recognised as the range from kPositions to kContactForces, and
// their title string is kFirstTitle plus the value. kVelocities, for example, loads 6307 + 2 =
// 6309.
enum MBCurveType : int {
    kPositions = 1,
    kVelocities,
    kAccelerations,
    kAngles,
    kAngularVelocities,
    kAngularAccelerations,
    kEnergies,
    kContactForces,
    kElementLoads,
};

constexpr uint32_t kFirstTitle = 6307;
constexpr uint32_t kLoadsTitle = 6316;

// Looks up g_pMBSystem on every call, so the source stays usable when the system is replaced.
// Without a system both methods answer 0 and the caller's arrays and title are left alone.
class SystemCurves : public DiaMultibodySource {
public:
    int GetDiagramCurves(int kind, int currentCount, CDiaCurveArray& x, CDiaCurveArray& y, std::wstring& title) override
    {
        return g_pMBSystem ? g_pMBSystem->GetDiagramCurves(kind, currentCount, x, y, title) : 0;
    }
    int BodyCount() const override { return g_pMBSystem ? static_cast<int>(g_pMBSystem->BodyCount()) : 0; }
};

// Returns a reference into the state, valid only as long as that history entry. Energy is a scalar
// and would fall into the default branch, so FillBodyCurves deals with it before calling this.
const Tensa::Vector3d& BodyValue(const CMBBodyState& s, int type)
{
    switch (type) {
    case kPositions: return s.m_Pos;
    case kVelocities: return s.m_Vel;
    case kAccelerations: return s.m_Acc;
    case kAngles: return s.m_Phi;
    case kAngularVelocities: return s.m_Omega;
    case kAngularAccelerations: return s.m_AngAcc;
    default: return s.m_ContactForce;
    }
}

// The unit text and the factor from SI of a body curve type.
void BodyUnit(int type, std::wstring& unit, double& factor)
{
    const KZVLib::CKZVWinApp* app = AppObject();
    factor = 1.0;
    switch (type) {
    case kPositions:
        unit = AppUnitWay() == 1 ? L"ft" : L"m";
        factor = g_m2Ft;
        break;
    case kVelocities:
        unit = L"km/h";
        ReplaceVelUnitString(unit);
        factor = g_Mps2Vel;
        break;
    case kAccelerations:
        unit = L"m/s2";
        if (app) app->ReplaceAccelUnitString(unit, 0);
        factor = app ? app->GetMpss2G() : 1.0;
        break;
    case kAngles:
        unit = DegreeText();
        factor = Tensa::kRadToDeg;
        break;
    case kAngularVelocities:
        unit = L"rad/s";
        if (app) app->ReplaceAngVelUnitString(unit);
        // Without the application object the text stays "rad/s" and the factor is 1, so the two
        // agree. RadToDisplay falls back to degrees instead and would not fit here.
        factor = app ? app->GetRadps2Gradps() : 1.0;
        break;
    case kAngularAccelerations: unit = L"rad/s2"; break;
    case kEnergies:
        unit = L"J";
        if (app) app->ReplaceEnergyUnitStringJ(unit, 0);
        factor = app ? app->GetJ2Ftlb() : 1.0;
        break;
    default: unit = L"N"; break;
    }
}

// A linked body takes precedence over the index. A negative or too large index yields the empty
// name, which is static so that the returned reference stays valid after the call.
const std::wstring& BodyName(const CMBSystem& s, const CMultiBodyElement* linked, int32_t index)
{
    static const std::wstring none;
    if (linked) return linked->m_strName;
    return index >= 0 && size_t(index) < s.BodyCount() ? s.Body(size_t(index)).m_strName : none;
}

void SetTime(CDiaCurve& c)
{
    c.m_strName = L"Time";
    c.m_strUnit = L"sec";
}

void FillBodyCurves(const CMBSystem& system, int type, CDiaCurveArray& xs, CDiaCurveArray& ys)
{
    std::wstring unit;
    double factor = 1.0;
    BodyUnit(type, unit, factor);
    // Curves per body: one for energy, three for angles, which get no resultant, and four
    // otherwise. GetDiagramCurves must allocate by the same numbers, because the indexing below
    // does not check them.
    const size_t n = type == kEnergies ? 1 : type == kAngles ? 3 : 4;
    static const wchar_t* const kAxes[] = {L"x", L"y", L"z", L"Res"};
    for (size_t b = 0; b < system.BodyCount(); ++b) {
        const CMultiBodyElement& body = system.Body(b);
        const int number = int(b) + 1;
        for (size_t i = 0; i < n; ++i) {
            // Curves are grouped by body. With four per body, the resultant of the second body is
            // at 1 * 4 + 3 = 7.
            CDiaCurve& x = xs[b * n + i];
            CDiaCurve& y = ys[b * n + i];
            SetTime(x);
            y.m_strName = n == 1 ? Format(L"%d %ls", number, body.m_strName.c_str())
                                 : Format(L"%d %ls - %ls", number, body.m_strName.c_str(), kAxes[i]);
            y.m_strUnit = unit;
            x.m_Values.reserve(body.m_History.size());
            y.m_Values.reserve(body.m_History.size());
        }
        double path = 0;
        for (size_t k = 0; k < body.m_History.size(); ++k) {
            const CMBBodyState& s = body.m_History[k];
            for (size_t i = 0; i < n; ++i) xs[b * n + i].AddValue(s.m_dTime);
            if (type == kEnergies) {
                ys[b].AddValue(factor * s.m_dEnergy);
                continue;
            }
            const Tensa::Vector3d& v = BodyValue(s, type);
            for (int i = 0; i < 3; ++i) ys[b * n + size_t(i)].AddValue(factor * v[i]);
            if (n < 4) continue;
            // The position's fourth curve is the way travelled, not the distance from the origin.
            if (type == kPositions) {
                // The first step has no predecessor, so the path starts at 0. A body at 0, 3 and
                // then 1 m along one axis gets 0, 3 and 5 in metres, where the vector's length
                // would end at 1.
                if (k > 0) path += factor * (s.m_Pos - body.m_History[k - 1].m_Pos).Length();
                ys[b * n + 3].AddValue(path);
            } else {
                ys[b * n + 3].AddValue(factor * v.Length());
            }
        }
    }
    if (type != kEnergies) return;
    // The loop above fills one energy curve per body and leaves the last pair, at index
    // BodyCount(), for this total.
    CDiaCurve& tx = xs.back();
    CDiaCurve& ty = ys.back();
    SetTime(tx);
    ty.m_strName = L"Total System Energy";
    ty.m_strUnit = unit;
    for (size_t b = 0; b < system.BodyCount(); ++b) {
        const CMBBodyHistory& h = system.Body(b).m_History;
        // The first body lays down the time axis and the starting values. The others are added by
        // step index, not by time, so the sum relies on the bodies being recorded at the same
        // steps. With histories of 5 and 3 steps, the last two totals hold the first body's energy
        // alone.
        if (b == 0) {
            for (const CMBBodyState& s : h) {
                tx.AddValue(s.m_dTime);
                ty.AddValue(factor * s.m_dEnergy);
            }
            continue;
        }
        // The total has the first body's steps; a longer history adds nothing past them.
        const size_t count = std::min(h.size(), ty.m_Values.size());
        for (size_t k = 0; k < count; ++k) ty.SetValue(k, ty.m_Values[k] + factor * h[k].m_dEnergy);
    }
}

void FillElementCurves(const std::vector<CMBElementRecord>& history, size_t first, size_t count,
                       const std::wstring& prefix, const wchar_t* const* labels, const std::wstring& names,
                       CDiaCurveArray& xs, CDiaCurveArray& ys)
{
    for (size_t c = 0; c < count; ++c) {
        CDiaCurve& x = xs[first + c];
        CDiaCurve& y = ys[first + c];
        SetTime(x);
        y.m_strName = prefix + labels[c] + names;
        y.m_strUnit = c < 4 ? L"N" : c < 8 ? L"Nm" : L" m";
        x.m_Values.reserve(history.size());
        y.m_Values.reserve(history.size());
    }
    for (const CMBElementRecord& r : history) {
        const Tensa::Vector3d force(r[1], r[2], r[3]), moment(r[4], r[5], r[6]);
        // The record holds the time at 0, force at 1 to 3, moment at 4 to 6 and elongation at 7;
        // both resultants are computed here. Joints ask for 8 curves and so stop before the
        // elongation, spring-dampers take all 9. The order has to match the label tables in
        // FillLoadCurves and the unit choice above.
        const double values[9] = {r[1], r[2], r[3], force.Length(), r[4], r[5], r[6], moment.Length(), r[7]};
        for (size_t c = 0; c < count; ++c) {
            xs[first + c].AddValue(r[0]);
            ys[first + c].AddValue(values[c]);
        }
    }
}

void FillLoadCurves(const CMBSystem& system, CDiaCurveArray& xs, CDiaCurveArray& ys)
{
    static const wchar_t* const kJoint[] = {L"Fx   ", L"Fy   ", L"Fz   ", L"Fres ",
                                            L"Mx   ", L"My   ", L"Mz   ", L"Mres "};
    static const wchar_t* const kSpring[] = {L"Fx    ", L"Fy    ", L"Fz    ", L"Fres  ", L"Mx    ",
                                             L"My    ", L"Mz    ", L"Mres  ", L"Elong "};
    for (size_t j = 0; j < system.m_Joints.size(); ++j) {
        const CMBJoint& e = *system.m_Joints[j];
        const std::wstring names = Format(L"(%ls-%ls)", BodyName(system, e.m_pBody1, e.m_nBody1).c_str(),
                                          BodyName(system, e.m_pBody2, e.m_nBody2).c_str());
        FillElementCurves(e.m_History, 8 * j, 8, Format(L"J %2d %ls: ", int(j) + 1, e.m_strName.c_str()), kJoint, names,
                          xs, ys);
    }
    // Spring-dampers follow all joints. With two joints the base is 16, and the second
    // spring-damper starts at 16 + 9 = 25.
    const size_t base = 8 * system.m_Joints.size();
    for (size_t k = 0; k < system.m_SpringDampers.size(); ++k) {
        const CMBSpringDamper& e = *system.m_SpringDampers[k];
        // A missing second body with a negative index means the vehicle. An index that is merely
        // out of range gives an empty name through BodyName.
        const bool onVehicle = !e.m_pBody2 && e.m_nBody2 < 0;
        const std::wstring names = Format(L"(%ls-%ls)", BodyName(system, e.m_pBody1, e.m_nBody1).c_str(),
                                          onVehicle ? L"Vehicle" : BodyName(system, e.m_pBody2, e.m_nBody2).c_str());
        FillElementCurves(e.m_History, base + 9 * k, 9, Format(L"SD %2d %ls: ", int(k) + 1, e.m_strName.c_str()),
                          kSpring, names, xs, ys);
    }
}

} // namespace

// The source is created on the first call and lives until the program ends, so a caller may keep
// the reference.
DiaMultibodySource& MultibodyDiagramSource()
{
    static SystemCurves source;
    return source;
}

// Returns the number of curve pairs. Without bodies it returns 0 before touching the arrays or the
// title; with bodies but no joints or spring-dampers, a request for loads sets the title, empties
// the arrays and returns 0.
int CMBSystem::GetDiagramCurves(int type, int currentCount, std::vector<CDiaCurve>& x, std::vector<CDiaCurve>& y,
                                std::wstring& title) const
{
    if (m_Bodies.empty()) return 0;
    const bool bodyType = type >= kPositions && type <= kContactForces;
    title = LoadAppString(bodyType ? kFirstTitle + uint32_t(type) : kLoadsTitle);
    const size_t bodies = m_Bodies.size();
    size_t n;
    switch (type) {
    case kAngles: n = 3 * bodies; break;
    case kEnergies: n = bodies + 1; break;
    default: n = bodyType ? 4 * bodies : 8 * m_Joints.size() + 9 * m_SpringDampers.size(); break;
    }
    CDiaCurveArray xs(n), ys(n);
    // The user's choice of shown curves survives a rebuild of the same shape.
    if (n > 0 && !x.empty() && !y.empty() && currentCount >= 0 && size_t(currentCount) == n) {
        // Only the count is compared, not the type. Two bodies have 8 curves for positions and 8
        // for velocities, so hidden curves stay hidden between those two, whereas the 6 angle
        // curves start with default visibility.
        for (size_t i = 0; i < n && i < x.size(); ++i) xs[i].m_bVisible = x[i].m_bVisible;
        for (size_t i = 0; i < n && i < y.size(); ++i) ys[i].m_bVisible = y[i].m_bVisible;
    }
    // The old values' storage is reused: a window rebuilds after every pass of a run.
    for (size_t i = 0; i < n && i < x.size(); ++i) {
        // The swap hands over the old buffer and clear drops its values but keeps the capacity, so
        // the reserve calls in the fill functions need new memory only when a history has outgrown
        // it.
        xs[i].m_Values.swap(x[i].m_Values);
        xs[i].m_Values.clear();
    }
    for (size_t i = 0; i < n && i < y.size(); ++i) {
        ys[i].m_Values.swap(y[i].m_Values);
        ys[i].m_Values.clear();
    }
    x.clear();
    y.clear();
    if (n == 0) return 0;
    if (bodyType)
        FillBodyCurves(*this, type, xs, ys);
    else if (type == kElementLoads)
        FillLoadCurves(*this, xs, ys);
    x = std::move(xs);
    y = std::move(ys);
    return int(n);
}
