#pragma once
// The copy of the program's multibody system that the property sheet edits,
// and the rules by which it reaches the program: a page reports changes by
// index, and the copy is committed once, when the last changed page has been
// applied. A commit puts the copy's content into the system g_pMBSystem
// points at, marks it for re-initialisation, redraws, and starts a fresh copy.
#include <cstdint>
#include <functional>
#include <memory>

class CMBSystem;

class MBWorkingCopy {
public:
    // redrawAll redraws every view after a commit; onNewCopy hands each new
    // copy to the pages.
    MBWorkingCopy(std::function<void()> redrawAll, std::function<void(CMBSystem*)> onNewCopy);
    ~MBWorkingCopy();
    MBWorkingCopy(const MBWorkingCopy&) = delete;
    MBWorkingCopy& operator=(const MBWorkingCopy&) = delete;

    CMBSystem* Get() const { return m_copy.get(); }
    uint32_t ChangedMask() const { return m_nChangedMask; }
    int CommitCount() const { return m_nCommits; }

    void PageChanged(int index);
    // Clears the page's bit; the copy is committed when that empties the mask.
    void PageUnchanged(int index);
    // Without a copy yet only makes the first one.
    void Commit();

private:
    std::unique_ptr<CMBSystem> m_copy;
    uint32_t m_nChangedMask = 0;
    int m_nCommits = 0;
    std::function<void()> m_redrawAll;
    std::function<void(CMBSystem*)> m_onNewCopy;
};

// Drops the joints that lost a body (an index outside the list or no body
// linked): the system never keeps a joint without two bodies.
void DropLooseJoints(CMBSystem& system);
