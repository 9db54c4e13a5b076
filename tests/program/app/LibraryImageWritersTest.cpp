/*
 * Saves a small bitmap as TIFF through the installed library writers, reads it back and, where the
 * tool is used, has tiffcp read it too. The same call with a format that cannot be written must
 * leave no file and give two messages. Installing and removing the writers bracket the test
 * because the conversion library is global.
 */
#include "program/app/LibraryImageWriters.h"

#include "platform/fw/MessageService.h"
#include "program/core/ProgramState.h"
#include "rastex/Dib.h"
#include "rastex/TifFile.h"
#include "tests/kzvlib/ToolRunner.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

TEST(LibraryImageWriters, PicturesSavedAsTiffReachTheLibrary)
{
    test_support::TempFolder dir;
    fw::ScopedRecordingMessages messages;
    InstallLibraryImageWriters();
    ASSERT_NE(GetImageConversionLibrary(), nullptr);
    const int level = g_nMessageLevel;
    g_nMessageLevel = 0x4;
    // A window picture: 24 bits, 6 x 4 pixels.
    std::vector<uint8_t> rgb(6 * 4 * 3);
    // Wraps at 256: byte 24 gets 264 - 256 = 8.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 11);
    HDIB picture = CreateDib24(6, 4, rgb.data());
    SaveDIBToFile(dir.Wide("a.tif"), picture, 0);
    EXPECT_TRUE(messages.service.shown.empty());
    HDIB back = ConvertTIFtoDIB(dir.Wide("a.tif").c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(GetDIBWidth(back), 6);
    // The caller owns the bitmap that was read. The source picture is needed for a second save and
    // is freed later.
    fw::GlobalFree(back);
    if (colvex_test::ToolNeeded("tiffcp")) {
        // Copying to an uncompressed file makes tiffcp decode the image data, not just the header.
        const auto r = colvex_test::RunTool({"tiffcp", "-c", "none", (dir / "a.tif").string(), (dir / "b.tif").string()});
        EXPECT_EQ(r.exitCode, 0) << r.output;
    }
    // PhotoCD is only read: the library says so, then the program names the file.
    SaveDIBToFile(dir.Wide("a.pcd"), picture, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "a.pcd"));
    ASSERT_EQ(messages.service.shown.size(), 2u);
    EXPECT_NE(messages.service.shown[0].text.find(L"PCD"), std::wstring::npos);
    EXPECT_NE(messages.service.shown[1].text.find(dir.Wide("a.pcd")), std::wstring::npos);
    fw::GlobalFree(picture);
    g_nMessageLevel = level;
    RemoveLibraryImageWriters();
    EXPECT_EQ(GetImageConversionLibrary(), nullptr);
}

} // namespace
