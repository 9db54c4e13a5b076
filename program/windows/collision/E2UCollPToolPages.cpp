/*
 * Ties tools of the program to wizard pages: a tool goes on when its page becomes active and off
 * when the page is left. Where one command serves both ways it acts as a toggle, so the tool's
 * state is tested before it is sent; untested, it could switch the tool the wrong way. That state
 * is kept outside the pages, in the draw handler, globals, the frame or a window link, so changes
 * made elsewhere are seen too.
 */
#include "program/windows/collision/E2UCollPToolPages.h"

#include "program/core/AppFrameLink.h"
#include "program/app/ColvexApp.h"
#include "program/app/ToolWindows.h"
#include "program/model/collision/RurovForwards.h"
#include "program/core/ProgramState.h"
#include "program/windows/manoeuvres/SequenzDlg.h"
#include "program/windows/planview/DrawActionCodes.h"
#include "program/windows/planview/ViewWindowLinks.h"
#include "zeichna/tools/DrawHandler.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

int32_t CurrentDrawAction()
{
    return g_DrawHandler.GetCurrDrawAction();
}

} // namespace

CE2UCollPMoveCar::CE2UCollPMoveCar(wxWindow* parent, WizardSheet& sheet) : WizardPage(parent, sheet, kDialogId, 40654)
{
    CloseOnEscape();
    FinishLayout(WizardText(40655));
}

// Covers a page destroyed while still active. After a normal OnKillActive the tool is already off,
// and the test in SwitchOff keeps the command from turning it on again.
CE2UCollPMoveCar::~CE2UCollPMoveCar()
{
    SwitchOff();
}

void CE2UCollPMoveCar::OnSetActive()
{
    if (CurrentDrawAction() != kCodeMoveCars) SendViewCommand(kWizardCmdMoveCars);
    UpdateWizardButtons(this);
}

bool CE2UCollPMoveCar::OnKillActive()
{
    // When the base class refuses, the page stays in front and must keep its tool.
    if (!WizardPage::OnKillActive()) return false;
    SwitchOff();
    return true;
}

// If another draw action has replaced this one in the meantime, nothing is sent and that action
// stays.
void CE2UCollPMoveCar::SwitchOff()
{
    if (CurrentDrawAction() == kCodeMoveCars) SendViewCommand(kWizardCmdMoveCars);
}

CE2UCollPFollowPath::CE2UCollPFollowPath(wxWindow* parent, WizardSheet& sheet)
    : WizardPage(parent, sheet, kDialogId, 40720)
{
    FinishLayout(WizardText(40721));
}

CE2UCollPFollowPath::~CE2UCollPFollowPath()
{
    SwitchOff();
}

void CE2UCollPFollowPath::OnSetActive()
{
    UpdateWizardButtons(this);
    // g_bEditFollowPath tells whether path editing is on, perhaps from before the page was opened;
    // then it is simply kept.
    if (!g_bEditFollowPath) SendViewCommand(kWizardCmdEditPaths);
}

bool CE2UCollPFollowPath::OnKillActive()
{
    if (!WizardPage::OnKillActive()) return false;
    SwitchOff();
    return true;
}

void CE2UCollPFollowPath::SwitchOff()
{
    if (g_bEditFollowPath) SendViewCommand(kWizardCmdEditPaths);
}

CE2UCollPSequences::CE2UCollPSequences(wxWindow* parent, WizardSheet& sheet)
    : WizardPage(parent, sheet, kDialogId, 40728)
{
    FinishLayout(WizardText(40729));
}

CE2UCollPSequences::~CE2UCollPSequences()
{
    SwitchOff();
}

void CE2UCollPSequences::OnSetActive()
{
    UpdateWizardButtons(this);
    // A non-null g_pSequenzDlg means the editor is already open, and sending the command then
    // would close it.
    if (!g_pSequenzDlg) SendViewCommand(kWizardCmdSequenceEditor);
}

bool CE2UCollPSequences::OnKillActive()
{
    if (!WizardPage::OnKillActive()) return false;
    SwitchOff();
    return true;
}

void CE2UCollPSequences::SwitchOff()
{
    if (g_pSequenzDlg) SendViewCommand(kWizardCmdSequenceEditor);
}

CE2UCollPImpact::CE2UCollPImpact(wxWindow* parent, WizardSheet& sheet) : WizardPage(parent, sheet, kDialogId, 40718)
{
    FinishLayout(WizardText(40719));
}

CE2UCollPImpact::~CE2UCollPImpact()
{
    SwitchOff();
}

// The command is used only to open the dialog; SwitchOff closes it through the tool-window table
// instead.
void CE2UCollPImpact::OnSetActive()
{
    if (!IsRurovForwardsDlgVisible()) SendViewCommand(kWizardCmdForwardImpact);
    UpdateWizardButtons(this);
}

bool CE2UCollPImpact::OnKillActive()
{
    if (!WizardPage::OnKillActive()) return false;
    UpdateWizardButtons(this);
    SwitchOff();
    return true;
}

void CE2UCollPImpact::SwitchOff()
{
    // The close request of the dialog's own window: it destroys the dialog.
    if (!IsRurovForwardsDlgVisible()) return;
    // The slot can be empty, so the pointer is tested as well as the visibility.
    if (ToolWindow* dialog = ToolWindows().Get(ToolSlot::ForwardImpactDlg)) dialog->Close();
}

// A toolBarVariant of 0 makes the page work with the separate kinematics window, any other value
// with the frame's kinematics tool bar. The choice is fixed here, so that entering and leaving act
// on the same one.
CE2UCollPKinematics::CE2UCollPKinematics(wxWindow* parent, WizardSheet& sheet, int toolBarVariant)
    : WizardPage(parent, sheet, kDialogId, 5100), m_nToolBar(toolBarVariant)
{
    CloseOnEscape();
    SetDefaultHelpAfterContext();
    auto* controls = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxStaticText(this, ui::ToWindowId(IDC_KINEMATICS_TEXT), WizardText(136));
    text->Wrap(320);
    controls->Add(text, 0, wxALL, 0);
    FinishLayout(std::wstring(), controls);
}

void CE2UCollPKinematics::OnSetActive()
{
    if (m_nToolBar == 0) {
        if (!GetViewWindow(ViewWindowKind::Kinematics).Exists()) SendViewCommand(kWizardCmdKinematicsFrame);
    } else if (!FrameLink().IsToolBarVisible(kKinematicsBar)) {
        SendViewCommand(kWizardCmdKinematicsBar);
    }
    UpdateWizardButtons(this);
}

bool CE2UCollPKinematics::OnKillActive()
{
    if (!WizardPage::OnKillActive()) return false;
    // The window gets a close request, while the bar is toggled by the command that showed it.
    // Either may have been closed by now, hence the tests.
    if (m_nToolBar == 0) {
        ViewWindowLink& frame = GetViewWindow(ViewWindowKind::Kinematics);
        if (frame.Exists()) frame.CloseRequest();
    } else if (FrameLink().IsToolBarVisible(kKinematicsBar)) {
        SendViewCommand(kWizardCmdKinematicsBar);
    }
    return true;
}

CE2UCollPCampos::CE2UCollPCampos(wxWindow* parent, WizardSheet& sheet) : WizardPage(parent, sheet, kDialogId, 40730)
{
    FinishLayout(WizardText(40731));
}

// The camera tool is a draw action like moving vehicles, so the current action shows whether it is
// already on.
void CE2UCollPCampos::OnSetActive()
{
    if (CurrentDrawAction() != kCodeCamera) SendViewCommand(kWizardCmdCameraTool);
    UpdateWizardButtons(this);
}

bool CE2UCollPCampos::OnKillActive()
{
    if (!WizardPage::OnKillActive()) return false;
    // Sent only while the camera is still the current action; another one chosen since then is
    // left running.
    if (CurrentDrawAction() == kCodeCamera) SendViewCommand(kWizardCmdCameraTool);
    return true;
}
