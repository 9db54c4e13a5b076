/*
 * Checks the conversion of numbers to text and back against fixed expectations. The formatting
 * tests need no resources, while the parsing tests run on the language fixture because the
 * exceptions they catch carry texts from the language file. Narrow and wide variants are held to
 * the same results. Failure positions are character indexes counted from 0 in the whole text.
 */
#include "tavlin/NumberFormat.h"

#include "LanguageFixture.h"
#include "tavlin/Throwable.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

using namespace Tavlin;

namespace {

// Short names for the flags, which are combined with |. Flags of 0 select the general notation,
// which switches to an exponent for very small or large values.
constexpr int kE = NumberFormat::FormatE;
constexpr int kF = NumberFormat::FormatF;
constexpr int kKeep = NumberFormat::KeepZeros;
constexpr int kCap = NumberFormat::CapitalE;

// The position of the NumberFormatException a parse raises, or -99.
template <class F>
int FailurePosition(F parse)
{
    try {
        parse();
    } catch (const NumberFormatException& e) {
        // A fault in a single number has a start but no end, which is checked here for each parse
        // that fails.
        EXPECT_EQ(e.GetEndPos(), -1);
        return e.GetStartPos();
    }
    // No text has this index, so a parse that raises nothing shows up as a wrong position.
    return -99;
}

} // namespace

TEST(NumberFormat, FormatsInTheThreeNotations)
{
    struct Case {
        double value;
        // Precision counts significant digits in the general notation and digits after the point
        // in the other two. Length limits the characters: 12.4 with five kept decimals needs 8, so
        // at length 7 it falls back to an exponent with 7 - 0 - 5 = 2 digits, "1.2e+01".
        int flags, precision, length;
        const char* text;
    };
    // Expected texts worked out by hand from the digit rules: the significant
    // or fixed digits, the decimal position d and the room L - sign - 5.
    const Case cases[] = {
        {12.5, 0, 6, 15, "12.5"},
        {0.0001, 0, 6, 15, "0.0001"},
        {0.00001, 0, 6, 15, "1e-05"},
        {1234567, 0, 6, 15, "1.23457e+06"},
        {100, 0, 6, 15, "100"},
        {-2.5, 0, 6, 15, "-2.5"},
        {1e100, 0, 6, 15, "1e+100"},
        {123456, 0, 6, 15, "123456"},
        {0, 0, 6, 15, "0"},
        {1.5, kF | kKeep, 2, 15, "1.50"},
        {3.14159, kF | kKeep, 2, 15, "3.14"},
        {12.4, kF | kKeep, 5, 7, "1.2e+01"}, // 12.40000 needs 8 characters
        {12.4, kF, 5, 15, "12.4"},
        {0.004, kF, 2, 15, "0"},
        {0.004, kF | kKeep, 2, 15, "0.00"},
        {0.006, kF | kKeep, 2, 15, "0.01"},
        {123.0, kF | kKeep, 0, 15, "123"},
        {0.5, kE | kKeep, 2, 9, "5.00e-01"},
        {0.5, kE | kKeep | kCap, 2, 9, "5.00E-01"},
        {-0.5, kE | kKeep, 2, 9, "-5.00e-01"},
        {0.5, kE, 2, 9, "5e-01"},
        {5, kE, 0, 9, "5e+00"},
        {5, kE | kKeep, 0, 9, "5.e+00"},
        {123.456, kE | kKeep, 6, 9, "1.235e+02"}, // room 4 digits
        {1e-101, kE | kKeep, 2, 9, "1.00e-101"},  // room L - 6 beyond 1e-100
        {9.9996, kE | kKeep, 2, 15, "1.00e+01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char narrow[128];
        wchar_t wide[128];
        // The result is the number of characters without the terminator, 4 for "12.5".
        const int n = NumberFormat::Convert(c.value, narrow, c.flags, c.precision, c.length);
        EXPECT_EQ(std::string(narrow), c.text);
        EXPECT_EQ(n, static_cast<int>(std::string(c.text).size()));
        EXPECT_EQ(NumberFormat::Convert(c.value, wide, c.flags, c.precision, c.length), n);
        // The texts are plain ASCII, so widening them character by character gives the expected
        // wide text.
        EXPECT_EQ(std::wstring(wide), std::wstring(c.text, c.text + n));
    }
}

TEST(NumberFormat, ValueOfNeverShowsMinusZero)
{
    EXPECT_EQ(NumberFormat::ValueOf(-0.0), L"0");
    // Two decimals round -0.001 to zero. The sign goes when trailing zeros are dropped but stays
    // with KeepZeros, as the next line shows.
    EXPECT_EQ(NumberFormat::ValueOf(-0.001, kF, 2, 15), L"0");
    EXPECT_EQ(NumberFormat::ValueOf(-0.001, kF | kKeep, 2, 15), L"-0.00");
    // A true negative zero loses its sign even with KeepZeros, unlike a small negative value
    // rounded to zero.
    EXPECT_EQ(NumberFormat::ValueOf(-0.0, kE | kKeep, 2, 9), L"0.00e+00");
}

TEST(NumberFormat, FloatsAreFormattedFromTheirOwnValue)
{
    // 0.1f is 0.100000001490116...
    EXPECT_EQ(NumberFormat::ValueOf(0.1f, 0, 6, 15), L"0.1");
    // Nine digits are enough to show the float's own error, which six digits hide; the double 0.1
    // still prints as 0.1.
    EXPECT_EQ(NumberFormat::ValueOf(0.1f, 0, 9, 15), L"0.100000001");
    EXPECT_EQ(NumberFormat::ValueOf(0.1, 0, 9, 15), L"0.1");
    // FloatSource gives a double argument the digits of the nearest float.
    EXPECT_EQ(NumberFormat::ValueOf(0.1, NumberFormat::FloatSource, 9, 15), L"0.100000001");
}

TEST(NumberFormat, TooManyDigitsGiveTheEmptyText)
{
    // Filled beforehand so that the check of the first character proves a terminator was written.
    // Eight characters suffice because no digits may be stored.
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(NumberFormat::Convert(1.5, buffer, kF, 400, 1000), 0);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(NumberFormat::ValueOf(1.5, kE, 400, 1000), L"");
}

TEST(NumberFormat, Integers)
{
    // The cast selects the overload for the small type, which must print a number and not a
    // character.
    EXPECT_EQ(NumberFormat::ValueOf(static_cast<signed char>(-5)), L"-5");
    EXPECT_EQ(NumberFormat::ValueOf(static_cast<short>(-32768)), L"-32768");
    // The smallest value has no positive counterpart in 64 bits, so it cannot be printed by simply
    // negating it first.
    EXPECT_EQ(NumberFormat::ValueOf(static_cast<long long>(INT64_MIN)), L"-9223372036854775808");
    EXPECT_EQ(NumberFormat::ValueOf(255u, 16), L"ff");
    EXPECT_EQ(NumberFormat::ValueOf(static_cast<unsigned char>(5), 2), L"101");
    EXPECT_EQ(NumberFormat::ValueOf(UINT64_MAX, 10), L"18446744073709551615");
    // Base 1 cannot represent numbers by position and gives an empty text instead of an exception.
    EXPECT_EQ(NumberFormat::ValueOf(5u, 1), L"");
}

using Parsing = WithLanguage;

TEST_F(Parsing, IntegersStopAtWhiteSpaceAndClampTo32Bits)
{
    EXPECT_EQ(NumberFormat::ParseInt(L"12 abc"), 12);
    EXPECT_EQ(NumberFormat::ParseInt(L" 7"), 7);
    EXPECT_EQ(NumberFormat::ParseInt(L"-42\t"), -42);
    EXPECT_EQ(NumberFormat::ParseInt(L"99999999999"), INT32_MAX);
    EXPECT_EQ(NumberFormat::ParseInt(L"-99999999999"), INT32_MIN);
    // The position is that of the first character that does not fit, here the "a" at index 2.
    EXPECT_EQ(FailurePosition([] { NumberFormat::ParseInt(L"12abc"); }), 2);
    EXPECT_EQ(FailurePosition([] { NumberFormat::ParseInt(L""); }), 0);
    // With no digits at all the position is 0, even though the offending character stands at index
    // 2.
    EXPECT_EQ(FailurePosition([] { NumberFormat::ParseInt(L"  x"); }), 0);
    EXPECT_EQ(FailurePosition([] { NumberFormat::ParseInt(nullptr); }), 0);
    EXPECT_EQ(FailurePosition([] { NumberFormat::ParseIntA("12abc"); }), 2);
    EXPECT_EQ(NumberFormat::ParseIntA("-3 "), -3);

    EXPECT_EQ(NumberFormat::ParseUnsignedInt(L"-1"), 4294967295u);
    // A minus sign wraps within 32 bits: 4294967296 - 5 = 4294967291.
    EXPECT_EQ(NumberFormat::ParseUnsignedInt(L"-5"), 4294967291u);
    EXPECT_EQ(NumberFormat::ParseUnsignedInt(L"4294967296"), 4294967295u);
    // A magnitude beyond 32 bits gives the maximum whatever its sign; plain wrapping would turn
    // this one into 0.
    EXPECT_EQ(NumberFormat::ParseUnsignedInt(L"-4294967296"), 4294967295u);
    EXPECT_EQ(NumberFormat::ParseUnsignedInt(L"99999999999999999999999"), 4294967295u);
    EXPECT_EQ(NumberFormat::ParseUnsignedInt(L"ff", 16), 255u);
    EXPECT_EQ(NumberFormat::ParseUnsignedIntA("0x1F", 16), 31u);
    try {
        NumberFormat::ParseUnsignedInt(L"12x");
        FAIL();
    } catch (const NumberFormatException& e) {
        EXPECT_EQ(e.GetStartPos(), 2);
        EXPECT_EQ(e.GetMessage(), L"Please enter an unsigned integer.");
    }
}

TEST_F(Parsing, DoublesInTheCLocale)
{
    EXPECT_EQ(NumberFormat::ParseDouble(L"2.5"), 2.5);
    EXPECT_EQ(NumberFormat::ParseDouble(L"-3.5\tx"), -3.5);
    EXPECT_EQ(NumberFormat::ParseDouble(L"0x10"), 16.0);
    // Overflow yields infinity here and is no error, while the float variants below limit the
    // value to the largest finite float.
    EXPECT_EQ(NumberFormat::ParseDouble(L"1e999"), HUGE_VAL);
    EXPECT_EQ(NumberFormat::ParseDouble(L"-inf"), -HUGE_VAL);
    EXPECT_EQ(NumberFormat::ParseDoubleA("1.25e2"), 125.0);
    try {
        // The comma is no decimal point in the C locale, so the number ends after "1" and the
        // fault lies at index 1.
        NumberFormat::ParseDouble(L"1,5");
        FAIL();
    } catch (const NumberFormatException& e) {
        EXPECT_EQ(e.GetStartPos(), 1);
        EXPECT_EQ(e.GetMessage(), L"Please enter a number.");
    }
    // No field can hold a NaN: refused as no number at all.
    EXPECT_EQ(FailurePosition([] { NumberFormat::ParseDouble(L"nan"); }), 0);
    EXPECT_EQ(FailurePosition([] { NumberFormat::ParseDouble(L" -NAN(1)"); }), 0);
    EXPECT_EQ(FailurePosition([] { NumberFormat::ParseDoubleA("nan"); }), 0);

    EXPECT_EQ(NumberFormat::ParseFloat(L"1e39"), FLT_MAX);
    EXPECT_EQ(NumberFormat::ParseFloat(L"-inf"), -FLT_MAX);
    EXPECT_EQ(NumberFormat::ParseFloatA("0.1"), 0.1f);
}

TEST_F(Parsing, Vectors)
{
    double v[4] = {};
    // The third argument limits the elements: two are stored, and the rest of the text is ignored
    // without a fault.
    EXPECT_EQ(NumberFormat::ParseDoubleVector(L"1;2;3", v, 2, L';'), 2);
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[1], 2.0);
    // A separator at the end does not start another element, but an empty element between two
    // separators is a fault, as "1;;2" shows below.
    EXPECT_EQ(NumberFormat::ParseDoubleVector(L"1;2;", v, 4, L';'), 2);
    EXPECT_EQ(NumberFormat::ParseDoubleVector(L"", v, 4, L';'), 0);
    EXPECT_EQ(NumberFormat::ParseDoubleVector(L" 4 ; 5 ;6", v, 4, L';'), 3);
    EXPECT_EQ(v[2], 6.0);
    EXPECT_EQ(FailurePosition([&] { NumberFormat::ParseDoubleVector(L"1;;2", v, 4, L';'); }), 2);
    // The position counts from the start of the whole text and not of the element.
    EXPECT_EQ(FailurePosition([&] { NumberFormat::ParseDoubleVector(L"1;nan", v, 4, L';'); }), 2);
    // NumberFormatException derives from ParseException, so it has to be caught first; otherwise
    // the handler for the base would take both kinds and hide the difference.
    try {
        NumberFormat::ParseDoubleVector(L"1 x", v, 4, L';');
        FAIL();
    } catch (const NumberFormatException&) {
        FAIL() << "a separator fault is no number fault";
    } catch (const ParseException& e) {
        EXPECT_EQ(e.GetStartPos(), 1);
        EXPECT_EQ(e.GetEndPos(), 2);
        EXPECT_EQ(e.GetMessage(), L"';' must separate elements.");
    }

    float f[3] = {};
    EXPECT_EQ(NumberFormat::ParseFloatVector(L"1e39;-2.5", f, 3, L';'), 2);
    EXPECT_EQ(f[0], FLT_MAX);
    EXPECT_EQ(f[1], -2.5f);
}
