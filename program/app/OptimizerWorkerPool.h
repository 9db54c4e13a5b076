#pragma once
// The optimiser's worker processes: the program itself, started without a
// window with --optimizer-worker, one per processor the program may use.
// They are started once, ahead of the first search where they can be, and
// kept until the pool goes; each search hands them the program as it stands.
#include "program/model/collision/OptimizerTrialPool.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The option that starts the program as a worker on descriptor 3.
inline constexpr char kOptimizerWorkerOption[] = "--optimizer-worker";

class OptimizerWorkerPool : public OptimizerTrialPool {
public:
    // program: the worker program. workers: how many; 0 takes one per
    // processor the program may use, at most eight, and none on a single one.
    explicit OptimizerWorkerPool(std::filesystem::path program, int workers = 0);
    ~OptimizerWorkerPool() override;
    OptimizerWorkerPool(const OptimizerWorkerPool&) = delete;
    OptimizerWorkerPool& operator=(const OptimizerWorkerPool&) = delete;

    // Starts the workers without waiting for them.
    void StartAhead() override;
    int Begin(COptimizer& optimizer) override;
    bool Submit(const OptTrialJob& job) override;
    OptPoolWait Wait(uint32_t& id, double& error) override;
    void End() override;

    // The workers started and not stopped.
    int Workers() const { return static_cast<int>(m_workers.size()); }
    // The trials the workers answered since the pool was made.
    int Answered() const { return m_answered; }
    // Why the last search stayed in this process; empty when it did not.
    const std::string& LastRefusal() const { return m_refusal; }

private:
    struct Worker {
        int fd = -1;
        int32_t pid = 0;
        int outstanding = 0;
        bool ready = false;
    };
    bool StartWorkers();
    void StopWorkers();
    bool WriteSearchFolder(COptimizer& optimizer);
    void RemoveSearchFolder();
    // One message from any worker within the time; the worker's index, -1
    // when none came, -2 when a worker failed.
    int Receive(int timeoutMs, std::string& message);

    std::filesystem::path m_program;
    int m_wanted = 0;
    std::vector<Worker> m_workers;
    std::filesystem::path m_folder;
    std::string m_refusal;
    bool m_broken = false;
    int m_answered = 0;
};

// The number of processors this process may run on.
int UsableProcessors();
