// The picture readers of the image conversion library fed damaged copies of
// files our writers make (a PhotoCD pack built from its layout, as nothing
// writes one): each is read whole or refused with a message and nothing
// returned, and a bitmap read holds every row its header claims.
#include "tests/fuzz/FuzzDriver.h"

#include "platform/fw/GlobalMemory.h"
#include "platform/fw/MessageService.h"
#include "rastex/DibAccess.h"
#include "rastex/BmpFile.h"
#include "rastex/EpsFile.h"
#include "rastex/Gif.h"
#include "rastex/Pcx.h"
#include "rastex/PhotoCd.h"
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
    const std::string fault =
        rastex::BlockHolds(dib, l) && h.biWidth > 0 && h.biHeight > 0 ? "" : "rows beyond the block";
    fw::GlobalFree(dib);
    return fault;
}

// Reads the case from a file of its own name with read; a refusal must say
// so, unless the file is shorter than `silentBelow` bytes.
fuzz::Check ReadPicture(const test_support::TempFolder& dir, fw::ScopedRecordingMessages& messages,
                        HDIB (*read)(const wchar_t*), const char* name, size_t silentBelow = 0)
{
    return [&dir, &messages, read, name, silentBelow](const std::string& bytes) -> std::string {
        test_support::WriteFile(dir.Path(name), bytes);
        messages.service.shown.clear();
        HDIB dib = read(dir.Wide(name).c_str());
        if (!dib)
            return messages.service.shown.empty() && bytes.size() >= silentBelow ? "refused without a message" : "";
        return CheckDib(dib);
    };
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
    fuzz::Run("TIFF files", tiffs, ReadPicture(dir, messages, ConvertTIFtoDIB, "case.tif"), fuzz::SettingsFor(1000));
    // An EPS file shorter than its signature is refused without a message.
    fuzz::Run("EPS files", epss, ReadPicture(dir, messages, ConvertEPStoDIB, "case.eps", 4), fuzz::SettingsFor(600));
}

TEST(Fuzz, PictureFiles)
{
    test_support::TempFolder dir;
    fw::ScopedRecordingMessages messages;
    std::vector<std::string> bmps, gifs, pcxs;
    for (const uint16_t bits : {1, 4, 8, 24}) {
        HDIB dib = Picture(13, 9, bits);
        ASSERT_EQ(WriteDIB(dir.Wide("v.bmp").c_str(), dib), 1);
        bmps.push_back(dir.Read("v.bmp"));
        for (const int variant : {0, 1}) {
            GifOptions g{256, variant ? 89 : 87, 1 - variant, variant, 0};
            ASSERT_EQ(ConvertDIBtoGIFEx(dir.Wide("v.gif").c_str(), dib, &g), 1);
            gifs.push_back(dir.Read("v.gif"));
            PcxOptions p{256, 5, bits, variant};
            ASSERT_EQ(ConvertDIBtoPCXEx(dir.Wide("v.pcx").c_str(), dib, &p), 1);
            pcxs.push_back(dir.Read("v.pcx"));
        }
        fw::GlobalFree(dib);
    }
    // An image pack: the signature, the orientation byte and the Base image's
    // 256 row pairs of two luma rows and the two chroma rows.
    std::vector<std::string> packs;
    for (const char orientation : {0, 1}) {
        std::string pack(196608, '\0');
        pack.replace(2048, 7, "PCD_IPI");
        pack[194635] = orientation;
        for (size_t i = 0; i < 256 * 2304; ++i) pack += char(i * 7 % 251);
        packs.push_back(pack);
    }
    fuzz::Run("BMP files", bmps, ReadPicture(dir, messages, ReadDIB, "case.bmp"), fuzz::SettingsFor(400));
    fuzz::Run("GIF files", gifs, ReadPicture(dir, messages, ConvertGIFtoDIB, "case.gif"), fuzz::SettingsFor(400));
    fuzz::Run("PCX files", pcxs, ReadPicture(dir, messages, ConvertPCXtoDIB, "case.pcx"), fuzz::SettingsFor(400));
    fuzz::Run("PhotoCD packs", packs, ReadPicture(dir, messages, ConvertPCDtoDIB, "case.pcd"), fuzz::SettingsFor(20));
}

} // namespace
