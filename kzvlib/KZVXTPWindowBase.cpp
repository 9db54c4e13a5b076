/*
 * Forms a dialog base with command bars stacked above a content area. InitCommandBars creates the
 * bars on demand; until then the menu functions do nothing or return empty values. The setters
 * find a control by its id, change one field and call Changed, which recalculates the bars and
 * places their rows again. The bar layout can be written to an XML file and read back, where
 * reading builds a complete new list before the present one is replaced.
 */
#include "kzvlib/KZVXTPWindowBase.h"

#include <wx/panel.h>
#include <wx/sizer.h>

#include <pugixml.hpp>

#include <charconv>
#include <filesystem>
#include <set>

namespace KZVLib {

namespace {

// Bounds the recursion in ReadControls, so that a deeply nested file cannot use up the stack.
constexpr int kMaxDepth = 16;
constexpr size_t kMaxControls = 10000;

std::string Utf8(const std::wstring& text) { return wxString(text).utf8_string(); }
std::wstring Wide(const char* text) { return wxString::FromUTF8(text).ToStdWstring(); }

// Controls nest as child elements, so a popup's entries stand inside its own element. Visible,
// Enabled and Checked are written as 1 or 0, the only values ReadFlag accepts.
void WriteControls(pugi::xml_node parent, const std::vector<ui::CommandBarControl>& controls)
{
    for (const ui::CommandBarControl& c : controls) {
        pugi::xml_node node = parent.append_child("Control");
        node.append_attribute("Id") = c.id;
        node.append_attribute("Type") = c.type == ui::BarControlType::Popup ? "Popup" : "Button";
        node.append_attribute("Caption") = Utf8(c.caption).c_str();
        node.append_attribute("Tooltip") = Utf8(c.tooltip).c_str();
        node.append_attribute("Visible") = c.visible ? 1 : 0;
        node.append_attribute("Enabled") = c.enabled ? 1 : 0;
        node.append_attribute("Checked") = c.checked ? 1 : 0;
        WriteControls(node, c.controls);
    }
}

// The whole value must be a number: "12" is read, while "", " 12" and "12x" fail. With "12x" out
// has already become 12, so callers have to drop it on false.
bool ReadInt(const pugi::xml_node& node, const char* name, int& out)
{
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) return false;
    const std::string_view text = a.value();
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Only 0 and 1 count as flags; out changes only on success.
bool ReadFlag(const pugi::xml_node& node, const char* name, bool& out)
{
    int v = 0;
    if (!ReadInt(node, name, v) || (v != 0 && v != 1)) return false;
    out = v == 1;
    return true;
}

// Fails at the first flaw, leaving in controls what was read so far, so the caller must discard
// it. Id, Type and the three flags are required; a missing caption or tooltip becomes an empty
// text.
bool ReadControls(const pugi::xml_node& parent, std::vector<ui::CommandBarControl>& controls, int depth,
                  size_t& count)
{
    // A bar's own controls are depth 1. The test comes before the children are looked at, so a
    // control at depth 16 already fails, with or without children.
    if (depth > kMaxDepth) return false;
    for (pugi::xml_node node : parent.children()) {
        if (node.type() != pugi::node_element) continue;
        // The count runs on across all bars and levels of a file: control 10000 is still taken,
        // the next one refuses the file.
        if (std::string_view(node.name()) != "Control" || ++count > kMaxControls) return false;
        ui::CommandBarControl c;
        const std::string_view type = node.attribute("Type").value();
        if (type == "Popup") c.type = ui::BarControlType::Popup;
        else if (type != "Button") return false;
        if (!ReadInt(node, "Id", c.id) || !ReadFlag(node, "Visible", c.visible) ||
            !ReadFlag(node, "Enabled", c.enabled) || !ReadFlag(node, "Checked", c.checked))
            return false;
        c.caption = Wide(node.attribute("Caption").value());
        c.tooltip = Wide(node.attribute("Tooltip").value());
        if (!ReadControls(node, c.controls, depth + 1, count)) return false;
        controls.push_back(std::move(c));
    }
    return true;
}

} // namespace

CKZVXTPWindowBase::CKZVXTPWindowBase(int templateId, wxWindow* parent, int)
    : ui::Dialog(parent, "Dialog"), m_templateId(templateId)
{
    auto* main = new wxBoxSizer(wxVERTICAL);
    // An empty spacer above the content; RepositionBars gives it the height of the bars. The sizer
    // owns it.
    m_barSpace = main->Add(0, 0);
    m_content = new wxBoxSizer(wxVERTICAL);
    // Proportion 1 gives the content all the height the bars leave.
    main->Add(m_content, 1, wxEXPAND);
    SetSizer(main);
    Bind(wxEVT_SIZE, &CKZVXTPWindowBase::OnSize, this);
    Bind(wxEVT_SET_CURSOR, &CKZVXTPWindowBase::OnSetCursor, this);
}

CKZVXTPWindowBase::CKZVXTPWindowBase() : CKZVXTPWindowBase(0, nullptr) {}

CKZVXTPWindowBase::~CKZVXTPWindowBase() = default;

// The window owns the bars; later calls return the same object.
ui::CommandBars* CKZVXTPWindowBase::InitCommandBars()
{
    if (!m_commandBars) m_commandBars = std::make_unique<ui::CommandBars>(this);
    return m_commandBars.get();
}

// Needs existing bars, which the callers check. The rows are measured and placed only after the
// recalculation.
void CKZVXTPWindowBase::Changed()
{
    m_commandBars->RecalcLayout();
    RepositionBars();
}

// An unknown id changes nothing and causes no new layout.
void CKZVXTPWindowBase::HideMenuItem(int id)
{
    if (!m_commandBars) return;
    if (ui::CommandBarControl* c = m_commandBars->FindControl(id)) {
        c->visible = false;
        Changed();
    }
}

std::wstring CKZVXTPWindowBase::MyGetMenuString(int id)
{
    const ui::CommandBarControl* c = m_commandBars ? m_commandBars->FindControl(id) : nullptr;
    return c ? c->caption : std::wstring();
}

void CKZVXTPWindowBase::MyEnableMenuItem(int id, int enable)
{
    if (!m_commandBars) return;
    if (ui::CommandBarControl* c = m_commandBars->FindControl(id)) {
        c->enabled = enable != 0;
        Changed();
    }
}

void CKZVXTPWindowBase::SetMenuCheck(int id, int check)
{
    if (!m_commandBars) return;
    if (ui::CommandBarControl* c = m_commandBars->FindControl(id)) {
        c->checked = check != 0;
        Changed();
    }
}

int CKZVXTPWindowBase::GetMenuCheck(int id)
{
    const ui::CommandBarControl* c = m_commandBars ? m_commandBars->FindControl(id) : nullptr;
    return c && c->checked ? 1 : 0;
}

// An enabled, unchecked control gives 0, the same as an unknown id; a disabled and checked one
// gives both flags together.
int CKZVXTPWindowBase::GetMenuState(int id)
{
    const ui::CommandBarControl* c = m_commandBars ? m_commandBars->FindControl(id) : nullptr;
    if (!c) return 0;
    return (c->enabled ? 0 : MF_DISABLED) | (c->checked ? MF_CHECKED : 0);
}

void CKZVXTPWindowBase::SetTooltipText(int id, const std::wstring& text)
{
    if (!m_commandBars) return;
    if (ui::CommandBarControl* c = m_commandBars->FindControl(id)) {
        c->tooltip = text;
        Changed();
    }
}

void CKZVXTPWindowBase::ExportCmdBarSettings(std::wstring path)
{
    if (!m_commandBars) return;
    pugi::xml_document doc;
    pugi::xml_node section = doc.append_child("Settings").append_child("CommandBars");
    for (const ui::CommandBar& bar : m_commandBars->Bars()) {
        pugi::xml_node node = section.append_child("Bar");
        node.append_attribute("Id") = bar.barId;
        node.append_attribute("Title") = Utf8(bar.title).c_str();
        node.append_attribute("Visible") = bar.visible ? 1 : 0;
        WriteControls(node, bar.controls);
    }
    doc.save_file(std::filesystem::path(path).c_str());
}

void CKZVXTPWindowBase::ImportCmdBarSettings(std::wstring path)
{
    if (!m_commandBars) return;
    pugi::xml_document doc;
    if (!doc.load_file(std::filesystem::path(path).c_str())) return;
    const pugi::xml_node section = doc.child("Settings").child("CommandBars");
    if (!section) return;
    std::vector<ui::CommandBar> bars;
    std::set<int> ids;
    size_t count = 0;
    for (pugi::xml_node node : section.children()) {
        if (node.type() != pugi::node_element) continue;
        if (std::string_view(node.name()) != "Bar") return;
        ui::CommandBar bar;
        // insert reports false for an id already seen, so a file with a repeated bar is refused as
        // a whole.
        if (!ReadInt(node, "Id", bar.barId) || bar.barId < ui::kFirstBarId || bar.barId > ui::kLastBarId ||
            !ids.insert(bar.barId).second || !ReadFlag(node, "Visible", bar.visible))
            return;
        bar.title = Wide(node.attribute("Title").value());
        if (!ReadControls(node, bar.controls, 1, count)) return;
        bars.push_back(std::move(bar));
    }
    // Up to here each return has left the present bars alone. The old list ends here, and with it
    // references to its elements; a section without bars empties the list.
    m_commandBars->Bars() = std::move(bars);
    Changed();
}

// Stacks the rows from the top at full client width: heights of 24 and 30 put them at 0 and 24 and
// make the spacer 54. Bars without a window or with an id outside the range take no space.
void CKZVXTPWindowBase::RepositionBars()
{
    const wxSize client = GetClientSize();
    int y = 0;
    if (m_commandBars) {
        for (const ui::CommandBar& bar : m_commandBars->Bars()) {
            wxPanel* row = m_commandBars->GetBarWindow(bar.barId);
            if (!row || bar.barId < ui::kFirstBarId || bar.barId > ui::kLastBarId) continue;
            const int height = row->GetBestSize().y;
            row->SetSize(0, y, client.x, height);
            y += height;
        }
    }
    // A new layout is needed only when the total height has changed; without bars the spacer
    // shrinks back to 0.
    if (m_barSpace->GetMinSize().y != y) {
        m_barSpace->AssignSpacer(wxSize(0, y));
        Layout();
    }
}

void CKZVXTPWindowBase::OnSize(wxSizeEvent&)
{
    // The event is not skipped, so the sizer has to be run here.
    Layout();
    RepositionBars();
}

void CKZVXTPWindowBase::OnSetCursor(wxSetCursorEvent& event)
{
    // Only the dialog's own area gets the arrow; events from other windows are passed on.
    if (event.GetEventObject() == this) event.SetCursor(*wxSTANDARD_CURSOR);
    else event.Skip();
}

} // namespace KZVLib
