// The properties bar on the finite-element model: one object shown, edited and applied.
#include "program/windows/coupling/ui/FEPropertyGrid.h"

#include "kzvlib/ui/KZVPropertyGrid.h"
#include "platform/fw/MessageService.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "program/app/FrameGlobals.h"
#include "program/model/coupling/FEData.h"
#include "program/windows/frame/ui/PropertiesBar.h"
#include "tests/platform/elastra/ElastraFixtures.h"
#include "tests/program/windows/app/WindowedProgram.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

namespace {

// Sets up a properties bar with its grid and Apply button, plus a document loaded from the plate
// model, on a frame the tests own. The frame is a raw pointer that the destructor must destroy
// itself. It goes before the members do, so the bar is gone while doc, messages and folder still
// exist.
struct GridFixture : ::testing::Test {
    GridFixture()
    {
        InstallFEGridTransfer();
        bar = new CPropertiesBar(frame, 1002);
        grid = bar->GetGrid();
        apply = ui::FindControl(frame, CPropertiesBar::IDC_APPLY);
        folder.Write("plate.in", elastra_test::kPlate);
        doc.LoadModel(folder.Wide("plate.in"));
    }
    ~GridFixture() override
    {
        // The transfer is taken out first, then the frame goes and takes its child bar with it.
        // Destroy on a frame defers the deletion, and the yield lets it happen here rather than
        // during a later test.
        RemoveFEGridTransfer();
        frame->Destroy();
        wxYield();
    }
    void Show(uint32_t kind, uint32_t index) { bar->ShowFEItem(FETag(kind, index)); }
    size_t Items() const { return grid->GetRoot()->GetChildCount(); }
    // An id that is not in the grid gives a null variant instead of a null pointer access.
    wxVariant Value(int id) const
    {
        const wxPGProperty* item = grid->FindItem(id);
        return item ? item->GetValue() : wxVariant();
    }
    // Sets the value by code in the grid. The tests click Apply afterwards to carry it to the
    // model. The id has to belong to an item that is shown.
    void Edit(int id, const wxVariant& value) { grid->SetPropertyValue(grid->FindItem(id), value); }
    // Dereferences without a check, so a test needs a loaded model before it calls this.
    run::ModelSmp& Model() { return *doc.Model(); }

    test_support::TempFolder folder;
    fw::ScopedRecordingMessages messages;
    CFEData doc;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Model", wxDefaultPosition, wxSize(400, 500));
    CPropertiesBar* bar = nullptr;
    KZVLib::CKZVPropertyGrid* grid = nullptr;
    wxWindow* apply = nullptr;
};

TEST_F(GridFixture, ShowsANodeAndAMaterialAndAppliesAnEditToTheModel)
{
    ASSERT_NE(apply, nullptr);
    ASSERT_NE(doc.Model(), nullptr);

    // The tag's index counts from 0, as the model's lists do, while item 1 shows 3 for this node.
    Show(kFENode, 2);
    EXPECT_EQ(Value(1).GetLong(), 3);
    EXPECT_DOUBLE_EQ(Value(2).GetDouble(), 100);
    EXPECT_DOUBLE_EQ(Value(5).GetDouble(), 0.5);
    // Item 4 ends up in m_Pos.z. Items 2 and 5 stay untouched and are compared with x and the mass
    // after Apply.
    Edit(4, 12.25);
    ui::drive::Click(apply);
    EXPECT_DOUBLE_EQ(Model().GetNodeList()[2].m_Pos.z, 12.25);
    // The values not edited go back as they were shown.
    EXPECT_DOUBLE_EQ(Model().GetNodeList()[2].m_Pos.x, 100);
    EXPECT_DOUBLE_EQ(Model().GetNodeList()[2].m_dMass, 0.5);

    Show(kFEMaterial, 1);
    EXPECT_EQ(Value(1).GetString(), "Alu minium");
    EXPECT_DOUBLE_EQ(Value(2).GetDouble(), 70);
    EXPECT_DOUBLE_EQ(Value(4).GetDouble(), 2.7e-06);
    Edit(1, wxString("Alu"));
    Edit(2, 69.5);
    ui::drive::Click(apply);
    // Taken after the click, so it refers to the material as Apply left it.
    const run::Material& alu = *Model().GetMaterialList()[1];
    EXPECT_EQ(alu.m_strName, "Alu");
    EXPECT_DOUBLE_EQ(alu.m_dYoung, 69.5);
    // A density this small would turn into 0 if it went through a text with a few decimals.
    EXPECT_DOUBLE_EQ(alu.m_dDensity, 2.7e-06);
    // The neighbour in the list must not receive the edit.
    EXPECT_EQ(Model().GetMaterialList()[0]->m_strName, "Steel");

    // Flags and whole numbers of the other kinds come back too.
    Show(kFEElement, 1);
    // The element starts hidden, so setting the flag to false is a real change.
    EXPECT_TRUE(Value(6).GetBool());
    Edit(6, false);
    ui::drive::Click(apply);
    EXPECT_FALSE(Model().GetElementList()[1].m_bHidden);
    Show(kFEPart, 1);
    EXPECT_EQ(bar->GetItem(), static_cast<uint64_t>(FETagItemValue(FETag(kFEPart, 1))));
    EXPECT_EQ(Value(1).GetString(), "Right");
    // The L suffix picks the variant's long constructor; a plain int would be ambiguous between
    // its numeric types.
    Edit(2, 0x00FF00L);
    ui::drive::Click(apply);
    EXPECT_EQ(Model().GetPartColor(1), 0x00FF00u);
}

TEST_F(GridFixture, ControlSetShowsTheAutomaticStepAndMassWithoutTakingThemBackAndTheResultSwitch)
{
    Show(kFEControlset, 0);
    // Without this the comparison below could pass with 0 on both sides.
    EXPECT_GT(Model().GetAutoTimeStep(), 0);
    EXPECT_DOUBLE_EQ(Value(5).GetDouble(), Model().GetAutoTimeStep());
    EXPECT_DOUBLE_EQ(Value(6).GetDouble(), Model().GetTotalModelMass());
    EXPECT_TRUE(grid->FindItem(5)->HasFlag(wxPG_PROP_READONLY));
    EXPECT_TRUE(grid->FindItem(6)->HasFlag(wxPG_PROP_READONLY));
    EXPECT_FALSE(grid->FindItem(1)->HasFlag(wxPG_PROP_READONLY));
    EXPECT_TRUE(Value(7).GetBool());
    Edit(1, 7.5);
    Edit(7, false);
    ui::drive::Click(apply);
    EXPECT_DOUBLE_EQ(Model().GetControlset().m_dEndTime, 7.5);
    EXPECT_FALSE(Model().GetControlset().m_bStoreResults);

    // Values that make a run without end are refused whole, with a message.
    EXPECT_TRUE(messages.service.shown.empty());
    // An end time of 1e9 with an output interval of 1e-6 would mean 1e15 outputs.
    Edit(1, 1e9);
    Edit(3, 1e-6);
    // This edit would be acceptable alone. The flag still being false after Apply shows that no
    // part of a refused set is written.
    Edit(7, true);
    ui::drive::Click(apply);
    EXPECT_EQ(messages.service.shown.size(), 1u);
    // 7.5 is the value from the accepted Apply above, not the one the file was loaded with.
    EXPECT_DOUBLE_EQ(Model().GetControlset().m_dEndTime, 7.5);
    EXPECT_DOUBLE_EQ(Model().GetControlset().m_dOutputInterval, 0.5);
    EXPECT_FALSE(Model().GetControlset().m_bStoreResults);
}

TEST_F(GridFixture, AStaleTagShowsNothingAndAppliesNothing)
{
    // An index outside its list, of every kind: the grid stays empty.
    for (uint32_t kind : {kFENode, kFEElement, kFEMaterial, kFETracker, kFEConstraint, kFELoad, kFEPart}) {
        Show(kind, 99);
        // The loop goes on after a failure, so the message has to name the kind.
        EXPECT_EQ(Items(), 0u) << "kind " << kind;
    }
    // Applying a grid filled for another object to an index outside the list changes nothing.
    Show(kFENode, 0);
    // Node 0 has x = 0, so 55 would show up if any write reached it.
    Edit(2, 55.0);
    CFEGridTransfer transfer;
    transfer.FENodeFromGrid(4, *grid);
    // A negative index clamped to 0 would put the 55 into the node checked below.
    transfer.FENodeFromGrid(-1, *grid);
    EXPECT_DOUBLE_EQ(Model().GetNodeList()[0].m_Pos.x, 0);

    // Clear: the bar forgets its item, shows nothing and Apply writes nothing.
    Show(kFEPart, 1);
    // The grid must hold something first, or its being empty after Clear would prove nothing.
    ASSERT_GT(Items(), 0u);
    // The test does not tell the bar about this; the document's Clear has to reach it.
    doc.Clear();
    EXPECT_EQ(Items(), 0u);
    EXPECT_EQ(bar->GetItem(), 0u);
    ui::drive::Click(apply);
    // Without a model every transfer does nothing.
    transfer.FEControlsetToGrid(*grid);
    transfer.FENodeToGrid(0, *grid);
    EXPECT_EQ(Items(), 0u);

    // A new model with fewer parts: the old tag is not applied to it.
    folder.Write("one.in", elastra_test::kFreeNode);
    doc.LoadModel(folder.Wide("one.in"));
    ASSERT_NE(doc.Model(), nullptr);
    ui::drive::Click(apply);
    // The forgotten tag was part 1, and this model has no parts at all, so a late write would have
    // no valid target.
    EXPECT_TRUE(Model().GetPartList().empty());
    EXPECT_EQ(Items(), 0u);
}

// The program installs the transfers at start-up: a bar it makes shows the document's objects.
TEST(FEPropertyGridStart, ABarOfTheRunningProgramShowsTheModel)
{
    test_support::TempFolder config;
    fw::Profile profile(config / "KZV.ini");
    profile.WriteInt(L"PARAMETERS", L"AUTOCHECKFORUPDATES", 0);
    profile.WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", 0);
    config.Write("plate.in", elastra_test::kPlate);
    // The start values are the opposite of what is expected, so both checks at the end fail if the
    // callback never runs or stops early.
    size_t shown = 0, afterClear = 1;
    ASSERT_EQ(RunWindowedProgram(profile,
                                 [&] {
                                     // A failed ASSERT leaves only the lambda; the program still
                                     // has to end and the checks after it still run.
                                     ASSERT_NE(g_pFEData, nullptr);
                                     g_pFEData->LoadModel(config.Wide("plate.in"));
                                     // Unlike the fixture, nothing here installs the transfer, so
                                     // the items can appear only if the program's start did it.
                                     auto* bar = new CPropertiesBar(g_pMainFrame, wxID_ANY);
                                     bar->ShowFEItem(FETag(kFEMaterial, 0));
                                     shown = bar->GetGrid()->GetRoot()->GetChildCount();
                                     g_pFEData->Clear();
                                     afterClear = bar->GetGrid()->GetRoot()->GetChildCount();
                                     bar->Destroy();
                                 }),
              0);
    EXPECT_EQ(shown, 4u);
    EXPECT_EQ(afterClear, 0u);
}

} // namespace
