/*
 * Renders a real 3D window and checks that the scene nodes of the multibody system exist only
 * while a frame is drawn. As they are gone again once the frame is finished, a listener in the
 * render queue counts them during rendering. The test then moves the shown time and empties the
 * system, waiting for a new frame each time before it reads the probe.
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
#include "program/core/AppFrameLink.h"
#include "program/app/ProgramLinks.h"
#include "program/windows/collision/WizardPage.h"
#include "program/windows/frame/ui/MainFrame.h"
#include "program/windows/frame/ui/OGLOptionsDlg.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/ui/ColvexViewWnd.h"
#include "program/model/render3d/Mesh.h"
#include "program/scene/Camera.h"
#include "program/scene/Label.h"
#include "program/scene/RenderWindow.h"
#include "program/windows/view3d/ui/3DWindow.h"
#include "program/model/multibody/MBSystem.h"
#include "program/scene/SceneNode.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/program/windows/view3d/ui/View3DWindowSupport.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/program/windows/planview/ToolTestSupport.h"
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

// What the multibody holder carries while the default group renders: the
// frame's nodes live only between the viewport's two updates.
struct HolderProbe : dx::RenderQueueListener {
    dx::SceneNode* root = nullptr;
    // -1 means that the listener has not run yet, which keeps that case apart from a frame without
    // bodies, where the count is 0.
    int children = -1;
    float firstY = 0;
    bool OnRenderQueueStarted(const dx::RenderQueueEvent& event) override
    {
        // The queue reports other groups too, so the probe takes its reading just once, at group
        // 0. The position is read here because the nodes no longer exist when the test looks. Row
        // 3 of the matrix holds the translation, and column 1 is y.
        if (event.m_nGroupId != 0) return true;
        children = root->GetChildCount();
        if (children > 0) firstY = static_cast<dx::Node*>(root->GetFirstChild())->GetLocalMatrix().m[3][1];
        return true;
    }
    bool OnRenderQueueEnded(const dx::RenderQueueEvent&) override { return true; }
};

TEST_F(View3DMultibody, EachFrameMakesTheBodiesNodesAfreshAtTheShownTime)
{
    g_pMBSystem->Clear();
    for (int i = 0; i < 2; ++i) {
        CMultiBodyElement& b = *g_pMBSystem->AddBody();
        b.Index = i;
        b.SetInitPos({double(i), 0, 1});
        for (int k = 0; k < 2; ++k) {
            // Starting from the body's current state fills the remaining fields; only time and
            // position are replaced. Each body moves from y = 0 at 0 s to y = 4 at 1 s.
            CMBBodyState s;
            b.GetCurrentState(s);
            s.m_dTime = k;
            s.m_Pos = {double(i), double(k) * 4, 1};
            b.m_History.push_back(s);
        }
    }
    C3DWindow* window = ShowWindow();
    ASSERT_NE(window, nullptr);
    dx::SceneNode* root = window->GetMBRoot();
    ASSERT_NE(root, nullptr);
    HolderProbe probe;
    probe.root = root;
    window->GetSceneManager()->AddRenderQueueListener(&probe);
    // An ASSERT that fails returns from the test early, so the listener is removed by a
    // destructor. This object is declared after the probe and thus goes first, while the probe is
    // still alive.
    struct Remove {
        C3DWindow* window;
        HolderProbe* probe;
        ~Remove() { window->GetSceneManager()->RemoveRenderQueueListener(probe); }
    } remove{window, &probe};

    // The counter is read before the redraw is requested. Read afterwards, it might already
    // include the new frame, and the wait would not end as intended.
    int frames = window->GetFramesRendered();
    window->Redraw();
    ASSERT_TRUE(WaitFor([&] { return window->GetFramesRendered() > frames; }));
    EXPECT_EQ(probe.children, 2);
    EXPECT_EQ(root->GetChildCount(), 0) << "the frame's nodes go after the viewport";

    window->m_bAnimTime = true;
    // Halfway between the two states, y is 0 + 0.5 × 4 = 2. Two children rather than four show
    // that the nodes of the previous frame were not kept.
    window->m_tAnim = 0.5;
    frames = window->GetFramesRendered();
    window->Redraw();
    ASSERT_TRUE(WaitFor([&] { return window->GetFramesRendered() > frames; }));
    ASSERT_EQ(probe.children, 2) << "last frame's nodes are gone";
    EXPECT_FLOAT_EQ(probe.firstY, 2.0f);

    g_pMBSystem->Clear();
    frames = window->GetFramesRendered();
    window->Redraw();
    ASSERT_TRUE(WaitFor([&] { return window->GetFramesRendered() > frames; }));
    EXPECT_EQ(probe.children, 0);
}

} // namespace
