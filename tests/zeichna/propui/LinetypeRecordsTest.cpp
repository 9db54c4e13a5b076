/*
 * Checks the editable copy of the line type table: where problems are located in a typed pattern
 * or name, which rows may be deleted, and how edits reach the table. A test fills the records from
 * a small symbol table, works on whichever row is current, and may hand the result back with
 * UpdateTable. After Fill the records share the table's row numbers, with three fixed rows first
 * and the user's line types from index 3.
 */
#include "zeichna/propui/LinetypeRecords.h"

#include "zeichna/document/SymbolTable.h"

#include <gtest/gtest.h>

using namespace Zeichna;

namespace {

// The fixed head, then DASHED, DOTTED and HIDDEN; DOTTED active.
util::ref_ptr<SymbolTable> Table()
{
    // The head has to go in first, because the indices used by the tests count on it: 0 to 2 are
    // the head, 3 is DASHED, 4 DOTTED and 5 HIDDEN.
    util::ref_ptr<SymbolTable> t(new SymbolTable);
    for (const std::wstring& name :
         {Linetype::GetByLayerName(), Linetype::GetByBlockName(), Linetype::GetDefaultName()})
        t->InsertItem(t->GetNumItems(), new Linetype(name));
    for (const wchar_t* name : {L"DASHED", L"DOTTED", L"HIDDEN"}) {
        auto* lt = new Linetype(name);
        const double pattern[] = {0.5, -0.25};
        lt->SetPattern(pattern, 2);
        t->AddItem(lt, kFixedLinetypes);
    }
    t->Activate(4);
    return t;
}

std::vector<std::wstring> Names(const SymbolTable& t)
{
    std::vector<std::wstring> names;
    for (size_t i = kFixedLinetypes; i < t.GetNumItems(); ++i) names.push_back(t.GetItem(i)->GetName());
    return names;
}

// Copies the stored record and changes only its name. The index selects what is copied, not where
// it goes: StoreRecord writes to the current row, so callers set that to the same index first.
LinetypeRecord Renamed(const LinetypeRecords& r, int index, const wchar_t* name)
{
    LinetypeRecord record = r.Records()[size_t(index)];
    record.m_strName = name;
    return record;
}

} // namespace

TEST(LinetypeRecords, PatternChecksPointIntoTheTypedText)
{
    // The caret marks where the first offending value begins in the text. In 0,5; 0,25 the comma
    // counts as a separator too, so the second value is placed after it, at 2. In 0;-1;1;0 the
    // last zero fails, at 7, because a gap must be negative, while the leading zero passes as a
    // dash. A lone value is reported at the end of the text.
    struct Case {
        std::vector<double> values;
        std::wstring typed;
        int message, caret;
    } cases[] = {
        {{0.5, -0.25}, L"0.5; -0.25", 0, 0},
        {{0.5, 0.25}, L"0.5; 0.25", 65078, 4},
        {{0.5}, L"0.5", 65077, 3},
        {{0.5, 0.25}, L"0,5; 0,25", 65078, 2},
        {{-0.5, -0.25}, L"-0.5; -0.25", 65078, 0},
        {{0.0, -1.0, 1.0, 0.0}, L"0;-1;1;0", 65078, 7},
        {{}, L"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.typed.begin(), c.typed.end()));
        const TextProblem p = CheckLinetypePattern(c.values, c.typed);
        EXPECT_EQ(p.m_nMessage, c.message);
        if (c.message) {
            EXPECT_EQ(p.m_nStart, c.caret);
            EXPECT_EQ(p.m_nEnd, c.caret);
        }
    }
}

TEST(LinetypeRecords, NameChecks)
{
    const auto table = Table();
    LinetypeRecords records;
    records.Fill(*table);
    // Row 5 is HIDDEN, and a record may keep its own name, so HIDDEN passes below. The name dashed
    // belongs to row 3 and clashes although its case differs.
    records.SetCurrent(5);
    struct Case {
        std::wstring name;
        int message, start, end;
    } cases[] = {
        {L"Dash 2", 65081, 4, 6}, {L"dashed", 65080, 0, 6}, {L"$A-b_1", 0, 0, 0},          {L"", 65079, 0, 0},
        {L"HIDDEN", 0, 0, 0},     {L"Straße", 0, 0, 0},     {L"continuous", 65080, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.message << " " << c.start);
        const TextProblem p = CheckLinetypeName(c.name, records);
        EXPECT_EQ(p.m_nMessage, c.message);
        EXPECT_EQ(p.m_nStart, c.start);
        EXPECT_EQ(p.m_nEnd, c.end);
    }
}

TEST(LinetypeRecords, FixedActiveAndUsedRowsStay)
{
    const auto table = Table();
    table->GetItem(5)->AddReference();
    LinetypeRecords records;
    records.Fill(*table);
    EXPECT_EQ(records.GetActive(), 4);
    EXPECT_EQ(records.GetCurrent(), 4);
    for (int row : {0, 1, 2, 4, 5}) {
        records.SetCurrent(row);
        EXPECT_FALSE(records.CanDelete()) << row;
        EXPECT_FALSE(records.DeleteLinetype()) << row;
    }
    EXPECT_EQ(records.Records().size(), 6u);
    // The records are not filled again and row 5 is still current from the loop, so CanDelete has
    // to see the live reference count of the table entry.
    table->GetItem(5)->RemoveReference();
    EXPECT_TRUE(records.CanDelete()) << "once its entities are gone";
    // A row before the active one: the active index moves down with it.
    records.SetCurrent(3);
    EXPECT_TRUE(records.DeleteLinetype());
    EXPECT_EQ(records.GetActive(), 3);
    EXPECT_EQ(records.GetCurrent(), 3);
    EXPECT_EQ(records.Records()[3].m_strName, L"DOTTED");
    // The last row removed: the new last becomes current.
    records.SetCurrent(4);
    EXPECT_TRUE(records.DeleteLinetype());
    EXPECT_EQ(records.GetCurrent(), 3);
}

TEST(LinetypeRecords, UpdateRenamesSwapsInsertsAndRemoves)
{
    const auto table = Table();
    Linetype* dashed = static_cast<Linetype*>(table->GetItem(3));
    Linetype* hidden = static_cast<Linetype*>(table->GetItem(5));
    LinetypeRecords records;
    records.Fill(*table);
    // DASHED and HIDDEN swap names; DOTTED goes; a new CENTER is made active.
    records.SetCurrent(3);
    // For a moment two records are both called HIDDEN. Storing accepts that, and the clash is gone
    // once row 5 takes the name DASHED.
    records.StoreRecord(Renamed(records, 3, L"HIDDEN"));
    records.SetCurrent(5);
    records.StoreRecord(Renamed(records, 5, L"DASHED"));
    records.NewLinetype();
    LinetypeRecord center;
    center.m_strName = L"CENTER";
    center.m_pattern = {1.0, -0.5, 0.0, -0.5};
    records.StoreRecord(center);
    // NewLinetype left the new row current, so this marks CENTER. It has to come before the
    // deletion below, since DOTTED cannot be deleted while it is the active row.
    records.SetActive();
    records.SetCurrent(4);
    records.DeleteLinetype();
    TextProblem problem;
    EXPECT_EQ(records.FirstInvalidNewRecord(problem), -1);
    records.UpdateTable(*table);
    EXPECT_EQ(Names(*table), (std::vector<std::wstring>{L"CENTER", L"DASHED", L"HIDDEN"}));
    EXPECT_EQ(table->GetItem(4), hidden) << "both entries of the swap survive";
    EXPECT_EQ(table->GetItem(5), dashed);
    EXPECT_EQ(table->GetActive()->GetName(), L"CENTER");
    EXPECT_EQ(static_cast<Linetype*>(table->GetActive())->GetPattern().Size(), 4u);
    EXPECT_EQ(table->GetItem(2)->GetName(), Linetype::GetDefaultName()) << "the head stays";
}

TEST(LinetypeRecords, NamelessNewRecordsAreFoundBeforeTheyReachTheTable)
{
    const auto table = Table();
    LinetypeRecords records;
    records.Fill(*table);
    records.NewLinetype();
    records.NewLinetype();
    records.SetCurrent(3);
    TextProblem problem;
    // Rows 6 and 7 are both nameless and row 3 is current: the search does not depend on the
    // current row and reports the lowest match.
    EXPECT_EQ(records.FirstInvalidNewRecord(problem), 6);
    EXPECT_EQ(problem.m_nMessage, 65079);
    LinetypeRecord a;
    a.m_strName = L"dotted";
    records.SetCurrent(6);
    records.StoreRecord(a);
    // Row 6 now has a name, but DOTTED already holds it in another case, so row 6 is still
    // reported before the nameless row 7.
    EXPECT_EQ(records.FirstInvalidNewRecord(problem), 6);
    EXPECT_EQ(problem.m_nMessage, 65080);
}
