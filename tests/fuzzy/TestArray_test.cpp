/*
 * Tests the list of cluster vectors used for learning. Generate takes the vector length and then
 * the number of vectors, Init sets a starting vector, and Learn finds the vector nearest to a row,
 * moves it and counts the hit. The protocol passed to Learn may be null; otherwise progress is
 * appended to it as text.
 */
#include "fuzzy/TestArray.h"

#include <gtest/gtest.h>

TEST(TestArray, LearnMovesNearestVectorATenthOfTheWay)
{
    CTestArray a;
    ASSERT_EQ(a.Generate(1, 1), 1);
    const double ten = 10;
    a.Learn(&ten, 1, nullptr);
    EXPECT_DOUBLE_EQ(a.GetVal(0, 0), 1.0);
    a.Learn(&ten, 1, nullptr);
    // The step is a tenth of the remaining distance, not a fixed amount: 1 + (10 - 1) / 10 = 1.9.
    EXPECT_DOUBLE_EQ(a.GetVal(0, 0), 1.9);
}

TEST(TestArray, TieGoesToSmallerNumber)
{
    CTestArray a;
    a.Generate(1, 2);
    const double minus = -1, plus = 1, zero = 0;
    a.Init(0, &minus, 1);
    a.Init(1, &plus, 1);
    // Both vectors are at distance 1, so vector 0 wins and moves from -1 to -0.9.
    a.Learn(&zero, 1, nullptr);
    EXPECT_DOUBLE_EQ(a.GetVal(0, 0), -0.9);
    EXPECT_DOUBLE_EQ(a.GetVal(1, 0), 1.0);
}

TEST(TestArray, RowLengthsDifferingFromVectorLength)
{
    CTestArray a;
    a.Generate(2, 1);
    const double longRow[3] = {10, 20, 30};
    a.Learn(longRow, 3, nullptr);
    EXPECT_DOUBLE_EQ(a.GetVal(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(a.GetVal(0, 1), 2.0);
    // The third value of the row is dropped, and reading that position gives 0.
    EXPECT_EQ(a.GetVal(0, 2), 0.0);
    const double shortRow[1] = {11};
    a.Learn(shortRow, 1, nullptr);
    EXPECT_DOUBLE_EQ(a.GetVal(0, 0), 2.0);
    // A component the row does not cover stays at 2 and is not drawn towards 0.
    EXPECT_DOUBLE_EQ(a.GetVal(0, 1), 2.0);
}

TEST(TestArray, ProgressLineEveryTenthRowAfterInit)
{
    CTestArray a;
    a.Generate(1, 2);
    const double v0 = 0, v1 = 100;
    a.Init(0, &v0, 1);
    a.Init(1, &v1, 1);
    std::wstring protocol;
    a.Learn(&v0, 1, &protocol);
    EXPECT_EQ(protocol, L"    0 Vector    1 learned\r\n");
    for (int i = 0; i < 9; ++i) a.Learn(&v0, 1, &protocol);
    EXPECT_EQ(protocol, L"    0 Vector    1 learned\r\n");
    // This is the eleventh row. The number in the line is the count before the row, so lines
    // appear at 0 and 10.
    a.Learn(&v1, 1, &protocol);
    EXPECT_EQ(protocol, L"    0 Vector    1 learned\r\n   10 Vector    2 learned\r\n");
    EXPECT_EQ(a.GetLearnCnt(), 11);
    a.Init(0, &v0, 1);
    // Setting any vector starts the count again from 0.
    EXPECT_EQ(a.GetLearnCnt(), 0);
}

TEST(TestArray, EmptyListWritesFailureLine)
{
    CTestArray a;
    // A list without vectors is valid; the missing match is noticed only when a row is learned.
    ASSERT_EQ(a.Generate(3, 0), 1);
    EXPECT_EQ(a.GetCount(), 0);
    const double v = 1;
    std::wstring protocol;
    a.Learn(&v, 1, &protocol);
    EXPECT_EQ(protocol, L"Failed to find closest Test vector\r\n");
}

TEST(TestArray, WriteArrayTable)
{
    CTestArray a;
    a.Generate(2, 2);
    const double v[2] = {1.5, -2};
    a.Init(1, v, 2);
    // The row equals vector 1, so the hit is counted while the values stay as they were. Vector 0
    // was not set and shows zeros.
    a.Learn(v, 2, nullptr);
    std::wstring protocol;
    a.WriteArray(&protocol);
    const std::wstring dashes(32, L'-');
    EXPECT_EQ(protocol, dashes + L"\r\nTestvectors:\r\n" + dashes + L"\r\n" +
                            L"  0: LearnCnt:     0      0.000      0.000 \r\n" +
                            L"  1: LearnCnt:     1      1.500     -2.000 \r\n" + dashes + L"\r\n");
}

TEST(TestArray, IndexesOutsideAreIgnored)
{
    CTestArray a;
    a.Generate(2, 1);
    const double v[2] = {5, 6};
    a.Init(3, v, 2);
    a.Init(-1, v, 2);
    EXPECT_EQ(a.GetVal(0, 0), 0.0);
    EXPECT_EQ(a.GetVal(1, 0), 0.0);
    // An index outside gives 0 like an untouched component, so the value alone does not tell the
    // two apart.
    EXPECT_EQ(a.GetVal(0, -1), 0.0);
    EXPECT_EQ(a.GetVal(-1, 0), 0.0);
}

TEST(TestArray, CopyOwnsItsOwnVectors)
{
    CTestArray a;
    a.Generate(1, 1);
    const double v = 4;
    a.Init(0, &v, 1);
    CTestArray b(a);
    CTestArray c;
    c = a;
    // The source is released before the copies are used. Then b learns, 4 + (10 - 4) / 10 = 4.6,
    // and c has to stay at 4.
    a.FreeMem();
    const double ten = 10;
    b.Learn(&ten, 1, nullptr);
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_DOUBLE_EQ(b.GetVal(0, 0), 4.6);
    EXPECT_DOUBLE_EQ(c.GetVal(0, 0), 4.0);
}
