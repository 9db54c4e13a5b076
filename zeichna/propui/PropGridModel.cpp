/*
 * Keeps the property grid's values as a tree of items and turns each value into its display text
 * and back. A setter stores the value in the PropertyItem base and clears the empty mark, after
 * which GetValueText renders it by the item's kind. MarkUnchanged takes a snapshot of that text,
 * plus the raw number of a filled double, and IsChanged compares the present value with it. So an
 * item is filled first and marked afterwards; otherwise the fill itself counts as a change.
 */
#include "zeichna/propui/PropGridModel.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"

#include <cstdio>
#include <cstdlib>

namespace Zeichna {

std::wstring FormatGridDouble(const std::wstring& format, double value)
{
    std::wstring out;
    if (KZVLib::FormatDoubles(format, {value}, out)) return out;
    KZVLib::FormatDoubles(L"%g", {value}, out);
    return out;
}

PropGridItem::PropGridItem(PropGridKind kind, int id, std::wstring caption, uint64_t data)
    : PropertyItem(id), m_kind(kind), m_nData(data), m_strCaption(std::move(caption))
{}

void PropGridItem::SetColor(uint32_t color)
{
    m_bEmpty = false;
    PropertyItem::SetColor(color);
}

void PropGridItem::SetIndex(int index)
{
    m_bEmpty = false;
    PropertyItem::SetIndex(index);
}

void PropGridItem::SetDouble(double value)
{
    m_bEmpty = false;
    PropertyItem::SetDouble(value);
}

void PropGridItem::SetBool(bool value)
{
    m_bEmpty = false;
    PropertyItem::SetBool(value);
}

void PropGridItem::SetText(const std::wstring& text)
{
    m_bEmpty = false;
    PropertyItem::SetText(text);
}

void PropGridItem::SetEmpty()
{
    m_bEmpty = true;
}

void PropGridItem::MarkUnchanged()
{
    // An item marked while empty gets an empty default text, so the first value set later that has
    // a text counts as a change.
    m_strDefault = GetValueText();
    m_bDefaultNumber = m_kind == PropGridKind::Double && !m_bEmpty;
    m_fDefaultNumber = GetDouble();
}

bool PropGridItem::IsChanged() const
{
    const std::wstring text = GetValueText();
    if (text != m_strDefault) return true;
    // Catches what rounding hides: under "%.2f" the numbers 1.0 and 1.001 both read 1.00, yet the
    // second is a change. An empty item has no number to compare.
    return m_bDefaultNumber && !m_bEmpty && GetDouble() != m_fDefaultNumber;
}

std::wstring PropGridItem::GetValueText() const
{
    if (m_bEmpty) return {};
    switch (m_kind) {
    case PropGridKind::Category:
    case PropGridKind::Plain: return {};
    case PropGridKind::Double: return FormatGridDouble(m_strFormat, GetDouble());
    case PropGridKind::Bool: return GetBool() ? L"True" : L"False";
    case PropGridKind::Enum:
        for (const PropGridConstraint& c : m_constraints)
            if (c.data == GetIndex()) return c.text;
        return {};
    case PropGridKind::Color: {
        wchar_t text[16];
        // The lowest byte comes first, so 0x0000FF reads "255 0 0". The longest text, "255 255
        // 255", takes 11 characters and a terminator, within the 16.
        std::swprintf(text, 16, L"%u %u %u", GetColor() & 0xFFu, (GetColor() >> 8) & 0xFFu, (GetColor() >> 16) & 0xFFu);
        // The inherited colours are words, not numbers.
        if (GetColor() == 0xFFFFFFFEu) return L"ByLayer";
        if (GetColor() == 0xFFFFFFFFu) return L"ByBlock";
        return text;
    }
    case PropGridKind::Number:
    case PropGridKind::Linetype:
    case PropGridKind::FillStyle:
    case PropGridKind::LineEnd: return std::to_wstring(GetIndex());
    case PropGridKind::Text: return GetText();
    }
    return {};
}

bool PropGridItem::SetValueText(const std::wstring& text)
{
    switch (m_kind) {
    case PropGridKind::Double: {
        std::string narrow = fw::ToUtf8(text);
        // A comma counts as a decimal point, not as grouping: "1,5" becomes 1.5, while "1.234,5"
        // turns into "1.234.5" and is refused below.
        for (char& c : narrow)
            if (c == ',') c = '.';
        const size_t first = narrow.find_first_not_of(" \t");
        if (first == std::string::npos) return false;
        const size_t last = narrow.find_last_not_of(" \t");
        narrow = narrow.substr(first, last - first + 1);
        char* end = nullptr;
        // Parsed under the C locale, so the point is the decimal sign whatever locale the user
        // runs.
        const double value = strtod_l(narrow.c_str(), &end, KZVLib::CLocale());
        // The number must use up the whole trimmed text; "12 m" stops after 12 and leaves the item
        // as it was.
        if (end != narrow.c_str() + narrow.size()) return false;
        SetDouble(value);
        return true;
    }
    case PropGridKind::Enum:
        for (const PropGridConstraint& c : m_constraints)
            if (c.text == text) {
                SetIndex(c.data);
                return true;
            }
        return false;
    case PropGridKind::Text: SetText(text); return true;
    default: return false;
    }
}

PropGridItem* PropGridItem::AddChild(std::unique_ptr<PropGridItem> child)
{
    child->m_pParent = this;
    m_children.push_back(std::move(child));
    // The pointer stays good when the vector grows, because only the unique_ptr moves; it ends
    // when the child is removed.
    return m_children.back().get();
}

PropGridItem* PropGridItem::AddChild(PropGridKind kind, int id, std::wstring caption, uint64_t data)
{
    return AddChild(std::make_unique<PropGridItem>(kind, id, std::move(caption), data));
}

void PropGridItem::RemoveChild(size_t index)
{
    if (index < m_children.size()) m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(index));
}

PropGridItem* PropGridItem::Find(int id, uint64_t data, bool anyData)
{
    // The item is tested before its children, so with anyData a vector's caption item is found
    // ahead of the components that share its id.
    if (GetID() == id && (anyData || m_nData == data)) return this;
    for (const auto& child : m_children)
        if (PropGridItem* found = child->Find(id, data, anyData)) return found;
    return nullptr;
}

PropGridItem* PropGridModel::AddCategory(int id, std::wstring caption)
{
    m_categories.push_back(std::make_unique<PropGridItem>(PropGridKind::Category, id, std::move(caption)));
    return m_categories.back().get();
}

PropGridItem* PropGridModel::Find(int id, uint64_t data, bool anyData) const
{
    for (const auto& category : m_categories)
        if (PropGridItem* found = category->Find(id, data, anyData)) return found;
    return nullptr;
}

} // namespace Zeichna
