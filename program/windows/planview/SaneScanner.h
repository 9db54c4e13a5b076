#pragma once
// Scanners and cameras through SANE, the platform's scanner interface: the
// devices present, and the pages of one as complete BMP file images, which
// is what the plan view's picture import reads.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ScanDevice {
    std::string name;   // SANE's device name, as sane_open takes it
    std::wstring label; // vendor, model and kind for the user's choice
    bool sheetFed = false;
};

// The page's progress in per cent; false stops the scan.
using ScanProgress = std::function<bool(int percent)>;

// The library from the first use to the end of the session.
class SaneSession {
public:
    SaneSession();
    ~SaneSession();
    SaneSession(const SaneSession&) = delete;
    SaneSession& operator=(const SaneSession&) = delete;

    bool IsOpen() const { return m_bOpen; }
    std::vector<ScanDevice> Devices();
    // One page from a flatbed or camera, every page of a feeder. The images
    // hold the complete pages, also those before a failure or a stop; the
    // result is one of the acquisition codes of SceneCommandHooks.h.
    int32_t Scan(const ScanDevice& device, std::vector<std::vector<uint8_t>>& images, const ScanProgress& progress);

private:
    bool m_bOpen = false;
};

// Frame kinds and the page form of the scanner interface.
enum : int {
    kScanFrameGray = 0,
    kScanFrameRgb = 1,
};
struct ScanPage {
    int format = kScanFrameGray;
    int depth = 8; // bits per sample: 1, 8 or 16
    int pixelsPerLine = 0;
    int bytesPerLine = 0;
    int lines = 0;
};

// A BMP file image of the page's raw lines: grey of 1, 8 or 16 bits as an
// 8-bit picture with a grey palette, colour of 8 or 16 bits as 24 bits.
// Empty for another form, a size out of range or too few bytes.
std::vector<uint8_t> BmpFromScanLines(const ScanPage& page, const std::vector<uint8_t>& data);
