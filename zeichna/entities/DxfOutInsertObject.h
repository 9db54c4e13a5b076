#pragma once
// What a block reference hands to the DXF writer.
#include "zeichna/entities/DxfOutObjects.h"

namespace Zeichna::dxfout {

// "INSERT": the block's name and its placement, the insertion point in
// object coordinates.
class InsertObject : public EntityObject {
public:
    static constexpr int kKind = 0;

    explicit InsertObject(const CDxfObject& from);
    void Transform(const Tensa::AffineTransformation3d& t) override;

    std::wstring m_strBlockName;
    Tensa::Vector3d m_insertPoint;
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    double m_dScaleZ = 1.0;
    double m_dRotation = 0.0; // radians
    Tensa::Vector3d m_normal{0.0, 0.0, 1.0};
    int32_t m_nColumns = 1;
    int32_t m_nRows = 1;
    double m_dColumnSpacing = 0.0;
    double m_dRowSpacing = 0.0;
};

} // namespace Zeichna::dxfout
