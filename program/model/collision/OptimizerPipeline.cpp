/*
 * Lets a serial search hand its trials to a worker pool while their results still take effect in
 * the order of the requests. Trial prepares a set here and queues it with its continuation; Finish
 * takes entries off the front once they are done, and only then do the result list, the counters
 * and the continuation see them. Later queues steps without a simulation in the same order, and
 * Drain empties the queue. When a continuation ends the search, Stop discards what was prepared
 * beyond it. Without a usable pool the trials run directly.
 */
#include "program/model/collision/OptimizerTrialPool.h"

#include "program/core/ProgramState.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/SimHelpers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

OptimizerTrialPool* g_pool = nullptr;

int VehiclesInUse()
{
    return std::clamp<int>(g_nCars, 0, kMaxCars);
}

// Compares the representation: 0.0 and -0.0 differ, and a NaN equals itself. The worker check asks
// for an identical error, not a close one.
bool SameBits(double a, double b)
{
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

} // namespace

void SetOptimizerTrialPool(OptimizerTrialPool* pool)
{
    g_pool = pool;
}

OptimizerTrialPool* GetOptimizerTrialPool()
{
    return g_pool;
}

std::vector<OptTrialStart> CaptureTrialStarts()
{
    std::vector<OptTrialStart> starts(static_cast<size_t>(VehiclesInUse()));
    for (size_t i = 0; i < starts.size(); ++i) {
        const CarAxleData& axle = g_Cars[i].m_AxleData;
        starts[i] = {axle.startPos, axle.startVel, axle.startPhi, axle.startAVel};
    }
    return starts;
}

void TakeTrialStarts(const std::vector<OptTrialStart>& starts)
{
    // A snapshot taken with another number of vehicles must not index past either array.
    const size_t n = std::min(starts.size(), static_cast<size_t>(VehiclesInUse()));
    for (size_t i = 0; i < n; ++i) {
        CarAxleData& axle = g_Cars[i].m_AxleData;
        axle.startPos = starts[i].pos;
        axle.startVel = starts[i].vel;
        axle.startPhi = starts[i].phi;
        axle.startAVel = starts[i].avel;
    }
}

OptimizerPipeline::OptimizerPipeline(COptimizer& optimizer, OptimizerTrialPool* pool) : m_opt(optimizer), m_pool(pool)
{
    // Watching every trial in the plan view needs each run here.
    if (m_pool && m_opt.m_bShowSingleResults) m_pool = nullptr;
    if (m_pool) {
        // A width of 0 or less means that no worker can be used; End still pairs with Begin.
        m_width = m_pool->Begin(m_opt);
        if (m_width <= 0) {
            m_pool->End();
            m_pool = nullptr;
        }
    }
    // Until a simulated trial has been taken back, Stop returns to the state found here.
    m_lastFinished = Capture(m_opt.m_Trial);
}

OptimizerPipeline::~OptimizerPipeline()
{
    if (m_pool) m_pool->End();
}

OptimizerPipeline::State OptimizerPipeline::Capture(const COptParamSet& trial) const
{
    State state;
    state.trial = trial;
    state.starts = CaptureTrialStarts();
    state.impactPoint = g_ImpactPoint;
    state.contactPlane = g_ContactPlaneDir;
    state.restitution = g_CoeffRest;
    state.friction = g_CoeffFriction;
    return state;
}

// Rebuilds the state from the job alone, because the globals may already hold the values of a
// trial prepared later. The contact angle becomes a unit vector: 0 gives (1, 0).
OptimizerPipeline::State OptimizerPipeline::FromJob(const OptTrialJob& job)
{
    State state;
    state.trial = job.set;
    state.starts = job.starts;
    state.impactPoint = job.set.ImpactPoint;
    state.contactPlane = Tensa::Vector2d(std::cos(job.set.dContactAngle), std::sin(job.set.dContactAngle));
    state.restitution = job.set.dRestitution;
    state.friction = job.set.dFriction;
    return state;
}

// StartNewRun has to come last, since the new run takes over the start values put back here.
void OptimizerPipeline::Restore(const State& state)
{
    TakeTrialStarts(state.starts);
    g_ImpactPoint = state.impactPoint;
    g_ContactPlaneDir = state.contactPlane;
    g_CoeffRest = state.restitution;
    g_CoeffFriction = state.friction;
    m_opt.m_Trial = state.trial;
    m_opt.StartNewRun();
}

// False means that the search is to end. With a pool, true says only that it may go on: the
// continuation can run in a later call, so whatever it captures by reference must live until
// Drain.
bool OptimizerPipeline::Trial(int applyHeadings, int applyPositions, std::function<bool(double)> then)
{
    if (m_stopped) return false;
    COptimizer& opt = m_opt;
    if (!m_pool) return then(opt.RunTrial(applyHeadings, applyPositions));

    // RunTrial up to its simulation.
    const int n = std::min<int>(VehiclesInUse(), kOptCars);
    for (int i = 0; i < n; ++i) {
        double& speed = opt.m_Trial.dSpeed[i];
        // Clamped before the lookup, so that different requests can share one result: with a
        // maximum of 100, speeds of 105 and 110 both become 100.
        speed = std::min(opt.m_dVMax[i], speed);
        if (!(speed > opt.m_dVMin[i])) speed = opt.m_dVMin[i];
    }
    Entry entry;
    double cached = kOptNoError;
    if (opt.FindResult(opt.m_Trial, &cached)) {
        entry.hit = entry.done = true;
        entry.error = cached;
    } else {
        // An equal set that is still queued is a hit as well; its error is looked up when this
        // entry reaches the front.
        for (const Entry& pending : m_entries) {
            if (!pending.job || !COptimizer::SameTrial(pending.prepared.set, opt.m_Trial)) continue;
            entry.hit = entry.onPending = true;
            break;
        }
    }
    if (entry.hit) {
        entry.prepared.set = opt.m_Trial;
        entry.then = std::move(then);
        return Push(std::move(entry));
    }

    // The start values as the set gives them, before the new run takes them over.
    opt.PrepareParameterSet(0, applyHeadings, applyPositions);
    entry.job = true;
    entry.prepared.id = m_nextId++;
    entry.prepared.set = opt.m_Trial;
    entry.prepared.starts = CaptureTrialStarts();
    entry.then = std::move(then);
    opt.StartNewRun();

    if (!m_checked) {
        // Finished first: a check that waits for its worker leaves nothing behind it.
        if (!Finish(true)) return false;
        m_checked = true;
        // The first simulated trial runs on a worker and here. The pool stays in use only if both
        // errors agree bit for bit; the local error is the one that counts in either case.
        bool sent = m_pool->Submit(entry.prepared);
        opt.UpdateImpactDialog(0);
        opt.SimulateToEnd(0);
        const double e = opt.EvaluateSolution();
        opt.AddResult(opt.m_Trial, e);
        ++opt.m_nEvaluations;
        uint32_t id = 0;
        double theirs = kOptNoError;
        OptPoolWait answer = OptPoolWait::Failed;
        // Results with other ids are passed over. If Submit failed, the answer stays Failed and
        // the pool is given up below.
        while (sent && (answer = m_pool->Wait(id, theirs)) == OptPoolWait::Result && id != entry.prepared.id) {}
        const bool aborted = answer == OptPoolWait::Aborted;
        if (answer != OptPoolWait::Result || !SameBits(theirs, e)) {
            // Workers that judge this trial otherwise than here take none.
            m_pool->End();
            m_pool = nullptr;
        }
        m_lastFinished = FromJob(entry.prepared);
        const bool go = entry.then(e);
        if (!go || aborted || g_bUserAbort) {
            m_stopped = true;
            return false;
        }
        return true;
    }

    if (!m_pool->Submit(entry.prepared)) {
        m_pool->End();
        m_pool = nullptr;
        // The refused trial joins the queue as an unfinished job, and Finish, now without a pool,
        // runs it here after those before it.
        m_entries.push_back(std::move(entry));
        return Finish(true);
    }
    ++m_inFlight;
    return Push(std::move(entry));
}

// With nothing queued the step runs at once; otherwise it waits its turn behind the trials
// requested before it.
bool OptimizerPipeline::Later(std::function<bool()> step)
{
    if (m_stopped) return false;
    if (m_entries.empty()) {
        if (!step() || g_bUserAbort) {
            m_stopped = true;
            return false;
        }
        return true;
    }
    Entry entry;
    entry.done = true;
    entry.step = std::move(step);
    return Push(std::move(entry));
}

bool OptimizerPipeline::Push(Entry entry)
{
    m_entries.push_back(std::move(entry));
    return Finish(false);
}

bool OptimizerPipeline::Drain()
{
    const bool finished = Finish(true);
    // Cleared so that the next search phase can use the pipeline; the result still tells that this
    // one was stopped.
    m_stopped = false;
    return finished;
}

// Takes finished entries off the front; an unfinished one holds back those behind it. Without
// waitAll it returns as soon as fewer than m_width jobs are in flight: at a width of 4, the call
// that submits the fourth waits for a result.
bool OptimizerPipeline::Finish(bool waitAll)
{
    for (;;) {
        while (!m_entries.empty() && !m_stopped) {
            Entry& front = m_entries.front();
            if (front.onPending && !front.done) {
                // The earlier trial has finished before this one reaches the front.
                front.done = true;
            }
            if (!front.done) break;
            if (!FinishFront()) return false;
        }
        if (m_stopped) return false;
        if (m_entries.empty()) return true;
        if (!waitAll && m_inFlight < m_width) return true;
        if (!m_pool) {
            RunHere();
            continue;
        }
        uint32_t id = 0;
        double error = kOptNoError;
        switch (m_pool->Wait(id, error)) {
        case OptPoolWait::Result:
            for (Entry& e : m_entries) {
                if (e.job && !e.done && e.prepared.id == id) {
                    e.done = true;
                    e.error = error;
                    // Lowered only for a matching entry, because Stop has already set the count to
                    // 0 for the jobs it discarded.
                    --m_inFlight;
                    break;
                }
            }
            break;
        case OptPoolWait::Aborted:
            // The stop comes after the trials already back, as between two serial trials.
            while (!m_entries.empty() && m_entries.front().done && !m_stopped)
                if (!FinishFront()) return false;
            Stop();
            return false;
        case OptPoolWait::Failed:
            m_pool->End();
            m_pool = nullptr;
            RunHere();
            break;
        }
    }
}

bool OptimizerPipeline::FinishFront()
{
    COptimizer& opt = m_opt;
    // Taken out before its code runs, so that Stop can clear the queue without touching it.
    Entry entry = std::move(m_entries.front());
    m_entries.pop_front();
    bool go = true;
    if (entry.step) {
        go = entry.step();
    } else {
        double e = entry.error;
        if (entry.hit) {
            // The equal trial ahead of this one has been through AddResult by now, so its error
            // can be found.
            if (entry.onPending) opt.FindResult(entry.prepared.set, &e);
            ++opt.m_nCacheHits;
        } else {
            opt.AddResult(entry.prepared.set, e);
            ++opt.m_nEvaluations;
            m_lastFinished = FromJob(entry.prepared);
        }
        // The continuation sees the trial's own set, the preparing goes on from the latest.
        const COptParamSet latest = opt.m_Trial;
        opt.m_Trial = entry.prepared.set;
        go = entry.then(e);
        opt.m_Trial = latest;
    }
    if (!go || g_bUserAbort) {
        Stop();
        return false;
    }
    return true;
}

void OptimizerPipeline::Stop()
{
    m_stopped = true;
    const bool prepared = !m_entries.empty();
    // Their results still come; they belong to no entry and are passed over.
    m_entries.clear();
    m_inFlight = 0;
    // The trials prepared after the one that stopped the search are undone.
    if (prepared)
        Restore(m_lastFinished);
    else
        m_opt.m_Trial = m_lastFinished.trial;
}

// The queue is refilled one entry at a time, so each FinishFront meets just the entry whose turn
// it is. Finished entries keep the workers' errors; the others are simulated here. After a stop
// the rest is dropped with the local queue.
void OptimizerPipeline::RunHere()
{
    // Where the serial search stands after the last trial taken back; every
    // trial still in flight then runs here in its order.
    std::deque<Entry> entries;
    entries.swap(m_entries);
    m_inFlight = 0;
    const COptParamSet latest = m_opt.m_Trial;
    for (Entry& entry : entries) {
        if (entry.job && !entry.done) {
            entry.error = m_opt.RunPreparedTrial(entry.prepared);
            entry.done = true;
        }
        m_entries.push_back(std::move(entry));
        if (!FinishFront()) return;
    }
    m_opt.m_Trial = latest;
}
