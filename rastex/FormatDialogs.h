#pragma once
// The option dialogs of the format writers (GIF 800, PCX 400, JPEG 600,
// TIFF 200, EPS 1000) show through one service: each dialog is a model that
// its writer fills and reads, and a view the window layer registers for the
// dialog's id. Tests answer with a recording form after working the model.
#include <functional>
#include <vector>

namespace rastex {

enum FormatDialogId : int {
    kDlgTIF = 200,
    kDlgPCX = 400,
    kDlgJPG = 600,
    kDlgGIF = 800,
    kDlgEPS = 1000,
};

class FormatDialogModel {
public:
    virtual ~FormatDialogModel() = default;
    virtual int DialogId() const = 0;
};

class FormatDialogService {
public:
    virtual ~FormatDialogService() = default;
    // Shows the model's dialog modally: fw::IDOK or fw::IDCANCEL.
    virtual int Show(FormatDialogModel& model) = 0;
};

// Hands each model to the test's function, which works it like the user
// and returns the button; without a function every dialog is cancelled.
class RecordingFormatDialogs : public FormatDialogService {
public:
    int Show(FormatDialogModel& model) override;
    std::function<int(FormatDialogModel&)> answer;
    std::vector<int> shown; // the dialog ids, in order
};

FormatDialogService& FormatDialogs();
// Installs a form (not owned); null restores the one that cancels.
void SetFormatDialogService(FormatDialogService* service);

} // namespace rastex
