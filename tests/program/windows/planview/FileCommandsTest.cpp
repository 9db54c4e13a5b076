#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/app/AppDocuments.h"
#include "program/core/ClipboardPictures.h"
#include "program/core/FileDialog.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramSettings.h"
#include "program/core/RasterImages.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/planview/ViewFileCommands.h"
#include "program/windows/planview/ViewKeyLink.h"
#include "program/project/FileIO.h"
#include "program/project/ProjectFileOp.h"
#include "program/project/UndoRedo.h"
#include "program/model/vehicle/CarList.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/BmpBytes.h"
#include "tests/kzvlib/ToolRunner.h"
#include "tests/support/Locale.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/BmpFile.h"
#include "zeichna/entities/DxfLine.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

// An empty answer plays the user's Cancel. The answer stays in force until a test changes it, so a
// test that runs several commands has to set or clear it in between.
class ScriptedFileDialog : public FileDialogService {
public:
    bool Show(void*, const FileDialogSetup& setup, std::wstring& chosen) override
    {
        // Recorded before the cancel check, so that a test can examine what a cancelled dialog
        // offered.
        setups.push_back(setup);
        if (answer.empty()) return false;
        chosen = answer;
        return true;
    }
    std::wstring answer;
    std::vector<FileDialogSetup> setups;
};

class ScriptedTaskDialog : public TaskDialogService {
public:
    int Show(const TaskDialogRequest& request, bool& verified) override
    {
        questions.push_back(request.question);
        // The caller's flag is written on every call, so a command never reads it unset.
        verified = false;
        return answer;
    }
    int answer = fw::IDNO;
    std::vector<std::wstring> questions;
};

// Records what the readers were asked; a drawing read adds two lines.
class RecordingOpeners : public FileOpeners {
public:
    int ProjectFileOp(void*, int16_t op, const std::wstring& path, int32_t, int32_t version) override
    {
        projects.push_back({op, path, version});
        return 1;
    }
    bool DxfFileIO(int mode, Zeichna::CDxfDraw* drawing, const std::wstring& path, int kind, int vehicle, bool) override
    {
        drawings.push_back({mode, path, kind, vehicle});
        // Lines are added only on a read, into a drawing that was passed in, as a plain drawing
        // and with addLines set. Their common box is 4 by 2 with its corner at the origin, so its
        // centre is (2, 1) until a command moves it.
        if (mode != kDxfWrite && drawing && kind == kPlainDrawing && addLines) {
            drawing->AddEntityImpl(new Zeichna::CDxfLine({0, 0, 0}, {4, 0, 0}, {0, 0, 1}, 0), false);
            drawing->AddEntityImpl(new Zeichna::CDxfLine({0, 0, 0}, {0, 2, 0}, {0, 0, 1}, 0), false);
        }
        return true;
    }
    struct Project {
        int16_t op;
        std::wstring path;
        int32_t version;
    };
    struct Drawing {
        int mode;
        std::wstring path;
        int kind, vehicle;
    };
    std::vector<Project> projects;
    std::vector<Drawing> drawings;
    bool addLines = false;
};

// A clipboard that holds a given packed bitmap, or cannot be opened.
class RecordingClipboard : public ClipboardPictureService {
public:
    ClipboardResult SetDib(void*, const void*, size_t) override { return ClipboardResult::Done; }
    // With opens false, out is left as the caller passed it. With opens true and dib empty the
    // result is still Done, so an empty clipboard and one that cannot be opened stay two separate
    // cases.
    ClipboardResult GetDib(void*, std::vector<uint8_t>& out) override
    {
        if (!opens) return ClipboardResult::CannotOpen;
        out = dib;
        return ClipboardResult::Done;
    }
    ClipboardResult SetSvg(void*, const std::string& svg) override
    {
        calls.push_back("svg");
        lastSvg = svg;
        return ClipboardResult::Done;
    }
    ClipboardResult AddWindowBitmap(void*) override
    {
        // Both kinds of write go into the one list, which lets a test check their order and not
        // only that they happened.
        calls.push_back("bitmap");
        return ClipboardResult::Done;
    }
    bool opens = true;
    std::vector<uint8_t> dib;
    std::vector<std::string> calls;
    std::string lastSvg;
};

// A packed 24-bit bitmap (the BMP file without its 14-byte file header).
std::vector<uint8_t> PackedBitmap(int32_t w, int32_t h)
{
    const std::string file = test_support::Bmp24(w, h);
    return std::vector<uint8_t>(file.begin() + 14, file.end());
}

// Overwrites four bytes in place, in the machine's byte order. The offsets count from the start of
// the info header: 4 is the width and 8 the height. The block must already reach to offset + 4, as
// nothing here checks it.
void SetHeaderField(std::vector<uint8_t>& dib, size_t offset, int32_t value)
{
    std::memcpy(dib.data() + offset, &value, sizeof value);
}

class FileCommands : public CarTest, public ColvexViewFixture {
protected:
    // The initialisers save the old refresh pointer and hooks before the body replaces them. The
    // services have to be in place before Create(), so that the view never meets the real ones.
    FileCommands() : m_savedRefresh(g_pRefreshParams), m_savedHooks(TheViewFileCommandHooks())
    {
        g_bUndoOn = 0;
        g_bRasterImagesChanged = 0;
        g_strDocPath.clear();
        g_pRefreshParams = &refresh;
        refresh.m_RefreshMode = 0;
        TheViewFileCommandHooks() = ViewFileCommandHooks();
        SetFileDialogService(&dialog);
        SetTaskDialogService(&task);
        SetFileOpeners(&openers);
        SetClipboardPictureService(&clipboard);
        Create();
    }
    ~FileCommands() override
    {
        view.reset();
        SetClipboardPictureService(nullptr);
        SetFileOpeners(nullptr);
        SetTaskDialogService(nullptr);
        SetFileDialogService(nullptr);
        // Tests install callbacks here and in the hooks that capture their own local variables by
        // reference. Those locals are dead by now, so the callbacks must not outlive the test.
        SetVehicleFileDialog(nullptr);
        TheViewFileCommandHooks() = m_savedHooks;
        g_pRefreshParams = m_savedRefresh;
        g_bUndoOn = 1;
        g_bRasterImagesChanged = 0;
        g_strDocPath.clear();
        g_DxfDraw.ClearAll();
    }

    // Fails the test when the view does not handle the id, so a command that was silently ignored
    // cannot look like one that did nothing. The id is printed with the failure.
    void Run(int32_t id) { EXPECT_TRUE(view->OnCommand(id)) << id; }
    // startEnabled is the state the item has before the handler runs. Starting with the opposite
    // of the expected result proves that the handler set it, and not that it was left alone.
    ViewCmdUI Update(int32_t id, bool startEnabled = true)
    {
        ViewCmdUI ui;
        ui.enabled = startEnabled;
        EXPECT_TRUE(view->OnUpdateCommand(id, ui)) << id;
        return ui;
    }
    // One car whose centre of gravity lies at (x, y).
    void PlaceCar(double x, double y)
    {
        // Adds an entry only to a list that exists and is empty, so repeated calls move the one
        // car and do not add more. g_nCars is set separately because the table and the list keep
        // their own counts.
        if (g_pCarList && g_pCarList->GetCount() == 0) g_pCarList->AddCar(true);
        g_nCars = 1;
        MakeCar(g_Cars[0]);
        g_Cars[0].GetDynParams().SetPos(x, y, 0.0);
    }

    CRefreshParams refresh;
    // Made before the picture list, so that the list is the published one.
    CColvexApp app;
    RasterImageList pictures;
    ScriptedFileDialog dialog;
    ScriptedTaskDialog task;
    RecordingOpeners openers;
    RecordingClipboard clipboard;
    fw::ScopedRecordingMessages messages;
    test_support::TempFolder folder;

private:
    CRefreshParams* m_savedRefresh;
    ViewFileCommandHooks m_savedHooks;
};

TEST_F(FileCommands, OpeningAProjectRemembersItsFolderOnlyWhileAskedTo)
{
    const struct {
        int autoUpdate;
        const wchar_t* expected;
    } cases[] = {{1, L"/data/other/"}, {0, L"/data/projects/"}};
    // The stored folder is written again for each case, as the first case replaces it. With the
    // setting at 1, opening /data/other/crash.pro stores /data/other/; with 0 the old
    // /data/projects/ stays. In both cases the dialog itself must start in the old folder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.autoUpdate);
        profile->WriteString(L"DIRECTORIES", L"PROJPATH", L"/data/projects/");
        profile->WriteInt(L"DIRECTORIES", L"AUTOUPDATE_PROJPATH", c.autoUpdate);
        // Set beforehand so that the zero expected below can only come from the command.
        g_bRasterImagesChanged = 1;
        dialog.answer = L"/data/other/crash.pro";
        openers.projects.clear();
        Run(32853);
        EXPECT_EQ(g_bRasterImagesChanged, 0);
        EXPECT_EQ(profile->GetString(L"DIRECTORIES", L"PROJPATH", L""), c.expected);
        ASSERT_EQ(openers.projects.size(), 1u);
        EXPECT_EQ(openers.projects[0].op, PROJ_OPEN);
        EXPECT_EQ(openers.projects[0].path, L"/data/other/crash.pro");
        EXPECT_EQ(openers.projects[0].version, 0x13131442);
        EXPECT_EQ(dialog.setups.back().initialFolder, L"/data/projects/");
        EXPECT_EQ(dialog.setups.back().defaultExtension, L"pro");
    }

    // Cancel clears the flag and opens nothing.
    g_bRasterImagesChanged = 1;
    dialog.answer.clear();
    openers.projects.clear();
    Run(32853);
    EXPECT_EQ(g_bRasterImagesChanged, 0);
    EXPECT_TRUE(openers.projects.empty());
}

TEST_F(FileCommands, ExportOffersTheProjectNameAndWritesTheDrawing)
{
    dialog.answer.clear();
    Run(471);
    ASSERT_EQ(dialog.setups.size(), 1u);
    EXPECT_EQ(dialog.setups[0].fileName, L"") << "an untitled project offers no name";
    EXPECT_FALSE(dialog.setups[0].open);
    EXPECT_TRUE(openers.drawings.empty());
    EXPECT_EQ(refresh.m_RefreshMode, 0u);

    g_strDocPath = L"/cases/2026/crash.pro";
    dialog.answer = L"/out/crash.dxf";
    Run(471);
    // Only the bare name is offered: /cases/2026/crash.pro loses its folder and its extension.
    EXPECT_EQ(dialog.setups[1].fileName, L"crash");
    ASSERT_EQ(openers.drawings.size(), 1u);
    EXPECT_EQ(openers.drawings[0].mode, kDxfWrite);
    EXPECT_EQ(openers.drawings[0].path, L"/out/crash.dxf");
    // 0x50 is two bits, 0x40 and 0x10, and both must be set. Other bits may be set as well, which
    // is why the mode is masked first.
    EXPECT_EQ(refresh.m_RefreshMode & 0x50u, 0x50u);
}

TEST_F(FileCommands, InsertedDrawingBecomesOneGroupCentredOnTheView)
{
    // Five lines are there already, at indices 0 to 4. The two that the import adds therefore
    // become 5 and 6, and the total 7.
    for (int i = 0; i < 5; ++i)
        g_DxfDraw.AddEntityImpl(new Zeichna::CDxfLine({float(i), 9, 0}, {float(i), 10, 0}, {0, 0, 1}, 0), false);
    g_ViewParams.centre = Tensa::Vector2f(10.0f, 20.0f);
    openers.addLines = true;
    dialog.answer = L"/in/two-lines.dxf";
    // A drawing action is under way when the command starts, and the import must end with it back
    // at 0.
    view->GetViewport().GetDrawHandler().SetCurrDrawAction(3);
    Run(7223);

    ASSERT_EQ(openers.drawings.size(), 1u);
    EXPECT_EQ(openers.drawings[0].mode, 3);
    EXPECT_EQ(dialog.setups[0].dialogTemplate, 173);
    ASSERT_EQ(g_DxfDraw.GetNumEntities(), 7u);
    const auto group = [](size_t i) {
        return dynamic_cast<Zeichna::CDxfObject*>(g_DxfDraw.GetEntity(i))->GetGroupNr();
    };
    // The older lines stay in group 0. The two new ones share one number that is not 0, which
    // makes them a single group.
    EXPECT_EQ(group(0), 0);
    EXPECT_NE(group(5), 0);
    EXPECT_EQ(group(5), group(6));
    Zeichna::fRect r;
    // The selection is expected to hold just the inserted lines. Their 4 by 2 box moved onto the
    // centre (10, 20) spans 8 to 12 across and 19 to 21 up; had the older lines at y 9 to 10 been
    // included, the centre would be off.
    g_DxfDraw.GetSelEnclosingRect(&r);
    EXPECT_NEAR((r.left + r.right) / 2, 10.0, 0.1);
    EXPECT_NEAR((r.top + r.bottom) / 2, 20.0, 0.1);
    EXPECT_EQ(view->GetViewport().GetDrawHandler().GetCurrDrawAction(), 0);

    // A cancelled dialog moves nothing that was there.
    openers.drawings.clear();
    dialog.answer.clear();
    // The view is moved far away before the cancelled run. If the command centred something
    // despite the cancel, the box would land near x = -50 and not stay at 10.
    g_ViewParams.centre = Tensa::Vector2f(-50.0f, 0.0f);
    Run(7223);
    EXPECT_TRUE(openers.drawings.empty());
    g_DxfDraw.SelectAll(5, 0);
    g_DxfDraw.GetSelEnclosingRect(&r);
    EXPECT_NEAR((r.left + r.right) / 2, 10.0, 0.1);
}

TEST_F(FileCommands, VehicleFilesOpenIntoTheNextSlotAndSaveTheFirst)
{
    std::vector<std::pair<bool, int>> asked;
    // Returning false cancels the dialog, so no file is read or written and only the suggested
    // number is observed. Opening with no vehicles suggests 1, the next free slot; saving with one
    // vehicle also suggests 1, the first.
    SetVehicleFileDialog([&](void*, bool open, int& number, std::wstring&) {
        asked.push_back({open, number});
        return false;
    });
    EXPECT_FALSE(Update(7002).enabled);
    Run(7003);
    PlaceCar(0, 0);
    EXPECT_TRUE(Update(7002).enabled);
    Run(7002);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], std::make_pair(true, 1));
    EXPECT_EQ(asked[1], std::make_pair(false, 1));
}

TEST_F(FileCommands, TemplateStartsAnUntitledProjectOrTogglesTheBar)
{
    bool barOpen = false;
    int toggles = 0;
    std::vector<std::wstring> offered;
    ViewFileCommandHooks& hooks = TheViewFileCommandHooks();
    hooks.propertiesBarOpen = [&] { return barOpen; };
    // Keeps barOpen in step with the toggles, because the command asks propertiesBarOpen before it
    // decides whether to toggle. The first run opens the bar and the second closes it, which gives
    // the count of 2.
    hooks.togglePropertiesBar = [&] {
        barOpen = !barOpen;
        ++toggles;
    };
    hooks.templatesDialog = [&](std::wstring& name) {
        offered.push_back(L"shown");
        name = L"t";
        return true;
    };
    profile->WriteString(L"DIRECTORIES", L"TEMPLATES", L"/templates");
    // An old path is set so that the empty one expected after the command shows that the
    // template's own path was not taken over.
    g_strDocPath = L"/cases/old.pro";
    messages.service.answers = {fw::IDNO}; // the old project need not be saved

    Run(7004);
    ASSERT_EQ(openers.projects.size(), 1u);
    EXPECT_EQ(openers.projects[0].path, L"/templates/t.pct");
    EXPECT_EQ(openers.projects[0].op, PROJ_OPEN);
    EXPECT_EQ(g_strDocPath, L"") << "the project stays untitled";
    EXPECT_TRUE(barOpen) << "the bar opens when the frame has none";
    EXPECT_TRUE(Update(7004).checked);

    // With vehicles the command only toggles the bar.
    PlaceCar(0, 0);
    Run(7004);
    EXPECT_FALSE(barOpen);
    EXPECT_EQ(toggles, 2);
    // Still one: the second run showed no template dialog and opened no project.
    EXPECT_EQ(offered.size(), 1u);
    EXPECT_EQ(openers.projects.size(), 1u);
}

TEST_F(FileCommands, TemplateIsNotOpenedOverAProjectTheUserKeeps)
{
    TheViewFileCommandHooks().templatesDialog = [](std::wstring& name) {
        name = L"t";
        return true;
    };
    // The modified flag and IDCANCEL together play a user who will not give up the open work. The
    // template has already been chosen by name, yet nothing may be opened and the path must stay.
    g_bModified = 1;
    g_strDocPath = L"/cases/work.pro";
    messages.service.answers = {fw::IDCANCEL};
    Run(7004);
    EXPECT_TRUE(openers.projects.empty());
    EXPECT_EQ(g_strDocPath, L"/cases/work.pro");
    g_bModified = 0;
}

TEST_F(FileCommands, RecorderFileGoesIntoTheChosenVehicle)
{
    EXPECT_FALSE(Update(377).enabled);
    CarList list;
    list.AddCar(true);
    list.AddCar(false);
    EXPECT_TRUE(Update(377).enabled);
    // A value the command would not suggest, so the 0 expected below must have been passed in by
    // it.
    int preset = -2;
    TheViewFileCommandHooks().recorderFileDialog = [&](int& vehicle, std::wstring& path) {
        preset = vehicle;
        vehicle = 1;
        // The file does not exist. The chosen vehicle must become the current one even so, which
        // keeps this test free of the recorder format.
        path = folder.Wide("missing.asc");
        return true;
    };
    Run(377);
    EXPECT_EQ(preset, 0);
    EXPECT_EQ(list.GetCurrentIndex(), 1);
}

TEST_F(FileCommands, PasteAddsTheClipboardBitmapOnTopInTheViewCentre)
{
    g_ViewParams.centre = Tensa::Vector2f(3.0f, -4.0f);
    // A picture that is there beforehand makes the question about keeping it meaningful. Both
    // kinds of message service answer No, so the test does not depend on which one the command
    // asks.
    const std::string existing = test_support::Bmp24(4, 2);
    ASSERT_NE(pictures.AddFromDib(
                  Zeichna::ReadBmpImage(reinterpret_cast<const unsigned char*>(existing.data()), existing.size())),
              nullptr);
    RasterImage* first = pictures.GetHead();
    clipboard.dib = PackedBitmap(40, 20);
    task.answer = fw::IDNO;
    messages.service.answers = {fw::IDNO};
    Run(8110);

    ASSERT_EQ(pictures.GetCount(), 2);
    EXPECT_EQ(pictures.GetHead(), first) << "No keeps the pictures there";
    RasterImage* added = pictures.GetTail();
    Tensa::Vector2f c[4];
    added->GetCorners(c);
    // The midpoint of corners 0 and 1 gives the centre in x and that of 0 and 2 the centre in y,
    // so the new picture must sit on (3, -4) whatever its scale.
    EXPECT_NEAR((c[0].x + c[1].x) / 2, 3.0, 1e-3);
    EXPECT_NEAR((c[0].y + c[2].y) / 2, -4.0, 1e-3);
    EXPECT_EQ(g_bRasterImagesChanged, 1);
    EXPECT_NE(refresh.m_RefreshMode & 0x20u, 0u);
}

TEST_F(FileCommands, DamagedClipboardBitmapAddsNothingAndAsksNothing)
{
    // A row of 40 pixels at 3 bytes takes 120 bytes, so the block holds 2400 bytes of pixels. The
    // header then claims 4000 rows, which would need 480000, and a reader that believed it would
    // run past the end.
    std::vector<uint8_t> tooFew = PackedBitmap(40, 20);
    SetHeaderField(tooFew, 8, 4000); // height: far more rows than the block holds
    std::vector<uint8_t> noWidth = PackedBitmap(40, 20);
    SetHeaderField(noWidth, 4, 0);
    std::vector<uint8_t> noHeight = PackedBitmap(40, 20);
    SetHeaderField(noHeight, 8, 0);
    std::vector<uint8_t> cut = PackedBitmap(40, 20);
    cut.resize(30);
    const struct {
        const char* name;
        std::vector<uint8_t> dib;
        bool opens;
    } cases[] = {{"more pixels than bytes", tooFew, true},
                 {"width 0", noWidth, true},
                 {"height 0", noHeight, true},
                 {"shorter than a header", cut, true},
                 {"empty clipboard", {}, true},
                 {"clipboard that cannot be opened", PackedBitmap(4, 4), false}};
    // One picture is loaded first, so the count of 1 below shows both that nothing was added and
    // that the old one was not removed. It also means a command that asked too early would have
    // had something to ask about.
    const std::string existing = test_support::Bmp24(4, 2);
    pictures.AddFromDib(
        Zeichna::ReadBmpImage(reinterpret_cast<const unsigned char*>(existing.data()), existing.size()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clipboard.dib = c.dib;
        clipboard.opens = c.opens;
        Run(8110);
        EXPECT_EQ(pictures.GetCount(), 1);
        EXPECT_EQ(g_bRasterImagesChanged, 0);
        EXPECT_TRUE(task.questions.empty());
        EXPECT_TRUE(messages.service.shown.empty());
        EXPECT_EQ(refresh.m_RefreshMode, 0u);
    }
}

TEST_F(FileCommands, PasteAndClipboardPrintFollowTheClipboard)
{
    clipboard.dib = PackedBitmap(4, 4);
    EXPECT_TRUE(Update(8110, false).enabled);
    EXPECT_TRUE(Update(346, false).enabled);
    clipboard.dib.clear();
    EXPECT_FALSE(Update(8110).enabled);
    EXPECT_FALSE(Update(346).enabled);
    // A clipboard that cannot be opened says nothing about its content. Paste therefore keeps
    // whichever state it had, on or off, while the clipboard print item is switched off.
    clipboard.opens = false;
    EXPECT_TRUE(Update(8110, true).enabled) << "the paste item stays as it was";
    EXPECT_FALSE(Update(8110, false).enabled);
    EXPECT_FALSE(Update(346, true).enabled);
}

TEST_F(FileCommands, DropOpensEveryFileWithTheVehicleUnderThePoint)
{
    // The client's centre shows the view's centre, the origin.
    const POINT centre{500, 250};
    // The drop point shows the origin. A car centred at x = 1 still covers it, so the effect is
    // Link and the files go to vehicle 0 as body drawings. At x = 2 it no longer does, which gives
    // Copy, vehicle -1 and plain drawings.
    const struct {
        double carX;
        int vehicle;
        ViewDropEffect effect;
    } cases[] = {{1.0, 0, ViewDropEffect::Link}, {2.0, -1, ViewDropEffect::Copy}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.carX);
        PlaceCar(c.carX, 0.0);
        openers.drawings.clear();
        EXPECT_EQ(view->OnDragOver(centre), c.effect);
        EXPECT_TRUE(view->OnDrop({L"/in/a.dxf", L"/in/b.dxf"}, centre));
        ASSERT_EQ(openers.drawings.size(), 2u);
        EXPECT_EQ(openers.drawings[0].path, L"/in/a.dxf");
        EXPECT_EQ(openers.drawings[1].path, L"/in/b.dxf");
        for (const auto& d : openers.drawings) {
            EXPECT_EQ(d.vehicle, c.vehicle);
            EXPECT_EQ(d.kind, c.vehicle < 0 ? kPlainDrawing : kVehicleBodyDrawing);
        }
    }
    g_nCars = 0;
    EXPECT_EQ(view->OnDragOver(centre), ViewDropEffect::Copy);
    // An empty file list is refused, which tells the caller that the drop was not used.
    EXPECT_FALSE(view->OnDrop({}, centre));
}

TEST_F(FileCommands, CopyPutsTheSceneAsSvgThenAddsTheBitmap)
{
    view->m_bDirectX = 1;
    // The four numbers are copied before the command runs, since the copy may change the window
    // while it draws and must restore it, just as it must restore m_bDirectX.
    const float world[4] = {view->WorldWindow()[0], view->WorldWindow()[1], view->WorldWindow()[2],
                            view->WorldWindow()[3]};
    Run(480);
    ASSERT_EQ(clipboard.calls, (std::vector<std::string>{"svg", "bitmap"}));
    EXPECT_NE(clipboard.lastSvg.find("<svg"), std::string::npos);
    // The picture is 3000 units wide and its height follows the view's proportions, so a view
    // twice as wide as high gives 1500.
    EXPECT_NE(clipboard.lastSvg.find("viewBox=\"0 0 3000 1500\""), std::string::npos)
        << clipboard.lastSvg.substr(0, 300);
    EXPECT_EQ(view->m_bDirectX, 1);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(view->WorldWindow()[i], world[i]) << i;
}

class SimDataFile : public FileCommands {
protected:
    // Vehicle 0 in its start state at (5, 7, 0.3), a second one beside it.
    void TwoCars()
    {
        g_nCars = 2;
        for (int i = 0; i < 2; ++i) {
            MakeCar(g_Cars[i]);
            // The cars stand at x = 5 and x = 15. The positions in a file are offsets from these,
            // which the expected values below add up.
            g_Cars[i].GetDynParams().SetPos(5.0 + 10 * i, 7.0, 0.3);
            g_Cars[i].GetDynParams().SetPhi(0, 0, 0);
        }
    }
    // Each call overwrites the same file, so only the text of the latest call can be read back.
    std::wstring File(const std::string& text)
    {
        folder.Write("dyn.txt", text);
        return folder.Wide("dyn.txt");
    }
    // The reader takes the vehicle's index, counted from 0, from the first line. Three more lines
    // follow that it passes over before the numbers begin.
    static std::string Header(int index) { return std::to_string(index) + "\nname\nunits\ncolumns\n"; }
};

TEST_F(SimDataFile, LineBecomesTheVehiclesStateAndItsRecordedMotion)
{
    TwoCars();
    // The fields used here are time, an offset in x, y and z, three angles in degrees and a speed
    // in km/h. From (5, 7, 0.3) the offset (1, 2, 0) gives (6, 9, 0.3), 90 degrees become pi/2,
    // and 36 km/h become 10 m/s.
    view->ReadSimDataFile(File(Header(0) + "0.1 1 2 0 0 0 90 36 0 0\n"));
    const CCar& car = g_Cars[0];
    EXPECT_DOUBLE_EQ(car.GetLocalTime(), 0.1);
    EXPECT_NEAR(car.GetCOGPos().x, 6.0, 1e-9);
    EXPECT_NEAR(car.GetCOGPos().y, 9.0, 1e-9);
    EXPECT_NEAR(car.GetCOGPos().z, 0.3, 1e-9);
    EXPECT_NEAR(car.GetOrient().z, 1.5707963, 1e-7);
    EXPECT_NEAR(g_Cars[0].GetVel().x, 10.0, 1e-12);
    EXPECT_NEAR(g_Cars[0].GetVel().y, 0.0, 1e-12);
    EXPECT_EQ(car.IsUdsCar(), 1);
    ASSERT_NE(car.GetCurrentPos(), nullptr);
    EXPECT_DOUBLE_EQ(car.GetCurrentPos()->time, 0.1);
    EXPECT_EQ(g_Cars[1].IsUdsCar(), 0);
}

TEST_F(SimDataFile, SeveralLinesAppendInTimeOrder)
{
    TwoCars();
    // Lines may end in CR LF. The first line, at time 0, fills the start record and adds none, so
    // three lines leave three data sets. The last offset of 4 from x = 15 ends at 19.
    view->ReadSimDataFile(
        File(Header(1) + "0 0 0 0 0 0 0 0 0 0\r\n0.5 2 0 0 0 0 0 36 0 0\r\n1.0 4 0 0 0 0 0 36 0 0\r\n"));
    const CCar& car = g_Cars[1];
    EXPECT_EQ(car.GetDataSetCount(), 3u);
    EXPECT_DOUBLE_EQ(car.GetLocalTime(), 1.0);
    EXPECT_NEAR(car.GetCOGPos().x, 19.0, 1e-9);
    EXPECT_EQ(car.IsUdsCar(), 1);
}

TEST_F(SimDataFile, WrongIndexOrMissingFileChangesNothing)
{
    TwoCars();
    // With two vehicles only 0 and 1 are valid. 3 is too high, -1 too low and x is no number; in
    // each case neither car may be touched, not even the nearest valid one.
    for (const std::string& first : {std::string("3"), std::string("-1"), std::string("x")}) {
        SCOPED_TRACE(first);
        view->ReadSimDataFile(File(first + "\na\nb\nc\n0.1 1 2 0 0 0 90 36 0 0\n"));
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(g_Cars[i].IsUdsCar(), 0);
            EXPECT_EQ(g_Cars[i].GetDataSetCount(), 0u);
        }
    }
    view->ReadSimDataFile(folder.Wide("none.txt"));
    EXPECT_EQ(g_Cars[0].GetDataSetCount(), 0u);
    // A missing file is passed over without a message box.
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(SimDataFile, VehicleWithoutInitialDataSetIsReported)
{
    TwoCars();
    // With this set and no start record written beforehand, the reader finds no initial data set
    // to build on. It must report that once and leave the vehicle unmarked.
    g_bKeepForwardResults = 1; // the restart stores nothing
    view->ReadSimDataFile(File(Header(0) + "0.1 1 2 0 0 0 90 36 0 0\n"));
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"Read SimData failed!");
    EXPECT_EQ(g_Cars[0].IsUdsCar(), 0);
}

TEST_F(SimDataFile, KeptResultsAreNotOverwritten)
{
    TwoCars();
    // Unlike in the test above, the start record exists here. The file's line has the same time,
    // 0, so without the kept-results flag it would replace the record at (5, 7) by one at (6, 9).
    g_Cars[0].WriteDataSet(0, true); // the start record at (5, 7)
    g_bKeepForwardResults = 1;
    view->ReadSimDataFile(File(Header(0) + "0.0 1 2 0 0 0 90 36 0 0\n"));
    ASSERT_NE(g_Cars[0].GetInitialPos(), nullptr);
    EXPECT_NEAR(g_Cars[0].GetInitialPos()->pos.x, 5.0, 1e-9);
    EXPECT_NEAR(g_Cars[0].GetInitialPos()->pos.y, 7.0, 1e-9);
}

TEST_F(SimDataFile, DamagedLinesNeverStoreNonFiniteValues)
{
    const std::string good = "0.2 1 1 0 0 0 0 0 0 0\n";
    std::string wide;
    for (int i = 0; i < 300; ++i) wide += "1 ";
    // A damaged line stores no extra data set, but a finite time at its start still becomes the
    // local time: 0.3 before an inf, 0.5 on the cut line. Where the time itself cannot be used, it
    // stays 0. The binary text gives its length of 7 because it begins with a zero byte, which
    // would otherwise end the string at once.
    const struct {
        const char* name;
        std::string body;
        size_t sets; // stored data sets
        double time; // the vehicle's local time afterwards
    } cases[] = {
        {"nan first", "nan 1 2 0 0 0 0 0 0 0\n", 1, 0.0},
        {"inf in the middle", "0.3 1 inf 0 0 0 0 0 0 0\n", 1, 0.3},
        {"1e400", "0.4 1e400 2 0 0 0 0 0 0 0\n", 1, 0.4},
        {"cut last line", good + "0.5 1 2", 1, 0.5},
        {"300 numbers", wide + "\n", 1, 1.0},
        {"1 MB line", std::string(1 << 20, '7') + "\n", 1, 0.0},
        {"empty body", "", 1, 0.0},
        {"binary bytes", std::string("\x00\xff\x80\x01 \x02\n", 7), 1, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The set counts are exact, so each case needs vehicles that carry nothing over from the
        // one before.
        Reset();
        TwoCars();
        view->ReadSimDataFile(File(Header(0) + c.body));
        const CCar& car = g_Cars[0];
        EXPECT_EQ(car.GetDataSetCount(), c.sets);
        EXPECT_DOUBLE_EQ(car.GetLocalTime(), c.time);
        EXPECT_TRUE(std::isfinite(car.GetCOGPos().x) && std::isfinite(car.GetCOGPos().y));
        // The whole chain is walked, as a bad value could hide in an earlier record while the
        // current position looks right.
        for (const CDataSet* s = car.GetFirstPos(); s; s = s->next) {
            EXPECT_TRUE(std::isfinite(s->time));
            EXPECT_TRUE(std::isfinite(s->pos.x) && std::isfinite(s->pos.y) && std::isfinite(s->pos.z));
        }
        EXPECT_EQ(car.IsUdsCar(), 1);
    }
}

TEST_F(SimDataFile, NumbersReadTheSameUnderAnyLocale)
{
    // The parse never looks at the user's locale: a comma is no decimal point.
    const SimDataLine a = ParseSimDataLine("0.1 1 2 0 0 0 90 36 0 0");
    ASSERT_EQ(a.count, 10);
    EXPECT_DOUBLE_EQ(a.values[0], 0.1);
    EXPECT_DOUBLE_EQ(a.values[7], 36.0);
    // Reading stops at the first character that does not fit: the 0 is taken, the comma ends the
    // line, and the count is 1.
    EXPECT_EQ(ParseSimDataLine("0,1 1 2").count, 1);

    const test_support::TempFolder locales;
    // No value means that no German locale can be had. An empty path means one is found without
    // help, so LOCPATH is then left alone in the child.
    const auto locpath = test_support::GermanLocalePath(locales);
    if (!locpath) {
        if (colvex_test::UnderCi()) ADD_FAILURE() << "no German locale and no localedef, and CI runs every check";
        GTEST_SKIP() << "no German locale and no localedef";
    }
    TwoCars();
    // Written before the fork, so that the child only has to read it.
    const std::wstring path = File(Header(0) + "0.1 1 2 0 0 0 90 36 0 0\n");
    // In a child: the locale search path stays out of this process.
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!locpath->empty()) ::setenv("LOCPATH", locpath->c_str(), 1);
        const locale_t german = ::newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
        // The child leaves through _exit on every path. A normal return would run the rest of the
        // tests and the fixture's teardown a second time in the copied process. The codes tell the
        // parent which step failed.
        if (!german) ::_exit(2);
        ::uselocale(german);
        // Proves that the German locale is really in force. Without this check the test could pass
        // while still reading under the default one.
        if (std::strtod("1,5", nullptr) != 1.5) ::_exit(3);
        view->ReadSimDataFile(path);
        const CCar& car = g_Cars[0];
        // The time may be compared exactly, as 0.1 read correctly is the same double as the
        // literal. The other values went through arithmetic and need a tolerance.
        const bool right = car.GetLocalTime() == 0.1 && std::abs(car.GetCOGPos().x - 6.0) < 1e-9 &&
                           std::abs(car.GetCOGPos().y - 9.0) < 1e-9 && std::abs(g_Cars[0].GetVel().x - 10.0) < 1e-12;
        ::_exit(right ? 0 : 1);
    }
    // fork gives -1 on failure, and waiting for that would mean waiting for any child.
    ASSERT_GT(pid, 0);
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no German locale, 3: it reads no decimal comma, 1: wrong numbers";
}

TEST_F(SimDataFile, CtrlShiftRReachesTheReader)
{
    TwoCars();
    PlanViewKeyLink keys;
    // The key link is given no view here, so it must find the one the fixture created by itself.
    keys.ReadSimDataFile(File(Header(1) + "0.1 1 2 0 0 0 90 36 0 0\n"));
    EXPECT_EQ(g_Cars[1].IsUdsCar(), 1);
}

} // namespace
