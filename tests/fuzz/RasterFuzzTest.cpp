// The TIFF and EPS readers of the image conversion library fed damaged copies
// of files our writers and hand-built directories make: each is read whole
// or refused with a message and nothing returned, and a bitmap read holds
// every row its header claims.
#include "tests/fuzz/FuzzDriver.h"

#include "platform/fw/GlobalMemory.h"
#include "platform/fw/MessageService.h"
#include "rastex/DibAccess.h"
#include "rastex/EpsFile.h"
#include "rastex/TifFile.h"
#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using test_support::Bytes;
using test_support::Le16;
using test_support::Le32;

HDIB Picture(int32_t w, int32_t h, uint16_t bits)
{
    const uint32_t colors = bits <= 8 ? 1u << bits : 0;
    const size_t stride = (size_t(w) * bits + 31) / 32 * 4;
    std::string bytes = Le32(40) + Le32(uint32_t(w)) + Le32(uint32_t(h)) + Le16(1) + Le16(bits) + Le32(0) +
                        Le32(uint32_t(stride * size_t(h))) + Le32(2953) + Le32(2953) + Le32(colors) + Le32(0);
    for (uint32_t i = 0; i < colors; ++i) bytes += Bytes({int(i * 7 % 256), int(i * 13 % 256), int(i % 256), 0});
    for (size_t i = 0; i < stride * size_t(h); ++i) bytes += char(i * 31 % 251);
    HDIB dib = fw::GlobalAlloc(fw::GHND, bytes.size());
    std::memcpy(fw::GlobalLock(dib), bytes.data(), bytes.size());
    fw::GlobalUnlock(dib);
    return dib;
}

// A read bitmap's header against its block.
std::string CheckDib(HDIB dib)
{
    BITMAPINFOHEADER h;
    if (!rastex::ReadHeader(dib, h)) return "unreadable bitmap";
    const rastex::Layout l = rastex::LayoutOf(h);
    const std::string fault = rastex::BlockHolds(dib, l) && h.biWidth > 0 && h.biHeight > 0 ? "" : "rows beyond the block";
    fw::GlobalFree(dib);
    return fault;
}

TEST(Fuzz, TiffAndEpsFiles)
{
    test_support::TempFolder dir;
    fw::ScopedRecordingMessages messages;
    std::vector<std::string> tiffs, epss;
    for (const uint16_t bits : {1, 4, 8, 24})
        for (const int32_t compression : {kTifNoCompression, kTifLzw, kTifPackBits}) {
            HDIB dib = Picture(13, 9, bits);
            TifOptions o{256, bits, compression, 0};
            ConvertDIBtoTIFEx(dir.Wide("v.tif").c_str(), dib, &o);
            tiffs.push_back(dir.Read("v.tif"));
            EpsOptions e{256, compression == kTifLzw ? 2 : 1, compression == kTifPackBits, 1, bits == 8, 1, 0};
            ConvertDIBtoEPSEx(dir.Wide("v.eps").c_str(), dib, &e);
            epss.push_back(dir.Read("v.eps"));
            fw::GlobalFree(dib);
        }
    const auto reader = [&](HDIB (*read)(const wchar_t*), const char* name) {
        return [&dir, &messages, read, name](const std::string& bytes) -> std::string {
            test_support::WriteFile(dir.Path(name), bytes);
            messages.service.shown.clear();
            HDIB dib = read(dir.Wide(name).c_str());
            if (!dib) return "";
            return CheckDib(dib);
        };
    };
    fuzz::Run("TIFF files", tiffs, reader(ConvertTIFtoDIB, "case.tif"), fuzz::SettingsFor(1500));
    fuzz::Run("EPS files", epss, reader(ConvertEPStoDIB, "case.eps"), fuzz::SettingsFor(600));
}

} // namespace
