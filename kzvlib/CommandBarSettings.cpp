/*
 * Saves the layout of the command bars as XML and loads it back. Export walks the bars and,
 * recursively, their controls, writing one element for each. Import reads the same tree into a
 * separate list, checks it on the way and replaces the live bars only when the entire file has
 * passed. The two name tables serve both directions, so what one writes the other can read.
 */
#include "kzvlib/CommandBarSettings.h"

#include "platform/fw/CodePage.h"
#include "platform/ui/CommandBars.h"

#include <pugixml.hpp>

#include <charconv>
#include <set>
#include <string_view>

namespace KZVLib {

namespace {

// Bounds the recursion in ReadControls, so a deeply nested file cannot exhaust the stack.
constexpr int kMaxDepth = 16;
// Counts over the whole file, not per bar: control 10001 makes the import fail.
constexpr size_t kMaxControls = 10000;

std::string Utf8(const std::wstring& text)
{
    return fw::ToUtf8(text);
}
std::wstring Wide(const char* text)
{
    return fw::FromUtf8(text);
}

// Indexed by the numeric value of ui::BarControlType and cast back on reading, so order and length
// must follow that enumeration. A new type needs its name here before it can be written.
constexpr const char* kTypeNames[] = {"Button", "Popup", "Combo", "Slider", "Edit", "Custom"};
// Tied in the same way to ui::BarPosition.
constexpr const char* kPositionNames[] = {"Top", "Bottom", "Left", "Right"};

// Controls inside a control become child elements, to any depth, while ReadControls accepts a
// limited one.
void WriteControls(pugi::xml_node parent, const std::vector<ui::CommandBarControl>& controls)
{
    for (const ui::CommandBarControl& c : controls) {
        pugi::xml_node node = parent.append_child("Control");
        node.append_attribute("Id") = c.id;
        node.append_attribute("Type") = kTypeNames[static_cast<int>(c.type)];
        node.append_attribute("Caption") = Utf8(c.caption).c_str();
        node.append_attribute("Tooltip") = Utf8(c.tooltip).c_str();
        node.append_attribute("Visible") = c.visible ? 1 : 0;
        node.append_attribute("Enabled") = c.enabled ? 1 : 0;
        node.append_attribute("Checked") = c.checked ? 1 : 0;
        // Written only when set; the reader treats a missing attribute as the default.
        if (c.beginGroup) node.append_attribute("BeginGroup") = 1;
        WriteControls(node, c.controls);
    }
}

// The text must be a number from first to last character: "12px", " 5" and "+5" fail, as does a
// missing attribute. With "12px" out has already become 12 when false is returned, so callers must
// not use it after a failure.
bool ReadInt(const pugi::xml_node& node, const char* name, int& out)
{
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) return false;
    const std::string_view text = a.value();
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Accepts 0 and 1 and nothing else. The local value keeps out unchanged on failure.
bool ReadFlag(const pugi::xml_node& node, const char* name, bool& out)
{
    int v = 0;
    if (!ReadInt(node, name, v) || (v != 0 && v != 1)) return false;
    out = v == 1;
    return true;
}

// An attribute that older files lack keeps the value; one that is there must be valid.
bool ReadOptionalInt(const pugi::xml_node& node, const char* name, int& out, int low, int high)
{
    if (!node.attribute(name)) return true;
    // Read into a local first, so a value outside low..high, both of which are allowed, does not
    // reach out.
    int v = 0;
    if (!ReadInt(node, name, v) || v < low || v > high) return false;
    out = v;
    return true;
}

bool ReadOptionalFlag(const pugi::xml_node& node, const char* name, bool& out)
{
    return !node.attribute(name) || ReadFlag(node, name, out);
}

// Compares with regard to case and gives -1 for an unknown name. A missing attribute reads as
// empty text and matches none.
template <size_t N>
int NameIndex(const char* const (&names)[N], std::string_view name)
{
    for (size_t i = 0; i < N; ++i)
        if (name == names[i]) return static_cast<int>(i);
    return -1;
}

// Reads the child elements in file order and descends into each. count is shared by all calls of
// one import; controls may be partly filled when false is returned.
bool ReadControls(const pugi::xml_node& parent, std::vector<ui::CommandBarControl>& controls, int depth, size_t& count)
{
    // A bar's own controls are read at depth 1. The test comes before any look for children, so a
    // control at level 16 fails even when it has none, and 15 levels are the deepest accepted.
    if (depth > kMaxDepth) return false;
    for (pugi::xml_node node : parent.children()) {
        // Comments and text between the elements are passed over.
        if (node.type() != pugi::node_element) continue;
        if (std::string_view(node.name()) != "Control" || ++count > kMaxControls) return false;
        ui::CommandBarControl c;
        const int type = NameIndex(kTypeNames, node.attribute("Type").value());
        if (type < 0) return false;
        c.type = static_cast<ui::BarControlType>(type);
        if (!ReadInt(node, "Id", c.id) || !ReadFlag(node, "Visible", c.visible) ||
            !ReadFlag(node, "Enabled", c.enabled) || !ReadFlag(node, "Checked", c.checked) ||
            !ReadOptionalFlag(node, "BeginGroup", c.beginGroup))
            return false;
        c.caption = Wide(node.attribute("Caption").value());
        c.tooltip = Wide(node.attribute("Tooltip").value());
        if (!ReadControls(node, c.controls, depth + 1, count)) return false;
        // Moved in only after its own children are read, since c is empty afterwards.
        controls.push_back(std::move(c));
    }
    return true;
}

} // namespace

// Does not change the bars. The result is false when the file cannot be written.
bool ExportCommandBarSettings(const ui::CommandBars& bars, const std::wstring& path)
{
    pugi::xml_document doc;
    pugi::xml_node section = doc.append_child("Settings").append_child("CommandBars");
    for (const ui::CommandBar& bar : bars.Bars()) {
        pugi::xml_node node = section.append_child("Bar");
        node.append_attribute("Id") = bar.barId;
        node.append_attribute("Title") = Utf8(bar.title).c_str();
        node.append_attribute("Visible") = bar.visible ? 1 : 0;
        node.append_attribute("Position") = kPositionNames[static_cast<int>(bar.position)];
        node.append_attribute("Row") = bar.row;
        node.append_attribute("RowPos") = bar.rowPos;
        node.append_attribute("Floating") = bar.floating ? 1 : 0;
        node.append_attribute("FloatX") = bar.floatX;
        node.append_attribute("FloatY") = bar.floatY;
        WriteControls(node, bar.controls);
    }
    return doc.save_file(fw::ToUtf8(path).c_str());
}

// Returns false for an unreadable or invalid file and then leaves the bars as they were.
bool ImportCommandBarSettings(ui::CommandBars& bars, const std::wstring& path)
{
    pugi::xml_document doc;
    if (!doc.load_file(fw::ToUtf8(path).c_str())) return false;
    // In pugixml a child of a missing node is again a missing node, so the one check below covers
    // both levels.
    const pugi::xml_node section = doc.child("Settings").child("CommandBars");
    if (!section) return false;
    std::vector<ui::CommandBar> read;
    // A bar id that appears twice rejects the file.
    std::set<int> ids;
    size_t count = 0;
    for (pugi::xml_node node : section.children()) {
        if (node.type() != pugi::node_element) continue;
        if (std::string_view(node.name()) != "Bar") return false;
        ui::CommandBar bar;
        // Bars of the range and the dialog bars that carry their own window ids.
        if (!ReadInt(node, "Id", bar.barId) || bar.barId < 1 || bar.barId > 0xFFFF || !ids.insert(bar.barId).second ||
            !ReadFlag(node, "Visible", bar.visible))
            return false;
        // A file without this attribute keeps the bar's default; an unknown name rejects the file.
        if (node.attribute("Position")) {
            const int position = NameIndex(kPositionNames, node.attribute("Position").value());
            if (position < 0) return false;
            bar.position = static_cast<ui::BarPosition>(position);
        }
        if (!ReadOptionalInt(node, "Row", bar.row, 0, 99) || !ReadOptionalInt(node, "RowPos", bar.rowPos, 0, 99999) ||
            !ReadOptionalFlag(node, "Floating", bar.floating) ||
            !ReadOptionalInt(node, "FloatX", bar.floatX, -99999, 99999) ||
            !ReadOptionalInt(node, "FloatY", bar.floatY, -99999, 99999))
            return false;
        bar.title = Wide(node.attribute("Title").value());
        if (!ReadControls(node, bar.controls, 1, count)) return false;
        read.push_back(std::move(bar));
    }
    // Replaces the complete list: bars that the file does not name are gone, and a section without
    // bars leaves none.
    bars.Bars() = std::move(read);
    return true;
}

} // namespace KZVLib
