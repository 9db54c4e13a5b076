#pragma once
// The wizard pages that only switch a tool or window of the program: on
// when the page comes to the front, off when it is left (and, for the
// positioning, path-following, sequences and collision pages, when the page
// goes with its sheet).
#include "program/windows/collision/WizardPage.h"

// Vehicle positioning: the vehicle-moving tool.
class CE2UCollPMoveCar : public WizardPage {
public:
    static constexpr int kDialogId = 182;
    CE2UCollPMoveCar(wxWindow* parent, WizardSheet& sheet);
    ~CE2UCollPMoveCar() override;
    void OnSetActive() override;
    bool OnKillActive() override;

private:
    void SwitchOff();
};

// Path following: the path-editing mode.
class CE2UCollPFollowPath : public WizardPage {
public:
    static constexpr int kDialogId = 237;
    CE2UCollPFollowPath(wxWindow* parent, WizardSheet& sheet);
    ~CE2UCollPFollowPath() override;
    void OnSetActive() override;
    bool OnKillActive() override;

private:
    void SwitchOff();
};

// Driver sequences: the sequence editor.
class CE2UCollPSequences : public WizardPage {
public:
    static constexpr int kDialogId = 239;
    CE2UCollPSequences(wxWindow* parent, WizardSheet& sheet);
    ~CE2UCollPSequences() override;
    void OnSetActive() override;
    bool OnKillActive() override;

private:
    void SwitchOff();
};

// The collision: the forward impact dialog. Leaving closes the dialog
// through its own close request; the plan view's command would open a new
// one right after closing it.
class CE2UCollPImpact : public WizardPage {
public:
    static constexpr int kDialogId = 241;
    CE2UCollPImpact(wxWindow* parent, WizardSheet& sheet);
    ~CE2UCollPImpact() override;
    void OnSetActive() override;
    bool OnKillActive() override;

private:
    void SwitchOff();
};

// Kinematics: the first page the kinematics frame, the tool-bar variant
// the kinematics command bar.
class CE2UCollPKinematics : public WizardPage {
public:
    static constexpr int kDialogId = 280;
    enum : int { IDC_KINEMATICS_TEXT = 1376 };
    CE2UCollPKinematics(wxWindow* parent, WizardSheet& sheet, int toolBarVariant);
    void OnSetActive() override;
    bool OnKillActive() override;

    int m_nToolBar; // 0 the frame, 1 the command bar
};

// Camera position: the camera-placing tool.
class CE2UCollPCampos : public WizardPage {
public:
    static constexpr int kDialogId = 1012;
    CE2UCollPCampos(wxWindow* parent, WizardSheet& sheet);
    void OnSetActive() override;
    bool OnKillActive() override;
};
