#pragma once
// Our own fuzz driver: valid files that the project writes itself are damaged
// by deterministic, seeded mutations and handed to a reader, case by case,
// each under a time cap. A case passes when the reader neither crashes, nor
// trips a sanitizer, nor hangs, and its check finds nothing wrong.
//
// COLVEX_FUZZ_LONG=1 multiplies the number of cases by 100 (a long run);
// COLVEX_FUZZ_ITERATIONS=n sets the cases per reader, COLVEX_FUZZ_SEED=s the
// seed. A failure names the reader, the seed and the case, which is all a
// rerun needs. The program prints the cases each reader was given at its end.
#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace fuzz {

// A case over this is a failure.
constexpr std::chrono::milliseconds kCaseCap{2000};

struct Settings {
    uint64_t seed = 0;
    int iterations = 0;
    // Checks that save and read again what a reader accepted do more per case.
    std::chrono::milliseconds caseCap = kCaseCap;
};

// The run's settings: `shortRun` cases per reader unless the environment asks
// for another number.
Settings SettingsFor(int shortRun);

// One damaged copy of a valid input at a time, reproducible from the seed.
class Mutator {
public:
    explicit Mutator(uint64_t seed) : m_random(seed) {}
    // One to four mutations stacked: a bit flipped, the end cut, bytes added
    // or removed, a 32-, 16- or 8-bit field set to 0, 0x7FFFFFFF, 0xFFFFFFFF
    // and their kin, or a number in text replaced by such a value.
    std::string Mutate(const std::string& valid);
    // What the last Mutate did, for the failure message.
    const std::string& Applied() const { return m_applied; }

private:
    size_t Below(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(m_random) : 0; }
    void MutateOnce(std::string& bytes);

    std::mt19937_64 m_random;
    std::string m_applied;
};

// The check returns an empty text when the reader behaved, otherwise what it
// did wrong; an exception that escapes the check fails the case as well.
using Check = std::function<std::string(const std::string& bytes)>;

// Runs `check` over the settings' number of mutations of the valid inputs and
// reports every failing case (at most a few per reader) to the running test.
void Run(const std::string& reader, const std::vector<std::string>& valid, const Check& check,
         const Settings& settings);

} // namespace fuzz
