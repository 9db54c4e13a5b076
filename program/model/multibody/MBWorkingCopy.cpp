#include "program/model/multibody/MBWorkingCopy.h"

#include "program/model/multibody/MBSystem.h"

#include <utility>

MBWorkingCopy::MBWorkingCopy(std::function<void()> redrawAll, std::function<void(CMBSystem*)> onNewCopy)
    : m_redrawAll(std::move(redrawAll)), m_onNewCopy(std::move(onNewCopy))
{}

MBWorkingCopy::~MBWorkingCopy() = default;

void MBWorkingCopy::PageChanged(int index)
{
    if (index >= 0 && index < 32) m_nChangedMask |= 1u << index;
}

void MBWorkingCopy::PageUnchanged(int index)
{
    if (m_nChangedMask == 0 || index < 0 || index >= 32) return;
    const uint32_t before = m_nChangedMask;
    m_nChangedMask &= ~(1u << index);
    if (before != 0 && m_nChangedMask == 0) Commit();
}

void DropLooseJoints(CMBSystem& system)
{
    const auto linked = [&system](int index, const CMultiBodyElement* body) {
        return index >= 0 && size_t(index) < system.m_Bodies.size() && body == system.m_Bodies[size_t(index)].get();
    };
    std::erase_if(system.m_Joints, [&](const auto& j) {
        return !linked(j->m_nBody1, j->m_pBody1) || !linked(j->m_nBody2, j->m_pBody2);
    });
}

void MBWorkingCopy::Commit()
{
    // Without the program's system there is nothing to edit or to commit into.
    if (!g_pMBSystem) return;
    std::unique_ptr<CMBSystem> previous;
    if (m_copy) {
        DropLooseJoints(*m_copy);
        m_copy->InitSimulation(0.0);
        // The program's system stays the same object; its content is exchanged.
        previous = std::make_unique<CMBSystem>(std::move(*g_pMBSystem));
        *g_pMBSystem = std::move(*m_copy);
        g_pMBSystem->m_bReinit = true;
        ++m_nCommits;
        if (m_redrawAll) m_redrawAll();
    }
    auto copy = std::make_unique<CMBSystem>(*g_pMBSystem);
    copy->InitSimulation(0.0);
    m_copy = std::move(copy);
    if (m_onNewCopy) m_onNewCopy(m_copy.get());
    // The previous system goes only now that no page points into it.
    previous.reset();
}
