// The explicit central-difference run: lumped node masses, element edges as
// springs, constraints fixing directions, loads as node forces.
#include "platform/elastra/FEError.h"
#include "platform/elastra/ModelSmp.h"
#include "platform/elastra/ResultsData.h"
#include "platform/elastra/SolverState.h"
#include "platform/fw/Clock.h"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

namespace run {

namespace {

// Runs the explicit analysis of a shell model. PrepareModel checks the model and builds the Run
// arrays: masses, edge springs, rest lengths and the corners around each node. InitSimulation sets
// a prepared run to time zero, and Simulate advances it by calls of StepOnce, which moves the
// nodes and has ComputeAccelerations renew the forces. The calls must come in that order;
// InitSimulation throws without a Run. Node ids are turned into list indices while preparing, so
// the step loops work on indices alone. The result getters read the same Run arrays between steps.
std::string Number(int n)
{
    return std::to_string(n);
}

bool Finite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Node id to list index. Ids that lie close together, as meshes number them,
// are looked up in a table; scattered ids in a hash map.
class NodeLookup {
public:
    // Throws on an id given twice.
    explicit NodeLookup(const std::vector<Node>& nodes)
    {
        // With no nodes the table stays empty, and Find answers -1 for any id.
        if (nodes.empty()) return;
        auto [lo, hi] = std::minmax_element(nodes.begin(), nodes.end(),
                                            [](const Node& a, const Node& b) { return a.m_nId < b.m_nId; });
        m_first = lo->m_nId;
        // Widened to 64 bits before subtracting, because ids near both ends of int would overflow
        // it. The 1 counts both ends: ids 10 to 14 give a span of 5.
        const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi->m_nId) - m_first) + 1;
        // Four slots per node and 64 more: 100 nodes may spread over 464 ids before the hash map
        // takes over, so one far-off id cannot demand a huge table.
        m_table = span <= 4 * static_cast<uint64_t>(nodes.size()) + 64;
        if (m_table)
            m_slots.assign(static_cast<size_t>(span), -1);
        else
            m_map.reserve(nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i) {
            const int id = nodes[i].m_nId;
            bool added;
            if (m_table) {
                int& slot = m_slots[Slot(id)];
                added = slot < 0;
                if (added) slot = static_cast<int>(i);
            } else {
                added = m_map.emplace(id, static_cast<int>(i)).second;
            }
            if (!added) throw FEError("Node " + Number(id) + " is defined twice.");
        }
    }
    // -1 when no node has the id.
    int Find(int id) const
    {
        if (!m_table) {
            const auto it = m_map.find(id);
            return it == m_map.end() ? -1 : it->second;
        }
        // Ids under the lowest end here, ids past the highest at the size test below: with ids 10
        // to 14, both 9 and 15 give -1.
        if (m_slots.empty() || id < m_first) return -1;
        const uint64_t at = static_cast<uint64_t>(static_cast<int64_t>(id) - m_first);
        return at < m_slots.size() ? m_slots[static_cast<size_t>(at)] : -1;
    }

private:
    // For ids of the constructor's own nodes only; unlike Find it has no range check.
    size_t Slot(int id) const { return static_cast<size_t>(static_cast<int64_t>(id) - m_first); }
    bool m_table = true;
    int m_first = 0;
    std::vector<int> m_slots;
    std::unordered_map<int, int> m_map;
};

} // namespace

// Throws at the first broken rule and changes nothing. PrepareModel depends on it: after this
// check it indexes materials, constraints and loads without testing again.
void ModelSmp::CheckModel() const
{
    const NodeLookup index(m_Nodes);
    for (size_t i = 0; i < m_Nodes.size(); ++i) {
        const Node& n = m_Nodes[i];
        if (!Finite(n.m_Pos) || std::fabs(n.m_Pos.x) > 1e12 || std::fabs(n.m_Pos.y) > 1e12 ||
            std::fabs(n.m_Pos.z) > 1e12)
            throw FEError("Node " + Number(n.m_nId) + " has an invalid position.");
        // Written as a negated comparison so that NaN, which fails every comparison, is refused
        // too. Zero passes, since elements add their share of mass later.
        if (!(n.m_dMass >= 0) || !std::isfinite(n.m_dMass))
            throw FEError("Node " + Number(n.m_nId) + " has an invalid mass.");
        // -1 means no constraint; other values are indices into m_Constraints, not ids.
        if (n.m_nConstraint < -1 || n.m_nConstraint >= static_cast<int>(m_Constraints.size()))
            throw FEError("Node " + Number(n.m_nId) + " names no constraint.");
        if (n.m_nLoad < -1 || n.m_nLoad >= static_cast<int>(m_Loads.size()))
            throw FEError("Node " + Number(n.m_nId) + " names no load.");
    }
    // Modulus and density must be above zero because the wave speed is the root of their quotient.
    // The solver here does not use Poisson's ratio beyond this check.
    for (const auto& m : m_Materials)
        if (!(m->m_dYoung > 0) || !(m->m_dDensity > 0) || !std::isfinite(m->m_dYoung) ||
            !std::isfinite(m->m_dDensity) || !(m->m_dPoisson > -1 && m->m_dPoisson < 0.5))
            throw FEError("Material \"" + m->m_strName + "\" has invalid values.");
    for (const auto& l : m_Loads)
        if (!Finite(l->m_Force)) throw FEError("Load \"" + l->m_strName + "\" has an invalid force.");
    for (const Element& e : m_Elements) {
        // Made only for a message: a million elements would make a million texts.
        const auto name = [&e] { return "Element " + Number(e.m_nId); };
        if (e.m_nNodeCount != 3 && e.m_nNodeCount != 4) throw FEError(name() + " has an invalid node count.");
        if (e.m_nMaterial < 0 || e.m_nMaterial >= static_cast<int>(m_Materials.size()))
            throw FEError(name() + " names no material.");
        if (e.m_nPart < 0 || e.m_nPart >= static_cast<int>(m_Parts.size())) throw FEError(name() + " names no part.");
        if (!(e.m_dThickness > 0) || !std::isfinite(e.m_dThickness))
            throw FEError(name() + " has an invalid thickness.");
        if (!std::isfinite(e.m_dFriction) || !std::isfinite(e.m_dFactor))
            throw FEError(name() + " has invalid values.");
        Vec3 p[4];
        for (int k = 0; k < e.m_nNodeCount; ++k) {
            const int at = index.Find(e.m_Nodes[k]);
            if (at < 0) throw FEError(name() + " names node " + Number(e.m_Nodes[k]) + ", which does not exist.");
            for (int j = 0; j < k; ++j)
                if (e.m_Nodes[j] == e.m_Nodes[k]) throw FEError(name() + " uses a node twice.");
            p[k] = m_Nodes[static_cast<size_t>(at)].m_Pos;
        }
        // The area is measured against the shortest edge squared, so the test does not depend on
        // the size of the mesh: a shortest edge of 10 asks for an area above 1e-7. The edge itself
        // must be above zero because ElementStrain divides by the rest length.
        double shortest = std::numeric_limits<double>::max();
        for (int k = 0; k < e.m_nNodeCount; ++k)
            shortest = std::min(shortest, Length(p[(k + 1) % e.m_nNodeCount] - p[k]));
        if (!(ElementArea(p, e.m_nNodeCount) > 1e-9 * shortest * shortest) || !(shortest > 0))
            throw FEError(name() + " has no area.");
    }
    for (const Tracker& t : m_Trackers)
        if (index.Find(t.m_nNode) < 0) throw FEError("Tracker \"" + t.m_strName + "\" names no node.");
    CheckControlset();
}

// A time step of exactly 0 is valid and asks for the automatic step. The negated comparisons
// refuse NaN as well.
void ModelSmp::CheckControlset() const
{
    const Controlset& c = m_Controlset;
    // Steps and intervals below these would make a run that never ends.
    if (!(c.m_dEndTime >= 0) || !(c.m_dEndTime <= 1e9) || !(c.m_dTimeStep == 0 || c.m_dTimeStep >= kMinTimeStep) ||
        !std::isfinite(c.m_dTimeStep) || !(c.m_dOutputInterval >= 1e-6) || !std::isfinite(c.m_dOutputInterval) ||
        !(c.m_dStepFactor > 0) || !(c.m_dStepFactor <= 1))
        throw FEError("The control set has invalid values.");
}

// The caller passes the step that the run will take, fixed or automatic. An automatic step of 0,
// as from a model without elements, ends in the first throw.
void ModelSmp::CheckRunLength(double step) const
{
    static_assert(kMinTimeStep == 1e-9 && kMaxRunSteps == 1e8, "the messages below name both");
    if (!(step > 0) || !std::isfinite(step)) throw FEError("The model gives no time step: set one in the control set.");
    if (!(step >= kMinTimeStep))
        throw FEError("The automatic time step is below 1e-9 ms: raise the step factor or set a time step "
                      "in the control set.");
    // An end time of 10 with a step of 1e-6 and an output interval of 0.1 counts 1e7 + 100 steps,
    // which is within the limit.
    const Controlset& c = m_Controlset;
    // Every step of the step size and every output stop counts.
    const double steps = c.m_dEndTime / step + c.m_dEndTime / c.m_dOutputInterval;
    if (!(steps <= kMaxRunSteps))
        throw FEError("The model needs more than 100000000 steps to its end time: shorten the end time or "
                      "lengthen the time step or the output interval.");
}

// The new Run is built aside and moved into m_Run at the end, so a failed check leaves an earlier
// run as it was. Displacements are not sized here, so InitSimulation must follow before Simulate.
void ModelSmp::PrepareModel()
{
    CheckModel();
    auto run = std::make_unique<Run>();
    const size_t n = m_Nodes.size(), m = m_Elements.size();
    const NodeLookup index(m_Nodes);
    run->elementNodes.resize(m);
    run->restLength.resize(m);
    run->edgeStiffness.resize(m);
    run->mass.resize(n);
    run->fixed.assign(n, 0);
    run->external.assign(n, Vec3{});
    // Sum of the edge stiffnesses meeting at each node, needed only for the stable step below.
    std::vector<double> springSum(n, 0.0);
    double shortest = std::numeric_limits<double>::max();
    for (size_t i = 0; i < n; ++i) {
        const Node& node = m_Nodes[i];
        run->mass[i] = node.m_dMass;
        if (node.m_nConstraint >= 0) run->fixed[i] = m_Constraints[node.m_nConstraint]->m_nFixed;
        if (node.m_nLoad >= 0) run->external[i] = m_Loads[node.m_nLoad]->m_Force;
    }
    for (size_t e = 0; e < m; ++e) {
        const Element& el = m_Elements[e];
        const Material& mat = *m_Materials[el.m_nMaterial];
        Vec3 p[4];
        // The loop overwrites this for four corners. ComputeAccelerations tells the two shapes
        // apart by this -1.
        run->elementNodes[e][3] = -1; // a triangle
        for (int k = 0; k < el.m_nNodeCount; ++k) {
            run->elementNodes[e][k] = index.Find(el.m_Nodes[k]);
            p[k] = m_Nodes[run->elementNodes[e][k]].m_Pos;
        }
        // The element's mass is split evenly over its corners: area 100, thickness 1 and density
        // 7.85e-6 give 7.85e-4, so each corner of a quadrilateral gets 1.9625e-4.
        const double share = ElementArea(p, el.m_nNodeCount) * el.m_dThickness * mat.m_dDensity / el.m_nNodeCount;
        // Half the membrane stiffness per edge: an inner edge gets it from both sides.
        run->edgeStiffness[e] = 0.5 * mat.m_dYoung * el.m_dThickness;
        const double waveSpeed = std::sqrt(mat.m_dYoung / mat.m_dDensity); // [mm/ms]
        for (int k = 0; k < el.m_nNodeCount; ++k) {
            const int a = run->elementNodes[e][k];
            run->mass[a] += share;
            // Each corner touches two edges of its element, hence the factor 2.
            springSum[a] += 2 * run->edgeStiffness[e];
            // Edge k runs from corner k to the next, the last one back to corner 0.
            // ComputeAccelerations and ElementStrain read restLength in the same order.
            const double length = Length(p[(k + 1) % el.m_nNodeCount] - p[k]);
            run->restLength[e][k] = length;
            shortest = std::min(shortest, length / waveSpeed);
        }
    }
    run->rest.resize(n);
    for (size_t i = 0; i < n; ++i) run->rest[i] = m_Nodes[i].m_Pos;
    // Builds one packed list of corners, sorted by node. Counts go one place ahead, so that the
    // running sum turns them into starts: triangles 0-1-2 and 1-3-2 count 1, 2, 2, 1 and give the
    // starts 0, 1, 3, 5, 6. Node i owns the entries from cornerStart[i] up to, but without,
    // cornerStart[i + 1].
    run->cornerStart.assign(n + 1, 0);
    for (size_t e = 0; e < m; ++e)
        for (int k = 0; k < m_Elements[e].m_nNodeCount; ++k) ++run->cornerStart[run->elementNodes[e][k] + 1];
    for (size_t i = 0; i < n; ++i) run->cornerStart[i + 1] += run->cornerStart[i];
    run->corners.resize(static_cast<size_t>(run->cornerStart[n]));
    {
        // A copy of the starts serves as write positions, one per node. A corner is packed as 4 *
        // e + k: corner 2 of element 7 is 30, which gives back 30 / 4 = 7 and 30 % 4 = 2.
        std::vector<int> fill(run->cornerStart.begin(), run->cornerStart.end() - 1);
        for (size_t e = 0; e < m; ++e)
            for (int k = 0; k < m_Elements[e].m_nNodeCount; ++k)
                run->corners[static_cast<size_t>(fill[run->elementNodes[e][k]]++)] = static_cast<int>(4 * e) + k;
    }
    // The step from the shortest edge and the wave speed, held below the
    // springs' own stable step so that coarse and fine meshes both stay stable.
    double stable = shortest;
    for (size_t i = 0; i < n; ++i) {
        const bool loaded =
            springSum[i] > 0 || run->external[i].x != 0 || run->external[i].y != 0 || run->external[i].z != 0;
        // A node fixed in all directions, or with neither spring nor load, does not move, so it
        // needs no mass and sets no bound on the step.
        if (run->fixed[i] == (Constraint::FixX | Constraint::FixY | Constraint::FixZ) || !loaded) continue;
        if (!(run->mass[i] > 0)) throw FEError("Node " + Number(m_Nodes[i].m_nId) + " has no mass.");
        // The bound is 2 / omega, with omega squared taken as twice the stiffness sum over the
        // mass: a sum of 8 and a mass of 4 give omega 2 and a bound of 1.
        if (springSum[i] > 0) stable = std::min(stable, 2 / std::sqrt(2 * springSum[i] / run->mass[i]));
    }
    // Without elements there is no edge to derive a step from, and 0 marks that; the control set
    // must then give one.
    run->autoStep = m > 0 ? m_Controlset.m_dStepFactor * stable : 0;
    const double step = m_Controlset.m_dTimeStep > 0 ? m_Controlset.m_dTimeStep : run->autoStep;
    // Has to pass before the writers are closed and the old run is replaced.
    CheckRunLength(step);
    CloseFileWriters();
    m_Run = std::move(run);
    m_dTime = 0;
    m_dStep = step;
}

void ModelSmp::CheckRunSettings() const
{
    CheckControlset();
    CheckRunLength(m_Controlset.m_dTimeStep > 0 ? m_Controlset.m_dTimeStep : GetAutoTimeStep());
}

// The step factor went in when the model was prepared; a factor changed since then counts only
// after the next PrepareModel.
double ModelSmp::GetAutoTimeStep() const
{
    return m_Run ? m_Run->autoStep : 0;
}

// Needed before the node or element lists are exchanged, because the Run arrays are sized and
// indexed by the old lists.
void ModelSmp::ClearRunState()
{
    CloseFileWriters();
    m_Run.reset();
    m_dTime = 0;
    m_dPrevStep = 0;
}

// Masses, springs and rest lengths are kept, so a run can start over without preparing again.
void ModelSmp::InitSimulation()
{
    if (!m_Run) throw FEError("The model is not prepared.");
    // The control set may have changed since the model was prepared.
    CheckRunSettings();
    CloseFileWriters();
    Run& r = *m_Run;
    const size_t n = m_Nodes.size();
    r.pos = r.rest;
    r.disp.assign(n, Vec3{});
    r.halfVel.assign(n, Vec3{});
    r.acc.assign(n, Vec3{});
    r.force.assign(n, Vec3{});
    r.elementForce.assign(m_Elements.size(), {});
    m_dTime = 0;
    // A previous step of 0 makes the first StepOnce advance the velocity by half a step, as a
    // start from rest needs: a step of 0.2 gives a mean of 0.1.
    m_dPrevStep = 0;
    m_dStep = m_Controlset.m_dTimeStep > 0 ? m_Controlset.m_dTimeStep : r.autoStep;
    m_dNextOutput = m_Controlset.m_dOutputInterval;
    // No time of a run is -1, so Simulate refreshes even when it ends at time 0.
    m_dLastRefresh = -1;
    ComputeAccelerations();
}

// Works in two passes: each element writes its spring forces into its own entry, then each node
// sums the entries of its corners. The second loop relies on the barrier that ends the first; with
// nowait it could read forces not yet written.
void ModelSmp::ComputeAccelerations()
{
    Run& r = *m_Run;
    const long m = static_cast<long>(m_Elements.size());
    const long n = static_cast<long>(m_Nodes.size());
#pragma omp parallel num_threads(m_nThreads) if (m > 2048)
    {
#pragma omp for schedule(static)
        for (long e = 0; e < m; ++e) {
            const size_t el = static_cast<size_t>(e);
            const auto& ids = r.elementNodes[el];
            const int count = ids[3] < 0 ? 3 : 4;
            const double k0 = r.edgeStiffness[el];
            Vec3 p[4], f[4];
            for (int k = 0; k < count; ++k) p[k] = r.pos[static_cast<size_t>(ids[k])];
            for (int k = 0; k < count; ++k) {
                const int next = k + 1 == count ? 0 : k + 1;
                const Vec3 d = p[next] - p[k];
                const double length = Length(d);
                // Positive when stretched, so the ends are pulled together, and negative when
                // shortened. Stiffness 5, rest length 10 and length 12 give a pull of 10 along the
                // edge. An edge of zero length has no direction and gives no force.
                const double scale = length > 0 ? k0 * (length - r.restLength[el][k]) / length : 0.0;
                const Vec3 pull = d * scale;
                f[k] = f[k] + pull;
                f[next] = f[next] - pull;
            }
            auto& out = r.elementForce[el];
            for (int k = 0; k < 4; ++k) out[k] = k < count ? f[k] : Vec3{};
        }
        // Gathered node by node, so that no two threads add to one node.
#pragma omp for schedule(static)
        for (long i = 0; i < n; ++i) {
            const size_t node = static_cast<size_t>(i);
            Vec3 sum = r.external[node];
            for (int c = r.cornerStart[node]; c < r.cornerStart[node + 1]; ++c) {
                const int corner = r.corners[static_cast<size_t>(c)];
                sum = sum + r.elementForce[static_cast<size_t>(corner / 4)][corner % 4];
            }
            // Stored before the fixed directions are cleared, so NodeForce still shows what acts
            // on a support.
            r.force[node] = sum;
            // PrepareModel lets a node without mass pass only if it is fully fixed or nothing acts
            // on it, so zero is right here.
            Vec3 a = r.mass[node] > 0 ? sum * (1 / r.mass[node]) : Vec3{};
            if (r.fixed[node] & Constraint::FixX) a.x = 0;
            if (r.fixed[node] & Constraint::FixY) a.y = 0;
            if (r.fixed[node] & Constraint::FixZ) a.z = 0;
            r.acc[node] = a;
        }
    }
}

// The accelerations must belong to the present positions on entry; InitSimulation sees to it for
// the first step, the closing call for later ones. Steps of 0.1 and then 0.3 give a mean of 0.2.
void ModelSmp::StepOnce(double dt)
{
    Run& r = *m_Run;
    // Central differences with a step that may change: the half-step velocity
    // takes the mean of the two steps, which is exact for a constant acceleration.
    const double mean = 0.5 * (m_dPrevStep + dt);
    const long n = static_cast<long>(m_Nodes.size());
#pragma omp parallel for num_threads(m_nThreads) schedule(static) if (n > 4096)
    for (long i = 0; i < n; ++i) {
        const size_t node = static_cast<size_t>(i);
        // Fixed directions need no test here: their acceleration is 0, so their velocity stays 0.
        r.halfVel[node] = r.halfVel[node] + r.acc[node] * mean;
        r.disp[node] = r.disp[node] + r.halfVel[node] * dt;
        r.pos[node] = r.rest[node] + r.disp[node];
    }
    m_dTime += dt;
    m_dPrevStep = dt;
    ComputeAccelerations();
}

// Advances by ms but not past the end time, and can be called again to go on. A cancel or a
// refused refresh returns early with m_bStopped set, before the results file is written.
void ModelSmp::Simulate(double ms)
{
    if (!m_Run || m_Run->disp.size() != m_Nodes.size()) throw FEError("The model is not prepared.");
    const double end = m_Controlset.m_dEndTime;
    const double target = std::min(m_dTime + std::max(ms, 0.0), end);
    // Times closer than a millionth of a step count as equal; otherwise a rounding remainder would
    // be run as a step of its own.
    const double eps = 1e-6 * m_dStep;
    const double interval = m_Controlset.m_dOutputInterval;
    m_bStopped = false;
    // Outputs may lie far apart: the cancel check is asked by the clock.
    double lastPoll = fw::MonotonicSeconds();
    while (m_dTime < target - eps) {
        // Cut short to land on the next output or the target: with a step of 0.3 and an output at
        // 1.0 the steps are 0.3, 0.3, 0.3 and 0.1.
        const double dt = std::min({m_dStep, m_dNextOutput - m_dTime, target - m_dTime});
        StepOnce(dt);
        if (m_Cancel) {
            const double now = fw::MonotonicSeconds();
            if (now - lastPoll >= kCancelPollSeconds) {
                lastPoll = now;
                if (m_Cancel()) {
                    m_bStopped = true;
                    return;
                }
            }
        }
        if (std::fabs(m_dNextOutput - m_dTime) < eps) m_dTime = m_dNextOutput;
        if (std::fabs(target - m_dTime) < eps) m_dTime = target;
        // At time 1.0 with an interval of 0.5 the next output is (floor(2.5) + 1) * 0.5 = 1.5.
        if (m_dTime >= m_dNextOutput) {
            // Counted from the start so that the output times do not drift.
            m_dNextOutput = (std::floor(m_dTime / interval + 0.5) + 1) * interval;
            Output();
            m_dLastRefresh = m_dTime;
            if (m_Refresh && !m_Refresh()) {
                m_bStopped = true;
                return;
            }
        }
    }
    // A call that ends at an earlier target leaves the writers open for the next one.
    if (m_bWriters && m_dTime >= end && m_Results) {
        m_Results->WriteFile(ResultsPath());
        CloseFileWriters();
    }
    // Skipped when the last step ended on an output, which has already refreshed at this time.
    if (m_dLastRefresh != m_dTime) {
        m_dLastRefresh = m_dTime;
        if (m_Refresh) m_Refresh();
    }
}

void ModelSmp::ResetModel(int)
{
    if (!m_Run) return;
    InitSimulation();
}

Vec3 ModelSmp::NodeDisplacement(size_t node) const
{
    return m_Run && node < m_Run->disp.size() ? m_Run->disp[node] : Vec3{};
}

Vec3 ModelSmp::NodeVelocity(size_t node) const
{
    if (!m_Run || node >= m_Run->disp.size()) return {};
    // The stored velocity lies half a step behind the present time; the acceleration carries it
    // forward over that half.
    return m_Run->halfVel[node] + m_Run->acc[node] * (0.5 * m_dPrevStep);
}

Vec3 ModelSmp::NodeAcceleration(size_t node) const
{
    return m_Run && node < m_Run->acc.size() ? m_Run->acc[node] : Vec3{};
}

Vec3 ModelSmp::NodeForce(size_t node) const
{
    return m_Run && node < m_Run->force.size() ? m_Run->force[node] : Vec3{};
}

double ModelSmp::NodeMass(size_t node) const
{
    return m_Run && node < m_Run->mass.size() ? m_Run->mass[node] : 0;
}

// The order is xx, yy, zz, xy, yz, xz. A square whose four edges are all strained by 0.01 has a
// weight of 0.005 per edge, and its two edges along x add up to 0.01 in xx. A run that is prepared
// but not started gives zeros.
std::array<double, 6> ModelSmp::ElementStrain(size_t element) const
{
    std::array<double, 6> s{};
    if (!m_Run || element >= m_Run->elementNodes.size() || m_Run->pos.size() != m_Nodes.size()) return s;
    const Run& r = *m_Run;
    const int count = m_Elements[element].m_nNodeCount;
    for (int k = 0; k < count; ++k) {
        const Vec3 d = r.pos[r.elementNodes[element][(k + 1) % count]] - r.pos[r.elementNodes[element][k]];
        const double length = Length(d);
        if (!(length > 0)) continue;
        const Vec3 u = d * (1 / length);
        const double rest = r.restLength[element][k];
        // Edge strains projected on the axes; over a shell's edges uu^T averages to half the unit tensor.
        const double w = 2.0 / count * (length - rest) / rest;
        s[0] += w * u.x * u.x;
        s[1] += w * u.y * u.y;
        s[2] += w * u.z * u.z;
        s[3] += w * u.x * u.y;
        s[4] += w * u.y * u.z;
        s[5] += w * u.x * u.z;
    }
    return s;
}

// Each strain is multiplied by the modulus alone, with no coupling between directions.
std::array<double, 6> ModelSmp::ElementStress(size_t element) const
{
    std::array<double, 6> s = ElementStrain(element);
    if (element >= m_Elements.size()) return s;
    const int mat = m_Elements[element].m_nMaterial;
    const double young = mat >= 0 && static_cast<size_t>(mat) < m_Materials.size() ? m_Materials[mat]->m_dYoung : 0;
    for (double& v : s) v *= young;
    return s;
}

// Meant to be built once and passed to ElementPoints for many elements.
std::unordered_map<int, size_t> ModelSmp::NodeIndexMap() const
{
    std::unordered_map<int, size_t> index;
    index.reserve(m_Nodes.size());
    for (size_t i = 0; i < m_Nodes.size(); ++i) index.emplace(m_Nodes[i].m_nId, i);
    return index;
}

// The caller provides room for four points. Returns how many were set, or 0 when the element or
// one of its nodes is not found; some points may be written by then. Without a started run,
// deformed falls back to the undeformed positions.
int ModelSmp::ElementPoints(size_t element, Vec3* points, bool deformed,
                            const std::unordered_map<int, size_t>& index) const
{
    if (element >= m_Elements.size()) return 0;
    const Element& e = m_Elements[element];
    const bool moved = deformed && m_Run && m_Run->disp.size() == m_Nodes.size();
    for (int k = 0; k < e.m_nNodeCount; ++k) {
        size_t i = SIZE_MAX;
        if (moved) {
            i = static_cast<size_t>(m_Run->elementNodes[element][k]);
        } else {
            const auto it = index.find(e.m_Nodes[k]);
            if (it != index.end()) i = it->second;
        }
        if (i >= m_Nodes.size()) return 0;
        points[k] = moved ? m_Nodes[i].m_Pos + m_Run->disp[i] : m_Nodes[i].m_Pos;
    }
    return e.m_nNodeCount;
}

} // namespace run
