#pragma once
// Named, reference-counted entries of a drawing's tables (linetypes, layers,
// blocks). Besides the reference count that keeps the object alive, a symbol
// counts its live users; the first user makes it live, the last one ends it.
#include "platform/fw/Object.h"
#include "tavlin/EventListenerList.h"
#include "platform/util/RefBase.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Zeichna {

// Case-insensitive name order of the tables: ASCII letters fold to lower case.
int CompareNameNoCase(std::wstring_view a, std::wstring_view b);

// Property numbers symbols report to their listeners.
enum SymbolProperty : int {
    SymbolPropName = 100,
    SymbolPropFlags = 101,
    LayerPropColor = 110,
    LayerPropLinetype = 111,
    LayerPropOff = 112,
    LinetypePropDescription = 120,
    LinetypePropPattern = 121,
    BlockPropEntities = 131,
    BlockPropBounds = 132,
};

class Symbol : public fw::CObject, public util::RefBase {
    FW_DECLARE_DYNAMIC(Symbol)
    FW_ARCHIVE_REFCOUNTED()

public:
    ~Symbol() override;

    const std::wstring& GetName() const { return m_strName; }
    // False, changing nothing, when the name is the same (case counts). The
    // table is not re-sorted; its owner calls Sort.
    bool SetName(const std::wstring& name);
    uint16_t GetFlags() const { return m_nFlags; }
    void SetFlags(uint16_t flags);

    void AddReference();
    void RemoveReference();
    bool IsLive() const { return m_nUsage > 0; }
    int32_t GetReferenceCount() const { return m_nUsage; }

    void Connect(int id, Tavlin::PropertyChangeListener* listener, int key);
    void Disconnect(int id, Tavlin::PropertyChangeListener* listener, int key);
    void Disconnect(Tavlin::PropertyChangeListener* listener);
    void DisconnectAll();
    bool HasListeners() const { return m_listeners.HasListeners(); }

    void Serialize(fw::CArchive& ar) override;

protected:
    Symbol() = default;
    explicit Symbol(const std::wstring& name) : m_strName(name) {}
    // Name and flags; no users and no listeners.
    Symbol(const Symbol& other);
    Symbol& operator=(const Symbol&) = delete;

    virtual void SetLive(bool) {}
    void FirePropertyChange(int id, const void* newValue, const void* oldValue);

    int32_t m_nUsage = 0;
    std::wstring m_strName;
    uint16_t m_nFlags = 0;
    Tavlin::PropertyChangeListenerList m_listeners;
};

} // namespace Zeichna
