/*
 * Turns a string into capitals, letting one character grow into several. Each character is first
 * looked up in a sorted table of multi-character capitals; those not found there are mapped one to
 * one, ASCII by arithmetic and the rest through a UTF-8 locale. The result is built in a second
 * string and swapped into the caller's at the end.
 */
#include "zeichna/interchange/NameCase.h"

#include <algorithm>
#include <iterator>

#include <locale.h>
#include <wctype.h>

namespace Zeichna {

namespace {

// One row of the table: a code point and its zero-terminated capital form. The rows must stay in
// ascending order of `from`, because ToUpperFull finds them by binary search.
struct MultiUpper {
    uint32_t from;
    const wchar_t* to;
};

// The characters whose capital form is more than one character (Unicode 14,
// unconditional mappings), sorted; every other character has one capital,
// which the C.UTF-8 classification gives.
constexpr MultiUpper kMultiUpper[] = {
    {0x00DF, L"\u0053\u0053"},       {0x0149, L"\u02BC\u004E"},       {0x01F0, L"\u004A\u030C"},
    {0x0390, L"\u0399\u0308\u0301"}, {0x03B0, L"\u03A5\u0308\u0301"}, {0x0587, L"\u0535\u0552"},
    {0x1E96, L"\u0048\u0331"},       {0x1E97, L"\u0054\u0308"},       {0x1E98, L"\u0057\u030A"},
    {0x1E99, L"\u0059\u030A"},       {0x1E9A, L"\u0041\u02BE"},       {0x1F50, L"\u03A5\u0313"},
    {0x1F52, L"\u03A5\u0313\u0300"}, {0x1F54, L"\u03A5\u0313\u0301"}, {0x1F56, L"\u03A5\u0313\u0342"},
    {0x1F80, L"\u1F08\u0399"},       {0x1F81, L"\u1F09\u0399"},       {0x1F82, L"\u1F0A\u0399"},
    {0x1F83, L"\u1F0B\u0399"},       {0x1F84, L"\u1F0C\u0399"},       {0x1F85, L"\u1F0D\u0399"},
    {0x1F86, L"\u1F0E\u0399"},       {0x1F87, L"\u1F0F\u0399"},       {0x1F88, L"\u1F08\u0399"},
    {0x1F89, L"\u1F09\u0399"},       {0x1F8A, L"\u1F0A\u0399"},       {0x1F8B, L"\u1F0B\u0399"},
    {0x1F8C, L"\u1F0C\u0399"},       {0x1F8D, L"\u1F0D\u0399"},       {0x1F8E, L"\u1F0E\u0399"},
    {0x1F8F, L"\u1F0F\u0399"},       {0x1F90, L"\u1F28\u0399"},       {0x1F91, L"\u1F29\u0399"},
    {0x1F92, L"\u1F2A\u0399"},       {0x1F93, L"\u1F2B\u0399"},       {0x1F94, L"\u1F2C\u0399"},
    {0x1F95, L"\u1F2D\u0399"},       {0x1F96, L"\u1F2E\u0399"},       {0x1F97, L"\u1F2F\u0399"},
    {0x1F98, L"\u1F28\u0399"},       {0x1F99, L"\u1F29\u0399"},       {0x1F9A, L"\u1F2A\u0399"},
    {0x1F9B, L"\u1F2B\u0399"},       {0x1F9C, L"\u1F2C\u0399"},       {0x1F9D, L"\u1F2D\u0399"},
    {0x1F9E, L"\u1F2E\u0399"},       {0x1F9F, L"\u1F2F\u0399"},       {0x1FA0, L"\u1F68\u0399"},
    {0x1FA1, L"\u1F69\u0399"},       {0x1FA2, L"\u1F6A\u0399"},       {0x1FA3, L"\u1F6B\u0399"},
    {0x1FA4, L"\u1F6C\u0399"},       {0x1FA5, L"\u1F6D\u0399"},       {0x1FA6, L"\u1F6E\u0399"},
    {0x1FA7, L"\u1F6F\u0399"},       {0x1FA8, L"\u1F68\u0399"},       {0x1FA9, L"\u1F69\u0399"},
    {0x1FAA, L"\u1F6A\u0399"},       {0x1FAB, L"\u1F6B\u0399"},       {0x1FAC, L"\u1F6C\u0399"},
    {0x1FAD, L"\u1F6D\u0399"},       {0x1FAE, L"\u1F6E\u0399"},       {0x1FAF, L"\u1F6F\u0399"},
    {0x1FB2, L"\u1FBA\u0399"},       {0x1FB3, L"\u0391\u0399"},       {0x1FB4, L"\u0386\u0399"},
    {0x1FB6, L"\u0391\u0342"},       {0x1FB7, L"\u0391\u0342\u0399"}, {0x1FBC, L"\u0391\u0399"},
    {0x1FC2, L"\u1FCA\u0399"},       {0x1FC3, L"\u0397\u0399"},       {0x1FC4, L"\u0389\u0399"},
    {0x1FC6, L"\u0397\u0342"},       {0x1FC7, L"\u0397\u0342\u0399"}, {0x1FCC, L"\u0397\u0399"},
    {0x1FD2, L"\u0399\u0308\u0300"}, {0x1FD3, L"\u0399\u0308\u0301"}, {0x1FD6, L"\u0399\u0342"},
    {0x1FD7, L"\u0399\u0308\u0342"}, {0x1FE2, L"\u03A5\u0308\u0300"}, {0x1FE3, L"\u03A5\u0308\u0301"},
    {0x1FE4, L"\u03A1\u0313"},       {0x1FE6, L"\u03A5\u0342"},       {0x1FE7, L"\u03A5\u0308\u0342"},
    {0x1FF2, L"\u1FFA\u0399"},       {0x1FF3, L"\u03A9\u0399"},       {0x1FF4, L"\u038F\u0399"},
    {0x1FF6, L"\u03A9\u0342"},       {0x1FF7, L"\u03A9\u0342\u0399"}, {0x1FFC, L"\u03A9\u0399"},
    {0xFB00, L"\u0046\u0046"},       {0xFB01, L"\u0046\u0049"},       {0xFB02, L"\u0046\u004C"},
    {0xFB03, L"\u0046\u0046\u0049"}, {0xFB04, L"\u0046\u0046\u004C"}, {0xFB05, L"\u0053\u0054"},
    {0xFB06, L"\u0053\u0054"},       {0xFB13, L"\u0544\u0546"},       {0xFB14, L"\u0544\u0535"},
    {0xFB15, L"\u0544\u053B"},       {0xFB16, L"\u054E\u0546"},       {0xFB17, L"\u0544\u053D"},
};

} // namespace

void ToUpperFull(std::wstring& text)
{
    // Created on the first call and kept for the life of the program, so the result does not
    // depend on the locale the program has set. It is null where the system has no C.UTF-8.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    std::wstring out;
    // Only a starting size: "straße" has six characters and its capitals "STRASSE" seven, so the
    // string may still grow.
    out.reserve(text.size());
    for (const wchar_t c : text) {
        const auto code = static_cast<uint32_t>(c);
        // lower_bound gives the first row not below the code, which can be a different character
        // or the end of the table. Both are ruled out before the row is used.
        const auto it = std::lower_bound(std::begin(kMultiUpper), std::end(kMultiUpper), code,
                                         [](const MultiUpper& m, uint32_t v) { return m.from < v; });
        // The table has to come before the locale, since towupper_l can return only one character
        // and could not give "SS".
        if (it != std::end(kMultiUpper) && it->from == code) {
            out += it->to;
        } else if (code < 0x80) {
            // Plain ASCII needs no locale, so it is converted even when none could be created.
            out.push_back(c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c);
        } else {
            // Without the locale a character beyond ASCII stays unchanged; with it, for example, é
            // becomes É.
            out.push_back(unicode ? static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), unicode)) : c);
        }
    }
    text.swap(out);
}

} // namespace Zeichna
