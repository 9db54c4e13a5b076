/*
 * Checks CheckPrintFrame, which fills the global drawing g_PrintFrameDraw from a path. Where there
 * is no file it builds a default template of eight solids; a DXF file goes through the DXF reader,
 * and another kind is read as an exchange file. The tests also follow the side effects, which
 * differ by branch: the drawing the tools point to, the stored PRINTFRAME setting and the messages
 * shown. Because the drawing is global, the fixture empties it before and after each test.
 */
#include "program/app/PrintFrame.h"

#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/tools/DrawHandler.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// Messages are recorded instead of shown, so that a test can count them.
class PrintFrameTest : public ::testing::Test {
protected:
    PrintFrameTest()
    {
        fw::SetAppProfile(&profile);
        g_PrintFrameDraw.ClearAll();
    }
    ~PrintFrameTest() override
    {
        g_PrintFrameDraw.ClearAll();
        // Runs before the members are destroyed, so the application does not keep a pointer to a
        // profile that is gone.
        fw::SetAppProfile(nullptr);
    }

    // The fallback text sets a key that was never written apart from one that holds an empty path.
    std::wstring Setting() const { return profile.GetString(L"PARAMETERS", L"PRINTFRAME", L"(none)"); }

    fw::Profile profile;
    fw::ScopedRecordingMessages messages;
    test_support::TempFolder folder;
    Zeichna::DrawHandler tools;
};

// One line from (0,0) to (2,0) in the model space.
const char* const kOneLine = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n2\n21\n0\n0\nENDSEC\n0\nEOF\n";

TEST_F(PrintFrameTest, WithoutAFileTheDefaultTemplateHasEightSolids)
{
    using Corners = std::array<float, 8>;
    // The template's boxes as the layout gives them, x and y of each corner in order.
    const Corners expected[8] = {
        {0.005f, 0.005f, 0.005f, 0.28f, 0.195f, 0.28f, 0.195f, 0.005f},
        {0.008f, 0.264f, 0.008f, 0.277f, 0.192f, 0.277f, 0.192f, 0.264f},
        {0.008f, 0.246f, 0.008f, 0.264f, 0.043f, 0.264f, 0.043f, 0.246f},
        {0.043f, 0.246f, 0.043f, 0.264f, 0.157f, 0.264f, 0.157f, 0.246f},
        {0.157f, 0.246f, 0.157f, 0.264f, 0.192f, 0.264f, 0.192f, 0.246f},
        {0.008f, 0.061f, 0.008f, 0.246f, 0.192f, 0.246f, 0.192f, 0.061f},
        {0.008f, 0.008f, 0.008f, 0.058f, 0.1f, 0.058f, 0.1f, 0.008f},
        {0.1f, 0.008f, 0.1f, 0.058f, 0.192f, 0.058f, 0.192f, 0.008f},
    };
    // An empty path, a missing file and a folder all count as no file. The count of eight after
    // each round also shows that a call replaces the template and does not add to it.
    for (const std::wstring& path : {std::wstring(), folder.Wide("missing.idf"), folder.Wide()}) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        CheckPrintFrame(path, tools);
        ASSERT_EQ(g_PrintFrameDraw.GetNumEntities(), 8u);
        for (uint16_t i = 0; i < 8; ++i) {
            const auto* solid = dynamic_cast<const Zeichna::CDxfSolid*>(g_PrintFrameDraw.GetEntity(i));
            ASSERT_NE(solid, nullptr);
            EXPECT_EQ(solid->GetGroupNr(), i);
            EXPECT_EQ(solid->GetColor(), 0u);
            EXPECT_EQ(solid->GetFillColor(), 0u);
            for (int k = 0; k < 4; ++k) {
                // Corner k has its x at 2k and its y at 2k + 1: corner 2 of solid 1 is read from
                // places 4 and 5, which gives (0.192, 0.277).
                EXPECT_EQ(solid->GetPoint(k).x, expected[i][2 * k]) << "solid " << i << " corner " << k;
                EXPECT_EQ(solid->GetPoint(k).y, expected[i][2 * k + 1]) << "solid " << i << " corner " << k;
                EXPECT_EQ(solid->GetPoint(k).z, 0.0f);
            }
        }
        // The default template is not handed to the tools as their drawing, unlike one read from a
        // DXF file.
        EXPECT_EQ(tools.GetDxfPointer(), nullptr);
    }
    // A path that led to no file is not remembered.
    EXPECT_EQ(Setting(), L"(none)");
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(PrintFrameTest, ADxfFileIsReadIntoTheTemplateAsTheToolsDrawing)
{
    // Upper-cased comparison: a lower-case extension is a DXF file too.
    folder.Write("frame.dxf", kOneLine);
    CheckPrintFrame(folder.Wide("frame.dxf"), tools);
    ASSERT_EQ(g_PrintFrameDraw.GetNumEntities(), 1u);
    EXPECT_NE(dynamic_cast<const Zeichna::CDxfLine*>(g_PrintFrameDraw.GetEntity(0)), nullptr);
    // This branch makes the template the tools' drawing but leaves the setting alone; the exchange
    // file branch stores the path.
    EXPECT_EQ(tools.GetDxfPointer(), &g_PrintFrameDraw);
    EXPECT_EQ(Setting(), L"(none)");
}

TEST_F(PrintFrameTest, ADamagedDxfFileIsReportedAndLoadsNothing)
{
    // Group code 10 calls for a coordinate, and "x" is not a number.
    folder.Write("frame.DXF", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nx\n0\nENDSEC\n0\nEOF\n");
    CheckPrintFrame(folder.Wide("frame.DXF"), tools);
    // Neither a half-read line nor the default template may stand in for the damaged file.
    EXPECT_EQ(g_PrintFrameDraw.GetNumEntities(), 0u);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(Setting(), L"(none)");
}

TEST_F(PrintFrameTest, AnExchangeFileIsReadIntoTheTemplate)
{
    Zeichna::CDxfDraw frame;
    // The test writes its own exchange file from a line two units long, so the right edge read
    // back must be 2.
    frame.AddEntityImpl(
        new Zeichna::CDxfLine(Tensa::Vector3f(0, 0, 0), Tensa::Vector3f(2, 0, 0), Tensa::Vector3f(0, 0, 1), 0), false);
    // Without a written file the check below would meet the default template, so the test stops
    // here if writing fails.
    ASSERT_EQ(WriteIDF(folder.Wide("frame.IDF"), &frame), 1);
    CheckPrintFrame(folder.Wide("frame.IDF"), tools);
    ASSERT_EQ(g_PrintFrameDraw.GetNumEntities(), 1u);
    EXPECT_EQ(g_PrintFrameDraw.GetEnclosingRect().right, 2.0f);
    EXPECT_EQ(Setting(), folder.Wide("frame.IDF"));
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(PrintFrameTest, AnotherKindIsReadAsExchangeFileAndItsPathKept)
{
    // The extension alone selects the reader; the contents are no exchange file, and the path is
    // stored all the same.
    folder.Write("frame.idf", "not read here");
    CheckPrintFrame(folder.Wide("frame.idf"), tools);
    EXPECT_EQ(Setting(), folder.Wide("frame.idf"));
    // Not the default template: the file stands, even where it cannot be read.
    EXPECT_EQ(g_PrintFrameDraw.GetNumEntities(), 0u);
    EXPECT_EQ(tools.GetDxfPointer(), nullptr);
}

} // namespace
