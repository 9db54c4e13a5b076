#pragma once
// Message boxes whose text is a string number of the language library, the
// Yes/No question that can be told not to ask again, and the reset functions
// that leave interactive states.
#include <cstdint>
#include <string>

// Texts the program itself names.
enum : uint32_t {
    kStrDrawingWriteFailed = 1116, // writing the drawing into the project file failed
    kStrDoNotAskAgain = 367,       // check-box text of the task dialog
    kStrTrailerUncoupled = 5400,
};

void InfoBox(void* owner, uint32_t text);
// IDYES or IDNO.
int QuestionBox(uint32_t text);
// IDYES, IDNO or IDCANCEL.
int QuestionBoxCancel(uint32_t text);
// The text, followed by " - (", the detail (Windows-1252) and ")" when given.
void ErrorBox(uint32_t text, const char* detail = nullptr);
void ErrorBoxText(uint32_t text, const std::wstring& detail);
// Beeps and shows the text as a pop-up notification.
void ShowErrorMessage(uint32_t text);
// Every vehicle stores its state before the box about a failed drawing write
// shows; the model installs it as its library loads.
void SetVehicleStateStore(void (*store)());

// The Yes/No task dialog with its "do not ask again" check box. The window
// layer installs one; without it the question goes through the message
// service and the check box keeps its start state (checked).
struct TaskDialogRequest {
    void* parent = nullptr;
    std::wstring title; // "Colvex"
    std::wstring question;
    std::wstring verification; // the check box text
};
class TaskDialogService {
public:
    virtual ~TaskDialogService() = default;
    // IDYES or IDNO; verified holds the check box state, checked on entry.
    virtual int Show(const TaskDialogRequest& request, bool& verified) = 0;
};
void SetTaskDialogService(TaskDialogService* service);

// IDYES at once when question n was answered Yes with the box checked
// before; otherwise asks. Yes stores the check box state in bit n, No leaves it.
int ConfirmTaskDialog(void* parent, const std::wstring& question, uint32_t type, int n);

// The system's default sound; the window layer installs it, tests count.
void SetBeepHandler(void (*beep)());
void MessageBeep();

// Ends the edit modes and pending picks of the plan view.
void ResetPickStates();
