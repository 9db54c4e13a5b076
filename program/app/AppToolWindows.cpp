/*
 * Drives the tool windows through a table keyed by slot, where a slot may hold no window, one or
 * several. The single-window calls fetch the slot's entry and do nothing when it is missing, while
 * the slot-wide helpers walk all its entries and act on the open ones. CloseToolWindows runs those
 * helpers in a fixed sequence, and the slot decides whether its windows are closed, destroyed or
 * merely hidden.
 */
#include "program/app/ColvexApp.h"
#include "program/app/ToolWindows.h"

namespace {

// Gives the result of the window's own Show, or 0 when the slot is empty or its window is not
// open, so a 0 alone does not tell these cases apart.
int32_t ShowSlot(ToolSlot slot, int32_t showCode)
{
    ToolWindow* window = ToolWindows().Get(slot);
    return window && window->IsOpen() ? window->Show(showCode) : 0;
}

// Each window is looked up at its turn: closing one may take others with it.
void CloseSlot(ToolSlot slot)
{
    for (ToolWindow* window : ToolWindows().All(slot))
        if (window->IsOpen()) window->Close();
}

void DestroySlot(ToolSlot slot)
{
    for (ToolWindow* window : ToolWindows().All(slot))
        if (window->IsOpen()) window->Destroy();
}

void HideSlot(ToolSlot slot)
{
    for (ToolWindow* window : ToolWindows().All(slot))
        if (window->IsOpen()) window->Show(kShowHide);
}

} // namespace

int32_t CColvexApp::ShowValuesWnd(int32_t showCode)
{
    return ShowSlot(ToolSlot::ValuesWnd, showCode);
}

int32_t CColvexApp::EnableValuesWnd(int32_t enable)
{
    ToolWindow* window = m_ToolWindows.Get(ToolSlot::ValuesWnd);
    return window && window->IsOpen() ? window->Enable(enable != 0) : 0;
}

// Needs an existing window but not an open one, unlike showing and enabling, which test IsOpen
// first.
void CColvexApp::SetValuesText(std::wstring text)
{
    if (ToolWindow* window = m_ToolWindows.Get(ToolSlot::ValuesWnd)) window->SetText(text);
}

void CColvexApp::UpdateValuesWnd()
{
    if (ToolWindow* window = m_ToolWindows.Get(ToolSlot::ValuesWnd)) window->Update();
}

// The slot can hold several windows, so their separate Show results are dropped and the caller
// gets 0 in each case.
int32_t CColvexApp::ShowDiagrams(int32_t showCode)
{
    for (ToolWindow* window : m_ToolWindows.All(ToolSlot::DiagramWnd))
        if (window->IsOpen()) window->Show(showCode);
    return 0;
}

int32_t CColvexApp::ShowUdsWnd(int32_t showCode)
{
    return ShowSlot(ToolSlot::RecorderWnd, showCode);
}

void CloseToolWindows()
{
    ToolWindowTable& table = ToolWindows();
    if (table.IsShown(ToolSlot::ForwardImpactDlg)) CloseSlot(ToolSlot::ForwardImpactDlg);
    DestroySlot(ToolSlot::BaseValuesDlg);
    DestroySlot(ToolSlot::CarShapeDlg);
    CloseSlot(ToolSlot::SequenceEditor);
    HideSlot(ToolSlot::ValuesWnd);
    HideSlot(ToolSlot::DiagramWnd);
    HideSlot(ToolSlot::RecorderWnd);
    CloseSlot(ToolSlot::CameraDlg);
    DestroySlot(ToolSlot::OptimizerFrame);
    DestroySlot(ToolSlot::KinematicsFrame);
    DestroySlot(ToolSlot::FrameToolWindow);
    HideSlot(ToolSlot::SideViewWnd);
    HideSlot(ToolSlot::AxleLoadWnd);
    HideSlot(ToolSlot::FiniteElementWnd);
    DestroySlot(ToolSlot::EesCatalogueFrame);
    DestroySlot(ToolSlot::Magnifier);
    CloseSlot(ToolSlot::KinematicsFrame);
    HideSlot(ToolSlot::ImpactBar);
    HideSlot(ToolSlot::View3DWnd);
    CloseSlot(ToolSlot::KineticAvoidanceDlg);
    DestroySlot(ToolSlot::BackwardPathDlg);
    DestroySlot(ToolSlot::BackwardImpactDlg);
}
