#pragma once
// Small models for the finite-element library's tests.
#include "platform/elastra/ModelSmp.h"
#include "platform/fw/Clock.h"

#include <memory>
#include <string>

namespace elastra_test {

// One free node of 2 kg pulled by 1 kN along x, 0.1 ms steps, 1 ms outputs, 10 ms end.
inline const char* const kFreeNode =
    "*CONTROL\n10 0.1 1 0.9\n*MATERIALS 0\n*CONSTRAINTS 0\n*LOADS 1\n1 0 0 pull\n*PARTS 0\n"
    "*NODES 1\n7 0 0 0 2 -1 0\n*ELEMENTS 0\n*TRACKERS 4\n7 0 1 way\n7 1 1 speed\n7 2 1 acc\n7 5 0 energy\n*END\n";

// The free node with one output at the end of a run of 10^7 steps: a run
// that would take seconds, and looks at nothing between its outputs but the cancel check.
inline const char* const kLongFreeNode =
    "*CONTROL\n1000000 0.1 1000000 0.9\n*MATERIALS 0\n*CONSTRAINTS 0\n*LOADS 1\n1 0 0 pull\n*PARTS 0\n"
    "*NODES 1\n7 0 0 0 2 -1 0\n*ELEMENTS 0\n*TRACKERS 0\n*END\n";

// Two triangles of a square of 100 mm, one edge held, a load on the far corner.
inline const char* const kPlate =
    "# two triangles\n*CONTROL\n5 0 0.5 0.9\n*MATERIALS 2\n210 0.3 7.85e-06 Steel\n70 0.33 2.7e-06 Alu minium\n"
    "*CONSTRAINTS 2\n7 Clamp\n4 Slide\n*LOADS 1\n0 0 -1 push\n*PARTS 2\n16711680 Left\n255 Right\n"
    "*NODES 4\n1 0 0 0 0 0 -1\n2 100 0 0 0 -1 0\n3 100 100 0 0.5 1 -1\n4 0 100 0 0 0 -1\n"
    "*ELEMENTS 2\n1 0 0 1.5 0.3 100 3 1 2 3\n2 1 1 2 0.2 50 3 1 3 4 hidden\n"
    "*TRACKERS 1\n2 3 3 corner\n*END\n";

// Every kind of object, built through the lists.
inline std::unique_ptr<run::ModelSmp> FullModel()
{
    auto m = std::make_unique<run::ModelSmp>(1, "");
    auto steel = std::make_unique<run::Material>();
    steel->m_strName = "Steel";
    m->AddMaterial(std::move(steel));
    auto clamp = std::make_unique<run::Constraint>();
    clamp->m_strName = "Clamp";
    clamp->m_nFixed = run::Constraint::FixX | run::Constraint::FixZ;
    m->AddConstraint(std::move(clamp));
    auto load = std::make_unique<run::Load>();
    load->m_strName = "Push";
    load->m_Force = {0.25, -1.5, 3e-7};
    m->AddLoad(std::move(load));
    m->GetPartList().push_back({"Door", 0x123456});
    for (int i = 0; i < 4; ++i) {
        run::Node n;
        n.m_nId = 10 + i;
        n.m_Pos = {i == 1 || i == 2 ? 50.0 : 0.0, i >= 2 ? 40.5 : 0.0, 0.1 * i};
        n.m_dMass = 0.125 * i;
        n.m_nConstraint = i == 0 ? 0 : -1;
        n.m_nLoad = i == 2 ? 0 : -1;
        m->GetNodeList().push_back(n);
    }
    run::Element quad;
    quad.m_nId = 5;
    quad.m_nNodeCount = 4;
    quad.m_Nodes = {10, 11, 12, 13};
    quad.m_dThickness = 0.8;
    run::Element tria = quad;
    tria.m_nId = 6;
    tria.m_nNodeCount = 3;
    tria.m_Nodes = {10, 11, 12, 0};
    tria.m_bHidden = true;
    m->GetElementList().push_back(quad);
    m->GetElementList().push_back(tria);
    m->GetTrackerList().push_back({"corner speed", 12, run::TrackedQuantity::Velocity, 2});
    m->GetControlset() = {20, 0.01, 2, 0.5, false};
    return m;
}

// A clock installed for its scope that moves 10 ms on at every reading, so
// that a run's work takes time without a real clock: a run that asks it once
// per step has done 100 ms of work after ten steps.
class ScopedTickingClock : public fw::ManualClock {
public:
    ScopedTickingClock() { fw::SetClockService(this); }
    ~ScopedTickingClock() override { fw::SetClockService(nullptr); }
    ScopedTickingClock(const ScopedTickingClock&) = delete;
    ScopedTickingClock& operator=(const ScopedTickingClock&) = delete;
    int64_t Counter() const override { return ticks += frequency / 100; }
    mutable int64_t ticks = 0;
};

} // namespace elastra_test
