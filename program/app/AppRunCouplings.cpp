#include "program/app/AppRunCouplings.h"

#include "program/core/AppFrameLink.h"
#include "program/app/ToolWindows.h"
#include "program/model/collision/Optimizer.h"
#include "program/core/RefreshParams.h"
#include "program/model/coupling/FEDataLinks.h"
#include "program/model/multibody/MBSystem.h"
#include "program/project/ProjectSupport.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/ForwardRun.h"

namespace {

// The time edit and the slider follow the run: the time the pass reached,
// or, where the vehicles stopped within it and at the run's end, the end of
// the stored results. The replay of kept results moves them itself.
void ShowRunTime(double tMax, bool atEnd)
{
    if (g_bKeepForwardResults || g_Optimizer.g_bNoScreenUpdate || !FrameLink().HasMainFrame()) return;
    double earliest = 0.0, latest = 0.0;
    GetResultTimeRange(earliest, latest);
    const double t = atEnd || !(tMax > -1e29) ? latest : tMax;
    if (!atEnd) FrameLink().SetTimeEdit(t, true);
    FrameLink().SetTimeSlider(t);
}

class ProgramRunCouplings : public RunCouplings {
public:
    void MultibodyStep(double dt, bool backward) override { g_pMBSystem->Step(dt, backward); }
    bool MultibodyStopCriterion() override { return g_pMBSystem->SimStopCriterion() != 0; }
    void MultibodyStoreTimeStep() override { g_pMBSystem->StoreTimeStep(); }
    void RefreshDisplays(double tMax) override
    {
        if (g_bShowSimProgress) ShowRunTime(tMax, false);
        RebuildVisibleDiagramWindows();
        RedrawVisible3DWindow();
        // The values window rebuilds only while it is shown.
        if (ToolWindow* values = ToolWindows().Get(ToolSlot::ValuesWnd)) values->Update();
    }
    void EndOfPasses(double tMax) override
    {
        ShowRunTime(tMax, true);
        RebuildVisibleDiagramWindows();
    }
    void FiniteElementsSimulateTo(double dt) override { TheFEDataLink().SimulateTo(dt); }
    void Redraw3DWindow() override { RedrawVisible3DWindow(); }
};

} // namespace

void RebuildVisibleDiagramWindows()
{
    if (!ToolWindows().IsShown(ToolSlot::DiagramWnd)) return;
    // The optimiser's silent passes and a switched-off redraw leave the curves for later.
    if (g_Optimizer.g_bNoScreenUpdate || (g_pRefreshParams && g_pRefreshParams->m_bNoRedraw)) return;
    for (ToolWindow* diagram : ToolWindows().All(ToolSlot::DiagramWnd)) diagram->Update();
}

void RedrawVisible3DWindow()
{
    if (!ToolWindows().IsShown(ToolSlot::View3DWnd)) return;
    if (g_Optimizer.g_bNoScreenUpdate || (g_pRefreshParams && g_pRefreshParams->m_bNoRedraw)) return;
    for (ToolWindow* view : ToolWindows().All(ToolSlot::View3DWnd)) view->Update();
}

static ProgramRunCouplings& Couplings()
{
    static ProgramRunCouplings couplings;
    return couplings;
}

RunCouplings& ApplicationRunCouplings()
{
    return Couplings();
}
