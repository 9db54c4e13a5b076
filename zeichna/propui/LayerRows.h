#pragma once
// The layer dialog's working copy of a drawing's layer table, without
// windows: one row per layer, the focused (current) and the active row, the
// name rules, and the way the rows go back into the table on OK.
#include "platform/util/RefBase.h"
#include "zeichna/propui/LinetypeRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zeichna {

class Layer;
class Linetype;
class SymbolTable;

struct LayerRow {
    util::ref_ptr<Layer> m_pLayer; // null for a row made with New
    std::wstring m_strName;
    uint32_t m_crColor = 0;
    Linetype* m_pLinetype = nullptr;
    bool m_bOff = false;
    bool m_bLocked = false;
    bool m_bNotPrinted = false;
    bool operator==(const LayerRow& other) const
    {
        return m_pLayer.get() == other.m_pLayer.get() && m_strName == other.m_strName && m_crColor == other.m_crColor &&
               m_pLinetype == other.m_pLinetype && m_bOff == other.m_bOff && m_bLocked == other.m_bLocked &&
               m_bNotPrinted == other.m_bNotPrinted;
    }
};

// The list's clickable columns.
enum LayerListColumn : int {
    kLayerColumnName = 0,
    kLayerColumnOff = 1,
    kLayerColumnLock = 2,
    kLayerColumnColor = 3,
    kLayerColumnLinetype = 4,
    kLayerColumnPrint = 5,
    kLayerColumnUses = 6
};

class LayerRows {
public:
    void Load(const SymbolTable& layers);

    const std::vector<LayerRow>& Rows() const { return m_rows; }
    int GetCurrent() const { return m_nCurrent; }
    void SetCurrent(int row);
    int GetActive() const { return m_nActive; }
    // The current row becomes the active one.
    void SetActive() { m_nActive = m_nCurrent; }
    const LayerRow* Current() const;

    // No row but the current one has that name, letter case ignored.
    bool IsNameUnique(const std::wstring& name) const { return IsNameUniqueExcept(name, m_nCurrent); }
    bool IsNameUniqueExcept(const std::wstring& name, int row) const;
    // The working row into the current row; false when they were the same.
    bool StoreRow(const LayerRow& row);
    // The off, lock or print flag of a row toggled (columns 1, 2, 5).
    bool ToggleFlag(int row, int column);
    // A row's colour; false when it was that colour already.
    bool SetColor(int row, uint32_t color);
    // A nameless row with the current row's attributes (row 0's when none
    // is current), made current.
    void NewLayer();
    bool CanDelete() const;
    bool DeleteLayer();

    // The first row made here whose name fails the rules; -1 when all pass.
    int FirstInvalidNewRow(TextProblem& problem) const;

    // The rows back into the table: layers without a row removed (never
    // "0"), renames through names no other layer holds, the table sorted,
    // then the new layers at their sorted places, the active row's layer
    // active. A new layer whose name the table refuses is left out whole.
    void Apply(SymbolTable& layers) const;

private:
    std::vector<LayerRow> m_rows;
    int m_nCurrent = -1;
    int m_nActive = 0;
};

// Not empty (65083), unique (65084), letters, digits, "$", "-" and "_" only
// (65085, from the first other character to the end).
TextProblem CheckLayerName(const std::wstring& name, const LayerRows& rows);
// The same for a row other than the current one.
TextProblem CheckLayerName(const std::wstring& name, const LayerRows& rows, int row);

} // namespace Zeichna
