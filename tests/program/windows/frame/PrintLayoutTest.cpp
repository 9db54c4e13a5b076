/*
 * Checks the printed page from the arithmetic of its sheets to the calls that reach the device.
 * The tiling tests work on plain numbers: device measures give a sheet's place in the layout, and
 * that place gives its window in the world. The frame and text tests check the boxes and the
 * strings that go into them. The PrintPage tests then run whole pages through the view into a
 * recording device and read back the outlines, texts and areas. Several fixtures and tests install
 * pointers to their own objects in globals and must take them out again.
 */
#include "program/windows/frame/PrintLayout.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/DeviceMetrics.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/RecordingDevice.h"
#include "program/app/PrintFrame.h"
#include "program/model/collision/RurovForwards.h"
#include "program/core/RefreshParams.h"
#include "program/windows/planview/SideViewWnd.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <cmath>
#include <memory>

namespace {

// Printer pages of 200 x 287 mm at 600 dpi.
const fw::DeviceCaps kPage{4724, 6780, 200, 287, 600, 600};

// The CDC takes over the recording device, so the recorded calls can be read only while the CDC
// lives. The default page has 4724 / 200 = 23.62 device units per millimetre.
std::unique_ptr<CDC> Printer(const fw::DeviceCaps& caps = kPage)
{
    return std::make_unique<CDC>(std::make_unique<gdi::RecordingDevice>(caps, true));
}

gdi::RecordingDevice& Device(CDC& dc)
{
    // The cast is unchecked and holds only because Printer() puts a RecordingDevice behind the
    // CDC. Do not pass a CDC made any other way.
    return *static_cast<gdi::RecordingDevice*>(dc.m_hDC);
}

TEST(PrintTiling, SheetsOfTheLayout)
{
    const PrintMeasures m{4724, 6780, 200, 287};
    // Neighbouring sheets overlap by 5 mm, so three across are 3 * 200 - 2 * 5 = 590 mm and two
    // down are 2 * 287 - 5 = 569 mm. Columns therefore start every 195 mm and rows every 282 mm.
    // Pages count from the lower left, along the row and then upwards, which makes page 4 of 3 x 2
    // column 0 of row 1.
    const struct {
        const char* what;
        int across, down, page;
        double W, H;
        int column, row;
        double left, bottom;
    } cases[] = {
        {"one sheet", 1, 1, 1, 200, 287, 0, 0, 0, 0},
        {"3 x 2, page 1 lower left", 3, 2, 1, 590, 569, 0, 0, 0, 0},
        {"3 x 2, page 2", 3, 2, 2, 590, 569, 1, 0, 195, 0},
        {"3 x 2, page 3 lower right", 3, 2, 3, 590, 569, 2, 0, 390, 0},
        {"3 x 2, page 4 upper left", 3, 2, 4, 590, 569, 0, 1, 0, 282},
        {"counts of 0 are one sheet", 0, 0, 1, 200, 287, 0, 0, 0, 0},
        {"a page past the end is the last", 2, 1, 9, 395, 287, 1, 0, 195, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PrintTile t = TilePrintPage(m, c.across, c.down, c.page);
        EXPECT_EQ(t.layoutW, c.W);
        EXPECT_EQ(t.layoutH, c.H);
        EXPECT_EQ(t.column, c.column);
        EXPECT_EQ(t.row, c.row);
        EXPECT_EQ(t.left, c.left);
        EXPECT_EQ(t.bottom, c.bottom);
        EXPECT_EQ(t.width, 200);
        EXPECT_EQ(t.height, 287);
    }
}

TEST(PrintTiling, WorldWindowOfEachSheet)
{
    const PrintMeasures m{4724, 6780, 200, 287};
    const Tensa::Vector2d centre(10, -3);
    // 1:200: one millimetre of paper is 0.2 m; page 1 is centred on the view.
    const Zeichna::fRect p1 = PrintPageWorldWindow(m, TilePrintPage(m, 3, 2, 1), 200, centre);
    // 200 mm and 287 mm of paper at 0.2 m per millimetre give a window of 40 m by 57.4 m.
    EXPECT_NEAR(p1.right - p1.left, 40, 1e-4);
    EXPECT_NEAR(p1.top - p1.bottom, 57.4, 1e-4);
    EXPECT_NEAR((p1.left + p1.right) / 2, 10, 1e-4);
    EXPECT_NEAR((p1.top + p1.bottom) / 2, -3, 1e-4);
    // Page 2 starts 19 m right of the centre: 1 m of overlap with page 1.
    const Zeichna::fRect p2 = PrintPageWorldWindow(m, TilePrintPage(m, 3, 2, 2), 200, centre);
    // Page 1 starts at 10 - 20 = -10 and the next column lies 195 mm or 39 m further right, at 29.
    EXPECT_NEAR(p2.left, 10 + 19, 1e-4);
    EXPECT_NEAR(p2.bottom, p1.bottom, 1e-4);
    // One row up is 282 mm of paper, so page 4 starts 56.4 m above page 1.
    const Zeichna::fRect p4 = PrintPageWorldWindow(m, TilePrintPage(m, 3, 2, 4), 200, centre);
    EXPECT_NEAR(p4.bottom, p1.bottom + 282 * 0.2, 1e-3);
}

TEST(PrintTiling, DeviceMeasuresBelowTwoAreOne)
{
    // Zero and negative measures are both raised to 1, so that ratios of device units to
    // millimetres never divide by zero.
    auto dc = Printer(fw::DeviceCaps{0, 1, 0, -3, 0, 0});
    const PrintMeasures m = ReadPrintMeasures(*dc);
    EXPECT_EQ(m.horzRes, 1);
    EXPECT_EQ(m.vertRes, 1);
    EXPECT_EQ(m.horzSize, 1);
    EXPECT_EQ(m.vertSize, 1);
    const PrintTile t = TilePrintPage(m, 3, 2, 5);
    EXPECT_EQ(t.layoutW, 3 * 1 - 2 * 5);
}

TEST(PrintFrame, StandardBoxesAndTemplateBoxes)
{
    const auto boxes = PrintFrameBoxes(true, nullptr, 200, 287);
    ASSERT_EQ(boxes.size(), 7u);
    // The drawing area, group 5, comes last, after the other boxes.
    const int order[7] = {1, 2, 3, 4, 6, 7, 5};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(boxes[size_t(k)].group, order[k]);
    // The title strip 8 to 18 mm below the top, the lower boxes 40 mm high,
    // the drawing area from H - 28 down to 51 mm.
    EXPECT_EQ(boxes[0].rect.top, 287 - 8);
    EXPECT_EQ(boxes[0].rect.bottom, 287 - 18);
    EXPECT_EQ(boxes[4].rect.top - boxes[4].rect.bottom, 40);
    EXPECT_EQ(boxes[5].rect.left, 100);
    EXPECT_EQ(boxes[6].rect.top, 287 - 28);
    EXPECT_EQ(boxes[6].rect.bottom, 51);

    // A template with the picture box only at group 5, and one without it.
    Zeichna::CDxfDraw frame;
    // Template corners are in metres and the boxes in millimetres: 0.008 becomes 8 and 0.246
    // becomes 246. Group 5 is appended before group 7 here, yet the boxes come out as 7, 5, so
    // their order does not depend on the order in the drawing.
    frame.AppendToSolid(0.008f, 0.061f, 0, 0.008f, 0.246f, 0, 0.192f, 0.246f, 0, 0.192f, 0.061f, 0, 0, 0, 5, nullptr,
                        nullptr, 0, nullptr, 0.0f, 0.0f, 0);
    frame.AppendToSolid(0.1f, 0.008f, 0, 0.1f, 0.058f, 0, 0.192f, 0.058f, 0, 0.192f, 0.008f, 0, 0, 0, 7, nullptr,
                        nullptr, 0, nullptr, 0.0f, 0.0f, 0);
    const auto fromTemplate = PrintFrameBoxes(false, &frame, 200, 287);
    ASSERT_EQ(fromTemplate.size(), 2u); // no group-2 solid: no heading box
    EXPECT_EQ(fromTemplate[0].group, 7);
    EXPECT_EQ(fromTemplate[1].group, 5);
    EXPECT_NEAR(fromTemplate[1].rect.left, 8, 1e-3);
    EXPECT_NEAR(fromTemplate[1].rect.right, 192, 1e-3);
    EXPECT_NEAR(fromTemplate[1].rect.bottom, 61, 1e-3);
    EXPECT_NEAR(fromTemplate[1].rect.top, 246, 1e-3);

    // A template without any solid still leaves a place to draw: the whole sheet becomes the only
    // box.
    Zeichna::CDxfDraw empty;
    const auto whole = PrintFrameBoxes(false, &empty, 200, 287);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].rect.left, 0);
    EXPECT_EQ(whole[0].rect.top, 287);
    EXPECT_EQ(whole[0].rect.right, 200);
    EXPECT_EQ(whole[0].rect.bottom, 0);

    // The corners are in no particular order and the bounds are the smallest and largest x and y.
    // The z values 9 and -7 lie outside the expected result and show that z is ignored.
    Tensa::Vector3f corners[4] = {{3, 1, 9}, {-2, 4, 0}, {1, -5, 0}, {0, 0, -7}};
    Zeichna::fRect r;
    GetSolidBounds(corners, r);
    EXPECT_EQ(r.left, -2);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.bottom, -5);
    EXPECT_EQ(r.top, 4);
}

// Gives the text functions a car list and refresh parameters they can read. It installs its own
// CRefreshParams only if the global pointer is empty, and m_pRefresh points at whichever object is
// in use, so tests should change settings through m_pRefresh and not through m_refresh.
class PrintTexts : public AppTest {
protected:
    PrintTexts()
    {
        if (!g_pRefreshParams) g_pRefreshParams = &m_refresh;
        m_pRefresh = g_pRefreshParams;
        m_pRefresh->m_bShowInactiveCars = 1;
        m_pRefresh->m_RefreshMode = 0;
    }
    ~PrintTexts() override
    {
        // Only the fixture's own object is taken out. Left in place, the global would point at a
        // destroyed member.
        if (g_pRefreshParams == &m_refresh) g_pRefreshParams = nullptr;
        g_strPrintComment1 = g_strPrintComment2 = g_strPrintComment3 = g_strPrintComment4 = L"";
    }
    void Cars(int n)
    {
        // Names the cars A, B, C and so on and makes them all active. Drivers are not touched, so
        // a name set in an earlier step stays until the test clears it.
        g_nCars = int16_t(n);
        for (int i = 0; i < n; ++i) {
            g_Cars[i].m_strName = std::wstring(1, wchar_t(L'A' + i));
            g_Cars[i].m_SimStatus = CCar::Active;
        }
    }
    std::wstring Box(int kind, double scale)
    {
        // The missing flag is required by the call, but these tests look only at the text.
        bool missing = false;
        return PrintVehicleBoxText(kind, scale, missing);
    }
    CRefreshParams m_refresh;
    CRefreshParams* m_pRefresh = nullptr;
};

TEST_F(PrintTexts, VehicleBox)
{
    const std::wstring head = Str(kStrPrintVehicles) + L"\n";
    Cars(5);
    g_Cars[0].m_strDriver = L"Smith";
    // Four cars are listed, and a fifth turns into the "..." line. The scale is added for the plan
    // view but not for the 3D view.
    EXPECT_EQ(Box(kPrint3DView, 200), head + L"  1 A (Smith)\n  2 B\n  3 C\n  4 D\n...\n");
    EXPECT_EQ(Box(kPrintPlanView, 200), head + L"  1 A (Smith)\n  2 B\n  3 C\n  4 D\n...\nScale 1:200");

    Cars(3);
    g_Cars[0].m_strDriver.clear();
    // With inactive cars hidden, car 2 is left out, but car 3 keeps its number. The axle load
    // print ends with a scale, the recorder print does not.
    g_Cars[1].m_SimStatus = CCar::Deactivated;
    m_pRefresh->m_bShowInactiveCars = 0;
    EXPECT_EQ(Box(kPrintAxleLoad, 150), head + L"  1 A\n  3 C\n\nScale 1:150");
    EXPECT_EQ(Box(kPrintRecorder, 150), head + L"  1 A\n  3 C\n");

    // The vector scale: 200 / 10 with the velocity unit.
    m_pRefresh->m_RefreshMode = 0x4000;
    m_pRefresh->m_dImpFactor = 10;
    const std::wstring withVectors = Box(kPrintPlanView, 200);
    const std::wstring expected = L"Scale 1:200\n" + PutNumberAtConversion(Str(kStrPrintVectorScale), 20) + Str(5201);
    // Only the end of the text is compared, because the car list in front of it is checked above.
    // The line appears with mode bit 0x4000 set and the plan view printed; the axle load print
    // with the same settings has none.
    EXPECT_EQ(withVectors.substr(withVectors.size() - expected.size()), expected);
    EXPECT_EQ(Box(kPrintAxleLoad, 200).find(Str(5201)), std::wstring::npos);
    // No factor, no vector scale.
    m_pRefresh->m_dImpFactor = 0;
    EXPECT_EQ(Box(kPrintPlanView, 200).find(Str(5201)), std::wstring::npos);
}

TEST_F(PrintTexts, CommentBoxSkipsEmptyLines)
{
    g_strPrintComment1 = L"one";
    g_strPrintComment3 = L"three";
    g_strPrintComment4 = L"four";
    // The second comment is empty and leaves no blank line, and no line break follows the last
    // text.
    EXPECT_EQ(PrintCommentBoxText(), L"one\nthree\nfour");
}

TEST_F(PrintTexts, FooterAtTheLowerRightAndWrittenBack)
{
    profile.WriteString(L"PARAMETERS", L"PRINTLIZSTRING", L"Engineering office");
    auto dc = Printer();
    PrintFooterLine(dc.get());
    const auto texts = Device(*dc).Calls("TextOut");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, L"Engineering office");
    // The anchor lies 10 mm from the right edge and 5 mm from the lower one: 4724 - 236 = 4488 and
    // 6780 - 118 = 6662. With right and bottom alignment the text extends to the left and upwards
    // from there.
    EXPECT_EQ(texts[0].points[0].x, 4724 - int(10.0 * 4724 / 200));
    EXPECT_EQ(texts[0].points[0].y, 6780 - int(5.0 * 6780 / 287));
    EXPECT_EQ(texts[0].textAlign, uint32_t(gdi::TA_RIGHT | gdi::TA_BOTTOM));
    EXPECT_EQ(profile.GetString(L"PARAMETERS", L"PRINTLIZSTRING", L"x"), L"Engineering office");

    fw::Profile fresh;
    // A profile without the entry takes the place of the fixture's. It is a local object, so the
    // fixture's profile has to be set again before the test ends.
    fw::SetAppProfile(&fresh);
    auto empty = Printer();
    PrintFooterLine(empty.get());
    EXPECT_TRUE(Device(*empty).Calls("TextOut").empty());
    // The default "x" does not come back, which shows that the entry was written even though its
    // text is empty.
    EXPECT_EQ(fresh.GetString(L"PARAMETERS", L"PRINTLIZSTRING", L"x"), L"");
    // A null device context must be tolerated.
    PrintFooterLine(nullptr);
    fw::SetAppProfile(&profile);
}

TEST_F(PrintTexts, PrintFontKeepsTheViewFont)
{
    g_ViewTextFont.lfWeight = 600;
    g_ViewTextFont.lfHeight = -11;
    // The view font is a global that the screen uses as well, so making a printer font of height
    // -40 must leave its height and weight as they were. The caller owns the returned handle and
    // deletes it.
    const gdi::HFONT font = CreatePrintFont(-40, -1);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(g_ViewTextFont.lfHeight, -11);
    EXPECT_EQ(g_ViewTextFont.lfWeight, 600);
    gdi::DeleteObject(font);
}

} // namespace

namespace {

// Runs whole pages through the view that ColvexViewFixture supplies. The standard frame is
// switched on so that the positions of the boxes are known, and the refresh parameters are
// installed only where none exist.
class PrintPage : public ::testing::Test, public ColvexViewFixture {
protected:
    PrintPage()
    {
        if (!g_pRefreshParams) g_pRefreshParams = &m_refresh;
        g_bStdPrintFrame = 1;
    }
    ~PrintPage() override
    {
        if (g_pRefreshParams == &m_refresh) g_pRefreshParams = nullptr;
        g_nPrintPagesX = g_nPrintPagesY = 1;
    }
    // The rectangles the page drew, as device rectangles.
    static std::vector<RECT> Outlines(CDC& dc)
    {
        // A rectangle is recognised as a PolyPolygon call with exactly four points; other polygons
        // are skipped. Taking the smallest and largest coordinates makes the result independent of
        // the corner the outline starts from and of its direction.
        std::vector<RECT> out;
        for (const auto& c : Device(dc).Calls("PolyPolygon")) {
            if (c.points.size() != 4) continue;
            RECT r{c.points[0].x, c.points[0].y, c.points[0].x, c.points[0].y};
            for (const POINT& p : c.points) {
                r.left = std::min(r.left, p.x);
                r.right = std::max(r.right, p.x);
                r.top = std::min(r.top, p.y);
                r.bottom = std::max(r.bottom, p.y);
            }
            out.push_back(r);
        }
        return out;
    }
    CRefreshParams m_refresh;
};

TEST_F(PrintPage, FreshStartPrintsOneSheetWithFrameAndScene)
{
    EXPECT_EQ(g_nPrintPagesX, 1);
    EXPECT_EQ(g_nPrintPagesY, 1);
    g_ViewParams.zoom = 2; // 1:200
    g_ViewParams.centre = Tensa::Vector2f(10, 20);
    auto dc = Printer();
    ASSERT_TRUE(view->PrintLayout(kPrintPlanView, dc.get(), g_nPrintPagesX, g_nPrintPagesY, 1));
    // The outer frame and seven boxes; the title strip 8 to 18 mm below the top.
    const std::vector<RECT> outlines = Outlines(*dc);
    ASSERT_GE(outlines.size(), 8u);
    const double py = 6780.0 / 287;
    bool strip = false;
    // At 23.62 units per millimetre the strip runs from about 189 to 425. Two units of tolerance
    // allow for rounding.
    for (const RECT& r : outlines) strip |= std::abs(r.top - 8 * py) < 2 && std::abs(r.bottom - 18 * py) < 2;
    EXPECT_TRUE(strip);
    // The scene's world window is the sheet's: 40 m x 57.4 m around the centre.
    const float* w = view->WorldWindow();
    EXPECT_NEAR(w[0], 10 - 20, 1e-3);
    EXPECT_NEAR(w[1], 40, 1e-3);
    EXPECT_NEAR(w[2], 20 - 28.7, 1e-3);
    EXPECT_NEAR(w[3], 57.4, 1e-3);
    // The strip's text went out.
    EXPECT_FALSE(Device(*dc).Calls("DrawText").empty());
    // Without a device context the page reports failure.
    EXPECT_FALSE(view->PrintLayout(kPrintPlanView, nullptr, 1, 1, 1));
}

TEST_F(PrintPage, TextsOfAMegabytePrint)
{
    g_strPrintTitle = std::wstring(1 << 20, L'T');
    g_strPrintComment1 = std::wstring(1 << 20, L'C');
    auto dc = Printer();
    EXPECT_TRUE(view->PrintLayout(kPrintPlanView, dc.get(), 1, 1, 1));
    bool title = false;
    // The title has to reach the device in a single call and at full length, 1048576 characters.
    for (const auto& c : Device(*dc).Calls("DrawText")) title |= c.text.size() == (1u << 20) && c.text[0] == L'T';
    EXPECT_TRUE(title);
    // PrintPage's destructor does not reset the texts, so they are cleared here to keep them out
    // of later tests.
    g_strPrintTitle.clear();
    g_strPrintComment1.clear();
}

TEST_F(PrintPage, DiagramsShareTheDrawingAreaTopToBottom)
{
    // Stands in for the diagram window: it reports an adjustable number of diagrams and records
    // the area each one is given instead of drawing it.
    struct Diagrams : PrintPictureLink {
        int DiagramCount() override { return count; }
        void DrawDiagram(int index, CDC*, const RECT& area) override { slots.push_back({index, area}); }
        int count = 3;
        std::vector<std::pair<int, RECT>> slots;
    } diagrams;
    SetPrintPictureLink(&diagrams);
    auto dc = Printer();
    ASSERT_TRUE(view->PrintLayout(kPrintDiagrams, dc.get(), 1, 1, 1));
    // The standard drawing area: 8 ... 192 mm across, 51 ... 259 mm up.
    const double px = 4724.0 / 200, py = 6780.0 / 287;
    const int32_t left = int32_t(std::lround(8 * px)), right = int32_t(std::lround(192 * px));
    // The frame is measured upwards from the lower edge and the device downwards from the top,
    // hence 287 minus the height: the area runs from 661 to 5575.
    const int32_t top = int32_t(std::lround((287 - 259) * py)), bottom = int32_t(std::lround((287 - 51) * py));
    ASSERT_EQ(diagrams.slots.size(), 3u);
    // Each of three diagrams gets (5575 - 661) / 3 = 1638 units of height and is inset by a
    // twentieth on every side, 217 across and 81 up and down. The first therefore spans about 742
    // to 2218.
    const int32_t slot = (bottom - top) / 3, w = right - left;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const RECT& r = diagrams.slots[size_t(i)].second;
        EXPECT_EQ(diagrams.slots[size_t(i)].first, i);
        EXPECT_NEAR(r.left, left + w / 20, 2);
        EXPECT_NEAR(r.right, right - w / 20, 2);
        EXPECT_NEAR(r.top, top + i * slot + slot / 20, 2);
        EXPECT_NEAR(r.bottom, top + (i + 1) * slot - slot / 20, 2);
    }
    // No diagram window: the frame alone.
    diagrams.count = 0;
    diagrams.slots.clear();
    auto empty = Printer();
    EXPECT_TRUE(view->PrintLayout(kPrintDiagrams, empty.get(), 1, 1, 1));
    EXPECT_TRUE(diagrams.slots.empty());
    EXPECT_GE(Outlines(*empty).size(), 8u);
    // The link refers to a local object and has to be removed before the test returns.
    SetPrintPictureLink(nullptr);
}

TEST_F(PrintPage, FoldMarksOnWidePaperOnly)
{
    for (const int width : {420, 297}) {
        SCOPED_TRACE(width);
        // 254 dpi makes ten units per millimetre, so the marks at 1300 and 2350 lie 130 mm and 235
        // mm from the left.
        auto dc = Printer(fw::DeviceCaps{width * 10, 2970, width, 297, 254, 254});
        // Setting up the page mapping is enough to draw the marks; no layout is printed here.
        view->SetupPrintPageMapping(dc.get(), 1, 1, 1);
        size_t marks = 0;
        for (const auto& c : Device(*dc).Calls("PolyPolyline"))
            for (const POINT& p : c.points) marks += p.x == 1300 || p.x == 2350;
        EXPECT_EQ(marks, width > 400 ? 8u : 0u);
    }
}

TEST_F(PrintPage, SideViewPrintsAtItsOwnScale)
{
    CSideViewWnd side(0);
    Zeichna::RecordingDrawContext recording;
    side.SetDrawContext(&recording);
    side.m_dScaleNumber = 100;
    // The middle of this section is x = 0 and y = (5 - 0.2) / 2 = 2.4. Printing keeps that middle
    // and takes the size from the paper: 184 mm and 208 mm at 1:100 give 18.4 m by 20.8 m.
    side.m_ViewRect = Zeichna::fRect(-20, 5, 20, -0.2f);
    auto dc = Printer();
    ASSERT_TRUE(view->PrintLayout(kPrintSideView, dc.get(), 1, 1, 1));
    // The standard drawing area of 184 x 208 mm at 1:100.
    const Zeichna::fRect& world = recording.GetWRect();
    EXPECT_NEAR(world.right - world.left, 18.4, 1e-3);
    EXPECT_NEAR(world.top - world.bottom, 20.8, 1e-3);
    EXPECT_NEAR((world.left + world.right) / 2, 0, 1e-3);
    EXPECT_NEAR((world.top + world.bottom) / 2, 2.4, 1e-3);
}

} // namespace
