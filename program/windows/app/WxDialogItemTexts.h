#pragma once
// The texts of a window's controls by id, for the unit exchanges of dialogs.
#include "program/core/UnitTexts.h"

class wxWindow;

class WxDialogItemTexts : public DialogItemTexts {
public:
    explicit WxDialogItemTexts(wxWindow* dialog) : m_dialog(dialog) {}
    // Empty for an id the window lacks.
    std::wstring GetItemText(int id) const override;
    // Does nothing for an id the window lacks; an edit field takes the text
    // without reporting a change.
    void SetItemText(int id, const std::wstring& text) override;

private:
    wxWindow* m_dialog;
};
