/*
 * Damages valid inputs with seeded mutations, hands them to a check and turns what it reports,
 * throws or overruns into test failures. Run gives each case a new Mutator seeded from the run's
 * seed, the reader's name and the case number, so a case does not depend on those before it. A
 * watchdog thread runs beside the loop; Start and Stop bracket the check and share state with it
 * under one mutex. Case counts gather in one map for the whole program, which the registered
 * environment prints after the tests.
 */
#include "tests/fuzz/FuzzDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

namespace fuzz {

namespace {

// Values that expose unchecked counts, sizes and offsets.
constexpr uint32_t kWords[] = {0, 1, 0x7FFFFFFF, 0xFFFFFFFF, 0x80000000, 0x7FFF, 0xFFFF, 0x10000};
constexpr uint16_t kShorts[] = {0, 0x7FFF, 0xFFFF, 0x8000, 0x7FFE};
const char* const kNumbers[] = {"0", "-1", "2147483647", "4294967295", "-2147483648", "1e308", "99999999999"};

// A variable that is unset, empty or followed by other characters gives the fallback: "12x" is
// ignored as a whole, while "0" is taken as 0.
uint64_t EnvNumber(const char* name, uint64_t fallback)
{
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(v, &end, 10);
    return end && *end == '\0' ? n : fallback;
}

// Writes the low byte first and stops at the end of the text, which never grows: 0x7FFF put on the
// last byte leaves just 0xFF there.
void Put(std::string& bytes, size_t at, uint64_t value, size_t width)
{
    for (size_t i = 0; i < width && at + i < bytes.size(); ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Stops the process when a case runs far past its cap: a reader in an endless
// loop would otherwise hold the whole run.
class Watchdog {
public:
    explicit Watchdog(std::chrono::milliseconds cap) : m_cap(cap), m_thread([this] { Watch(); }) {}
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Set under the mutex, so that the change cannot fall between the loop's test and its
            // wait and be missed. The join then keeps the members alive until the thread is done.
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void Start(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_what = what;
        m_started = std::chrono::steady_clock::now();
        m_running = true;
    }
    void Stop()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
    }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            // The wait releases the mutex, which lets Start and Stop in; a hang is noticed up to
            // about 200 ms late.
            m_wake.wait_for(lock, std::chrono::milliseconds(200));
            // With a cap of 2000 ms the process ends after 20 s. A case that passes its cap but
            // still returns is left to Run, which reports it as an ordinary failure.
            if (m_running && std::chrono::steady_clock::now() - m_started > 10 * m_cap) {
                std::fprintf(stderr, "fuzz: %s hangs (over %lld ms)\n", m_what.c_str(),
                             static_cast<long long>((10 * m_cap).count()));
                std::fflush(stderr);
                // A thread stuck in a reader cannot be ended from outside, so the whole process
                // goes; the message is flushed before that.
                std::abort();
            }
        }
    }

    const std::chrono::milliseconds m_cap;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_what;
    std::chrono::steady_clock::time_point m_started;
    bool m_running = false;
    bool m_stop = false;
    // Declared last, so that the mutex, the condition and the flags exist before Watch starts to
    // use them.
    std::thread m_thread;
};

// Cases run per reader over the whole program, printed when it ends: a long
// run shows what each reader was given.
std::map<std::string, int>& CasesRun()
{
    static std::map<std::string, int> cases;
    return cases;
}

class CaseCounts : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (CasesRun().empty()) return;
        int total = 0;
        for (const auto& [reader, cases] : CasesRun()) {
            std::printf("fuzz: %-40s %8d cases\n", reader.c_str(), cases);
            total += cases;
        }
        std::printf("fuzz: %-40s %8d cases\n", "all readers", total);
        std::fflush(stdout);
    }
};

// The test program owns the environment.
[[maybe_unused]] ::testing::Environment* const g_caseCounts = ::testing::AddGlobalTestEnvironment(new CaseCounts);

} // namespace

Settings SettingsFor(int shortRun)
{
    Settings s;
    s.seed = EnvNumber("COLVEX_FUZZ_SEED", 20261214);
    const uint64_t factor = EnvNumber("COLVEX_FUZZ_LONG", 0) ? 100 : 1;
    // An explicit number of iterations wins over the long run: 400 becomes 40000 with the factor,
    // but COLVEX_FUZZ_ITERATIONS=50 gives 50 in both modes.
    s.iterations = static_cast<int>(EnvNumber("COLVEX_FUZZ_ITERATIONS", static_cast<uint64_t>(shortRun) * factor));
    return s;
}

std::string Mutator::Mutate(const std::string& valid)
{
    std::string bytes = valid;
    m_applied.clear();
    // Each step works on the result of the one before, so the positions noted refer to the text as
    // it was at that step.
    const size_t steps = 1 + Below(4);
    for (size_t i = 0; i < steps; ++i) MutateOnce(bytes);
    return bytes;
}

void Mutator::MutateOnce(std::string& bytes)
{
    // The position may equal the size: insertions then append, while changes in place alter
    // nothing but are still noted.
    const size_t at = Below(bytes.size() + 1);
    const auto note = [this](const std::string& what, size_t where) {
        m_applied += what + "@" + std::to_string(where) + " ";
    };
    switch (Below(9)) {
    case 0:
        if (at < bytes.size()) bytes[at] = static_cast<char>(bytes[at] ^ (1 << Below(8)));
        note("flip", at);
        break;
    case 1:
        bytes.resize(at);
        note("cut", at);
        break;
    case 2: {
        const size_t n = 1 + Below(64);
        std::string extra;
        for (size_t k = 0; k < n; ++k) extra += static_cast<char>(Below(256));
        bytes.insert(at, extra);
        note("insert" + std::to_string(n), at);
        break;
    }
    case 3: {
        // A slice of the file repeated: records and sections appear twice.
        const size_t from = Below(bytes.size() + 1);
        const size_t n = std::min<size_t>(1 + Below(256), bytes.size() - from);
        bytes.insert(at, bytes.substr(from, n));
        note("repeat" + std::to_string(n), at);
        break;
    }
    case 4: {
        // The count is clamped to what is left after the position, so an erase at the end removes
        // nothing.
        const size_t n = std::min<size_t>(1 + Below(32), bytes.size() - std::min(at, bytes.size()));
        bytes.erase(at, n);
        note("erase" + std::to_string(n), at);
        break;
    }
    case 5: {
        // Fields written field by field start anywhere; favour 4-byte steps.
        const size_t where = Below(2) ? at & ~size_t{3} : at;
        Put(bytes, where, kWords[Below(std::size(kWords))], 4);
        note("word", where);
        break;
    }
    case 6:
        Put(bytes, at, kShorts[Below(std::size(kShorts))], 2);
        note("short", at);
        break;
    case 7:
        if (at < bytes.size()) bytes[at] = static_cast<char>(Below(2) ? 0xFF : Below(256));
        note("byte", at);
        break;
    case 8: {
        // A number of a text file: the digits at or after the position.
        size_t b = bytes.find_first_of("0123456789", at);
        // With no digit after the position the search starts again from the front; a text without
        // digits stays as it is and gets no note.
        if (b == std::string::npos) b = bytes.find_first_of("0123456789");
        if (b == std::string::npos) break;
        size_t e = b;
        while (e < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[e])) || bytes[e] == '.')) ++e;
        // A sign before the digits is not part of the match, so "-0.25" can become "--1". The
        // replacement may also change the length of the text.
        bytes.replace(b, e - b, kNumbers[Below(std::size(kNumbers))]);
        note("number", b);
        break;
    }
    }
}

void Run(const std::string& reader, const std::vector<std::string>& valid, const Check& check, const Settings& settings)
{
    ASSERT_FALSE(valid.empty()) << reader;
    // Each reader its own stream of cases, so that adding one changes no other.
    const uint64_t readerSeed = settings.seed ^ std::hash<std::string>()(reader);
    Watchdog watchdog(settings.caseCap);
    int failures = 0;
    // References to map values stay valid when other readers are added, so the count can be raised
    // through this one.
    int& run = CasesRun()[reader];
    // Five failures end the reader's run, so that one broken spot does not flood the report.
    for (int i = 0; i < settings.iterations && failures < 5; ++i, ++run) {
        Mutator mutator(readerSeed + static_cast<uint64_t>(i));
        // The inputs take turns: with eight of them, case 10 damages input 2.
        const size_t which = static_cast<size_t>(i) % valid.size();
        const std::string bytes = mutator.Mutate(valid[which]);
        // Put together before the check runs, because the watchdog needs the text if the check
        // never returns.
        const std::string what = reader + " seed " + std::to_string(settings.seed) + " case " + std::to_string(i) +
                                 " (input " + std::to_string(which) + ", " + mutator.Applied() + ")";
        watchdog.Start(what);
        const auto start = std::chrono::steady_clock::now();
        std::string fault;
        try {
            fault = check(bytes);
        } catch (const std::exception& e) {
            fault = std::string("exception escaped: ") + e.what();
        } catch (...) {
            fault = "exception escaped";
        }
        const auto took = std::chrono::steady_clock::now() - start;
        watchdog.Stop();
        // The time is added to a fault already found, or becomes the fault if the check was
        // otherwise content.
        if (took > settings.caseCap)
            fault +=
                " took " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) + " ms";
        if (!fault.empty()) {
            ++failures;
            ADD_FAILURE() << what << ": " << fault;
        }
    }
}

} // namespace fuzz
