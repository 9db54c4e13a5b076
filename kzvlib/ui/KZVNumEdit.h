#pragma once
// The edit through which dialogs take numbers: only the characters of a
// number, a typed comma becomes a point, steps with its spin button and the
// wheel, input switched on and off, colours that show the state.
#include "platform/ui/Notify.h"

#include <wx/menu.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdint>
#include <memory>
#include <string>

namespace KZVLib {

// Colours as the dialogs give them: red in the low byte.
using ColorRef = uint32_t;
wxColour ToWxColour(ColorRef c);

class CKZVNumEdit : public wxTextCtrl {
public:
    CKZVNumEdit(wxWindow* parent, int id, const wxString& text = wxString(), const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);
    ~CKZVNumEdit() override;

    // Makes the spin button beside the edit; once per edit.
    void InitSpinButton(double step);
    void SetDeltaSpin(double step) { m_dDeltaSpin = step; }
    wxSpinButton* GetSpinCtrl() const { return m_pSpin; }
    // Applies m_bInputOff and the colour switches.
    void UpdateState();
    // 1 when the notification came from this edit's spin button (the step is
    // applied), 0 otherwise; the dialogs forward their spin notifications.
    int OnDeltaPosSpin(const ui::Notification& notification);
    void OnDeltaPosSpin(int position, int change);

    bool Show(bool show = true) override;

    // The text read as a number: the leading part, a point as separator, 0
    // when it is none.
    static double LeadingNumber(const wxString& text);
    // "%lf" with its trailing zeros removed (2 shows as "2.").
    static wxString FormatStep(double value);
    // The wheel's step factor for the modifier keys.
    static double WheelFactor(bool ctrl, bool shift);
    // The first pop-up of the language file's input menu, its entry 7085
    // checked while input is on; null when the file has no such menu.
    std::unique_ptr<wxMenu> LoadInputMenu() const;

    wxSpinButton* m_pSpin = nullptr;
    double m_dDeltaSpin = 0.1;
    int m_bContextMenu = 0;
    int m_bDblClkToggle = 0;
    int m_bInputOff = 0;
    ColorRef m_crText = 0x008000;
    ColorRef m_crBack = 0xC0C000;
    int m_bUseTextColor = 0;
    int m_bBackAlways = 0;
    int m_bBackWhenInputOn = 0;
    int m_bSelectOnFocus = 1;

    static constexpr int kInputCommand = 7085;
    static constexpr int kInputMenu = 313;

private:
    void OnChar(wxKeyEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnLButtonDblClk(wxMouseEvent& event);
    void OnInput();
    void SetStepValue(double value);
};

// A static text in a fixed text colour (yellow).
class CKZVStatic : public wxStaticText {
public:
    CKZVStatic(wxWindow* parent, int id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize);
    ColorRef m_crText = 0x00FFFF;
};

} // namespace KZVLib
