#pragma once
// The multibody property sheet: six pages over a working copy of the
// program's multibody system, which reaches the program only when the user
// applies (OK or Apply) and only when a page has changes.
#include "platform/ui/PropertySheet.h"
#include "program/model/multibody/MBWorkingCopy.h"
#include "program/windows/multibody/MBSysOccupant.h"

class CMBSystem;
class CPMBSysBodies;
class CPMBSysJoints;
class CPMBSysSDampers;
class CPMBSysContacts;
class CPMBSysSettings;

class CMBSysPSheet : public ui::PropertySheet, public MBSheetLink {
public:
    // The pages in their order.
    enum PageIndex : int {
        kPageBodies = 0,
        kPageJoints = 1,
        kPageSpringDampers = 2,
        kPageSettings = 3,
        kPageOccupant = 4,
        kPageContacts = 5,
    };

    explicit CMBSysPSheet(wxWindow* parent);
    ~CMBSysPSheet() override;

    int OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void OnPageModified(int index, bool changed) override;
    // Commits the working copy and gives every page a fresh one.
    void CommitWorkingCopy() { m_workingCopy.Commit(); }
    CMBSystem* GetWorkingCopy() const { return m_workingCopy.Get(); }
    const MBWorkingCopy& WorkingCopy() const { return m_workingCopy; }

    // Applies the sheet as its Apply button does; false when a page refused.
    bool ApplySheet() override { return Apply(); }
    // While the program's system is being stepped the sheet can be neither
    // applied nor closed; OK, Cancel, Apply and the close box come back after.
    void SetCalculating(bool calculating) override;
    bool IsCalculating() const { return m_bCalculating; }

    CPMBSysBodies* m_pBodies = nullptr;
    CPMBSysJoints* m_pJoints = nullptr;
    CPMBSysSDampers* m_pSpringDampers = nullptr;
    CPMBSysSettings* m_pSettings = nullptr;
    CPMBSysOccupant* m_pOccupant = nullptr;
    CPMBSysContacts* m_pContacts = nullptr;

private:
    MBWorkingCopy m_workingCopy;
    bool m_bCalculating = false;
};

// Command 7031 of the plan view opens the sheet without a parent.
void InstallMultibodySheet();
void RemoveMultibodySheet();
