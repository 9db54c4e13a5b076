#pragma once
// Numbers to the texts of dialog fields and back, always with '.' as the
// decimal point and in the C locale, whatever the user's locale.
#include <cstdint>
#include <string>

namespace Tavlin {

class NumberFormat {
public:
    static constexpr char DECIMAL_POINT_CHAR = '.';

    enum : int {
        FormatE = 0x01,     // exponential notation
        FormatF = 0x02,     // fixed notation; wins over FormatE
        KeepZeros = 0x04,   // keep trailing zeros; a single-digit mantissa keeps its point
        CapitalE = 0x10,    // 'E' instead of 'e'
        FloatSource = 0x20, // the value is a 32-bit float
    };

    // Writes the text and its terminator and returns its length; 0 with the
    // empty text when more than 348 digits would be needed. The 8-bit buffer
    // must hold the text; the wide one as well.
    static int Convert(const double& value, char* buffer, int flags, int precision, int maxLength);
    static int Convert(const float& value, char* buffer, int flags, int precision, int maxLength);
    static int Convert(const double& value, wchar_t* buffer, int flags, int precision, int maxLength);
    static int Convert(const float& value, wchar_t* buffer, int flags, int precision, int maxLength);
    // The text of Convert as a string (empty on failure).
    static std::string Format(double value, int flags, int precision, int maxLength);

    static std::wstring ValueOf(double value, int flags = 0, int precision = 6, int maxLength = 15);
    static std::wstring ValueOf(float value, int flags = 0, int precision = 6, int maxLength = 15);
    static std::wstring ValueOf(signed char value);
    static std::wstring ValueOf(short value);
    static std::wstring ValueOf(int value);
    static std::wstring ValueOf(long value);
    static std::wstring ValueOf(long long value);
    // In the given radix (2 to 36, lower-case digits); empty for another radix.
    static std::wstring ValueOf(unsigned char value, int radix = 10);
    static std::wstring ValueOf(unsigned short value, int radix = 10);
    static std::wstring ValueOf(unsigned int value, int radix = 10);
    static std::wstring ValueOf(unsigned long value, int radix = 10);
    static std::wstring ValueOf(unsigned long long value, int radix = 10);

    // Exactly one number, then the end of the text or white space; otherwise
    // NumberFormatException at the first character not used (0 when none
    // was). Integers clamp to the 32-bit range. Decimal, hexadecimal and
    // infinite values are read; a NaN is refused.
    static int32_t ParseInt(const wchar_t* text);
    static int32_t ParseIntA(const char* text);
    static uint32_t ParseUnsignedInt(const wchar_t* text, int radix = 10);
    static uint32_t ParseUnsignedIntA(const char* text, int radix = 10);
    static double ParseDouble(const wchar_t* text);
    static double ParseDoubleA(const char* text);
    // Clamped to the largest float before the conversion.
    static float ParseFloat(const wchar_t* text);
    static float ParseFloatA(const char* text);

    // Reads up to capacity values separated by the separator (white space
    // allowed after each); returns how many. A foreign character after a
    // value raises ParseException selecting that one character.
    static int ParseDoubleVector(const wchar_t* text, double* values, int capacity, wchar_t separator);
    static int ParseFloatVector(const wchar_t* text, float* values, int capacity, wchar_t separator);

    // Message numbers of the parse failures.
    static constexpr uint32_t kMsgInteger = 65065;
    static constexpr uint32_t kMsgUnsigned = 65066;
    static constexpr uint32_t kMsgNumber = 65067;
    static constexpr uint32_t kMsgSeparator = 65074;
};

} // namespace Tavlin
