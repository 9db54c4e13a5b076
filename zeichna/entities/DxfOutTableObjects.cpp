/*
 * Builds the table and block records of a DXF file from linetypes, layers and blocks. A block
 * record owns its BlockRecord, the records of its entities and its BlockEnd, and passes one
 * running handle number through them.
 */
#include "zeichna/entities/DxfOutTableObjects.h"

#include "zeichna/document/Block.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/entities/Entity.h"

namespace Zeichna::dxfout {

LinetypeObject::LinetypeObject(const Linetype& linetype)
    : TableObject("LTYPE", linetype.GetName()), m_strDescription(linetype.GetDescription()),
      m_dashes(linetype.GetPattern().begin(), linetype.GetPattern().end())
{}

LayerObject::LayerObject(std::wstring name)
    : TableObject("LAYER", std::move(name)), m_strLinetype(Linetype::GetDefaultName())
{}

LayerObject::LayerObject(const Layer& layer)
    : TableObject("LAYER", layer.GetName()), m_nColor(GetNearestDxfColorIndex(static_cast<int32_t>(layer.GetColor()))),
      m_bOff(layer.IsOff()), m_bFrozen(layer.IsFrozen()), m_bLocked(layer.IsLocked()), m_bPlotted(!layer.IsNotPrinted())
{
    if (layer.GetLinetype()) m_strLinetype = layer.GetLinetype()->GetName();
}

// BlockEnd is built from m_strLayer, which must therefore be declared before m_end, as members are
// initialised in order of declaration.
BlockObject::BlockObject(std::wstring name, int32_t special)
    : DxfObject("BLOCK"), m_strLayer(Layer::GetDefaultName()), m_record(new BlockRecord(std::move(name), special)),
      m_end(new BlockEnd(m_strLayer))
{}

BlockObject::BlockObject(const Block& block)
    : DxfObject("BLOCK"), m_strLayer(Layer::GetDefaultName()), m_record(new BlockRecord(block.GetName(), 0)),
      m_end(new BlockEnd(m_strLayer)), m_nFlags(block.GetFlags()), m_basePoint(block.GetOrigin())
{
    m_entities.Reserve(block.GetNumEntities());
    for (const auto& entity : block.GetEntities()) {
        if (!entity) continue;
        util::ref_ptr<EntityObject> out(entity->DxfOut());
        // An entity whose DxfOut gives null is left out, so the list may end up shorter than the
        // reserved size.
        if (out) m_entities.PushBack(out);
    }
}

uint32_t BlockObject::AssignHandles(uint32_t next)
{
    next = m_record->AssignHandles(next);
    // An entity may take several numbers, as a polyline does for its vertices, so the returned
    // value must be carried on.
    for (auto& e : m_entities) next = e->AssignHandles(next);
    next = m_end->AssignHandles(next);
    // The block itself is numbered last, after its parts.
    return DxfObject::AssignHandles(next);
}

} // namespace Zeichna::dxfout
