/*
 * Checks the dialogs of the finite element window without the window itself: the library of
 * materials, constraints and loads, the values of a selection, the display settings and the batch
 * run. Where a test enters DoModal, a ScopedModalAnswer callback does the user's work and returns
 * the code the dialog ends with. The batch solves its files on a worker thread and reports by
 * posted events, so its tests pump the event queue instead of merely waiting. The thread counts
 * noted by the model factory are shared with that worker and guarded by a mutex.
 */
#include "kzvlib/ui/KZVListCtrl.h"
#include "kzvlib/ui/KZVPropertyGrid.h"
#include "platform/elastra/ModelSmp.h"
#include "platform/fw/MessageService.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "program/model/coupling/FEData.h"
#include "program/windows/coupling/ui/FEAddConstrMatDlg.h"
#include "program/windows/coupling/ui/FEBatchCtrlDlg.h"
#include "program/windows/coupling/ui/FESettingsDlg.h"
#include "program/windows/coupling/ui/FEThicknessDlg.h"
#include "tests/platform/elastra/ElastraFixtures.h"
#include "tests/support/SourcePaths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace {

// The processors this process may run on, as the run time counts them.
int Processors()
{
    // The affinity is asked for, not the number of processors fitted, so a process held to 2 of 8
    // processors counts 2. A failed query counts as 1.
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// Records the document calls in their order.
struct RecordingDocument {
    // The setters turn each call into one text, so a single comparison covers the calls, their
    // values and their order. std::to_string writes six decimals, hence "thickness 2.000000" for
    // 2.
    std::vector<std::string> calls;
    void ChangeSelThickness(double v) { calls.push_back("thickness " + std::to_string(v)); }
    void ChangeSelFactor(double v) { calls.push_back("factor " + std::to_string(v)); }
    void ChangeSelFriction(double v) { calls.push_back("friction " + std::to_string(v)); }
    void ChangeSelMaterial(int i) { calls.push_back("material " + std::to_string(i)); }
    void ChangeSelConstraint(int i) { calls.push_back("constraint " + std::to_string(i)); }
    void ChangeSelLoad(int i) { calls.push_back("load " + std::to_string(i)); }
};

TEST(FESelectionValues, OnlyTheChangedValuesAreAppliedInTheirFixedOrder)
{
    FEThicknessValues v;
    RecordingDocument none;
    ApplyFEThickness(v, none);
    EXPECT_TRUE(none.calls.empty());

    // The flags are set in the reverse of the expected order, which shows that ApplyFEThickness
    // itself fixes the order: thickness, factor, friction, material, constraint, load.
    v.m_bLoadChanged = v.m_bConstraintChanged = v.m_bMaterialChanged = true;
    v.m_bFrictionChanged = v.m_bFactorChanged = v.m_bThicknessChanged = true;
    v.m_dThickness = 2;
    v.m_dFactor = 50;
    v.m_dFriction = 0.5;
    v.m_nMaterial = 1;
    // "Remove all" travels as the index 1000 and is not translated on the way; telling it from a
    // real index is left to the document.
    v.m_nConstraint = FEThicknessValues::kRemoveAll;
    v.m_nLoad = 0;
    RecordingDocument all;
    ApplyFEThickness(v, all);
    EXPECT_EQ(all.calls, (std::vector<std::string>{"thickness 2.000000", "factor 50.000000", "friction 0.500000",
                                                   "material 1", "constraint 1000", "load 0"}));

    FEThicknessValues some;
    // No friction is assigned, so the 0.300000 expected below is the default.
    some.m_bFrictionChanged = some.m_bLoadChanged = true;
    some.m_nLoad = FEThicknessValues::kRemoveAll;
    RecordingDocument two;
    ApplyFEThickness(some, two);
    EXPECT_EQ(two.calls, (std::vector<std::string>{"friction 0.300000", "load 1000"}));
}

// Fields are split at tabs. An empty one keeps its place so that later fields stay in their
// columns, and only an empty field after the closing tab is dropped: "12.5\t3\t" gives two fields,
// "\t4" gives an empty one and "4", and an empty line gives none.
TEST(FEBatchRun, StatusLinesKeepInnerEmptyFieldsAndDropAnEmptyLastOne)
{
    const struct {
        const char* line;
        std::vector<std::wstring> fields;
    } cases[] = {
        {"12.5\t3\t\t7", {L"12.5", L"3", L"", L"7"}},
        {"12.5\t3\t", {L"12.5", L"3"}},
        {"1\t2\t3\t4\t5\t6", {L"1", L"2", L"3", L"4", L"5", L"6"}},
        {"\t4", {L"", L"4"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(CFEBatchCtrlDlg::SplitStatusLine(c.line), c.fields) << c.line;
}

// 0 stands for automatic and takes the affinity count. Other numbers pass through even where fewer
// processors are available, so 16 stays 16.
TEST(FEBatchRun, AutoTakesEveryProcessorAndANumberItself)
{
    EXPECT_EQ(CFEBatchCtrlDlg::ThreadCount(0), Processors());
    EXPECT_EQ(CFEBatchCtrlDlg::ThreadCount(1), 1);
    EXPECT_EQ(CFEBatchCtrlDlg::ThreadCount(4), 4);
    EXPECT_EQ(CFEBatchCtrlDlg::ThreadCount(16), 16);
}

void Settle()
{
    // A handler may post again, so the queue is run ten times. There is no sleep here, so work
    // still under way on another thread is not waited for.
    for (int i = 0; i < 10; ++i) wxTheApp->ProcessPendingEvents();
}

// Lets the worker's posts through until the condition holds or 20 s pass.
bool PumpUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        // The condition is tested before the deadline, so a batch that has just ended still
        // counts. The steady clock keeps changes of the system time out of the limit.
        if (std::chrono::steady_clock::now() > end) return false;
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The condition can hold while the last posts are still queued, so these are run before the
    // caller looks at rows or messages.
    Settle();
    return true;
}

std::vector<std::wstring> Column(const KZVLib::CKZVListCtrl* list, int column)
{
    std::vector<std::wstring> texts;
    for (int r = 0; r < list->GetRowCount(); ++r) texts.push_back(list->GetCellText(r, column));
    return texts;
}

std::wstring Library()
{
    return (test_support::SourceDir() / "resources/data/FELibrary.in").wstring();
}

TEST(FELibraryDialog, LoadsShowTheirNameTwiceAndAChosenRowIsCopiedIntoTheModel)
{
    fw::ScopedRecordingMessages messages;
    CFEData doc;
    test_support::TempFolder folder;
    folder.Write("plate.in", elastra_test::kPlate);
    doc.LoadModel(folder.Wide("plate.in"));
    ASSERT_NE(doc.Model(), nullptr);
    const size_t loads = doc.Model()->GetLoadList().size();

    CFEAddConstrMatDlg dlg;
    dlg.SetLibraryPath(Library());
    dlg.m_nKind = CFEAddConstrMatDlg::kLoads;
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        // The callback takes the place of the modal loop, so it must call InitDialog itself; the
        // library and the list are filled by that call.
        d.InitDialog();
        Settle();
        const run::ModelSmp* library = dlg.GetLibrary();
        EXPECT_NE(library, nullptr);
        // Returning Cancel ends the test at the ASSERT on DoModal, before the library is used
        // again.
        if (!library) return int(wxID_CANCEL);
        KZVLib::CKZVListCtrl* list = dlg.GetList();
        EXPECT_EQ(list->GetRowCount(), static_cast<int>(library->GetLoadList().size()));
        EXPECT_GT(list->GetRowCount(), 1);
        for (int r = 0; r < list->GetRowCount(); ++r) {
            const std::wstring name = wxString::FromUTF8(library->GetLoadList()[size_t(r)]->m_strName).ToStdWstring();
            EXPECT_EQ(list->GetCellText(r, 0), name);
            EXPECT_EQ(list->GetCellText(r, 1), name);
            EXPECT_EQ(list->GetCellText(r, 2),
                      wxString::FromUTF8(library->GetLoadList()[size_t(r)]->description(-2)).ToStdWstring());
        }
        list->SetCurSel(1);
        ui::drive::Click(ui::FindControl(&d, ui::IDOK));
        return d.GetReturnCode();
    });
    ASSERT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_TRUE(messages.service.shown.empty());
    ASSERT_NE(dlg.m_pChosenLoad, nullptr);
    EXPECT_EQ(dlg.m_pChosenMaterial, nullptr);
    EXPECT_TRUE(*dlg.m_pChosenLoad == *dlg.GetLibrary()->GetLoadList()[1]);
    // Equal contents at a different address: the choice is a copy, so adding it to the model does
    // not take it out of the library.
    EXPECT_NE(dlg.m_pChosenLoad.get(), dlg.GetLibrary()->GetLoadList()[1].get());
    EXPECT_TRUE(AddChosenLibraryObject(dlg, doc));
    ASSERT_EQ(doc.Model()->GetLoadList().size(), loads + 1);
    EXPECT_TRUE(*doc.Model()->GetLoadList().back() == *dlg.GetLibrary()->GetLoadList()[1]);
    // The choice is used up by the first call, so calling again does not add the load twice.
    EXPECT_FALSE(AddChosenLibraryObject(dlg, doc));
}

TEST(FELibraryDialog, OkWithoutARowAndAMissingOrDamagedLibraryAddNothing)
{
    test_support::TempFolder folder;
    folder.Write("damaged.in", "*CONTROL\nnot numbers\n");
    // A good library with no row chosen stays silent; a missing or damaged file gives one message,
    // no library and an empty list.
    const struct {
        std::wstring path;
        int kind;
        bool message;
    } cases[] = {
        {Library(), CFEAddConstrMatDlg::kMaterials, false},
        {Library(), CFEAddConstrMatDlg::kConstraints, false},
        {folder.Wide("missing.in"), CFEAddConstrMatDlg::kMaterials, true},
        {folder.Wide("damaged.in"), CFEAddConstrMatDlg::kConstraints, true},
    };
    for (const auto& c : cases) {
        fw::ScopedRecordingMessages messages;
        CFEAddConstrMatDlg dlg;
        dlg.SetLibraryPath(c.path);
        dlg.m_nKind = c.kind;
        // -1 cannot be a row count, so it shows up when the callback never ran.
        int rows = -1;
        ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
            d.InitDialog();
            Settle();
            rows = dlg.GetList()->GetRowCount();
            ui::drive::Click(ui::FindControl(&d, ui::IDOK));
            return d.GetReturnCode();
        });
        // OK closes the dialog even with nothing chosen. Callers learn this from the three null
        // pointers or from AddChosenLibraryObject returning false.
        EXPECT_EQ(dlg.DoModal(), ui::IDOK);
        const std::string which = wxString(c.path).utf8_string();
        if (c.message) {
            EXPECT_EQ(rows, 0) << which;
            EXPECT_EQ(dlg.GetLibrary(), nullptr) << which;
            ASSERT_EQ(messages.service.shown.size(), 1u) << which;
            EXPECT_FALSE(messages.service.shown[0].text.empty());
        } else {
            EXPECT_GT(rows, 0) << which;
            EXPECT_TRUE(messages.service.shown.empty()) << which;
        }
        EXPECT_EQ(dlg.m_pChosenMaterial, nullptr) << which;
        EXPECT_EQ(dlg.m_pChosenConstraint, nullptr) << which;
        EXPECT_EQ(dlg.m_pChosenLoad, nullptr) << which;
        CFEData doc;
        EXPECT_FALSE(AddChosenLibraryObject(dlg, doc));
    }
}

TEST(FESelectionDialog, OnlyTheEditedItemsAreFlaggedAndRemoveAllIsAThousand)
{
    fw::ScopedRecordingMessages messages;
    test_support::TempFolder folder;
    folder.Write("plate.in", elastra_test::kPlate);
    CFEData doc;
    doc.LoadModel(folder.Wide("plate.in"));
    ASSERT_NE(doc.Model(), nullptr);

    CFEThicknessDlg dlg(&doc);
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        d.InitDialog();
        Settle();
        KZVLib::CKZVPropertyGrid* grid = dlg.GetGrid();
        EXPECT_EQ(ui::ControlId(grid), CFEThicknessDlg::IDC_GRID);
        wxPGProperty* thickness = grid->FindItem(CFEThicknessDlg::ID_THICKNESS);
        EXPECT_EQ(thickness->GetValueAsString(), "5 mm");
        EXPECT_EQ(grid->GetItemString(CFEThicknessDlg::ID_FRICTION), L"0.3");
        EXPECT_EQ(grid->GetItemString(CFEThicknessDlg::ID_FACTOR), L"100");
        // The model's two materials, its two constraints and then "remove all".
        const wxPGChoices& materials = grid->FindItem(CFEThicknessDlg::ID_MATERIAL)->GetChoices();
        // Materials have no "remove all" entry: two materials give two choices, while two
        // constraints give 2 + 1 = 3.
        EXPECT_EQ(materials.GetCount(), 2u);
        const wxPGChoices& constraints = grid->FindItem(CFEThicknessDlg::ID_CONSTRAINT)->GetChoices();
        EXPECT_EQ(constraints.GetCount(), 3u);
        EXPECT_EQ(constraints.GetLabel(2), "remove all");
        EXPECT_EQ(constraints.GetValue(2), 1000);
        EXPECT_EQ(grid->FindItem(CFEThicknessDlg::ID_LOAD)->GetChoices().GetCount(), 2u);

        // Typed over "5 mm" with a decimal comma, as the grid's edit box hands it over.
        wxVariant typed = thickness->GetValue();
        // StringToValue must cope with the comma and the unit and turn the text into 2.5; it
        // returns true when that gives a changed value.
        EXPECT_TRUE(thickness->StringToValue(typed, "2,5 mm", wxPG_EDITABLE_VALUE));
        // ChangePropertyValue acts like an edit by the user and sends the change events, which
        // merely setting a value would not. The flags checked below belong to the items changed
        // this way.
        grid->ChangePropertyValue(thickness, typed);
        grid->ChangePropertyValue(grid->FindItem(CFEThicknessDlg::ID_CONSTRAINT), wxVariant(1000L));
        grid->ChangePropertyValue(grid->FindItem(CFEThicknessDlg::ID_LOAD), wxVariant(1000L));
        ui::drive::Click(ui::FindControl(&d, ui::IDOK));
        return d.GetReturnCode();
    });
    ASSERT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_TRUE(dlg.m_bThicknessChanged);
    EXPECT_DOUBLE_EQ(dlg.m_dThickness, 2.5);
    // These items were shown but not edited. Were they flagged, applying the dialog would
    // overwrite the values of everything selected.
    EXPECT_FALSE(dlg.m_bFrictionChanged);
    EXPECT_FALSE(dlg.m_bFactorChanged);
    EXPECT_FALSE(dlg.m_bMaterialChanged);
    EXPECT_TRUE(dlg.m_bConstraintChanged);
    EXPECT_EQ(dlg.m_nConstraint, 1000);
    EXPECT_TRUE(dlg.m_bLoadChanged);
    EXPECT_EQ(dlg.m_nLoad, 1000);

    // Applied to a selection: the held node loses its constraint, the loaded one its load.
    for (run::Node& n : doc.Model()->GetNodeList()) n.m_bSelected = true;
    for (run::Element& e : doc.Model()->GetElementList()) e.m_bSelected = true;
    ApplyFEThickness(dlg, doc);
    for (const run::Node& n : doc.Model()->GetNodeList()) {
        // -1 means that the node has none. The 1000 from the dialog must end up as -1 and not be
        // stored as an index.
        EXPECT_EQ(n.m_nConstraint, -1);
        EXPECT_EQ(n.m_nLoad, -1);
    }
    for (const run::Element& e : doc.Model()->GetElementList()) EXPECT_DOUBLE_EQ(e.m_dThickness, 2.5);
    EXPECT_DOUBLE_EQ(doc.Model()->GetElementList()[0].m_dFactor, 100);
}

TEST(FESettingsDialog, TheSevenFlagsGoInAndComeBackAsTicked)
{
    CFESettingsDlg dlg;
    // Bits 0, 2, 4 and 6 are set, that is 1 + 4 + 16 + 64 = 85. Alternating bits reveal a flag
    // that lands in its neighbour's place.
    dlg.SetFlags(0b1010101);
    EXPECT_EQ(dlg.GetFlags(), 0b1010101);
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        d.InitDialog();
        Settle();
        KZVLib::CKZVPropertyGrid* grid = dlg.GetGrid();
        // The grid item with id 1000 + i stands for bit i, so the even ones are ticked.
        for (int i = 0; i < 7; ++i) EXPECT_EQ(grid->GetItemBool(1000 + i), i % 2 == 0 ? 1 : 0) << i;
        grid->ChangePropertyValue(grid->FindItem(1000), wxVariant(false));
        grid->ChangePropertyValue(grid->FindItem(1006), wxVariant(false));
        grid->ChangePropertyValue(grid->FindItem(1001), wxVariant(true));
        ui::drive::Click(ui::FindControl(&d, ui::IDOK));
        return d.GetReturnCode();
    });
    ASSERT_EQ(dlg.DoModal(), ui::IDOK);
    // Bits 0 and 6 were cleared and bit 1 was set: 85 - 1 - 64 + 2 = 22, which is 2 + 4 + 16.
    EXPECT_EQ(dlg.GetFlags(), 2 | 4 | 16);
}

// The batch's models, with the thread counts they were built with.
std::mutex g_builtMutex;
// The factory is a free function, so its record lives outside the fixture. The batch adds to it
// while the test may read it, so each access holds the mutex.
std::vector<int> g_built;

// The count is noted before the model is made, so a file whose model fails is in the record too.
std::unique_ptr<run::ModelSmp> RecordingFactory(int threads, const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_builtMutex);
    g_built.push_back(threads);
    return std::make_unique<run::ModelSmp>(threads, path);
}

// Returns a copy made under the lock; a reference would be read after the lock is gone.
std::vector<int> Built()
{
    std::lock_guard<std::mutex> lock(g_builtMutex);
    return g_built;
}

struct FEBatch : ::testing::Test {
    // The record outlives a single test, so it is emptied before each one.
    FEBatch()
    {
        std::lock_guard<std::mutex> lock(g_builtMutex);
        g_built.clear();
    }
    // Runs the dialog with the files; `during` acts once the batch started.
    void Run(const std::vector<std::wstring>& files, int processors,
             const std::function<void(CFEBatchCtrlDlg&)>& during = {})
    {
        ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
            d.InitDialog();
            Settle();
            for (const std::wstring& f : files) dlg.AddFile(f);
            ui::drive::Select(ui::FindControl(&d, CFEBatchCtrlDlg::IDC_THREADS), processors);
            ui::drive::Click(dlg.GetStartButton());
            if (during) during(dlg);
            // OK is disabled during a run, so clicking it achieves nothing until the end of the
            // batch has been pumped through.
            EXPECT_TRUE(PumpUntil([&] { return !dlg.IsRunning(); }));
            ui::drive::Click(ui::FindControl(&d, ui::IDOK));
            return d.GetReturnCode();
        });
        EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    }
    std::wstring Model(const char* name, const char* text)
    {
        folder.Write(name, text);
        return folder.Wide(name);
    }
    // Counts only the closing message, so a message about a failed file would not disturb the
    // result.
    size_t Finished() const
    {
        size_t n = 0;
        for (const fw::MessageRecord& m : messages.service.shown) n += m.text == L"Calculations finished.";
        return n;
    }

    test_support::TempFolder folder;
    fw::ScopedRecordingMessages messages;
    // Declared last and so destroyed first, while the message recorder and the folder with its
    // files still exist.
    CFEBatchCtrlDlg dlg;
};

TEST_F(FEBatch, ThreeFilesRunInOrderAndTheDamagedOneFailsWithoutStoppingTheRest)
{
    dlg.SetModelFactory(RecordingFactory);
    EXPECT_EQ(g_pFEBatchCtrlDlg, &dlg);
    // The working directory belongs to the whole process, so the batch must leave it as it found
    // it, even after a failed file.
    const auto before = std::filesystem::current_path();
    const std::vector<std::wstring> files = {Model("a.in", elastra_test::kFreeNode),
                                             Model("b.in", "*CONTROL\n10 0.1\n*NODES x\n"),
                                             Model("c.in", elastra_test::kFreeNode)};
    Run(files, 0);
    EXPECT_EQ(Column(dlg.GetFileList(), 0), files);
    EXPECT_EQ(Column(dlg.GetFileList(), 1), (std::vector<std::wstring>{L"finished", L"failed", L"finished"}));
    EXPECT_EQ(std::filesystem::current_path(), before);
    EXPECT_EQ(Built(), std::vector<int>(3, Processors()));
    EXPECT_EQ(Finished(), 1u);
    // Each file's "**" row, then its progress lines of six fields.
    const std::vector<std::wstring> first = Column(dlg.GetProgressList(), 0);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), L"** " + files[0]);
    EXPECT_EQ(std::count(first.begin(), first.end(), L"** " + files[1]), 1);
    EXPECT_GT(dlg.GetProgressList()->GetRowCount(), 5);
    // Row 0 is the "**" row, so row 1 is the first progress line and column 5 its sixth field.
    EXPECT_FALSE(dlg.GetProgressList()->GetCellText(1, 5).empty());
    EXPECT_TRUE(dlg.GetOkButton()->IsEnabled());
    EXPECT_TRUE(dlg.GetCancelButton()->IsEnabled());
}

TEST_F(FEBatch, AChosenCountBuildsEveryModelWithItAndNoRowsFinishAtOnce)
{
    dlg.SetModelFactory(RecordingFactory);
    Run({Model("a.in", elastra_test::kFreeNode), Model("b.in", elastra_test::kFreeNode)}, 4);
    EXPECT_EQ(Built(), (std::vector<int>{4, 4}));
    EXPECT_EQ(Finished(), 1u);

    // An empty list still goes through start and finish, with one closing message and the buttons
    // enabled again. This dialog has its own recorder, so the fixture's messages do not count
    // here.
    CFEBatchCtrlDlg empty;
    fw::ScopedRecordingMessages own;
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        d.InitDialog();
        Settle();
        ui::drive::Click(empty.GetStartButton());
        EXPECT_TRUE(PumpUntil([&] { return !empty.IsRunning(); }));
        EXPECT_TRUE(empty.GetOkButton()->IsEnabled());
        EXPECT_TRUE(empty.GetCancelButton()->IsEnabled());
        ui::drive::Click(ui::FindControl(&d, ui::IDCANCEL));
        return d.GetReturnCode();
    });
    EXPECT_EQ(empty.DoModal(), ui::IDCANCEL);
    ASSERT_EQ(own.service.shown.size(), 1u);
    EXPECT_EQ(own.service.shown[0].text, L"Calculations finished.");
}

TEST_F(FEBatch, StatusLinesBecomeProgressRowsOnlyWhileADialogExists)
{
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        d.InitDialog();
        Settle();
        // The callback is handed only the text and reaches the dialog without being given it. The
        // rows are looked at after Settle, because they arrive through the event queue.
        EXPECT_TRUE(FEBatchStatusCallback("12.5\t3\t\t7"));
        EXPECT_TRUE(FEBatchStatusCallback("1\t2\t"));
        Settle();
        const KZVLib::CKZVListCtrl* progress = dlg.GetProgressList();
        EXPECT_EQ(progress->GetColumnCount(), 6);
        EXPECT_EQ(progress->GetRowCount(), 2);
        // The line has four fields for six columns, so the last two cells stay empty.
        const std::vector<std::wstring> row = {L"12.5", L"3", L"", L"7", L"", L""};
        for (int c = 0; c < 6; ++c) EXPECT_EQ(progress->GetCellText(0, c), row[size_t(c)]) << c;
        EXPECT_EQ(progress->GetCellText(1, 1), L"2");
        EXPECT_EQ(progress->GetCellText(1, 2), L"");
        return wxID_CANCEL;
    });
    dlg.DoModal();
    CFEBatchCtrlDlg* open = g_pFEBatchCtrlDlg;
    EXPECT_EQ(open, &dlg);
    {
        // Destroying this second dialog leaves the global pointer null although the fixture's
        // dialog is still alive. The callback then has no dialog to fill and still returns true.
        CFEBatchCtrlDlg second;
    }
    EXPECT_EQ(g_pFEBatchCtrlDlg, nullptr);
    EXPECT_TRUE(FEBatchStatusCallback("1\t2"));
}

TEST_F(FEBatch, AddTakesTheChosenFileAndRemoveTheSelectedRow)
{
    // Called by hand because this test never enters DoModal.
    dlg.InitDialog();
    const std::wstring path = Model("a.in", elastra_test::kFreeNode);
    {
        ui::ScopedModalAnswer chooser([](wxDialog& d) {
            auto* file = dynamic_cast<KZVLib::CKZVFileDialog*>(&d);
            EXPECT_EQ(file ? file->GetDefaultExt() : L"", L"in");
            return int(wxID_OK);
        });
        chooser.Choose(path);
        ui::drive::Click(ui::FindControl(&dlg, CFEBatchCtrlDlg::IDC_ADD));
        // Adding the same file again is allowed and gives a second row.
        ui::drive::Click(ui::FindControl(&dlg, CFEBatchCtrlDlg::IDC_ADD));
    }
    {
        ui::ScopedModalAnswer cancel([](wxDialog&) { return int(wxID_CANCEL); });
        ui::drive::Click(ui::FindControl(&dlg, CFEBatchCtrlDlg::IDC_ADD));
    }
    EXPECT_EQ(Column(dlg.GetFileList(), 0), std::vector<std::wstring>(2, path));
    EXPECT_EQ(Column(dlg.GetFileList(), 1), std::vector<std::wstring>(2, L"-"));
    // No row is selected yet, so Remove must leave both rows in place.
    ui::drive::Click(ui::FindControl(&dlg, CFEBatchCtrlDlg::IDC_REMOVE));
    EXPECT_EQ(dlg.GetFileList()->GetRowCount(), 2);
    dlg.GetFileList()->SetCurSel(1);
    ui::drive::Click(ui::FindControl(&dlg, CFEBatchCtrlDlg::IDC_REMOVE));
    EXPECT_EQ(dlg.GetFileList()->GetRowCount(), 1);
}

TEST_F(FEBatch, StopCancelsTheRunningFileLeavesTheRestAndRefusesToCloseBefore)
{
    dlg.SetModelFactory(RecordingFactory);
    // Long runs: a million milliseconds in steps of 0.1 ms, a line every 100 ms.
    const char* longRun = "*CONTROL\n1000000 0.1 100 0.9\n*MATERIALS 0\n*CONSTRAINTS 0\n*LOADS 0\n*PARTS 0\n"
                          "*NODES 1\n7 0 0 0 2 -1 -1\n*ELEMENTS 0\n*TRACKERS 0\n*END\n";
    const std::vector<std::wstring> files = {Model("a.in", elastra_test::kFreeNode), Model("b.in", longRun),
                                             Model("c.in", longRun)};
    Run(files, 1, [&](CFEBatchCtrlDlg& d) {
        // The first file ends by itself; waiting for "running" in row 1 makes sure that the stop
        // hits the long run.
        ASSERT_TRUE(PumpUntil([&] { return d.GetFileList()->GetCellText(1, 1) == L"running"; }));
        EXPECT_TRUE(d.GetStartButton()->GetLabel().Contains("Stop"));
        for (const wxWindow* w :
             {ui::FindControl(&d, ui::IDOK), ui::FindControl(&d, ui::IDCANCEL),
              ui::FindControl(&d, CFEBatchCtrlDlg::IDC_ADD), ui::FindControl(&d, CFEBatchCtrlDlg::IDC_REMOVE)})
            EXPECT_FALSE(w->IsEnabled()) << ui::ControlId(w);
        // Neither closing nor Escape ends the dialog, nor does Remove take a row.
        EXPECT_FALSE(d.Close());
        ui::drive::Click(ui::FindControl(&d, ui::IDCANCEL));
        d.GetFileList()->SetCurSel(2);
        // The Remove button is disabled, so a click would prove little. Calling the handler
        // directly shows that it refuses by itself while the batch runs.
        d.OnRemove();
        EXPECT_EQ(d.GetFileList()->GetRowCount(), 3);
        EXPECT_TRUE(d.IsRunning());
        // During a run the start button is the stop button.
        ui::drive::Click(d.GetStartButton());
    });
    // The file already done keeps its result, the running one becomes cancelled and the one not
    // yet started keeps its "-". Only two models were built, so the third file was not even opened
    // for solving.
    EXPECT_EQ(Column(dlg.GetFileList(), 1), (std::vector<std::wstring>{L"finished", L"cancelled", L"-"}));
    EXPECT_EQ(Built().size(), 2u);
    EXPECT_TRUE(dlg.GetOkButton()->IsEnabled());
    EXPECT_TRUE(dlg.GetCancelButton()->IsEnabled());
    EXPECT_TRUE(dlg.GetStartButton()->GetLabel().Contains("Start"));
    // A stopped batch also ends with the closing message, shown once.
    EXPECT_EQ(Finished(), 1u);
}

} // namespace
