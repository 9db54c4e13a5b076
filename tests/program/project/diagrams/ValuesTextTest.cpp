/*
 * Checks the window's own text document and its report switches, without vehicles or a frame.
 * AppendParagraph adds a group whose stops and boldness must end up in the right paragraphs and
 * runs, with stops given in units of about 283.46 twips and stored without the fraction.
 * SetTextFont and SetText change or replace what is there, and the flag calls pack the switches
 * into bits. As g_ValuesWnd is shared, SetUp saves the flags and the font height before fixing a
 * known state, and TearDown puts them back even after a failed assertion.
 */
#include "program/project/diagrams/ValuesWnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ValuesText : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedFlags = g_ValuesWnd.GetReportFlags();
        m_savedHeight = g_ValuesWnd.GetTextFontHeight();
        g_ValuesWnd.SetSink(nullptr);
        // The expected twips hold for this height, where the tab unit is 1.
        g_ValuesWnd.SetTextFontHeight(-11);
        g_ValuesWnd.Text().Clear();
    }
    void TearDown() override
    {
        g_ValuesWnd.ResetReportFlags(m_savedFlags);
        g_ValuesWnd.SetTextFontHeight(m_savedHeight);
        g_ValuesWnd.Text().Clear();
    }
    // Refers to the live document, so results of an earlier call should not be used after the text
    // has changed.
    static const std::vector<RichParagraph>& Paragraphs() { return g_ValuesWnd.Text().Paragraphs(); }

    int32_t m_savedFlags = 0;
    int m_savedHeight = -11;
};

TEST_F(ValuesText, GroupsKeepTheirStopsAndBoldness)
{
    const double pair[2] = {13, 18}, one[1] = {8};
    g_ValuesWnd.AppendParagraph(2, pair, L"A\r\n", true);
    g_ValuesWnd.AppendParagraph(1, one, L"B\r\n", false);
    // Two groups make three paragraphs, because the line end of the last one opens an empty
    // paragraph behind it.
    ASSERT_EQ(Paragraphs().size(), 3u);
    EXPECT_EQ(Paragraphs()[0].Text(), L"A");
    // 13 x 283.46 = 3685.0 and 18 x 283.46 = 5102.3, cut to whole twips.
    EXPECT_EQ(Paragraphs()[0].tabs, (std::vector<int32_t>{3685, 5102}));
    ASSERT_EQ(Paragraphs()[0].runs.size(), 1u);
    EXPECT_TRUE(Paragraphs()[0].runs[0].format.bold);
    EXPECT_EQ(Paragraphs()[1].Text(), L"B");
    EXPECT_EQ(Paragraphs()[1].tabs, (std::vector<int32_t>{2267}));
    EXPECT_FALSE(Paragraphs()[1].runs[0].format.bold);
    EXPECT_EQ(g_ValuesWnd.Text().PlainText(), L"A\r\nB\r\n");
    // A, line end, B, line end make 4, although PlainText writes each line end as two characters.
    EXPECT_EQ(g_ValuesWnd.Text().Length(), 4u) << "a line end is one character";
    EXPECT_EQ(g_ValuesWnd.GetLineCount(), 3);
}

TEST_F(ValuesText, AGroupWithoutLineEndHandsItsParagraphOn)
{
    const double pair[2] = {13, 18}, one[1] = {8};
    // HEAD has no line end, so its paragraph is still open when this group arrives. Stops belong
    // to the paragraph and are replaced by those of the new group; boldness belongs to the
    // characters and stays with HEAD.
    g_ValuesWnd.AppendParagraph(2, pair, L"HEAD", true);
    g_ValuesWnd.AppendParagraph(1, one, L"\r\nX", false);
    ASSERT_EQ(Paragraphs().size(), 2u);
    EXPECT_EQ(Paragraphs()[0].tabs, (std::vector<int32_t>{2267}));
    EXPECT_TRUE(Paragraphs()[0].runs[0].format.bold) << "bold goes to the new characters only";
    EXPECT_FALSE(Paragraphs()[1].runs[0].format.bold);
    EXPECT_EQ(Paragraphs()[1].tabs, (std::vector<int32_t>{2267}));
}

TEST_F(ValuesText, PositionsBeyondTheCapAndNoPositions)
{
    // Without positions the whole group is dropped, text included. An empty document still has one
    // paragraph.
    g_ValuesWnd.AppendParagraph(3, nullptr, L"lost\r\n", true);
    EXPECT_EQ(g_ValuesWnd.Text().Length(), 0u);
    EXPECT_EQ(Paragraphs().size(), 1u);

    std::vector<double> forty;
    for (int i = 0; i < 40; ++i) forty.push_back(1 + i);
    // Stops 1 to 40 are given and the first 32 are kept. The last is 32 x 283.46 = 9070.9, stored
    // as 9070, so the cap cuts the end of the list and not its beginning.
    g_ValuesWnd.AppendParagraph(40, forty.data(), L"x", false);
    ASSERT_EQ(Paragraphs()[0].tabs.size(), 32u);
    EXPECT_EQ(Paragraphs()[0].tabs.back(), 9070); // 32 x 283.46...
}

TEST_F(ValuesText, FontSizeAndTabUnitFollowTheFontHeight)
{
    struct Case {
        int height;
        int32_t twips;
        int32_t pairStop;
    };
    // Font size and tab unit grow in step with the height: from 11 to 13 the size goes from 160 to
    // 160 x 13 / 11 = 189 twips and the stop from 3685 to 4355.
    for (const Case c : {Case{-11, 160, 3685}, Case{-13, 189, 4355}}) {
        SCOPED_TRACE(c.height);
        g_ValuesWnd.Text().Clear();
        gdi::LOGFONTW lf;
        lf.lfHeight = c.height;
        lf.lfCharSet = 238;
        wcscpy(lf.lfFaceName, L"Courier New");
        gdi::HFONT font = gdi::CreateFontIndirectW(&lf);
        const double italic[1] = {1};
        g_ValuesWnd.AppendParagraph(1, italic, L"a", true);
        // AppendParagraph can set bold but not italic, and Paragraphs() is read-only, so a copy is
        // changed and put back. SetTextFont must leave both attributes alone.
        RichParagraph p = Paragraphs()[0];
        p.runs[0].format.italic = true;
        g_ValuesWnd.Text().SetParagraphs({p});
        g_ValuesWnd.SetTextFont(font);
        const RichCharFormat& f = Paragraphs()[0].runs[0].format;
        EXPECT_EQ(f.sizeTwips, c.twips);
        EXPECT_EQ(f.face, L"Courier New");
        EXPECT_EQ(f.charSet, 238);
        EXPECT_TRUE(f.bold && f.italic) << "attributes stay";
        // Read after SetTextFont, since the unit follows the new height. Callers multiply their
        // stops by it.
        const double u = g_ValuesWnd.TabUnit();
        const double pair[1] = {13 * u};
        // Even an empty text sets the stops of the open paragraph, replacing the one from the
        // first call.
        g_ValuesWnd.AppendParagraph(1, pair, L"", false);
        EXPECT_EQ(Paragraphs()[0].tabs, (std::vector<int32_t>{c.pairStop}));
        gdi::DeleteObject(font);
    }
    const RichTextDocument before = g_ValuesWnd.Text();
    // A null font changes neither the text nor the height, which stays at the -13 of the last
    // case.
    g_ValuesWnd.SetTextFont(nullptr);
    EXPECT_EQ(g_ValuesWnd.Text(), before);
    EXPECT_EQ(g_ValuesWnd.GetTextFontHeight(), -13);
}

TEST_F(ValuesText, SetTextReplacesTheTextAtThreeStops)
{
    const double pair[2] = {13, 18};
    g_ValuesWnd.AppendParagraph(2, pair, L"old\r\n", true);
    // The stops 3118, 3968 and 4818 are 11, 14 and 17 units. Both paragraphs get them, and nothing
    // of the old bold group, neither its text nor its stops, carries over.
    g_ValuesWnd.SetText(L"record\r\nline");
    ASSERT_EQ(Paragraphs().size(), 2u);
    for (const RichParagraph& p : Paragraphs()) {
        EXPECT_EQ(p.tabs, (std::vector<int32_t>{3118, 3968, 4818}));
        EXPECT_FALSE(p.runs[0].format.bold);
    }
    EXPECT_EQ(g_ValuesWnd.Text().PlainText(), L"record\r\nline");
}

TEST_F(ValuesText, EachSwitchHasItsBit)
{
    // A pointer to member lets one loop reach every switch by name. It checks both directions: the
    // switch alone must give its bit and no other, and the bit alone must set the switch.
    struct Case {
        int CValuesWnd::*sw;
        int32_t bit;
    };
    const Case cases[] = {
        {&CValuesWnd::m_bManoeuvreReport, 0x0001}, {&CValuesWnd::m_bCollisionReport, 0x0002},
        {&CValuesWnd::m_bPhaseReport, 0x0004},     {&CValuesWnd::m_bTrajectoryReport, 0x0008},
        {&CValuesWnd::m_bSectionReport, 0x0010},   {&CValuesWnd::m_bTimeRows, 0x0020},
        {&CValuesWnd::m_bWheelRowsA, 0x0040},      {&CValuesWnd::m_bWheelRowsB, 0x0080},
        {&CValuesWnd::m_bWheelRowsC, 0x0100},      {&CValuesWnd::m_bEnergyRows, 0x0200},
        {&CValuesWnd::m_bFrictionRows, 0x0400},    {&CValuesWnd::m_bSpeedRows, 0x0800},
        {&CValuesWnd::m_bAccelRows, 0x1000},       {&CValuesWnd::m_bTemplateReport, 0x2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bit);
        g_ValuesWnd.ResetReportFlags(0);
        g_ValuesWnd.*c.sw = 1;
        EXPECT_EQ(g_ValuesWnd.GetReportFlags(), c.bit);
        // Cleared again in between, because SetReportFlags never switches anything off and the 1
        // set by hand would pass the check by itself.
        g_ValuesWnd.ResetReportFlags(0);
        g_ValuesWnd.SetReportFlags(c.bit);
        EXPECT_EQ(g_ValuesWnd.*c.sw, 1);
    }
}

TEST_F(ValuesText, SetReportFlagsOnlySets)
{
    g_ValuesWnd.ResetReportFlags(0);
    g_ValuesWnd.m_bCollisionReport = 1;
    // A mask of 0 leaves the collision switch on. 0x2021 then adds the bits 0x2000, 0x20 and 0x01
    // to the 0x02 already there, which gives 0x2023. Switching off takes ResetReportFlags.
    g_ValuesWnd.SetReportFlags(0);
    EXPECT_EQ(g_ValuesWnd.GetReportFlags(), 0x0002);
    g_ValuesWnd.SetReportFlags(0x2021);
    EXPECT_EQ(g_ValuesWnd.m_bTemplateReport, 1);
    EXPECT_EQ(g_ValuesWnd.m_bManoeuvreReport, 1);
    EXPECT_EQ(g_ValuesWnd.m_bTimeRows, 1);
    EXPECT_EQ(g_ValuesWnd.GetReportFlags(), 0x2023);
}

} // namespace
