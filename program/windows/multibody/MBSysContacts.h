#pragma once
// The contacts page of the multibody sheet: which bodies the chosen body may
// touch, as ticks in a list of all bodies.
#include "platform/ui/Dialog.h"
#include "program/windows/multibody/MBPage.h"

#include <cstdint>
#include <vector>

class CMBSystem;
class wxCheckListBox;
class wxChoice;
class wxContextMenuEvent;

class CPMBSysContacts : public ui::PropertyPage, public CMBSheetPage {
public:
    static constexpr int kTemplateId = 1013;
    static constexpr uint32_t kTitle = 6337;
    static constexpr uint32_t kContextMenu = 15133;
    enum : int {
        IDC_MB_BODY = 1336,
        IDC_MB_CONTACTLIST = 1551,
        ID_MB_CHECKALL = 7026,
        ID_MB_UNCHECKALL = 7027,
    };

    explicit CPMBSysContacts(wxWindow* parent);

    // The sheet's working copy (not owned).
    void SetSystem(CMBSystem* system) override { m_pSystem = system; }
    CMBSystem* GetSystem() const { return m_pSystem; }

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnApply() override;
    void OnSetActive() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    // The commands of the page's context menu it carries out.
    static const std::vector<int>& HandledCommands();

    void OnCheckAll();
    void OnUncheckAll();

    int32_t m_nSelected = -1; // the body whose contacts are shown, -1 none

private:
    void FillCombo();
    void FillList();
    void EnableList();
    void OnBodyChange();
    void OnContextMenu(wxContextMenuEvent& event);
    void SetAllChecks(bool check);

    CMBSystem* m_pSystem = nullptr;
    wxChoice* m_pCombo;
    wxCheckListBox* m_pList;
    bool m_bActivated = false;
};
