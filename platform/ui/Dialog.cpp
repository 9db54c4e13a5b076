/*
 * Runs the life cycle of dialogs and property pages. On set-up the controls are attached,
 * OnInitDialog loads them, and the layout is then enlarged where the new texts need it.
 * NotificationTranslator turns toolkit events into calls on its target, here the dialog or page
 * itself. Values travel through UpdateData, which runs DoDataExchange inside RunExchange; a
 * refused value comes back as false, and Dialog::OnOK then leaves the dialog open.
 */
#include "platform/ui/Dialog.h"

#include "platform/ui/ComboWidths.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/PropertySheet.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combo.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace ui {

namespace {

// Turns the UserException of a failed binding into false; other exceptions pass through. The
// lockout is a scope object, so the previous lockout window comes back on either way out, which
// also lets exchanges nest.
bool RunExchange(wxWindow* window, bool save, const std::function<void(DataExchange*)>& exchange)
{
    DataExchange dx(window, save);
    LockoutNotify lockout(window);
    try {
        exchange(&dx);
    } catch (const UserException&) {
        return false;
    }
    return true;
}

// The texts set up (the placeholders' strings among them) may be longer than
// those the window was laid out for. A window that lays its controls out
// itself is left alone, and so is one docked in a frame, whose layout is the
// frame's.
struct LaidOut {
    wxSize client;
};

LaidOut LaidOutNow(wxWindow* window)
{
    return {window->GetClientSize()};
}

// A window that sized itself in its set-up is left alone as well.
void MakeRoomAfterSetUp(wxWindow* window, LaidOut before)
{
    // Acts only on a window with a sizer and automatic layout inside a wxDialog, and only if the
    // client size is still the one taken before the set-up.
    wxSizer* sizer = window->GetSizer();
    if (!sizer || !window->GetAutoLayout() || !dynamic_cast<wxDialog*>(wxGetTopLevelParent(window))) return;
    if (window->GetClientSize() != before.client) return;
    MakeRoomForControls(window);
}

// Walks down through the children but not into a combo, and sets widened without ever clearing it,
// so one flag serves the whole recursion.
void WidenCombos(wxWindow* window, bool& widened)
{
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel()) continue;
        const bool combo =
            dynamic_cast<wxComboBox*>(child) || dynamic_cast<wxChoice*>(child) || dynamic_cast<wxComboCtrl*>(child);
        if (!combo) {
            WidenCombos(child, widened);
            continue;
        }
        const wxSize min = child->GetMinSize();
        const int needed = child->GetBestSize().x;
        // A combo is left alone if its minimum is wide enough, or if it has no minimum and its
        // present width will do. With 120 needed, no minimum and a width of 80, both become 120;
        // with a minimum of 60 and a width of 150, only the minimum is raised.
        if (min.x >= needed || (min.x < 0 && child->GetSize().x >= needed)) continue;
        child->SetMinSize(wxSize(needed, min.y));
        if (child->GetSize().x < needed) child->SetSize(wxSize(needed, child->GetSize().y));
        // The windows around it (a sheet's pages among them) need the room again.
        child->InvalidateBestSize();
        widened = true;
    }
}

} // namespace

bool WidenCombosToTheirTexts(wxWindow* window)
{
    bool widened = false;
    WidenCombos(window, widened);
    if (widened) MakeRoomForControls(window);
    return widened;
}

// Lays out again from the window up to its top-level window, because a larger child changes what
// each sizer around it needs. Only the top-level window is resized, and it only grows: a client
// area of 300 by 200 with 340 by 180 needed becomes 340 by 200.
void MakeRoomForControls(wxWindow* window)
{
    for (wxWindow* w = window; w; w = w->IsTopLevel() ? nullptr : w->GetParent()) {
        wxSizer* sizer = w->GetSizer();
        if (!sizer) continue;
        const wxSize needed = sizer->GetMinSize();
        const wxSize client = w->GetClientSize();
        if (w->IsTopLevel() && (client.x < needed.x || client.y < needed.y))
            w->SetClientSize(wxSize(std::max(client.x, needed.x), std::max(client.y, needed.y)));
        w->Layout();
    }
}

// Command events travel up from the controls, so one binding on the window serves them all,
// including controls made later. An event the target does not handle is skipped and goes on to the
// next handler.
NotificationTranslator::NotificationTranslator(wxWindow* window, NotificationTarget* target)
    : m_window(window), m_target(target)
{
    auto command = [this](int code) {
        return [this, code](wxCommandEvent& e) {
            auto* control = dynamic_cast<wxWindow*>(e.GetEventObject());
            if (!m_target->OnCommand(code, FromWindowId(e.GetId()), control)) e.Skip();
        };
    };
    window->Bind(wxEVT_TEXT, command(EN_CHANGE));
    window->Bind(wxEVT_CHECKBOX, command(BN_CLICKED));
    window->Bind(wxEVT_RADIOBUTTON, command(BN_CLICKED));
    window->Bind(wxEVT_COMBOBOX, command(CBN_SELCHANGE));
    window->Bind(wxEVT_CHOICE, command(CBN_SELCHANGE));
    window->Bind(wxEVT_LISTBOX, command(LBN_SELCHANGE));
    // The hook sees Enter before the control and the default button do, so a target that returns
    // true keeps the key from pressing OK. Enter with a modifier is passed on.
    window->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if ((e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER) && !e.HasAnyModifiers()) {
            auto* control = dynamic_cast<wxWindow*>(e.GetEventObject());
            if (m_target->OnReturn(control ? control : wxWindow::FindFocus())) return;
        }
        e.Skip();
    });
    auto spin = [this](wxSpinEvent& e) {
        auto* control = dynamic_cast<wxWindow*>(e.GetEventObject());
        Notification n;
        n.code = UDN_DELTAPOS;
        n.id = FromWindowId(e.GetId());
        n.window = control;
        // Up gives a delta of 1 and down -1. The step is vetoed only when the target both handles
        // the notification and sets refuse.
        n.delta = e.GetEventType() == wxEVT_SPIN_UP ? 1 : -1;
        if (m_target->OnNotify(n)) {
            if (n.refuse) e.Veto();
            return;
        }
        e.Skip();
    };
    window->Bind(wxEVT_SPIN_UP, spin);
    window->Bind(wxEVT_SPIN_DOWN, spin);
}

void NotificationTranslator::AttachControls()
{
    std::function<void(wxWindow*)> walk = [&](wxWindow* parent) {
        for (wxWindow* child : parent->GetChildren()) {
            if (child->IsTopLevel()) continue;
            AttachControl(child);
            walk(child);
        }
    };
    walk(m_window);
}

void NotificationTranslator::AttachControl(wxWindow* control)
{
    // The set remembers what is bound, so AttachControls can run again, as it does at each showing
    // of a dialog, without binding a control twice.
    if (!m_attached.insert(control).second) return;
    if (dynamic_cast<wxTextCtrl*>(control) || dynamic_cast<wxComboBox*>(control)) {
        control->Bind(wxEVT_KILL_FOCUS, [this, control](wxFocusEvent& e) {
            // Focus events do not travel up to the parent, hence the binding on the control
            // itself. They are skipped before the target is called, so the control still does its
            // own focus work, and the target's answer is not used.
            e.Skip();
            m_target->OnCommand(EN_KILLFOCUS, ControlId(control), control);
        });
        control->Bind(wxEVT_SET_FOCUS, [this, control](wxFocusEvent& e) {
            e.Skip();
            m_target->OnCommand(EN_SETFOCUS, ControlId(control), control);
        });
    }
    if (dynamic_cast<wxSpinButton*>(control)) {
        control->Bind(wxEVT_LEFT_UP, [this, control](wxMouseEvent& e) {
            e.Skip();
            m_target->OnEndScroll(control);
        });
        control->Bind(wxEVT_KEY_UP, [this, control](wxKeyEvent& e) {
            e.Skip();
            if (e.GetKeyCode() == WXK_UP || e.GetKeyCode() == WXK_DOWN) m_target->OnEndScroll(control);
        });
    }
    // Release of the arrow keys in a spin's edit ends the spinning as well.
    if (dynamic_cast<wxTextCtrl*>(control)) {
        control->Bind(wxEVT_KEY_UP, [this, control](wxKeyEvent& e) {
            e.Skip();
            if (e.GetKeyCode() == WXK_UP || e.GetKeyCode() == WXK_DOWN) m_target->OnEndScroll(control);
        });
    }
}

Dialog::Dialog(wxWindow* parent, const wxString& title, long style)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, style), m_translator(this, this)
{
    Bind(wxEVT_INIT_DIALOG, &Dialog::HandleInit, this);
    // OnCommand is asked first, so a derived dialog can take over any button, OK and Cancel
    // included; only what it leaves reaches OnOK and OnCancel.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
        const int id = FromWindowId(e.GetId());
        if (OnCommand(BN_CLICKED, id, dynamic_cast<wxWindow*>(e.GetEventObject()))) return;
        if (id == IDOK)
            OnOK();
        else if (id == IDCANCEL)
            OnCancel();
        else
            e.Skip();
    });
    Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
        e.Skip();
        // Hiding the dialog ends the showing, so the next one runs the set-up again and reloads
        // the controls.
        if (!e.IsShown()) m_initialized = false;
    });
}

Dialog::~Dialog() = default;

void Dialog::HandleInit(wxInitDialogEvent&)
{
    // The toolkit may ask twice for one showing.
    if (m_initialized) return;
    m_initialized = true;
    m_translator.AttachControls();
    // The size must be taken before OnInitDialog, since a difference afterwards is how a window
    // that sized itself is recognised.
    const LaidOut before = LaidOutNow(this);
    OnInitDialog();
    // The combos are measured after OnInitDialog, which may have filled them. When one was
    // widened, room has already been made and the second step is not needed.
    if (!WidenCombosToTheirTexts(this)) MakeRoomAfterSetUp(this, before);
}

int Dialog::OnInitDialog()
{
    UpdateData(false);
    return 1;
}

bool Dialog::UpdateData(bool save)
{
    return RunExchange(this, save, [this](DataExchange* dx) { DoDataExchange(dx); });
}

void Dialog::OnOK()
{
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
}

void Dialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

// A modal dialog has to leave its event loop through EndModal; one shown without a loop only
// stores the code and hides. Both store the toolkit's id, which DoModal translates back.
void Dialog::EndDialog(int result)
{
    if (IsModal()) {
        EndModal(ToWindowId(result));
    } else {
        SetReturnCode(ToWindowId(result));
        Hide();
    }
}

int Dialog::DoModal()
{
    return FromWindowId(ShowModal());
}

wxWindow* Dialog::GetDlgItem(int id) const
{
    return FindControl(this, id);
}

wxSizer* Dialog::MakeOkCancel()
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    row->Add(ok, 0, wxALL, 4);
    row->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 4);
    return row;
}

PropertyPage::PropertyPage(wxWindow* parent, const wxString& caption)
    : wxPanel(parent, wxID_ANY), m_translator(this, this)
{
    SetLabel(caption);
    // A page's buttons are its own; the sheet sees only those it leaves.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
        if (!OnCommand(BN_CLICKED, FromWindowId(e.GetId()), dynamic_cast<wxWindow*>(e.GetEventObject()))) e.Skip();
    });
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) {
        // Unlike a dialog's, this flag is not cleared on hiding, so a page is set up once in its
        // life.
        if (m_initialized) return;
        m_initialized = true;
        m_translator.AttachControls();
        const LaidOut before = LaidOutNow(this);
        OnInitDialog();
        if (!WidenCombosToTheirTexts(this)) MakeRoomAfterSetUp(this, before);
    });
}

int PropertyPage::OnInitDialog()
{
    UpdateData(false);
    return 1;
}

bool PropertyPage::UpdateData(bool save)
{
    return RunExchange(this, save, [this](DataExchange* dx) { DoDataExchange(dx); });
}

bool PropertyPage::OnApply()
{
    OnOK();
    return true;
}

// The flag is stored before the nearest sheet above is told, so IsModified already gives the new
// state when the sheet asks. A page outside a sheet just keeps the flag.
void PropertyPage::SetModified(bool changed)
{
    m_modified = changed;
    for (wxWindow* w = GetParent(); w; w = w->GetParent())
        if (auto* sheet = dynamic_cast<PropertySheet*>(w)) {
            sheet->PageModified();
            sheet->OnPageModified(sheet->IndexOf(this), changed);
            break;
        }
}

} // namespace ui
