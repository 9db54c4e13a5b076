/*
 * Holds the data of a report as columns and records, and turns numbers into cell text and back
 * without regard to the user's locale. An item's place in its record is also its column index,
 * which is what SortBy relies on. Changes to columns and records do not reach a view by
 * themselves: the owner calls Populate after them. In the other direction a view reports clicks
 * and edits by index, and the control passes them to its hooks as record pointers.
 */
#include "platform/ui/ReportControl.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cwctype>
#include <locale.h>
#include <unordered_set>

namespace ui {

namespace {

// The C locale for the conversions, made once.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// Each byte becomes one wide character, which is enough for the plain ASCII that number formatting
// gives in the C locale.
std::wstring Widen(const char* text)
{
    std::wstring out;
    for (const char* p = text; *p; ++p) out += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return out;
}

std::wstring FormatOne(const std::string& conversion, double value)
{
    // The longest result fits: the largest double has 309 digits before the point in %f, and with
    // a sign, the point and 99 decimals that makes 410 characters.
    char buffer[512];
    // uselocale changes the calling thread only, and the old locale is put back before any return.
    const locale_t old = uselocale(CLocale());
    const int n = std::snprintf(buffer, sizeof buffer, conversion.c_str(), value);
    uselocale(old);
    if (n < 0) return std::wstring();
    return Widen(buffer);
}

bool IsFlag(wchar_t c)
{
    return c == L'-' || c == L'+' || c == L' ' || c == L'0' || c == L'#';
}

// The conversion that starts at format[i] (after the '%'): its narrow form,
// and the index after it; nullopt when it is no floating conversion.
std::optional<std::string> ReadConversion(const std::wstring& format, size_t& i)
{
    // On failure i may already have moved, so the caller has to restore it. A '*' for width or
    // precision is refused, as it would read another argument.
    std::string out = "%";
    auto digits = [&](size_t limit) {
        size_t count = 0;
        while (i < format.size() && std::iswdigit(format[i]) && count < limit) {
            out += static_cast<char>(format[i++]);
            ++count;
        }
        // Widths and precisions are bounded, so the buffer always holds the result.
        return !(i < format.size() && std::iswdigit(format[i]));
    };
    while (i < format.size() && IsFlag(format[i])) out += static_cast<char>(format[i++]);
    // Two digits at most: in "%123f" the 1 and 2 are taken, the 3 is still there, and the
    // conversion is refused.
    if (!digits(2)) return std::nullopt;
    if (i < format.size() && format[i] == L'.') {
        out += '.';
        ++i;
        if (!digits(2)) return std::nullopt;
    }
    // The l has no effect on a floating conversion and is dropped, so "%.3lf" becomes "%.3f". A
    // capital L is refused, because it would ask for a long double.
    if (i < format.size() && format[i] == L'l') ++i;
    if (i >= format.size()) return std::nullopt;
    const wchar_t c = format[i];
    if (c != L'f' && c != L'F' && c != L'e' && c != L'E' && c != L'g' && c != L'G') return std::nullopt;
    out += static_cast<char>(c);
    ++i;
    return out;
}

} // namespace

std::wstring FormatReportNumber(const std::wstring& format, double value)
{
    std::wstring out;
    bool used = false;
    for (size_t i = 0; i < format.size();) {
        if (format[i] != L'%') {
            out += format[i++];
            continue;
        }
        ++i;
        if (i < format.size() && format[i] == L'%') {
            out += L'%';
            ++i;
            continue;
        }
        // Going back to this index prints the rest of a refused conversion as ordinary text. For
        // 2.5, "%d of %.1f" gives "%d of 2.5": the %d fails without using up the value, which the
        // second conversion then takes.
        const size_t start = i;
        const std::optional<std::string> conversion = ReadConversion(format, i);
        if (conversion && !used) {
            out += FormatOne(*conversion, value);
            used = true;
        } else {
            // A second or broken conversion is shown as text.
            out += L'%';
            i = start;
        }
    }
    return out;
}

// Collects the characters a number can have, then lets from_chars read the longest valid start of
// them. "3,5 s" is collected as "3.5" up to the space and gives 3.5.
std::optional<double> ParseReportNumber(const std::wstring& text)
{
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) ++i;
    std::string number;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L',')
            number += '.';
        else if ((c >= L'0' && c <= L'9') || c == L'.' || c == L'-' || c == L'+' || c == L'e' || c == L'E')
            number += static_cast<char>(c);
        else
            break;
    }
    if (number.empty()) return std::nullopt;
    // from_chars accepts a leading minus but no leading plus.
    if (number.front() == '+') number.erase(0, 1);
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A lone "-" has no number to read and "1e999" is out of range; both give nullopt.
    if (ec != std::errc() || end == number.data()) return std::nullopt;
    return value;
}

// Equal formats share one string. The elements of an unordered_set stay in place when it grows, so
// pointers handed out earlier remain valid.
const std::wstring& ReportRecordItemNumber::InternFormat(const std::wstring& format)
{
    // Never freed: the cells of every report point into it.
    static auto* formats = new std::unordered_set<std::wstring>;
    return *formats->insert(format).first;
}

// The reference points into the item itself, and a second call overwrites the same button.
ReportItemButton& ReportRecordItemNumber::AddButton(int width, int imageNormal, int imagePressed)
{
    m_button = ReportItemButton{width, imageNormal, imagePressed};
    return *m_button;
}

std::wstring ReportRecordItemNumber::GetCaption(const ReportColumn*) const
{
    return FormatReportNumber(*m_format, m_value);
}

// The arguments are not used, as a number cell reads its text the same way in every column.
void ReportRecordItemNumber::OnEditChanged(ReportItemArgs&, const std::wstring& text)
{
    if (const std::optional<double> value = ParseReportNumber(text)) m_value = *value;
}

// The record owns the item. The returned pointer survives later additions, since the vector moves
// only the unique_ptrs.
ReportRecordItem* ReportRecord::AddItem(std::unique_ptr<ReportRecordItem> item)
{
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

ReportRecordItem* ReportRecord::GetItem(int index) const
{
    if (index < 0 || index >= GetItemCount()) return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

ReportRecordItemNumber* ReportRecord::GetNumberItem(int index) const
{
    // An index out of range gives null as well, as dynamic_cast passes a null pointer through.
    return dynamic_cast<ReportRecordItemNumber*>(GetItem(index));
}

ReportColumn* ReportControl::AddColumn(std::unique_ptr<ReportColumn> column)
{
    m_columns.push_back(std::move(column));
    return m_columns.back().get();
}

ReportColumn* ReportControl::GetColumn(int index) const
{
    if (index < 0 || index >= GetColumnCount()) return nullptr;
    return m_columns[static_cast<size_t>(index)].get();
}

// The pointer stays good through additions and sorting, but the record's index changes when
// records are sorted or earlier ones removed.
ReportRecord* ReportControl::AddRecord(std::unique_ptr<ReportRecord> record)
{
    m_records.push_back(std::move(record));
    return m_records.back().get();
}

ReportRecord* ReportControl::GetRecord(int index) const
{
    if (index < 0 || index >= GetRecordCount()) return nullptr;
    return m_records[static_cast<size_t>(index)].get();
}

// Destroys the record, and the indexes after it drop by one. Pointers to it must be given up
// first.
void ReportControl::RemoveRecordAt(int index)
{
    if (index < 0 || index >= GetRecordCount()) return;
    m_records.erase(m_records.begin() + index);
}

void ReportControl::ResetContent(bool columns)
{
    m_records.clear();
    if (columns) m_columns.clear();
}

void ReportControl::SortBy(int column, bool ascending)
{
    const ReportColumn* col = GetColumn(column);
    if (!col || !col->IsSortable()) return;
    auto less = [&](const std::unique_ptr<ReportRecord>& a, const std::unique_ptr<ReportRecord>& b) {
        const ReportRecordItem* ia = a->GetItem(column);
        const ReportRecordItem* ib = b->GetItem(column);
        // Two records that both lack the cell compare as equal, which keeps the ordering
        // consistent for the sort.
        if (!ia || !ib) return !ia && ib; // records without the cell first
        const auto* na = dynamic_cast<const ReportRecordItemNumber*>(ia);
        const auto* nb = dynamic_cast<const ReportRecordItemNumber*>(ib);
        if (na && nb) return na->GetValue() < nb->GetValue();
        // Captions compare character by character, so "10" comes before "9". A number item against
        // another kind of item is compared this way too.
        return ia->GetCaption(col) < ib->GetCaption(col);
    };
    // Descending swaps the arguments instead of reversing the result, so equal cells keep their
    // order in both directions.
    if (ascending)
        std::stable_sort(m_records.begin(), m_records.end(), less);
    else
        std::stable_sort(m_records.begin(), m_records.end(), [&](const auto& a, const auto& b) { return less(b, a); });
}

void ReportControl::Populate()
{
    if (onPopulate) onPopulate();
}

void ReportControl::ClickItemButton(int record, int item)
{
    // The record is looked up when the call arrives, so an index that is no longer valid is
    // dropped silently. The item index is passed on unchecked.
    ReportRecord* r = GetRecord(record);
    if (r && onItemButton) onItemButton(r, item);
}

void ReportControl::ItemValueChanged(int record, int item)
{
    ReportRecord* r = GetRecord(record);
    if (r && onValueChanged) onValueChanged(r, item);
}

} // namespace ui
