#include "program/view3d/ui/3DWindow.h"

#include "program/app/AppFrameLink.h"
#include "program/multibody/MBSystem.h"
#include "program/scene/SceneNode.h"

void C3DWindow::UpdateMultibodyNodes()
{
    if (!m_pMBRoot) return;
    // Last frame's nodes go; the meshes stay in their group for the next ones.
    m_pMBRoot->RemoveAllChildren();
    if (!g_pMBSystem) return;
    const double t = m_bAnimTime ? m_tAnim : FrameLink().GetTimeEdit(false);
    g_pMBSystem->CreateDXEntities(m_pMBRoot, &t);
}
