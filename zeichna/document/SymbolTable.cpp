/*
 * Keeps symbols in a list whose first n entries stay in the owner's order while the rest are
 * sorted by name. The table does not store n, so callers must pass the same value each time.
 * AddItem finds the sorted place and hands over to InsertItem, and the bulk removals go through
 * RemoveItem, so listeners hear of each entry. The active entry is held as an index, which is why
 * changes that shift entries deactivate or recompute it.
 */
#include "zeichna/document/SymbolTable.h"

#include "platform/fw/Archive.h"

#include <algorithm>
#include <vector>

namespace Zeichna {

FW_IMPLEMENT_SERIAL(SymbolTable, fw::CObject, fw::VERSIONABLE_SCHEMA | 0)

int SymbolTable::GetItemIndex(const Symbol* symbol) const
{
    if (!symbol) return -1;
    for (size_t i = 0; i < m_items.Size(); ++i)
        if (m_items[i].get() == symbol) return static_cast<int>(i);
    return -1;
}

// Needs n no greater than the count, which both callers check, and a sorted tail; after a rename,
// Sort must run first. With n = 1 and a tail of a, c, e at 1 to 3, searching for d moves lo to 3,
// then hi to 3, and returns 3.
size_t SymbolTable::LowerBound(const std::wstring& name, size_t n) const
{
    size_t lo = n;
    size_t hi = m_items.Size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (CompareNameNoCase(m_items[mid]->GetName(), name) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int SymbolTable::FindItem(const std::wstring& name, size_t n) const
{
    if (n >= m_items.Size()) return -1;
    const size_t at = LowerBound(name, n);
    // The lower bound may lie past the end or at a greater name, so the name is compared once
    // more.
    if (at < m_items.Size() && CompareNameNoCase(m_items[at]->GetName(), name) == 0) return static_cast<int>(at);
    return -1;
}

int SymbolTable::FindItemAll(const std::wstring& name, size_t n) const
{
    // When n exceeds the count, this loop covers the whole table and FindItem then returns -1.
    for (size_t i = 0; i < n && i < m_items.Size(); ++i)
        if (CompareNameNoCase(m_items[i]->GetName(), name) == 0) return static_cast<int>(i);
    return FindItem(name, n);
}

int SymbolTable::AddItem(Symbol* symbol, size_t n)
{
    if (n > m_items.Size()) return -1;
    const size_t at = LowerBound(symbol->GetName(), n);
    // A duplicate at index 2 returns -3; applying ~ again gives back 2.
    if (at < m_items.Size() && CompareNameNoCase(m_items[at]->GetName(), symbol->GetName()) == 0)
        return ~static_cast<int>(at);
    InsertItem(at, symbol);
    return static_cast<int>(at);
}

void SymbolTable::Deactivate()
{
    if (m_nActive < 0) return;
    const int index = m_nActive;
    Symbol* item = m_items[static_cast<size_t>(index)].get();
    // Listeners are called while the index is still set, so GetActive returns the outgoing symbol.
    // They must not add or remove listeners here, as that would invalidate the loop's iterators.
    for (SymbolTableListener* l : m_listeners) l->SymbolActivated(item, index, false);
    m_nActive = -1;
}

void SymbolTable::InsertItem(size_t index, Symbol* symbol)
{
    const size_t at = std::min(index, m_items.Size());
    // An insertion at or before the active entry would leave the index naming another symbol. With
    // entry 2 active, inserting at 1 leaves none active; the caller activates one again if needed.
    if (m_nActive >= 0 && static_cast<size_t>(m_nActive) >= at) Deactivate();
    m_items.Insert(m_items.begin() + at, util::ref_ptr<Symbol>(symbol));
    for (SymbolTableListener* l : m_listeners) l->SymbolAdded(symbol, static_cast<int>(at));
}

void SymbolTable::RemoveItem(size_t index)
{
    if (index >= m_items.Size()) return;
    if (m_nActive >= 0 && static_cast<size_t>(m_nActive) >= index) Deactivate();
    // This reference keeps the symbol alive past its erasure, until the function returns.
    const util::ref_ptr<Symbol> keep = m_items[index];
    for (SymbolTableListener* l : m_listeners) l->SymbolRemoved(keep.get(), static_cast<int>(index));
    m_items.Erase(m_items.begin() + index);
    // Activates the entry that moved into the gap, or the new last one: removing index 3 of four
    // activates 2. This happens whenever none is active by now, even if none was before.
    if (m_nActive < 0 && !m_items.Empty()) Activate(static_cast<int>(std::min(index, m_items.Size() - 1)));
}

void SymbolTable::RemoveAllItems(size_t n)
{
    // Removal runs from the end so that no entry shifts. Each step activates the new last entry,
    // so after trimming five entries to n = 3, entry 2 is active.
    Deactivate();
    while (m_items.Size() > n) RemoveItem(m_items.Size() - 1);
}

void SymbolTable::Purge(size_t n)
{
    // Counts down, since a removal shifts only later entries, which were already visited. With n =
    // 2 and four entries, i takes 3, then 2.
    for (size_t i = m_items.Size(); i-- > n;)
        if (!m_items[i]->IsLive()) RemoveItem(i);
}

uint64_t SymbolTable::GetNumUnusedItems(size_t n) const
{
    uint64_t count = 0;
    for (size_t i = n; i < m_items.Size(); ++i)
        if (!m_items[i]->IsLive()) ++count;
    return count;
}

// Accepts -1 to leave none active; other values must be valid indexes. The new index is stored
// before listeners are told, so GetActive already agrees with the call.
void SymbolTable::Activate(int index)
{
    if (index == m_nActive) return;
    Deactivate();
    m_nActive = index;
    if (index >= 0) {
        Symbol* item = m_items[static_cast<size_t>(index)].get();
        for (SymbolTableListener* l : m_listeners) l->SymbolActivated(item, index, true);
    }
}

void SymbolTable::Sort(size_t n)
{
    if (n >= m_items.Size()) return;
    // Remembered by pointer, because sorting changes positions. The index is looked up again
    // afterwards, and listeners get only SymbolTableSorted, not an activation.
    const Symbol* active = GetActive();
    // A stable sort: entries of equal names keep their order, and renames
    // across a table of many thousand entries stay fast.
    std::vector<util::ref_ptr<Symbol>> tail(m_items.begin() + n, m_items.end());
    std::stable_sort(tail.begin(), tail.end(), [](const util::ref_ptr<Symbol>& a, const util::ref_ptr<Symbol>& b) {
        return CompareNameNoCase(a->GetName(), b->GetName()) < 0;
    });
    for (size_t i = 0; i < tail.size(); ++i) m_items[n + i] = std::move(tail[i]);
    m_nActive = GetItemIndex(active);
    for (SymbolTableListener* l : m_listeners) l->SymbolTableSorted();
}

std::wstring SymbolTable::GenerateUniqueName(const std::wstring& base, size_t n) const
{
    std::wstring candidate = base;
    // The comparison ignores case: if "Wall" and "wall(1)" exist, base "Wall" yields "Wall(2)".
    for (int k = 1; FindItemAll(candidate, n) >= 0; ++k) candidate = base + L"(" + std::to_wstring(k) + L")";
    return candidate;
}

void SymbolTable::RemoveListener(SymbolTableListener* listener)
{
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end()) m_listeners.erase(it);
}

// Reading appends in stored order, without sorting and without telling listeners.
void SymbolTable::Serialize(fw::CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<uint8_t>(1) << static_cast<int32_t>(m_items.Size());
        for (const auto& item : m_items) ar.WriteObject(item.get());
        ar << static_cast<uint8_t>(2) << m_nActive;
        ar << static_cast<uint8_t>(0);
        return;
    }
    for (;;) {
        uint8_t tag = 0;
        ar >> tag;
        if (tag == 0) break;
        if (tag == 1) {
            int32_t count = 0;
            ar >> count;
            // Every stored object takes at least its two-byte class or index tag.
            if (count < 0 || static_cast<uint64_t>(count) > ar.BytesRemaining() / 2)
                ar.Fail(fw::ArchiveException::genericException);
            m_items.Reserve(m_items.Size() + static_cast<size_t>(count));
            for (int32_t i = 0; i < count; ++i) {
                Symbol* item = ar.ReadObjectOf<Symbol>();
                if (!item) ar.Fail(fw::ArchiveException::genericException);
                m_items.PushBack(util::ref_ptr<Symbol>(item));
            }
        } else if (tag == 2) {
            ar >> m_nActive;
        } else {
            ar.Fail(fw::ArchiveException::genericException);
        }
    }
    // The stored index is forced into range. A stored -1 becomes 0, so a table that is not empty
    // has an active entry after loading.
    if (m_items.Empty())
        m_nActive = -1;
    else
        m_nActive = std::clamp<int32_t>(m_nActive, 0, static_cast<int32_t>(m_items.Size()) - 1);
}

} // namespace Zeichna
