// The picture colour commands of the plan view reach the real dialogs
// through the hooks the windowed start installs.
#include "platform/fw/MessageService.h"
#include "program/windows/app/ValueDialogs.h"
#include "program/core/RasterImages.h"
#include "program/windows/planview/SceneCommandHooks.h"
#include "program/windows/planview/ui/SceneCommandDialogs.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/TempFolder.h"

#include <wx/dialog.h>
#include <wx/frame.h>

namespace {

class SceneCommandDialogs : public ::testing::Test, public ColvexViewFixture {
protected:
    // The member initialiser stores the hooks before the body installs the real dialogs over them,
    // so the destructor can put back what the test found.
    SceneCommandDialogs() : parent(new wxFrame(nullptr, wxID_ANY, "owner")), m_saved(TheSceneCommandHooks())
    {
        InstallSceneCommandDialogs(parent);
        dir.Write("site.bmp", test_support::Bmp24(8, 4));
        pictures.AddFromFile(dir.Wide("site.bmp"));
        Create();
    }
    ~SceneCommandDialogs() override
    {
        // Teardown runs in the reverse order of the constructor: the view goes first, then the
        // hooks, and the owner frame last.
        view.reset();
        RemoveSceneCommandDialogs();
        TheSceneCommandHooks() = m_saved;
        // The contrast dialog is modeless and still open when the test body ends. Destroy() of a
        // top-level window does not delete it at once, so wxYield() below processes pending events
        // before the next test starts.
        if (g_hwndConBriColorDlg) g_hwndConBriColorDlg->Destroy();
        parent->Destroy();
        wxYield();
        g_bRasterImagesChanged = 0;
    }

    wxFrame* parent;
    test_support::TempFolder dir;
    RasterImageList pictures;
    fw::ScopedRecordingMessages messages;

private:
    SceneCommandHooks m_saved;
};

TEST_F(SceneCommandDialogs, ContrastDialogOpensOnceAndHueDialogRunsModally)
{
    ASSERT_EQ(pictures.GetCount(), 1);
    view->OnCommand(391);
    ConBriColorDlgProc* open = g_hwndConBriColorDlg;
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->IsShown());
    view->OnCommand(391);
    EXPECT_EQ(g_hwndConBriColorDlg, open);

    // OK of the hue dialog marks the pictures changed; Cancel does not.
    int shown = 0;
    // A modal dialog blocks inside OnCommand, so its answer has to be queued beforehand. CallAfter
    // runs the lambda from the dialog's own event loop, where it finds the modal window and ends
    // it with the given button.
    const auto answer = [&](int button) {
        parent->CallAfter([&shown, button] {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal()) {
                    ++shown;
                    d->EndModal(button);
                }
        });
    };
    answer(wxID_CANCEL);
    view->OnCommand(390);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(g_bRasterImagesChanged, 0);
    answer(wxID_OK);
    view->OnCommand(390);
    // The count runs on over both dialogs, so 2 proves that the second one really came up.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(g_bRasterImagesChanged, 1);
}

} // namespace
