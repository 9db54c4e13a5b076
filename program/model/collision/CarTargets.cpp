/*
 * Keeps the positions that a car's simulated motion is pulled towards. GetTargetSlot turns a kind
 * and index into one slot, and the methods for a single target go through it, so an address
 * without a slot changes nothing and reads as not set. Moving and rotating walk over the rest
 * target and the intermediate targets directly and leave those without bValid as they are.
 */
#include "program/model/vehicle/Car.h"

#include <cmath>

CarTargetPos* CCar::GetTargetSlot(int kind, int index)
{
    return const_cast<CarTargetPos*>(static_cast<const CCar*>(this)->GetTargetSlot(kind, index));
}

const CarTargetPos* CCar::GetTargetSlot(int kind, int index) const
{
    if (kind == kTargetRest) return &m_RestTarget;
    if (kind == kTargetIntermediate) return index >= 0 && index < kCarInterTargets ? &m_Targets[index] : nullptr;
    // These kinds ignore index: kind 4 is slot 1 and kind 12 is slot 9. Slot 0 is reached only as
    // kind 2 with index 0.
    if (kind >= kTargetIntermediateFirstKind && kind <= kTargetIntermediateLastKind) return &m_Targets[kind - 3];
    return nullptr;
}

void CCar::SetTargetPos(const Tensa::Vector3d& pos, const Tensa::Vector3d& phi, int kind, int index)
{
    CarTargetPos* target = GetTargetSlot(kind, index);
    if (!target) return;
    target->Pos = pos;
    target->Phi = phi;
    target->bValid = 1;
}

int CCar::GetTargetPos(Tensa::Vector3d& pos, Tensa::Vector3d& phi, int kind, int index) const
{
    const CarTargetPos* target = GetTargetSlot(kind, index);
    if (target && target->bValid) {
        pos = target->Pos;
        phi = target->Phi;
        return target->bValid;
    }
    // Without a valid target the caller still gets a position, the start values of the axle data;
    // the result 0 tells the two cases apart.
    pos = m_AxleData.startPos;
    phi = m_AxleData.startPhi;
    return 0;
}

int CCar::IsTargetPosValid(int kind, int index) const
{
    const CarTargetPos* target = GetTargetSlot(kind, index);
    return target ? target->bValid : 0;
}

void CCar::ValidateTargetPos(int valid, int kind, int index)
{
    // Changes the flag alone, so a target switched off keeps its position and can be switched on
    // again.
    if (CarTargetPos* target = GetTargetSlot(kind, index)) target->bValid = valid;
}

void CCar::MoveAllTargetPos(double dx, double dy)
{
    auto move = [dx, dy](CarTargetPos& t) {
        if (!t.bValid) return;
        t.Pos.x += dx;
        t.Pos.y += dy;
    };
    move(m_RestTarget);
    for (CarTargetPos& t : m_Targets) move(t);
}

void CCar::RotateAllTargetPos(double angle, const Tensa::Vector2f& centre)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double cx = centre.x;
    const double cy = centre.y;
    auto rotate = [&](CarTargetPos& t) {
        if (!t.bValid) return;
        t.Phi.z += angle;
        // Both offsets are taken before Pos.x is overwritten, because the new y needs the old x.
        const double x = t.Pos.x - cx;
        const double y = t.Pos.y - cy;
        // The plan view keeps target positions in single precision.
        t.Pos.x = static_cast<float>(cx + c * x - s * y);
        t.Pos.y = static_cast<float>(cy + s * x + c * y);
    };
    rotate(m_RestTarget);
    for (CarTargetPos& t : m_Targets) rotate(t);
}
