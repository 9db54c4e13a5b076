#pragma once
// What the collision set-up wizard's pages share: the sheet they reach
// through its own operations only, the Back and Next buttons, the
// instruction text, the view commands sent to the main frame and F1 on a
// control. Showing a page switches its tool or window of the program on,
// leaving it switches it off again.
#include "tavlin/ui/DDXDialogBase.h"

#include <cstdint>
#include <functional>
#include <string>

class wxBoxSizer;
class wxWindow;

// The sheet holding the pages: the frame's sheet in the program, a sheet of
// their own in the tests.
class WizardSheet {
public:
    // The page after (before) the active one, unless it is the last (first).
    virtual void NextPage() = 0;
    virtual void PrevPage() = 0;
    // Adds and removes pages as the page mask says.
    virtual void UpdatePages() = 0;
    virtual int32_t GetPageMask() const = 0;
    virtual void SetPageMask(int32_t mask) = 0;
    virtual int GetActiveIndex() const = 0;
    virtual int GetPageCount() const = 0;
    virtual void SetActivePage(ui::PropertyPage* page) = 0;
    // A close request posted to the sheet's window: it comes after the event
    // being handled.
    virtual void PostCloseRequest() = 0;

protected:
    ~WizardSheet() = default;
};

// The 3D window as the 3D page uses it. Installed by the 3D window while it
// exists; without one the page shows and hides nothing.
class WizardView3D {
public:
    virtual void Show(bool show) = 0;
    // The camera's relative vehicle: 0 none, n vehicle n - 1.
    virtual int GetRelativeVehicle() = 0;
    // Stores the relative vehicle and marks the camera changed.
    virtual void SetRelativeVehicle(int choice) = 0;
    virtual void SetCameraRelativeTo(int choice, bool driversView) = 0;
    // The camera's constant-rotation option.
    virtual void SetConstantRotation(bool on) = 0;
    // Posts the window's video command (it asks for the file name).
    virtual void PostCreateVideo() = 0;

protected:
    ~WizardView3D() = default;
};
WizardView3D* GetWizardView3D();
// Not owned; null removes it.
void SetWizardView3D(WizardView3D* window);

// The vehicle database dialog run modally for one vehicle (number from 1),
// in its one-shot mode when asked; true when it returned OK. Installed by
// the database dialog; without one the button does nothing.
using VehicleDatabaseDialog = std::function<bool(wxWindow* parent, int vehicleNumber, bool oneShot)>;
void SetVehicleDatabaseDialog(VehicleDatabaseDialog dialog);
bool RunVehicleDatabaseDialog(wxWindow* parent, int vehicleNumber, bool oneShot);

// Ids the pages share.
enum : int {
    IDC_WIZARD_NEXT = 1196,
    IDC_WIZARD_BACK = 1197,
};

// The view commands the pages send.
enum : int {
    kWizardCmdForwardImpact = 106,   // close a visible forward dialog, else open one
    kWizardCmdMoveCars = 109,        // toggle the vehicle-moving tool
    kWizardCmdEditPaths = 333,       // toggle the path-editing mode
    kWizardCmdSequenceEditor = 347,  // open or close the sequence editor
    kWizardCmdKinematicsFrame = 369, // open or close the kinematics frame
    kWizardCmdCameraTool = 531,      // toggle the camera-placing tool
    kWizardCmdVehicleSheet = 7009,   // the vehicle property sheet
    kWizardCmdKinematicsBar = 7029,  // show or hide the kinematics command bar
};
// All of them, for whoever takes stock of which window sends which command.
inline constexpr int kWizardViewCommands[] = {
    kWizardCmdForwardImpact,   kWizardCmdMoveCars,   kWizardCmdEditPaths,    kWizardCmdSequenceEditor,
    kWizardCmdKinematicsFrame, kWizardCmdCameraTool, kWizardCmdVehicleSheet, kWizardCmdKinematicsBar,
};

class WizardPage : public Tavlin::DDXDialogBase<ui::PropertyPage> {
public:
    // The caption is the language string captionText; when there is none
    // the page has no title.
    WizardPage(wxWindow* parent, WizardSheet& sheet, int dialogId, uint32_t captionText);

    int GetDialogId() const { return m_nDialogId; }
    WizardSheet& GetSheet() const { return m_sheet; }

    // The language's texts replace the placeholders; the page lays out anew.
    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    // On the pages that close on Escape, a close request to the sheet first.
    void OnCancel() override;

protected:
    // Lays out the instruction text, the page's own controls, a separator and
    // Back and Next; call at the end of the constructor.
    void FinishLayout(const std::wstring& instruction, wxBoxSizer* controls = nullptr);
    // A view command to the main frame, which hands it to the plan view.
    static void SendViewCommand(int id);
    // Escape in the page cancels it: a close request to the sheet first.
    void CloseOnEscape();
    // After the context help of a control, the default help handling runs.
    void SetDefaultHelpAfterContext() { m_bDefaultHelp = true; }

private:
    WizardSheet& m_sheet;
    int m_nDialogId;
    bool m_bDefaultHelp = false;
    bool m_bCloseOnCancel = false;
};

// Back enabled exactly when the active page is not the first, Next exactly
// when it is not the last.
void UpdateWizardButtons(WizardPage* page);

// A language string; empty when there is none.
std::wstring WizardText(uint32_t number);
