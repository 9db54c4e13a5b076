/*
 * Turns report values into tab-separated lines and passes them on as groups that share tab stops
 * and boldness. The namespace functions prepare a line: a label comes from the language texts with
 * its unit names swapped, the number is scaled for its kind, and tabs join the two.
 * AppendParagraph then sends the text to the sink if one is set, otherwise into the window's own
 * text. Label and ToUnit need the same ReportUnit for one value, or the printed unit does not fit
 * the number.
 */
#include "program/project/diagrams/ValuesWnd.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/MessageService.h"
#include "platform/tensa/Units.h"
#include "program/model/collision/RurovForwards.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <cwctype>

CValuesWnd g_ValuesWnd;

std::wstring RecordingReportSink::Text() const
{
    std::wstring text;
    for (const Group& g : groups) text += g.text;
    return text;
}

CValuesWnd::CValuesWnd() = default;

double CValuesWnd::TabUnit() const
{
    // The default height of -11 gives 11 / 1.375 / 8 = 1.0, and -22 gives 2.0, so the stops widen
    // in step with the font. The sign of the height plays no part.
    return std::abs(static_cast<double>(m_nFontHeight)) / 1.375 / 8.0;
}

void CValuesWnd::AppendParagraph(int count, const double* positions, const std::wstring& text, bool bold)
{
    // A null array drops the whole group, text included, while a count of 0 or less with a valid
    // pointer still sends the text, only without stops.
    if (!positions) return;
    std::vector<double> stops;
    if (count > 0) stops.assign(positions, positions + count);
    if (m_pSink)
        m_pSink->AppendGroup(stops, text, bold);
    else
        AppendToText(stops, text, bold);
}

void CValuesWnd::AppendPair(const std::wstring& text, bool bold)
{
    const double u = TabUnit();
    const double stops[2] = {13 * u, 18 * u};
    AppendParagraph(2, stops, text, bold);
}

namespace value_report {

double ToUnit(ReportUnit kind, double value)
{
    // Without an application object the three kinds that take their factor from it return the SI
    // value unscaled; ReplaceUnitText leaves their labels alone in the same case, so both stay in
    // step.
    const KZVLib::CKZVWinApp* app = AppObject();
    switch (kind) {
    case ReportUnit::Raw: return value;
    case ReportUnit::Dimension: return value * g_m2In;
    case ReportUnit::Distance: return value * g_m2Ft;
    case ReportUnit::Mass: return value * g_kg2Lb;
    case ReportUnit::Speed: return value * g_Mps2Vel;
    case ReportUnit::Inertia: return value * g_Nm2Ftlb;
    case ReportUnit::Stiffness: return value * g_Npm2Lbpin;
    case ReportUnit::Damping: return value * g_kg2Slug;
    case ReportUnit::Force: return value * g_N2Lbf;
    case ReportUnit::Energy: return app ? value * app->GetJ2Ftlb() : value;
    case ReportUnit::AngularVelocity: return app ? value * app->GetRadps2Gradps() : value;
    case ReportUnit::Acceleration: return app ? value * app->GetMpss2G() : value;
    case ReportUnit::Angle: return value * Tensa::kRadToDeg;
    }
    return value;
}

void ReplaceUnitText(ReportUnit kind, std::wstring& text)
{
    const KZVLib::CKZVWinApp* app = AppObject();
    switch (kind) {
    case ReportUnit::Dimension: ReplaceWayUnitStringBrIn(text); break;
    case ReportUnit::Distance: ReplaceWayUnitStringBr(text); break;
    case ReportUnit::Mass: ReplaceMassUnitString(text); break;
    case ReportUnit::Speed: ReplaceVelUnitStringBr(text); break;
    case ReportUnit::Inertia: ReplaceInertiaUnitString(text); break;
    case ReportUnit::Stiffness: ReplaceStiffUnitString(text); break;
    case ReportUnit::Damping: ReplaceDampUnitString(text); break;
    case ReportUnit::Energy:
        if (app) app->ReplaceEnergyUnitStringBrJ(text, 0);
        break;
    case ReportUnit::AngularVelocity:
        if (app) app->ReplaceAngVelUnitStringBr(text);
        break;
    case ReportUnit::Acceleration:
        if (app) app->ReplaceAccelUnitStringBr(text, 0);
        break;
    case ReportUnit::Raw:
    case ReportUnit::Force:
    case ReportUnit::Angle: break;
    }
}

std::wstring Label(uint32_t number, ReportUnit kind)
{
    std::wstring text = LoadAppString(number);
    ReplaceUnitText(kind, text);
    return text;
}

std::wstring KeyText(int n)
{
    std::wstring text = LoadAppString(static_cast<uint32_t>(40000 + n));
    if (!text.empty()) return text;
    const std::wstring key = L"ID_" + std::to_wstring(n);
    // The message comes on every call that finds no text; for n = 7 the caller then gets "ID_7".
    fw::ShowMessage(key, fw::MB_OK);
    return key;
}

namespace {

// The number of conversions of one double in text, or -1 when any other
// conversion stands in it ("%%" aside).
int DoubleConversions(const std::wstring& text)
{
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'%') continue;
        if (i + 1 < text.size() && text[i + 1] == L'%') {
            ++i;
            continue;
        }
        // Steps over flags, width, precision and one length letter in printf's order: "%-8.2lf"
        // counts as one, "%d" or a lone "%" at the end gives -1. wcschr also finds the null that
        // ends its list, hence the separate tests against 0.
        size_t j = i + 1;
        while (j < text.size() && std::wcschr(L"-+ #0", text[j]) && text[j] != 0) ++j;
        while (j < text.size() && std::iswdigit(text[j])) ++j;
        if (j < text.size() && text[j] == L'.') {
            ++j;
            while (j < text.size() && std::iswdigit(text[j])) ++j;
        }
        if (j < text.size() && (text[j] == L'l' || text[j] == L'L')) ++j;
        if (j >= text.size() || !std::wcschr(L"fFeEgG", text[j]) || text[j] == 0) return -1;
        ++count;
        i = j;
    }
    return count;
}

std::wstring Widen(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

} // namespace

std::wstring FillFormatText(const std::wstring& text, const std::vector<double>& values)
{
    // The -1 for a foreign conversion equals no size, so such a text is not used as a format:
    // "Speed %d" with 3.5 keeps its "%d" and gets 3.50 appended after a tab.
    if (DoubleConversions(text) == static_cast<int>(values.size()))
        return PutNumbersAtConversions(text, std::span<const double>(values.data(), values.size()));
    std::wstring out = text + L" \t";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += L" \t";
        out += Widen(KZVLib::FormatC("%.2f", values[i]));
    }
    return out;
}

std::wstring Format(const char* format, ...)
{
    char small[256];
    std::string big;
    const char* result = small;
    {
        KZVLib::ScopedCLocale c;
        va_list args;
        va_start(args, format);
        // The first vsnprintf uses up the list it is given, so it works on a copy and the original
        // stays fresh for a second pass.
        va_list copy;
        va_copy(copy, args);
        const int n = std::vsnprintf(small, sizeof small, format, copy);
        va_end(copy);
        // n leaves out the terminating null: 255 characters fit the 256 bytes, while 256 do not
        // and go to a buffer of 257.
        if (n >= static_cast<int>(sizeof small)) {
            big.resize(static_cast<size_t>(n) + 1);
            std::vsnprintf(big.data(), big.size(), format, args);
            result = big.c_str();
        } else if (n < 0) {
            small[0] = 0;
        }
        va_end(args);
    }
    std::wstring out;
    // Each byte becomes the character of the same number, as in Latin-1; the unsigned cast keeps
    // 0xE4 from widening to a negative value.
    for (const char* p = result; *p; ++p) out += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return out;
}

std::wstring Capitals(std::wstring text)
{
    // Subtracting 32 turns 0xE4 into 0xC4. 0xF7 is the division sign, and 0xDF and 0xFF stay
    // outside the range because their capitals do not lie 32 below.
    for (wchar_t& c : text) {
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - 32);
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            c = static_cast<wchar_t>(c - 32); // accented Latin-1 letters
    }
    return text;
}

std::wstring PairLine(const std::wstring& label, double first, double second, bool two)
{
    return two ? label + Format(" \t%.2f \t%.2f\r\n", first, second) : label + Format(" \t%.2f\r\n", first);
}

std::wstring TextLine(const std::wstring& label, const std::wstring& first, const std::wstring& second)
{
    return label + L" \t" + first + L" \t" + second + L"\r\n";
}

} // namespace value_report
