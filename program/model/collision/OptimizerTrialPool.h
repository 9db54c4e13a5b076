#pragma once
// Trials run by worker processes. The search prepares every trial here, in
// the order the serial search runs them: the draws, the start values each
// trial's set gives the vehicles, the result cache. Workers only simulate and
// judge; their errors are taken back in the same order, so that the results,
// the counters and the best trial are the serial run's in every digit. The
// project layer installs the pool; without one every trial runs here.
#include "program/model/collision/Optimizer.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

// The user copy of one vehicle's start state, as a trial's set left it.
struct OptTrialStart {
    Tensa::Vector3d pos;  // [m]
    Tensa::Vector3d vel;  // [m/s]
    Tensa::Vector3d phi;  // [rad]
    Tensa::Vector3d avel; // [rad/s]
};

// One prepared trial: its set and every vehicle's start state.
struct OptTrialJob {
    uint32_t id = 0;
    COptParamSet set;
    std::vector<OptTrialStart> starts;
};

enum class OptPoolWait { Result, Aborted, Failed };

class OptimizerTrialPool {
public:
    virtual ~OptimizerTrialPool() = default;
    // The optimiser is about to be used: workers that take long to start
    // may start now, without the caller waiting for them.
    virtual void StartAhead() {}
    // Hands the workers the program as it stands at the start of a search;
    // the number of trials they take at once, 0 when the search stays here.
    virtual int Begin(COptimizer& optimizer) = 0;
    virtual bool Submit(const OptTrialJob& job) = 0;
    // The next result of any job in flight. Aborted when the user asked to
    // stop while it waited; Failed when the workers cannot go on.
    virtual OptPoolWait Wait(uint32_t& id, double& error) = 0;
    // The search ends: the workers answer what they still have, and it is dropped.
    virtual void End() = 0;
};

// Installs the pool (not owned); null leaves every trial in this process.
void SetOptimizerTrialPool(OptimizerTrialPool* pool);
OptimizerTrialPool* GetOptimizerTrialPool();

// Every vehicle's start state as it stands, and the vehicles given the
// start states (as many as both have).
std::vector<OptTrialStart> CaptureTrialStarts();
void TakeTrialStarts(const std::vector<OptTrialStart>& starts);

// The trials of one search in flight. Each trial is prepared at once; its
// continuation runs with its error in the order the trials were asked for,
// with m_Trial set to the trial's set. A continuation that returns false, or
// the user's stop, ends the batch: the later trials are dropped and the
// program stands where the serial search would have stopped; Drain begins
// the next batch.
class OptimizerPipeline {
public:
    OptimizerPipeline(COptimizer& optimizer, OptimizerTrialPool* pool);
    ~OptimizerPipeline();
    OptimizerPipeline(const OptimizerPipeline&) = delete;
    OptimizerPipeline& operator=(const OptimizerPipeline&) = delete;

    // Whether trials go to workers; otherwise every trial runs at once here.
    bool Parallel() const { return m_pool != nullptr; }
    // RunTrial(applyHeadings, applyPositions) with its error handed to then.
    // False once the batch has ended.
    bool Trial(int applyHeadings, int applyPositions, std::function<bool(double)> then);
    // A step of the search that has no trial of its own, run in its place in the order.
    bool Later(std::function<bool()> step);
    // Waits for every trial in flight; false when the batch ended early.
    bool Drain();

private:
    struct Entry {
        bool job = false; // simulated by a worker
        bool hit = false; // taken from the result cache
        bool done = false;
        bool onPending = false; // a hit on an earlier trial still in flight
        double error = kOptNoError;
        OptTrialJob prepared; // the set, and the start values when job
        std::function<bool(double)> then;
        std::function<bool()> step;
    };
    struct State {
        COptParamSet trial;
        std::vector<OptTrialStart> starts;
        Tensa::Vector3d impactPoint;
        Tensa::Vector2d contactPlane;
        double restitution = 0;
        double friction = 0;
    };

    bool Push(Entry entry);
    // Runs the continuations whose trials are back; with wait, waits for
    // results until fewer than the pool's width are in flight.
    bool Finish(bool waitAll);
    bool FinishFront();
    // The program back where it stood when the trial was prepared.
    void Restore(const State& state);
    State Capture(const COptParamSet& trial) const;
    static State FromJob(const OptTrialJob& job);
    void Stop();
    // The pool failed: the trials in flight run here, in order.
    void RunHere();

    COptimizer& m_opt;
    OptimizerTrialPool* m_pool;
    int m_width = 0;
    int m_inFlight = 0;
    // The first simulated trial runs here as well, and the worker's error
    // must be the same to the last bit; otherwise the search stays here.
    bool m_checked = false;
    bool m_stopped = false; // the batch ended early; Drain begins the next
    uint32_t m_nextId = 1;
    std::deque<Entry> m_entries;
    State m_lastFinished; // where the program stood after the last finished job
};
