/*
 * Feeds FormatDoubles a table of wide format strings with the same two values, -1.5 and 100.0, and
 * compares both the returned flag and the text with what each row expects.
 */
#include "kzvlib/CLocaleText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CLocaleTextTest, FormatDoublesTakesOnlyOneFloatingConversionPerValue)
{
    struct Case {
        const wchar_t* format;
        bool formatted;
        const wchar_t* text;
    };
    const Case cases[] = {
        {L"Between %.2f and %.2lf.", true, L"Between -1.50 and 100.00."},
        {L"%-6.2f|%g|%%", true, L"-1.50 |100|%"},
        {L"%f %f %f", false, L""},
        {L"%e %5.1f", true, L"-1.500000e+00 100.0"},
        {L"100%% of %f to %f", true, L"100% of -1.500000 to 100.000000"},
        {L"Only %f", false, L""},
        {L"%s and %f", false, L""},
        {L"%d and %f", false, L""},
        {L"%n%f %f", false, L""},
        {L"%*f %f", false, L""},
        {L"%1000f %f", false, L""},
        {L"%.100f %f", false, L""},
        {L"%f %f %", false, L""},
        {L"No conversion", false, L""},
    };
    for (const Case& c : cases) {
        // The preset text shows that a refused format leaves the output as it was, since a mere
        // clearing of it would also fail the comparison.
        std::wstring out = L"kept";
        EXPECT_EQ(KZVLib::FormatDoubles(c.format, {-1.5, 100.0}, out), c.formatted) << c.format;
        EXPECT_EQ(out, c.formatted ? std::wstring(c.text) : std::wstring(L"kept"));
    }
}

} // namespace
