/*
 * Gives the factors and unit texts that follow the user's settings. m_nUnitWay steers lengths,
 * energies and accelerations, m_nAngVelUnit the angular velocities; for the replacements, 0 in the
 * first and 1 in the second leave a text untouched, even an overlong one. Two helpers do the
 * rewriting: Overwrite writes over the characters in place, Substitute exchanges the unit and can
 * adjust the blanks before it. String forms call them directly with a limit of 255 characters,
 * buffer forms go through InBuffer with the limit of their buffer.
 */
#include "kzvlib/KZVWinApp.h"

#include "kzvlib/StringNumbers.h"
#include "platform/tensa/Units.h"

#include <cwchar>
#include <string_view>

namespace KZVLib {

namespace {

// Texts pass through a buffer of 256 characters.
constexpr size_t kMaxUnitText = 255;
// The searches in Overwrite begin at the front each time, so a pair with equal texts, such as m
// and m, would be found forever without this limit.
constexpr int kOverwriteLimit = 10;
// Needed for the same reason in Substitute, where J may be replaced by J.
constexpr int kSubstituteLimit = 50;

bool IsCSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

void Cut(std::wstring& text, size_t maxLen)
{
    if (text.size() > maxLen) text.resize(maxLen);
}

// Writes the new text over the old from the first occurrence on, character by
// character, so a longer unit swallows the character after the old one.
void Overwrite(std::wstring& text, std::wstring_view old, std::wstring_view now, size_t maxLen)
{
    // With [m] and [ft], "s [m] x" becomes "s [ft]x"; at the end of the text the rest is appended,
    // so "s [m]" becomes "s [ft]". A new text shorter than the old would leave a remainder
    // standing, but no pair in the tables below has one.
    for (int i = 0; i < kOverwriteLimit; ++i) {
        const size_t at = text.find(old);
        if (at == std::wstring::npos) break;
        for (size_t k = 0; k < now.size(); ++k) {
            if (at + k < text.size())
                text[at + k] = now[k];
            else
                text.push_back(now[k]);
        }
        Cut(text, maxLen);
    }
}

// Plain puts in the new unit alone. KeepWidth uses up the blanks before the old unit to hold the
// column width. PadLeft adds blanks where the new unit is shorter than the old.
enum class Fit { Plain, KeepWidth, PadLeft };

// With searchOn each search resumes behind the last replacement, so a new text that contains the
// old one is not replaced again in this call. Otherwise it starts at the front, and the limit on
// rounds ends the loop.
void Substitute(std::wstring& text, std::wstring_view old, std::wstring_view now, Fit fit, bool searchOn, size_t maxLen)
{
    size_t from = 0;
    for (int i = 0; i < kSubstituteLimit; ++i) {
        const size_t at = text.find(old, searchOn ? from : 0);
        if (at == std::wstring::npos) break;
        size_t start = at;
        size_t blanks = 0;
        if (fit == Fit::KeepWidth) {
            size_t w = 0;
            while (start > 0 && IsCSpace(text[start - 1])) {
                --start;
                ++w;
            }
            // Six blanks and J take seven places, so ft-lb is put in with two blanks before it.
            // With four blanks or fewer none remain, and with fewer than four the text grows.
            if (w + old.size() > now.size()) blanks = w + old.size() - now.size();
        } else if (fit == Fit::PadLeft && old.size() > now.size()) {
            // [m/s2] has six characters and [g] three, so three blanks go in front.
            blanks = old.size() - now.size();
        }
        std::wstring replacement(blanks, L' ');
        replacement += now;
        text.replace(start, at + old.size() - start, replacement);
        // Cutting may leave this position behind the end of the text; find then reports no match
        // and the loop ends.
        from = start + replacement.size();
        Cut(text, maxLen);
    }
}

// Runs an operation on a caller's buffer of known capacity.
template <class Op>
void InBuffer(wchar_t* buffer, size_t capacity, Op op)
{
    if (!buffer || capacity == 0) return;
    // Reads at most capacity characters, so a buffer without a terminator is not overrun.
    std::wstring text(buffer, wcsnlen(buffer, capacity));
    // One place is kept for the terminator: a buffer of 8 holds 7 characters of text.
    op(text, capacity - 1);
    // Needed even when the operation found no unit, because it cuts only after a replacement, and
    // a full unterminated buffer would leave no room for the terminator.
    Cut(text, capacity - 1);
    std::wmemcpy(buffer, text.data(), text.size());
    buffer[text.size()] = L'\0';
}

struct UnitPair {
    const wchar_t* metric;
    const wchar_t* imperial;
};

// Kinds 1 and 2 both look for cm but give in and ft. An unknown kind yields equal texts, so no
// unit changes.
UnitPair WUnit(int kind)
{
    switch (kind) {
    case 0: return {L"m", L"ft"};
    case 1: return {L"cm", L"in"};
    case 2: return {L"cm", L"ft"};
    case 3: return {L"mm", L"in"};
    case 4: return {L"kg", L"lb"};
    default: return {L"m", L"m"};
    }
}

UnitPair WUnitBr(int kind)
{
    switch (kind) {
    case 0: return {L"[m]", L"[ft]"};
    case 1: return {L"[cm]", L"[in]"};
    case 2: return {L"[cm]", L"[ft]"};
    case 3: return {L"[mm]", L"[in]"};
    case 4: return {L"[kg]", L"[lb]"};
    default: return {L"[m]", L"[m]"};
    }
}

// Spellings that are tried one after the other on the same text; each that is found ends up as the
// one target unit.
constexpr const wchar_t* kAccel[] = {L"m/s2", L"m/sec2", L"m/s\u00B2", L"m/sec\u00B2", L"m/ss"};
constexpr const wchar_t* kAccelBr[] = {L"[m/s2]", L"[m/sec2]", L"[m/s\u00B2]", L"[m/sec\u00B2]", L"[m/ss]"};
constexpr const wchar_t* kAngVel[] = {L"rad/s", L"rad/sec", L"1/s", L"1/sec"};
constexpr const wchar_t* kAngVelBr[] = {L"[rad/s]", L"[rad/sec]", L"[1/s]", L"[1/sec]"};

} // namespace

// The field holds 0 until InitInstance reads it, where a missing setting gives 1.
double CKZVWinApp::GetRadps2Gradps() const
{
    return m_nAngVelUnit == 1 ? 1.0 : Tensa::kRadToDeg;
}
// The factor is 1/2.54, so 2.54 cm gives 1 inch; 0 and other settings keep the value.
double CKZVWinApp::Getcm2In() const
{
    return m_nUnitWay == 1 ? 0.39370078740157477 : 1.0;
}
double CKZVWinApp::Getmm2In() const
{
    return m_nUnitWay == 1 ? 0.03937007874015748 : 1.0;
}
// Deliberately not the common foot-pound factor: stored values depend on it.
double CKZVWinApp::GetNm2Ftlb() const
{
    return m_nUnitWay == 1 ? 0.7373170989084934 : 1.0;
}
double CKZVWinApp::GetJ2Ftlb() const
{
    return m_nUnitWay == 1 ? 0.7373170989084934 : 1.0;
}
// The factor is 1/9.81, so 9.81 m/s2 comes out as 1 g.
double CKZVWinApp::GetMpss2G() const
{
    return m_nUnitWay != 0 ? 0.1019367991845056 : 1.0;
}

// Empty for a setting other than 0 or 1.
std::wstring CKZVWinApp::GetDistUnitText() const
{
    if (m_nUnitWay == 0) return m_ResourceHandler.LoadStringW(kStrLengthUnitMetric);
    if (m_nUnitWay == 1) return m_ResourceHandler.LoadStringW(kStrLengthUnitImperial);
    return {};
}

void CKZVWinApp::ReplaceWUnitString(wchar_t* text, size_t capacity, int kind) const
{
    if (m_nUnitWay == 0) return;
    const UnitPair u = WUnit(kind);
    InBuffer(text, capacity, [&](std::wstring& t, size_t max) { Overwrite(t, u.metric, u.imperial, max); });
}

void CKZVWinApp::ReplaceWUnitString(std::wstring& text, int kind) const
{
    if (m_nUnitWay == 0) return;
    const UnitPair u = WUnit(kind);
    Overwrite(text, u.metric, u.imperial, kMaxUnitText);
    // Overwrite shortens only after a match, so this holds the limit for a text without the unit.
    Cut(text, kMaxUnitText);
}

void CKZVWinApp::ReplaceWUnitStringBr(wchar_t* text, size_t capacity, int kind) const
{
    if (m_nUnitWay == 0) return;
    const UnitPair u = WUnitBr(kind);
    InBuffer(text, capacity, [&](std::wstring& t, size_t max) { Overwrite(t, u.metric, u.imperial, max); });
}

void CKZVWinApp::ReplaceWUnitStringBr(std::wstring& text, int kind) const
{
    if (m_nUnitWay == 0) return;
    const UnitPair u = WUnitBr(kind);
    Overwrite(text, u.metric, u.imperial, kMaxUnitText);
    Cut(text, kMaxUnitText);
}

void CKZVWinApp::ReplaceEnergyUnitStringJ(wchar_t* text, size_t capacity, int keepWidth) const
{
    if (m_nUnitWay == 0) return;
    InBuffer(text, capacity, [&](std::wstring& t, size_t max) {
        Substitute(t, L"J", m_nUnitWay == 1 ? L"ft-lb" : L"J", keepWidth ? Fit::KeepWidth : Fit::Plain, false, max);
    });
}

// Each capital J counts as the unit, also one inside a word, so the text should hold no other. For
// a setting other than 0 or 1 the unit is replaced by itself.
void CKZVWinApp::ReplaceEnergyUnitStringJ(std::wstring& text, int keepWidth) const
{
    if (m_nUnitWay == 0) return;
    Substitute(text, L"J", m_nUnitWay == 1 ? L"ft-lb" : L"J", keepWidth ? Fit::KeepWidth : Fit::Plain, false,
               kMaxUnitText);
    Cut(text, kMaxUnitText);
}

void CKZVWinApp::ReplaceEnergyUnitStringBrJ(wchar_t* text, size_t capacity, int keepWidth) const
{
    if (m_nUnitWay == 0) return;
    InBuffer(text, capacity, [&](std::wstring& t, size_t max) {
        Substitute(t, L"[J]", m_nUnitWay == 1 ? L"[ft-lb]" : L"[J]", keepWidth ? Fit::KeepWidth : Fit::Plain, false,
                   max);
    });
}

void CKZVWinApp::ReplaceEnergyUnitStringBrJ(std::wstring& text, int keepWidth) const
{
    if (m_nUnitWay == 0) return;
    Substitute(text, L"[J]", m_nUnitWay == 1 ? L"[ft-lb]" : L"[J]", keepWidth ? Fit::KeepWidth : Fit::Plain, false,
               kMaxUnitText);
    Cut(text, kMaxUnitText);
}

void CKZVWinApp::ReplaceWayUnitStringMM(wchar_t* text, size_t capacity, int) const
{
    if (m_nUnitWay == 0) return;
    InBuffer(text, capacity, [&](std::wstring& t, size_t max) {
        Substitute(t, L"mm", m_nUnitWay == 1 ? L"in" : L"mm", Fit::Plain, false, max);
    });
}

void CKZVWinApp::ReplaceWayUnitStringMM(std::wstring& text, int) const
{
    if (m_nUnitWay == 0) return;
    Substitute(text, L"mm", m_nUnitWay == 1 ? L"in" : L"mm", Fit::Plain, false, kMaxUnitText);
    Cut(text, kMaxUnitText);
}

void CKZVWinApp::ReplaceAccelUnitString(wchar_t* text, size_t capacity, int) const
{
    if (m_nUnitWay == 0) return;
    InBuffer(text, capacity, [&](std::wstring& t, size_t max) {
        for (const wchar_t* old : kAccel) Substitute(t, old, m_nUnitWay == 1 ? L"g" : L"m/s2", Fit::Plain, false, max);
    });
}

// For a setting other than 0 or 1 the spellings are made uniform: m/sec2 becomes m/s2.
void CKZVWinApp::ReplaceAccelUnitString(std::wstring& text, int) const
{
    if (m_nUnitWay == 0) return;
    for (const wchar_t* old : kAccel)
        Substitute(text, old, m_nUnitWay == 1 ? L"g" : L"m/s2", Fit::Plain, false, kMaxUnitText);
    Cut(text, kMaxUnitText);
}

void CKZVWinApp::ReplaceAccelUnitStringBr(wchar_t* text, size_t capacity, int padLeft) const
{
    if (m_nUnitWay == 0) return;
    InBuffer(text, capacity, [&](std::wstring& t, size_t max) {
        for (const wchar_t* old : kAccelBr)
            Substitute(t, old, m_nUnitWay == 1 ? L"[g]" : L"[m/s2]", padLeft ? Fit::PadLeft : Fit::Plain, false, max);
    });
}

// With padLeft the closing bracket keeps its column: "[m/sec2]" becomes "[g]" after five blanks.
void CKZVWinApp::ReplaceAccelUnitStringBr(std::wstring& text, int padLeft) const
{
    if (m_nUnitWay == 0) return;
    for (const wchar_t* old : kAccelBr)
        Substitute(text, old, m_nUnitWay == 1 ? L"[g]" : L"[m/s2]", padLeft ? Fit::PadLeft : Fit::Plain, false,
                   kMaxUnitText);
    Cut(text, kMaxUnitText);
}

void CKZVWinApp::ReplaceAngVelUnitString(std::wstring& text) const
{
    if (m_nAngVelUnit == 1) return;
    const std::wstring now = m_nAngVelUnit == 2 ? m_ResourceHandler.LoadStringW(kStrAngVelUnitDeg) : L"rad/s";
    // Searches on, since the new text may contain the spelling just looked for, as rad/s does when
    // it replaces rad/s.
    for (const wchar_t* old : kAngVel) Substitute(text, old, now, Fit::Plain, true, kMaxUnitText);
    Cut(text, kMaxUnitText);
}

void CKZVWinApp::ReplaceAngVelUnitStringBr(wchar_t* text, size_t capacity) const
{
    if (m_nAngVelUnit == 1) return;
    const std::wstring now = m_nAngVelUnit == 2 ? m_ResourceHandler.LoadStringW(kStrAngVelUnitDegBr) : L"[rad/s]";
    InBuffer(text, capacity, [&](std::wstring& t, size_t max) {
        for (const wchar_t* old : kAngVelBr) Substitute(t, old, now, Fit::Plain, false, max);
    });
}

// Setting 2 takes the degree text from the language file, others but 1 make all four spellings
// [rad/s].
void CKZVWinApp::ReplaceAngVelUnitStringBr(std::wstring& text) const
{
    if (m_nAngVelUnit == 1) return;
    const std::wstring now = m_nAngVelUnit == 2 ? m_ResourceHandler.LoadStringW(kStrAngVelUnitDegBr) : L"[rad/s]";
    for (const wchar_t* old : kAngVelBr) Substitute(text, old, now, Fit::Plain, false, kMaxUnitText);
    Cut(text, kMaxUnitText);
}

} // namespace KZVLib
