/*
 * Turns a model of command bars into toolkit windows and sends clicks back to the owner as menu
 * events. Callers change the bars in m_bars and then call RecalcLayout, which hands them to the
 * presenter if one is set, or else drops the old rows and builds a panel for each visible bar.
 * m_rows and m_rowBars run in parallel, and m_shown links command numbers to windows, for the
 * plain rows. SaveLayout and LoadLayout carry place and visibility through a profile.
 */
#include "platform/ui/CommandBars.h"

#include "platform/fw/Profile.h"
#include "platform/ui/MenuItems.h"
#include "platform/ui/Notify.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <sstream>

namespace ui {

namespace {

// Depth first, so a control is tested before its own entries, and the first match wins when a
// number occurs twice. The result points into the model's vectors and goes stale once they grow or
// shrink.
CommandBarControl* FindVisible(std::vector<CommandBarControl>& controls, int id)
{
    for (CommandBarControl& c : controls) {
        if (!c.visible) continue;
        if (c.id == id) return &c;
        if (CommandBarControl* found = FindVisible(c.controls, id)) return found;
    }
    return nullptr;
}

void SendCommand(wxWindow* owner, int id)
{
    wxCommandEvent e(wxEVT_MENU, ToWindowId(id));
    e.SetEventObject(owner);
    owner->GetEventHandler()->ProcessEvent(e);
}

void FillMenu(wxMenu& menu, const std::vector<CommandBarControl>& controls)
{
    for (const CommandBarControl& c : controls) {
        if (!c.visible) continue;
        if (c.type == BarControlType::Popup) {
            auto* sub = new wxMenu;
            FillMenu(*sub, c.controls);
            menu.AppendSubMenu(sub, c.caption, c.tooltip)->Enable(c.enabled);
            continue;
        }
        wxMenuItem* item =
            AppendMenuCommand(menu, c.id, c.caption, c.tooltip, c.checked ? wxITEM_CHECK : wxITEM_NORMAL);
        // The toolkit accepts Check on checkable items only, which is why the kind above depends
        // on the same flag.
        if (c.checked) item->Check(true);
        item->Enable(c.enabled);
    }
}

} // namespace

CommandBars::CommandBars(wxWindow* owner) : m_owner(owner) {}

CommandBars::~CommandBars() = default;

CommandBar& CommandBars::AddBar(std::wstring title)
{
    int id = kFirstBarId;
    // Each clash moves to the next number and starts the scan over, because the bars are in no
    // numeric order. With bars 0xE801 and 0xE800 in that order, the second raises id to 0xE801 and
    // the next pass raises it to 0xE802.
    for (bool taken = true; taken && id <= kLastBarId;) {
        taken = false;
        for (const CommandBar& b : m_bars)
            if (b.barId == id) {
                taken = true;
                ++id;
                break;
            }
    }
    CommandBar bar;
    bar.barId = id;
    bar.title = std::move(title);
    m_bars.push_back(std::move(bar));
    return m_bars.back();
}

CommandBar* CommandBars::AddBar(std::wstring title, int barId)
{
    if (barId < 1 || barId > 0xFFFF || FindBar(barId)) return nullptr;
    CommandBar bar;
    bar.barId = barId;
    bar.title = std::move(title);
    m_bars.push_back(std::move(bar));
    return &m_bars.back();
}

CommandBar* CommandBars::FindBar(int barId)
{
    for (CommandBar& bar : m_bars)
        if (bar.barId == barId) return &bar;
    return nullptr;
}

CommandBarControl* CommandBars::FindControl(int id)
{
    for (CommandBar& bar : m_bars)
        if (CommandBarControl* found = FindVisible(bar.controls, id)) return found;
    return nullptr;
}

// Drops the plain windows and their lookup tables but leaves m_bars alone, so RecalcLayout can
// build the rows again from the model.
void CommandBars::Clear()
{
    // A row may be in the middle of handling its own click: it goes at the
    // next idle time, without its number.
    for (wxPanel* row : m_rows) {
        row->Hide();
        if (wxTheApp)
            wxTheApp->ScheduleForDestruction(row);
        else
            row->Destroy();
    }
    m_rows.clear();
    m_rowBars.clear();
    m_shown.clear();
}

// The plain rows go at once, but nothing takes their place until RecalcLayout is called.
void CommandBars::SetPresenter(BarPresenter* presenter)
{
    Clear();
    m_presenter = presenter;
}

void CommandBars::RecalcLayout()
{
    if (m_presenter) {
        m_presenter->ShowBars(*this);
        return;
    }
    Clear();
    for (const CommandBar& bar : m_bars)
        if (bar.visible) ShowBar(bar);
}

void CommandBars::ShowBar(const CommandBar& bar)
{
    // Bar numbers lie above the toolkit's window ids: the rows are known by the model.
    auto* row = new wxPanel(m_owner, wxID_ANY);
    row->SetName(bar.title);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    for (const CommandBarControl& c : bar.controls) {
        // The owner's own windows have no plain form.
        if (!c.visible || (c.type != BarControlType::Button && c.type != BarControlType::Popup)) continue;
        wxWindow* window = nullptr;
        if (c.type == BarControlType::Popup) {
            auto* button =
                new wxButton(row, wxID_ANY, c.caption, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT | wxBORDER_NONE);
            const int id = c.id;
            button->Bind(wxEVT_BUTTON, [this, id, button](wxCommandEvent&) {
                // Looked up by number at click time, as the control seen when the button was made
                // may have moved or gone since.
                CommandBarControl* popup = FindControl(id);
                if (!popup) return;
                wxMenu menu;
                FillMenu(menu, popup->controls);
                menu.Bind(wxEVT_MENU, [this](wxCommandEvent& e) { SendCommand(m_owner, FromWindowId(e.GetId())); });
                // Returns once the menu is closed, so the local menu and its binding last long
                // enough.
                button->PopupMenu(&menu, 0, button->GetSize().y);
            });
            window = button;
        } else {
            auto* button =
                new wxToggleButton(row, wxID_ANY, c.caption, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
            button->SetValue(c.checked);
            const int id = c.id;
            button->Bind(wxEVT_TOGGLEBUTTON, [this, id, button](wxCommandEvent&) {
                // The button shows what the command's handler decides.
                const CommandBarControl* control = FindControl(id);
                // Set before the command goes out, since its handler may rebuild the bars and
                // replace this button. The click has already flipped the toggle, and this puts the
                // model's state back.
                button->SetValue(control && control->checked);
                SendCommand(m_owner, id);
            });
            window = button;
        }
        window->Enable(c.enabled);
        if (!c.tooltip.empty()) window->SetToolTip(c.tooltip);
        sizer->Add(window, 0, wxALL, 1);
        m_shown.push_back({c.id, window});
    }
    row->SetSizer(sizer);
    row->SetSize(row->GetBestSize());
    m_rows.push_back(row);
    m_rowBars.push_back(bar.barId);
}

wxWindow* CommandBars::GetBarWindow(int barId) const
{
    if (m_presenter) return m_presenter->GetBarWindow(barId);
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rowBars[i] == barId) return m_rows[i];
    return nullptr;
}

wxWindow* CommandBars::GetControlWindow(int id) const
{
    if (m_presenter) return m_presenter->GetControlWindow(id);
    for (const Shown& s : m_shown)
        if (s.id == id) return s.window;
    return nullptr;
}

namespace {

std::wstring LayoutKey(int barId)
{
    return L"Bar" + std::to_wstring(barId);
}

} // namespace

bool CommandBars::SaveLayout(fw::Profile& profile, const std::wstring& section) const
{
    bool written = true;
    for (const CommandBar& bar : m_bars) {
        // Seven numbers in the order LoadLayout reads them: a visible bar docked at the bottom in
        // row 0, place 2, with no floating point set, becomes "1 1 0 2 0 0 0".
        std::wostringstream value;
        value << (bar.visible ? 1 : 0) << L' ' << static_cast<int>(bar.position) << L' ' << bar.row << L' '
              << bar.rowPos << L' ' << (bar.floating ? 1 : 0) << L' ' << bar.floatX << L' ' << bar.floatY;
        // The write stands before && so that one failure does not keep the remaining bars from
        // being written.
        written = profile.WriteString(section, LayoutKey(bar.barId), value.str()) && written;
    }
    return written;
}

void CommandBars::LoadLayout(const fw::Profile& profile, const std::wstring& section)
{
    for (CommandBar& bar : m_bars) {
        const std::wstring text = profile.GetString(section, LayoutKey(bar.barId), L"");
        if (text.empty() || std::any_of(text.begin(), text.end(), [](wchar_t c) { return c < 0 || c > 127; })) continue;
        const std::string narrow(text.begin(), text.end());
        int v[7];
        const char* p = narrow.data();
        const char* const end = p + narrow.size();
        bool ok = true;
        for (int i = 0; i < 7 && ok; ++i) {
            while (p < end && *p == ' ') ++p;
            const auto [next, ec] = std::from_chars(p, end, v[i]);
            // A number must end at a blank or at the end of the text, so "12x" fails instead of
            // reading as 12.
            ok = ec == std::errc() && (next == end || *next == ' ');
            p = next;
        }
        // All values are checked before the bar is touched, so a damaged entry changes nothing. ok
        // comes first because after a failed parse the rest of v is unset; p == end refuses an
        // eighth value, and v[1] must be 0 to 3 to be cast to BarPosition.
        ok = ok && p == end && (v[0] == 0 || v[0] == 1) && v[1] >= 0 && v[1] <= 3 && v[2] >= 0 && v[2] < 100 &&
             v[3] >= 0 && v[3] < 100000 && (v[4] == 0 || v[4] == 1) && v[5] > -100000 && v[5] < 100000 &&
             v[6] > -100000 && v[6] < 100000;
        if (!ok) continue;
        bar.visible = v[0] == 1;
        bar.position = static_cast<BarPosition>(v[1]);
        bar.row = v[2];
        bar.rowPos = v[3];
        bar.floating = v[4] == 1;
        bar.floatX = v[5];
        bar.floatY = v[6];
    }
}

} // namespace ui
