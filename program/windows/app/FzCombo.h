#pragma once
// The drop-down list through which dialogs let the user choose one of the
// project's vehicles. Each entry keeps its vehicle index, so that a filtered
// list still names the right vehicle; the text is written in the selected
// vehicle's front colour.
#include <wx/combobox.h>

#include <string>

class CFzCombo : public wxComboBox {
public:
    // Two-step creation, so that the control can be made by its class name.
    CFzCombo();
    CFzCombo(wxWindow* parent, int id);
    ~CFzCombo() override;
    bool Create(wxWindow* parent, int id);

    // Refills the list and selects that vehicle (-1: the current one).
    void FillCarList(int sel);
    // The vehicle index of the selected entry; -1 when nothing is selected.
    int GetSelCar() const;
    // The list position of the vehicle's entry; -1 when it is not listed.
    int FindCarItem(int car) const;
    // Selects the vehicle's entry; clears the selection when it is not listed.
    void SelectCar(int car);
    void GetSelText(std::wstring& text) const;

    // Sets the text colour from the selected vehicle; false when there is no
    // vehicle (the default colours stay).
    bool CtlColor();

    // When not 0, only vehicles that have a towing vehicle are listed.
    int m_bTowedOnly = 0;

private:
    void OnShowWindow(wxShowEvent& event);

    wxDECLARE_DYNAMIC_CLASS(CFzCombo);
};
