/*
 * Stores coloured points in an octree: a leaf holds up to kLeafSize points, and an inner node
 * divides its points among eight children around a centre. AddPoint checks a point and Insert
 * carries it down, splitting a full leaf on the way; DeleteSelectedPoints empties branches and
 * folds small ones back into leaves. In a leaf the selected points stand together at the end of
 * the array, and inserting, selecting, deleting and exporting all depend on that order. Nodes and
 * leaves are taken from pools and given back there. An archive stores only the points and their
 * size, so loading builds the tree anew.
 */
#include "zeichna/survey/PointCloud.h"

#include "platform/fw/Archive.h"
#include "platform/tensa/ArchiveTensa.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/survey/Triangulator.h"

#include <algorithm>
#include <bit>
#include <clocale>
#include <cmath>
#include <cstring>
#include <locale.h>

namespace Zeichna {

FW_IMPLEMENT_SERIAL(PointCloud, CDxfObject, fw::VERSIONABLE_SCHEMA | 0)

namespace {

// The values 1, 2 and 4 mark a point below the centre in x, y and z: an offset of (-1, 2, -3)
// gives 1 + 4 = 5. A coordinate equal to the centre's counts as above. Insert and Split must share
// this rule, or points would land in the wrong child.
int Octant(const Tensa::Vector3f& p, const Tensa::Vector3f& c)
{
    return (std::signbit(p.x - c.x) ? 1 : 0) + (std::signbit(p.y - c.y) ? 2 : 0) + (std::signbit(p.z - c.z) ? 4 : 0);
}

Tensa::Vector3f Middle(const Tensa::AxisAlignedBox3f& box)
{
    return Tensa::Vector3f((box.minimum.x + box.maximum.x) * 0.5f, (box.minimum.y + box.maximum.y) * 0.5f,
                           (box.minimum.z + box.maximum.z) * 0.5f);
}

// Clouds are the text import's kind of entity.
class CloudKind final : public PointCloudKind {
public:
    Entity* NewCloud(float pointSize) const override
    {
        auto* cloud = new PointCloud;
        cloud->SetPointSize(pointSize);
        return cloud;
    }
    void AddPoint(Entity* cloud, const Tensa::Vector3f& point, uint32_t colour) const override
    {
        static_cast<PointCloud*>(cloud)->AddPoint(point, colour);
    }
    size_t GetNumPoints(const Entity* cloud) const override
    {
        return static_cast<size_t>(static_cast<const PointCloud*>(cloud)->GetNumPoints());
    }
    // Exact class match; null is no cloud. AddPoint and GetNumPoints cast without a check, so they
    // may be given only entities that pass here.
    bool IsCloud(const Entity* entity) const override
    {
        return entity && entity->GetRuntimeClass() == PointCloud::GetThisClass();
    }
};

const CloudKind s_kind;
// Registers the kind during static initialisation, without a call from elsewhere. It stands after
// s_kind, whose address it hands over.
[[maybe_unused]] const bool s_registered = [] {
    PointCloud::RegisterKind();
    return true;
}();

} // namespace

void PointCloud::RegisterKind()
{
    SetPointCloudKind(&s_kind);
}

// An empty pool allocates a whole block, which m_blocks owns, so single items are never deleted.
// The addresses are pushed backwards to be handed out from the start of the block. An item may
// still hold the contents of its last use, and the taker must reset it.
template <class T>
T* PointCloud::Pool<T>::Take()
{
    if (m_free.empty()) {
        m_blocks.emplace_back(new T[m_blockSize]);
        T* block = m_blocks.back().get();
        for (size_t i = m_blockSize; i-- > 0;) m_free.push_back(block + i);
    }
    T* item = m_free.back();
    m_free.pop_back();
    return item;
}

PointCloud::PointCloud() = default;

PointCloud::PointCloud(size_t count, const Point* points, float pointSize) : m_fPointSize(pointSize)
{
    for (size_t i = 0; i < count; ++i) AddPoint(points[i]);
}

PointCloud::PointCloud(const PointCloud& other) : CDxfObject(other), m_fPointSize(other.m_fPointSize)
{
    if (!other.AreBoundsValid()) other.UpdateBounds();
    m_pRoot = CopyTree(other.m_pRoot);
    m_bounds = other.m_bounds;
}

PointCloud::~PointCloud() = default;

PointCloud::LeafNode* PointCloud::NewLeaf()
{
    LeafNode* leaf = m_leaves.Take();
    leaf->count = 0;
    leaf->selected = 0;
    std::fill(std::begin(leaf->child), std::end(leaf->child), nullptr);
    leaf->centre = Tensa::Vector3f();
    leaf->box = Tensa::AxisAlignedBox3f(); // empty
    return leaf;
}

// The selection is not copied: NewLeaf sets selected to 0 and the leaf branch leaves it there.
// Points keep their order, and only the count in use is copied.
PointCloud::Node* PointCloud::CopyTree(const Node* node)
{
    if (!node) return nullptr;
    if (node->IsLeaf()) {
        const auto* from = static_cast<const LeafNode*>(node);
        LeafNode* leaf = NewLeaf();
        leaf->count = from->count;
        leaf->centre = from->centre;
        leaf->box = from->box;
        std::memcpy(static_cast<void*>(leaf->points), from->points, from->count * sizeof(Point));
        return leaf;
    }
    Node* copy = m_nodes.Take();
    *copy = *node;
    for (int i = 0; i < 8; ++i) copy->child[i] = CopyTree(node->child[i]);
    return copy;
}

bool PointCloud::AddPoint(const Tensa::Vector3f& position, uint32_t colour)
{
    Point p;
    p.first = position;
    p.second = colour;
    return AddPoint(p);
}

bool PointCloud::AddPoint(const Point& point)
{
    // A point without a place would spoil every box and centre above it,
    // and a stored mark would put it inside every selection window.
    if (!std::isfinite(point.first.x) || !std::isfinite(point.first.y) || !std::isfinite(point.first.z)) return false;
    Point p = point;
    p.second &= ~kMark;
    if (!Insert(m_pRoot, p)) return false;
    BoundsChanged();
    return true;
}

// The slot is a reference to the parent's pointer, so a new leaf or a split takes effect in the
// tree at once. After a split the child meant for the new point has room or does not exist yet, so
// one insertion splits at most once.
bool PointCloud::Insert(Node*& slot, const Point& point)
{
    if (!slot) slot = NewLeaf();
    if (slot->IsLeaf() && slot->count < kLeafSize) {
        auto* leaf = static_cast<LeafNode*>(slot);
        // Appended behind a selected block, the new point would take the
        // selection of the first selected one: it goes before the block.
        leaf->points[leaf->count] = point;
        // With 10 points of which the last 3 are selected, the new point at 10 changes places with
        // the one at 7; the selected block is then 8 to 10 and the new point stays unselected.
        if (leaf->selected) std::swap(leaf->points[leaf->count], leaf->points[leaf->count - leaf->selected]);
        ++leaf->count;
        leaf->box.Extend(point.first);
        return true;
    }
    if (slot->IsLeaf() && !Split(slot, point)) return false;
    Node* node = slot;
    if (!Insert(node->child[Octant(point.first, node->centre)], point)) return false;
    // Updated only after the point found its place below, so a refused point leaves counts and
    // boxes as they were.
    node->box.Extend(point.first);
    ++node->count;
    return true;
}

// On success the slot holds an inner node and the old leaf is back in its pool, but the new point
// is not yet inserted. When the result is false or an allocation throws, the slot still holds the
// untouched leaf.
bool PointCloud::Split(Node*& slot, const Point& point)
{
    auto* leaf = static_cast<LeafNode*>(slot);
    Node* node = nullptr;
    LeafNode* children[8] = {};
    auto giveBack = [&] {
        for (LeafNode*& c : children)
            if (c) m_leaves.Give(c), c = nullptr;
        if (node) m_nodes.Give(node), node = nullptr;
    };
    // Around the middle of the leaf's box; points that cannot be told apart
    // that way are tried once more around the middle of the box with the
    // new point, else the new point is not taken.
    Tensa::AxisAlignedBox3f withPoint = leaf->box;
    withPoint.Extend(point.first);
    const Tensa::Vector3f centres[2] = {Middle(leaf->box), Middle(withPoint)};
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            node = m_nodes.Take();
            for (LeafNode*& c : children) c = NewLeaf();
        } catch (...) {
            giveBack();
            throw;
        }
        node->count = leaf->count;
        node->box = leaf->box;
        node->centre = centres[attempt];
        int full = -1;
        for (uint32_t i = 0; i < leaf->count; ++i) {
            LeafNode* c = children[Octant(leaf->points[i].first, node->centre)];
            c->points[c->count++] = leaf->points[i];
            c->box.Extend(leaf->points[i].first);
        }
        for (int o = 0; o < 8; ++o)
            if (children[o]->count == leaf->count) full = o;
        // The split helps if no child got all the points, or if the new point goes to another
        // child than they did. With every stored point at (0, 0, 0) and a new one at (2, 0, 0),
        // the first centre fails; the second is (1, 0, 0), which puts the stored points in octant
        // 1 and the new one in 0. A new point at (0, 0, 0) would be refused.
        const bool separated = full < 0 || (attempt == 1 && Octant(point.first, node->centre) != full);
        if (!separated) {
            giveBack();
            continue;
        }
        for (int o = 0; o < 8; ++o) {
            if (children[o]->count == 0) {
                m_leaves.Give(children[o]);
                node->child[o] = nullptr;
            } else {
                node->child[o] = children[o];
            }
            children[o] = nullptr;
        }
        m_leaves.Give(leaf);
        slot = node;
        return true;
    }
    return false;
}

void PointCloud::SetPointSize(float size)
{
    if (size == m_fPointSize) return;
    m_fPointSize = size;
    PropertyChanged(kPropPointSize, 0);
}

uint32_t PointCloud::GetNumSelectedPoints() const
{
    uint32_t n = 0;
    VisitLeaves(m_pRoot, [&](const LeafNode& leaf) { n += leaf.selected; });
    return n;
}

// Mode 0 selects, 1 deselects and 2 toggles. With 5 points and 2 selected, selecting index 1 makes
// the block start at 2 and swaps points 1 and 2. Deselecting swaps with the block's first point
// before the block shrinks. Index i may hold a different point afterwards, which a loop over the
// leaf has to allow for.
bool PointCloud::SelectInLeaf(LeafNode& leaf, uint32_t i, int mode)
{
    const bool selected = i >= leaf.count - leaf.selected;
    if (mode == 2) mode = selected ? 1 : 0;
    if (mode == 0 && !selected) {
        ++leaf.selected;
        std::swap(leaf.points[i], leaf.points[leaf.count - leaf.selected]);
        return true;
    }
    if (mode == 1 && selected) {
        std::swap(leaf.points[i], leaf.points[leaf.count - leaf.selected]);
        --leaf.selected;
        return true;
    }
    return false;
}

bool PointCloud::SelectAllInLeaf(LeafNode& leaf, int mode)
{
    switch (mode) {
    case 0: {
        const bool changed = leaf.selected != leaf.count;
        leaf.selected = leaf.count;
        return changed;
    }
    case 1: {
        const bool changed = leaf.selected != 0;
        leaf.selected = 0;
        return changed;
    }
    case 2: {
        // Inverts by exchanging as few points as possible. With 5 points and the last 2 selected,
        // k is 2: 0 and 1 trade places with 3 and 4, selected becomes 3, and the block 2 to 4
        // holds exactly the points that were unselected.
        const uint32_t k = std::min(leaf.count - leaf.selected, leaf.selected);
        for (uint32_t j = 0; j < k; ++j) std::swap(leaf.points[j], leaf.points[leaf.count - k + j]);
        leaf.selected = leaf.count - leaf.selected;
        return true;
    }
    default: return false;
    }
}

bool PointCloud::SelectAll(int mode)
{
    bool changed = false;
    // The call stands left of the ||, so that it runs for every leaf even once something has
    // changed.
    VisitLeavesMutable(m_pRoot, [&](LeafNode& leaf) { changed = SelectAllInLeaf(leaf, mode) || changed; });
    return changed;
}

bool PointCloud::DeleteSelectedPoints()
{
    if (GetNumSelectedPoints() == 0) return false;
    Tensa::AxisAlignedBox3f box;
    DeleteIn(m_pRoot, box);
    BoundsChanged();
    return true;
}

// Returns the change in the number of points, zero or negative, which the parent adds to its
// count. Boxes are rebuilt from below: a node empties its own box, and each child that remains
// merges its box into it. A slot whose points are all gone becomes null.
int64_t PointCloud::DeleteIn(Node*& slot, Tensa::AxisAlignedBox3f& parentBox)
{
    Node* node = slot;
    if (!node) return 0;
    int64_t change = 0;
    if (node->IsLeaf()) {
        auto* leaf = static_cast<LeafNode*>(node);
        if (leaf->selected > 0) {
            change = -int64_t(leaf->selected);
            // The selected points are the last ones, so lowering the count removes them without
            // moving the others.
            leaf->count -= leaf->selected;
            leaf->selected = 0;
            if (leaf->count == 0) {
                m_leaves.Give(leaf);
                slot = nullptr;
                return change;
            }
            leaf->box = Tensa::AxisAlignedBox3f();
            for (uint32_t i = 0; i < leaf->count; ++i) leaf->box.Extend(leaf->points[i].first);
        }
    } else {
        node->box = Tensa::AxisAlignedBox3f();
        for (Node*& c : node->child) change += DeleteIn(c, node->box);
        node->count = uint32_t(int64_t(node->count) + change);
        if (node->count == 0) {
            // Every child went back to its pool already.
            m_nodes.Give(node);
            slot = nullptr;
        } else if (node->count <= kLeafSize) {
            slot = Collapse(node);
        }
    }
    if (slot) parentBox.Merge(slot->box);
    return change;
}

// The node must hold no more than kLeafSize points, or they would not fit the leaf. DeleteIn has
// removed the selected points by then, so the new leaf rightly starts without a selection. The
// node and everything below it go back to the pools.
PointCloud::LeafNode* PointCloud::Collapse(Node* node)
{
    LeafNode* leaf = NewLeaf();
    leaf->centre = node->centre;
    // The children are still counted as an inner node's: walk them by hand.
    std::vector<Node*> stack(std::rbegin(node->child), std::rend(node->child));
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (!n) continue;
        if (n->IsLeaf()) {
            auto* from = static_cast<LeafNode*>(n);
            for (uint32_t i = 0; i < from->count; ++i) {
                leaf->points[leaf->count++] = from->points[i];
                leaf->box.Extend(from->points[i].first);
            }
            m_leaves.Give(from);
        } else {
            for (int i = 7; i >= 0; --i) stack.push_back(n->child[i]);
            m_nodes.Give(n);
        }
    }
    m_nodes.Give(node);
    return leaf;
}

void PointCloud::RebuildBoxes(Node* node)
{
    if (!node) return;
    node->box = Tensa::AxisAlignedBox3f();
    if (node->IsLeaf()) {
        const auto* leaf = static_cast<LeafNode*>(node);
        for (uint32_t i = 0; i < leaf->count; ++i) node->box.Extend(leaf->points[i].first);
        return;
    }
    for (Node* c : node->child)
        if (c) {
            RebuildBoxes(c);
            node->box.Merge(c->box);
        }
}

// False means cancelled and nothing else: with fewer than 3 or more than kMaxSelection points it
// adds none and still returns true. Cancelling is checked after each leaf with selected points,
// and points already added stay in the triangulator.
bool PointCloud::GetSelectedPoints(Triangulator& triangulator, const std::function<bool()>& cancel) const
{
    const uint32_t n = GetNumSelectedPoints();
    if (n < 3 || n > kMaxSelection) return true;
    bool stopped = false;
    VisitLeaves(m_pRoot, [&](const LeafNode& leaf) {
        if (stopped || leaf.selected == 0) return;
        for (uint32_t i = leaf.count - leaf.selected; i < leaf.count; ++i)
            triangulator.AddRawPoint(leaf.points[i].first);
        stopped = cancel && cancel();
    });
    return !stopped;
}

bool PointCloud::SaveSelectedPoints(FILE* file, const std::function<bool()>& cancel) const
{
    const uint32_t n = GetNumSelectedPoints();
    if (!file || n < 3 || n > kMaxSelection) return true;
    // Numbers in files are written in the C locale, whatever the user's.
    const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t old = c ? uselocale(c) : static_cast<locale_t>(nullptr);
    bool stopped = false;
    char line[128];
    VisitLeaves(m_pRoot, [&](const LeafNode& leaf) {
        if (stopped || leaf.selected == 0) return;
        for (uint32_t i = leaf.count - leaf.selected; i < leaf.count; ++i) {
            const Point& p = leaf.points[i];
            // The colour is written as three numbers from the low byte up, so 0xFF8000 becomes 0
            // 128 255. %G keeps six significant digits of a coordinate.
            const int len = std::snprintf(line, sizeof line, "%G %G %G %d %d %d\n", double(p.first.x),
                                          double(p.first.y), double(p.first.z), int(p.second & 0xFF),
                                          int((p.second >> 8) & 0xFF), int((p.second >> 16) & 0xFF));
            if (len > 0) std::fwrite(line, 1, size_t(std::min<int>(len, int(sizeof line) - 1)), file);
        }
        stopped = cancel && cancel();
    });
    if (c) {
        // The thread goes back to its former locale first, since a locale still in use must not be
        // freed.
        uselocale(old);
        freelocale(c);
    }
    return !stopped;
}

// Data is a run of tags, each followed by its value, and 0 ends it. A point size of 1 is left out,
// so the reading cloud must start with that size. Tags carry no length, so an unknown one cannot
// be skipped and fails the read.
void PointCloud::Serialize(fw::CArchive& ar)
{
    CDxfObject::Serialize(ar);
    if (ar.IsStoring()) {
        if (m_pRoot && m_pRoot->count) {
            ar << uint8_t(1) << uint32_t(m_pRoot->count);
            ForEachPoint([&](const Point& p, bool) {
                fw::operator<<(ar, static_cast<const Tensa::Vector3f&>(p.first));
                ar << p.second;
            });
        }
        if (m_fPointSize != 1.0f) ar << uint8_t(2) << m_fPointSize;
        ar << uint8_t(0);
        return;
    }
    ar.GetObjectSchema();
    for (;;) {
        uint8_t tag = 0;
        ar >> tag;
        switch (tag) {
        case 0: BoundsChanged(); return;
        case 1: {
            uint32_t n = 0;
            ar >> n;
            // Every point takes 16 bytes: a count beyond the bytes left is
            // refused before any point is read.
            if (!ar.CanRead(uint64_t(n) * 16)) ar.Fail(fw::ArchiveException::endOfFile);
            // Read in blocks: three little-endian floats and the colour word a point.
            constexpr uint32_t kBlock = 4096;
            std::vector<unsigned char> block(size_t(kBlock) * 16);
            for (uint32_t done = 0; done < n;) {
                const uint32_t count = std::min(kBlock, n - done);
                if (ar.Read(block.data(), count * 16) != count * 16) ar.Fail(fw::ArchiveException::endOfFile);
                for (uint32_t i = 0; i < count; ++i) {
                    const unsigned char* at = block.data() + size_t(i) * 16;
                    uint32_t w[4];
                    // Shifting the bytes together gives the same word on any byte order: 00 00 80
                    // 3F becomes 0x3F800000, which is 1.0.
                    for (int k = 0; k < 4; ++k)
                        w[k] = uint32_t(at[4 * k]) | uint32_t(at[4 * k + 1]) << 8 | uint32_t(at[4 * k + 2]) << 16 |
                               uint32_t(at[4 * k + 3]) << 24;
                    Point p;
                    p.first = Tensa::Vector3f(std::bit_cast<float>(w[0]), std::bit_cast<float>(w[1]),
                                              std::bit_cast<float>(w[2]));
                    p.second = w[3];
                    // The result is ignored: a stored point that AddPoint refuses is dropped and
                    // loading goes on, so the cloud can end up with fewer than n points.
                    AddPoint(p);
                }
                done += count;
            }
            break;
        }
        case 2: ar >> m_fPointSize; break;
        default: ar.Fail(fw::ArchiveException::genericException);
        }
    }
}

} // namespace Zeichna
