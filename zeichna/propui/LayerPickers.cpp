/*
 * Supplies the data behind two layer choosers. The free functions turn a drawing's layer table
 * into list texts and map between layers and list positions, while LayerBarModel mirrors one table
 * as names plus a selected index. The model adjusts both in the table's listener callbacks, and
 * OnIdleUpdate catches changed attributes by comparing the shown layer with a cached copy. The
 * View, which may be null, is told after the model's own state is up to date.
 */
#include "zeichna/propui/LayerPickers.h"

#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"

namespace Zeichna {

std::vector<std::wstring> LayerListEntries(const CDxfDraw* draw)
{
    std::vector<std::wstring> entries;
    const SymbolTable* layers = draw ? draw->GetLayers() : nullptr;
    if (!layers) return entries;
    for (size_t i = 0; i < layers->GetNumItems(); ++i) {
        const auto* layer = static_cast<const Layer*>(layers->GetItem(i));
        // The star belongs to the list text, so an entry leads back to its layer by index, not by
        // text.
        entries.push_back(layer->IsOff() ? L"*" + layer->GetName() : layer->GetName());
    }
    return entries;
}

int LayerEntryOf(const CDxfDraw* draw, const Layer* layer)
{
    const SymbolTable* layers = draw ? draw->GetLayers() : nullptr;
    if (!layers || !layer) return -1;
    return layers->GetItemIndex(layer);
}

Layer* LayerOfEntry(const CDxfDraw* draw, int selection)
{
    const SymbolTable* layers = draw ? draw->GetLayers() : nullptr;
    // The cast turns -1 into 4294967295, so a single comparison rejects both a missing selection
    // and one past the end.
    if (!layers || uint64_t(uint32_t(selection)) >= layers->GetNumItems()) return nullptr;
    return static_cast<Layer*>(layers->GetItem(size_t(uint32_t(selection))));
}

// The numbers returned here and by the next two functions are those DrawLayerIcon switches on; the
// odd one of each pair means off, locked or not printed.
int LayerOffImage(const Layer& layer)
{
    return layer.IsOff() ? 1 : 0;
}
int LayerLockImage(const Layer& layer)
{
    return layer.IsLocked() ? 3 : 2;
}
int LayerPrintImage(const Layer& layer)
{
    return layer.IsNotPrinted() ? 5 : 4;
}

LayerBarModel::~LayerBarModel()
{
    if (m_table) m_table->RemoveListener(this);
}

void LayerBarModel::SetLayers(SymbolTable* table)
{
    if (table == m_table.get()) return;
    // Must come before the assignment, which may release the last reference to the old table.
    if (m_table) m_table->RemoveListener(this);
    m_table = table;
    if (m_table) m_table->AddListener(this);
    Initialize();
}

Layer* LayerBarModel::LayerAt(int index) const
{
    if (!m_table || index < 0 || uint64_t(index) >= m_table->GetNumItems()) return nullptr;
    return static_cast<Layer*>(m_table->GetItem(size_t(index)));
}

void LayerBarModel::Initialize()
{
    m_entries.clear();
    m_selection = -1;
    if (m_table) {
        for (size_t i = 0; i < m_table->GetNumItems(); ++i) m_entries.push_back(m_table->GetItem(i)->GetName());
        m_selection = m_table->GetActiveIndex();
        InitCachedData();
    }
    Changed();
    Redraw();
}

void LayerBarModel::InitCachedData()
{
    const Layer* layer = LayerAt(m_selection);
    if (!layer) return;
    m_cache.off = layer->IsOff();
    m_cache.locked = layer->IsLocked();
    m_cache.notPrinted = layer->IsNotPrinted();
    m_cache.name = layer->GetName();
    m_cache.color = layer->GetColor();
}

void LayerBarModel::OnSelChanged(int selection)
{
    // The cache is not refilled here; if it still describes the former layer, the next
    // OnIdleUpdate sees the difference and redraws.
    m_selection = selection < int(m_entries.size()) ? selection : -1;
    if (m_selection >= 0 && m_table && uint64_t(m_selection) < m_table->GetNumItems()) m_table->Activate(m_selection);
}

bool LayerBarModel::OnIdleUpdate()
{
    // While the list is open nothing is synchronised; a toggle of the shown layer reaches the bar
    // at the first idle call after closing.
    if (m_dropped || !m_table) return false;
    const int active = m_table->GetActiveIndex();
    if (active != m_selection) {
        m_selection = active;
        InitCachedData();
        Redraw();
        return true;
    }
    const Layer* layer = LayerAt(active);
    if (!layer) return false;
    const bool same = layer->IsOff() == m_cache.off && layer->IsLocked() == m_cache.locked &&
                      layer->IsNotPrinted() == m_cache.notPrinted && layer->GetName() == m_cache.name &&
                      layer->GetColor() == m_cache.color;
    if (same) return false;
    InitCachedData();
    // The closed control shows the entry's own text too.
    if (size_t(active) < m_entries.size() && m_entries[size_t(active)] != layer->GetName()) {
        m_entries[size_t(active)] = layer->GetName();
        if (m_pView) m_pView->EntryChanged(active);
    }
    Redraw();
    return true;
}

// With the offsets 16, 32 and 48, x = 10 toggles off, 20 toggles locked and 40 toggles not
// printed. 48 still counts as the print icon; from 49 on the click chooses the entry.
LayerBarModel::Click LayerBarModel::ListClick(int x, int entry)
{
    if (x > kLayerIconsEnd || !m_table || m_table->GetNumItems() == 0) return Click::Choose;
    Layer* layer = LayerAt(entry);
    if (!layer) return Click::Nothing;
    if (x < kLayerIconLock)
        layer->SetOff(!layer->IsOff());
    else if (x < kLayerIconPrint)
        layer->SetLocked(!layer->IsLocked());
    else
        layer->SetNotPrinted(!layer->IsNotPrinted());
    return Click::Toggled;
}

void LayerBarModel::SymbolAdded(Symbol* symbol, int index)
{
    const size_t at = index < 0 ? 0 : std::min(size_t(index), m_entries.size());
    m_entries.insert(m_entries.begin() + std::ptrdiff_t(at), symbol->GetName());
    // Keeps the selection on the same layer: an insertion at 2 moves a selection of 2 to 3, while
    // -1 stays -1.
    if (m_selection >= int(at)) ++m_selection;
    if (m_pView) m_pView->EntryInserted(int(at));
}

void LayerBarModel::SymbolRemoved(Symbol*, int index)
{
    if (index < 0 || size_t(index) >= m_entries.size()) return;
    m_entries.erase(m_entries.begin() + index);
    if (m_selection == index)
        m_selection = -1;
    else if (m_selection > index)
        --m_selection;
    if (m_pView) m_pView->EntryRemoved(index);
}

void LayerBarModel::SymbolActivated(Symbol*, int index, bool active)
{
    if (index == m_selection) return;
    m_selection = active ? index : -1;
    InitCachedData();
    Redraw();
}

// A sort can move every index, so the entries are read anew instead of being adjusted one by one.
void LayerBarModel::SymbolTableSorted()
{
    Initialize();
}

void LayerBarModel::Changed()
{
    if (m_pView) m_pView->EntriesChanged();
}

void LayerBarModel::Redraw()
{
    if (m_pView) m_pView->RedrawBar();
}

} // namespace Zeichna
