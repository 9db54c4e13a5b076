#pragma once
// While a long operation runs on the GUI thread and pumps events, closing a
// window or running a command that destroys the document would pull the data
// from under it. Such closes and commands are held back and carried out when
// the last operation returns; all other input passes.
class wxWindow;

namespace ui {

class OperationScope {
public:
    // The window (a progress dialog) may be closed during the operation: its
    // close is how the user cancels.
    explicit OperationScope(wxWindow* ownWindow = nullptr);
    ~OperationScope();
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

private:
    wxWindow* m_ownWindow;
};

bool IsOperationRunning();

// Commands that destroy the document (new, open, close, exit ...).
void RegisterDestroyingCommand(int id);
bool IsDestroyingCommand(int id);

} // namespace ui
