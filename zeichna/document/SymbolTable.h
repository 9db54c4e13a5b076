#pragma once
// A table of symbols: a short head in the owner's order, then the other
// entries sorted by name without regard to case. One entry may be active;
// listeners (combo boxes and lists of the dialogs) hear of every change.
#include "zeichna/document/Symbol.h"
#include "platform/util/RefVector.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Zeichna {

class SymbolTableListener {
public:
    virtual void SymbolAdded(Symbol* symbol, int index) = 0;
    // Called while the symbol is still in the table.
    virtual void SymbolRemoved(Symbol* symbol, int index) = 0;
    virtual void SymbolActivated(Symbol* symbol, int index, bool active) = 0;
    virtual void SymbolTableSorted() = 0;

protected:
    ~SymbolTableListener() = default;
};

class SymbolTable : public fw::CObject, public util::RefBase {
    FW_DECLARE_SERIAL(SymbolTable)
    FW_ARCHIVE_REFCOUNTED()

public:
    SymbolTable() = default;
    explicit SymbolTable(size_t capacity) { m_items.Reserve(capacity); }
    ~SymbolTable() override = default;
    SymbolTable(const SymbolTable&) = delete;
    SymbolTable& operator=(const SymbolTable&) = delete;

    uint64_t GetNumItems() const { return m_items.Size(); }
    const util::RefVector<Symbol>& GetItems() const { return m_items; }
    Symbol* GetItem(size_t index) const { return m_items[index].get(); }
    int GetItemIndex(const Symbol* symbol) const;
    Symbol* GetActive() const { return m_nActive >= 0 ? m_items[static_cast<size_t>(m_nActive)].get() : nullptr; }
    int GetActiveIndex() const { return m_nActive; }

    // Binary search of the sorted tail from n on; -1 when absent.
    int FindItem(const std::wstring& name, size_t n) const;
    // The head linearly, then the tail.
    int FindItemAll(const std::wstring& name, size_t n) const;

    // The index of the symbol at its sorted place in the tail; the complement
    // of the index of a tail entry of the same name (nothing inserted); -1
    // when n exceeds the count.
    int AddItem(Symbol* symbol, size_t n);
    void InsertItem(size_t index, Symbol* symbol);
    void RemoveItem(size_t index);
    void RemoveAllItems(size_t n);
    void Purge(size_t n);
    uint64_t GetNumUnusedItems(size_t n) const;

    void Activate(int index);
    void Sort(size_t n);
    std::wstring GenerateUniqueName(const std::wstring& base, size_t n) const;

    void AddListener(SymbolTableListener* listener) { m_listeners.push_back(listener); }
    void RemoveListener(SymbolTableListener* listener);
    void RemoveAllListeners() { m_listeners.clear(); }

    void Serialize(fw::CArchive& ar) override;

private:
    // The first tail position whose name is not less than the given one.
    size_t LowerBound(const std::wstring& name, size_t n) const;
    void Deactivate();

    util::RefVector<Symbol> m_items;
    int32_t m_nActive = -1;
    std::vector<SymbolTableListener*> m_listeners;
};

} // namespace Zeichna
