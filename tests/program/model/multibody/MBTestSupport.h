/*
 * Gives the multibody tests a system and short helpers to fill it. Bodies have to be added first,
 * since Join and Spring look them up by index and store both the index and the pointer. No
 * simulation is started here; tests call InitSimulation or DetectContacts themselves.
 */
#pragma once
// Hand-built multibody systems beside a fresh vehicle table.
#include "program/model/multibody/MBSystem.h"
#include "tests/program/model/vehicle/CarTestSupport.h"

class MBTest : public CarTest {
protected:
    // Without this a new system would ask for the external engine.
    MBTest() { system.m_bUseODE = false; }

    CMultiBodyElement& Add(const Tensa::Vector3d& pos, double mass = 1.0)
    {
        CMultiBodyElement& b = *system.AddBody();
        b.m_dMass = mass;
        // Has to follow the mass, which it uses.
        b.CalcInertia();
        b.SetInitPos(pos);
        return b;
    }

    CMBJoint& Join(int first, int second, const Tensa::Vector3d& p1, const Tensa::Vector3d& p2,
                   CMBJointType type = CMBJointType::BALL_SOCKET)
    {
        CMBJoint& j = *system.AddJoint();
        j.m_nBody1 = first;
        j.m_nBody2 = second;
        j.m_pBody1 = &system.Body(size_t(first));
        j.m_pBody2 = &system.Body(size_t(second));
        j.JointPos1 = p1;
        j.JointPos2 = p2;
        j.m_nType = type;
        return j;
    }

    // second < 0 fixes the second end to vehicle -(second + 1).
    CMBSpringDamper& Spring(int first, int second, const Tensa::Vector3d& p1 = {}, const Tensa::Vector3d& p2 = {})
    {
        CMBSpringDamper& s = *system.AddSpringDamper();
        s.m_nBody1 = first;
        s.m_nBody2 = second;
        // A negative index has no body, so the pointer stays null.
        s.m_pBody1 = first >= 0 ? &system.Body(size_t(first)) : nullptr;
        s.m_pBody2 = second >= 0 ? &system.Body(size_t(second)) : nullptr;
        s.JointPos1 = p1;
        s.JointPos2 = p2;
        return s;
    }

    CMBSystem system;
};
