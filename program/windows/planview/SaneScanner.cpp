/*
 * Acquires pages from a SANE device and turns each into a complete BMP file image. The session's
 * constructor initialises the library and sets the open flag, without which the device list stays
 * empty and a scan fails at once. A scan opens the device, starts a page, gathers its raw bytes
 * frame by frame and passes them with the page form to BmpFromScanLines, whose empty result counts
 * as a failure. Images finished before a failure or stop stay in the caller's list, and the device
 * is cancelled and closed however the page loop ends.
 */
#include "program/windows/planview/SaneScanner.h"

#include "platform/fw/CodePage.h"
#include "program/windows/planview/SceneCommandHooks.h"

#include <sane/sane.h>

#include <algorithm>
#include <cstring>

namespace {

// Pages of a feeder at most, so that a feeder that never reports empty ends.
constexpr int kMostFeederPages = 500;
// BMP pictures this wide or high at most: a page at 2400 dpi fits.
constexpr int kMostPixels = 60000;

// Low byte first, as BMP wants it on any host. The caller must have sized out to at least at + 2
// bytes.
void PutU16(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Low half first: 1078 (0x436) is stored as 36 04 00 00.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    PutU16(out, at, v & 0xFFFF);
    PutU16(out, at + 2, v >> 16);
}

// The sample x of a line as 8 bits.
uint8_t Sample(const uint8_t* line, int depth, int x)
{
    switch (depth) {
    case 1:
        // Set bits are black.
        return (line[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
    case 8: return line[x];
    default:
        // 16 bits in the host's order; the high byte is kept.
        uint16_t v;
        // Copied rather than read through a cast pointer, because the line need not be aligned for
        // 16-bit access.
        std::memcpy(&v, line + 2 * x, 2);
        return static_cast<uint8_t>(v >> 8);
    }
}

std::wstring Label(const SANE_Device& d)
{
    // A null vendor, model or type counts as empty text; V, M and T give "V M (T)".
    std::string text = std::string(d.vendor ? d.vendor : "") + " " + (d.model ? d.model : "");
    if (d.type && *d.type) text += std::string(" (") + d.type + ")";
    return fw::FromUtf8(text);
}

// One page of raw lines, the three planes of a three-pass scanner joined.
int32_t ScanOnePage(SANE_Handle handle, ScanPage& page, std::vector<uint8_t>& data, const ScanProgress& progress)
{
    std::vector<uint8_t> planes[3];
    bool planar = false;
    // One pass for each SANE frame. A grey or RGB page has one frame; a three-pass scanner sends
    // red, green and blue separately, each begun by its own sane_start.
    for (;;) {
        SANE_Parameters p;
        if (sane_get_parameters(handle, &p) != SANE_STATUS_GOOD) return kAcquireFailed;
        std::vector<uint8_t> frame;
        // SANE gives -1 lines when the height is not known beforehand; then nothing is reserved
        // and no progress is reported.
        if (p.lines > 0 && p.bytes_per_line > 0)
            frame.reserve(static_cast<size_t>(p.lines) * static_cast<size_t>(p.bytes_per_line));
        SANE_Byte buffer[32768];
        for (;;) {
            SANE_Int got = 0;
            const SANE_Status status = sane_read(handle, buffer, sizeof buffer, &got);
            // This ends the frame only; whether the page is complete is told by last_frame below.
            if (status == SANE_STATUS_EOF) break;
            if (status == SANE_STATUS_CANCELLED) return kAcquireCancelled;
            if (status != SANE_STATUS_GOOD) return kAcquireFailed;
            frame.insert(frame.end(), buffer, buffer + got);
            if (progress && p.lines > 0 && p.bytes_per_line > 0) {
                const double whole = double(p.lines) * p.bytes_per_line;
                // Per cent of this frame, so a three-pass scan starts again for each colour:
                // 150000 bytes of 300 lines with 1000 bytes give 50.
                if (!progress(static_cast<int>(std::min(100.0, 100.0 * double(frame.size()) / whole)))) {
                    sane_cancel(handle);
                    return kAcquireCancelled;
                }
            }
        }
        page.depth = p.depth;
        page.pixelsPerLine = p.pixels_per_line;
        page.bytesPerLine = p.bytes_per_line;
        // Counted from the bytes received, since the announced number may be unknown; an
        // incomplete last line is dropped.
        page.lines = p.bytes_per_line > 0 ? static_cast<int>(frame.size() / static_cast<size_t>(p.bytes_per_line)) : 0;
        if (p.format == SANE_FRAME_RED || p.format == SANE_FRAME_GREEN || p.format == SANE_FRAME_BLUE) {
            planar = true;
            // SANE numbers red, green and blue consecutively, so the difference is the plane index
            // 0, 1 or 2.
            planes[p.format - SANE_FRAME_RED] = std::move(frame);
        } else {
            page.format = p.format == SANE_FRAME_RGB ? kScanFrameRgb : kScanFrameGray;
            // A format of -1 makes BmpFromScanLines return an empty image, which Scan reports as a
            // failure.
            if (p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB) page.format = -1;
            data = std::move(frame);
        }
        if (p.last_frame) break;
        if (sane_start(handle) != SANE_STATUS_GOOD) return kAcquireFailed;
    }
    if (planar) {
        // Three planes of equal lines become one colour page.
        const size_t bytesPerSample = page.depth == 16 ? 2 : 1;
        // Samples of one bit cannot be interleaved by whole bytes. A colour that never came leaves
        // an empty plane, whose size differs from the others.
        if (page.depth == 1 || planes[0].size() != planes[1].size() || planes[1].size() != planes[2].size())
            return kAcquireFailed;
        const size_t samples = planes[0].size() / bytesPerSample;
        data.resize(samples * 3 * bytesPerSample);
        // Sample i of plane c goes to place i * 3 + c, so green sample 2 becomes sample 7.
        for (size_t i = 0; i < samples; ++i)
            for (size_t c = 0; c < 3; ++c)
                std::memcpy(&data[(i * 3 + c) * bytesPerSample], &planes[c][i * bytesPerSample], bytesPerSample);
        page.format = kScanFrameRgb;
        // The line count stays that of a single plane, so the joined line is three times as long.
        page.bytesPerLine *= 3;
    }
    return kAcquireOk;
}

} // namespace

std::vector<uint8_t> BmpFromScanLines(const ScanPage& page, const std::vector<uint8_t>& data)
{
    const bool colour = page.format == kScanFrameRgb;
    if (page.format != kScanFrameGray && !colour) return {};
    if (page.depth != 1 && page.depth != 8 && page.depth != 16) return {};
    if (colour && page.depth == 1) return {};
    if (page.pixelsPerLine <= 0 || page.pixelsPerLine > kMostPixels || page.lines <= 0 || page.lines > kMostPixels)
        return {};
    const int64_t samplesPerLine = int64_t{page.pixelsPerLine} * (colour ? 3 : 1);
    // Rounded up to whole bytes: 10 grey pixels of 1 bit need 2. A longer line is accepted and its
    // padding ignored.
    const int64_t needed = (samplesPerLine * page.depth + 7) / 8;
    if (page.bytesPerLine < needed) return {};
    if (static_cast<uint64_t>(page.bytesPerLine) * static_cast<uint64_t>(page.lines) > data.size()) return {};

    const uint32_t bits = colour ? 24 : 8;
    const uint32_t colours = colour ? 0 : 256;
    // BMP rows fill whole groups of 4 bytes: 5 colour pixels take 120 bits, thus 16 bytes.
    const uint32_t stride = (static_cast<uint32_t>(page.pixelsPerLine) * bits + 31) / 32 * 4;
    // File header, info header and palette: 1078 bytes before a grey picture, 54 before a colour
    // one.
    const uint32_t offset = 14 + 40 + colours * 4;
    const uint32_t imageBytes = stride * static_cast<uint32_t>(page.lines);
    // The zero fill supplies the header fields not written below, such as no compression, and the
    // row padding.
    std::vector<uint8_t> out(offset + size_t{imageBytes}, 0);
    out[0] = 'B';
    out[1] = 'M';
    PutU32(out, 2, offset + imageBytes);
    PutU32(out, 10, offset);
    PutU32(out, 14, 40);
    PutU32(out, 18, static_cast<uint32_t>(page.pixelsPerLine));
    PutU32(out, 22, static_cast<uint32_t>(page.lines)); // bottom-up
    PutU16(out, 26, 1);
    PutU16(out, 28, bits);
    PutU32(out, 34, imageBytes);
    PutU32(out, 46, colours);
    for (uint32_t i = 0; i < colours; ++i) {
        uint8_t* entry = &out[54 + i * 4];
        entry[0] = entry[1] = entry[2] = static_cast<uint8_t>(i);
    }
    for (int y = 0; y < page.lines; ++y) {
        const uint8_t* line = data.data() + static_cast<size_t>(y) * static_cast<size_t>(page.bytesPerLine);
        uint8_t* row = &out[offset + size_t{stride} * static_cast<size_t>(page.lines - 1 - y)];
        for (int x = 0; x < page.pixelsPerLine; ++x) {
            if (!colour) {
                row[x] = Sample(line, page.depth, x);
                continue;
            }
            // BMP keeps blue, green, red.
            for (int c = 0; c < 3; ++c) row[x * 3 + 2 - c] = Sample(line, page.depth, x * 3 + c);
        }
    }
    return out;
}

SaneSession::SaneSession()
{
    SANE_Int version = 0;
    m_bOpen = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
}

SaneSession::~SaneSession()
{
    if (m_bOpen) sane_exit();
}

std::vector<ScanDevice> SaneSession::Devices()
{
    std::vector<ScanDevice> devices;
    const SANE_Device** list = nullptr;
    // SANE_FALSE includes network devices. The list stays SANE's property, so its strings are
    // copied out.
    if (!m_bOpen || sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return devices;
    for (const SANE_Device** d = list; *d; ++d) {
        const std::string type = (*d)->type ? (*d)->type : "";
        devices.push_back({(*d)->name ? (*d)->name : "", Label(**d), type.find("sheetfed") != std::string::npos});
    }
    return devices;
}

int32_t SaneSession::Scan(const ScanDevice& device, std::vector<std::vector<uint8_t>>& images,
                          const ScanProgress& progress)
{
    if (!m_bOpen) return kAcquireFailed;
    SANE_Handle handle = nullptr;
    if (sane_open(device.name.c_str(), &handle) != SANE_STATUS_GOOD) return kAcquireFailed;
    int32_t result = kAcquireOk;
    for (int n = 0; n < (device.sheetFed ? kMostFeederPages : 1); ++n) {
        const SANE_Status started = sane_start(handle);
        // An empty feeder after the first page is the normal end.
        if (started == SANE_STATUS_NO_DOCS && n > 0) break;
        if (started == SANE_STATUS_CANCELLED) {
            result = kAcquireCancelled;
            break;
        }
        // An empty feeder at the very first page also ends here.
        if (started != SANE_STATUS_GOOD) {
            result = kAcquireFailed;
            break;
        }
        ScanPage page;
        std::vector<uint8_t> data;
        result = ScanOnePage(handle, page, data, progress);
        if (result != kAcquireOk) break;
        std::vector<uint8_t> bmp = BmpFromScanLines(page, data);
        if (bmp.empty()) {
            result = kAcquireFailed;
            break;
        }
        images.push_back(std::move(bmp));
    }
    // SANE wants this after the last page too, to end a feeder's batch before the handle is
    // closed.
    sane_cancel(handle);
    sane_close(handle);
    return result;
}
