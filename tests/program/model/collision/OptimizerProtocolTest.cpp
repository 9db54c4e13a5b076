/*
 * Checks two texts of the optimiser: the protocol that BuildProtocol writes from the results
 * stored with AddResult, and the short progress text. The fixture places two vehicles and hands
 * out parameter sets that differ only in speeds and impact x, so the other ranges print the same
 * value twice. The protocol is split at its line ends and compared line by line, with captions
 * looked up through LoadAppString so that their wording is not fixed here.
 */
#include "program/model/collision/Optimizer.h"
#include "program/model/collision/OptimizerLink.h"

#include "program/core/AppHelpers.h"
#include "tests/program/model/collision/CollisionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Each pass takes the text up to the next CR LF and goes on 2 characters later. A tail without CR
// LF is not returned and fails the check below, as from then stops short of the size.
std::vector<std::wstring> Lines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t from = 0;
    for (size_t at; (at = text.find(L"\r\n", from)) != std::wstring::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    EXPECT_EQ(from, text.size()) << "every line ends in CR LF";
    return lines;
}

class OptimizerProtocol : public collision_test::ImpactTest {
protected:
    OptimizerProtocol()
    {
        PlaceCar(0, 0, 0, 0, 0);
        PlaceCar(1, 5, 0, 0, 0);
    }
    // Speeds are in km/h and headings in degrees, but the contact angle is in radians: 0.5 prints
    // as 28.6 degrees.
    static COptParamSet Set(double v0, double v1, double x)
    {
        COptParamSet s;
        s.dSpeed[0] = v0;
        s.dSpeed[1] = v1;
        s.dHeading[0] = 10;
        s.dHeading[1] = -20;
        s.ImpactPoint = {x, 1, 0};
        s.dContactAngle = 0.5;
        s.dRestitution = 0.1;
        s.dFriction = 0.4;
        return s;
    }
    std::unique_ptr<COptimizer> opt = std::make_unique<COptimizer>();
};

TEST_F(OptimizerProtocol, RangesOfTheResultsWithinTheLimit)
{
    // With no results stored, the old text must be emptied, not kept.
    std::wstring text = L"old";
    opt->BuildProtocol(0.1, text);
    EXPECT_EQ(text, L"");

    opt->AddResult(Set(50, 30, 1.0), 0.08);
    // An error equal to the limit still counts, although the text prints "<": 0.08 and 0.1 make 2
    // of 3. The set with 0.3 must not widen the ranges to 99 or 9.00.
    opt->AddResult(Set(70, 20, 2.0), 0.1);
    opt->AddResult(Set(99, 99, 9.0), 0.3);
    opt->BuildProtocol(0.1, text);
    const std::vector<std::wstring> lines = Lines(text);
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], LoadAppString(337));
    EXPECT_EQ(lines[1], LoadAppString(338) + L" 3 (2 < 10.0 %)");
    EXPECT_EQ(lines[2], LoadAppString(339) + L" 10.0 %");
    EXPECT_EQ(lines[3], LoadAppString(340));
    // Metric units: km/h in, km/h out.
    EXPECT_EQ(lines[4], L"v1: \t50.0 \t- \t70.0 \tkm/h");
    // The smaller value comes first whatever the order of adding; here 30 was added before 20.
    EXPECT_EQ(lines[5], L"v2: \t20.0 \t- \t30.0 \tkm/h");
    EXPECT_EQ(lines[6], LoadAppString(182) + L":");
    EXPECT_EQ(lines[7], L"1: \t10.0 \t- \t10.0 \t \u00B0");
    EXPECT_EQ(lines[8], L"2: \t-20.0 \t- \t-20.0 \t \u00B0");
    EXPECT_EQ(lines[9], LoadAppString(40182) + L":");
    EXPECT_EQ(lines[10], L"x: \t1.00 \t- \t2.00 \t m");
    EXPECT_EQ(lines[11], L"y: \t1.00 \t- \t1.00 \t m");
    EXPECT_EQ(lines[12], L"z: \t0.00 \t- \t0.00 \t m");
    EXPECT_EQ(lines[13], LoadAppString(341));
    EXPECT_EQ(lines[14], LoadAppString(2063) + L" \t0.10 \t- \t0.10 \t ");
    EXPECT_EQ(lines[15], LoadAppString(185) + L" \t0.40 \t- \t0.40 \t ");
    EXPECT_EQ(lines[16], LoadAppString(40183) + L": \t28.6 \t- \t28.6 \t \u00B0");

    // None within the limit: the unset ranges are printed.
    opt->BuildProtocol(0.01, text);
    const std::vector<std::wstring> none = Lines(text);
    ASSERT_EQ(none.size(), 17u);
    EXPECT_EQ(none[1], LoadAppString(338) + L" 3 (0 < 1.0 %)");
    EXPECT_EQ(none[4].substr(0, 8), L"v1: \t100");
    EXPECT_NE(none[4].find(L"\t-100"), std::wstring::npos);
    // This is 1e30 as a double, printed in full. The lower bound starts there and the upper at
    // -1e30, so the first counted value replaces both.
    EXPECT_EQ(none[10], L"x: \t1000000000000000019884624838656.00 \t- \t-1000000000000000019884624838656.00 \t m");
}

TEST(OptimizerProgress, TextsOfTheRunAndItsEnd)
{
    // A best error b goes in brackets and moves the count to a second line; at 0 or 0.000999 it is
    // left out. A count n of 0 is dropped with its comma.
    const struct {
        double e, b;
        int n;
        const wchar_t* text;
    } cases[] = {
        {0.125, 0, 17, L"12.5 %, 17"}, // the end of a run
        {0.125, 0, 0, L"12.5 %"},        {0.2, 0.1, 5, L"20.0 (10.0) %, \r\n5"},
        {0.2, 0.1, 0, L"20.0 (10.0) %"}, {0.2, 0.000999, 3, L"20.0 %, 3"},
    };
    for (const auto& c : cases) EXPECT_EQ(OptimizerProgressText(c.e, c.b, c.n), c.text);
}

} // namespace
