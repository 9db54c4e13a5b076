#pragma once
// The wizard's options page: which pages the wizard shows. A change rebuilds
// the sheet's pages in their fixed order and keeps the choice for the
// project.
#include "program/windows/collision/WizardPage.h"

class wxCheckListBox;

class CE2UCollPOptions : public WizardPage {
public:
    static constexpr int kDialogId = 240;
    enum : int { IDC_WIZARD_PAGES = 1199 };

    CE2UCollPOptions(wxWindow* parent, WizardSheet& sheet);

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void OnSetActive() override;

    wxCheckListBox* GetList() const { return m_pList; }

private:
    void PagesChanged();

    wxCheckListBox* m_pList;
};
