/*
 * Turns floating-point values into text by letting std::to_chars do the rounding and then placing
 * sign, point and exponent by hand, and reads numbers back with the run time's locale functions.
 * The floating-point Convert and ValueOf overloads all go through Format to ConvertText, which
 * takes its digits from FixedDigits or SignificantDigits. The single-number parsers are written
 * once as templates over Narrow and Wide: they treat a null text as empty, convert, let CheckEnd
 * judge what follows the number, and only then fit the result to its range. The vector parsers
 * read wide text only and do their own checks between the values.
 */
#include "tavlin/NumberFormat.h"

#include "tavlin/CLocale.h"
#include "tavlin/FormatString.h"
#include "tavlin/Throwable.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctype.h>
#include <limits>
#include <stdlib.h>
#include <vector>
#include <wchar.h>
#include <wctype.h>

namespace Tavlin {

namespace {

// The most digits a conversion may produce.
constexpr int kMaxDigits = 348;
// The largest finite float as a double. Clamping to it while still in double precision keeps the
// cast to float from giving infinity.
constexpr double kFloatMax = 3.4028234663852886e38;

// A rounded value before any notation is chosen: 1234.5 is "12345" with decimal 4, and 0.05 is "5"
// with decimal -1.
struct Digits {
    std::string digits; // significant digits, no point
    int decimal = 0;    // the value is 0.DIGITS times 10 to this power
    bool negative = false;
};

// The first n significant digits of v, rounded.
bool SignificantDigits(double v, int n, Digits& out)
{
    // The upper limit also keeps the buffer large enough: its 16 spare characters cover the point,
    // the 'e', the exponent's sign and its three digits.
    if (n < 1 || n > kMaxDigits) return false;
    out.negative = std::signbit(v);
    char buffer[kMaxDigits + 16];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v), std::chars_format::scientific, n - 1);
    if (r.ec != std::errc()) return false;
    const std::string_view text(buffer, static_cast<size_t>(r.ptr - buffer));
    const size_t e = text.find('e');
    out.digits.clear();
    for (char c : text.substr(0, e))
        if (c != '.') out.digits += c;
    int exponent = 0;
    // from_chars accepts a minus sign but no plus, so a '+' is stepped over.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exponent);
    out.decimal = exponent + 1;
    return true;
}

// The digits of v rounded to `places` places after the point, without leading
// zeros; a value that rounds to zero has no digits and the decimal position
// -places.
bool FixedDigits(double v, int places, Digits& out)
{
    if (places < 0) places = 0;
    // This bounds the buffer; the 330 added below covers the 309 integer digits a double can have,
    // and the point. The limit on significant digits is checked at the end, because leading zeros
    // do not count towards it.
    if (places > 2 * kMaxDigits) return false;
    out.negative = std::signbit(v);
    std::string buffer(static_cast<size_t>(places) + 330, '\0');
    const auto r =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(v), std::chars_format::fixed, places);
    if (r.ec != std::errc()) return false;
    const std::string_view text(buffer.data(), static_cast<size_t>(r.ptr - buffer.data()));
    const size_t point = text.find('.');
    const size_t integerDigits = point == std::string_view::npos ? text.size() : point;
    std::string all;
    for (char c : text)
        if (c != '.') all += c;
    const size_t firstNonZero = all.find_first_not_of('0');
    if (firstNonZero == std::string::npos) {
        out.digits.clear();
        out.decimal = -places;
        return true;
    }
    out.digits = all.substr(firstNonZero);
    // With 0.05 and three places the text is "0.050" and the joined digits are "0050": two zeros
    // go, "50" remains, and decimal is 1 - 2 = -1.
    out.decimal = static_cast<int>(integerDigits) - static_cast<int>(firstNonZero);
    return static_cast<int>(out.digits.size()) <= kMaxDigits;
}

// Settles notation and digit count first, then writes the text. Without FormatF or FormatE the
// notation follows from the size of the value, precision counts significant digits and maxLength
// is not looked at. False means that the digits could not be produced; nothing has been written to
// out then.
bool ConvertText(double v, int flags, int precision, int maxLength, std::string& out)
{
    out.clear();
    if (flags & NumberFormat::FloatSource) v = static_cast<float>(v);
    if (!std::isfinite(v)) {
        out = std::isnan(v) ? "nan" : (v < 0 ? "-inf" : "inf");
        return true;
    }
    int P = std::max(precision, 0);
    const int L = maxLength;
    bool fixed = (flags & NumberFormat::FormatF) != 0;
    bool exponential = !fixed && (flags & NumberFormat::FormatE) != 0;
    Digits d;
    int n = 0;
    bool sign = false;

    if (fixed) {
        if (!FixedDigits(v, P, d)) return false;
        sign = d.negative;
        // Digits before and after the point together: 123456.789 with three places has 3 + 6 = 9,
        // and the length test adds one for the point and one for a sign.
        n = P + d.decimal;
        if (n < 0) {
            d.decimal = -P;
            n = 0;
        } else if (n + (sign ? 1 : 0) + 1 > L) {
            // Too long for the field: exponential notation instead.
            fixed = false;
            exponential = true;
            // More than any field that gets here can show, so the room computed below sets the
            // digit count instead of the precision.
            n = 999;
        }
    } else {
        n = P;
        // Negative zero keeps its sign in exponential notation and loses it in general notation.
        sign = exponential ? std::signbit(v) : v < 0;
    }
    if (!fixed) {
        if (n < 1) {
            n = 1;
        } else if (exponential) {
            // In exponential notation the precision counts places after the point; the digit
            // before it comes on top.
            ++P;
            ++n;
            const double a = std::fabs(v);
            // Five characters go to the point, the 'e', the exponent's sign and two exponent
            // digits, six when the exponent may need three. A positive value of ordinary size in a
            // field of 15 gets 10 digits, as in 1.234567891e+05. Zero fails the lower bound and is
            // given six.
            const int room = L - (sign ? 1 : 0) - ((a > 1e-100 && a < 1e100) ? 5 : 6);
            if (n > room) n = P = room;
            // A field too short for any digit still gets one.
            n = std::max(n, 1);
        }
        if (!SignificantDigits(v, n, d)) return false;
    }

    if (sign) out += '-';
    int decimal = d.decimal;
    const int generalLimit = P == 0 ? 1 : P;
    // In general notation 0.0001 has decimal -3 and stays plain, while 0.00001 becomes 1e-05. With
    // precision 6, 1234567 has decimal 7 and becomes 1.23457e+06.
    const bool plain = fixed || (!exponential && decimal >= -3 && decimal <= generalLimit && decimal < 19);
    if (plain) {
        if (decimal <= 0) {
            out += '0';
            out += NumberFormat::DECIMAL_POINT_CHAR;
            out.append(static_cast<size_t>(-decimal), '0');
            // The point is already written; written starts counting at 1 and so never matches 0,
            // which prevents a second point.
            decimal = 0;
        }
        int written = 0;
        for (int i = 0; i < n && i < static_cast<int>(d.digits.size()); ++i) {
            out += d.digits[static_cast<size_t>(i)];
            // decimal never exceeds n here, so a point is always written, if need be after the
            // last digit. The zero stripping below relies on it: 100 stands as "100." and the loop
            // stops at the point instead of eating the integer's zeros.
            if (++written == decimal) out += NumberFormat::DECIMAL_POINT_CHAR;
        }
        if (!(flags & NumberFormat::KeepZeros))
            while (!out.empty() && out.back() == '0') out.pop_back();
        if (!out.empty() && out.back() == NumberFormat::DECIMAL_POINT_CHAR) out.pop_back();
        if (out.empty()) out += '0';
    } else {
        out += d.digits[0];
        if (n > 1) {
            out += NumberFormat::DECIMAL_POINT_CHAR;
            out.append(d.digits, 1, static_cast<size_t>(n - 1));
            if (!(flags & NumberFormat::KeepZeros)) {
                while (out.back() == '0') out.pop_back();
                if (out.back() == NumberFormat::DECIMAL_POINT_CHAR) out.pop_back();
            }
        } else if (flags & NumberFormat::KeepZeros) {
            out += NumberFormat::DECIMAL_POINT_CHAR;
        }
        out += (flags & NumberFormat::CapitalE) ? 'E' : 'e';
        // The digits are read as 0.DIGITS, but the mantissa has one digit before the point, hence
        // one less.
        int exponent = decimal - 1;
        out += exponent < 0 ? '-' : '+';
        exponent = std::abs(exponent);
        if (exponent < 10) out += '0';
        out += std::to_string(exponent);
    }
    return true;
}

// Widens character by character, which is right only for ASCII, the one kind of text the
// conversions here produce.
std::wstring Widen(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

template <class T>
std::wstring SignedText(T value)
{
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return Widen(std::string(buffer, r.ptr));
}

template <class T>
std::wstring UnsignedText(T value, int radix)
{
    // std::to_chars requires a radix in this range. The 72 characters below hold a 64-bit value
    // even in radix 2.
    if (radix < 2 || radix > 36) return {};
    char buffer[72];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, radix);
    return Widen(std::string(buffer, r.ptr));
}

// The 8-bit and the wide run-time conversions behind one interface, both in
// the C locale.
struct Narrow {
    using Char = char;
    static long ToLong(const char* s, char** end) { return strtol_l(s, end, 10, CLocale()); }
    static unsigned long ToULong(const char* s, char** end, int radix) { return strtoul_l(s, end, radix, CLocale()); }
    static double ToDouble(const char* s, char** end) { return strtod_l(s, end, CLocale()); }
    static bool IsSpace(char c) { return isspace_l(static_cast<unsigned char>(c), CLocale()) != 0; }
};
struct Wide {
    using Char = wchar_t;
    static long ToLong(const wchar_t* s, wchar_t** end) { return wcstol_l(s, end, 10, CLocale()); }
    static unsigned long ToULong(const wchar_t* s, wchar_t** end, int radix)
    {
        return wcstoul_l(s, end, radix, CLocale());
    }
    static double ToDouble(const wchar_t* s, wchar_t** end) { return wcstod_l(s, end, CLocale()); }
    static bool IsSpace(wchar_t c) { return iswspace_l(static_cast<wint_t>(c), CLocale()) != 0; }
};

// A null text becomes an empty one, so the parsers report it as a missing number at position 0.
template <class C>
const typename C::Char* TextOrEmpty(const typename C::Char* text)
{
    static const typename C::Char empty[1] = {0};
    return text ? text : empty;
}

// Accepts the end of the text or white space after the number.
template <class C>
void CheckEnd(const typename C::Char* text, const typename C::Char* end, uint32_t messageId)
{
    // An end equal to the start means that nothing was converted. Only the one character after the
    // number is looked at: "12x" raises at position 2, "12 x" is accepted as 12.
    if (end != text && (*end == 0 || C::IsSpace(*end))) return;
    NumberFormatException::_Raise(messageId, static_cast<int>(end - text));
}

template <class C>
int32_t ParseIntT(const typename C::Char* text)
{
    text = TextOrEmpty<C>(text);
    typename C::Char* end = nullptr;
    // Overflow needs no errno test: strtol returns the nearest limit of long, and the clamp brings
    // that into 32 bits, so "3000000000" gives 2147483647.
    const long value = C::ToLong(text, &end);
    CheckEnd<C>(text, end, NumberFormat::kMsgInteger);
    // The run time the values come from had a 32-bit long.
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

template <class C>
uint32_t ParseUnsignedIntT(const typename C::Char* text, int radix)
{
    text = TextOrEmpty<C>(text);
    typename C::Char* end = nullptr;
    // strtoul sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // taken for this call's. The result is saved before CheckEnd makes further library calls.
    errno = 0;
    const unsigned long value = C::ToULong(text, &end, radix);
    const bool overflow = errno == ERANGE;
    CheckEnd<C>(text, end, NumberFormat::kMsgUnsigned);
    // As a 32-bit unsigned long: a magnitude beyond 32 bits gives the largest
    // value, a negated one wraps within 32 bits.
    if (overflow) return UINT32_MAX;
    // strtoul accepts a minus sign and returns the negated value in the full width of unsigned
    // long, so the sign must be found again in the text. "-2" has magnitude 2 and gives
    // 4294967294; "-5000000000" has a magnitude beyond 32 bits and gives 4294967295.
    const typename C::Char* s = text;
    while (C::IsSpace(*s)) ++s;
    if (*s == '-') {
        const unsigned long magnitude = 0ul - value;
        if (magnitude > UINT32_MAX) return UINT32_MAX;
        return static_cast<uint32_t>(0u - static_cast<uint32_t>(magnitude));
    }
    return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
}

// One number; nothing is used of a NaN, which no field can hold.
template <class C>
double ToNumber(const typename C::Char* text, typename C::Char** end)
{
    const double value = C::ToDouble(text, end);
    // Moving the end back to the start makes a NaN look like a failed conversion, which both kinds
    // of callers already raise for.
    if (std::isnan(value)) *end = const_cast<typename C::Char*>(text);
    return value;
}

template <class C>
double ParseDoubleT(const typename C::Char* text)
{
    text = TextOrEmpty<C>(text);
    typename C::Char* end = nullptr;
    const double value = ToNumber<C>(text, &end);
    CheckEnd<C>(text, end, NumberFormat::kMsgNumber);
    return value;
}

// Infinity and values such as 1e39 become the largest float of their sign.
float ClampToFloat(double value)
{
    return static_cast<float>(std::clamp(value, -kFloatMax, kFloatMax));
}

} // namespace

std::string NumberFormat::Format(double value, int flags, int precision, int maxLength)
{
    std::string text;
    if (!ConvertText(value, flags, precision, maxLength, text)) text.clear();
    return text;
}

// The caller's buffer must have room for the text and the terminator. maxLength is no measure for
// it, since general notation ignores it.
int NumberFormat::Convert(const double& value, char* buffer, int flags, int precision, int maxLength)
{
    const std::string text = Format(value, flags, precision, maxLength);
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = '\0';
    return static_cast<int>(text.size());
}

int NumberFormat::Convert(const float& value, char* buffer, int flags, int precision, int maxLength)
{
    return Convert(static_cast<double>(value), buffer, flags | FloatSource, precision, maxLength);
}

int NumberFormat::Convert(const double& value, wchar_t* buffer, int flags, int precision, int maxLength)
{
    const std::string text = Format(value, flags, precision, maxLength);
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = L'\0';
    return static_cast<int>(text.size());
}

int NumberFormat::Convert(const float& value, wchar_t* buffer, int flags, int precision, int maxLength)
{
    return Convert(static_cast<double>(value), buffer, flags | FloatSource, precision, maxLength);
}

std::wstring NumberFormat::ValueOf(double value, int flags, int precision, int maxLength)
{
    // Turns -0.0 into 0.0. The test after formatting catches the other source of "-0": small
    // negatives that round to zero, such as -0.001 in fixed notation with two places.
    if (value == 0) value = 0.0;
    std::string text = Format(value, flags, precision, maxLength);
    if (text == "-0") text = "0";
    return Widen(text);
}

std::wstring NumberFormat::ValueOf(float value, int flags, int precision, int maxLength)
{
    return ValueOf(static_cast<double>(value), flags | FloatSource, precision, maxLength);
}

std::wstring NumberFormat::ValueOf(signed char value)
{
    return SignedText(static_cast<int>(value));
}
std::wstring NumberFormat::ValueOf(short value)
{
    return SignedText(static_cast<int>(value));
}
std::wstring NumberFormat::ValueOf(int value)
{
    return SignedText(value);
}
std::wstring NumberFormat::ValueOf(long value)
{
    return SignedText(value);
}
std::wstring NumberFormat::ValueOf(long long value)
{
    return SignedText(value);
}
std::wstring NumberFormat::ValueOf(unsigned char value, int radix)
{
    return UnsignedText(static_cast<unsigned>(value), radix);
}
std::wstring NumberFormat::ValueOf(unsigned short value, int radix)
{
    return UnsignedText(static_cast<unsigned>(value), radix);
}
std::wstring NumberFormat::ValueOf(unsigned int value, int radix)
{
    return UnsignedText(value, radix);
}
std::wstring NumberFormat::ValueOf(unsigned long value, int radix)
{
    return UnsignedText(value, radix);
}
std::wstring NumberFormat::ValueOf(unsigned long long value, int radix)
{
    return UnsignedText(value, radix);
}

int32_t NumberFormat::ParseInt(const wchar_t* text)
{
    return ParseIntT<Wide>(text);
}
int32_t NumberFormat::ParseIntA(const char* text)
{
    return ParseIntT<Narrow>(text);
}
uint32_t NumberFormat::ParseUnsignedInt(const wchar_t* text, int radix)
{
    return ParseUnsignedIntT<Wide>(text, radix);
}
uint32_t NumberFormat::ParseUnsignedIntA(const char* text, int radix)
{
    return ParseUnsignedIntT<Narrow>(text, radix);
}
double NumberFormat::ParseDouble(const wchar_t* text)
{
    return ParseDoubleT<Wide>(text);
}
double NumberFormat::ParseDoubleA(const char* text)
{
    return ParseDoubleT<Narrow>(text);
}
float NumberFormat::ParseFloat(const wchar_t* text)
{
    return ClampToFloat(ParseDoubleT<Wide>(text));
}
float NumberFormat::ParseFloatA(const char* text)
{
    return ClampToFloat(ParseDoubleT<Narrow>(text));
}

// For "1; 2.5" with ';' the first pass stores 1 and steps over the separator, and the second lets
// the conversion skip the space and stores 2.5. A separator at the very end is accepted, while an
// empty element as in "1;;2" raises. Reading stops at capacity without looking at the rest.
// Positions count from the start of the whole text, not of the element.
int NumberFormat::ParseDoubleVector(const wchar_t* text, double* values, int capacity, wchar_t separator)
{
    text = TextOrEmpty<Wide>(text);
    int count = 0;
    const wchar_t* current = text;
    while (*current && count < capacity) {
        wchar_t* end = nullptr;
        const double value = ToNumber<Wide>(current, &end);
        const int p = static_cast<int>(end - text);
        if (end == current) NumberFormatException::_Raise(kMsgNumber, p);
        const wchar_t* next = end;
        while (*next && Wide::IsSpace(*next)) ++next;
        if (*next && *next != separator)
            ParseException::_Raise(FormatString1(LoadLanguageString(kMsgSeparator), std::wstring(1, separator)), p,
                                   p + 1);
        values[count++] = value;
        if (*next == separator) ++next;
        current = next;
    }
    return count;
}

int NumberFormat::ParseFloatVector(const wchar_t* text, float* values, int capacity, wchar_t separator)
{
    // Must come before the cast, which would turn a negative capacity into a huge size. Because
    // the values are read into a vector first, a parse failure leaves the caller's array
    // untouched, whereas ParseDoubleVector has by then stored the values before the failure.
    if (capacity <= 0) return 0;
    std::vector<double> read(static_cast<size_t>(capacity));
    const int count = ParseDoubleVector(text, read.data(), capacity, separator);
    for (int i = 0; i < count; ++i) values[i] = ClampToFloat(read[static_cast<size_t>(i)]);
    return count;
}

} // namespace Tavlin
