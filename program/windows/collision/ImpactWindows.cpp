/*
 * Connects the plan view's commands to the impact windows. Link objects translate exists, show,
 * close and destroy requests into calls on whichever window is open at that moment, so they stay
 * valid while windows come and go. InstallImpactWindows registers them and passes the frame on to
 * the stiffness, optimizer, three-page and catalogue windows' own installers; RemoveImpactWindows
 * closes the windows and takes the links out again.
 */
#include "program/windows/collision/ImpactWindows.h"

#include "program/model/collision/RurovForwards.h"
#include "program/windows/collision/KinPathBackwardsDlg.h"
#include "program/windows/collision/OptimizerFrame.h"
#include "program/windows/collision/StiffnessDlg.h"
#include "program/windows/collision/RurovBackwardsWnd.h"
#include "program/windows/collision/RurovForwardsWnd.h"
#include "program/windows/collision/EESFrame.h"
#include "program/windows/collision/Rurov3Sheet.h"
#include "program/core/ProgramState.h"
#include "program/windows/kinematics/KinDlgBar.h"
#include "program/windows/planview/PlanViewLinks.h"
#include "program/windows/planview/SimCommands.h"
#include "program/windows/planview/ViewWindowLinks.h"

namespace {

// Parent for windows made while there is no plan view; set by install and cleared at the end of
// remove.
wxWindow* g_pImpactFrame = nullptr;

// The backward impact window as the plan view's command 7117 toggles it: made
// over the plan view (the frame when there is none).
class BackwardImpactWindowLink : public ViewWindowLink {
public:
    bool Exists() override { return OpenRurovBackwardsWnd() != nullptr; }
    bool IsVisible() override
    {
        const CRurovBackwardsWnd* wnd = OpenRurovBackwardsWnd();
        return wnd && wnd->IsShown();
    }
    bool Create(CColvexView&) override
    {
        // An existing window counts as success, so a second request makes no second window.
        if (OpenRurovBackwardsWnd()) return true;
        wxWindow* parent = g_hwndView ? static_cast<wxWindow*>(g_hwndView) : g_pImpactFrame;
        auto* wnd = new CRurovBackwardsWnd(parent);
        // Create prepares the window without showing it; that is left to Show.
        wnd->InitDialog();
        return true;
    }
    void Show(bool show) override
    {
        if (CRurovBackwardsWnd* wnd = OpenRurovBackwardsWnd()) wnd->Show(show);
    }
    void CloseRequest() override
    {
        if (CRurovBackwardsWnd* wnd = OpenRurovBackwardsWnd()) wnd->Close();
    }
    void Destroy() override
    {
        // Goes through the dialog's own cancel path instead of wxWidgets' Destroy, so its closing
        // steps run.
        if (CRurovBackwardsWnd* wnd = OpenRurovBackwardsWnd()) wnd->OnCancel();
    }
};

// The backward path dialog as the plan view's command 7115 toggles it.
class PathBackwardsWindowLink : public ViewWindowLink {
public:
    bool Exists() override { return g_pKinPathBackwardsDlg != nullptr; }
    bool IsVisible() override { return g_pKinPathBackwardsDlg && g_pKinPathBackwardsDlg->IsShown(); }
    bool Create(CColvexView&) override
    {
        if (g_pKinPathBackwardsDlg) return true;
        // The plan view is looked up at each creation, since it may have changed since install.
        wxWindow* parent = g_hwndView ? static_cast<wxWindow*>(g_hwndView) : g_pImpactFrame;
        auto* dlg = new CKinPathBackwardsDlg(parent);
        dlg->InitDialog();
        return true;
    }
    void Show(bool show) override
    {
        if (g_pKinPathBackwardsDlg) g_pKinPathBackwardsDlg->Show(show);
    }
    void CloseRequest() override
    {
        if (g_pKinPathBackwardsDlg) g_pKinPathBackwardsDlg->Close();
    }
    void Destroy() override
    {
        if (g_pKinPathBackwardsDlg) g_pKinPathBackwardsDlg->OnCancel();
    }
};

class ImpactWindowsLink : public PlanViewImpactLink {
public:
    void UpdateCollisionReport(int box) override
    {
        // Without a kinematics bar there is nowhere to show the report and the call does nothing.
        if (CKinDlgBar* bar = GetKinDlgBar()) bar->UpdateCollisionReport(box);
    }
    bool IsBackwardDlgOpen() override { return OpenRurovBackwardsWnd() != nullptr; }
    void RecalculateBackward(bool apply) override
    {
        if (CRurovBackwardsWnd* wnd = OpenRurovBackwardsWnd()) wnd->Recalculate(apply ? 1 : 0);
    }
    // The leading :: picks the free function; without it the method would call itself.
    void ValidateImpactPoint(const double point[2]) override { ::ValidateImpactPoint(point); }
};

BackwardImpactWindowLink s_backwardWindow;
PathBackwardsWindowLink s_pathWindow;
ImpactWindowsLink s_impactLink;

} // namespace

void InstallImpactWindows(wxWindow* frame)
{
    g_pImpactFrame = frame;
    // The frame is read when the command runs, not when it is installed, because the lambda uses
    // the global.
    TheSimCommandDialogs().createForwardImpact = [](CColvexView&) { CreateRurovForwardsWnd(g_pImpactFrame); };
    SetViewWindow(ViewWindowKind::BackwardImpact, &s_backwardWindow);
    SetViewWindow(ViewWindowKind::KinPathBackwards, &s_pathWindow);
    InstallStiffnessDialog(frame);
    InstallOptimizerWindow(frame);
    InstallRurov3Sheet(frame);
    InstallEESCatalogueWindow(frame);
    // A link a test put in place first is kept.
    if (!PlanViewLinkSlot<PlanViewImpactLink>::Installed()) PlanViewLinkSlot<PlanViewImpactLink>::Set(&s_impactLink);
}

// The creation hook goes first, so that command cannot open a new forward window while the others
// are being closed. The frame pointer goes last, after the windows and links that may use it.
// Windows that are not open are skipped, so this can run with any of them missing.
void RemoveImpactWindows()
{
    TheSimCommandDialogs().createForwardImpact = nullptr;
    RemoveRurov3Sheet();
    RemoveEESCatalogueWindow();
    if (RurovForwardsWnd* forward = GetRurovForwardsWnd()) forward->Close();
    if (CRurovBackwardsWnd* wnd = OpenRurovBackwardsWnd()) wnd->OnCancel();
    RemoveStiffnessDialog();
    RemoveOptimizerWindow();
    if (g_pKinPathBackwardsDlg) g_pKinPathBackwardsDlg->OnCancel();
    // A slot is emptied only while it holds the link from this file; a replacement put there later
    // stays. The same goes for the two below.
    if (&GetViewWindow(ViewWindowKind::KinPathBackwards) == &s_pathWindow)
        SetViewWindow(ViewWindowKind::KinPathBackwards, nullptr);
    if (&GetViewWindow(ViewWindowKind::BackwardImpact) == &s_backwardWindow)
        SetViewWindow(ViewWindowKind::BackwardImpact, nullptr);
    if (PlanViewLinkSlot<PlanViewImpactLink>::Installed() == &s_impactLink)
        PlanViewLinkSlot<PlanViewImpactLink>::Set(nullptr);
    g_pImpactFrame = nullptr;
}
