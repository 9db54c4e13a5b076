#include "program/core/FileDialog.h"

#include "AppTestSupport.h"
#include "tests/support/TempFolder.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

class FileDialog : public AppTest {
protected:
    ~FileDialog() override
    {
        // The services registered by the tests are local objects that are gone by now, so the
        // global pointers must not outlive them.
        SetFileDialogService(nullptr);
        SetClipboardService(nullptr);
    }
};

struct ScriptedDialog : FileDialogService {
    bool Show(void* owner, const FileDialogSetup& s, std::wstring& chosen) override
    {
        seenOwner = owner;
        setup = s;
        chosen = answer;
        return ok;
    }
    bool ok = true;
    std::wstring answer;
    FileDialogSetup setup;
    void* seenOwner = nullptr;
};

TEST_F(FileDialog, SetupFromPathAndKind)
{
    const test_support::TempFolder dir;
    std::filesystem::create_directories(dir / "data");
    // The file has to exist: the setup takes its folder only from a path that is really there.
    std::ofstream(dir / "data" / "run.pro") << "x";

    std::wstring path = fw::FromUtf8((dir / "data" / "run.pro").string());
    FileDialogSetup setup = PrepareFileDialog(path, true, -1);
    EXPECT_EQ(setup.initialFolder, fw::FromUtf8((dir / "data").string()));
    ASSERT_EQ(setup.filters.size(), 1u); // string 1203: "All files (*.*)|*.*|"
    EXPECT_EQ(setup.filters[0].first, L"All files (*.*)");
    EXPECT_EQ(setup.filters[0].second, L"*.*");
    EXPECT_EQ(setup.title, Str(kStrOpenTitle));
    EXPECT_EQ(setup.flags, 0x810004u);

    // For a file that does not exist, the caller's path is emptied as well and no initial folder
    // is set.
    path = fw::FromUtf8((dir / "data" / "missing.pro").string());
    setup = PrepareFileDialog(path, false, -1);
    EXPECT_EQ(path, L"");
    EXPECT_EQ(setup.initialFolder, L"");
    EXPECT_EQ(setup.title, Str(kStrSaveTitle));
}

TEST_F(FileDialog, ChosenPathOrCancel)
{
    std::wstring path = L"nothing";
    EXPECT_FALSE(SelectFileDlg(nullptr, path, true, -1)); // no window layer: cancelled
    // Cancelling does not keep the caller's path but replaces it with this fixed one.
    EXPECT_EQ(path, L"C:\\");

    ScriptedDialog dialog;
    SetFileDialogService(&dialog);
    dialog.answer = L"/tmp/chosen.pro";
    int owner = 0;
    EXPECT_TRUE(SelectFileDlg(&owner, path, false, -1));
    EXPECT_EQ(path, L"/tmp/chosen.pro");
    EXPECT_EQ(dialog.seenOwner, &owner);
    EXPECT_FALSE(dialog.setup.open);

    // The dialog still fills in its answer here, so this shows that the result is dropped when
    // Show returns false.
    dialog.ok = false;
    EXPECT_FALSE(SelectFileDlg(nullptr, path, true, -1));
    EXPECT_EQ(path, L"C:\\");
}

TEST_F(FileDialog, ClipboardGetsOemTextWithItsZero)
{
    struct Clipboard : ClipboardService {
        bool SetData(void*, uint32_t f, const std::string& b) override
        {
            format = f;
            bytes = b;
            return true;
        }
        uint32_t format = 0;
        std::string bytes;
    } clipboard;
    // Must run before the service is registered, as it covers the case without one.
    CopyTextToClipboard(nullptr, "x"); // no clipboard: nothing happens
    SetClipboardService(&clipboard);
    CopyTextToClipboard(nullptr, "t\t1.5");
    EXPECT_EQ(clipboard.format, 7u);
    // The length is given because a plain literal would end at the zero: five characters and the
    // terminator make 6.
    EXPECT_EQ(clipboard.bytes, std::string("t\t1.5\0", 6));
}

} // namespace
