#pragma once
// What the two layer pickers know without their windows: the plain list of a
// drawing's layers, and the bar combo that follows a layer table through its
// listener and an idle comparison of the shown layer.
#include "platform/util/RefBase.h"
#include "zeichna/document/SymbolTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zeichna {

class CDxfDraw;
class Layer;

// The layer names in table order, "*" before the switched-off ones.
std::vector<std::wstring> LayerListEntries(const CDxfDraw* draw);
// The entry to select for a layer; -1 without a drawing or for a layer not
// in its table.
int LayerEntryOf(const CDxfDraw* draw, const Layer* layer);
// The layer of an entry; null without a drawing or for a selection that,
// taken as unsigned, is not below the number of layers.
Layer* LayerOfEntry(const CDxfDraw* draw, int selection);

// Icon positions of an entry, from its left edge.
constexpr int kLayerIconOff = 0;
constexpr int kLayerIconLock = 16;
constexpr int kLayerIconPrint = 32;
constexpr int kLayerSample = 49;
constexpr int kLayerName = 68;
constexpr int kLayerIconsEnd = 48;

// Images of bitmap 179.
int LayerOffImage(const Layer& layer);
int LayerLockImage(const Layer& layer);
int LayerPrintImage(const Layer& layer);

class LayerBarModel : public SymbolTableListener {
public:
    // What the window does when the model changes.
    class View {
    public:
        // Every entry anew.
        virtual void EntriesChanged() = 0;
        // One entry inserted, removed or renamed at its index.
        virtual void EntryInserted(int index) = 0;
        virtual void EntryRemoved(int index) = 0;
        virtual void EntryChanged(int index) = 0;
        virtual void RedrawBar() = 0;

    protected:
        ~View() = default;
    };

    explicit LayerBarModel(View* view = nullptr) : m_pView(view) {}
    ~LayerBarModel();
    LayerBarModel(const LayerBarModel&) = delete;
    LayerBarModel& operator=(const LayerBarModel&) = delete;

    void SetLayers(SymbolTable* table);
    SymbolTable* GetLayers() const { return m_table.get(); }
    const std::vector<std::wstring>& Entries() const { return m_entries; }
    int GetCurSel() const { return m_selection; }
    Layer* LayerAt(int index) const;
    void SetDroppedDown(bool dropped) { m_dropped = dropped; }

    // The user picked an entry.
    void OnSelChanged(int selection);
    // True when something changed and the bar was asked to redraw.
    bool OnIdleUpdate();

    enum class Click { Choose, Toggled, Nothing };
    // A left-button release at x on entry `entry` of the open list (-1 below
    // the last entry).
    Click ListClick(int x, int entry);

    // The shown layer's state as last seen, for the idle comparison.
    struct Cache {
        bool off = false;
        bool locked = false;
        bool notPrinted = false;
        std::wstring name;
        uint32_t color = 0;
    };
    const Cache& GetCache() const { return m_cache; }
    void InitCachedData();

    void SymbolAdded(Symbol* symbol, int index) override;
    void SymbolRemoved(Symbol* symbol, int index) override;
    void SymbolActivated(Symbol* symbol, int index, bool active) override;
    void SymbolTableSorted() override;

private:
    void Initialize();
    void Changed();
    void Redraw();

    View* m_pView;
    util::ref_ptr<SymbolTable> m_table;
    std::vector<std::wstring> m_entries;
    int m_selection = -1;
    bool m_dropped = false;
    Cache m_cache;
};

} // namespace Zeichna
