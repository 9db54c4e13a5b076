/*
 * Opens the wx dialogs for inserting and making blocks and checks how they work together with the
 * handler, the tools and the drawing. A ScopedModalAnswer holds a callback that runs while the
 * handler's BInsertDlg or BMakeDlg call is still in progress; it drives the controls by their ids
 * and returns the dialog's result. What the handler does with that result is checked after the
 * call. The insert settings and the remembered block making state are static, so each scene resets
 * them. The last test also needs the event queue to be run by hand, because reopening the dialog
 * is posted.
 */
#include "tests/zeichna/tools/DrawShapeScene.h"

#include "platform/fw/MessageService.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/Block.h"
#include "zeichna/entities/BlockRef.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/tools/BInsertAction.h"
#include "zeichna/tools/BMakeTools.h"
#include "zeichna/tools/ui/BInsertDlg.h"
#include "zeichna/tools/ui/BMakeDlg.h"
#include "zeichna/tools/ui/WxDrawDialogs.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <fstream>
#include <string>
#include <vector>

using namespace Zeichna;
using tool_test::DrawToolScene;

namespace {

struct DialogScene : DrawToolScene {
    DialogScene()
    {
        BInsertAction::s_settings = BInsertAction::Settings{};
        RememberedBlockMake() = BlockMakeState{};
        block = new Block(L"B");
        const Tensa::Vector3f ends[2] = {{0, 0, 0}, {1, 0, 0}};
        block->AddEntity(util::ref_ptr<CDxfLine>(new CDxfLine(ends, 2, false)).get());
        draw.AddBlock(block.get());
    }
    ~DialogScene()
    {
        // The command handlers are registered with the scene as their owner and refer to it, so
        // they have to go before the scene does.
        ui::CommandRouter::Instance().Remove(this);
        BInsertAction::s_settings = BInsertAction::Settings{};
        RememberedBlockMake() = BlockMakeState{};
    }
    CDxfLine* Line(float x0, float y0, float x1, float y1, bool selected)
    {
        const Tensa::Vector3f p[2] = {{x0, y0, 0}, {x1, y1, 0}};
        return Add(new CDxfLine(p, 2, false), selected);
    }

    util::ref_ptr<Block> block;
    WxDrawDialogs dialogs;
    // Declared after dialogs and therefore destroyed before it, so the scope never refers to
    // dialogs that are already gone.
    ScopedDrawDialogs scope{dialogs};
};

// Shows the dialog without a modal loop and lets the waiting events run, so the controls are ready
// before a test reads or drives them.
void Shown(wxDialog& d)
{
    d.Show();
    wxYield();
}

// A missing control, or one of another kind, also gives false; only a true result proves that the
// box is there.
bool Checked(wxDialog& d, int id)
{
    auto* box = dynamic_cast<wxCheckBox*>(ui::FindControl(&d, id));
    return box && box->GetValue();
}

// If the field is missing the result is -12345, which no test expects. ToCDouble reads a decimal
// point whatever the locale.
double Number(wxDialog& d, int id)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(ui::FindControl(&d, id));
    double v = -12345;
    if (edit) edit->GetValue().ToCDouble(&v);
    return v;
}

// The chooser is passed as a plain function and cannot capture anything, so the path it hands back
// travels through this static. It has to be set before the dialog's file button is clicked.
std::wstring s_chosenFile;
int ChooseFile(void*, std::wstring& path)
{
    path = s_chosenFile;
    return 1;
}

// A small DXF text with an ENTITIES section only: one line on layer 0 from (0, 0, 0) to (2, 0, 0).
const char kSmallDxf[] =
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n2.0\n21\n0.0\n31\n0.0\n"
    "0\nENDSEC\n0\nEOF\n";

} // namespace

TEST(BlockDialogsGui, InsertDialogOpensWithTheStartSettingsAndSpreadsUniformScales)
{
    DialogScene s;
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        Shown(d);
        EXPECT_TRUE(Checked(d, 1633));
        EXPECT_TRUE(Checked(d, 1631));
        for (int id : {1634, 1635, 1636, 1638}) EXPECT_FALSE(Checked(d, id)) << id;
        // At the start only the insertion point is left to the screen, so its three fields are
        // disabled while the scale can be typed.
        for (int id : {1625, 1626, 1627}) EXPECT_FALSE(ui::FindControl(&d, id)->IsEnabled()) << id;
        EXPECT_TRUE(ui::FindControl(&d, 1628)->IsEnabled());
        // No chooser: no file button.
        EXPECT_FALSE(ui::FindControl(&d, 1623)->IsEnabled());
        for (int id : {1625, 1626, 1627, 1632}) EXPECT_DOUBLE_EQ(Number(d, id), 0.0) << id;
        for (int id : {1628, 1629, 1630}) EXPECT_DOUBLE_EQ(Number(d, id), 1.0) << id;
        auto* list = dynamic_cast<wxChoice*>(ui::FindControl(&d, 1622));
        EXPECT_EQ(list->GetCount(), 1u);
        // The block is listed but not chosen, which is why OK inserts nothing further down.
        EXPECT_EQ(list->GetSelection(), wxNOT_FOUND);

        // With uniform scaling on, typing into one scale field carries the value over to the other
        // two at once.
        ui::drive::TypeOver(ui::FindControl(&d, 1629), "2");
        EXPECT_DOUBLE_EQ(Number(d, 1628), 2.0);
        EXPECT_DOUBLE_EQ(Number(d, 1630), 2.0);
        ui::drive::TypeOver(ui::FindControl(&d, 1632), "270");
        // OK without a block: the values are checked, nothing is inserted.
        ui::drive::Click(ui::FindControl(&d, 1));
        // OK brings the angle into range by a full turn, 270 - 360 = -90, and writes it back to
        // the field.
        EXPECT_DOUBLE_EQ(Number(d, 1632), -90.0);
        return d.GetReturnCode();
    });
    s.handler.BInsertDlg(nullptr, nullptr);
    // The expectations inside the callback count for nothing if no dialog opens, so the number of
    // openings is checked too.
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    EXPECT_TRUE(s.All<BlockRef>().empty());
}

TEST(BlockDialogsGui, InsertDialogHandsTheChosenBlockToTheToolAndRemembersTheChecks)
{
    DialogScene s;
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        Shown(d);
        ui::drive::Select(ui::FindControl(&d, 1622), 0);
        // This box ends up as forceColor in the settings and as the flag of the inserted
        // reference, both checked below.
        ui::drive::Click(ui::FindControl(&d, 1638));
        ui::drive::Click(ui::FindControl(&d, 1));
        return d.GetReturnCode();
    });
    s.handler.BInsertDlg(nullptr, nullptr);
    EXPECT_TRUE(BInsertAction::s_settings.forceColor);
    auto* tool = s.Tool<BInsertAction>();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(s.handler.GetCurrDrawAction(), 69);
    s.Click(7, 8);
    const auto refs = s.All<BlockRef>();
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0]->GetBlock(), s.block.get());
    EXPECT_DOUBLE_EQ(refs[0]->GetInsertPoint().x, 7.0);
    EXPECT_DOUBLE_EQ(refs[0]->GetInsertPoint().y, 8.0);
    EXPECT_TRUE(refs[0]->GetFlag());
    EXPECT_EQ(s.handler.GetAction(), nullptr);
}

TEST(BlockDialogsGui, FileButtonReadsABlockNamedAfterTheFileAndAMalformedFileChangesNothing)
{
    test_support::TempFolder folder;
    {
        // The temporary stream is closed at the end of the statement, so the file is complete on
        // disk before the dialog reads it.
        std::ofstream(folder / "colvexpart.dxf") << kSmallDxf;
        // A coordinate that is no number: the reader refuses the file.
        std::string bad(kSmallDxf);
        bad.replace(bad.find("10\n0.0"), 7, "10\n0.x0");
        std::ofstream(folder / "colvexbad.dxf") << bad;
        // The first 45 of the 89 characters: the text breaks off inside the LINE, after the y of
        // its start point and before its end point.
        std::ofstream(folder / "colvexcut.dxf") << std::string(kSmallDxf, sizeof(kSmallDxf) / 2);
        // A table that claims 10^9 entries.
        std::ofstream(folder / "colvexhuge.dxf")
            << "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n70\n1000000000\n0\nENDTAB\n0\nENDSEC\n0\nEOF\n";
    }
    // Read expects one new block and no message, Refused no new block and one message. For
    // AsFarAsItGoes only the common checks apply: the list agrees with the drawing and "B" is
    // still first.
    enum Outcome { Read, Refused, AsFarAsItGoes };
    struct Case {
        const char* file;
        Outcome outcome;
    };
    for (const Case c : {Case{"colvexpart.dxf", Read}, Case{"colvexbad.dxf", Refused},
                         Case{"colvexcut.dxf", AsFarAsItGoes}, Case{"colvexhuge.dxf", AsFarAsItGoes}}) {
        SCOPED_TRACE(c.file);
        DialogScene s;
        fw::ScopedRecordingMessages messages;
        s_chosenFile = folder.Wide(c.file);
        std::vector<std::wstring> names;
        ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
            Shown(d);
            EXPECT_TRUE(ui::FindControl(&d, 1623)->IsEnabled());
            ui::drive::Click(ui::FindControl(&d, 1623));
            auto* list = dynamic_cast<wxChoice*>(ui::FindControl(&d, 1622));
            for (unsigned i = 0; i < list->GetCount(); ++i) names.push_back(list->GetString(i).ToStdWstring());
            // Cancelling does not take back what the file button read: the new block is still in
            // the drawing when the lists are compared.
            return wxID_CANCEL;
        });
        s.handler.BInsertDlg(nullptr, &ChooseFile);
        // The list shows the drawing's blocks after the reading, block 0 left out.
        std::vector<std::wstring> blocks;
        for (size_t i = 1; i < s.draw.GetNumBlocks(); ++i) blocks.push_back(s.draw.GetBlock(i)->GetName());
        EXPECT_EQ(names, blocks);
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names[0], L"B");
        if (c.outcome == Read) {
            ASSERT_EQ(names.size(), 2u);
            EXPECT_NE(names[1].find(L"colvexpart"), std::wstring::npos);
            EXPECT_TRUE(messages.service.shown.empty());
        } else if (c.outcome == Refused) {
            EXPECT_EQ(names.size(), 1u);
            EXPECT_EQ(messages.service.shown.size(), 1u);
        }
    }
}

TEST(BlockDialogsGui, MakeDialogStartsFromTheSelectionAndItsMarkerFollowsTheTyping)
{
    DialogScene s;
    s.Line(3, 1, 5, 1, true);
    s.Line(3, 10, 5, 10, true);
    // Pixels on the marker's arms at (3, 1) and at (5, 1).
    const POINT old = DrawToolScene::Px(3, 1);
    const POINT moved = DrawToolScene::Px(5, 1);
    // Looks 5 pixels to the right of and below the centre, on a diagonal arm. Both centres lie on
    // the selected line from (3, 1) to (5, 1), so a pixel there would be coloured without any
    // marker. The window's rows are 200 pixels wide.
    auto marked = [&](POINT c) { return s.window.Pixels()[size_t((c.y + 5) * 200 + c.x + 5)] != 0xFFFFFF; };
    // Each flag starts with the opposite of what is expected, so the test fails if the callback
    // never runs.
    bool before = false, oldAfter = true, movedAfter = false;
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        Shown(d);
        EXPECT_DOUBLE_EQ(Number(d, 1620), 2.0);
        EXPECT_DOUBLE_EQ(Number(d, 1612), 3.0);
        EXPECT_DOUBLE_EQ(Number(d, 1613), 1.0);
        EXPECT_DOUBLE_EQ(Number(d, 1614), 0.0);
        EXPECT_TRUE(dynamic_cast<wxRadioButton*>(ui::FindControl(&d, 1618))->GetValue());
        EXPECT_TRUE(dynamic_cast<wxComboBox*>(ui::FindControl(&d, 1611))->GetValue().empty());
        EXPECT_NE(dynamic_cast<BMakeShowPos*>(s.handler.GetAction()), nullptr);
        before = marked(old);
        // The marker has to move while the dialog is still open, so the pixels are read right
        // after the typing.
        ui::drive::TypeOver(ui::FindControl(&d, 1612), "5");
        oldAfter = marked(old);
        movedAfter = marked(moved);
        // An empty name keeps the dialog open.
        ui::drive::Click(ui::FindControl(&d, 1));
        EXPECT_TRUE(d.IsShown());
        return wxID_CANCEL;
    });
    s.handler.BMakeDlg(nullptr, 0);
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_TRUE(before);
    EXPECT_FALSE(oldAfter);
    EXPECT_TRUE(movedAfter);
    // The typed x is remembered although the dialog was cancelled.
    EXPECT_DOUBLE_EQ(RememberedBlockMake().basePoint.x, 5.0);
    // Cancel takes the marker's tool away.
    EXPECT_EQ(s.handler.GetAction(), nullptr);
}

TEST(BlockDialogsGui, PickPointAndPickObjectsCloseTheDialogAndReopenItInModeOne)
{
    DialogScene s;
    s.Line(3, 1, 5, 1, true);
    s.Line(3, 10, 5, 10, true);
    s.Line(3, 20, 5, 20, false);
    int reopened = 0;
    // Plays the part of the parent window: the pick tools post 7325 when they are done, and this
    // opens the dialog again in mode 1, which keeps the remembered values.
    ui::CommandRouter::Instance().Add(
        7325,
        [&](int) {
            ++reopened;
            s.handler.BMakeDlg(nullptr, 1);
        },
        &s);

    std::vector<int> results;
    int run = 0;
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        Shown(d);
        // Each opening of the dialog takes the next step: the first picks a point, the second
        // picks objects, the third checks the count and cancels. The third returns before its code
        // is stored, so results holds two entries after three runs.
        switch (run++) {
        case 0:
            ui::drive::TypeOver(ui::FindControl(&d, 1611), "Car");
            // Chooses the button that is not set at the start, so that the second opening can show
            // that the choice was kept.
            ui::drive::Click(ui::FindControl(&d, 1617));
            ui::drive::Click(ui::FindControl(&d, 1615));
            break;
        case 1:
            // Back with the picked point; name and treatment kept.
            EXPECT_DOUBLE_EQ(Number(d, 1612), 3.0);
            EXPECT_DOUBLE_EQ(Number(d, 1613), 4.0);
            EXPECT_EQ(dynamic_cast<wxComboBox*>(ui::FindControl(&d, 1611))->GetValue(), "Car");
            EXPECT_TRUE(dynamic_cast<wxRadioButton*>(ui::FindControl(&d, 1617))->GetValue());
            ui::drive::Click(ui::FindControl(&d, 1616));
            break;
        default: EXPECT_DOUBLE_EQ(Number(d, 1620), 3.0); return wxID_CANCEL;
        }
        results.push_back(d.GetReturnCode());
        return d.GetReturnCode();
    });
    s.handler.BMakeDlg(nullptr, 0);
    ASSERT_EQ(results, std::vector<int>{1615});
    EXPECT_EQ(s.handler.GetCurrDrawAction(), 68);
    ASSERT_NE(dynamic_cast<BMakePickBasePointAction*>(s.handler.GetAction()), nullptr);
    s.Click(3, 4);
    EXPECT_FLOAT_EQ(DrawAction::s_lastPoint.y, 4.0f);
    // The click only posts the command. The dialog opens when the pending events run, after the
    // pick tool has ended.
    EXPECT_EQ(reopened, 0);
    // The whole second dialog runs inside this call. It closes with 1616, which leaves the object
    // pick as the current tool.
    ui::RunPendingEvents();
    EXPECT_EQ(reopened, 1);
    ASSERT_EQ(results, (std::vector<int>{1615, 1616}));
    auto* pick = dynamic_cast<BMakePickObjectsAction*>(s.handler.GetAction());
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->GetStage(), 0);
    // Shift adds the third line to the two selected at the start, hence the 3 in the last opening.
    s.keys.keys.Press(fw::VK_LSHIFT);
    s.Click(4, 20);
    s.keys.keys.Release(fw::VK_LSHIFT);
    pick->KeyPressed(13, 0);
    ui::RunPendingEvents();
    EXPECT_EQ(reopened, 2);
    EXPECT_EQ(run, 3);
}
