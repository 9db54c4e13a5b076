/*
 * Drives the picture, drawing and vehicle file dialogs as wxWidgets windows and checks their
 * lists, previews, filters and the paths they return. The FileDialogs fixture installs its own
 * profile and the English strings before a dialog is built, because dialog construction already
 * uses them. A test then writes its profile entries, builds a dialog, shows it and yields so that
 * pending events are handled before the controls are read. VehicleFileDialogs adds entries to the
 * global vehicle table g_Cars, with its count in g_nCars. Modal runs are answered by
 * ui::ScopedModalAnswer, so no user is needed, and message boxes are recorded.
 */
#include "program/windows/planview/ui/BmpFileDlg.h"
#include "program/windows/planview/ui/DatFileDlg.h"
#include "program/windows/planview/ui/DxfFileDlg.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/GlobalMemory.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "program/windows/app/AppWindowServices.h"
#include "program/core/FileDialog.h"
#include "program/windows/planview/FileDialogRules.h"
#include "program/project/FileIO.h"
#include "program/model/vehicle/Car.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/SourcePaths.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/BmpFile.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/generic/filectrlg.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Records what the dialogs load and hands back a small picture.
struct RecordingLoader {
    // Notes the path but does not open that file: the result comes from a 4 x 2 bitmap written to
    // a folder that lives only for this call. An empty a.jpg therefore still gives a picture, and
    // the order of the noted paths shows which candidate the dialog chose.
    HDIB operator()(const std::wstring& path)
    {
        loaded->push_back(path);
        const test_support::TempFolder dir;
        dir.Write("p.bmp", test_support::Bmp24(4, 2));
        return Zeichna::ReadBmpFile(dir / "p.bmp");
    }
    // Borrowed from the test, so the vector has to outlive every use of the loader. Being a
    // pointer, it lets copies of the loader add to the same list.
    std::vector<std::wstring>* loaded;
};

// Reads the colour from the pane's buffer, not from the screen. Without a buffer, or beyond its
// right or lower edge, the result is 0xDEADBEEF. Real colours have their top byte cleared, so a
// failed lookup can never pass for white or for the picture's colour.
uint32_t PixelOf(ui::DrawingSurface* pane, int32_t x, int32_t y)
{
    // Refresh only marks the pane as out of date and Update paints it; both have to come before
    // the buffer is read, or the pixels could belong to the previous picture.
    pane->Refresh();
    pane->Update();
    ui::RunPendingEvents();
    const gdi::Bitmap* pixels = pane->Buffer().GetPixels();
    if (!pixels || x >= pixels->Width() || y >= pixels->Height()) return 0xDEADBEEF;
    return pixels->Pixel(x, y) & 0xFFFFFF;
}

// The dialogs are locals of the tests and have the frame as their parent. They are gone before the
// destructor destroys the frame, which would otherwise try to delete windows that live on the
// stack.
class FileDialogs : public ::testing::Test {
protected:
    FileDialogs() : parent(new wxFrame(nullptr, wxID_ANY, "owner"))
    {
        // Passes the address of a member, so the destructor has to take it back before the profile
        // is gone.
        fw::SetAppProfile(&profile);
        language.SetLangDir(fw::FromUtf8(test_support::LangDirUtf8()));
        language.SetLangFile(L"eng64.dll");
    }
    ~FileDialogs() override
    {
        // Destroying a top-level window only queues its deletion; the yield gives the queue a
        // chance to run while the fixture's members still exist.
        parent->Destroy();
        wxYield();
        // The source of the drawing counts outlives a test, so it is cleared here to keep one
        // test's function out of the next.
        SetCarDrawingCountSource(nullptr);
        fw::SetAppProfile(nullptr);
    }
    // Takes the names from the file control's own list, after filtering. The list may hold other
    // entries as well, such as the parent folder, so the tests look for single names and do not
    // compare the whole list.
    std::vector<std::wstring> ListedNames(FileListDialog& dialog)
    {
        std::vector<std::wstring> names;
        wxListCtrl* list = dialog.GetFileCtrl()->GetFileList();
        for (long i = 0; i < list->GetItemCount(); ++i) names.push_back(list->GetItemText(i).ToStdWstring());
        return names;
    }

    KZVLib::KZVResourceHandler language;
    fw::Profile profile;
    fw::ScopedRecordingMessages messages;
    test_support::TempFolder dir;
    wxFrame* parent;
};

TEST_F(FileDialogs, ThePicturePaneShowsThePictureFittedAndWhiteAroundIt)
{
    dir.Write("wide.bmp", test_support::Bmp24(200, 100, [](int32_t, int32_t) { return 0x3366CCu; }));
    dir.Write("notes.txt", "text");
    CBmpFileDlg dialog(1, L".bmp", dir.Wide("wide.bmp"), 0x800006, L"Pictures (*.bmp)|*.bmp||", parent);
    dialog.Show();
    wxYield();
    ui::DrawingSurface* pane = dialog.GetPreviewPane();
    // The rows probed below are worked out for this pane size; with another size they would mean
    // nothing, so the test stops here.
    ASSERT_EQ(pane->GetClientSize(), wxSize(192, 172));
    ASSERT_NE(dialog.GetPreviewPicture(), nullptr) << "the start file is previewed";
    // 200 x 100 into (1,1)-(191,171): (1,39)-(191,133).
    EXPECT_EQ(PixelOf(pane, 96, 86), 0x3366CCu);
    // The inner area is 190 x 170, so the width limits the picture: 200 x 100 scaled by 190/200 is
    // 95 high and leaves about 38 white rows above and below. Row 41 is two rows inside the upper
    // edge; rows 36 and 136 are three rows outside the upper and lower edges, which leaves room
    // for rounding.
    EXPECT_EQ(PixelOf(pane, 96, 41), 0x3366CCu);
    EXPECT_EQ(PixelOf(pane, 96, 36), 0xFFFFFFu);
    EXPECT_EQ(PixelOf(pane, 96, 136), 0xFFFFFFu);

    // A path past 260 characters changes nothing; a file no picture reader
    // takes leaves the pane white.
    dialog.PathChanged(dir.Wide(std::string(270, 'x') + ".bmp"));
    EXPECT_NE(dialog.GetPreviewPicture(), nullptr);
    dialog.PathChanged(dir.Wide("notes.txt"));
    EXPECT_EQ(dialog.GetPreviewPicture(), nullptr);
    EXPECT_EQ(PixelOf(pane, 96, 86), 0xFFFFFFu);
}

TEST_F(FileDialogs, ListsMatchWithoutRegardToCaseAndAMissingFolderOpensHome)
{
    dir.Write("A.DXF", "");
    dir.Write("b.Dxf", "");
    dir.Write("c.txt", "");
    // Names the start folder, so it is written before the dialog is built and SetTitleAndFolder is
    // called.
    profile.WriteString(L"DIRECTORIES", L"DXFDRAWPATH", dir.Wide());
    CDxfFileDlg dialog(1, L"dxf", L".dxf", 0x800846, parent);
    dialog.SetTitleAndFolder();
    const std::vector<std::wstring> names = ListedNames(dialog);
    EXPECT_NE(std::find(names.begin(), names.end(), L"A.DXF"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), L"b.Dxf"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), L"c.txt"), names.end());

    // No such folder exists on this platform. The dialog has to start where ExistingStartFolder
    // sends an empty path, and comparing with that function keeps the test independent of the
    // user's home.
    profile.WriteString(L"DIRECTORIES", L"DXFDRAWPATH", L"c:\\");
    CDxfFileDlg home(1, L"dxf", L".dxf", 0x800846, parent);
    home.SetTitleAndFolder();
    EXPECT_EQ(home.CurrentFolder(), ExistingStartFolder(L""));
}

// Candidates are added one at a time. With a.dxf alone nothing is loaded; qvl.JPG then serves as
// the picture of the folder; a.jpg, which shares the drawing's name, beats it. The expected list
// is therefore qvl.JPG, then a.jpg.
TEST_F(FileDialogs, TheDrawingPreviewPrefersTheSameNamePictureThenTheFolders)
{
    std::vector<std::wstring> loaded;
    dir.Write("a.dxf", "");
    CDxfFileDlg dialog(1, L"dxf", L".dxf", 0x800846, parent);
    dialog.SetPictureLoader(RecordingLoader{&loaded});

    dialog.PathChanged(dir.Wide("a.dxf"), dir.Wide());
    EXPECT_TRUE(loaded.empty()) << "no picture: the drawing itself";
    EXPECT_EQ(dialog.GetPreviewPicture(), nullptr);
    dir.Write("qvl.JPG", "");
    dialog.PathChanged(dir.Wide("a.dxf"), dir.Wide());
    dir.Write("a.jpg", "");
    dialog.PathChanged(dir.Wide("a.dxf"), dir.Wide());
    EXPECT_EQ(loaded, (std::vector<std::wstring>{dir.Wide("qvl.JPG"), dir.Wide("a.jpg")}));
    ASSERT_NE(dialog.GetPreviewPicture(), nullptr);

    // Three characters or fewer: remembered, nothing else changes.
    dialog.PathChanged(L"a.d", dir.Wide());
    EXPECT_EQ(dialog.GetCurrentPath(), L"a.d");
    EXPECT_NE(dialog.GetPreviewPicture(), nullptr);
    EXPECT_EQ(loaded.size(), 2u);
}

TEST_F(FileDialogs, WithoutAVehicleTheDrawingDialogShowsNoVehicleChoices)
{
    // GetInt returns its last argument for a missing entry, so -7 shows that DXFADAPT is not set
    // yet. Construction then writes 1.
    EXPECT_EQ(profile.GetInt(L"PARAMETERS", L"DXFADAPT", -7), -7);
    profile.WriteString(L"DIRECTORIES", L"DXFDRAWPATH", dir.Wide());
    CDxfFileDlg dialog(1, L"dxf", L".dxf", 0x800846, parent);
    EXPECT_EQ(profile.GetInt(L"PARAMETERS", L"DXFADAPT", -7), 1) << "written at construction";
    // An index left from elsewhere must not survive: with no vehicle there is no drawing to point
    // at, and 2 has to become -1.
    dialog.m_nDxfIndex = 2;
    dialog.SetTitleAndFolder();
    dialog.Show();
    wxYield();
    EXPECT_EQ(dialog.GetTitle(), language.LoadStringW(kStrDxfDialogTitle));
    EXPECT_EQ(dialog.CurrentFolder(), dir.Wide());
    EXPECT_EQ(dialog.m_nDxfIndex, -1);
    for (int id : {CDxfFileDlg::IDC_CARS, CDxfFileDlg::IDC_DRAWINGS, CDxfFileDlg::IDC_ADAPT})
        EXPECT_FALSE(ui::FindControl(&dialog, id)->IsShown()) << id;
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(FileDialogs, TheDrawingTemplateOpensTheDrawingDialog)
{
    // These services connect ShowFileDialog with the dialog windows, so they are installed before
    // the call and removed after it.
    ASSERT_TRUE(InstallAppWindowServices());
    profile.WriteString(L"DIRECTORIES", L"DXFDRAWPATH", dir.Wide());
    const std::wstring wanted = dir.Wide("sign.dxf");
    int drawingDialogs = 0;
    // Called in place of the modal loop. A dialog of another class is cancelled and not counted,
    // so a wrong choice of dialog shows in the counter and in the result.
    ui::ScopedModalAnswer answer([&](wxDialog& dialog) {
        auto* drawing = dynamic_cast<CDxfFileDlg*>(&dialog);
        if (!drawing) return wxID_CANCEL;
        ++drawingDialogs;
        EXPECT_TRUE(drawing->IsOpenDialog());
        return wxID_OK;
    });
    answer.Choose(wanted);
    FileDialogSetup setup;
    setup.defaultExtension = L"dxf";
    setup.flags = 0x800846;
    // The template number is what makes ShowFileDialog choose the drawing dialog; the extension
    // and flags do not name a class.
    setup.dialogTemplate = CDxfFileDlg::IDD;
    std::wstring chosen;
    EXPECT_TRUE(ShowFileDialog(parent, setup, chosen));
    RemoveAppWindowServices();
    EXPECT_EQ(drawingDialogs, 1);
    EXPECT_EQ(chosen, wanted);
}

TEST_F(FileDialogs, AVehiclesDrawingsAreListedWithANewOneWhenOpening)
{
    const int16_t oldCars = g_nCars;
    g_nCars = 2;
    g_strDxfCarPath = dir.Wide();
    // Vehicle 1 has three drawings and the others have none. Opening therefore lists 3 + 1 = 4
    // entries, with the new one last, while saving lists the 3.
    SetCarDrawingCountSource([](int vehicle) { return vehicle == 1 ? 3 : 0; });
    // An entry that is already there is left as it is, so the check box starts unchecked; without
    // an entry, construction would write 1.
    profile.WriteInt(L"PARAMETERS", L"DXFADAPT", 0);
    for (const int open : {1, 0}) {
        CDxfFileDlg dialog(open, L"dxf", L".dxf", 0x800846, parent);
        dialog.m_nCarIndex = 1;
        dialog.m_nDxfIndex = 0;
        dialog.SetTitleAndFolder();
        dialog.Show();
        wxYield();
        EXPECT_EQ(dialog.GetTitle(), language.LoadStringW(kStrCarDxfDialogTitle));
        EXPECT_EQ(dialog.CurrentFolder(), dir.Wide());
        auto* drawings = dynamic_cast<wxChoice*>(ui::FindControl(&dialog, CDxfFileDlg::IDC_DRAWINGS));
        ASSERT_NE(drawings, nullptr);
        EXPECT_TRUE(drawings->IsShown());
        ASSERT_EQ(drawings->GetCount(), open ? 4u : 3u);
        // The shown numbers start at 1 and the list positions at 0.
        EXPECT_EQ(drawings->GetString(0), language.LoadStringW(40190) + L" 1");
        auto* adapt = dynamic_cast<wxCheckBox*>(ui::FindControl(&dialog, CDxfFileDlg::IDC_ADAPT));
        EXPECT_EQ(adapt->IsShown(), open == 1);
        EXPECT_FALSE(adapt->GetValue()) << "checked by DXFADAPT";
        if (!open) continue;

        // Positions 0 to 2 are the existing drawings, so 3 is the new one.
        ui::drive::Select(drawings, 3);
        EXPECT_EQ(dialog.m_nDxfIndex, 3);
        ui::drive::Click(adapt);
        EXPECT_EQ(dialog.m_bAdapt, 1);
        EXPECT_EQ(profile.GetInt(L"PARAMETERS", L"DXFADAPT", -7), 0) << "the check box is not written";
        // Vehicle 0 has no drawings: its list holds the new one only.
        ui::drive::Select(ui::FindControl(&dialog, CDxfFileDlg::IDC_CARS), 0);
        // Changing the vehicle refills the same list and moves the index from 3 back to 0; the old
        // index would point past the single entry left.
        EXPECT_EQ(dialog.m_nCarIndex, 0);
        EXPECT_EQ(drawings->GetCount(), 1u);
        EXPECT_EQ(dialog.m_nDxfIndex, 0);
    }
    g_nCars = oldCars;
}

TEST_F(FileDialogs, AMissingFilterStringGivesAnErrorBoxAndTheDialogStillRuns)
{
    const test_support::TempFolder lang;
    // The only string in this table is 1175, the error text. Looking up the filter string has to
    // fail, while the message about it can still be shown. The library is asked for as bare.dll
    // and found as bare.lng.
    lang.Write("bare.lng", "1175\tNo filter\n");
    language.SetLangDir(lang.Wide() + L"/");
    ASSERT_EQ(language.SetLangFile(L"bare.dll"), 1);
    CDxfFileDlg dialog(1, L"dxf", L".dxf", 0x800846, parent);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"No filter");
    EXPECT_EQ(dialog.GetFilter(), L"");
    dialog.Show();
    wxYield();
    EXPECT_TRUE(dialog.IsShown());
}

// Anna and Bert fill records 0 and 1. Record 2 is kept without a driver because number 3, the next
// free one, points at it.
class VehicleFileDialogs : public FileDialogs {
protected:
    VehicleFileDialogs() : oldCars(g_nCars)
    {
        // The dialog's start folder is taken by the first dialog of the program.
        static const test_support::TempFolder data;
        // The folder is static so that it outlives each fixture; otherwise later dialogs would
        // start in a folder that had been deleted.
        g_strCarDataPath = data.Wide();
        g_nCars = 2;
        g_Cars[0].m_strDriver = L"Anna";
        g_Cars[1].m_strDriver = L"Bert";
        g_Cars[2].m_strDriver.clear();
    }
    ~VehicleFileDialogs() override
    {
        g_nCars = oldCars;
        for (int i = 0; i < 3; ++i) g_Cars[i].m_strDriver.clear();
    }
    const int16_t oldCars;
};

TEST_F(VehicleFileDialogs, TheNumberIsProposedHeldInRangeAndShowsItsDriver)
{
    // Numbers start at 1. Saving proposes the last vehicle, 2, and opening proposes the next free
    // number, 3.
    EXPECT_EQ(CDatFileDlg(0, L"xml", L"", 0, L"", parent).m_nCarNumber, 2);
    // The filter passed in has no *.xml, so finding it below shows that the dialog supplies its
    // own kinds.
    CDatFileDlg dialog(1, L"xml", L"", 0, L"ignored|*.x||", parent);
    EXPECT_EQ(dialog.m_nCarNumber, 3);
    EXPECT_EQ(dialog.GetTitle(), language.LoadStringW(kStrVehicleFileTitle));
    EXPECT_NE(dialog.GetFilter().find(L"*.xml"), std::wstring::npos);
    dialog.Show();
    wxYield();
    wxTextCtrl* number = dialog.GetNumberEdit();
    wxTextCtrl* driver = dialog.GetDriverEdit();
    EXPECT_EQ(number->GetValue(), L"3");
    EXPECT_EQ(driver->GetValue(), L"");
    EXPECT_TRUE(number->IsEnabled());

    // The range is 1 to g_nCars + 1, here 3: 0 and -5 are raised to 1, 9 is lowered to 3 and 2
    // stays. The row with 2 has to come last, because the driver typed after the loop goes to the
    // vehicle then selected.
    const struct {
        const wchar_t* typed;
        int expected;
        const wchar_t* driver;
    } cases[] = {{L"0", 1, L"Anna"}, {L"-5", 1, L"Anna"}, {L"9", 3, L""}, {L"2", 2, L"Bert"}};
    for (const auto& c : cases) {
        ui::drive::TypeOver(number, c.typed);
        ui::drive::Leave(number);
        EXPECT_EQ(dialog.m_nCarNumber, c.expected) << c.typed;
        EXPECT_EQ(number->GetValue(), std::to_wstring(c.expected));
        EXPECT_EQ(driver->GetValue(), c.driver) << c.typed;
    }
    ui::drive::TypeOver(driver, L"Carla");
    ui::drive::Leave(driver);
    EXPECT_EQ(g_Cars[1].m_strDriver, L"Carla") << "record number - 1";

    CDatFileDlg locked(1, L"xml", L"", 0, L"", parent);
    // Set after construction and before Show; the number field then comes up disabled and the user
    // cannot change the proposed number.
    locked.m_bLocked = 1;
    locked.Show();
    wxYield();
    EXPECT_FALSE(locked.GetNumberEdit()->IsEnabled());
}

TEST_F(VehicleFileDialogs, TheProjectsVehicleFileDialogIsThisOne)
{
    // VehicleFileDlg reaches the dialog through this function. Its last argument, 1, has to arrive
    // as the preset number.
    SetVehicleFileDialog(RunVehicleFileDialog);
    int preset = 0;
    ui::ScopedModalAnswer answer([&](wxDialog& shown) {
        auto* dialog = dynamic_cast<CDatFileDlg*>(&shown);
        if (!dialog) return wxID_CANCEL;
        preset = dialog->m_nCarNumber;
        dialog->Show();
        wxYield();
        dialog->GetFileCtrl()->SetPath(dir.Wide("out"));
        // Written straight into the member, past the number field and its range of 1 to 3, so that
        // a vehicle that is not there reaches the code behind the dialog.
        dialog->m_nCarNumber = 7;
        dialog->OnOK();
        // An empty path name means that OnOK did not accept the input, and the run then counts as
        // cancelled.
        return dialog->GetPathName().empty() ? wxID_CANCEL : wxID_OK;
    });
    // Saving vehicle 7, which is not there, reaches the vehicle file code and is refused there.
    EXPECT_EQ(VehicleFileDlg(parent, 0, 1), 1);
    // Taken back before the checks, since a failing ASSERT leaves the test at once and would keep
    // the function installed for the next one.
    SetVehicleFileDialog(nullptr);
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_EQ(preset, 1);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, language.LoadStringW(1161));
}

// Keeps empty parts between two separators but drops an empty rest at the end: "a|b||" gives "a",
// "b" and one empty part, and "a|b|" gives the same two parts as "a|b".
std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> parts;
    for (size_t start = 0;;) {
        const size_t end = text.find(separator, start);
        if (end == std::wstring::npos) {
            if (start < text.size()) parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// The name field of a file list dialog, where the user types a file name.
wxTextCtrl* NameField(FileListDialog& dialog)
{
    // Looks only at direct children and takes the first text control; without one the result is
    // null, which the caller has to check.
    for (wxWindow* child : dialog.GetFileCtrl()->GetChildren())
        if (auto* text = dynamic_cast<wxTextCtrl*>(child)) return text;
    return nullptr;
}

TEST_F(VehicleFileDialogs, ListEveryVehicleFileKindTheReaderTakesFirstThenEachKindThenAll)
{
    dir.Write("Golf.dat", "");
    dir.Write("Polo.xml", "");
    dir.Write("notes.txt", "");
    CDatFileDlg dialog(1, L"xml", L"", 0, L"", parent);
    dialog.SetStartFolder(dir.Wide());
    // The first filter entry is in effect at the start, so files of both kinds are listed without
    // choosing one.
    const std::vector<std::wstring> names = ListedNames(dialog);
    for (const wchar_t* name : {L"Golf.dat", L"Polo.xml"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << fw::ToUtf8(name);
    EXPECT_EQ(std::find(names.begin(), names.end(), L"notes.txt"), names.end());
    const std::vector<std::wstring> parts = Split(dialog.GetFilter(), L'|');
    // Four pairs of label and pattern, so the patterns are at the odd positions: both kinds, xml,
    // dat, everything.
    ASSERT_EQ(parts.size(), 8u);
    EXPECT_EQ(parts[0].rfind(L"Vehicle files", 0), 0u) << parts[0];
    EXPECT_EQ(parts[1], L"*.xml;*.dat");
    EXPECT_EQ(parts[3], L"*.xml");
    EXPECT_EQ(parts[5], L"*.dat");
    EXPECT_EQ(parts[7], L"*.*");
}

// Enter typed in the name field saves as the OK button does, in each of the
// program's file dialogs with the list.
TEST_F(VehicleFileDialogs, EnterInTheNameFieldSavesAsTheOkButton)
{
    profile.WriteString(L"DIRECTORIES", L"DXFDRAWPATH", dir.Wide());
    CDatFileDlg vehicle(0, L"xml", L"", 0, L"", parent);
    vehicle.SetStartFolder(dir.Wide());
    CDxfFileDlg drawing(0, L"dxf", L".dxf", 0x800846, parent);
    drawing.SetTitleAndFolder();
    CBmpFileDlg picture(0, L".bmp", dir.Wide("x.bmp"), 0x800006, L"Pictures (*.bmp)|*.bmp||", parent);
    // The common base class lets all three dialogs run through the same steps. The typed names
    // have no extension, so each saved name also shows the extension its dialog adds.
    for (auto [dialog, name, saved] :
         {std::tuple<FileListDialog*, const char*, const char*>{&vehicle, "Golf", "Golf.xml"},
          {&drawing, "plan", "plan.dxf"},
          {&picture, "photo", "photo.bmp"}}) {
        SCOPED_TRACE(name);
        dialog->Show();
        wxYield();
        wxTextCtrl* field = NameField(*dialog);
        ASSERT_NE(field, nullptr);
        // The simulated key goes to the window that has the focus, so the field needs it before
        // Enter is sent.
        field->SetFocus();
        ui::drive::TypeOver(field, name);
        wxUIActionSimulator().Char(WXK_RETURN);
        // The key arrives through the window system, some time after the call above. The loop
        // waits for the path in steps of 10 ms, at most 200 times or about two seconds, so a lost
        // key ends in a failed check and not in a hang.
        for (int i = 0; i < 200 && dialog->GetPathName().empty(); ++i) {
            ui::RunPendingEvents();
            wxMilliSleep(10);
        }
        EXPECT_EQ(dialog->GetPathName(), dir.Wide(saved));
        EXPECT_FALSE(dialog->IsShown());
    }
}

} // namespace
