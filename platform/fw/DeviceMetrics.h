#pragma once
// Sizes of the screen and the printer as the drawing code reads them (pixels,
// millimetres, logical pixels per inch). Many figures assume a particular
// screen, so tests set one; the window layer installs the real display.
#include <cstdint>

namespace fw {

// Indices of the device-capability query of the platform, kept so that code
// that passes them along reads as before.
enum : int32_t {
    HORZSIZE = 4,
    VERTSIZE = 6,
    HORZRES = 8,
    VERTRES = 10,
    LOGPIXELSX = 88,
    LOGPIXELSY = 90,
};

struct DeviceCaps {
    int32_t horzRes = 0; // pixels
    int32_t vertRes = 0;
    int32_t horzSize = 0; // millimetres
    int32_t vertSize = 0;
    int32_t logPixelsX = 96;
    int32_t logPixelsY = 96;

    // One of the indices above; 0 for any other.
    int32_t Get(int32_t index) const;

    // A device of the given pixels at dpi, its millimetres rounded.
    static DeviceCaps FromPixels(int32_t width, int32_t height, int32_t dpi = 96);

    bool operator==(const DeviceCaps&) const = default;
};

class DeviceMetricsService {
public:
    virtual ~DeviceMetricsService() = default;
    virtual DeviceCaps Screen() const = 0;
    virtual DeviceCaps Printer() const = 0;
};

// Values set by hand. By default a 1920 x 1080 screen at 96 dpi and an A4
// page at 600 dpi, what a program without a display or printer assumes.
class FixedDeviceMetrics : public DeviceMetricsService {
public:
    DeviceCaps Screen() const override { return screen; }
    DeviceCaps Printer() const override { return printer; }

    DeviceCaps screen = DeviceCaps::FromPixels(1920, 1080);
    DeviceCaps printer{4960, 7016, 210, 297, 600, 600};
};

DeviceMetricsService& DeviceMetrics();
// Installs a service (not owned); null restores the fixed default.
void SetDeviceMetricsService(DeviceMetricsService* service);

// Installs fixed metrics for a scope, e.g. a 1280 x 1024 screen for a test.
class ScopedDeviceMetrics {
public:
    ScopedDeviceMetrics();
    explicit ScopedDeviceMetrics(const DeviceCaps& screen);
    ~ScopedDeviceMetrics();
    ScopedDeviceMetrics(const ScopedDeviceMetrics&) = delete;
    ScopedDeviceMetrics& operator=(const ScopedDeviceMetrics&) = delete;
    FixedDeviceMetrics metrics;

private:
    DeviceMetricsService* m_previous;
};

} // namespace fw
