/*
 * Turns string numbers into message boxes, pop-up messages and remembered Yes/No questions. Boxes
 * go through the shared message service, pop-ups through ShowAppMessage, and ConfirmTaskDialog
 * prefers the installed task dialog. The beep and the vehicle state store are optional hooks,
 * skipped while null.
 */
#include "program/core/MessageBoxes.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramSettings.h"
#include "program/core/ProgramState.h"

namespace {

TaskDialogService* g_taskDialog = nullptr;
void (*g_beep)() = nullptr;
void (*g_storeVehicleStates)() = nullptr;

// An empty caption leaves the window layer its default one.
int Show(const std::wstring& text, const std::wstring& caption, uint32_t type, void* owner)
{
    return fw::Messages().Show(fw::MessageRecord{text, caption, type, owner});
}

// Called before the beep and the message, so the states are already stored while the user is still
// reading. Other text numbers do nothing here.
void StoreStatesBeforeDrawingError(uint32_t text)
{
    if (text == kStrDrawingWriteFailed && g_storeVehicleStates) g_storeVehicleStates();
}

} // namespace

void InfoBox(void* owner, uint32_t text)
{
    // Without an owner the box belongs to the view window.
    Show(LoadAppString(text), L"Info", fw::MB_OK | fw::MB_ICONEXCLAMATION, owner ? owner : g_hwndView);
}

int QuestionBox(uint32_t text)
{
    return Show(LoadAppString(text), L"Info", fw::MB_YESNO | fw::MB_ICONQUESTION, g_hwndView);
}

int QuestionBoxCancel(uint32_t text)
{
    return Show(LoadAppString(text), L"Info", fw::MB_YESNOCANCEL | fw::MB_ICONQUESTION, g_hwndView);
}

void ErrorBox(uint32_t text, const char* detail)
{
    StoreStatesBeforeDrawingError(text);
    MessageBeep();
    std::wstring message = LoadAppString(text);
    if (detail) message += L" - (" + fw::DecodeCodePage(detail) + L")";
    Show(message, {}, fw::MB_OK, g_hwndView);
}

void ErrorBoxText(uint32_t text, const std::wstring& detail)
{
    MessageBeep();
    Show(LoadAppString(text) + L" " + detail, {}, fw::MB_OK, g_hwndView);
}

void ShowErrorMessage(uint32_t text)
{
    StoreStatesBeforeDrawingError(text);
    MessageBeep();
    // The flag selects the pop-up; with no message output installed the text is dropped, though
    // the beep has already been requested.
    ShowAppMessage(LoadAppString(text), true);
}

void SetVehicleStateStore(void (*store)())
{
    g_storeVehicleStates = store;
}

void SetTaskDialogService(TaskDialogService* service)
{
    g_taskDialog = service;
}

// Flag n in the settings remembers an earlier Yes, so the settings object must exist before the
// call.
int ConfirmTaskDialog(void* parent, const std::wstring& question, uint32_t, int n)
{
    CProgramSettings* settings = GetProgramSettings();
    if (settings->GetFlag(n)) return fw::IDYES;

    TaskDialogRequest request{parent, L"Colvex", question, LoadAppString(kStrDoNotAskAgain)};
    // Starts checked, and the message service cannot change it, so a Yes given there sets flag n
    // and the question is not asked again.
    bool verified = true;
    int answer;
    if (g_taskDialog)
        answer = g_taskDialog->Show(request, verified);
    else
        answer = Show(question, request.title, fw::MB_YESNO | fw::MB_ICONINFORMATION, parent);
    // Any answer but Yes counts as No and returns before the flag is written, so the question
    // comes back next time.
    if (answer != fw::IDYES) return fw::IDNO;
    settings->SetFlag(n, verified);
    return fw::IDYES;
}

void SetBeepHandler(void (*beep)())
{
    g_beep = beep;
}

void MessageBeep()
{
    if (g_beep) g_beep();
}

// Zeroes the four shared states whatever they hold, so it may also be called when no mode is
// active.
void ResetPickStates()
{
    g_bEditFollowPath = 0;
    g_bFrictionPolyMode = 0;
    g_bSlopePolyMode = 0;
    g_nMBPickState = 0;
}
