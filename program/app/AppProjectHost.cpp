/*
 * Carries out what project operations ask of the user interface. Requests to particular windows go
 * through the callbacks in m_WindowLinks, each tested before use, so a callback that is not set
 * turns its request into nothing. Dialogs, diagrams and editors are reached through the slots of
 * m_ToolWindows instead. HideDiagrams and ShowDiagrams form a pair joined by
 * m_bDiagramsWereVisible.
 */
#include "program/app/ColvexApp.h"

#include "program/core/AppHelpers.h"
#include "program/app/ProgramReset.h"
#include "program/core/ProgramState.h"

void CColvexApp::InitProgramState(int32_t first, int32_t op)
{
    ::InitProgramState(static_cast<int16_t>(first), op);
}

void CColvexApp::SetTitle()
{
    // Text 5000 names the application before the project's file name.
    m_strAppTitle = LoadAppString(5000);
    // The application title is renewed even when there is no document to carry it.
    if (CColvexDoc* document = GetDocument()) document->SetTitle(DocumentTitle(nullptr, m_strAppTitle));
}

std::wstring CColvexApp::GetProgramDirectory()
{
    return g_strModulePath.empty() ? GetModulePath() : g_strModulePath;
}

ProjectOwnerKind CColvexApp::OwnerKind(void* owner)
{
    // A null owner counts as the plan view, and this holds without any callback.
    if (!owner || owner == g_hwndView) return ProjectOwnerKind::PlanView;
    return m_WindowLinks.ownerKind ? m_WindowLinks.ownerKind(owner) : ProjectOwnerKind::Other;
}

void CColvexApp::EndDialog(void* owner, int result)
{
    // Owners of any other kind are left alone, so callers may pass whatever owner they were given.
    if (m_WindowLinks.endDialog && OwnerKind(owner) == ProjectOwnerKind::ModalDialog)
        m_WindowLinks.endDialog(owner, result);
}

void CColvexApp::PostCommand(int32_t id)
{
    if (m_WindowLinks.postCommand) m_WindowLinks.postCommand(id);
}

void CColvexApp::SendCommand(int32_t id)
{
    if (m_WindowLinks.sendCommand) m_WindowLinks.sendCommand(id);
}

bool CColvexApp::IsForwardImpactDialogVisible()
{
    return m_ToolWindows.IsShown(ToolSlot::ForwardImpactDlg);
}

void CColvexApp::CloseImpactAndSequenceWindows()
{
    // The forward impact dialog is closed only if visible, whereas the two windows below are
    // closed whenever their slot holds one.
    if (ToolWindow* forward = m_ToolWindows.Get(ToolSlot::ForwardImpactDlg); forward && forward->IsVisible())
        forward->Close();
    for (const ToolSlot slot : {ToolSlot::BackwardImpactDlg, ToolSlot::SequenceEditor})
        if (ToolWindow* window = m_ToolWindows.Get(slot)) window->Close();
}

void CColvexApp::RefreshForwardImpactDialog()
{
    if (ToolWindow* forward = m_ToolWindows.Get(ToolSlot::ForwardImpactDlg)) forward->Update();
}

void CColvexApp::RefreshSequenceEditor()
{
    if (ToolWindow* editor = m_ToolWindows.Get(ToolSlot::SequenceEditor); editor && editor->IsOpen()) editor->Update();
}

void CColvexApp::InvalidatePlanView()
{
    if (m_WindowLinks.invalidatePlanView) m_WindowLinks.invalidatePlanView();
}

// Without a 3D window the name stays in the view's record for the window
// made later.
void CColvexApp::LoadTexture3D(const std::wstring& file)
{
    if (m_WindowLinks.loadTexture3D) m_WindowLinks.loadTexture3D(file);
}

void CColvexApp::FillCarCombo()
{
    if (m_WindowLinks.fillCarCombo) m_WindowLinks.fillCarCombo();
}

bool CColvexApp::AskLoadCount(int max, int& count)
{
    // Without a callback the answer is false and count is not touched.
    return m_WindowLinks.askLoadCount && m_WindowLinks.askLoadCount(max, count);
}

void CColvexApp::DestroyVehicleDialogs()
{
    for (const ToolSlot slot : {ToolSlot::BaseValuesDlg, ToolSlot::CarShapeDlg})
        for (ToolWindow* window : m_ToolWindows.All(slot))
            if (window->IsOpen()) window->Destroy();
}

// The windows shown before a project operation come back after it.
void CColvexApp::HideDiagrams()
{
    // The old value is kept in the test because a second call finds the diagrams already hidden
    // and would otherwise forget that they had been showing.
    for (const ToolWindow* window : m_ToolWindows.All(ToolSlot::DiagramWnd))
        m_bDiagramsWereVisible = m_bDiagramsWereVisible || (window->IsOpen() && window->IsVisible());
    ShowDiagrams(kShowHide);
}

void CColvexApp::ShowDiagrams()
{
    const auto windows = m_ToolWindows.All(ToolSlot::DiagramWnd);
    bool anyVisible = m_bDiagramsWereVisible;
    // Cleared as soon as it is read, so one hiding brings the diagrams back only once.
    m_bDiagramsWereVisible = false;
    for (const ToolWindow* window : windows) anyVisible = anyVisible || (window->IsOpen() && window->IsVisible());
    if (!anyVisible) return;
    // One visible diagram is enough to show every open one: with three open and one visible
    // before, all three appear. Each is updated before it is shown, so it does not come up with
    // old curves.
    for (ToolWindow* window : windows) {
        if (!window->IsOpen()) continue;
        window->Update();
        window->Show(kShow);
    }
}
