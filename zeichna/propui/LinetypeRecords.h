#pragma once
// The linetype dialog's working copy of a drawing's linetype table, without
// windows: one record per entry, the focused (current) and the active record,
// the name and pattern checks, and the way the records go back into the
// table on OK or export.
#include "platform/util/RefBase.h"
#include "zeichna/document/Linetype.h"

#include <string>
#include <vector>

namespace Zeichna {

class SymbolTable;

struct LinetypeRecord {
    util::ref_ptr<Linetype> m_pEntry; // null for a linetype made in the dialog
    std::wstring m_strName;
    std::wstring m_strDescription;
    std::vector<double> m_pattern;
    bool operator==(const LinetypeRecord& other) const
    {
        return m_pEntry.get() == other.m_pEntry.get() && m_strName == other.m_strName &&
               m_strDescription == other.m_strDescription && m_pattern == other.m_pattern;
    }
};

// A refused text: the message's string number and the characters to select
// (start == end puts the caret there). Message 0: the text passes.
struct TextProblem {
    int m_nMessage = 0;
    int m_nStart = 0;
    int m_nEnd = 0;
    explicit operator bool() const { return m_nMessage != 0; }
};

// The by-layer, by-block and continuous entries head every linetype table.
constexpr int kFixedLinetypes = 3;

class LinetypeRecords {
public:
    void Fill(const SymbolTable& table);
    void Reload(const SymbolTable& table);

    const std::vector<LinetypeRecord>& Records() const { return m_records; }
    int GetCurrent() const { return m_nCurrent; }
    void SetCurrent(int index);
    int GetActive() const { return m_nActive; }
    // The current record becomes the active one.
    void SetActive() { m_nActive = m_nCurrent; }
    const LinetypeRecord* Current() const;
    bool IsFixed(int index) const { return index >= 0 && index < kFixedLinetypes; }

    // No other record has that name, letter case ignored.
    bool IsNameUnique(const std::wstring& name) const { return IsNameUniqueExcept(name, m_nCurrent); }
    bool IsNameUniqueExcept(const std::wstring& name, int index) const;
    // Into the current record; false when it was the same.
    bool StoreRecord(const LinetypeRecord& record);
    // An empty record at the end, made current.
    void NewLinetype();
    bool CanDelete() const;
    // Nothing unless CanDelete.
    bool DeleteLinetype();

    // The first record made here whose name fails the name check, with its
    // problem; -1 when all pass.
    int FirstInvalidNewRecord(TextProblem& problem) const;

    // The records back into the table: entries without a record removed,
    // renames through names no other entry holds, new linetypes at their
    // sorted place, the active record's entry active.
    void UpdateTable(SymbolTable& table) const;

private:
    std::vector<LinetypeRecord> m_records;
    int m_nCurrent = -1;
    int m_nActive = 0;
};

// The name rules: not empty (65079), unique (65080), letters, digits, "$",
// "-" and "_" only (65081, from the first other character to the end).
TextProblem CheckLinetypeName(const std::wstring& name, const LinetypeRecords& records);
// The same for a record other than the current one.
TextProblem CheckLinetypeName(const std::wstring& name, const LinetypeRecords& records, int index);
// The pattern rules on values already read and range-checked: an even count
// (65077, caret at the end), dashes 0 or more and gaps below 0 (65078, caret
// behind the element's separator in the text as typed).
TextProblem CheckLinetypePattern(const std::vector<double>& values, const std::wstring& typed);

} // namespace Zeichna
