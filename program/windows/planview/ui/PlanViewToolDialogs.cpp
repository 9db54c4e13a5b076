/*
 * Fills three slots of the shared plan view hooks with functions that open windows over the frame,
 * and gives the drawing library a dialog set if it has none. The functions keep the frame as a
 * plain pointer, so they must be removed before the frame is destroyed.
 */
#include "program/windows/planview/ui/PlanViewToolDialogs.h"

#include "program/windows/planview/PlanViewHooks.h"
#include "program/windows/planview/ui/ColvexViewWnd.h"
#include "program/windows/planview/ui/MassbandDlg.h"
#include "program/windows/planview/ui/ScaleBmpDlg.h"
#include "program/windows/planview/ui/ZoomGridDlg.h"
#include "zeichna/tools/ui/WxDrawDialogs.h"

namespace {
// The drawing library's dialogs in windows, unless a test installed its own.
Zeichna::WxDrawDialogs g_drawDialogs;
} // namespace

void InstallPlanViewToolDialogs(wxWindow* frame)
{
    PlanViewHooks& hooks = ThePlanViewHooks();
    // A parent that is null or no wxWindow fails the cast, and the frame then takes its place.
    hooks.massbandWindow = [frame](PlanViewWindow* parent, std::function<void()> onCancel) {
        auto* view = dynamic_cast<wxWindow*>(parent);
        return MakeMassbandWindow(view ? view : frame, std::move(onCancel));
    };
    hooks.scaleBitmapDialog = [frame](double& length) { return RunScaleBmpDialog(frame, length); };
    hooks.zoomGridDialog = [frame](ZoomGridValues& values) { return RunZoomGridDialog(frame, values); };
    if (!Zeichna::HasDrawDialogs()) Zeichna::SetDrawDialogs(&g_drawDialogs);
}

void RemovePlanViewToolDialogs()
{
    PlanViewHooks& hooks = ThePlanViewHooks();
    hooks.massbandWindow = nullptr;
    hooks.scaleBitmapDialog = nullptr;
    hooks.zoomGridDialog = nullptr;
    // The addresses are compared so that a dialog set installed by somebody else stays in place.
    if (&Zeichna::DrawDialogs() == &g_drawDialogs) Zeichna::SetDrawDialogs(nullptr);
}
