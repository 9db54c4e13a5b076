#pragma once
// What the three pages of the kinematics window share: the windows that show
// simulated results, the context help of their controls, and numbers in
// edits shown in the user's units.
#include "program/model/kinematics/KinTransfer.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class wxTextCtrl;
class wxWindow;
namespace ui {
class DataExchange;
}

// The values window and the diagram windows of the application.
class AppKinResultWindows : public KinResultWindows {
public:
    void RefreshValues() override;
    void UpdateDiagrams() override;
    void ShowDiagrams() override;
};

// A help request over a control of the page shows that control's context
// pop-up.
void BindKinPageHelp(wxWindow* page);

// F1 in the window sends a help request to the control with the focus.
void BindKinHelpKey(wxWindow* top);

// value × factor rounded to decimals on the way out; the typed number ÷
// factor on the way back, with the framework's message when the text is no
// number.
void DDX_KinValue(ui::DataExchange* pDX, int id, double& value, double factor, int decimals);

// Tab stops of a multi-line text at these dialog units; the stops in pixels.
std::vector<int> SetTextTabStops(wxTextCtrl* text, std::initializer_list<int> dialogUnits);

// The user's unit words in brackets, as the pages' unit labels show them.
std::wstring KinLengthUnit();
std::wstring KinSpeedUnit();
std::wstring KinAccelUnit();
std::wstring KinMassUnit();

// The edit runs calculate when the user leaves it after changing its text.
void CalculateOnLeave(wxTextCtrl* edit, std::function<void()> calculate);
// After a refused value: the edits count as unchanged, so that the message's
// taking of the focus does not ask again.
void ForgetEdits(wxWindow* page);
