/*
 * Tests LayerRows, an editable copy of a layer table. Load fills the rows, and the edits then work
 * on row numbers, with one focused row and, apart from it, one active row that stands for the
 * current layer. Names, flags and order reach the table only with Apply. The rows still refer to
 * the loaded layers, so whether a layer is in use is seen as it stands at the moment of asking.
 */
#include "zeichna/propui/LayerRows.h"

#include "zeichna/document/Layer.h"
#include "zeichna/document/SymbolTable.h"

#include <gtest/gtest.h>

using namespace Zeichna;

namespace {

// "0", Doors, Walls (red, locked, current), Windows.
util::ref_ptr<SymbolTable> Layers()
{
    util::ref_ptr<SymbolTable> t(new SymbolTable);
    // Unlike a drawing's table, a bare SymbolTable has no layer "0", so it is put in by hand.
    t->InsertItem(0, new Layer(L"0"));
    for (const wchar_t* name : {L"Doors", L"Walls", L"Windows"}) t->AddItem(new Layer(name), 1);
    auto* walls = static_cast<Layer*>(t->GetItem(2));
    walls->SetColor(0x0000FF);
    walls->SetLocked(true);
    t->Activate(2);
    return t;
}

std::vector<std::wstring> Names(const SymbolTable& t)
{
    std::vector<std::wstring> names;
    for (size_t i = 0; i < t.GetNumItems(); ++i) names.push_back(t.GetItem(i)->GetName());
    return names;
}

// Copies the focused row and changes only its name, ready for StoreRow. A row must be focused,
// because Current is dereferenced.
LayerRow Named(const LayerRows& rows, const wchar_t* name)
{
    LayerRow row = *rows.Current();
    row.m_strName = name;
    return row;
}

} // namespace

TEST(LayerRows, NameRules)
{
    const auto table = Layers();
    LayerRows rows;
    rows.Load(*table);
    // Focuses Windows, so its own name passes in the last case, while "walls" collides with
    // another row despite the different case.
    rows.SetCurrent(3);
    struct Case {
        std::wstring name;
        int message, start, end;
    } cases[] = {
        {L"Walls-2", 0, 0, 0},   {L"$A_B", 0, 0, 0}, {L"Wall 2", 65085, 4, 6},
        {L"walls", 65084, 0, 5}, {L"", 65083, 0, 0}, {L"Windows", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const TextProblem p = CheckLayerName(c.name, rows);
        EXPECT_EQ(p.m_nMessage, c.message);
        EXPECT_EQ(p.m_nStart, c.start);
        EXPECT_EQ(p.m_nEnd, c.end);
    }
}

TEST(LayerRows, NewDeleteAndUsedLayers)
{
    const auto table = Layers();
    // Makes Doors count as used, as an entity on it would.
    table->GetItem(1)->AddReference();
    LayerRows rows;
    rows.Load(*table);
    EXPECT_EQ(rows.GetActive(), 2);
    EXPECT_EQ(rows.GetCurrent(), 2);
    // New after the red, locked layer: red, locked and nameless.
    rows.NewLayer();
    EXPECT_EQ(rows.GetCurrent(), 4);
    EXPECT_EQ(rows.Current()->m_crColor, 0x0000FFu);
    EXPECT_TRUE(rows.Current()->m_bLocked);
    EXPECT_TRUE(rows.Current()->m_strName.empty());
    // A new row has no layer behind it before Apply.
    EXPECT_FALSE(rows.Current()->m_pLayer);
    // Each row is kept for another reason: 0 is the fixed layer, 1 is in use and 2 is active.
    for (int row : {0, 1, 2}) {
        rows.SetCurrent(row);
        EXPECT_FALSE(rows.CanDelete()) << row;
    }
    table->GetItem(1)->RemoveReference();
    rows.SetCurrent(1);
    EXPECT_TRUE(rows.CanDelete()) << "once its entities are gone";
    EXPECT_TRUE(rows.DeleteLayer());
    EXPECT_EQ(rows.GetActive(), 1) << "the active row moves up with it";
    EXPECT_EQ(rows.Rows()[1].m_strName, L"Walls");
    // With no row focused, New takes layer "0"'s attributes.
    rows.SetCurrent(-1);
    rows.NewLayer();
    EXPECT_EQ(rows.Current()->m_crColor, 0u);
    EXPECT_FALSE(rows.Current()->m_bLocked);
}

TEST(LayerRows, ApplyRenamesSortsInsertsAndActivates)
{
    const auto table = Layers();
    // Held from before the edits, to tell afterwards whether the same objects were renamed or
    // others took their place.
    Layer* doors = static_cast<Layer*>(table->GetItem(1));
    Layer* windows = static_cast<Layer*>(table->GetItem(3));
    LayerRows rows;
    rows.Load(*table);
    // Doors and Windows swap names; Walls goes; a new Axes becomes current.
    rows.SetCurrent(1);
    // For a moment two rows are called Windows. StoreRow takes that, otherwise swapping two names
    // would need a detour through a third.
    rows.StoreRow(Named(rows, L"Windows"));
    rows.SetCurrent(3);
    rows.StoreRow(Named(rows, L"Doors"));
    EXPECT_TRUE(rows.ToggleFlag(3, kLayerColumnOff));
    rows.SetCurrent(0);
    rows.NewLayer();
    rows.StoreRow(Named(rows, L"Axes"));
    // Walls was active until here. Row 2 can be deleted only because the active mark has moved to
    // the new row.
    rows.SetActive();
    rows.SetCurrent(2);
    EXPECT_TRUE(rows.DeleteLayer());
    TextProblem problem;
    EXPECT_EQ(rows.FirstInvalidNewRow(problem), -1);
    rows.Apply(*table);
    EXPECT_EQ(Names(*table), (std::vector<std::wstring>{L"0", L"Axes", L"Doors", L"Windows"}));
    EXPECT_EQ(table->GetItem(2), windows) << "both layers of the swap survive";
    EXPECT_EQ(table->GetItem(3), doors);
    // The flag was set on row 3 and followed the layer through renaming and sorting, from index 3
    // to 2.
    EXPECT_TRUE(windows->IsOff());
    EXPECT_EQ(table->GetActive()->GetName(), L"Axes");
}

TEST(LayerRows, NamelessNewRowsAreFoundAndARefusedRowTouchesNothing)
{
    const auto table = Layers();
    LayerRows rows;
    rows.Load(*table);
    rows.NewLayer();
    rows.NewLayer();
    rows.SetCurrent(1);
    TextProblem problem;
    // The search finds the first nameless row, 4, wherever the focus is; here it is on row 1.
    EXPECT_EQ(rows.FirstInvalidNewRow(problem), 4);
    EXPECT_EQ(problem.m_nMessage, 65083);
    // Passed by anyway: the second nameless layer is refused, nothing breaks.
    rows.Apply(*table);
    // Four loaded layers and the first nameless one make five.
    EXPECT_EQ(table->GetNumItems(), 5u);
    EXPECT_EQ(table->GetActive()->GetName(), L"Walls");
}
