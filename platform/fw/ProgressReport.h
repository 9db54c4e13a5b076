#pragma once
// A long operation's progress through the progress service: the window
// appears only when the work lasts, is moved a few times a second and asked
// for the user's Cancel as often; between those, a step costs one reading of
// the tick count.
#include "platform/fw/ProgressService.h"

#include <cstdint>
#include <string>

namespace fw {

class ProgressReport {
public:
    // The window's gauge carries this id.
    static constexpr int kGaugeId = 1087;
    // Work that ends sooner shows no window [ms].
    static constexpr uint32_t kShowAfter = 500;
    // Between two updates of the window [ms].
    static constexpr uint32_t kUpdateEvery = 200;

    explicit ProgressReport(std::wstring caption);
    ~ProgressReport();
    ProgressReport(const ProgressReport&) = delete;
    ProgressReport& operator=(const ProgressReport&) = delete;

    // done of total units; true once the user cancelled, after which the
    // operation stops and leaves things as its caller documents.
    bool Step(uint64_t done, uint64_t total);
    bool Cancelled() const { return m_cancelled; }

private:
    std::wstring m_caption;
    uint32_t m_start;
    uint32_t m_last;
    ProgressHandle m_window = 0;
    bool m_cancelled = false;
};

} // namespace fw
