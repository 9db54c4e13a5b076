#pragma once
// What a block reference hands to the DXF writer.
#include "zeichna/entities/DxfOutObjects.h"

namespace Zeichna {

class BlockRef;

namespace dxfout {

// "INSERT": the block's name and its placement, the insertion point in the
// plane of the extrusion.
class InsertObject : public EntityObject {
public:
    explicit InsertObject(const BlockRef& ref);
    void Transform(const Tensa::AffineTransformation3d& t) override;
    // The extrusion differs from (0, 0, 1) by more than 1e-5 in a component.
    bool HasExtrusion() const;

    std::wstring m_strBlockName;
    Tensa::Vector3d m_insertPoint;
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    double m_dScaleZ = 1.0;
    double m_dRotation = 0.0; // radians
    Tensa::Vector3d m_extrusion{0.0, 0.0, 1.0};
    int32_t m_nColumns = 1;
    int32_t m_nRows = 1;
    double m_dColumnSpacing = 0.0;
    double m_dRowSpacing = 0.0;
};

} // namespace dxfout
} // namespace Zeichna
