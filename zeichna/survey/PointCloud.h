#pragma once
// A scanned or surveyed point cloud: up to millions of coloured points in an
// octree whose leaves hold at most 5000 points, so that drawing, picking and
// window selection skip whole regions by their boxes. The selected points of
// a leaf are the last ones of its array; no point carries a flag.
#include "platform/tensa/AxisAlignedBox3.h"
#include "platform/tensa/Vector3.h"
#include "platform/util/Vector.h"
#include "zeichna/entities/DxfObject.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace Zeichna {

class Triangulator;

class PointCloud : public CDxfObject {
    FW_DECLARE_SERIAL(PointCloud)

public:
    // x, y, z and a colour word (red in the low byte); the top bit marks a
    // point during window selection and is clear otherwise.
    using Point = util::Pair<Tensa::Vector3fNoInit, uint32_t>;
    static_assert(sizeof(Point) == 16);

    static constexpr uint32_t kLeafSize = 5000;
    static constexpr uint32_t kMark = 0x80000000u;
    static constexpr int kPropPointSize = 3300;
    static constexpr uint32_t kLocalMenu = 242;
    // Selections that are written or triangulated: 3 to this many points.
    static constexpr uint32_t kMaxSelection = 4999999;

    struct Node {
        uint32_t count = 0; // points in the subtree; above kLeafSize an inner node
        Node* child[8] = {};
        Tensa::Vector3f centre;
        Tensa::AxisAlignedBox3f box;
        bool IsLeaf() const { return count <= kLeafSize; }
    };
    struct LeafNode : Node {
        uint32_t selected = 0;
        Point points[kLeafSize];
    };

    // Makes clouds the kind of the text import and of the copy rule (done
    // when the library loads).
    static void RegisterKind();

    PointCloud();
    PointCloud(size_t count, const Point* points, float pointSize);
    // The same points in the same tree; none selected.
    PointCloud(const PointCloud& other);
    PointCloud& operator=(const PointCloud&) = delete;
    ~PointCloud() override;

    util::RefBase* Clone(const util::CopyOp&) const override { return new PointCloud(*this); }

    // False when the point is not added: a coordinate that is not finite,
    // or a point that no split can separate from a full leaf of equal ones.
    bool AddPoint(const Point& point);
    bool AddPoint(const Tensa::Vector3f& position, uint32_t colour);

    int GetNumPoints() const { return m_pRoot ? static_cast<int>(m_pRoot->count) : 0; }
    float GetPointSize() const { return m_fPointSize; }
    void SetPointSize(float size);
    uint32_t GetNumSelectedPoints() const;

    // 0 selects, 1 deselects, 2 inverts every point; true when a leaf changed.
    bool SelectAll(int mode);
    bool SelectNone() { return SelectAll(1); }
    bool SelectInvert() { return SelectAll(2); }
    // The context is selecting (BeginSelect): the nearest visible point to
    // the world point gets the mode; true when one was found.
    bool SelectPointAt(DrawContext& dc, const Tensa::Vector2f& at, int mode);
    // Every visible point gets the mode; true when any point changed.
    bool SelectPointInRect(DrawContext& dc, int mode);
    // False when none was selected.
    bool DeleteSelectedPoints();

    // With 3 to kMaxSelection selected points, hands them to the
    // triangulator's raw points, or writes them as lines of "x y z r g b".
    // The cancel test is asked between leaves; false when it stopped.
    bool GetSelectedPoints(Triangulator& triangulator, const std::function<bool()>& cancel = {}) const;
    bool SaveSelectedPoints(FILE* file, const std::function<bool()>& cancel = {}) const;

    // Each point of the tree, leaf by leaf, children in slot order.
    template <class F>
    void ForEachPoint(F&& f) const
    {
        VisitLeaves(m_pRoot, [&](const LeafNode& leaf) {
            for (uint32_t i = 0; i < leaf.count; ++i) f(leaf.points[i], i >= leaf.count - leaf.selected);
        });
    }
    const Node* GetRoot() const { return m_pRoot; }

    void Serialize(fw::CArchive& ar) override;
    void Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state) override;
    bool Pick(DrawContext& dc, const TravContext& ctx, const TravState& state) const override;
    size_t GetGrips(util::PodVector<Grip>& grips) override;
    void MoveGrip(int index, const Tensa::Vector3f& current, const Tensa::Vector3f& moved, const fRect& viewRect,
                  uint16_t modifyMode) override;
    void GetSnaps(SnapMode, util::PodVector<Tensa::Vector3f>&) const override {}
    Tensa::Vector3d GetBasePoint() const override;
    void Translate(const Tensa::Vector3f& offset) override;
    void Transform3D(const Tensa::AffineTransformation3d& transform, int kind) override;
    void UpdateBounds() const override;
    uint32_t GetLocalMenuID() const override { return kLocalMenu; }

    // The selection tool of the plan view (commands 70-75 and 82).
    class PointAction;

private:
    template <class T>
    class Pool {
    public:
        explicit Pool(size_t blockSize) : m_blockSize(blockSize) {}
        T* Take();
        void Give(T* item) { m_free.push_back(item); }

    private:
        size_t m_blockSize;
        std::vector<T*> m_free;
        std::vector<std::unique_ptr<T[]>> m_blocks;
    };

    template <class F>
    static void VisitLeaves(const Node* node, F&& f)
    {
        if (!node) return;
        if (node->IsLeaf()) {
            f(*static_cast<const LeafNode*>(node));
            return;
        }
        for (const Node* c : node->child) VisitLeaves(c, f);
    }
    template <class F>
    static void VisitLeavesMutable(Node* node, F&& f)
    {
        if (!node) return;
        if (node->IsLeaf()) {
            f(*static_cast<LeafNode*>(node));
            return;
        }
        for (Node* c : node->child) VisitLeavesMutable(c, f);
    }

    LeafNode* NewLeaf();
    bool Insert(Node*& slot, const Point& point);
    bool Split(Node*& slot, const Point& point);
    Node* CopyTree(const Node* node);
    // Deleting: returns the change of the subtree's count.
    int64_t DeleteIn(Node*& slot, Tensa::AxisAlignedBox3f& parentBox);
    LeafNode* Collapse(Node* node);
    void RebuildBoxes(Node* node);

    static bool SelectInLeaf(LeafNode& leaf, uint32_t i, int mode);
    static bool SelectAllInLeaf(LeafNode& leaf, int mode);

    Pool<Node> m_nodes{10};
    Pool<LeafNode> m_leaves{4};
    Node* m_pRoot = nullptr;
    float m_fPointSize = 1.0f; // [pixels]
};

} // namespace Zeichna
