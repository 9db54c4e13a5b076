#pragma once
// What opening and saving a project need of the application: its reset, the
// title, the recent-file list, the windows that show the project. The project
// code holds no window; the application implements this on its own object and
// installs it, tests install a recording one.
#include <cstdint>
#include <string>

// Who asked for an operation, as far as the dispatcher cares.
enum class ProjectOwnerKind {
    PlanView,    // the plan view, also for a null owner
    ModalDialog, // a dialog running modally: it is ended with result 0
    Other,
};

class ProjectHost {
public:
    virtual ~ProjectHost() = default;

    // Resets the whole program state (the first argument, the operation
    // code, no window); empties the document path among everything else.
    virtual void InitProgramState(int32_t first, int32_t op) = 0;
    // Refreshes the title: the application's title and the project file name.
    virtual void SetTitle() = 0;
    virtual void AddToRecentFileList(const std::wstring& path) = 0;
    // The program's folder with a trailing separator.
    virtual std::wstring GetProgramDirectory() = 0;

    virtual ProjectOwnerKind OwnerKind(void* owner) = 0;
    // Ends a modal dialog with the given result; nothing for other owners.
    virtual void EndDialog(void* owner, int result) = 0;
    // Queues a command for the plan view; it runs after the caller returned.
    virtual void PostCommand(int32_t id) = 0;
    // Runs a command of the plan view and returns when it is done.
    virtual void SendCommand(int32_t id) = 0;

    virtual bool IsForwardImpactDialogVisible() = 0;
    // Closes the forward impact dialog when it is visible, the backward
    // impact dialog and the sequence editor when they exist.
    virtual void CloseImpactAndSequenceWindows() = 0;
    // Refills the forward impact dialog's results and pre-impact speeds when it exists.
    virtual void RefreshForwardImpactDialog() = 0;
    // Refreshes the whole sequence editor when it is open.
    virtual void RefreshSequenceEditor() = 0;
    virtual void InvalidatePlanView() = 0;
    // Loads the 3D view's texture picture.
    virtual void LoadTexture3D(const std::wstring& file) = 0;
    // Refills the main frame's vehicle box from the start, when the frame exists.
    virtual void FillCarCombo() = 0;

    // Destroys the base-values dialog and the vehicle shape dialog when they are open.
    virtual void DestroyVehicleDialogs() {}
    // Hides every diagram window; shows them again, rebuilt and repainted
    // when any of them is visible.
    virtual void HideDiagrams() {}
    virtual void ShowDiagrams() {}
    // The count dialog of a multiple vehicle load: true with a count from 0 to max.
    virtual bool AskLoadCount(int max, int& count)
    {
        (void)max;
        (void)count;
        return false;
    }
};

// Runs headless: no windows, the reset left to the caller, the program
// folder beside the executable.
class HeadlessProjectHost : public ProjectHost {
public:
    void InitProgramState(int32_t, int32_t) override {}
    void SetTitle() override {}
    void AddToRecentFileList(const std::wstring&) override {}
    std::wstring GetProgramDirectory() override;
    ProjectOwnerKind OwnerKind(void*) override { return ProjectOwnerKind::PlanView; }
    void EndDialog(void*, int) override {}
    void PostCommand(int32_t) override {}
    void SendCommand(int32_t) override {}
    bool IsForwardImpactDialogVisible() override { return false; }
    void CloseImpactAndSequenceWindows() override {}
    void RefreshForwardImpactDialog() override {}
    void RefreshSequenceEditor() override {}
    void InvalidatePlanView() override {}
    void LoadTexture3D(const std::wstring&) override {}
    void FillCarCombo() override {}
};

ProjectHost& TheProjectHost();
// Installs a host (not owned); null restores the headless one.
void SetProjectHost(ProjectHost* host);
