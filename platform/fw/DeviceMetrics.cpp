/*
 * Answers capability queries by index and hands out the installed metrics service, or a shared
 * fixed one when none is set. A scoped object installs its own metrics and puts the previous
 * service back when it ends.
 */
#include "platform/fw/DeviceMetrics.h"

#include <cmath>

namespace fw {

namespace {
DeviceMetricsService* g_metrics = nullptr;

int32_t Millimetres(int32_t pixels, int32_t dpi)
{
    // There are 25.4 mm to an inch, so 1920 pixels at 96 dpi give 508. A dpi of 0 or less gives 0
    // instead of a division by zero.
    return dpi > 0 ? static_cast<int32_t>(std::lround(pixels * 25.4 / dpi)) : 0;
}
} // namespace

int32_t DeviceCaps::Get(int32_t index) const
{
    switch (index) {
    case HORZSIZE: return horzSize;
    case VERTSIZE: return vertSize;
    case HORZRES: return horzRes;
    case VERTRES: return vertRes;
    case LOGPIXELSX: return logPixelsX;
    case LOGPIXELSY: return logPixelsY;
    default: return 0;
    }
}

DeviceCaps DeviceCaps::FromPixels(int32_t width, int32_t height, int32_t dpi)
{
    return {width, height, Millimetres(width, dpi), Millimetres(height, dpi), dpi, dpi};
}

DeviceMetricsService& DeviceMetrics()
{
    static FixedDeviceMetrics fixed;
    return g_metrics ? *g_metrics : fixed;
}

void SetDeviceMetricsService(DeviceMetricsService* service)
{
    g_metrics = service;
}

ScopedDeviceMetrics::ScopedDeviceMetrics() : m_previous(g_metrics)
{
    SetDeviceMetricsService(&metrics);
}

ScopedDeviceMetrics::ScopedDeviceMetrics(const DeviceCaps& screen) : ScopedDeviceMetrics()
{
    // Setting this after the install is enough, since Screen() reads the member on each call.
    metrics.screen = screen;
}

ScopedDeviceMetrics::~ScopedDeviceMetrics()
{
    SetDeviceMetricsService(m_previous);
}

} // namespace fw
