/*
 * Checks four separate helpers from one header: the split of a weight over axles, the conversion
 * of narrow to wide text, the lifetime of the global sky texture path and the rich text stream
 * callbacks. The axle loads run from a table of cases, the others as short call sequences. The
 * last two depend on their order, as a path must be published before its release and a file
 * rewound before it is read.
 */
#include "program/core/AxleLoads.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// One row of the table. Only the first n entries of x and expected count; closedForm is handed on
// as the last argument and selects the method, which can change the result for the same axles, as
// the rows "closed form" and "groups" show.
struct AxleCase {
    const char* name;
    int n;
    double x[4];
    double weight;
    double force, forcePos;
    int closedForm;
    double expected[4];
};

TEST(CalcAxleLoads, LeverRuleAndClosedForms)
{
    const AxleCase cases[] = {
        // Axle at 1.0 alone ahead of c = 0: (0 + 1.5)·10000 / 2.5 on it.
        {"two axles", 2, {-1.5, 1.0}, 10000, 0, 0, 0, {4000, 6000}},
        // First axle alone, the others equal: L0 + 2L = 9000, -L0 - 0.5L + 3L = 0.
        {"closed form", 3, {-1, -0.5, 3}, 9000, 0, 0, 1, {5000, 2000, 2000}},
        // Groups (-1, -0.5) mean -0.75 and (3): (0 + 0.75)·9000 / 3.75 on the axle at 3.
        {"groups", 3, {-1, -0.5, 3}, 9000, 0, 0, 0, {3600, 3600, 1800}},
        // The worked figures: w = -7, L0 = -5·9000 / -7.
        {"closed form 2", 3, {-1, 2, 3}, 9000, 0, 0, 1, {6428.571429, 1285.714286, 1285.714286}},
        {"groups 2", 3, {-1, 2, 3}, 9000, 0, 0, 0, {6428.571429, 1285.714286, 1285.714286}},
        {"one axle", 1, {0.7}, 5000, 300, 2, 0, {5300}},
        {"both at the resultant", 2, {0, 0}, 1000, 0, 0, 0, {500, 500}},
        // An extra force 1000 N at 2 m: c = 2000 / 11000.
        {"extra force", 2, {-1, 1}, 10000, 1000, 2, 0, {(1 - 2.0 / 11) * 11000 / 2, (1 + 2.0 / 11) * 11000 / 2}},
    };
    for (const AxleCase& c : cases) {
        double loads[kAxleLoadSlots];
        // No expected load is negative, so a slot the function failed to write would show. The
        // slots from n on must come back as exactly 0, not merely be left alone.
        for (double& l : loads) l = -1;
        CalcAxleLoads(c.n, c.weight, c.x, c.force, c.forcePos, loads, c.closedForm);
        for (int k = 0; k < c.n; ++k) EXPECT_NEAR(loads[k], c.expected[k], 1e-6) << c.name << " " << k;
        for (int k = c.n; k < kAxleLoadSlots; ++k) EXPECT_EQ(loads[k], 0.0) << c.name;
    }
}

TEST(AnsiToWide, ConvertsAndAlwaysTerminates)
{
    wchar_t buffer[8];
    // The bytes fc and df must become the single characters ü and ß, so the input is read as a
    // one-byte Western code page and not as UTF-8.
    EXPECT_EQ(AnsiToWide(buffer, "Gr\xfc\xdf", 8), kS_OK);
    EXPECT_EQ(std::wstring(buffer), L"Grüß");
    wchar_t small[4] = {L'x', L'x', L'x', L'x'};
    // The size counts the terminator: of 4 characters, 3 hold text. Too long an input reports
    // failure yet still leaves the cut, terminated "lon". The buffer starts full of x, so the
    // terminator must come from the call.
    EXPECT_EQ(AnsiToWide(small, "longer text", 4), kE_FAIL);
    EXPECT_EQ(small[3], L'\0');
    EXPECT_EQ(std::wstring(small), L"lon");
    EXPECT_EQ(AnsiToWide(nullptr, "a", 4), kE_INVALIDARG);
    EXPECT_EQ(AnsiToWide(buffer, nullptr, 4), kE_INVALIDARG);
    EXPECT_EQ(AnsiToWide(buffer, "a", 0), kE_INVALIDARG);
}

TEST(SkyTexturePath, PublishedWhileItLives)
{
    // Raw bytes with the size and alignment of a std::wstring. The array's own end runs no string
    // destructor, hence the explicit release below.
    alignas(std::wstring) unsigned char storage[sizeof(std::wstring)];
    InitSkyTexturePath(storage);
    ASSERT_NE(g_pSkyTexturePath, nullptr);
    EXPECT_TRUE(g_pSkyTexturePath->empty());
    *g_pSkyTexturePath = L"sky.dds";
    ReleaseSkyTexturePath(g_pSkyTexturePath);
    EXPECT_EQ(g_pSkyTexturePath, nullptr);
}

TEST(RichTextStream, ReadsAndWritesThroughTheFile)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const uint8_t text[] = {'{', '\\', 'r', 't', 'f', '}'};
    int32_t written = 0;
    // The callback gets the FILE pointer as an integer. It returns 0 for success and reports the
    // byte count through the last argument.
    EXPECT_EQ(FileStreamOutCallback(reinterpret_cast<uintptr_t>(file), text, 6, &written), 0u);
    EXPECT_EQ(written, 6);
    // C requires a repositioning between writing and reading on the same stream; it also brings
    // the read back to the first byte.
    std::rewind(file);
    uint8_t buffer[16] = {};
    int32_t read = 0;
    EXPECT_EQ(FileStreamInCallback(reinterpret_cast<uintptr_t>(file), buffer, 16, &read), 0u);
    EXPECT_EQ(read, 6);
    EXPECT_EQ(buffer[4], 'f');
    // The end of the file is not an error: the result stays 0 and only the count of 0 tells the
    // reader to stop.
    EXPECT_EQ(FileStreamInCallback(reinterpret_cast<uintptr_t>(file), buffer, 16, &read), 0u);
    EXPECT_EQ(read, 0);
    std::fclose(file);
}

} // namespace
