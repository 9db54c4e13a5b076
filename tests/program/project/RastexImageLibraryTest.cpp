/*
 * Saves pictures through the program's image library and checks the files, the dialogs shown and
 * the messages. The fixture installs the library and a dialog recorder as globals; SaveDIBToFile
 * then picks a writer by the file name, and the writer may ask through the dialog service. Written
 * files are read back by the project's own TIFF reader and, where installed, by outside tools.
 */
#include "platform/fw/MessageService.h"
#include "platform/fw/ProgressService.h"
#include "program/core/ProgramState.h"
#include "program/project/RastexImageLibrary.h"
#include "rastex/Dib.h"
#include "rastex/FormatDialogs.h"
#include "rastex/TifFile.h"
#include "tests/kzvlib/ToolRunner.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// Lets unique_ptr release a picture with GlobalFree, the counterpart of the block type it is held
// in; a plain delete would not fit.
struct DibFree {
    void operator()(fw::GlobalBlock* dib) const { fw::GlobalFree(dib); }
};

// The program's picture library with its format dialogs answered OK.
class RastexImageLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialogs.answer = [](rastex::FormatDialogModel&) { return fw::IDOK; };
        rastex::SetFormatDialogService(&dialogs);
        SetImageConversionLibrary(&ApplicationImageLibrary());
    }
    // The dialog service points at a member of this fixture, so the global pointers have to be
    // cleared before the members are destroyed.
    void TearDown() override
    {
        SetImageConversionLibrary(nullptr);
        rastex::SetFormatDialogService(nullptr);
    }
    test_support::TempFolder dir;
    fw::ScopedRecordingMessages messages;
    rastex::RecordingFormatDialogs dialogs;
};

// Cancel in a writer's progress window: the picture that was there stays and
// the program reports no failure.
TEST_F(RastexImageLibrary, ACancelledSaveKeepsTheOldPictureQuietly)
{
    const int level = g_nMessageLevel;
    g_nMessageLevel = 0x4;
    // Three bytes for each pixel: 300 * 200 * 3 = 180000.
    std::string rgb(300 * 200 * 3, '\x5a');
    const std::unique_ptr<fw::GlobalBlock, DibFree> picture(
        CreateDib24(300, 200, reinterpret_cast<const uint8_t*>(rgb.data())));
    for (const char* name : {"a.pcx", "a.tif"}) {
        SCOPED_TRACE(name);
        dir.Write(name, "before");
        // A new recorder for every name, so the count of one window below belongs to this writer
        // alone.
        fw::ScopedRecordingProgress progress;
        progress.service.cancelAt = 30;
        SaveDIBToFile(dir.Wide(name), picture.get(), 0);
        EXPECT_EQ(dir.Read(name), "before");
        EXPECT_EQ(progress.service.windows.size(), 1u);
    }
    EXPECT_TRUE(messages.service.shown.empty());
    // A real failure after it is still reported.
    SaveDIBToFile(dir.Wide("no/folder/b.tif"), picture.get(), 0);
    EXPECT_EQ(messages.service.shown.size(), 2u);
    g_nMessageLevel = level;
}

TEST_F(RastexImageLibrary, SavedPicturesReachTheWriters)
{
    std::string rgb;
    // Fills 37 * 21 = 777 pixels with channels that change at different rates. The odd width is
    // useful: a row has 37 * 3 = 111 bytes, which a DIB pads to 112, so a writer that mixes up the
    // two slants the picture.
    for (int i = 0; i < 37 * 21; ++i) rgb += std::string{char(i), char(i * 3), char(i * 7)};
    const std::unique_ptr<fw::GlobalBlock, DibFree> picture(
        CreateDib24(37, 21, reinterpret_cast<const uint8_t*>(rgb.data())));
    for (const char* name : {"a.gif", "a.pcx", "a.jpg", "a.tif"}) SaveDIBToFile(dir.Wide(name), picture.get(), 0);
    // Four files but three dialogs, so one of the writers saves without asking.
    EXPECT_EQ(dialogs.shown, (std::vector<int>{800, 400, 600}));
    EXPECT_TRUE(messages.service.shown.empty());
    // PhotoCD is only read: the library says so, then the program names the file.
    const int level = g_nMessageLevel;
    g_nMessageLevel = 0x4;
    SaveDIBToFile(dir.Wide("a.pcd"), picture.get(), 0);
    g_nMessageLevel = level;
    EXPECT_FALSE(std::filesystem::exists(dir / "a.pcd"));
    ASSERT_EQ(messages.service.shown.size(), 2u);
    EXPECT_NE(messages.service.shown[0].text.find(L"PCD"), std::wstring::npos);
    EXPECT_NE(messages.service.shown[1].text.find(dir.Wide("a.pcd")), std::wstring::npos);
    // The hooks are taken out before reading back, so the reader has to manage without them.
    // TearDown clears them again, which changes nothing.
    SetImageConversionLibrary(nullptr);
    rastex::SetFormatDialogService(nullptr);
    // The TIFF file keeps the stored layout's empty last entry, which
    // ImageMagick refuses: our reader and tiffcp read it.
    const std::unique_ptr<fw::GlobalBlock, DibFree> back(ConvertTIFtoDIB(dir.Wide("a.tif").c_str()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(GetDIBWidth(back.get()), 37);
    if (colvex_test::ToolNeeded("tiffcp")) {
        // Asking for an uncompressed copy makes tiffcp decode the picture data and not just look
        // at the header.
        const auto r =
            colvex_test::RunTool({"tiffcp", "-c", "none", (dir / "a.tif").string(), (dir / "b.tif").string()});
        EXPECT_EQ(r.exitCode, 0) << r.output;
    }
    // Ends the test as passed when the tool is absent, so checks that do not need it belong above
    // this line.
    if (!colvex_test::ToolNeeded("identify")) return;
    for (const char* name : {"a.gif", "a.pcx", "a.jpg"}) {
        const auto size = colvex_test::RunTool({"identify", "-format", "%w %h", (dir / name).string()});
        EXPECT_EQ(size.exitCode, 0) << name << size.output;
        EXPECT_EQ(size.output, "37 21") << name;
    }
}

} // namespace
