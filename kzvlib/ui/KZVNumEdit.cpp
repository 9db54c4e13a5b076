/*
 * Implements an edit for numbers that can also be stepped by a spin button or the mouse wheel.
 * Both ways read the number at the start of the text, add a multiple of m_dDeltaSpin and write the
 * result through SetStepValue. Typed characters are filtered in OnChar. The flag m_bInputOff
 * blocks all three, and code that changes it must call UpdateState to bring the control in line,
 * as OnInput does.
 */
#include "kzvlib/ui/KZVNumEdit.h"

#include "kzvlib/AppObject.h"
#include "kzvlib/KZVResourceHandler.h"
#include "platform/ui/MenuItems.h"
#include "kzvlib/CLocaleText.h"

#include <wx/menu.h>
#include <wx/settings.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>

namespace KZVLib {

// Red sits in the lowest byte, so 0xFFECCC is red 0xCC, green 0xEC and blue 0xFF.
wxColour ToWxColour(ColorRef c)
{
    return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

CKZVNumEdit::CKZVNumEdit(wxWindow* parent, int id, const wxString& text, const wxPoint& pos, const wxSize& size)
    : wxTextCtrl(parent, id, text, pos, size)
{
    Bind(wxEVT_CHAR, &CKZVNumEdit::OnChar, this);
    Bind(wxEVT_MOUSEWHEEL, &CKZVNumEdit::OnMouseWheel, this);
    Bind(wxEVT_CONTEXT_MENU, &CKZVNumEdit::OnContextMenu, this);
    Bind(wxEVT_LEFT_DCLICK, &CKZVNumEdit::OnLButtonDblClk, this);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnInput(); }, kInputCommand);
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        e.Skip();
        // After the toolkit's own focus handling, which places the caret.
        if (m_bSelectOnFocus) CallAfter([this] { SelectAll(); });
    });
}

CKZVNumEdit::~CKZVNumEdit()
{
    if (m_pSpin) m_pSpin->Destroy();
}

// A second call changes the step and keeps the button. The button is a child of the edit's parent,
// placed just right of the edit, which is why Show has to pass visibility on to it.
void CKZVNumEdit::InitSpinButton(double step)
{
    m_dDeltaSpin = step;
    if (m_pSpin) return;
    const wxRect r = GetRect();
    // The spin's own id does not matter: its notifications are told apart
    // by the window.
    m_pSpin = new wxSpinButton(GetParent(), wxID_ANY, wxPoint(r.GetRight() + 1, r.y), wxDefaultSize,
                               wxSP_VERTICAL | wxSP_ARROW_KEYS);
    // As high as the edit, but never lower than the toolkit draws its arrows.
    m_pSpin->SetInitialSize(wxSize(-1, std::max(r.height, m_pSpin->GetBestSize().y)));
    // The position itself is not used, just the change of each click, so the range is as wide as
    // possible to keep the button from stopping at an end.
    m_pSpin->SetRange(INT_MIN, INT_MAX);
    m_pSpin->Show(IsShown());
}

bool CKZVNumEdit::Show(bool show)
{
    const bool changed = wxTextCtrl::Show(show);
    if (m_pSpin) m_pSpin->Show(show);
    return changed;
}

// Reads with a point as the separator whatever the user's locale. "12.5 mm" gives 12.5, and text
// without a number at its start gives 0.
double CKZVNumEdit::LeadingNumber(const wxString& text)
{
    const std::string s = text.utf8_string();
    return strtod_l(s.c_str(), nullptr, KZVLib::CLocale());
}

wxString CKZVNumEdit::FormatStep(double value)
{
    // Large enough for the longest double in this form: sign, 309 digits, point and 6 decimals
    // make 317 characters.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    std::string s(buf, r.ptr);
    while (!s.empty() && s.back() == '0' && s.find('.') != std::string::npos) s.pop_back();
    return wxString::FromUTF8(s);
}

double CKZVNumEdit::WheelFactor(bool ctrl, bool shift)
{
    // Both keys together have to be tested first, or Shift alone would match and give 0.1.
    if (ctrl && shift) return 0.01;
    if (shift) return 0.1;
    if (ctrl) return 10;
    return 1;
}

void CKZVNumEdit::SetStepValue(double value)
{
    SetValue(FormatStep(value));
    // A stepped value is the user's input as much as a typed one.
    MarkDirty();
}

// The control's own background applies always with m_bBackAlways, or while input is on with
// m_bBackWhenInputOn; otherwise the system colour is used.
void CKZVNumEdit::UpdateState()
{
    SetEditable(!m_bInputOff);
    const bool ownBack = m_bBackAlways || (m_bBackWhenInputOn && !m_bInputOff);
    SetForegroundColour(m_bUseTextColor ? ToWxColour(m_crText) : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    SetBackgroundColour(ownBack ? ToWxColour(m_crBack) : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    Refresh();
}

// Returns 0 for a notification from another window, so that the caller can tell it was not handled
// here.
int CKZVNumEdit::OnDeltaPosSpin(const ui::Notification& n)
{
    if (!m_pSpin || n.window != m_pSpin) return 0;
    OnDeltaPosSpin(m_pSpin->GetValue(), n.delta);
    return 1;
}

void CKZVNumEdit::OnDeltaPosSpin(int, int change)
{
    if (m_bInputOff) return;
    SetStepValue(LeadingNumber(GetValue()) + change * m_dDeltaSpin);
}

void CKZVNumEdit::OnChar(wxKeyEvent& event)
{
    const wxChar c = event.GetUnicodeKey();
    // Keys without a character (arrows, Delete, ...) keep their own handling.
    if (c == WXK_NONE) {
        event.Skip();
        return;
    }
    if (c == WXK_BACK) {
        event.Skip();
        return;
    }
    const wxString text = GetValue();
    const bool hasSign = text.find_first_of("+-") != wxString::npos;
    const bool hasSeparator = text.find_first_of(".,") != wxString::npos;
    long from = 0, to = 0;
    GetSelection(&from, &to);
    bool ok = wxString("0123456789.,-+").Find(c) != wxNOT_FOUND;
    // One sign and one separator are allowed: "1.5" with the caret at its end refuses a further
    // point or comma. With the caret or selection at the start of existing text this check is left
    // out, so that a selected number can be typed over.
    if (ok && !(from == 0 && !text.empty())) {
        if ((c == '+' || c == '-') && hasSign) ok = false;
        if ((c == '.' || c == ',') && hasSeparator) ok = false;
    }
    if (!ok || m_bInputOff) {
        wxBell();
        return;
    }
    // A comma is stored as a point because LeadingNumber would stop at it. The event is not
    // skipped, or the character would be inserted twice.
    WriteText(wxString(c == ',' ? wxChar('.') : c));
    MarkDirty();
}

void CKZVNumEdit::OnMouseWheel(wxMouseEvent& event)
{
    if (m_bInputOff) return;
    int distance = event.GetWheelRotation();
    // A turn smaller than a notch of 120 counts as a whole one, and larger turns are cut to whole
    // notches: 30 becomes 120, 300 becomes 240.
    if (distance > -120 && distance < 120) distance = distance < 0 ? -120 : 120;
    distance = distance / 120 * 120;
    const double factor = WheelFactor(event.ControlDown(), event.ShiftDown());
    // With a step of 0.5, a turn of 240 and Shift held, the value changes by 2 * 0.5 * 0.1 = 0.1.
    SetStepValue(LeadingNumber(GetValue()) + (distance / 120) * m_dDeltaSpin * factor);
    event.m_wheelRotation = distance;
    event.Skip();
}

void CKZVNumEdit::OnContextMenu(wxContextMenuEvent& event)
{
    if (!GetKZVApp()) return;
    if (!m_bContextMenu) {
        event.Skip();
        return;
    }
    const std::unique_ptr<wxMenu> menu = LoadInputMenu();
    if (!menu) return;
    wxPoint at = event.GetPosition();
    // A menu opened from the keyboard has no mouse position and appears near the edit's top left
    // corner.
    at = at == wxDefaultPosition ? wxPoint(5, 5) : ScreenToClient(at);
    PopupMenu(menu.get(), at);
}

namespace {

// Entries copied into a menu of their own, so that the pop-up is shown
// without its resource menu; the input entry becomes checkable.
void CopyEntries(const wxMenu& from, wxMenu& to)
{
    for (const wxMenuItem* item : from.GetMenuItems()) {
        if (item->IsSeparator()) {
            to.AppendSeparator();
        } else if (item->IsSubMenu()) {
            // The new submenu passes to the menu it is appended to, which deletes it.
            auto* sub = new wxMenu;
            CopyEntries(*item->GetSubMenu(), *sub);
            to.AppendSubMenu(sub, item->GetItemLabel());
        } else {
            const int command = ui::FromWindowId(item->GetId());
            ui::AppendMenuCommand(to, command, item->GetItemLabel(), item->GetHelp(),
                                  command == CKZVNumEdit::kInputCommand ? wxITEM_CHECK : item->GetKind());
        }
    }
}

} // namespace

// Copies the first submenu of the resource menu, since a pop-up needs the entries and not the bar
// around them. Null without a handler, menu or submenu.
std::unique_ptr<wxMenu> CKZVNumEdit::LoadInputMenu() const
{
    const KZVResourceHandler* handler = KZVResourceHandler::pKZVResourceHandler;
    if (!handler) return nullptr;
    wxMenu resource;
    if (!handler->LoadMenuW(kInputMenu, resource)) return nullptr;
    for (const wxMenuItem* item : resource.GetMenuItems()) {
        if (!item->IsSubMenu()) continue;
        auto menu = std::make_unique<wxMenu>();
        CopyEntries(*item->GetSubMenu(), *menu);
        if (wxMenuItem* input = menu->FindItem(ui::ToWindowId(kInputCommand))) input->Check(!m_bInputOff);
        return menu;
    }
    return nullptr;
}

void CKZVNumEdit::OnLButtonDblClk(wxMouseEvent& event)
{
    if (m_bDblClkToggle) OnInput();
    event.Skip();
}

// Turns input off when it is on and back on when it is off.
void CKZVNumEdit::OnInput()
{
    m_bInputOff = !m_bInputOff;
    UpdateState();
}

CKZVStatic::CKZVStatic(wxWindow* parent, int id, const wxString& label, const wxPoint& pos, const wxSize& size)
    : wxStaticText(parent, id, label, pos, size)
{
    SetForegroundColour(ToWxColour(m_crText));
}

} // namespace KZVLib
