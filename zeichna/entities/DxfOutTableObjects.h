#pragma once
// What the DXF writer puts into the TABLES, BLOCKS and OBJECTS sections:
// table records, block definitions with their record and end marker, and
// dictionaries.
#include "platform/util/HashMap.h"
#include "platform/util/RefVector.h"
#include "zeichna/entities/DxfOutObjects.h"

#include <string>
#include <vector>

namespace Zeichna {

class Block;
class Layer;
class Linetype;

namespace dxfout {

class TableObject : public DxfObject {
public:
    std::wstring m_strName;

protected:
    TableObject(const char* type, std::wstring name) : DxfObject(type), m_strName(std::move(name)) {}
};

class ViewportObject : public TableObject {
public:
    explicit ViewportObject(std::wstring name) : TableObject("VPORT", std::move(name)) {}

    float m_lowerLeft[2] = {0.0f, 0.0f};
    float m_upperRight[2] = {1.0f, 1.0f};
    float m_center[2] = {0.0f, 0.0f};
    float m_snapBase[2] = {0.0f, 0.0f};
    float m_snapSpacing[2] = {10.0f, 10.0f};
    float m_gridSpacing[2] = {10.0f, 10.0f};
    float m_direction[2] = {0.0f, 0.0f};
    float m_fDirectionZ = 1.0f;
    float m_target[3] = {0.0f, 0.0f, 0.0f};
};

class LinetypeObject : public TableObject {
public:
    explicit LinetypeObject(std::wstring name) : TableObject("LTYPE", std::move(name)) {}
    explicit LinetypeObject(const Linetype& linetype);

    std::wstring m_strDescription;
    std::vector<double> m_dashes; // a dash positive, a gap negative
};

class LayerObject : public TableObject {
public:
    // Colour index 7, linetype "Continuous", every flag clear.
    explicit LayerObject(std::wstring name);
    explicit LayerObject(const Layer& layer);

    int32_t m_nColor = 7;
    std::wstring m_strLinetype;
    bool m_bOff = false;
    bool m_bFrozen = false;
    bool m_bLocked = false;
    bool m_bPlotted = false;
};

class TextStyleObject : public TableObject {
public:
    TextStyleObject(std::wstring name, std::wstring font)
        : TableObject("STYLE", std::move(name)), m_strFont(std::move(font))
    {}

    std::wstring m_strFont;
    double m_dHeight = 0.0;
    bool m_bBackwards = false;
    bool m_bUpsideDown = false;
    bool m_bVertical = false;
    double m_dOblique = 0.0;
    double m_dWidthFactor = 1.0;
};

class RegAppObject : public TableObject {
public:
    explicit RegAppObject(std::wstring name) : TableObject("APPID", std::move(name)) {}
};

class BlockRecord : public TableObject {
public:
    BlockRecord(std::wstring name, int32_t special) : TableObject("BLOCK_RECORD", std::move(name)), m_nSpecial(special)
    {}

    int32_t m_nSpecial; // 1: a leading asterisk of the name stands
};

class BlockEnd : public DxfObject {
public:
    explicit BlockEnd(std::wstring layer) : DxfObject("ENDBLK"), m_strLayer(std::move(layer)) {}

    std::wstring m_strLayer;
};

class BlockObject : public DxfObject {
public:
    // An empty special block such as "*MODEL_SPACE" (special 1).
    BlockObject(std::wstring name, int32_t special);
    // A block of the drawing with its entities, untransformed.
    explicit BlockObject(const Block& block);

    // The record, every entity, the end marker, then the block itself.
    uint32_t AssignHandles(uint32_t next) override;
    const std::wstring& GetName() const { return m_record->m_strName; }

    std::wstring m_strLayer;
    util::ref_ptr<BlockRecord> m_record;
    util::ref_ptr<BlockEnd> m_end;
    int32_t m_nFlags = 0;
    Tensa::Vector3d m_basePoint;
    util::RefVector<EntityObject> m_entities;
};

class DictionaryObject : public DxfObject {
public:
    explicit DictionaryObject(uint32_t owner) : DxfObject("DICTIONARY"), m_nOwner(owner) {}
    // Nothing changes when the handle is there already.
    void AddEntry(uint32_t handle, const std::string& name) { m_entries.Insert(handle, name); }

    util::HashMap<uint32_t, std::string> m_entries;
    uint32_t m_nOwner;
    bool m_bHardOwner = false;
    int32_t m_nCloning = 1;
};

} // namespace dxfout
} // namespace Zeichna
