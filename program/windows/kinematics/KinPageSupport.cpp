/*
 * Joins the kinematics pages to the rest of the program: result windows, context help, unit words
 * and edits that calculate when left. Help runs in two stages: the F1 hook on the top-level window
 * turns the key into a wxHelpEvent at the focused control, and this climbs to the page, whose
 * handler opens the pop-up. The number exchange and the unit words must use the same unit setting,
 * or the labels and figures disagree.
 */
#include "program/windows/kinematics/KinPageSupport.h"

#include "kzvlib/KZVHelp.h"
#include "kzvlib/KZVWinApp.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DataExchange.h"
#include "program/app/ColvexApp.h"
#include "program/app/ToolWindows.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/model/kinematics/KinReportLines.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"
#include "zeichna/document/LibraryEntryPoints.h"

#include <wx/cshelp.h>
#include <wx/gdicmn.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <cmath>

void AppKinResultWindows::RefreshValues()
{
    if (CColvexApp* app = AppIfAny()) app->UpdateValuesWnd();
}

void AppKinResultWindows::UpdateDiagrams()
{
    for (ToolWindow* w : ToolWindows().All(ToolSlot::DiagramWnd)) w->Update();
}

void AppKinResultWindows::ShowDiagrams()
{
    if (CColvexApp* app = AppIfAny()) app->ShowDiagrams(kShowNormal);
}

void BindKinPageHelp(wxWindow* page)
{
    page->Bind(wxEVT_HELP, [page](wxHelpEvent& e) {
        auto* control = dynamic_cast<wxWindow*>(e.GetEventObject());
        // The page itself and controls without a positive id have no topic here, so the event goes
        // on to the windows above.
        if (!control || control == page || ui::ControlId(control) <= 0) {
            e.Skip();
            return;
        }
        KZVLib::AppWinHelp(static_cast<uint32_t>(ui::ControlId(control)), KZVLib::HELP_CONTEXTPOPUP);
    });
}

void BindKinHelpKey(wxWindow* top)
{
    top->Bind(wxEVT_CHAR_HOOK, [top](wxKeyEvent& e) {
        if (e.GetKeyCode() != WXK_F1 || e.HasAnyModifiers()) {
            e.Skip();
            return;
        }
        wxWindow* focus = wxWindow::FindFocus();
        // The focus may lie nowhere or in another top-level window; then the window that received
        // the key stands in. If that fails too, F1 is swallowed.
        if (!focus || wxGetTopLevelParent(focus) != top) focus = dynamic_cast<wxWindow*>(e.GetEventObject());
        if (!focus) return;
        wxHelpEvent help(wxEVT_HELP, focus->GetId(), wxDefaultPosition, wxHelpEvent::Origin_Keyboard);
        help.SetEventObject(focus);
        focus->GetEventHandler()->ProcessEvent(help);
    });
}

void DDX_KinValue(ui::DataExchange* pDX, int id, double& value, double factor, int decimals)
{
    if (!pDX->m_bSaveAndValidate) {
        // With factor 3.6 and one decimal, 13.87 shows as 49.9 and reads back as 13.861, so an
        // untouched field can still change its value.
        double shown = Round(value * factor, decimals);
        if (!std::isfinite(shown)) shown = 0;
        DDX_Double(pDX, id, shown, decimals);
        return;
    }
    double typed = 0;
    DDX_Double(pDX, id, typed, decimals);
    // A zero factor leaves value as it was instead of dividing by zero.
    if (factor != 0) value = typed / factor;
}

std::wstring KinLengthUnit()
{
    return L"[" + KinReport::LengthUnitWord() + L"]";
}

std::wstring KinSpeedUnit()
{
    return L"[" + KinReport::WithSpeedUnit(L"km/h") + L"]";
}

std::wstring KinAccelUnit()
{
    std::wstring word = L"m/s²";
    if (const KZVLib::CKZVWinApp* app = AppObject()) app->ReplaceAccelUnitString(word, 0);
    return L"[" + word + L"]";
}

std::wstring KinMassUnit()
{
    std::wstring word = L"[kg]";
    ReplaceMassUnitString(word);
    return word;
}

void CalculateOnLeave(wxTextCtrl* edit, std::function<void()> calculate)
{
    edit->Bind(wxEVT_KILL_FOCUS, [edit, calculate = std::move(calculate)](wxFocusEvent& e) {
        e.Skip();
        // Clearing the modified mark before the calculation means that passing through the edit
        // again without typing starts nothing.
        if (!edit->IsModified()) return;
        edit->DiscardEdits();
        // After the toolkit has moved the focus on.
        edit->CallAfter(calculate);
    });
}

void ForgetEdits(wxWindow* page)
{
    for (wxWindow* child : page->GetChildren())
        if (auto* edit = dynamic_cast<wxTextCtrl*>(child)) edit->DiscardEdits();
}

std::vector<int> SetTextTabStops(wxTextCtrl* text, std::initializer_list<int> dialogUnits)
{
    std::vector<int> pixels;
    wxArrayInt stops;
    // The toolkit takes tab stops in tenths of a millimetre.
    const int ppi = wxGetDisplayPPI().x > 0 ? wxGetDisplayPPI().x : 96;
    for (const int dlu : dialogUnits) {
        pixels.push_back(text->GetParent()->ConvertDialogToPixels(wxPoint(dlu, 0)).x);
        // 48 pixels at 96 ppi give 48 × 254 / 96 = 127 tenths, that is 12.7 mm.
        stops.Add(static_cast<int>(std::lround(pixels.back() * 254.0 / ppi)));
    }
    wxTextAttr tabs;
    tabs.SetTabs(stops);
    // The default style covers text added later, SetStyle the text already there.
    text->SetDefaultStyle(tabs);
    text->SetStyle(0, text->GetLastPosition(), tabs);
    return pixels;
}
