/*
 * Checks that the 3D window rebuilds its multibody nodes from the global body system on each
 * redraw. The test fills that system with two bodies and a short history, waits for a first frame,
 * then changes the shown time and finally empties the system. After each redraw it waits for the
 * frame counter to move before looking at the children of the multibody root.
 */
#include "kzvlib/KZVResourceHandler.h"
#include "platform/d3d/GLDevice.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/D3DCanvas.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/core/AxleLoads.h"
#include "program/core/ProgramState.h"
#include "program/core/SceneDrawing.h"
#include "program/core/RefreshParams.h"
#include "program/app/AppFrameLink.h"
#include "program/app/ProgramLinks.h"
#include "program/collision/ui/WizardPage.h"
#include "program/frame/ui/MainFrame.h"
#include "program/frame/ui/OGLOptionsDlg.h"
#include "program/planview/ColvexView.h"
#include "program/planview/ui/ColvexViewWnd.h"
#include "program/render3d/Mesh.h"
#include "program/scene/Camera.h"
#include "program/scene/Label.h"
#include "program/scene/RenderWindow.h"
#include "program/view3d/ui/3DWindow.h"
#include "program/multibody/MBSystem.h"
#include "program/scene/SceneNode.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/program/view3d/ui/View3DWindowSupport.h"
#include "tests/program/planview/ColvexViewSupport.h"
#include "tests/program/planview/ToolTestSupport.h"
#include "tests/support/ImageBytes.h"
#include "tests/support/TempFolder.h"

#include <wx/choice.h>
#include <wx/utils.h>

#include <functional>

namespace {

using namespace view3d_test;

class View3DMultibody : public View3DWindowTest {
protected:
    View3DMultibody() { Settle(); }
};

TEST_F(View3DMultibody, EachFrameMakesTheBodiesNodesAfreshAtTheShownTime)
{
    g_pMBSystem->Clear();
    for (int i = 0; i < 2; ++i) {
        CMultiBodyElement& b = *g_pMBSystem->AddBody();
        b.Index = i;
        b.SetInitPos({double(i), 0, 1});
        // Both bodies stand at y = 0 at time 0 and at y = 4 at time 1, so a time between the two
        // needs interpolation.
        for (int k = 0; k < 2; ++k) {
            CMBBodyState s;
            b.GetCurrentState(s);
            s.m_dTime = k;
            s.m_Pos = {double(i), double(k) * 4, 1};
            b.m_History.push_back(s);
        }
    }
    C3DWindow* window = ShowWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return window->GetFramesRendered() > 0; }));
    dx::SceneNode* root = window->GetMBRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetChildCount(), 2);

    window->m_bAnimTime = true;
    window->m_tAnim = 0.5;
    // Taken before the redraw, so that the wait below can end only on a newer frame.
    const int frames = window->GetFramesRendered();
    window->Redraw();
    ASSERT_TRUE(WaitFor([&] { return window->GetFramesRendered() > frames; }));
    ASSERT_EQ(root->GetChildCount(), 2) << "last frame's nodes are gone";
    // The translation is in row 3 of the matrix. Halfway between y = 0 and y = 4 the node must
    // stand at 2.
    EXPECT_FLOAT_EQ(static_cast<dx::Node*>(root->GetFirstChild())->GetLocalMatrix().m[3][1], 2.0f);

    g_pMBSystem->Clear();
    window->Redraw();
    // The wait above already saw the counter beyond frames, so this one asks for one frame more.
    ASSERT_TRUE(WaitFor([&] { return window->GetFramesRendered() > frames + 1; }));
    EXPECT_EQ(root->GetChildCount(), 0);
}

} // namespace
