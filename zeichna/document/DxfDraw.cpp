#include "zeichna/document/DxfDraw.h"

#include "zeichna/document/Block.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"

namespace Zeichna {

CDxfDraw::CDxfDraw()
    : m_linetypes(new SymbolTable), m_layers(new SymbolTable), m_blocks(new SymbolTable)
{
    Block* main = new Block(L"ENTITIES");
    m_blocks->AddItem(main, 0);
    main->AddReference();
    m_linetypes->InsertItem(0, new Linetype(Linetype::GetByLayerName()));
    m_linetypes->InsertItem(1, new Linetype(Linetype::GetByBlockName()));
    m_linetypes->InsertItem(2, new Linetype(Linetype::GetDefaultName()));
    Layer* zero = new Layer(Layer::GetDefaultName());
    zero->SetLinetype(GetDefaultLinetype());
    m_layers->AddItem(zero, 0);
    m_blocks->Activate(0);
    m_linetypes->Activate(0);
    m_layers->Activate(0);
}

CDxfDraw::~CDxfDraw()
{
    // Entities leave their chains before the layers and linetypes go.
    if (Block* main = GetMainBlock()) main->RemoveAllEntities();
}

Block* CDxfDraw::GetMainBlock() const
{
    return m_blocks->GetNumItems() ? static_cast<Block*>(m_blocks->GetItem(0)) : nullptr;
}

Layer* CDxfDraw::GetDefaultLayer() const
{
    return m_layers->GetNumItems() ? static_cast<Layer*>(m_layers->GetItem(0)) : nullptr;
}

Linetype* CDxfDraw::GetByLayerLinetype() const
{
    return m_linetypes->GetNumItems() > 0 ? static_cast<Linetype*>(m_linetypes->GetItem(0)) : nullptr;
}

Linetype* CDxfDraw::GetByBlockLinetype() const
{
    return m_linetypes->GetNumItems() > 1 ? static_cast<Linetype*>(m_linetypes->GetItem(1)) : nullptr;
}

Linetype* CDxfDraw::GetDefaultLinetype() const
{
    return m_linetypes->GetNumItems() > 2 ? static_cast<Linetype*>(m_linetypes->GetItem(2)) : nullptr;
}

Layer* CDxfDraw::GetLayer(const std::wstring& name) const
{
    const int index = m_layers->FindItemAll(name, kLayerHead);
    return index >= 0 ? static_cast<Layer*>(m_layers->GetItem(static_cast<size_t>(index))) : nullptr;
}

Linetype* CDxfDraw::GetLinetype(const std::wstring& name) const
{
    const int index = m_linetypes->FindItemAll(name, kLinetypeHead);
    return index >= 0 ? static_cast<Linetype*>(m_linetypes->GetItem(static_cast<size_t>(index))) : nullptr;
}

int CDxfDraw::AddLayer(Layer* layer)
{
    const int existing = m_layers->FindItemAll(layer->GetName(), kLayerHead);
    if (existing >= 0) return existing;
    if (m_linetypes->GetItemIndex(layer->GetLinetype()) < 0) layer->SetLinetype(GetDefaultLinetype());
    return m_layers->AddItem(layer, kLayerHead);
}

Layer* CDxfDraw::GetOrCreateLayer(const std::wstring& name)
{
    if (name.empty()) return GetDefaultLayer();
    if (Layer* layer = GetLayer(name)) return layer;
    util::ref_ptr<Layer> layer(new Layer(name));
    AddLayer(layer.get());
    return layer.get();
}

Layer* CDxfDraw::GetOrCreateLayer(uint16_t number)
{
    if (number == 0) return GetDefaultLayer();
    return GetOrCreateLayer(std::to_wstring(static_cast<unsigned>(number) + 1));
}

} // namespace Zeichna
