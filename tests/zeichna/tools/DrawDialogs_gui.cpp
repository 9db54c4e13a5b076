#include "platform/ui/Modal.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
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
    draw.AddEntityImpl(util::ref_ptr<CDxfLine>(new CDxfLine(p, 2, false)).get(), true);
    DrawHandler handler;
    handler.SetDxfPointer(&draw);
    WxDrawDialogs dialogs;
    ScopedDrawDialogs scope(dialogs);

    wxString wildcard;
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

TEST(WxDrawDialogs, AnOrdinaryNameStaysAndCancelGivesNoPath)
{
    SaveFileRequest request;
    request.fileName = L"road.dxf";
    request.filter = L"Drawings (*.dxf)|*.dxf||";
    std::wstring name;
    std::wstring filter;
    WxDrawDialogs::SplitWildcardName(request, name, filter);
    EXPECT_EQ(name, L"road.dxf");
    EXPECT_EQ(filter, request.filter);

    ui::ScopedModalAnswer answer([](wxDialog&) { return int(wxID_CANCEL); });
    WxDrawDialogs dialogs;
    std::wstring path = L"kept";
    EXPECT_FALSE(dialogs.SaveFileDlg(nullptr, request, path));
    EXPECT_EQ(path, L"kept");
}

} // namespace
