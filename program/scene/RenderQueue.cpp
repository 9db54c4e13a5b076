#include "program/scene/RenderQueue.h"

#include "program/scene/Material.h"
#include "program/scene/Pass.h"
#include "program/scene/Renderable.h"
#include "program/scene/Technique.h"

#include <cstring>

dx::RenderQueue* g_pRenderQueue = nullptr;

namespace dx {

namespace {

constexpr int32_t kBlendZero = 1;

bool IsTransparent(const Pass& pass)
{
    if (pass.m_nDestBlend != kBlendZero) return true;
    // Blends that read the target are transparent even onto zero.
    return pass.m_nSourceBlend >= 7 && pass.m_nSourceBlend <= 10;
}

} // namespace

void RenderableCollection::Add(Pass* pass, Renderable* renderable)
{
    if (m_nMode & (SORT_BACK_TO_FRONT | SORT_FRONT_TO_BACK)) m_Sorted.emplace_back(renderable, pass);
    if (m_nMode & GROUP_BY_PASS) m_PassMap[PassKey{pass->GetHash(), pass}].push_back(renderable);
}

void RenderableCollection::Accept(QueuedRenderableVisitor& visitor, uint32_t mode) const
{
    // The pass ends however its drawing ends.
    struct PassEnd {
        QueuedRenderableVisitor& v;
        ~PassEnd() noexcept(false) { v.EndPass(); }
    };
    if (mode == GROUP_BY_PASS) {
        for (const auto& [key, renderables] : m_PassMap) {
            if (renderables.empty()) continue;
            visitor.VisitPass(key.pass);
            PassEnd end{visitor};
            for (Renderable* r : renderables) visitor.VisitRenderable(r);
        }
    } else if (mode == SORT_BACK_TO_FRONT) {
        for (const auto& [r, pass] : m_Sorted) {
            visitor.VisitPass(pass);
            PassEnd end{visitor};
            visitor.VisitRenderable(r);
        }
    } else if (mode == SORT_FRONT_TO_BACK) {
        for (auto it = m_Sorted.rbegin(); it != m_Sorted.rend(); ++it) {
            visitor.VisitPass(it->second);
            PassEnd end{visitor};
            visitor.VisitRenderable(it->first);
        }
    }
}

void RenderableCollection::RemovePass(Pass* pass)
{
    m_PassMap.erase(PassKey{uint32_t(pass->GetSortKey()), pass});
}

void RenderableCollection::Clear(int level)
{
    if (level < 1) {
        m_PassMap.clear();
    } else {
        for (Pass* p = g_pDeletedPasses; p; p = p->GetNext()) RemovePass(p);
        for (Pass* p = g_pDirtyPasses; p; p = p->GetNextDirty()) RemovePass(p);
        for (auto& entry : m_PassMap) entry.second.clear();
    }
    m_Sorted.clear();
}

void RenderableCollection::Sort(Camera& camera)
{
    if (m_nMode & (SORT_BACK_TO_FRONT | SORT_FRONT_TO_BACK)) TheRenderableSorter().Sort(m_Sorted, camera);
}

QueuePriorityGroup::QueuePriorityGroup(QueueGroup* owner)
    : m_pOwner(owner), m_Collections{RenderableCollection(1), RenderableCollection(1), RenderableCollection(1),
                                     RenderableCollection(1), RenderableCollection(3)}
{}

void QueuePriorityGroup::AddRenderable(Renderable* renderable, Technique* technique)
{
    Pass* first = technique->GetFirstPass();
    if (!first) return;
    if (IsTransparent(*first) && !(first->m_bDepthWrite && first->m_bDepthCheck && first->m_bColorWrite)) {
        for (Pass* p = first; p; p = p->GetNext()) m_Collections[TRANSPARENT].Add(p, renderable);
        return;
    }
    const uint32_t split = m_pOwner ? m_pOwner->m_nSplitFlags : 0;
    const bool shadows = m_pOwner && m_pOwner->m_bShadowsEnabled;
    Material* material = technique->GetMaterial();
    // The material's flag, true when made, says it receives shadows.
    if ((split & RenderQueue::SPLIT_NON_RECEIVERS) && shadows && material && !material->m_bSeparateCollection) {
        for (Pass* p = first; p; p = p->GetNext()) m_Collections[NON_RECEIVERS].Add(p, renderable);
        return;
    }
    if ((split & RenderQueue::SPLIT_ILLUMINATION) && shadows) {
        if (!technique->GetFirstIlluminationPass()) technique->BuildIlluminationPasses();
        for (Pass* p = technique->GetFirstIlluminationPass(); p; p = p->GetNextIllumination()) {
            const int32_t stage = p->GetIlluminationStage();
            if (stage >= 0 && stage <= 2) m_Collections[stage].Add(p, renderable);
        }
        return;
    }
    for (Pass* p = first; p; p = p->GetNext()) m_Collections[BASIC].Add(p, renderable);
}

void QueuePriorityGroup::Sort(Camera& camera)
{
    for (auto& c : m_Collections) c.Sort(camera);
}

void QueuePriorityGroup::Clear(int level)
{
    for (auto& c : m_Collections) c.Clear(level);
}

void QueueGroup::AddRenderable(Renderable* renderable, Technique* technique, uint32_t priority)
{
    auto& slot = m_Priorities[priority];
    if (!slot) slot = std::make_unique<QueuePriorityGroup>(this);
    slot->SetOwner(this);
    slot->AddRenderable(renderable, technique);
}

void QueueGroup::Clear(int level)
{
    if (level < 1) {
        m_Priorities.clear();
        return;
    }
    for (auto& [priority, group] : m_Priorities) group->Clear(level - 1);
}

RenderQueue::RenderQueue()
{
    GetGroup(m_nDefaultGroup);
    g_pRenderQueue = this;
}

RenderQueue::~RenderQueue()
{
    if (g_pRenderQueue == this) g_pRenderQueue = nullptr;
}

void RenderQueue::AddRenderable(Renderable* renderable, int32_t groupId, uint32_t priority)
{
    Technique* technique = renderable->GetTechnique();
    if (!technique) return;
    GetGroup(groupId)->AddRenderable(renderable, technique, priority);
}

QueueGroup* RenderQueue::GetGroup(int32_t id)
{
    auto& slot = m_Groups[id];
    if (!slot) slot = std::make_unique<QueueGroup>(m_nSplitFlags, id > -900 && id < 900);
    return slot.get();
}

void RenderQueue::SetSplitFlags(uint32_t flags)
{
    if (flags == m_nSplitFlags) return;
    m_nSplitFlags = flags;
    for (auto& [id, group] : m_Groups) group->m_nSplitFlags = flags;
}

void RenderQueue::ResetGroupingModes()
{
    for (auto& [id, group] : m_Groups)
        for (auto& [priority, pg] : group->GetPriorityGroups())
            for (int c = 0; c < QueuePriorityGroup::TRANSPARENT; ++c)
                pg->GetCollection(QueuePriorityGroup::Collection(c)).SetMode(RenderableCollection::GROUP_BY_PASS);
}

void RenderQueue::Clear(int level)
{
    if (level < 1) {
        m_Groups.clear();
        GetGroup(m_nDefaultGroup);
    } else {
        for (auto& [id, group] : m_Groups) group->Clear(level - 1);
    }
    // Dead passes leave only now that no entry names them.
    ProcessPendingPasses();
}

bool RenderableSorter::Before(const Entry& a, const Entry& b) const
{
    if (a.first == b.first) return a.second->GetHash() < b.second->GetHash();
    const float da = a.first->GetSquaredViewDepth(*m_pCamera);
    const float db = b.first->GetSquaredViewDepth(*m_pCamera);
    if (da != db) return da > db;
    return a.second < b.second;
}

void RenderableSorter::MergeSort(Entry* first, size_t n)
{
    if (n < 8) {
        for (size_t i = 1; i < n; ++i) {
            const Entry e = first[i];
            size_t j = i;
            while (j > 0 && Before(e, first[j - 1])) {
                first[j] = first[j - 1];
                --j;
            }
            first[j] = e;
        }
        return;
    }
    const size_t half = n / 2;
    MergeSort(first, half);
    MergeSort(first + half, n - half);
    size_t i = 0, j = half, k = 0;
    while (i < half && j < n) m_Pairs[k++] = Before(first[i], first[j]) ? first[i++] : first[j++];
    while (i < half) m_Pairs[k++] = first[i++];
    while (j < n) m_Pairs[k++] = first[j++];
    for (size_t m = 0; m < n; ++m) first[m] = m_Pairs[m];
}

void RenderableSorter::Sort(std::vector<Entry>& list, Camera& camera)
{
    const size_t n = list.size();
    if (n < 2) return;
    if (m_Pairs.size() < n) {
        m_Pairs.resize(n);
        m_Hashes.resize(n);
        m_Keys.resize(n);
    }
    m_pCamera = &camera;
    if (n <= kComparisonLimit) {
        MergeSort(list.data(), n);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        m_Pairs[i] = list[i];
        m_Hashes[i] = list[i].second->GetHash();
        const float key = -list[i].first->GetSquaredViewDepth(camera);
        std::memcpy(&m_Keys[i], &key, 4);
    }
    InvalidateRanks();
    RadixSorter::Sort(m_Hashes.data(), uint32_t(n), KEYS_UNSIGNED);
    RadixSorter::Sort(m_Keys.data(), uint32_t(n), KEYS_FLOAT);
    const uint32_t* ranks = GetRanks();
    for (size_t i = 0; i < n; ++i) list[i] = m_Pairs[ranks[i]];
}

RenderableSorter& TheRenderableSorter()
{
    static RenderableSorter sorter;
    return sorter;
}

} // namespace dx
