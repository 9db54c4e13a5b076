/*
 * Decides whether a text reads as a decimal number and whether its value lies in a range.
 * IsNumberText skips leading white space, then walks the characters once and counts points,
 * exponents and signs; CheckNumberInRange converts only a text that passed it.
 */
#include "program/app/NumberCheck.h"

#include "kzvlib/CLocaleText.h"

namespace {

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Counted from the start of the text, leading white space included.
constexpr int kLastPointPosition = 20;

} // namespace

bool IsNumberText(const char* text)
{
    if (!text) return false;
    int pos = 0;
    while (IsCSpace(text[pos])) ++pos;
    if (!text[pos]) return false;

    int points = 0, exponents = 0, signs = 0;
    for (; text[pos]; ++pos) {
        const char c = text[pos];
        if (c == '.') {
            if (pos > kLastPointPosition || exponents > 0) return false;
            ++points;
        } else if (c == '+' || c == '-') {
            if (pos > 0 && IsDigit(text[pos - 1])) return false;
            ++signs;
        } else if (c == 'e' || c == 'E') {
            ++exponents;
            // The exponent's sign is stepped over here so it does not count toward the single sign
            // allowed: "-1e-5" counts one.
            if (text[pos + 1] == '+' || text[pos + 1] == '-') ++pos;
        } else if (IsCSpace(c)) {
            for (; text[pos]; ++pos)
                if (!IsCSpace(text[pos])) return false;
            break;
        } else if (!IsDigit(c)) {
            return false;
        }
    }
    return points <= 1 && exponents <= 1 && signs <= 1;
}

int CheckNumberInRange(double minimum, double maximum, const char* text)
{
    if (!IsNumberText(text)) return 1111;
    const double value = KZVLib::LeadingDouble(std::string_view(text));
    return (value >= minimum && value <= maximum) ? 2222 : 1111;
}
