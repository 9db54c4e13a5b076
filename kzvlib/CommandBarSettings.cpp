#include "kzvlib/CommandBarSettings.h"

#include "platform/fw/CodePage.h"
#include "platform/ui/CommandBars.h"

#include <pugixml.hpp>

#include <charconv>
#include <set>
#include <string_view>

namespace KZVLib {

namespace {

constexpr int kMaxDepth = 16;
constexpr size_t kMaxControls = 10000;

std::string Utf8(const std::wstring& text) { return fw::ToUtf8(text); }
std::wstring Wide(const char* text) { return fw::FromUtf8(text); }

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

bool ReadInt(const pugi::xml_node& node, const char* name, int& out)
{
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) return false;
    const std::string_view text = a.value();
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ReadFlag(const pugi::xml_node& node, const char* name, bool& out)
{
    int v = 0;
    if (!ReadInt(node, name, v) || (v != 0 && v != 1)) return false;
    out = v == 1;
    return true;
}

bool ReadControls(const pugi::xml_node& parent, std::vector<ui::CommandBarControl>& controls, int depth,
                  size_t& count)
{
    if (depth > kMaxDepth) return false;
    for (pugi::xml_node node : parent.children()) {
        if (node.type() != pugi::node_element) continue;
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

bool ExportCommandBarSettings(const ui::CommandBars& bars, const std::wstring& path)
{
    pugi::xml_document doc;
    pugi::xml_node section = doc.append_child("Settings").append_child("CommandBars");
    for (const ui::CommandBar& bar : bars.Bars()) {
        pugi::xml_node node = section.append_child("Bar");
        node.append_attribute("Id") = bar.barId;
        node.append_attribute("Title") = Utf8(bar.title).c_str();
        node.append_attribute("Visible") = bar.visible ? 1 : 0;
        WriteControls(node, bar.controls);
    }
    return doc.save_file(fw::ToUtf8(path).c_str());
}

bool ImportCommandBarSettings(ui::CommandBars& bars, const std::wstring& path)
{
    pugi::xml_document doc;
    if (!doc.load_file(fw::ToUtf8(path).c_str())) return false;
    const pugi::xml_node section = doc.child("Settings").child("CommandBars");
    if (!section) return false;
    std::vector<ui::CommandBar> read;
    std::set<int> ids;
    size_t count = 0;
    for (pugi::xml_node node : section.children()) {
        if (node.type() != pugi::node_element) continue;
        if (std::string_view(node.name()) != "Bar") return false;
        ui::CommandBar bar;
        if (!ReadInt(node, "Id", bar.barId) || bar.barId < ui::kFirstBarId || bar.barId > ui::kLastBarId ||
            !ids.insert(bar.barId).second || !ReadFlag(node, "Visible", bar.visible))
            return false;
        bar.title = Wide(node.attribute("Title").value());
        if (!ReadControls(node, bar.controls, 1, count)) return false;
        read.push_back(std::move(bar));
    }
    bars.Bars() = std::move(read);
    return true;
}

} // namespace KZVLib
