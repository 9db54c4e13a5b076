#include "zeichna/document/PickIndex.h"

#include "zeichna/entities/Entity.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Zeichna {

namespace {

constexpr size_t kFanOut = 8;
constexpr uint32_t kNoSlot = UINT32_MAX;
// Room for twenty entities put in one after another at the same place.
constexpr uint64_t kOrderStep = uint64_t{1} << 20;

// Spreads the low 16 bits apart, for a Morton code.
uint32_t Spread(uint32_t v)
{
    v &= 0xFFFFu;
    v = (v | (v << 8)) & 0x00FF00FFu;
    v = (v | (v << 4)) & 0x0F0F0F0Fu;
    v = (v | (v << 2)) & 0x33333333u;
    v = (v | (v << 1)) & 0x55555555u;
    return v;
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
    m_items.clear();
    m_items.reserve(entities.Size());
    m_nLastOrder = 0;
    for (const auto& ref : entities) AddItem(*ref, m_nLastOrder += kOrderStep);
    Build();
    m_bValid = true;
}

bool PickIndex::NeedsRebuild() const { return !m_bValid || m_nChanges > 256 + m_nTreeItems / 64; }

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
    m_items.push_back(Item{{}, &entity, order, Stale, false});
    return entity.m_nPickSlot;
}

void PickIndex::Append(Entity& entity)
{
    if (!m_bValid) return;
    m_loose.push_back(AddItem(entity, m_nLastOrder += kOrderStep));
    ++m_nChanges;
}

bool PickIndex::Insert(Entity& entity, const Entity* previous, const Entity* next)
{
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
    Item* item = ItemOf(&entity);
    if (!m_bValid || !item) return;
    item->state = Removed;
    item->entity = nullptr;
    entity.m_nPickSlot = kNoSlot;
    ++m_nChanges;
}

bool PickIndex::Replace(Entity& old, Entity& entity)
{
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
    // Valid bounds make the entity's next change report itself.
    e.GetBounds();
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

void PickIndex::Build()
{
    m_order.clear();
    m_nodes.clear();
    m_loose.clear();
    m_nLeaves = 0;
    for (uint32_t slot = 0; slot < m_items.size(); ++slot) {
        Item& item = m_items[slot];
        Refresh(item);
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

    // Neighbours in the plan become neighbours in the tree.
    float lo[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    float hi[2] = {-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    for (uint32_t slot : m_order) {
        const Box& b = m_items[slot].box;
        for (int k = 0; k < 2; ++k) {
            const float c = 0.5f * b.lo[k] + 0.5f * b.hi[k];
            lo[k] = std::min(lo[k], c);
            hi[k] = std::max(hi[k], c);
        }
    }
    m_keyed.clear();
    m_keyed.reserve(m_order.size());
    for (uint32_t slot : m_order) {
        const Box& b = m_items[slot].box;
        uint32_t q[2];
        for (int k = 0; k < 2; ++k) {
            const double span = double(hi[k]) - lo[k];
            const double c = 0.5 * double(b.lo[k]) + 0.5 * double(b.hi[k]);
            const double u = span > 0.0 ? (c - lo[k]) / span : 0.0;
            q[k] = static_cast<uint32_t>(std::clamp(u, 0.0, 1.0) * 65535.0);
        }
        m_keyed.emplace_back(Spread(q[0]) | (Spread(q[1]) << 1), slot);
    }
    std::sort(m_keyed.begin(), m_keyed.end());
    for (size_t i = 0; i < m_keyed.size(); ++i) m_order[i] = m_keyed[i].second;

    const auto merge = [](Box& into, const Box& b) {
        for (int k = 0; k < 3; ++k) {
            into.lo[k] = std::min(into.lo[k], b.lo[k]);
            into.hi[k] = std::max(into.hi[k], b.hi[k]);
        }
        into.screenSize = std::max(into.screenSize, b.screenSize);
    };
    m_nodes.reserve(m_order.size() / (kFanOut - 1) + 2);
    for (size_t i = 0; i < m_order.size(); i += kFanOut) {
        const size_t n = std::min(kFanOut, m_order.size() - i);
        Node node{m_items[m_order[i]].box, static_cast<uint32_t>(i), static_cast<uint32_t>(n)};
        for (size_t k = 1; k < n; ++k) merge(node.box, m_items[m_order[i + k]].box);
        m_nodes.push_back(node);
    }
    m_nLeaves = m_nodes.size();
    for (size_t begin = 0, end = m_nodes.size(); end - begin > 1; begin = end, end = m_nodes.size()) {
        for (size_t i = begin; i < end; i += kFanOut) {
            const size_t n = std::min(kFanOut, end - i);
            Node node{m_nodes[i].box, static_cast<uint32_t>(i), static_cast<uint32_t>(n)};
            for (size_t k = 1; k < n; ++k) merge(node.box, m_nodes[i + k].box);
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
