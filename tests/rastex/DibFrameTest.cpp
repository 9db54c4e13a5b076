/*
 * Pins parts of the library that need no picture file: the layout of a 32-bit bitmap, the
 * accessors' handling of null, version numbers, the about box, the progress gauge and the export
 * table. The bitmaps are global-memory blocks that a test makes, locks to look inside and frees
 * itself. Messages, progress windows and the about box go to recorders, so a test acts first and
 * then reads what was recorded. The export test looks names up in the shared library already
 * loaded into the process.
 */
#include "platform/fw/MessageService.h"
#include "rastex/AboutBox.h"
#include "rastex/Dib.h"
#include "rastex/ExportTable.h"
#include "rastex/WholeBitmap.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

TEST(DibFrame, ThirtyTwoBitPixelsLieBehindOneColourEntry)
{
    BITMAPINFOHEADER model{};
    model.biSize = 40;
    model.biWidth = 1;
    model.biHeight = 1;
    model.biPlanes = 1;
    model.biBitCount = 32;
    // 40 header bytes, one 4-byte colour entry and one 4-byte pixel make 48. GHND zero-fills the
    // block, so the entry to be copied is 0, which tells it apart from the 0xFF of fresh pixel
    // bytes.
    HDIB modelDib = fw::GlobalAlloc(fw::GHND, 44 + 4);
    std::memcpy(fw::GlobalLock(modelDib), &model, sizeof model);
    fw::GlobalUnlock(modelDib);
    HDIB made = CreateEmptyDIB(modelDib, 1, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(fw::GlobalSize(made), 48u);
    {
        fw::GlobalLockScope lock(made);
        EXPECT_EQ(lock.bytes()[43], 0);    // the one colour entry, copied from the model
        EXPECT_EQ(lock.bytes()[44], 0xFF); // the first pixel byte
    }
    fw::GlobalFree(made);
    fw::GlobalFree(modelDib);
}

TEST(DibFrame, AccessorsWarnAboutAMissingBitmap)
{
    fw::ScopedRecordingMessages messages;
    EXPECT_EQ(GetDIBWidth(nullptr), 0);
    EXPECT_EQ(GetDIBHeight(nullptr), 0);
    EXPECT_EQ(GetDIBBitPerPixel(nullptr), 0u);
    ASSERT_EQ(messages.service.shown.size(), 3u);
    const wchar_t* texts[] = {L"No DIB!", L"No DIB!", L"GetDIBBitPerPixel: Keine DIB vorhanden!"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(messages.service.shown[i].text, texts[i]);
        EXPECT_EQ(messages.service.shown[i].caption, L"Info");
        EXPECT_EQ(messages.service.shown[i].type, fw::MB_OK | fw::MB_ICONWARNING | fw::MB_TASKMODAL);
        EXPECT_EQ(messages.service.shown[i].owner, nullptr);
    }

    HDIB dib = CreateEmptyDIB_RGB(3, 2);
    EXPECT_EQ(GetDIBWidth(dib), 3);
    EXPECT_EQ(GetDIBHeight(dib), 2);
    EXPECT_EQ(GetDIBBitPerPixel(dib), 24u);
    fw::GlobalFree(dib);
}

TEST(DibFrame, VersionsAndTheAboutBox)
{
    EXPECT_EQ(DIBGetVersion(), 1025);
    for (int v : {ConvertEPSGetVersion(), ConvertGIFGetVersion(), ConvertJPGGetVersion(), ConvertPCXGetVersion(),
                  ConvertTIFGetVersion()})
        EXPECT_EQ(v, 256);

    rastex::RecordingAboutBox about;
    rastex::SetAboutBoxService(&about);
    EXPECT_EQ(AboutConvert(), 0);
    // The recorder is a local, so it leaves the service before the test ends; its records stay
    // readable.
    rastex::SetAboutBoxService(nullptr);
    ASSERT_EQ(about.shown.size(), 1u);
    EXPECT_EQ(about.shown[0].purpose, L"Bitmap Konvertierungsprogramm");
    EXPECT_EQ(about.shown[0].version.rfind(L"Version 1.02 - 10.11.1995 - 32 Bit - ", 0), 0u);
}

TEST(DibFrame, ProgressReachesOnlyALiveWindowsGauge)
{
    fw::ScopedRecordingProgress progress;
    const fw::ProgressHandle window = OpenConversionDialog(kDlgConversion);
    SetConversionProgress(window, 102, 40);
    SetConversionProgress(window, 999, 50); // no such control
    // The window goes before the 60 is sent, so the recorded positions must stop at the opening 0
    // and the 40.
    fw::Progress().Destroy(window);
    SetConversionProgress(window, 102, 60); // gone
    SetConversionProgress(0, 102, 70);
    SetConversionProgress(window + 100, 102, 80); // never was
    ASSERT_EQ(progress.service.windows.size(), 1u);
    EXPECT_EQ(progress.service.windows[0].captions, std::vector<std::wstring>{L"Conversion"});
    EXPECT_EQ(progress.service.windows[0].positions, (std::vector<int>{0, 40}));
}

TEST(DibFrame, EveryExportedNameResolvesInTheBuiltLibrary)
{
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&DIBGetVersion), &info), 0);
    // dladdr names the file that holds DIBGetVersion, and RTLD_NOLOAD gives a handle only if that
    // file is already loaded, so no second copy gets examined. The handle still counts as a
    // reference, which dlclose gives back.
    void* library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << info.dli_fname;
    EXPECT_NE(std::string(info.dli_fname).find("librastex.so"), std::string::npos);
    std::set<int> ordinals;
    for (size_t i = 0; i < rastex::kExportCount; ++i) {
        const rastex::ExportEntry& e = rastex::kExportTable[i];
        // insert reports false for an ordinal already in the set, so a duplicate fails here.
        EXPECT_TRUE(ordinals.insert(e.ordinal).second) << e.ordinal;
        if (e.binding == rastex::Binding::Exported) {
            EXPECT_NE(dlsym(library, e.name), nullptr) << e.name;
        }
        if (e.binding == rastex::Binding::NoCounterpart) {
            EXPECT_EQ(std::string(e.name).rfind("Dlg", 0), 0u) << e.name;
        }
    }
    EXPECT_EQ(rastex::kExportCount, 102u);
    dlclose(library);
}

} // namespace
