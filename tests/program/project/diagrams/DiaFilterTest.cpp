/*
 * Pins down how value pairs are interpolated and when a diagram window filters its curves by CFC
 * class. The first tests feed SortedPairs directly. The others fill one x/y pair through OneCurve,
 * set the class, the axis and the window flags, call PrepareFilteredCurves and compare
 * m_FilteredCurves with m_YCurves. A filtered curve is recognised by its name, which gains the
 * class ("c CFC60"), and by changed values; otherwise the result must be a plain copy.
 */
#include "program/project/diagrams/DiaInterpolation.h"
#include "program/project/diagrams/DiaWindow.h"
#include "tests/program/project/diagrams/DiaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace dia_test {
namespace {

TEST(DiaInterpolation, LinearBetweenAndBeyondThePairs)
{
    // At 1.5 the pairs (1, 1) and (2, 2) give 1.5; a line from the earlier (1, 0) would give 1, so
    // the case tells which of two equal x counts.
    const std::vector<std::pair<double, double>> three = {{1, 0}, {1, 1}, {2, 2}};
    // The slope is 10, then 20, and each end goes on with its own: 0 - 10 = -10 at -1, 30 + 20 =
    // 50 at 3.
    const std::vector<std::pair<double, double>> ramp = {{0, 0}, {1, 10}, {2, 30}};
    // With nothing but equal x there is no slope to work out, yet a finite 2 is expected: 0.0002
    // past x = 1 at a rise of 1 per 0.0001, counted from (1, 0).
    const struct {
        const char* what;
        std::vector<std::pair<double, double>> pairs;
        double s, value;
    } cases[] = {
        {"one pair", {{3, 7}}, 100, 7},
        {"between", ramp, 1.5, 20},
        {"below the first", ramp, -1, -10},
        {"above the last", ramp, 3, 50},
        {"equal x: the later pair", three, 1.5, 1.5},
        {"only equal x", {{1, 0}, {1, 1}}, 1.0002, 2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        SortedPairs p;
        for (const auto& [x, y] : k.pairs) p.Insert(x, y);
        EXPECT_NEAR(p.Interpolate(k.s), k.value, 1e-9);
    }
}

// Were the two pairs at x = 1 swapped, the value at 1.5 would be 0.5 instead of 1.
TEST(DiaInterpolation, InsertKeepsEqualXInTheirOrder)
{
    SortedPairs p;
    for (const auto& [x, y] : {std::pair{2.0, 0.0}, {1.0, 1.0}, {1.0, 2.0}, {3.0, 3.0}}) p.Insert(x, y);
    // Sorted (1, 1), (1, 2), (2, 0), (3, 3): at 1.5 between (1, 2) and (2, 0).
    EXPECT_DOUBLE_EQ(p.Interpolate(1.5), 1.0);
}

class DiaFilter : public DiaTest {
protected:
    // One curve pair of n values, x = first + k·step, y = f(k).
    template <class F>
    void OneCurve(size_t n, double first, double step, F f)
    {
        w.m_XCurves.assign(1, CDiaCurve());
        w.m_YCurves.assign(1, CDiaCurve());
        w.m_YCurves[0].m_strName = L"c";
        for (size_t k = 0; k < n; ++k) {
            w.m_XCurves[0].AddValue(first + step * static_cast<double>(k));
            w.m_YCurves[0].AddValue(f(k));
        }
    }
    CDiaWindow w;
};

TEST_F(DiaFilter, NineValuesStayTenAreFiltered)
{
    w.m_nCFCClass = 60;
    for (const size_t n : {9u, 10u}) {
        SCOPED_TRACE(n);
        OneCurve(n, 0, 0.01, [](size_t k) { return k % 2 ? 1.0 : -1.0; });
        w.PrepareFilteredCurves();
        ASSERT_EQ(w.m_FilteredCurves.size(), 1u);
        const CDiaCurve& c = w.m_FilteredCurves[0];
        ASSERT_EQ(c.m_Values.size(), n);
        if (n == 9) {
            EXPECT_EQ(c.m_strName, L"c");
            EXPECT_EQ(c.m_Values, w.m_YCurves[0].m_Values);
        } else {
            EXPECT_EQ(c.m_strName, L"c CFC60");
            EXPECT_NE(c.m_Values, w.m_YCurves[0].m_Values);
        }
    }
}

TEST_F(DiaFilter, NoClassNoFiltering)
{
    w.m_bImported = 1;
    OneCurve(50, 0, 0.01, [](size_t k) { return k % 2 ? 1.0 : -1.0; });
    w.PrepareFilteredCurves();
    EXPECT_EQ(w.m_FilteredCurves.at(0).m_strName, L"c");
    EXPECT_EQ(w.m_FilteredCurves[0].m_Values, w.m_YCurves[0].m_Values);
}

TEST_F(DiaFilter, DistanceAxisFiltersOnlyImportedAndMultibodyWindows)
{
    w.m_nCFCClass = 60;
    // The axis setting belongs to the program, not to the window; DiaTest puts it back to 0.
    DiaXAxis() = 1;
    const struct {
        int imported, multibody;
        bool filtered;
    } cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.imported * 2 + k.multibody);
        OneCurve(50, 0, 0.01, [](size_t k) { return k % 2 ? 1.0 : -1.0; });
        w.m_bImported = k.imported;
        w.m_bMultibody = k.multibody;
        w.PrepareFilteredCurves();
        EXPECT_EQ(w.m_FilteredCurves.at(0).m_strName, k.filtered ? L"c CFC60" : L"c");
        EXPECT_EQ(w.m_FilteredCurves[0].m_Values != w.m_YCurves[0].m_Values, k.filtered);
    }
}

TEST_F(DiaFilter, CopiesStayUnfilteredWhereResamplingCannotWork)
{
    w.m_nCFCClass = 60;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Twelve values are enough for the filter, so only x can hold it back. 11 steps of 1200 s make
    // 13,200 s; at 1e15 neighbouring doubles lie 0.125 apart, so adding 0.001 changes nothing.
    const struct {
        const char* what;
        double first, step;
    } cases[] = {
        {"falling x", 1.0, -0.01},
        {"constant x", 1.0, 0.0},
        {"infinite end", 0.0, inf},
        {"start that 1 ms no longer moves", 1e300, 1e290},
        {"longer than 10,000 s", 0.0, 1200.0},
        {"so far out that 1 ms is rounded away", 1e15, 10.0},
        {"not a number", nan, 0.01},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        OneCurve(12, k.first, k.step, [](size_t k) { return static_cast<double>(k); });
        w.PrepareFilteredCurves();
        EXPECT_EQ(w.m_FilteredCurves.at(0).m_strName, L"c");
        EXPECT_EQ(w.m_FilteredCurves[0].m_Values, w.m_YCurves[0].m_Values);
    }
}

TEST_F(DiaFilter, ConstantCurveSettlesAndFallsAtTheEnd)
{
    w.m_nCFCClass = 60;
    OneCurve(2001, 0, 0.001, [](size_t) { return 5.0; });
    w.PrepareFilteredCurves();
    const std::vector<double>& v = w.m_FilteredCurves.at(0).m_Values;
    ASSERT_EQ(v.size(), 2001u);
    for (size_t k = 500; k <= 1500; ++k) ASSERT_NEAR(v[k], 5.0, 1e-6) << k;
    // The backward pass starts from 0 whatever its start value.
    EXPECT_LT(v.back(), 2.5);
    EXPECT_NEAR(v.back(), 0.19, 0.05);
}

TEST_F(DiaFilter, ShortSpanKeepsItsValueCount)
{
    w.m_nCFCClass = 180;
    // The span of 13.7 ms is no whole number of 1 ms steps, and the result must still come back to
    // 12 values.
    OneCurve(12, 0, 0.0137 / 11, [](size_t k) { return std::sin(static_cast<double>(k)); });
    w.PrepareFilteredCurves();
    EXPECT_EQ(w.m_FilteredCurves.at(0).m_Values.size(), 12u);
    EXPECT_EQ(w.m_FilteredCurves[0].m_strName, L"c CFC180");
}

} // namespace
} // namespace dia_test
