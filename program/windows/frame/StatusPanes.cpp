/*
 * Builds the texts and the slider position of the status panes from plain numbers. ScalePaneText
 * passes its format through FormatOneFloating, which takes it apart with ParseFloating and hands
 * printf only a rebuilt, checked conversion. Literal text is copied and never formatted.
 */
#include "program/windows/frame/StatusPanes.h"

#include "kzvlib/CLocaleText.h"

#include <cmath>
#include <cstdio>
#include <cwchar>

int StatusPaneIndex(int paneId)
{
    for (size_t i = 0; i < kStatusPaneIds.size(); ++i)
        if (kStatusPaneIds[i] == paneId) return static_cast<int>(i);
    return -1;
}

namespace {

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// The conversion starting after the '%' at pos: its narrow printf form and the
// position after it; false for anything but a floating conversion.
bool ParseFloating(const std::wstring& text, size_t& pos, std::string& spec)
{
    spec = "%";
    // wcschr also finds the terminating null, so a null character inside the text has to be
    // excluded separately.
    while (pos < text.size() && std::wcschr(L"-+ #0", text[pos]) && text[pos] != 0)
        spec += static_cast<char>(text[pos++]);
    for (int n = 0; pos < text.size() && IsDigit(text[pos]); ++n) {
        // Three digits of width and two of precision bound the output: the longest %f of a double,
        // some 410 characters with 99 decimals, and a width of 999 both fit the 1200-character
        // buffer.
        if (n == 3) return false; // widths beyond 999 are no layout of ours
        spec += static_cast<char>(text[pos++]);
    }
    if (pos < text.size() && text[pos] == L'.') {
        spec += static_cast<char>(text[pos++]);
        for (int n = 0; pos < text.size() && IsDigit(text[pos]); ++n) {
            if (n == 2) return false;
            spec += static_cast<char>(text[pos++]);
        }
    }
    // Dropped from the spec, since %lf and %f mean the same for a double in printf.
    if (pos < text.size() && text[pos] == L'l') ++pos;
    // Turns away "%d", "%s" and "%*f", whose arguments wouldn't match the single double passed.
    if (pos >= text.size() || !std::wcschr(L"fFeEgGaA", text[pos]) || text[pos] == 0) return false;
    spec += static_cast<char>(text[pos++]);
    return true;
}

} // namespace

bool FormatOneFloating(const std::wstring& format, double value, std::wstring& out)
{
    std::wstring result;
    int conversions = 0;
    for (size_t pos = 0; pos < format.size();) {
        if (format[pos] != L'%') {
            result += format[pos++];
            continue;
        }
        ++pos;
        if (pos < format.size() && format[pos] == L'%') {
            result += L'%';
            ++pos;
            continue;
        }
        std::string spec;
        if (!ParseFloating(format, pos, spec) || ++conversions > 1) return false;
        char buffer[1200];
        {
            // The block limits the C locale to this one call, which gives a decimal point whatever
            // locale is set.
            KZVLib::ScopedCLocale c;
            std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
        }
        for (const char* p = buffer; *p; ++p) result += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    }
    if (conversions != 1) return false;
    // Written only on success; ScalePaneText relies on this to keep its fallback text.
    out = std::move(result);
    return true;
}

std::wstring ScalePaneText(const std::wstring& format, double zoom)
{
    std::wstring text = format;
    // Zoom 2 with "1 : %.0f" gives "1 : 200".
    FormatOneFloating(format, 400.0 / zoom, text);
    return text;
}

std::wstring FrictionPaneText(double mue)
{
    const std::string number = KZVLib::FormatC("%.2f", mue);
    return L"\u00B5: " + std::wstring(number.begin(), number.end());
}

int ZoomSliderPos(double zoom)
{
    const double scaled = zoom * 100.0;
    if (!(scaled >= 1.0)) return 1; // NaN too
    // Tested before the cast, because converting infinity or a value too big for int is undefined;
    // zoom 2.5 gives 250.
    if (scaled >= 1000.0) return 1000;
    return static_cast<int>(scaled);
}
