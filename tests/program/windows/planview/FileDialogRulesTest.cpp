/*
 * Checks the rules behind the view's file dialogs one function at a time, without showing a
 * dialog: filter patterns, start folder, preview picture, vehicle number, filter texts and drawing
 * counts. Files and folders come from temporary directories, and the filter texts from the English
 * language file. The functions under test read some process-wide state, such as HOME and the
 * drawing count source, which a test sets for its own duration.
 */
#include "program/windows/planview/FileDialogRules.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "tests/support/SourcePaths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Empty parts are kept, so n separators give n + 1 parts and an empty text gives one empty part.
// The counts below rely on this.
std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (size_t end; (end = text.find(separator, start)) != std::wstring::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

TEST(FileDialogRules, PatternsAreWidenedToEveryCaseTheDescriptionsStay)
{
    const std::vector<std::wstring> parts =
        Split(NoCaseWildcard(L"DXF drawing (*.dxf)|*.dxf|All files (*.*)|*.*"), L'|');
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0], L"DXF drawing (*.dxf)");
    const std::vector<std::wstring> dxf = Split(parts[1], L';');
    // Three letters with two cases each make 2 * 2 * 2 = 8 patterns. A pattern without letters,
    // such as *.* further down, stays single.
    EXPECT_EQ(dxf.size(), 8u);
    EXPECT_EQ(dxf.front(), L"*.dxf") << "the pattern as given comes first";
    for (const wchar_t* v : {L"*.DXF", L"*.Dxf", L"*.dXf"})
        EXPECT_NE(std::find(dxf.begin(), dxf.end(), v), dxf.end()) << v;
    EXPECT_EQ(parts[3], L"*.*");

    // Several patterns of one entry, and a long one kept to three forms.
    EXPECT_EQ(Split(Split(NoCaseWildcard(L"P|*.a;*.b"), L'|')[1], L';').size(), 4u);
    // Ten letters would make 1024 patterns, so a long one is not spelled out in full. The given
    // form is already in lower case, which leaves just two different ones here.
    EXPECT_EQ(Split(Split(NoCaseWildcard(L"L|*.abcdefghij"), L'|')[1], L';'),
              (std::vector<std::wstring>{L"*.abcdefghij", L"*.ABCDEFGHIJ"}));
    EXPECT_EQ(NoCaseWildcard(L""), L"");
}

TEST(FileDialogRules, AStartFolderThatIsNotThereOpensTheHomeFolder)
{
    const test_support::TempFolder home, other;
    const test_support::ScopedEnv env("HOME", (home / "").string().c_str());
    const std::wstring homeFolder = fw::FromUtf8((home / "").string());
    EXPECT_EQ(ExistingStartFolder(other.Wide()), other.Wide());
    // Drive paths, a folder that was never made and an empty text must all fall back to the home
    // folder.
    for (const std::wstring& missing :
         {std::wstring(L"c:\\"), std::wstring(L"C:\\drawings"), other.Wide("gone"), std::wstring()})
        EXPECT_EQ(ExistingStartFolder(missing), homeFolder) << missing;
}

TEST(FileDialogRules, TheDrawingDialogPreviewsTheSameNamePictureThenTheFoldersThenNone)
{
    const test_support::TempFolder dir;
    dir.Write("a.dxf", "");
    dir.Write("b.dxf", "");
    dir.Write("b.JPG", "");
    // This file has no extension but lies in a folder with a point in its name. Cutting at the
    // last point of the whole path would leave "c" and wrongly find the c.jpg written next.
    dir.Write("c.d/e", "");
    dir.Write("c.jpg", "");
    const std::wstring folder = dir.Wide();
    EXPECT_EQ(DxfDialogPreviewPicture(dir.Wide("b.dxf"), folder), dir.Wide("b.JPG"));
    EXPECT_EQ(DxfDialogPreviewPicture(dir.Wide("a.dxf"), folder), L"") << "neither picture: the drawing";
    EXPECT_EQ(DxfDialogPreviewPicture(dir.Wide("c.d/e"), dir.Wide("c.d")), L"")
        << "a point in a folder's name starts no extension";

    // Now the folder has a picture of its own, which serves a.dxf until a.jpg appears below and
    // takes precedence.
    dir.Write("qvl.JPG", "");
    EXPECT_EQ(DxfDialogPreviewPicture(dir.Wide("a.dxf"), folder), dir.Wide("qvl.JPG"));
    dir.Write("a.jpg", "");
    EXPECT_EQ(DxfDialogPreviewPicture(dir.Wide("a.dxf"), folder), dir.Wide("a.jpg"));
    EXPECT_EQ(DxfDialogPreviewPicture(dir.Wide("a.dxf"), L""), dir.Wide("a.jpg"));
}

TEST(FileDialogRules, TheVehicleNumberIsHeldToTheTableAndOneMore)
{
    const struct {
        int typed, count, expected;
    } cases[] = {{0, 2, 1}, {-5, 2, 1}, {9, 2, 3}, {3, 2, 3}, {2, 2, 2}, {1, 0, 1}, {5, 0, 1}};
    for (const auto& c : cases) EXPECT_EQ(ClampVehicleNumber(c.typed, c.count), c.expected) << c.typed;
}

TEST(FileDialogRules, FiltersComeFromTheLanguageFileOrGiveAnErrorBox)
{
    KZVLib::KZVResourceHandler handler;
    handler.SetLangDir(fw::FromUtf8(test_support::LangDirUtf8()));
    ASSERT_EQ(handler.SetLangFile(L"eng64.dll"), 1);
    fw::ScopedRecordingMessages messages;
    EXPECT_EQ(LoadDialogFilter(kStrDxfDialogFilter), L"DXF drawing (*.dxf)|*.dxf|All files (*.*)|*.*");
    // A filter is a row of description and pattern pairs, so its parts must come out even.
    EXPECT_EQ(Split(LoadDialogFilter(kStrVehicleFileFilter, L'|'), L'|').size() % 2, 0u);
    EXPECT_TRUE(messages.service.shown.empty());

    // An id with no text gives an empty filter and exactly one message box, whose own text comes
    // from the same language file.
    EXPECT_EQ(LoadDialogFilter(99999), L"");
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, handler.LoadStringW(kStrFilterMissing));
    EXPECT_FALSE(messages.service.shown[0].text.empty());
}

TEST(FileDialogRules, DrawingCountsComeFromTheVehicleDrawingsDialog)
{
    EXPECT_EQ(CarDrawingCount(0), 0);
    // The source gives -1 for a vehicle it does not know, and the caller must see 0 for that, the
    // same as with no source set.
    SetCarDrawingCountSource([](int vehicle) { return vehicle == 1 ? 3 : -1; });
    EXPECT_EQ(CarDrawingCount(1), 3);
    EXPECT_EQ(CarDrawingCount(0), 0);
    SetCarDrawingCountSource(nullptr);
    EXPECT_EQ(CarDrawingCount(1), 0);
}

} // namespace
