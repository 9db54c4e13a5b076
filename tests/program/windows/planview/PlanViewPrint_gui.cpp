/*
 * Prints the plan view to a PDF file and opens its previews, starting from the menu command ids.
 * The fixture makes its view the program's plan view and installs the printing with its own print
 * data. A command only posts the job, so the tests run the pending events before they look at the
 * result.
 */
#include "platform/fw/DeviceMetrics.h"
#include "platform/ui/UiApp.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/windows/frame/PrintLayout.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/PlanViewPrinting.h"
#include "program/windows/planview/ui/PlanViewPrintout.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/support/TempFolder.h"

#include <wx/frame.h>
#include <wx/print.h>
#include <wx/weakref.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

class PlanViewPrint : public AppTest, public ColvexViewFixture {
protected:
    PlanViewPrint()
    {
        m_saved = g_pRefreshParams;
        // The global now points to the fixture's own options; the destructor puts the former
        // pointer back before they go.
        g_pRefreshParams = &m_refresh;
        SetThePlanView(&*view);
        // Printing goes to a file, so no printer is needed. The installed printing keeps the
        // address of data, which lets a test set the file name later.
        data.SetPrintMode(wxPRINT_MODE_FILE);
        data.SetPaperId(wxPAPER_A4);
        InstallPlanViewPrinting(nullptr, &data);
    }
    ~PlanViewPrint() override
    {
        // Destroy only queues a frame for deletion, so the events must run while the view and the
        // print runner are still set.
        for (wxWindow* w : wxTopLevelWindows)
            if (dynamic_cast<wxPreviewFrame*>(w)) w->Destroy();
        ui::RunPendingEvents();
        SetViewPrintRunner(nullptr);
        SetThePlanView(nullptr);
        g_pRefreshParams = m_saved;
    }
    static int PreviewFrames()
    {
        int n = 0;
        for (wxWindow* w : wxTopLevelWindows)
            if (dynamic_cast<wxPreviewFrame*>(w) && w->IsShown()) ++n;
        return n;
    }

    test_support::TempFolder dir;
    wxPrintData data;
    CRefreshParams m_refresh;
    CRefreshParams* m_saved = nullptr;
};

TEST_F(PlanViewPrint, PrintsThePlanViewIntoAOnePagePdf)
{
    const std::string path = dir.Path("plan.pdf").string();
    data.SetFilename(wxString::FromUTF8(path));
    // The print command posts the job; the posted command prints.
    ASSERT_TRUE(view->OnCommand(32797));
    ui::RunPendingEvents();

    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no file written";
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // file's signature.
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_NE(pdf.find("/Count 1"), std::string::npos);
    EXPECT_EQ(m_refresh.m_bNoRedraw, 0);
}

TEST_F(PlanViewPrint, PreviewOpensForEveryKind)
{
    for (int id : {32796, 32783}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(view->OnCommand(id));
        ui::RunPendingEvents();
        EXPECT_GE(PreviewFrames(), 1);
        // Closes the frames of this round, so the next command can't pass on a preview left over
        // from the one before.
        for (wxWindow* w : wxTopLevelWindows)
            if (dynamic_cast<wxPreviewFrame*>(w)) w->Destroy();
        ui::RunPendingEvents();
    }
}

} // namespace
