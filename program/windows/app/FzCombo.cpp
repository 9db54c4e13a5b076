/*
 * Offers the listed vehicles in a read-only combo box and colours its text after the chosen one.
 * FillCarList builds the entries and stores each vehicle's index as client data, which GetSelCar
 * and FindCarItem use to translate between list position and vehicle. Showing the control fills an
 * empty list and hiding it clears the list, so the next showing picks up the current vehicles.
 */
#include "program/windows/app/FzCombo.h"

#include "kzvlib/CLocaleText.h"
#include "platform/ui/Notify.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"

#include <cstdint>

wxIMPLEMENT_DYNAMIC_CLASS(CFzCombo, wxComboBox);

namespace {

// Lighter than this in every component, a colour cannot be read on the white field.
constexpr int kTooLight = 241;

// The pointer only carries the number and must not be dereferenced. Vehicle 0 becomes a null
// pointer, so null doesn't mean "no vehicle" here.
void* CarData(int car)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(car));
}

} // namespace

CFzCombo::CFzCombo() = default;

CFzCombo::CFzCombo(wxWindow* parent, int id)
{
    Create(parent, id);
}

// The base class hides the control while it is taken down: no refill then.
CFzCombo::~CFzCombo()
{
    Unbind(wxEVT_SHOW, &CFzCombo::OnShowWindow, this);
}

bool CFzCombo::Create(wxWindow* parent, int id)
{
    if (!wxComboBox::Create(parent, ui::ToWindowId(id), wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                            wxCB_READONLY | wxCB_DROPDOWN))
        return false;
    Bind(wxEVT_SHOW, &CFzCombo::OnShowWindow, this);
    // A new selection brings its vehicle's colour.
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
        // SetSelection sends no such event, which is why FillCarList and SelectCar call CtlColor
        // themselves.
        CtlColor();
        e.Skip();
    });
    return true;
}

// With the filter on, positions and indices differ: if only vehicles 1 and 3 are towed, they sit
// at positions 0 and 1, labelled 2 and 4. Asking for 3 selects position 1; asking for 2 selects
// nothing.
void CFzCombo::FillCarList(int sel)
{
    Clear();
    const int count = ListedCarCount();
    Enable(count > 0);
    if (count == 0) return;
    // Without a vehicle list this stays -1, and the first entry listed is selected.
    if (sel < 0) sel = g_pCarList ? g_pCarList->GetCurrentIndex() : -1;
    int selection = wxNOT_FOUND;
    for (int i = 0; i < count; ++i) {
        const CCar* car = ListedCar(i);
        if (!car || (m_bTowedOnly && car->m_nTowingVehicle < 0)) continue;
        const std::string number = KZVLib::FormatC("%-2d ", i + 1);
        const int item = Append(wxString(number) + wxString(car->m_strFileName), CarData(i));
        if (selection == wxNOT_FOUND && (i == sel || sel == -1)) selection = item;
    }
    SetSelection(selection);
    CtlColor();
}

int CFzCombo::GetSelCar() const
{
    const int item = GetSelection();
    if (item == wxNOT_FOUND) return -1;
    return static_cast<int>(reinterpret_cast<intptr_t>(GetClientData(static_cast<unsigned>(item))));
}

int CFzCombo::FindCarItem(int car) const
{
    for (unsigned item = 0; item < GetCount(); ++item)
        if (GetClientData(item) == CarData(car)) return static_cast<int>(item);
    return -1;
}

void CFzCombo::SelectCar(int car)
{
    const int item = FindCarItem(car);
    SetSelection(item < 0 ? wxNOT_FOUND : item);
    CtlColor();
}

void CFzCombo::GetSelText(std::wstring& text) const
{
    const int item = GetSelection();
    text = item == wxNOT_FOUND ? std::wstring() : GetString(static_cast<unsigned>(item)).ToStdWstring();
}

bool CFzCombo::CtlColor()
{
    if (ListedCarCount() == 0) return false;
    const CCar* car = ListedCar(GetSelCar());
    if (!car) return true;
    const uint32_t front = car->m_Colors[0];
    const int red = front & 0xFF, green = (front >> 8) & 0xFF, blue = (front >> 16) & 0xFF;
    // All three parts must be light: (245, 250, 241) turns black, while yellow (255, 255, 0) is
    // kept.
    if (red >= kTooLight && green >= kTooLight && blue >= kTooLight)
        SetForegroundColour(*wxBLACK);
    else
        SetForegroundColour(wxColour(red, green, blue));
    return true;
}

void CFzCombo::OnShowWindow(wxShowEvent& event)
{
    if (event.IsShown()) {
        if (GetCount() == 0) FillCarList(-1);
    } else {
        Clear();
    }
    event.Skip();
}
