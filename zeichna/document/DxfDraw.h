#pragma once
// The drawing document's tables: linetypes, layers and blocks with their
// fixed heads ("ByLayer", "ByBlock", "Continuous"; layer "0"; the main block
// "ENTITIES"), which symbols, blocks and entities look up while they are
// drawn, picked, stored and edited. The rest of the document builds on them.
#include "zeichna/document/SymbolTable.h"
#include "zeichna/render/RefBase.h"

#include <cstdint>
#include <string>

namespace Zeichna {

class Block;
class Layer;
class Linetype;

class CDxfDraw {
public:
    // Fixed head sizes of the three tables.
    static constexpr size_t kBlockHead = 1;
    static constexpr size_t kLayerHead = 1;
    static constexpr size_t kLinetypeHead = 3;

    CDxfDraw();
    virtual ~CDxfDraw();
    CDxfDraw(const CDxfDraw&) = delete;
    CDxfDraw& operator=(const CDxfDraw&) = delete;

    SymbolTable* GetLinetypes() const { return m_linetypes.get(); }
    SymbolTable* GetLayers() const { return m_layers.get(); }
    SymbolTable* GetBlocks() const { return m_blocks.get(); }

    Block* GetMainBlock() const;
    // Layer "0".
    Layer* GetDefaultLayer() const;
    Linetype* GetByLayerLinetype() const;
    Linetype* GetByBlockLinetype() const;
    Linetype* GetDefaultLinetype() const;

    // Case-insensitive over the whole table; null when absent.
    Layer* GetLayer(const std::wstring& name) const;
    Linetype* GetLinetype(const std::wstring& name) const;
    // The index of the layer of that name, or of the layer added.
    int AddLayer(Layer* layer);
    // An empty name gives layer "0"; a missing layer is created.
    Layer* GetOrCreateLayer(const std::wstring& name);
    // The legacy layer number of older files: 0 is layer "0", n the layer
    // named by the decimal text of n + 1.
    Layer* GetOrCreateLayer(uint16_t number);

private:
    util::ref_ptr<SymbolTable> m_linetypes;
    util::ref_ptr<SymbolTable> m_layers;
    util::ref_ptr<SymbolTable> m_blocks;
};

} // namespace Zeichna
