// Drawing, picking, selecting by the view, and moving the cloud.
#include "zeichna/survey/PointCloud.h"

#include "zeichna/document/TravContext.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>

namespace Zeichna {

namespace {

constexpr size_t kStride = sizeof(PointCloud::Point);

// The clip code of a node's box; false when the box lies wholly outside.
// A box found wholly inside spares its subtree every further test.
bool Visible(DrawContext& dc, const PointCloud::Node& node, bool& inside)
{
    if (inside) return true;
    const uint32_t code = dc.ClipBoundingBox(node.box);
    if (code & DrawContext::ClipAllOutside) return false;
    // Only the low six bits count here. With one of them set the box stays undecided, and its
    // children or its points are tested again.
    inside = (code & 0x3F) == 0;
    return true;
}

template <class Leaf, class Node, class F>
void Descend(DrawContext& dc, Node* node, bool inside, F&& f)
{
    // Null is accepted for an empty cloud as well as for a missing child. The flag is a copy per
    // call, so a box found inside spares its own children but says nothing about its siblings.
    if (!node || !Visible(dc, *node, inside)) return;
    if (node->IsLeaf()) {
        f(*static_cast<Leaf*>(node), inside);
        return;
    }
    for (Node* c : node->child) Descend<Leaf>(dc, c, inside, f);
}

// Each point of the leaf inside the clip region, in array order. A leaf
// whose box lies wholly inside needs no test; otherwise each point is tested
// alone, so that a long leaf costs no more than its points.
template <class Leaf, class F>
void ForEachVisible(DrawContext& dc, Leaf& leaf, bool inside, F&& f)
{
    for (uint32_t i = 0; i < leaf.count; ++i)
        if (inside || dc.ClipPoints(1, &leaf.points[i].first, kStride) >= 0) f(i);
}

} // namespace

void PointCloud::Draw2D(DrawContext& dc, const TravContext& ctx, const TravState&)
{
    PreDraw(dc, ctx.m_crColor, ctx.m_crColor, 0);
    if (GetRasterOp(dc) != kRopCopyPen) {
        // Feedback while dragging: the outline only.
        const Tensa::AxisAlignedBox3f& box = GetBounds();
        const Tensa::Vector2f r[4] = {{box.minimum.x, box.minimum.y},
                                      {box.maximum.x, box.minimum.y},
                                      {box.maximum.x, box.maximum.y},
                                      {box.minimum.x, box.maximum.y}};
        dc.DrawPolyline(4, r, box.minimum.z, true);
        dc.DrawLine(box.minimum, box.maximum);
        return;
    }
    if (!m_pRoot) return;
    const uint32_t selection = ctx.m_crHighlight;
    const bool showSelection = IsSelected() && dc.HasOrthoProjection();
    dc.SetPointSize(std::max(m_fPointSize, 1.0f), false);
    Descend<LeafNode>(dc, m_pRoot, false, [&](LeafNode& leaf, bool) {
        // A leaf keeps its selected points at the end of its array. With 10 points and 3 selected,
        // points 0 to 6 go out in their own colours and 7 to 9 in the highlight colour, whose
        // stride of 0 stays on the one value.
        const uint32_t plain = showSelection ? leaf.count - leaf.selected : leaf.count;
        if (plain) dc.DrawPoints(plain, &leaf.points[0].first, kStride, &leaf.points[0].second, kStride);
        if (plain < leaf.count) dc.DrawPoints(leaf.count - plain, &leaf.points[plain].first, kStride, &selection, 0);
    });
}

bool PointCloud::Pick(DrawContext& dc, const TravContext& ctx, const TravState&) const
{
    bool hit = false;
    Descend<const LeafNode>(dc, static_cast<const Node*>(m_pRoot), false, [&](const LeafNode& leaf, bool inside) {
        // One call tests the leaf's whole array, since any point inside is enough. After a hit the
        // descent still visits the remaining boxes but tests no more points.
        if (!hit && leaf.count && (inside || dc.ClipPoints(leaf.count, &leaf.points[0].first, kStride) >= 0))
            hit = true;
    });
    if (hit && ctx.m_pPicks) AddPickInfo(*ctx.m_pPicks, 0.0f);
    return hit;
}

// Takes the point nearest in x and y among those inside the clip region; height plays no part, and
// the first of two equal distances wins. The choice is applied only after the descent. True means
// a point was found, whatever SelectInLeaf answers.
bool PointCloud::SelectPointAt(DrawContext& dc, const Tensa::Vector2f& at, int mode)
{
    LeafNode* bestLeaf = nullptr;
    uint32_t bestIndex = 0;
    double best = 1e30;
    Descend<LeafNode>(dc, m_pRoot, false, [&](LeafNode& leaf, bool inside) {
        ForEachVisible(dc, leaf, inside, [&](uint32_t i) {
            const double dx = double(leaf.points[i].first.x) - at.x, dy = double(leaf.points[i].first.y) - at.y;
            const double d = dx * dx + dy * dy;
            if (d < best) {
                best = d;
                bestLeaf = &leaf;
                bestIndex = i;
            }
        });
    });
    if (!bestLeaf) return false;
    SelectInLeaf(*bestLeaf, bestIndex, mode);
    return true;
}

bool PointCloud::SelectPointInRect(DrawContext& dc, int mode)
{
    bool changed = false;
    Descend<LeafNode>(dc, m_pRoot, false, [&](LeafNode& leaf, bool inside) {
        // Marking comes first and selecting second, because keeping the selected points at the end
        // of the leaf means reordering it, after which an index from the clip test could name
        // another point.
        ForEachVisible(dc, leaf, inside, [&](uint32_t i) { leaf.points[i].second |= kMark; });
        for (uint32_t i = 0; i < leaf.count;) {
            if (leaf.points[i].second & kMark) {
                leaf.points[i].second &= ~kMark;
                // The index stays put here, since another point may now stand at it. The call is
                // the left operand so that it still runs once changed is true.
                changed = SelectInLeaf(leaf, i, mode) || changed;
            } else {
                ++i;
            }
        }
    });
    return changed;
}

void PointCloud::UpdateBounds() const
{
    m_bounds = m_pRoot ? m_pRoot->box : Tensa::AxisAlignedBox3f(Tensa::Vector3f(0, 0, 0), Tensa::Vector3f(0, 0, 0));
    m_nFlags |= FlagBoundsValid;
}

Tensa::Vector3d PointCloud::GetBasePoint() const
{
    return Tensa::Vector3d(GetBounds().minimum);
}

size_t PointCloud::GetGrips(util::PodVector<Grip>& grips)
{
    Tensa::Vector3f corners[8];
    GetBounds().GetCorners(corners);
    for (int i = 0; i < 8; ++i) {
        Grip grip;
        grip.position = corners[i];
        grip.entity = this;
        grip.index = i;
        grips.PushBack(grip);
    }
    return 8;
}

// The grip number is ignored, so dragging any of the eight corners moves the whole cloud by the
// same offset.
void PointCloud::MoveGrip(int, const Tensa::Vector3f& current, const Tensa::Vector3f& moved, const fRect&, uint16_t)
{
    Translate(moved - current);
}

void PointCloud::Translate(const Tensa::Vector3f& offset)
{
    // Node centres only steer later insertions and stay.
    std::vector<Node*> stack;
    if (m_pRoot) stack.push_back(m_pRoot);
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        // A shifted box fits its shifted points, so nothing is rebuilt. An empty box has no extent
        // to move and is left alone.
        if (!n->box.IsEmpty()) n->box = Tensa::AxisAlignedBox3f(n->box.minimum + offset, n->box.maximum + offset);
        if (n->IsLeaf()) {
            auto* leaf = static_cast<LeafNode*>(n);
            for (uint32_t i = 0; i < leaf->count; ++i) leaf->points[i].first = leaf->points[i].first + offset;
            continue;
        }
        for (Node* c : n->child)
            if (c) stack.push_back(c);
    }
    BoundsChanged();
    // Comes last, so that the cached bounds are the moved root box and are flagged valid on
    // return.
    UpdateBounds();
}

// A turned box is no longer aligned to the axes, so unlike in Translate the points are moved first
// and the boxes are then rebuilt. The arithmetic runs in double and is rounded to float on
// storing.
void PointCloud::Transform3D(const Tensa::AffineTransformation3d& transform, int)
{
    VisitLeavesMutable(m_pRoot, [&](LeafNode& leaf) {
        for (uint32_t i = 0; i < leaf.count; ++i)
            leaf.points[i].first = Tensa::Vector3f(transform.Transform(Tensa::Vector3d(leaf.points[i].first)));
    });
    RebuildBoxes(m_pRoot);
    BoundsChanged();
}

} // namespace Zeichna
