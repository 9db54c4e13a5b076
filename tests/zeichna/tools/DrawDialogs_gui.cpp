/*
 * Runs the wxWidgets dialogs behind the drawing controller's commands. Each test installs the
 * dialogs for its scope and a modal answer, a callback that gets the dialog in place of a user and
 * returns its result code. The command then runs through the controller, and the checks look at
 * the file written, the changed text entity or the untouched path. The answer must exist before
 * the command that opens the dialog.
 */
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/TextStyleHook.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/ui/WxDrawDialogs.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>

#include <filesystem>

using namespace Zeichna;

namespace {

TEST(WxDrawDialogs, SavingTheSelectionOffersTheDrawingFilterAndWritesTheChosenFile)
{
    test_support::TempFolder folder;
    CDxfDraw draw;
    const Tensa::Vector3f p[2] = {{0, 0, 0}, {1, 0, 0}};
    // Added as selected, since the command saves the selection. The temporary reference holds the
    // line until the drawing has it.
    draw.AddEntityImpl(util::ref_ptr<CDxfLine>(new CDxfLine(p, 2, false)).get(), true);
    DrawHandler handler;
    handler.SetDxfPointer(&draw);
    WxDrawDialogs dialogs;
    ScopedDrawDialogs scope(dialogs);

    wxString wildcard;
    // A value other than empty, so that the later check proves the callback ran and found no
    // proposed name.
    wxString name = "unset";
    long style = 0;
    ui::ScopedModalAnswer answer([&](wxDialog& d) {
        auto* file = dynamic_cast<wxFileDialog*>(&d);
        if (!file) return int(wxID_CANCEL);
        wildcard = file->GetWildcard();
        name = file->GetFilename();
        style = file->GetWindowStyle();
        return int(wxID_OK);
    });
    answer.Choose(folder.Wide("part.dxf"));
    handler.SaveDxfDlg(nullptr);

    EXPECT_EQ(answer.Count(), 1);
    // The wildcard name is no file name here: it leads the filter.
    EXPECT_TRUE(wildcard.StartsWith("*.dxf;*.idf|*.dxf;*.idf")) << wildcard.utf8_string();
    EXPECT_TRUE(name.empty());
    EXPECT_TRUE(style & wxFD_SAVE);
    EXPECT_TRUE(style & wxFD_OVERWRITE_PROMPT);
    EXPECT_GT(std::filesystem::file_size(folder / "part.dxf"), 0u);
    handler.SetDxfPointer(nullptr);
}

TEST(WxDrawDialogs, TextStyleTypedInTheDialogReachesTheSelectedText)
{
    // The unit system is global to the process, so it is saved here and put back at the end.
    const int units = g_LibSettings.m_nUnitSystem;
    g_LibSettings.m_nUnitSystem = 0;
    CDxfDraw draw;
    auto* text = new CDxfText(Tensa::Vector3f(1, 2, 0), L"old", 0.5f, 0.0f, 0);
    draw.AddEntityImpl(util::ref_ptr<CDxfText>(text).get(), true);
    DrawHandler handler;
    handler.SetDxfPointer(&draw);
    WxDrawDialogs dialogs;
    ScopedDrawDialogs scope(dialogs);

    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        d.Show();
        wxYield();
        wxWindow* height = ui::FindControl(&d, IDC_TEXTSTYLE_HEIGHT);
        wxWindow* contents = ui::FindControl(&d, IDC_TEXTSTYLE_TEXT);
        EXPECT_TRUE(height && contents);
        if (!height || !contents) return wxID_CANCEL;
        // The 80 is read as centimetres and has to arrive in the entity as 0.8.
        ui::drive::TypeOver(height, "80");
        ui::drive::Leave(height);
        ui::drive::TypeOver(contents, "Skid");
        ui::drive::Click(ui::FindControl(&d, 1));
        // The click on the button sets the return code, which is passed on as the answer.
        return d.GetReturnCode();
    });
    handler.SetTextStyle(nullptr);

    EXPECT_EQ(answer.Count(), 1);
    EXPECT_EQ(text->GetContents(), L"Skid");
    // The dialog shows centimetres.
    EXPECT_FLOAT_EQ(text->GetHeight(), 0.8f);
    EXPECT_TRUE(handler.m_strTextContents.empty());
    handler.SetDxfPointer(nullptr);
    g_LibSettings.m_nUnitSystem = units;
}

TEST(WxDrawDialogs, AnOrdinaryNameStaysAndCancelGivesNoPath)
{
    SaveFileRequest request;
    request.fileName = L"road.dxf";
    request.filter = L"Drawings (*.dxf)|*.dxf||";
    std::wstring name;
    std::wstring filter;
    // Without a wildcard in the name there is nothing to move, so name and filter come through
    // unchanged.
    WxDrawDialogs::SplitWildcardName(request, name, filter);
    EXPECT_EQ(name, L"road.dxf");
    EXPECT_EQ(filter, request.filter);

    ui::ScopedModalAnswer answer([](wxDialog&) { return int(wxID_CANCEL); });
    WxDrawDialogs dialogs;
    // Holds a value beforehand to show that a cancelled dialog does not overwrite it.
    std::wstring path = L"kept";
    EXPECT_FALSE(dialogs.SaveFileDlg(nullptr, request, path));
    EXPECT_EQ(path, L"kept");
}

} // namespace
