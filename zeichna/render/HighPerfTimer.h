#pragma once
// A named timer over the monotonic clock that measures a scope.
#include <string>

namespace Zeichna {

// Seconds on the monotonic high-resolution clock.
double GetHighPerformanceTime();

class CHighPerfTimer {
public:
    explicit CHighPerfTimer(std::wstring name);
    ~CHighPerfTimer();
    CHighPerfTimer(const CHighPerfTimer&) = default;
    CHighPerfTimer& operator=(const CHighPerfTimer&) = default;

    // Reads the clock; the timer reports nothing.
    void Stop();
    std::wstring GetOutput() const { return m_strOutput; }
    double GetStartTime() const { return m_dStart; }
    const std::wstring& GetName() const { return m_strName; }

private:
    double m_dStart;
    std::wstring m_strName;
    std::wstring m_strOutput;
};

} // namespace Zeichna
