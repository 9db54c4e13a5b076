/*
 * Owns the multibody model's lists and keeps them consistent while bodies, joints and
 * spring-dampers are added, removed, copied or moved. Elements name their bodies twice, by list
 * index and by raw pointer, so a copy has to link its elements to its own bodies, and a removal
 * has to renumber the indices behind the gap. A negative second index names a vehicle instead of a
 * body. The contact switches follow the same body order and are edited along with it. The
 * remaining functions answer questions about time, extents, subsystems and the reference body, and
 * place the vehicle ends of spring-dampers.
 */
#include "program/model/multibody/MBSystem.h"

#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/RunResultsLink.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace {

CMBSystem g_MBSystemObject;
MBEngine* g_pMBEngine = nullptr;

bool InList(int index, size_t size)
{
    return index >= 0 && static_cast<size_t>(index) < size;
}

// A negative index, such as a vehicle end, and one past the list both give null.
CMultiBodyElement* Relink(std::vector<std::unique_ptr<CMultiBodyElement>>& bodies, int32_t index)
{
    return InList(index, bodies.size()) ? bodies[size_t(index)].get() : nullptr;
}

// The body whose initial values stand for the model: the first, or the first
// selected one; null when there is none.
const CMultiBodyElement* ReferenceBody(const CMBSystem& s, bool selectedOnly)
{
    for (const auto& b : s.m_Bodies)
        if (!selectedOnly || b->m_nSelected) return b.get();
    return nullptr;
}

// Vehicle v is stored as the second index -(v + 1), so any negative value is a vehicle end; the
// first end must be linked to a body.
bool VehicleAttached(const CMBSpringDamper& s)
{
    return s.m_pBody1 && s.m_nBody2 < 0;
}

} // namespace

CMBSystem* g_pMBSystem = &g_MBSystemObject;

void SetMBEngine(MBEngine* engine)
{
    g_pMBEngine = engine;
}
MBEngine* GetMBEngine()
{
    return g_pMBEngine;
}

void DeleteMBSystem(CMBSystem*& system)
{
    // This object has static storage and must not reach delete; the caller's pointer keeps
    // pointing at it, emptied.
    if (system == &g_MBSystemObject) {
        system->Clear();
        return;
    }
    delete system;
    system = nullptr;
}

CMBSystem::CMBSystem(const CMBSystem& o)
{
    CopyFrom(o);
}

CMBSystem::CMBSystem(CMBSystem&& o) noexcept
{
    *this = std::move(o);
}

CMBSystem& CMBSystem::operator=(const CMBSystem& o)
{
    if (this != &o) {
        // The copy is built in full before anything here changes, so an exception while copying
        // leaves this system as it was.
        CMBSystem copy(o);
        *this = std::move(copy);
    }
    return *this;
}

CMBSystem& CMBSystem::operator=(CMBSystem&& o) noexcept
{
    if (this == &o) return *this;
    // The list owns its bodies through pointers, so moving it leaves each body at its address and
    // the elements' raw links stay good without relinking.
    m_Bodies = std::move(o.m_Bodies);
    m_SpringDampers = std::move(o.m_SpringDampers);
    m_Joints = std::move(o.m_Joints);
    m_SolverMatrix = std::move(o.m_SolverMatrix);
    m_SolverVector = std::move(o.m_SolverVector);
    // The source loses its matrix and vector, so its size has to drop to 0 with them.
    m_nSolverSize = std::exchange(o.m_nSolverSize, 0);
    m_bUseODE = o.m_bUseODE;
    m_dLastStep = o.m_dLastStep;
    m_dTimeStep = o.m_dTimeStep;
    m_ContactMatrix = std::move(o.m_ContactMatrix);
    m_p3DResources = o.m_p3DResources;
    m_dOccupantEndTime = o.m_dOccupantEndTime;
    m_dOccupantStartTime = o.m_dOccupantStartTime;
    std::copy(std::begin(o.m_SeatOffset), std::end(o.m_SeatOffset), m_SeatOffset);
    m_nAdjustBeltPoints = o.m_nAdjustBeltPoints;
    m_nActive = o.m_nActive;
    m_nFlags = o.m_nFlags;
    std::copy(std::begin(o.m_Extents), std::end(o.m_Extents), m_Extents);
    m_nSolverMode = o.m_nSolverMode;
    m_dLatestTime = o.m_dLatestTime;
    m_nOccupantCar = o.m_nOccupantCar;
    m_JointColour = o.m_JointColour;
    m_SpringDamperColour = o.m_SpringDamperColour;
    m_bReinit = o.m_bReinit;
    m_IterScratch = std::move(o.m_IterScratch);
    m_pJointMatrix = std::move(o.m_pJointMatrix);
    m_JointBlockPositions = std::move(o.m_JointBlockPositions);
    return *this;
}

CMBSystem::~CMBSystem()
{
    // Only the lists go; vehicles and the 3D view may outlive a temporary system.
    m_Joints.clear();
    // The bodies go last because joints and spring-dampers hold raw pointers to them.
    m_SpringDampers.clear();
    m_Bodies.clear();
}

// Appends to the lists, so they must be empty on entry: bodies already there would shift the
// places that the copied indices refer to. Bodies come first because the elements are linked to
// them. The solver's matrix, vector and size are not taken over.
void CMBSystem::CopyFrom(const CMBSystem& o)
{
    m_bUseODE = o.m_bUseODE;
    m_dLastStep = o.m_dLastStep;
    m_dTimeStep = o.m_dTimeStep;
    m_ContactMatrix = o.m_ContactMatrix;
    m_p3DResources = o.m_p3DResources;
    m_dOccupantEndTime = o.m_dOccupantEndTime;
    m_dOccupantStartTime = o.m_dOccupantStartTime;
    std::copy(std::begin(o.m_SeatOffset), std::end(o.m_SeatOffset), m_SeatOffset);
    m_nAdjustBeltPoints = o.m_nAdjustBeltPoints;
    m_nActive = o.m_nActive;
    m_nFlags = o.m_nFlags;
    std::copy(std::begin(o.m_Extents), std::end(o.m_Extents), m_Extents);
    m_nSolverMode = o.m_nSolverMode;
    m_dLatestTime = o.m_dLatestTime;
    m_nOccupantCar = o.m_nOccupantCar;
    m_JointColour = o.m_JointColour;
    m_SpringDamperColour = o.m_SpringDamperColour;
    m_bReinit = o.m_bReinit;
    for (const auto& b : o.m_Bodies) {
        m_Bodies.push_back(std::make_unique<CMultiBodyElement>(*b));
        m_Bodies.back()->Index = static_cast<int32_t>(m_Bodies.size() - 1);
    }
    for (const auto& s : o.m_SpringDampers) {
        auto c = std::make_unique<CMBSpringDamper>(*s);
        c->m_nBody1 = s->m_nBody1;
        c->m_nBody2 = s->m_nBody2;
        // The links must lead to this system's bodies; those of the source would dangle once it is
        // gone.
        c->m_pBody1 = Relink(m_Bodies, c->m_nBody1);
        c->m_pBody2 = Relink(m_Bodies, c->m_nBody2);
        m_SpringDampers.push_back(std::move(c));
    }
    for (const auto& j : o.m_Joints) {
        auto c = std::make_unique<CMBJoint>(*j);
        c->m_nBody1 = j->m_nBody1;
        c->m_nBody2 = j->m_nBody2;
        c->m_pBody1 = Relink(m_Bodies, c->m_nBody1);
        c->m_pBody2 = Relink(m_Bodies, c->m_nBody2);
        // A joint needs both bodies, so one that can't be linked is dropped and later joints move
        // up a place. Spring-dampers are all kept, as their second end may be a vehicle.
        if (c->HasBodies()) m_Joints.push_back(std::move(c));
    }
}

CMBSystem CMBSystem::Snapshot() const
{
    CMBSystem s(*this);
    // The copy holds every body in the same order, so equal indices pair up.
    for (size_t i = 0; i < m_Bodies.size(); ++i) s.m_Bodies[i]->CopyRunData(*m_Bodies[i]);
    // The copy has dropped joints without bodies, so its list may be shorter and its places
    // shifted; it is rebuilt from the source without that test.
    s.m_Joints.clear();
    for (const auto& j : m_Joints) {
        auto c = std::make_unique<CMBJoint>(*j);
        c->m_nBody1 = j->m_nBody1;
        c->m_nBody2 = j->m_nBody2;
        c->m_pBody1 = Relink(s.m_Bodies, c->m_nBody1);
        c->m_pBody2 = Relink(s.m_Bodies, c->m_nBody2);
        c->m_InitRelQuat = j->m_InitRelQuat;
        c->m_History = j->m_History;
        s.m_Joints.push_back(std::move(c));
    }
    for (size_t i = 0; i < m_SpringDampers.size(); ++i) s.m_SpringDampers[i]->m_History = m_SpringDampers[i]->m_History;
    return s;
}

// Empties the model and its solver data, also in the vehicles and the 3D view. Settings such as
// the time step, solver mode, colours and occupant times keep their values.
void CMBSystem::Clear()
{
    for (CCar& car : g_Cars) car.m_MBContactForces.Clear();
    m_ContactMatrix.clear();
    m_Joints.clear();
    m_SpringDampers.clear();
    m_Bodies.clear();
    m_JointBlockPositions.clear();
    m_nActive = 1;
    m_nFlags = 0;
    m_SolverMatrix = {};
    m_SolverVector = {};
    m_nSolverSize = 0;
    m_pJointMatrix.reset();
    if (m_p3DResources) m_p3DResources->Clear();
}

CMultiBodyElement* CMBSystem::AddBody()
{
    m_Bodies.push_back(std::make_unique<CMultiBodyElement>());
    m_Bodies.back()->Index = static_cast<int32_t>(m_Bodies.size() - 1);
    // The body has its own allocation, so the pointer survives growth of the list and ends with
    // the body's removal.
    return m_Bodies.back().get();
}

CMBJoint* CMBSystem::AddJoint()
{
    m_Joints.push_back(std::make_unique<CMBJoint>());
    return m_Joints.back().get();
}

CMBSpringDamper* CMBSystem::AddSpringDamper()
{
    m_SpringDampers.push_back(std::make_unique<CMBSpringDamper>());
    return m_SpringDampers.back().get();
}

void CMBSystem::RemoveBody(int k)
{
    if (!InList(k, m_Bodies.size())) return;
    const CMultiBodyElement* removed = m_Bodies[size_t(k)].get();
    // Closes the gap in the rows of earlier bodies. With k = 2, row 0 loses position 1, the pair
    // (0, 2); the pair (0, 3) slides from position 2 to 1, where it belongs once body 3 has become
    // body 2.
    for (int r = 0; r < k && size_t(r) < m_ContactMatrix.size(); ++r) {
        auto& row = m_ContactMatrix[size_t(r)];
        const size_t p = size_t(k - r - 1);
        if (p < row.size()) row.erase(row.begin() + std::ptrdiff_t(p));
    }
    // The row of the body itself; later rows move up by one, and their positions hold because they
    // count from the row's own body.
    if (size_t(k) < m_ContactMatrix.size()) m_ContactMatrix.erase(m_ContactMatrix.begin() + k);

    auto touches = [&](const auto& e) {
        return e->m_pBody1 == removed || e->m_pBody2 == removed || e->m_nBody1 == k || e->m_nBody2 == k;
    };
    // Must come before the renumbering, which turns k + 1 into k and would make the next body's
    // elements match too.
    std::erase_if(m_Joints, touches);
    std::erase_if(m_SpringDampers, touches);
    auto renumber = [k](auto& e) {
        // Vehicle ends are negative and so never exceed k; they keep their value.
        if (e->m_nBody1 > k) --e->m_nBody1;
        if (e->m_nBody2 > k) --e->m_nBody2;
    };
    for (auto& j : m_Joints) renumber(j);
    for (auto& s : m_SpringDampers) renumber(s);

    m_Bodies.erase(m_Bodies.begin() + k);
    for (size_t i = size_t(k); i < m_Bodies.size(); ++i) m_Bodies[i]->Index = static_cast<int32_t>(i);
}

void CMBSystem::RemoveJoint(int index)
{
    if (InList(index, m_Joints.size())) m_Joints.erase(m_Joints.begin() + index);
}

void CMBSystem::RemoveSpringDamper(int index)
{
    if (InList(index, m_SpringDampers.size())) m_SpringDampers.erase(m_SpringDampers.begin() + index);
}

void CMBSystem::SetContact(int i, int j, bool allowed)
{
    // Pairs outside the body list would leave rows no body can clear.
    if (i == j || !InList(i, m_Bodies.size()) || !InList(j, m_Bodies.size())) return;
    // Pairs are stored once, under the smaller index: bodies 4 and 1 use row 1, position 2,
    // whichever comes first.
    const size_t r = size_t(std::min(i, j));
    const size_t p = size_t(std::abs(i - j) - 1);
    if (r >= m_ContactMatrix.size()) {
        // A missing entry already means allowed, so the table grows only to switch a pair off; new
        // positions before it are filled with 1.
        if (allowed) return;
        m_ContactMatrix.resize(r + 1);
    }
    auto& row = m_ContactMatrix[r];
    if (row.size() < p + 1) {
        if (allowed) return;
        row.resize(p + 1, 1);
    }
    row[p] = allowed ? 1 : 0;
}

bool CMBSystem::IsContactEnabled(int i, int j) const
{
    if (i == j) return false;
    // A negative index is no body of the list, so no switch can exist for it.
    if (i < 0 || j < 0) return true;
    const size_t r = size_t(std::min(i, j));
    const size_t p = size_t(std::abs(i - j) - 1);
    if (r >= m_ContactMatrix.size() || p >= m_ContactMatrix[r].size()) return true;
    return m_ContactMatrix[r][p] != 0;
}

double CMBSystem::GetTime() const
{
    return m_Bodies.empty() ? 0.0 : m_Bodies.front()->m_dTime;
}

bool CMBSystem::GetExtentRect(float& left, float& top, float& right, float& bottom) const
{
    if (m_Bodies.empty()) return false;
    left = static_cast<float>(m_Extents[0]);
    // Top is the largest y and bottom the smallest, as in a plan with y pointing up.
    top = static_cast<float>(m_Extents[3]);
    right = static_cast<float>(m_Extents[1]);
    bottom = static_cast<float>(m_Extents[2]);
    return true;
}

int CMBSystem::GetSubsystemIds(std::vector<int32_t>& ids) const
{
    ids.clear();
    for (const auto& b : m_Bodies) {
        // Keeps ids sorted and free of duplicates: bodies with systems 3, 1, 3 give {1, 3} and the
        // result 2.
        const auto it = std::lower_bound(ids.begin(), ids.end(), b->System);
        if (it == ids.end() || *it != b->System) ids.insert(it, b->System);
    }
    return static_cast<int>(ids.size());
}

void CMBSystem::SelectSubsystem(int32_t key, bool select)
{
    // Replaces the whole selection: bodies of other subsystems are deselected, and select = false
    // clears all of them whatever the key.
    for (auto& b : m_Bodies) b->m_nSelected = select && (key == -1 || b->System == key) ? 1 : 0;
}

namespace {

// The first body's value at the display time, or the reference body's
// initial one; zero without bodies.
Tensa::Vector3d ReferenceValue(const CMBSystem& system, bool atDisplayTime, bool selectedOnly,
                               Tensa::Vector3d CMBBodyState::*stored, Tensa::Vector3d CMultiBodyElement::*initial)
{
    if (system.m_Bodies.empty()) return Tensa::Vector3d();
    // Here selectedOnly has no effect; it counts only for the initial values below.
    if (atDisplayTime) {
        CMBBodyState s;
        system.m_Bodies.front()->GetStateAtTime(RunResults().DisplayTime(), s);
        return s.*stored;
    }
    const CMultiBodyElement* b = ReferenceBody(system, selectedOnly);
    return b ? b->*initial : Tensa::Vector3d();
}

} // namespace

void CMBSystem::GetRefPosition(Tensa::Vector3d& result, bool atDisplayTime, bool selectedOnly) const
{
    result = ReferenceValue(*this, atDisplayTime, selectedOnly, &CMBBodyState::m_Pos, &CMultiBodyElement::m_InitPos);
}

void CMBSystem::GetRefPhi(Tensa::Vector3d& result, bool atDisplayTime, bool selectedOnly) const
{
    result = ReferenceValue(*this, atDisplayTime, selectedOnly, &CMBBodyState::m_Phi, &CMultiBodyElement::m_InitPhi);
}

void CMBSystem::GetRefVelocity(Tensa::Vector3d& result, bool atDisplayTime, int32_t key) const
{
    result = Tensa::Vector3d();
    if (m_Bodies.empty()) return;
    if (atDisplayTime) {
        CMBBodyState s;
        m_Bodies.front()->GetStateAtTime(RunResults().DisplayTime(), s);
        result = s.m_Vel;
        return;
    }
    for (const auto& b : m_Bodies)
        if (key == -1 || b->System == key) {
            result = b->m_InitVel;
            return;
        }
}

// Uses the third and fourth vehicle-attached spring-dampers in list order, so that order matters.
// Their first ends are taken to the world at the initial pose; x and z come from the third, y is
// the mean of both: 0.2 and 0.6 give 0.4. With fewer than four the result stays zero.
bool CMBSystem::GetSeatReferencePoint(Tensa::Vector3d& result) const
{
    result = Tensa::Vector3d();
    Tensa::Vector3d p[2];
    int found = 0;
    for (const auto& s : m_SpringDampers) {
        if (!VehicleAttached(*s)) continue;
        if (found >= 2 && found < 4) {
            QuatRotate(s->m_pBody1->m_InitQuat, s->JointPos1, p[found - 2]);
            p[found - 2] += s->m_pBody1->m_InitPos;
        }
        if (++found == 4) break;
    }
    if (found < 4) return false;
    result = {p[0].x, (p[0].y + p[1].y) / 2, p[0].z};
    return true;
}

void CMBSystem::SetSpringDamperVehicle(int vehicle)
{
    // Vehicle 2 becomes -3, and GetSpringDamperVehicle turns it back with 3 - 1. The number must
    // be 0 or more: -1 would give index 0, which is a body.
    for (auto& s : m_SpringDampers)
        if (VehicleAttached(*s)) s->m_nBody2 = -(vehicle + 1);
}

int CMBSystem::GetSpringDamperVehicle() const
{
    for (const auto& s : m_SpringDampers)
        if (VehicleAttached(*s)) return -s->m_nBody2 - 1;
    return -1;
}

bool MBVehicleAnchor(int32_t secondIndex, const Tensa::Vector3d& point, Tensa::Vector3d& anchor,
                     Tensa::Vector3d& vehiclePos)
{
    if (secondIndex >= 0) return false;
    // Widened to 64 bits because the smallest 32-bit value has no positive counterpart. An index
    // of -3 gives vehicle 2.
    const int64_t v = -int64_t(secondIndex) - 1;
    if (v >= kCarTableSize) return false;
    const Tensa::AffineTransformation3d& m = g_Cars[v].m_DynParams.GetLocalToWorldTransform();
    vehiclePos = m.translation;
    anchor = m.matrix * point + vehiclePos;
    return true;
}
