/*
 * Notes the monotonic time at construction and reads the clock again on Stop and on destruction,
 * without keeping that second reading.
 */
#include "zeichna/render/HighPerfTimer.h"

#include "platform/fw/Clock.h"

#include <utility>

namespace Zeichna {

double GetHighPerformanceTime()
{
    return fw::MonotonicSeconds();
}

CHighPerfTimer::CHighPerfTimer(std::wstring name) : m_dStart(GetHighPerformanceTime()), m_strName(std::move(name)) {}

CHighPerfTimer::~CHighPerfTimer()
{
    Stop();
}

void CHighPerfTimer::Stop()
{
    GetHighPerformanceTime();
}

} // namespace Zeichna
