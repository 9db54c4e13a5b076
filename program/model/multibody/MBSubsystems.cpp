/*
 * Counts, measures, moves and turns the bodies of one subsystem, or of the whole model when the
 * system number is -1. A test on the body's System number decides membership throughout, so
 * without a matching body a query gives zero and an edit changes nothing. Moving and turning work
 * on the initial poses with one common shift or turn, which keeps the bodies' arrangement among
 * themselves.
 */
#include "program/model/multibody/MBSystem.h"

#include <algorithm>
#include <limits>

namespace {

bool Taken(const CMultiBodyElement& b, int32_t system)
{
    return system == -1 || b.System == system;
}

const CMultiBodyElement* FirstOf(const CMBSystem& s, int32_t system)
{
    for (const auto& b : s.m_Bodies)
        if (Taken(*b, system)) return b.get();
    return nullptr;
}

// Elements whose first body is of the subsystem; one without a first body
// belongs to none.
template <class List>
int CountByFirstBody(const CMBSystem& s, const List& list, int32_t system)
{
    if (system == -1) return static_cast<int>(list.size());
    int n = 0;
    for (const auto& e : list) {
        const int k = e->m_nBody1;
        // The range checks come first, so that an index that names no body never reaches the list.
        if (k >= 0 && size_t(k) < s.m_Bodies.size() && s.m_Bodies[size_t(k)]->System == system) ++n;
    }
    return n;
}

} // namespace

int CMBSystem::GetBodyCount(int32_t system) const
{
    return static_cast<int>(
        std::count_if(m_Bodies.begin(), m_Bodies.end(), [system](const auto& b) { return Taken(*b, system); }));
}

int CMBSystem::GetJointCount(int32_t system) const
{
    return CountByFirstBody(*this, m_Joints, system);
}

int CMBSystem::GetSpringDamperCount(int32_t system) const
{
    return CountByFirstBody(*this, m_SpringDampers, system);
}

Tensa::Vector3d CMBSystem::GetSubsystemMinCorner(int32_t system) const
{
    constexpr float kBig = std::numeric_limits<float>::max();
    float lo[3] = {kBig, kBig, kBig};
    bool any = false;
    for (const auto& b : m_Bodies) {
        if (!Taken(*b, system)) continue;
        any = true;
        // The three low bits of corner choose the signs: corner 5 gives +m_dA, -m_dB, +m_dC. All
        // eight are needed, since in a turned body any of them can be the lowest.
        for (int corner = 0; corner < 8; ++corner) {
            const Tensa::Vector3d local(corner & 1 ? b->m_dA : -b->m_dA, corner & 2 ? b->m_dB : -b->m_dB,
                                        corner & 4 ? b->m_dC : -b->m_dC);
            const Tensa::Vector3d p = b->m_R * local + b->m_Pos;
            for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], static_cast<float>(p[k]));
        }
    }
    // Without a body lo still holds the largest float, which must not get out as a position.
    if (!any) return Tensa::Vector3d();
    return Tensa::Vector3d(lo[0], lo[1], lo[2]);
}

Tensa::Vector3d CMBSystem::GetSubsystemInitAngles(int32_t system) const
{
    const CMultiBodyElement* b = FirstOf(*this, system);
    return b ? b->m_InitPhi : Tensa::Vector3d();
}

Tensa::Vector3d CMBSystem::GetSubsystemInitVelocity(int32_t system) const
{
    const CMultiBodyElement* b = FirstOf(*this, system);
    return b ? b->m_InitVel : Tensa::Vector3d();
}

void CMBSystem::MoveSubsystemTo(int32_t system, const Tensa::Vector3d& p)
{
    // Taken once before the loop, so every body gets the same shift: a corner at x = 1 sent to x =
    // 4 moves them all by 3.
    const Tensa::Vector3d d = p - GetSubsystemMinCorner(system);
    for (auto& b : m_Bodies)
        if (Taken(*b, system)) b->MoveInitPos(d);
}

void CMBSystem::RotateSubsystemTo(int32_t system, const Tensa::Vector3d& angles)
{
    const CMultiBodyElement* ref = FirstOf(*this, system);
    if (!ref) return;
    Tensa::Matrix3d r;
    r.RotZYX(angles.x, angles.y, angles.z);
    Tensa::Quat4d delta;
    delta.Set(r);
    Tensa::Quat4d refInverse;
    refInverse.Invert(ref->m_InitQuat);
    // The turn from the reference body's present orientation to the wanted one: for headings
    // alone, 30 degrees sent to 90 gives 60, and a second body at 45 ends at 105.
    delta.Mul(refInverse);
    // A copy: the loop turns the reference body as well.
    const Tensa::Vector3d centre = ref->m_InitPos;
    for (auto& b : m_Bodies)
        if (Taken(*b, system)) b->RotateInitAbout(delta, centre);
}

void CMBSystem::SetSubsystemVelocity(int32_t system, const Tensa::Vector3d& v)
{
    for (auto& b : m_Bodies)
        if (Taken(*b, system)) b->SetInitVelocity(v);
}
