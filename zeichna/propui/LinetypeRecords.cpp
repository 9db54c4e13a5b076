/*
 * Edits a copy of a linetype table and writes it back in one go. Fill or Reload turns table
 * entries into records that refer to their entry; the editing calls touch the records alone,
 * through the current and active indexes. A record without an entry stands for a linetype still to
 * be created, a distinction that both the check of new names and UpdateTable rest on. UpdateTable
 * belongs after the name checks and removes, renames, sorts and inserts in that order.
 */
#include "zeichna/propui/LinetypeRecords.h"

#include "zeichna/document/SymbolTable.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <locale.h>
#include <unordered_set>

namespace Zeichna {

namespace {

// Letters and digits of every script, whatever the user's locale.
bool IsLetterOrDigit(wchar_t c)
{
    // Setting bit 0x20 folds A to Z onto a to z: 0x41 becomes 0x61, while @ becomes 0x60 and
    // fails.
    if (c < 0x80) return (c >= L'0' && c <= L'9') || ((c | 0x20) >= L'a' && (c | 0x20) <= L'z');
    // Created once, at the first non-ASCII character, and kept from then on. If it cannot be
    // created, just ASCII letters and digits pass.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return unicode && iswalnum_l(static_cast<wint_t>(c), unicode);
}

LinetypeRecord RecordOf(Linetype* entry)
{
    LinetypeRecord r;
    r.m_pEntry = entry;
    r.m_strName = entry->GetName();
    r.m_strDescription = entry->GetDescription();
    const auto& pattern = entry->GetPattern();
    r.m_pattern.assign(pattern.Data(), pattern.Data() + pattern.Size());
    return r;
}

// The name is left out because UpdateTable has to order the renames itself.
void TakeValues(Linetype& entry, const LinetypeRecord& record)
{
    entry.SetDescription(record.m_strDescription);
    entry.SetPattern(record.m_pattern.data(), record.m_pattern.size());
}

} // namespace

// Appends, while the active and current indexes count from the start of the table, so the list
// must be empty beforehand; Reload sees to that.
void LinetypeRecords::Fill(const SymbolTable& table)
{
    const int count = int(table.GetNumItems());
    // The max keeps the bounds in order for an empty table, as clamp requires; an active index of
    // -1 becomes 0.
    m_nActive = std::clamp(table.GetActiveIndex(), 0, std::max(0, count - 1));
    m_records.reserve(m_records.size() + size_t(count));
    for (int i = 0; i < count; ++i) m_records.push_back(RecordOf(static_cast<Linetype*>(table.GetItem(size_t(i)))));
    m_nCurrent = count > 0 ? m_nActive : -1;
}

void LinetypeRecords::Reload(const SymbolTable& table)
{
    m_records.clear();
    m_nCurrent = -1;
    Fill(table);
}

void LinetypeRecords::SetCurrent(int index)
{
    m_nCurrent = index >= 0 && size_t(index) < m_records.size() ? index : -1;
}

// The pointer reaches into the vector, so adding, deleting or reloading records can make it
// invalid.
const LinetypeRecord* LinetypeRecords::Current() const
{
    return m_nCurrent >= 0 ? &m_records[size_t(m_nCurrent)] : nullptr;
}

bool LinetypeRecords::IsNameUniqueExcept(const std::wstring& name, int index) const
{
    for (size_t i = 0; i < m_records.size(); ++i)
        if (int(i) != index && CompareNameNoCase(m_records[i].m_strName, name) == 0) return false;
    return true;
}

bool LinetypeRecords::StoreRecord(const LinetypeRecord& record)
{
    // The entry reference is replaced too: a caller must carry m_pEntry over, or UpdateTable would
    // remove the old entry and create a new linetype. No current record also gives false.
    if (m_nCurrent < 0 || m_records[size_t(m_nCurrent)] == record) return false;
    m_records[size_t(m_nCurrent)] = record;
    return true;
}

void LinetypeRecords::NewLinetype()
{
    m_records.emplace_back();
    m_nCurrent = int(m_records.size()) - 1;
}

bool LinetypeRecords::CanDelete() const
{
    // The first test also catches -1, when no record is current.
    if (m_nCurrent < kFixedLinetypes || m_nCurrent == m_nActive) return false;
    const LinetypeRecord& r = m_records[size_t(m_nCurrent)];
    return !r.m_pEntry || r.m_pEntry->GetReferenceCount() == 0;
}

bool LinetypeRecords::DeleteLinetype()
{
    if (!CanDelete()) return false;
    const int removed = m_nCurrent;
    m_records.erase(m_records.begin() + removed);
    // The active index follows its record: with 5 active and 3 removed it becomes 4. The current
    // index then names the following record, or the new last one.
    if (m_nActive > removed) --m_nActive;
    m_nCurrent = std::min(removed, int(m_records.size()) - 1);
    return true;
}

int LinetypeRecords::FirstInvalidNewRecord(TextProblem& problem) const
{
    for (size_t i = kFixedLinetypes; i < m_records.size(); ++i) {
        if (m_records[i].m_pEntry) continue;
        problem = CheckLinetypeName(m_records[i].m_strName, *this, int(i));
        if (problem) return int(i);
    }
    // Needed when there was no new record to check and problem still holds what the caller passed
    // in.
    problem = {};
    return -1;
}

// The records themselves stay unchanged: a new one keeps its null entry, and a second call would
// create its linetype again, so Reload comes before further use.
void LinetypeRecords::UpdateTable(SymbolTable& table) const
{
    // Entries that lost their record leave first.
    std::unordered_set<const Symbol*> kept;
    for (size_t i = kFixedLinetypes; i < m_records.size(); ++i)
        if (m_records[i].m_pEntry) kept.insert(m_records[i].m_pEntry.get());
    // Runs backwards so that a removal does not shift entries still to be visited: with 6 items it
    // visits 5, 4 and 3.
    for (size_t i = table.GetNumItems(); i-- > size_t(kFixedLinetypes);)
        if (!kept.count(table.GetItem(i))) table.RemoveItem(i);
    // Held as a pointer because sorting and inserting change table indexes. It stays null while
    // the active record is a new one, until the insertion loop sets it.
    util::ref_ptr<Linetype> active;
    if (m_nActive >= 0 && size_t(m_nActive) < m_records.size()) active = m_records[size_t(m_nActive)].m_pEntry;

    // Renames go through names nobody holds, so two entries may swap names.
    bool renamed = false;
    std::vector<const LinetypeRecord*> changed;
    for (size_t i = kFixedLinetypes; i < m_records.size(); ++i) {
        const LinetypeRecord& r = m_records[i];
        if (!r.m_pEntry) continue;
        if (r.m_pEntry->GetName() != r.m_strName) changed.push_back(&r);
        TakeValues(*r.m_pEntry, r);
    }
    // With A and B swapped, the entries first become \x01 plus 0 and 1, then B and A. The name
    // check refuses \x01, so no checked name collides with these.
    for (size_t k = 0; k < changed.size(); ++k) changed[k]->m_pEntry->SetName(L"\x01" + std::to_wstring(k));
    for (const LinetypeRecord* r : changed) renamed |= r->m_pEntry->SetName(r->m_strName);
    // Sorted before the insertions, whose search needs a sorted tail.
    if (renamed) table.Sort(kFixedLinetypes);

    for (size_t i = kFixedLinetypes; i < m_records.size(); ++i) {
        const LinetypeRecord& r = m_records[i];
        if (r.m_pEntry) continue;
        util::ref_ptr<Linetype> linetype(new Linetype(r.m_strName));
        TakeValues(*linetype, r);
        // A refused name (only possible when the checks were passed by) still
        // keeps the linetype, under a name of its own.
        if (table.AddItem(linetype.get(), kFixedLinetypes) < 0) {
            linetype->SetName(table.GenerateUniqueName(r.m_strName.empty() ? L"LT" : r.m_strName, 0));
            table.AddItem(linetype.get(), kFixedLinetypes);
        }
        if (int(i) == m_nActive) active = linetype;
    }
    if (active) table.Activate(table.GetItemIndex(active.get()));
}

TextProblem CheckLinetypeName(const std::wstring& name, const LinetypeRecords& records)
{
    return CheckLinetypeName(name, records, records.GetCurrent());
}

TextProblem CheckLinetypeName(const std::wstring& name, const LinetypeRecords& records, int index)
{
    const int length = int(name.size());
    // The first broken rule wins: empty, then taken, then a bad character.
    if (name.empty()) return {65079, 0, 0};
    if (!records.IsNameUniqueExcept(name, index)) return {65080, 0, length};
    for (int i = 0; i < length; ++i) {
        const wchar_t c = name[size_t(i)];
        // For "a b" the space stops the loop at 1 and the selection runs from 1 to 3.
        if (!IsLetterOrDigit(c) && c != L'$' && c != L'-' && c != L'_') return {65081, i, length};
    }
    return {};
}

TextProblem CheckLinetypePattern(const std::vector<double>& values, const std::wstring& typed)
{
    const int length = int(typed.size());
    // Dashes and gaps come in pairs; an empty pattern counts as even and passes.
    if (values.size() % 2 != 0) return {65077, length, length};
    for (size_t i = 0; i < values.size(); ++i) {
        const bool dash = i % 2 == 0;
        // Zero is accepted as a dash but not as a gap.
        if (dash ? values[i] >= 0.0 : values[i] < 0.0) continue;
        // Behind the i-th semicolon or comma of the text as typed.
        int caret = 0;
        // In "0.5;-0.2;-1;-0.2" element 2 fails; the second separator is at 8, so the caret goes
        // to 9. Element 0 gives 0, and too few separators give the end of the text.
        if (i > 0) {
            caret = length;
            size_t seen = 0;
            for (int k = 0; k < length; ++k)
                if ((typed[size_t(k)] == L';' || typed[size_t(k)] == L',') && ++seen == i) {
                    caret = k + 1;
                    break;
                }
        }
        return {65078, caret, caret};
    }
    return {};
}

} // namespace Zeichna
