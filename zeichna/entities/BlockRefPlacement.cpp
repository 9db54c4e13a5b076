/*
 * Turns a reference's insertion point, scales, rotation, normal and array into one affine map per
 * cell, and shows, picks, bounds, moves and explodes the block through that placement. GetCells
 * works out the matrix the cells share, CellTranslation the part that differs. Drawing and picking
 * go down into the block, one level deeper per reference, while RedrawArea carries a changed box
 * up to the owner. RedrawArea and Explode spell out the placement steps themselves, so a change to
 * their order has to be made there too.
 */
#include "zeichna/entities/BlockRef.h"

#include "platform/tensa/Angle.h"
#include "platform/util/CopyOp.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/TravContext.h"

#include <cmath>

namespace Zeichna {

namespace {

constexpr double kPi = 3.141592653589793;

// Calls f with the traversal state of every cell, column by column, until f
// answers false; false then.
template <class F>
bool ForEachChild(const BlockRef& ref, const BlockRef::Cells& cells, const TravState& state, F f)
{
    TravState child;
    child.depth = state.depth + 1;
    const bool plain = state.transform.matrix.IsIdentity();
    // With M and T the parent's matrix and translation, a cell's linear·p + t becomes M·linear·p +
    // M·t + T. The matrix is the same for the whole array, so it is set once and the loop changes
    // just the translation.
    child.transform.matrix = plain ? cells.linear : state.transform.matrix * cells.linear;
    for (int32_t i = 0; i < cells.columns; ++i) {
        for (int32_t j = 0; j < cells.rows; ++j) {
            const Tensa::Vector3d t = ref.CellTranslation(cells, i, j);
            child.transform.translation = (plain ? t : state.transform.matrix * t) + state.transform.translation;
            if (!f(static_cast<const TravState&>(child))) return false;
        }
    }
    return true;
}

} // namespace

BlockRef::Cells BlockRef::GetCells() const
{
    Cells cells;
    // Without a block, or with a count below 1, columns and rows stay 0. Loops over the cells then
    // do not run, which is what lets the drawing and picking callbacks use m_block without a null
    // test.
    if (m_block && m_nColumns >= 1 && m_nRows >= 1) {
        cells.columns = m_nColumns;
        cells.rows = m_nRows;
    }
    // Exact values at quarter and half turns, so that no 6e-17 terms appear.
    if (m_dRotation != 0.0) {
        cells.c = std::cos(m_dRotation);
        cells.s = std::sin(m_dRotation);
        if (std::fabs(cells.c) == 1.0) cells.s = 0.0;
        if (std::fabs(cells.s) == 1.0) cells.c = 0.0;
    }
    cells.normal = NormalMatrix();
    // Scales first and turns after: with x scale 2 and a quarter turn, block point (1, 0, 0) goes
    // to (2c, 2s, 0) = (0, 2, 0).
    const Tensa::Matrix3d rotationScale(m_dScaleX * cells.c, -m_dScaleY * cells.s, 0.0, m_dScaleX * cells.s,
                                        m_dScaleY * cells.c, 0.0, 0.0, 0.0, m_dScaleZ);
    cells.linear = HasNormal() ? cells.normal * rotationScale : rotationScale;
    return cells;
}

// In cell (0, 0) the block's origin lands on the insertion point, since linear·b and the -scale·b
// terms cancel. With x scale 2, origin x 3 and column spacing 10, column 2 has u = 20 - 6 = 14.
// The insertion point is in object coordinates, so it is added before the normal's matrix applies.
Tensa::Vector3d BlockRef::CellTranslation(const Cells& cells, int32_t column, int32_t row) const
{
    const Tensa::Vector3d b = m_block ? m_block->GetOrigin() : Tensa::Vector3d::ZERO;
    // The array offsets are added after the scaling and are not scaled.
    const double u = column * m_dColumnSpacing - m_dScaleX * b.x;
    const double v = row * m_dRowSpacing - m_dScaleY * b.y;
    const double w = -m_dScaleZ * b.z;
    const Tensa::Vector3d t(u * cells.c - v * cells.s + m_insertPoint.x, u * cells.s + v * cells.c + m_insertPoint.y,
                            w + m_insertPoint.z);
    return HasNormal() ? cells.normal * t : t;
}

TravContext BlockRef::InsertContext(const TravContext& ctx, const TravState& state) const
{
    TravContext inner = ctx;
    Layer* layer = m_pLayer;
    // A reference on layer "0" inside another one lies on that one's layer.
    if (state.depth > 0 && ctx.m_pDraw && layer == ctx.m_pDraw->GetDefaultLayer() && ctx.m_pInsertLayer)
        layer = ctx.m_pInsertLayer;
    if (layer) inner.m_pInsertLayer = layer;
    inner.m_pInsertLinetype = ctx.m_pLinetype;
    return inner;
}

void BlockRef::Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state)
{
    const Cells cells = GetCells();
    const TravContext inner = InsertContext(ctx, state);
    ForEachChild(*this, cells, state, [&](const TravState& child) {
        m_block->Draw2D(dc, inner, child, m_bColorOverride != 0);
        return true;
    });
}

void BlockRef::Draw3D(DrawContext& dc, const TravContext& ctx, const TravState& state)
{
    const Cells cells = GetCells();
    const TravContext inner = InsertContext(ctx, state);
    ForEachChild(*this, cells, state, [&](const TravState& child) {
        m_block->Draw3D(dc, inner, child, m_bColorOverride != 0);
        return true;
    });
}

bool BlockRef::Pick(DrawContext& dc, const TravContext& ctx, const TravState& state) const
{
    const Cells cells = GetCells();
    const TravContext inner = InsertContext(ctx, state);
    // The callback answers false on a hit to stop the walk, so false from ForEachChild means that
    // a cell was hit.
    return !ForEachChild(*this, cells, state, [&](const TravState& child) { return !m_block->Pick(dc, inner, child); });
}

bool BlockRef::GetPickExtent(PickExtent& extent) const
{
    // The block's pick passes over every placement whose box lies outside.
    const Tensa::AxisAlignedBox3f& box = GetBounds();
    if (box.IsEmpty()) return false;
    PickExtentBuilder b;
    b.Add(box.minimum);
    b.Add(box.maximum);
    return b.Finish(extent);
}

void BlockRef::UpdateBounds() const
{
    // Set before the early return, so that a reference without cells ends with valid, empty
    // bounds.
    m_nFlags |= FlagBoundsValid;
    m_bounds.SetEmpty();
    const Cells cells = GetCells();
    if (cells.columns == 0) return;
    const Tensa::AxisAlignedBox3f blockBox = m_block->GetBounds();
    for (int32_t i = 0; i < cells.columns; ++i) {
        for (int32_t j = 0; j < cells.rows; ++j) {
            const Tensa::AffineTransformation3d cell(cells.linear, CellTranslation(cells, i, j));
            Tensa::AxisAlignedBox3f box;
            cell.Transform(blockBox, box);
            m_bounds.Merge(box);
        }
    }
}

// The transform (null for none) takes the box into this block's coordinates, and each cell's
// composite takes it on into the owner's; the box itself is passed on unchanged. The first cell
// for which the owner's redraw answers true ends the search.
bool BlockRef::RedrawArea(const Tensa::AxisAlignedBox3f& box, const Tensa::AffineTransformation3d* transform,
                          bool dropCaches)
{
    if (!m_pOwner || !IsLive() || IsHidden() || box.IsEmpty()) return false;
    if (m_pLayer && !m_pLayer->IsVisible()) return false;
    const Cells cells = GetCells();
    if (cells.columns == 0) return false;
    const Tensa::Vector3d b = m_block->GetOrigin();
    // A cell applied after the transform gives linear·(T - b) plus the array offset and insertion
    // point, so T and b are combined before scaling: T.x 5, b.x 3 and scale 2 give scaled.x 4.
    const Tensa::Vector3d d = (transform ? transform->translation : Tensa::Vector3d::ZERO) - b;
    const Tensa::Vector3d scaled(m_dScaleX * d.x, m_dScaleY * d.y, m_dScaleZ * d.z);
    Tensa::AffineTransformation3d composite;
    composite.matrix = !transform || transform->matrix.IsIdentity() ? cells.linear : cells.linear * transform->matrix;
    for (int32_t i = 0; i < cells.columns; ++i) {
        for (int32_t j = 0; j < cells.rows; ++j) {
            const double u = scaled.x + i * m_dColumnSpacing;
            const double v = scaled.y + j * m_dRowSpacing;
            const Tensa::Vector3d t(u * cells.c - v * cells.s + m_insertPoint.x,
                                    u * cells.s + v * cells.c + m_insertPoint.y, scaled.z + m_insertPoint.z);
            composite.translation = HasNormal() ? cells.normal * t : t;
            if (m_pOwner->Redraw(box, &composite, dropCaches)) return true;
        }
    }
    return false;
}

void BlockRef::Transform3D(const Tensa::AffineTransformation3d& transform, int kind)
{
    const Tensa::Matrix3d& a = transform.matrix;
    const Tensa::Matrix3d m = NormalMatrix();
    // What depends on the old normal is brought into world coordinates here, before m_normal
    // changes below and NormalMatrix gives another frame.
    const Tensa::Vector3d origin = a * (m * m_insertPoint) + transform.translation;
    const Tensa::Vector3d xAxis = a * m.GetColumn(0);
    const Tensa::Vector3d yAxis = a * m.GetColumn(1);
    const Tensa::Vector3d zAxis = a * m.GetColumn(2);
    const Tensa::Vector3d direction = a * (m * Tensa::Vector3d(std::cos(m_dRotation), std::sin(m_dRotation), 0.0));

    if (kind & (TransformRotates | TransformScales)) {
        // Normals go with the inverse transpose; a singular matrix is used as it is.
        Tensa::Matrix3d inverse = a;
        inverse.Invert();
        const Tensa::Vector3d old = m_normal;
        m_normal = inverse.TransposeTimes(m_normal);
        m_normal.Normalize();
        if (m_normal != old) BoundsChanged();
    }
    const Tensa::Matrix3d frame = NormalMatrix();
    // The frame is orthonormal, so its transpose takes world coordinates back to object
    // coordinates, now those of the new normal.
    const Tensa::Vector3d o = frame.TransposeTimes(origin);
    const Tensa::Vector3d x = frame.TransposeTimes(xAxis);
    const Tensa::Vector3d y = frame.TransposeTimes(yAxis);
    const Tensa::Vector3d z = frame.TransposeTimes(zAxis);
    const Tensa::Vector3d dir = frame.TransposeTimes(direction);

    // The length of a transformed unit axis is the stretch along it: doubling everything turns a
    // scale of 1.5 into 3.
    double sx = x.Length() * m_dScaleX;
    const double sy = y.Length() * m_dScaleY;
    const double sz = z.Length() * m_dScaleZ;
    double angle;
    if (kind & TransformReflects) {
        // A reflection is kept as a negated x scale, and the half turn makes up for it. Mirroring
        // x at a rotation of 30 degrees puts dir at 150, so the angle becomes 330; with x negated
        // the block's x axis still points to 150.
        angle = std::atan2(dir.y, dir.x) + kPi;
        sx = -sx;
    } else {
        angle = std::atan2(x.y, x.x) + m_dRotation;
    }
    SetScaleX(sx);
    SetScaleY(sy);
    SetScaleZ(sz);
    SetRotation(Tensa::AdjustAngle(angle));
    SetInsertPoint(o);
}

void BlockRef::Explode(Block* target, uint16_t group) const
{
    if (!m_block || !target || m_nColumns < 1 || m_nRows < 1) return;
    const Tensa::Vector3d& b = m_block->GetOrigin();
    const bool scaled = m_dScaleX != 1.0 || m_dScaleY != 1.0 || m_dScaleZ != 1.0;
    for (int32_t i = 0; i < m_nColumns; ++i) {
        for (int32_t j = 0; j < m_nRows; ++j) {
            const util::CopyOp copyOp;
            const Tensa::Vector2d offset(i * m_dColumnSpacing, j * m_dRowSpacing);
            for (const auto& entity : m_block->GetEntities()) {
                const util::ref_ptr<Entity> copy(copyOp.Copy(entity.get()));
                if (!copy) continue;
                // Once exploded, the copy has no reference to inherit from, so ByBlock colour and
                // linetype and layer "0" are replaced by the reference's own.
                if (copy->GetColor() == ColorByBlock) copy->SetColor(m_crColor);
                if (copy->GetLinetype() &&
                    CompareNameNoCase(copy->GetLinetype()->GetName(), Linetype::GetByBlockName()) == 0)
                    copy->SetLinetype(m_pLinetype);
                if (copy->GetLayer() && CompareNameNoCase(copy->GetLayer()->GetName(), Layer::GetDefaultName()) == 0)
                    copy->SetLayer(m_pLayer);
                if (auto* object = dynamic_cast<CDxfObject*>(copy.get())) object->SetGroupNr(group);
                // A copy met again through the copy operation is placed already.
                if (copy->GetParent()) continue;
                // From here the order of steps must match the cell mapping: origin to zero, scale,
                // array offset, rotation, insertion point, normal. With origin x 3, scale 2,
                // column spacing 10, no rotation and insertion x 100, x = 4 in column 1 goes to 1,
                // 2, 12 and 112.
                if (b != Tensa::Vector3d::ZERO) copy->Translate(-Tensa::Vector3f(b));
                if (scaled)
                    copy->Scale3D_(static_cast<float>(m_dScaleX), static_cast<float>(m_dScaleY),
                                   static_cast<float>(m_dScaleZ), Tensa::Vector3f::ZERO);
                if (offset != Tensa::Vector2d::ZERO)
                    copy->Translate(Tensa::Vector3f(static_cast<float>(offset.x), static_cast<float>(offset.y), 0.0f));
                if (m_dRotation != 0.0) copy->Rotate_(m_dRotation, Tensa::Vector2f::ZERO);
                copy->Translate(Tensa::Vector3f(m_insertPoint));
                if (m_normal != Tensa::Vector3d::UNIT_Z) {
                    Tensa::Matrix3d frame;
                    frame.ArbAxis(m_normal);
                    copy->Transform3D(Tensa::AffineTransformation3d(frame, Tensa::Vector3d::ZERO), TransformRotates);
                }
                target->AddEntity(copy.get());
            }
        }
    }
}

} // namespace Zeichna
