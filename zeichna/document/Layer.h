#pragma once
// A layer: colour, linetype and the states off, frozen, locked and not
// printed. It keeps the chain of the live entities on it, so that a change
// repaints exactly those, and a live layer keeps its linetype live.
#include "zeichna/document/Symbol.h"

#include <cstdint>

namespace Zeichna {

class Entity;
class Linetype;

class Layer : public Symbol {
    FW_DECLARE_SERIAL(Layer)

public:
    enum : uint16_t { FlagFrozen = 0x1, FlagLocked = 0x4 };

    Layer() = default;
    explicit Layer(const std::wstring& name) : Symbol(name) {}
    // Name, flags, states, colour and linetype; not live, no entities, no links.
    Layer(const Layer& other);
    ~Layer() override;

    static const std::wstring& GetDefaultName();

    Linetype* GetLinetype() const { return m_pLinetype; }
    void SetLinetype(Linetype* linetype);
    uint32_t GetColor() const { return m_crColor; }
    void SetColor(uint32_t color);

    bool IsOff() const { return m_bOff; }
    void SetOff(bool off);
    bool IsFrozen() const { return (m_nFlags & FlagFrozen) != 0; }
    void SetFrozen(bool frozen);
    bool IsLocked() const { return (m_nFlags & FlagLocked) != 0; }
    void SetLocked(bool locked);
    bool IsNotPrinted() const { return m_bNotPrinted; }
    void SetNotPrinted(bool notPrinted) { m_bNotPrinted = notPrinted; }

    bool IsVisible() const { return !m_bOff && !IsFrozen(); }
    bool IsPickable() const { return !m_bOff && !IsFrozen() && !IsLocked(); }

    Entity* GetFirstEntity() const { return m_pFirstEntity; }
    Layer* GetNextLayer() const { return m_pNextLayer; }
    Layer* GetPrevLayer() const { return m_pPrevLayer; }

    void Serialize(fw::CArchive& ar) override;

private:
    friend class Entity;
    friend class Linetype;

    void SetLive(bool live) override;
    void LinkToLinetype();
    void UnlinkFromLinetype();
    // Redraws the entities that pass the filter, stopping at the first
    // redraw that repainted a whole view.
    template <class Filter>
    void RedrawEntities(Filter filter);

    Entity* m_pFirstEntity = nullptr;
    Layer* m_pNextLayer = nullptr;
    Layer* m_pPrevLayer = nullptr;
    bool m_bOff = false;
    bool m_bNotPrinted = false;
    uint32_t m_crColor = 0;
    Linetype* m_pLinetype = nullptr;
};

} // namespace Zeichna
