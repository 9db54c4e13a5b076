#include "program/app/AppRunCouplings.h"

#include "program/app/AppFrameLink.h"
#include "program/app/ToolWindows.h"
#include "program/collision/Optimizer.h"
#include "program/core/RefreshParams.h"
#include "program/multibody/MBSystem.h"
#include "program/vehicle/ForwardRun.h"

namespace {

// The time edit and the slider follow the run; a pass in which no vehicle
// moved (and the replay of kept results, which moves them itself) leaves no
// time of its own.
void ShowRunTime(double tMax, bool progress)
{
    if (!(tMax > -1e29) || g_Optimizer.g_bNoScreenUpdate || !FrameLink().HasMainFrame()) return;
    if (progress) FrameLink().SetTimeEdit(tMax, true);
    FrameLink().SetTimeSlider(tMax);
}

class ProgramRunCouplings : public RunCouplings {
public:
    void MultibodyStep(double dt, bool backward) override { g_pMBSystem->Step(dt, backward); }
    bool MultibodyStopCriterion() override { return g_pMBSystem->SimStopCriterion() != 0; }
    void MultibodyStoreTimeStep() override { g_pMBSystem->StoreTimeStep(); }
    void RefreshDisplays(double tMax) override
    {
        if (g_bShowSimProgress) ShowRunTime(tMax, true);
        RebuildVisibleDiagramWindows();
        RedrawVisible3DWindow();
        // The values window rebuilds only while it is shown.
        if (ToolWindow* values = ToolWindows().Get(ToolSlot::ValuesWnd)) values->Update();
    }
    void EndOfPasses(double tMax) override
    {
        ShowRunTime(tMax, false);
        RebuildVisibleDiagramWindows();
    }
    void FiniteElementsSimulateTo(double dt) override
    {
        if (feStep) feStep(dt);
    }
    std::function<void(double)> feStep;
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

RunCouplings& ApplicationRunCouplings() { return Couplings(); }

void SetFiniteElementsStep(std::function<void(double dt)> step) { Couplings().feStep = std::move(step); }
