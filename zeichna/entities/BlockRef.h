#pragma once
// The block reference: a block's entities placed at an insertion point,
// scaled along the block's axes, turned about the reference's normal and,
// when asked, repeated in a rectangular array of columns and rows. A live
// reference is in its block's list of references, so that a change inside
// the block is redrawn wherever the block is shown.
#include "zeichna/document/Block.h"
#include "zeichna/entities/DxfObject.h"

#include <string>

namespace Zeichna {

class BlockRef : public CDxfObject, public BlockReferenceLink {
    FW_DECLARE_SERIAL(BlockRef)

public:
    enum PropertyId : int {
        PropInsertPoint = 1201,
        PropScaleX = 1202,
        PropScaleY = 1203,
        PropScaleZ = 1204,
        PropRotation = 1205,
        PropRowCount = 1206,
        PropColumnCount = 1207,
        PropRowSpacing = 1208,
        PropColumnSpacing = 1209,
        PropColorOverride = 1210,
        // Any other change of the placement; nothing here reports it.
        PropPlacement = 1211,
    };

    BlockRef();
    // Takes a count on the block (which may be null); the values are kept as
    // given.
    BlockRef(Block* block, const Tensa::Vector3d& insertPoint, const Tensa::Vector3d& normal, double rotation,
             double scaleX, double scaleY, double scaleZ);
    // Shares the block; not live, in no list, without a pending name.
    BlockRef(const BlockRef& other);
    BlockRef& operator=(const BlockRef&) = delete;
    ~BlockRef() override;

    // A deep copy of a drawing copies its references, not their blocks.
    util::RefBase* Clone(const util::CopyOp&) const override { return new BlockRef(*this); }

    Block* GetBlock() const { return m_block.get(); }
    // For the DXF reader's binding pass: leaves the old block's list and
    // takes the new block; LinkToBlock enters its list.
    void SetBlock(Block* block);
    const Tensa::Vector3d& GetInsertPoint() const { return m_insertPoint; }
    const Tensa::Vector3d& GetNormal() const { return m_normal; }
    double GetRotation() const { return m_dRotation; }
    double GetScaleX() const { return m_dScaleX; }
    double GetScaleY() const { return m_dScaleY; }
    double GetScaleZ() const { return m_dScaleZ; }
    int32_t GetColumnCount() const { return m_nColumns; }
    int32_t GetRowCount() const { return m_nRows; }
    double GetColumnSpacing() const { return m_dColumnSpacing; }
    double GetRowSpacing() const { return m_dRowSpacing; }
    bool GetFlag() const { return m_bColorOverride != 0; }
    const std::wstring& GetPendingBlockName() const { return m_strPendingName; }
    void SetPendingBlockName(const std::wstring& name) { m_strPendingName = name; }

    // Object coordinates.
    void SetInsertPoint(const Tensa::Vector3d& point);
    void SetWorldInsertPoint(const Tensa::Vector3d& point);
    // A scale of magnitude below 1e-6 is ignored.
    void SetScaleX(double scale);
    void SetScaleY(double scale);
    void SetScaleZ(double scale);
    // Radians, kept in [0, 2·pi).
    void SetRotation(double angle);
    void SetColumnCount(int32_t count);
    void SetRowCount(int32_t count);
    void SetColumnSpacing(double spacing);
    void SetRowSpacing(double spacing);
    // Draw every entity of the block in the reference's colours.
    void SetFlag(bool on);

    bool HasNormal() const;
    Tensa::Vector3d ObjectToWorld(const Tensa::Vector3d& point) const;
    Tensa::Vector3d WorldToObject(const Tensa::Vector3d& point) const;

    // True when the reference shows the block, directly or through the
    // references inside the blocks it shows.
    bool ReferencesBlock(const Block* block) const;
    void LinkToBlock();
    void UnlinkFromBlock();

    // Adds to the target copies of the block's entities, one set per array
    // cell, each placed as the cell places it.
    void Explode(Block* target, uint16_t group) const;

    void Serialize(fw::CArchive& ar) override;
    void SetLive(bool live) override;
    void Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state) override;
    void Draw3D(DrawContext& dc, const TravContext& ctx, const TravState& state) override;
    bool Pick(DrawContext& dc, const TravContext& ctx, const TravState& state) const override;
    bool GetPickExtent(PickExtent& extent) const override;
    size_t GetGrips(util::PodVector<Grip>& grips) override;
    void MoveGrip(int index, const Tensa::Vector3f& current, const Tensa::Vector3f& moved, const fRect& viewRect,
                  uint16_t modifyMode) override;
    void GetSnaps(SnapMode mode, util::PodVector<Tensa::Vector3f>& points) const override;
    Tensa::Vector3d GetBasePoint() const override { return ObjectToWorld(m_insertPoint); }
    void Translate(const Tensa::Vector3f& offset) override;
    void Transform3D(const Tensa::AffineTransformation3d& transform, int kind) override;
    dxfout::EntityObject* DxfOut() const override;
    void UpdateBounds() const override;
    void PropertyChanged(int id, uint64_t index) override;

    bool RedrawArea(const Tensa::AxisAlignedBox3f& box, const Tensa::AffineTransformation3d* transform,
                    bool dropCaches) override;
    bool AreReferenceBoundsValid() const override { return AreBoundsValid(); }
    void InvalidateReferenceBounds() override { InvalidateBounds(); }

    // What every array cell shares: cell (i, j) maps a block point p to
    // linear·p + CellTranslation(cells, i, j) in the holding block.
    struct Cells {
        Tensa::Matrix3d normal; // object to world; the identity in the drawing's plane
        Tensa::Matrix3d linear; // normal · rotation · scaling
        double c = 1.0;         // cosine and sine of the rotation, exact at quarter turns
        double s = 0.0;
        int32_t columns = 0; // 0 when there are no cells
        int32_t rows = 0;
    };
    Cells GetCells() const;
    Tensa::Vector3d CellTranslation(const Cells& cells, int32_t column, int32_t row) const;

private:
    // The layer and linetype that "0" and "ByBlock" stand for inside the block.
    TravContext InsertContext(const TravContext& ctx, const TravState& state) const;
    Tensa::Matrix3d NormalMatrix() const;
    void ReplaceBlock(Block* block);

    util::ref_ptr<Block> m_block;
    Tensa::Vector3d m_insertPoint;
    Tensa::Vector3d m_normal{0.0, 0.0, 1.0};
    double m_dRotation = 0.0; // radians, about the normal
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    double m_dScaleZ = 1.0;
    int32_t m_nColumns = 1;
    int32_t m_nRows = 1;
    double m_dColumnSpacing = 0.0;
    double m_dRowSpacing = 0.0;
    uint8_t m_bColorOverride = 0;
    // In the block's list and counted by it.
    bool m_bLinked = false;
    std::wstring m_strPendingName;
};

class SymbolTable;

// Drops every reference that closes a cycle of blocks (a block that shows
// itself, directly or through other blocks), which a damaged or foreign
// drawing file can describe; the number dropped.
size_t RemoveBlockCycles(const SymbolTable& blocks);

} // namespace Zeichna
