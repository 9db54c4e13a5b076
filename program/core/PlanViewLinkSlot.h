#pragma once
// The slot of one kind of link: the plan view's, and the 3D view's links that
// the model layer's documents fill.

// The installed link of a kind, else one with nothing behind it.
template <class Link>
class PlanViewLinkSlot {
public:
    static Link& Get() { return s_pLink ? *s_pLink : s_none; }
    // The installed link, null for none.
    static Link* Installed() { return s_pLink; }
    // Not owned; null restores the empty link.
    static void Set(Link* link) { s_pLink = link; }

private:
    static inline Link s_none;
    static inline Link* s_pLink = nullptr;
};

// Installs a link for the life of a scope and puts the previous one back.
template <class Link>
class ScopedPlanViewLink {
public:
    explicit ScopedPlanViewLink(Link* link) : m_pPrevious(PlanViewLinkSlot<Link>::Installed())
    {
        PlanViewLinkSlot<Link>::Set(link);
    }
    ~ScopedPlanViewLink() { PlanViewLinkSlot<Link>::Set(m_pPrevious); }
    ScopedPlanViewLink(const ScopedPlanViewLink&) = delete;
    ScopedPlanViewLink& operator=(const ScopedPlanViewLink&) = delete;

private:
    Link* m_pPrevious;
};
