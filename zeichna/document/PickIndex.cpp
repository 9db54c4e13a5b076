#include "zeichna/document/PickIndex.h"

#include "zeichna/entities/DxfText.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace Zeichna {

namespace {

constexpr size_t kFanOut = 8;
constexpr uint32_t kNoSlot = UINT32_MAX;
// Room for twenty entities put in one after another at the same place.
constexpr uint64_t kOrderStep = uint64_t{1} << 20;

// A centre's bits as an unsigned number in the order of the numbers, for
// the finite centres of the boxes in the tree.
uint32_t OrderedBits(float f)
{
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return (u & 0x80000000u) ? ~u : u | 0x80000000u;
}

} // namespace

// The test of a box against the device's clip rectangle: a box is left out
// only when it lies wholly beyond one edge, by more than the rounding of
// the window coordinates the clip tests work with.
class PickIndex::Query {
public:
    explicit Query(const DrawContext& dc) : m_dc(dc), m_m(dc.GetModelToWindowMatrix())
    {
        const fRect& c = dc.GetClip();
        m_lo[0] = std::min(c.left, c.right);
        m_hi[0] = std::max(c.left, c.right);
        m_lo[1] = std::min(c.top, c.bottom);
        m_hi[1] = std::max(c.top, c.bottom);
    }

    bool Reaches(const Box& b) const
    {
        double grow = 0.0;
        if (b.screenSize > 0.0f) {
            grow = static_cast<double>(ScreenHalfWidth(m_dc, b.screenSize)) * 1.001;
            if (!std::isfinite(grow)) return true;
        }
        const double c[3] = {0.5 * (double(b.lo[0]) + b.hi[0]), 0.5 * (double(b.lo[1]) + b.hi[1]),
                             0.5 * (double(b.lo[2]) + b.hi[2])};
        const double h[3] = {0.5 * (double(b.hi[0]) - b.lo[0]) + grow, 0.5 * (double(b.hi[1]) - b.lo[1]) + grow,
                             0.5 * (double(b.hi[2]) - b.lo[2])};
        for (int k = 0; k < 2; ++k) {
            const double a[3] = {m_m.m[0][k], m_m.m[1][k], m_m.m[2][k]};
            const double t = m_m.m[3][k];
            const double f = a[0] * c[0] + a[1] * c[1] + a[2] * c[2] + t;
            const double r = std::fabs(a[0]) * h[0] + std::fabs(a[1]) * h[1] + std::fabs(a[2]) * h[2];
            const double size =
                std::fabs(a[0] * c[0]) + std::fabs(a[1] * c[1]) + std::fabs(a[2] * c[2]) + std::fabs(t) + r;
            const double tolerance = 1e-5 * size + 1e-3;
            // Written so that a NaN keeps the box.
            if (f + r < m_lo[k] - tolerance || f - r > m_hi[k] + tolerance) return false;
        }
        return true;
    }

private:
    const DrawContext& m_dc;
    const D3DXMATRIX& m_m;
    double m_lo[2];
    double m_hi[2];
};

void PickIndex::Rebuild(const util::RefVector<Entity>& entities)
{
    m_bCollecting = false;
    m_items.clear();
    m_items.reserve(entities.Size());
    m_nLastOrder = 0;
    for (const auto& ref : entities) AddItem(*ref, m_nLastOrder += kOrderStep);
    Build();
    m_bValid = true;
}

void PickIndex::BeginCollecting(size_t entities)
{
    m_bValid = false;
    m_bCollecting = true;
    m_items.clear();
    m_items.reserve(entities);
    m_nLastOrder = 0;
}

void PickIndex::Collect(Entity& entity)
{
    if (!m_bCollecting) return;
    Refresh(m_items[AddItem(entity, m_nLastOrder += kOrderStep)]);
}

void PickIndex::FinishCollecting(const util::RefVector<Entity>& entities)
{
    if (!m_bCollecting) return;
    m_bCollecting = false;
    bool whole = m_items.size() == entities.Size();
    for (size_t i = 0; whole && i < m_items.size(); ++i) whole = m_items[i].entity == entities[i].get();
    if (!whole) {
        m_items.clear();
        return;
    }
    Build();
    m_bValid = true;
}

bool PickIndex::NeedsRebuild() const
{
    return !m_bValid || m_nChanges > 256 + m_nTreeItems / 64;
}

PickIndex::Item* PickIndex::ItemOf(const Entity* entity)
{
    if (!entity) return nullptr;
    const uint32_t slot = entity->m_nPickSlot;
    if (slot >= m_items.size() || m_items[slot].entity != entity) return nullptr;
    return &m_items[slot];
}

uint32_t PickIndex::AddItem(Entity& entity, uint64_t order)
{
    entity.m_nPickSlot = static_cast<uint32_t>(m_items.size());
    m_items.push_back(Item{{}, Stale, false, &entity, order});
    return entity.m_nPickSlot;
}

void PickIndex::Append(Entity& entity)
{
    m_bCollecting = false;
    if (!m_bValid) return;
    m_loose.push_back(AddItem(entity, m_nLastOrder += kOrderStep));
    ++m_nChanges;
}

bool PickIndex::Insert(Entity& entity, const Entity* previous, const Entity* next)
{
    m_bCollecting = false;
    if (!m_bValid) return true;
    if (!next) {
        Append(entity);
        return true;
    }
    const Item* before = ItemOf(previous);
    const Item* after = ItemOf(next);
    if ((previous && !before) || !after) return false;
    const uint64_t lo = before ? before->order : 0;
    const uint64_t hi = after->order;
    if (hi <= lo + 1) return false;
    m_loose.push_back(AddItem(entity, lo + (hi - lo) / 2));
    ++m_nChanges;
    return true;
}

void PickIndex::Remove(Entity& entity)
{
    m_bCollecting = false;
    Item* item = ItemOf(&entity);
    if (!m_bValid || !item) return;
    item->state = Removed;
    item->entity = nullptr;
    entity.m_nPickSlot = kNoSlot;
    ++m_nChanges;
}

bool PickIndex::Replace(Entity& old, Entity& entity)
{
    m_bCollecting = false;
    if (!m_bValid) return true;
    Item* item = ItemOf(&old);
    if (!item) return false;
    const uint32_t slot = old.m_nPickSlot;
    old.m_nPickSlot = kNoSlot;
    item->entity = &entity;
    entity.m_nPickSlot = slot;
    MakeLoose(slot);
    return true;
}

void PickIndex::Changed(Entity& entity)
{
    // Handed over already, an entity is looked at again when the index is built.
    if (m_bCollecting && ItemOf(&entity)) m_items[entity.m_nPickSlot].state = Stale;
    if (m_bValid && ItemOf(&entity)) MakeLoose(entity.m_nPickSlot);
}

void PickIndex::MakeLoose(uint32_t slot)
{
    Item& item = m_items[slot];
    if (item.state == InTree) {
        m_loose.push_back(slot);
        ++m_nChanges;
    }
    item.state = Stale;
}

bool PickIndex::CanSearch(const DrawContext& dc)
{
    if (!dc.HasOrthoProjection()) return false;
    const D3DXMATRIX& w = dc.GetWorldMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (w.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

void PickIndex::Refresh(Item& item)
{
    Entity& e = *item.entity;
    PickExtent extent;
    const bool known = e.GetPickExtent(extent);
    // Valid bounds make the entity's next change report itself; so does a
    // reach handed out in their place.
    Tensa::AxisAlignedBox3f reach;
    if (!CDxfText::BoundsReach(e, reach)) e.GetBounds();
    item.state = Loose;
    item.bounded = false;
    if (!known || !(extent.screenSize >= 0.0f) || std::isinf(extent.screenSize)) return;
    const Tensa::AxisAlignedBox3f& b = extent.box;
    const float lo[3] = {b.minimum.x, b.minimum.y, b.minimum.z};
    const float hi[3] = {b.maximum.x, b.maximum.y, b.maximum.z};
    for (int k = 0; k < 3; ++k) {
        // An empty, unbounded or undefined box gives nothing to search by.
        if (!(lo[k] <= hi[k]) || std::isinf(lo[k]) || std::isinf(hi[k])) return;
        // Room for single-precision rounding of the points Pick computes.
        const float pad = 1e-5f * (std::max(std::fabs(lo[k]), std::fabs(hi[k])) + (hi[k] - lo[k]));
        item.box.lo[k] = lo[k] - pad;
        item.box.hi[k] = hi[k] + pad;
        // A box near the float range overflows when padded; its centre would
        // be NaN in the tree's ordering, so it stays out of the tree as well.
        if (!std::isfinite(item.box.lo[k]) || !std::isfinite(item.box.hi[k])) return;
    }
    item.box.screenSize = extent.screenSize;
    item.bounded = true;
}

// Sorts by the key, keeping the order of equal keys, a byte at a time: a
// plan of a million entities is ordered in a few passes instead of a
// comparison sort's twenty. scratch holds n records.
template <uint32_t PickIndex::Keyed::*Key>
void PickIndex::RadixSort(Keyed* data, Keyed* scratch, size_t n)
{
    auto* from = data;
    auto* to = scratch;
    for (int shift = 0; shift < 32; shift += 8) {
        size_t count[256] = {};
        for (size_t i = 0; i < n; ++i) ++count[(from[i].*Key >> shift) & 0xFFu];
        // A byte all keys share leaves the order as it is.
        if (n == 0 || count[(from[0].*Key >> shift) & 0xFFu] == n) continue;
        size_t start = 0;
        for (size_t& c : count) start += std::exchange(c, start);
        for (size_t i = 0; i < n; ++i) to[count[(from[i].*Key >> shift) & 0xFFu]++] = from[i];
        std::swap(from, to);
    }
    if (from != data) std::copy(from, from + n, data);
}

template <class BoxOf>
void PickIndex::TileOrder(uint32_t* order, size_t n, BoxOf boxOf)
{
    // Sort-tile-recursive packing: by the centres' x into vertical slices of
    // whole runs, each slice by y, so that each run of kFanOut is a tile.
    const size_t runs = (n + kFanOut - 1) / kFanOut;
    const size_t slices = std::max<size_t>(static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(runs)))), 1);
    const size_t perSlice = std::max<size_t>((runs + slices - 1) / slices, 1) * kFanOut;
    // Both keys are taken in one pass over the boxes, in the order given.
    m_keyed.resize(n);
    m_scratch.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const Box& b = boxOf(order[i]);
        m_keyed[i] = {OrderedBits(0.5f * b.lo[0] + 0.5f * b.hi[0]), OrderedBits(0.5f * b.lo[1] + 0.5f * b.hi[1]),
                      order[i]};
    }
    RadixSort<&Keyed::x>(m_keyed.data(), m_scratch.data(), n);
    for (size_t first = 0; first < n; first += perSlice)
        RadixSort<&Keyed::y>(m_keyed.data() + first, m_scratch.data(), std::min(n - first, perSlice));
    for (size_t i = 0; i < n; ++i) order[i] = m_keyed[i].index;
}

void PickIndex::Build()
{
    m_order.clear();
    m_nodes.clear();
    m_loose.clear();
    m_nLeaves = 0;
    m_order.reserve(m_items.size());
    for (uint32_t slot = 0; slot < m_items.size(); ++slot) {
        Item& item = m_items[slot];
        // Entities handed over by a paint are looked at already.
        if (item.state == Stale) Refresh(item);
        if (item.bounded) {
            item.state = InTree;
            m_order.push_back(slot);
        } else {
            m_loose.push_back(slot);
        }
    }
    m_nTreeItems = m_order.size();
    m_nChanges = 0;
    if (m_order.empty()) return;

    // Sort-tile-recursive packing with the sorting done by counting: the
    // items go by their centres into vertical slices of the plan, some
    // kFanOut items a run and as many runs a slice as there are slices, and
    // by height within each slice; each run of kFanOut in a slice is a leaf.
    // Two counting passes over the items sort them, their boxes carried along.
    const size_t n = m_order.size();
    float lo[2] = {m_items[m_order[0]].box.lo[0], m_items[m_order[0]].box.lo[1]}, hi[2] = {lo[0], lo[1]};
    for (size_t i = 0; i < n; ++i) {
        const Box& b = m_items[m_order[i]].box;
        for (int k = 0; k < 2; ++k) {
            const float c = 0.5f * b.lo[k] + 0.5f * b.hi[k];
            lo[k] = std::min(lo[k], c);
            hi[k] = std::max(hi[k], c);
        }
    }
    const size_t runs = (n + kFanOut - 1) / kFanOut;
    const uint32_t slices = static_cast<uint32_t>(
        std::clamp<size_t>(static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(runs)))), 1, size_t{1} << 12));
    // Place along an axis in [0, steps).
    const auto step = [&](int k, float c, uint32_t steps) {
        const double span = static_cast<double>(hi[k]) - lo[k];
        if (!(span > 0)) return uint32_t{0};
        const double at = (static_cast<double>(c) - lo[k]) / span * steps;
        return static_cast<uint32_t>(std::clamp(at, 0.0, steps - 1.0));
    };
    constexpr int kDigit = 14;
    constexpr uint32_t kDigits = uint32_t{1} << kDigit;
    if (m_nTiled < n) {
        // Every place is written once: the room is not cleared first.
        const fw::HugeBlockDeleter<Tiled> give{n};
        m_tiled = {fw::HugeBlockAllocator<Tiled>().allocate(n), give};
        m_sorted = {fw::HugeBlockAllocator<Tiled>().allocate(n), give};
        m_nTiled = n;
    }
    m_counts.assign(2 * size_t{kDigits} + 2, 0);
    uint32_t* low = m_counts.data();
    uint32_t* high = low + kDigits + 1;
    for (size_t i = 0; i < n; ++i) {
        const Box& b = m_items[m_order[i]].box;
        const uint32_t key = step(0, 0.5f * b.lo[0] + 0.5f * b.hi[0], slices) << 16 |
                             step(1, 0.5f * b.lo[1] + 0.5f * b.hi[1], uint32_t{1} << 16);
        m_sorted[i] = {b, m_order[i], key};
        ++low[(key & (kDigits - 1)) + 1];
        ++high[(key >> kDigit) + 1];
    }
    for (uint32_t d = 1; d <= kDigits; ++d) {
        low[d] += low[d - 1];
        high[d] += high[d - 1];
    }
    for (size_t i = 0; i < n; ++i) m_tiled[low[m_sorted[i].key & (kDigits - 1)]++] = m_sorted[i];
    for (size_t i = 0; i < n; ++i) m_sorted[high[m_tiled[i].key >> kDigit]++] = m_tiled[i];
    for (size_t i = 0; i < n; ++i) m_order[i] = m_sorted[i].slot;

    const auto merge = [](Box& into, const Box& b) {
        for (int k = 0; k < 3; ++k) {
            into.lo[k] = std::min(into.lo[k], b.lo[k]);
            into.hi[k] = std::max(into.hi[k], b.hi[k]);
        }
        into.screenSize = std::max(into.screenSize, b.screenSize);
    };
    m_nodes.reserve(n / (kFanOut - 1) + slices + 2);
    for (size_t i = 0; i < n;) {
        // A leaf ends with its slice.
        const uint32_t slice = m_sorted[i].key >> 16;
        size_t count = 1;
        while (count < kFanOut && i + count < n && m_sorted[i + count].key >> 16 == slice) ++count;
        Node node{m_sorted[i].box, static_cast<uint32_t>(i), static_cast<uint32_t>(count)};
        for (size_t k = 1; k < count; ++k) merge(node.box, m_sorted[i + k].box);
        m_nodes.push_back(node);
        i += count;
    }
    m_nLeaves = m_nodes.size();
    // The levels above, some kFanOut times fewer each, are packed in tiles
    // of neighbours: few of them, they are sorted.
    std::vector<uint32_t> level;
    std::vector<Node> tiled;
    for (size_t begin = 0, end = m_nodes.size(); end - begin > 1; begin = end, end = m_nodes.size()) {
        // The nodes of a level are not yet referred to: they may be reordered.
        level.resize(end - begin);
        for (size_t i = begin; i < end; ++i) level[i - begin] = static_cast<uint32_t>(i);
        TileOrder(level.data(), level.size(), [this](uint32_t index) -> const Box& { return m_nodes[index].box; });
        tiled.clear();
        for (uint32_t index : level) tiled.push_back(m_nodes[index]);
        std::copy(tiled.begin(), tiled.end(), m_nodes.begin() + static_cast<std::ptrdiff_t>(begin));
        for (size_t i = begin; i < end; i += kFanOut) {
            const size_t count = std::min(kFanOut, end - i);
            Node node{m_nodes[i].box, static_cast<uint32_t>(i), static_cast<uint32_t>(count)};
            for (size_t k = 1; k < count; ++k) merge(node.box, m_nodes[i + k].box);
            m_nodes.push_back(node);
        }
    }
}

void PickIndex::FindCandidates(const DrawContext& dc, std::vector<Entity*>& out)
{
    const Query query(dc);
    std::vector<std::pair<uint64_t, Entity*>> found;
    if (!m_nodes.empty()) {
        std::vector<uint32_t> open{static_cast<uint32_t>(m_nodes.size() - 1)};
        while (!open.empty()) {
            const uint32_t index = open.back();
            open.pop_back();
            const Node& node = m_nodes[index];
            if (!query.Reaches(node.box)) continue;
            if (index >= m_nLeaves) {
                for (uint32_t k = 0; k < node.count; ++k) open.push_back(node.first + k);
                continue;
            }
            for (uint32_t k = 0; k < node.count; ++k) {
                const Item& item = m_items[m_order[node.first + k]];
                if (item.state == InTree && query.Reaches(item.box)) found.emplace_back(item.order, item.entity);
            }
        }
    }
    // By position: a refresh may report further changes.
    for (size_t i = 0; i < m_loose.size(); ++i) {
        Item& item = m_items[m_loose[i]];
        if (item.state == Removed) continue;
        if (item.state == Stale) Refresh(item);
        if (!item.bounded || query.Reaches(item.box)) found.emplace_back(item.order, item.entity);
    }
    std::sort(found.begin(), found.end());
    out.reserve(out.size() + found.size());
    for (const auto& f : found) out.push_back(f.second);
}

} // namespace Zeichna
