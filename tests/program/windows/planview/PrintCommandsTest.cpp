#include "platform/fw/BitmapInfo.h"
#include "platform/fw/DeviceMetrics.h"
#include "platform/fw/MessageService.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/RecordingDevice.h"
#include "program/app/ToolWindows.h"
#include "program/core/ClipboardPictures.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/windows/frame/PrintLayout.h"
#include "program/windows/planview/PlanViewPrinting.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Posted commands are only noted and not run, so a test sees the mode a menu command set up
// without a job starting. Print and Preview report success and count their calls.
class RecordingRunner : public ViewPrintRunner {
public:
    void PostToView(int32_t id) override { posted.push_back(id); }
    bool Print(CColvexView&) override
    {
        ++prints;
        return true;
    }
    bool Preview(CColvexView&) override
    {
        ++previews;
        return true;
    }
    std::vector<int32_t> posted;
    int prints = 0, previews = 0;
};

class FixedValues : public ValuesTextLink {
public:
    std::wstring Text() override { return text; }
    std::wstring text;
};

// Claims the focus unconditionally, so linking it is enough to make the view consider passing a
// print on; what was passed on ends up in posted.
class Focused3D : public View3DPrintLink {
public:
    bool IsVisibleAndFocused() override { return true; }
    void PostCommand(int32_t id) override { posted.push_back(id); }
    std::vector<int32_t> posted;
};

// Models just visibility: Show returns the state before the call, and any code but kShowHide makes
// the window visible. This lets a test see which windows a preview closed and which came back.
class ShownWindow : public ToolWindow {
public:
    bool IsOpen() const override { return true; }
    bool IsVisible() const override { return visible; }
    int32_t Show(int32_t code) override
    {
        const bool was = visible;
        visible = code != kShowHide;
        return was;
    }
    bool Enable(bool) override { return true; }
    void Close() override { visible = false; }
    void Destroy() override { visible = false; }
    bool visible = true;
};

// With open set to false, reading fails as if the clipboard could not be opened; otherwise the
// prepared bytes are handed out, damaged or not.
class ClipboardWith : public ClipboardPictureService {
public:
    ClipboardResult SetDib(void*, const void*, size_t) override { return ClipboardResult::Done; }
    ClipboardResult GetDib(void*, std::vector<uint8_t>& dib) override
    {
        if (!open) return ClipboardResult::CannotOpen;
        dib = bytes;
        return ClipboardResult::Done;
    }
    bool open = true;
    std::vector<uint8_t> bytes;
};

// pixelBytes is independent of width and height, so a header can claim more pixels than the buffer
// holds. Fields not set stay zero, which means uncompressed for the compression field.
std::vector<uint8_t> Dib24(int32_t w, int32_t h, size_t pixelBytes)
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 24;
    std::vector<uint8_t> dib(sizeof header + pixelBytes, 0x80);
    std::memcpy(dib.data(), &header, sizeof header);
    return dib;
}

std::unique_ptr<CDC> Printer(const fw::DeviceCaps& caps)
{
    return std::make_unique<CDC>(std::make_unique<gdi::RecordingDevice>(caps, true));
}

// The cast is unchecked, so it holds only for a context made by Printer above.
gdi::RecordingDevice& Device(CDC& dc)
{
    return *static_cast<gdi::RecordingDevice*>(dc.m_hDC);
}

// A4 at 600 dpi.
const fw::DeviceCaps kA4{4961, 7016, 210, 297, 600, 600};

// Every line, the last too, ends in a line break; the final break adds no empty line when the text
// is split, so n lines stay n.
std::wstring Lines(int n)
{
    std::wstring text;
    for (int i = 1; i <= n; ++i) text += L"line " + std::to_wstring(i) + L"\r\n";
    return text;
}

class PrintCommands : public ColvexViewFixture, public ::testing::Test {
protected:
    PrintCommands()
    {
        // The view reaches these objects through global links. The refresh parameters are
        // installed only if none exist, and the destructor removes them only if they are these.
        SetViewPrintRunner(&runner);
        SetValuesTextLink(&values);
        if (!g_pRefreshParams) g_pRefreshParams = &refresh;
        g_nPrintPagesX = 1;
        g_nPrintPagesY = 1;
        // This height gives the 3.883 mm lines on which the page counts and positions below are
        // based.
        g_ViewTextFont.lfHeight = -11;
        g_strProjectFileName = L"accident.pro";
    }
    ~PrintCommands() override
    {
        SetViewPrintRunner(nullptr);
        SetValuesTextLink(nullptr);
        SetView3DPrintLink(nullptr);
        SetClipboardPictureService(nullptr);
        if (g_pRefreshParams == &refresh) g_pRefreshParams = nullptr;
        // The windows registered by a test are its locals and already gone when this runs, so no
        // slot may keep its pointer.
        for (ToolSlot slot : {ToolSlot::ValuesWnd, ToolSlot::DiagramWnd, ToolSlot::SideViewWnd, ToolSlot::View3DWnd})
            ToolWindows().Clear(slot);
        g_nPrintPagesX = g_nPrintPagesY = 1;
        g_strProjectFileName.clear();
    }
    // One page of the job as the toolkit runs it: prepare, then print.
    bool PrintPage(CDC& dc, int page)
    {
        // The same info serves successive pages, so preparing must decide anew whether the job
        // goes on. A false result means the page was never drawn.
        info.curPage = page;
        view->OnPrepareDC(&dc, &info);
        if (!info.continuePrinting) return false;
        view->OnPrint(&dc, &info);
        return true;
    }
    std::vector<gdi::DeviceCall> Texts(CDC& dc) { return Device(dc).Calls("TextOut"); }

    RecordingRunner runner;
    FixedValues values;
    CRefreshParams refresh;
    ViewPrintInfo info;
};

TEST_F(PrintCommands, ModesPagesAndPostedCommand)
{
    g_nPrintPagesX = 3;
    g_nPrintPagesY = 2;
    // Mode 1 is the tiled print, with 3 · 2 = 6 pages. Mode 6 prints the values text and gets -1,
    // because its count is known only once the text is divided into pages. The other modes have
    // one page.
    const struct {
        int32_t id, mode, pages, posted;
    } cases[] = {
        {346, 5, 1, kCmdFilePrintPreview},    {32779, 4, 1, kCmdFilePrintPreview}, {32781, 2, 1, kCmdFilePrintPreview},
        {32783, 6, -1, kCmdFilePrintPreview}, {7041, 7, 1, kCmdFilePrintPreview},  {32796, 1, 6, kCmdFilePrintPreview},
        {32797, 1, 6, kCmdFilePrint},         {32778, 4, 1, kCmdFilePrint},        {32780, 2, 1, kCmdFilePrint},
        {32782, 6, -1, kCmdFilePrint},        {32785, 3, 1, kCmdFilePrintPreview}, {32784, 3, 1, kCmdFilePrint},
        {7042, 7, 1, kCmdFilePrint},          {7216, 8, 1, kCmdFilePrintPreview},  {7215, 8, 1, kCmdFilePrint},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // A count left from an earlier job never carries over.
        view->m_nPrintPages = 5;
        runner.posted.clear();
        ASSERT_TRUE(view->OnCommand(c.id));
        EXPECT_EQ(view->m_nPrintMode, c.mode);
        EXPECT_EQ(view->m_nPrintPages, c.pages);
        EXPECT_EQ(runner.posted, std::vector<int32_t>{c.posted});
        ViewCmdUI ui;
        // Starts disabled, so the update handler has to enable the entry itself.
        ui.enabled = false;
        ASSERT_TRUE(view->OnUpdateCommand(c.id, ui));
        // The clipboard picture's print needs a picture on the clipboard.
        EXPECT_EQ(ui.enabled, c.id != 346);
    }
}

TEST_F(PrintCommands, PreviewRecordsAndRestoresVisibleWindows)
{
    ShownWindow valuesWnd, diagram, sideView;
    // Hidden before the preview, so it must stay hidden when the others are brought back.
    sideView.visible = false;
    ToolWindows().Add(ToolSlot::ValuesWnd, &valuesWnd);
    ToolWindows().Add(ToolSlot::DiagramWnd, &diagram);
    ToolWindows().Add(ToolSlot::SideViewWnd, &sideView);

    // 346 records nothing, but still closes the windows.
    view->m_nVisibleWindows = 0;
    view->OnCommand(346);
    EXPECT_EQ(view->m_nVisibleWindows, 0u);
    EXPECT_FALSE(valuesWnd.visible);

    // Command 346 closed both, so they are reopened to give the next command something to record.
    valuesWnd.visible = diagram.visible = true;
    view->OnCommand(7216);
    EXPECT_EQ(view->m_nVisibleWindows, kVisibleValues | kVisibleDiagrams);
    EXPECT_FALSE(valuesWnd.visible);
    EXPECT_FALSE(diagram.visible);

    // Only the recorded windows are shown again, and the record is emptied so that a later job
    // cannot bring them back a second time.
    view->OnEndPrinting();
    EXPECT_TRUE(valuesWnd.visible);
    EXPECT_TRUE(diagram.visible);
    EXPECT_FALSE(sideView.visible);
    EXPECT_EQ(view->m_nVisibleWindows, 0u);
}

TEST_F(PrintCommands, PageRange)
{
    EXPECT_FALSE(view->OnPreparePrinting(nullptr));
    // A count of -1 is not known yet, so the upper page limit is left wide open instead of
    // offering a single page.
    view->SetPrintMode(kPrintReport, -1);
    ASSERT_TRUE(view->OnPreparePrinting(&info));
    EXPECT_EQ(info.minPage, 1);
    EXPECT_EQ(info.maxPage, 0xFFFF);
    g_nPrintPagesX = 3;
    g_nPrintPagesY = 2;
    view->OnCommand(32797);
    ASSERT_TRUE(view->OnPreparePrinting(&info));
    EXPECT_EQ(info.maxPage, 6);
    // A tiled job stops after its last page and at the dialog's last page.
    auto dc = Printer(kA4);
    // Page 4 is the last one asked for, page 5 is within the six tiles but past the request, and
    // page 7 is past both.
    info.toPage = 4;
    for (int page : {4, 5, 7}) {
        info.curPage = page;
        view->OnPrepareDC(dc.get(), &info);
        EXPECT_EQ(info.continuePrinting, page == 4) << page;
    }
}

TEST(ValueLines, LinesPerPage)
{
    // 297 / 3.883 holds 76 whole lines, and 72 leaves four for header, footer and their spacing. A
    // font of -2 gives lines under 1 mm and takes the fallback of 45. On 20 mm only 5 lines fit,
    // so the result is held at 1, as is a fixed count of -3.
    const struct {
        const char* what;
        int32_t font, pageMm, fixed, lines;
    } cases[] = {
        {"3.883 mm lines on A4", -11, 297, 0, 72},  {"a fixed count", -11, 297, 10, 10},
        {"lines of at most 1 mm", -2, 297, 0, 45},  {"a page of fewer than 6 lines", -11, 20, 0, 1},
        {"a fixed count below 1", -11, 297, -3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ValueLinesPerPage(c.font, c.pageMm, c.fixed), c.lines);
    }
    // 11 · 0.353 = 3.883, with a point taken as 0.353 mm; the sign of the font height does not
    // matter.
    EXPECT_NEAR(ValueLineHeightMm(-11), 3.883, 1e-9);
}

TEST(ValueLines, SplittingAndPages)
{
    EXPECT_TRUE(SplitValueLines(L"").empty());
    // A CR LF pair counts as one break, while a lone CR or LF also ends a line. A break at the
    // very end opens no further line, but an empty line before it is kept.
    EXPECT_EQ(SplitValueLines(L"a\r\nb\nc\rd"), (std::vector<std::wstring>{L"a", L"b", L"c", L"d"}));
    EXPECT_EQ(SplitValueLines(L"a\r\n\r\n"), (std::vector<std::wstring>{L"a", L""}));

    const auto pages = PaginateValueLines(150, 66);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[1].first, 66u);
    EXPECT_EQ(pages[2].count, 18u);
    // An empty text is one empty page; a long one stops after 99 pages.
    EXPECT_EQ(PaginateValueLines(0, 66).size(), 1u);
    EXPECT_EQ(PaginateValueLines(100000, 10).size(), size_t(kMaxValuePages));
}

TEST_F(PrintCommands, ValueTextPageCounts)
{
    auto dc = Printer(kA4);
    view->OnCommand(32782);
    // The text is set after the command, so it must be fetched while the page is prepared. At 72
    // lines a page, 150 lines fill 72, 72 and 6.
    values.text = Lines(150);
    info.curPage = 1;
    view->OnPrepareDC(dc.get(), &info);
    EXPECT_EQ(view->m_nLinesPerPage, 72);
    EXPECT_EQ(view->m_nPrintPages, 3);

    (*profile).WriteInt(L"PARAMETERS", L"LPERPAGE", 10);
    // Repeating the command resets the page count, and the fixed 10 lines from the profile now
    // replace the computed 72: 25 lines fill 10, 10 and 5.
    view->OnCommand(32782);
    values.text = Lines(25);
    view->OnPrepareDC(dc.get(), &info);
    EXPECT_EQ(view->m_nLinesPerPage, 10);
    EXPECT_EQ(view->m_nPrintPages, 3);
}

TEST_F(PrintCommands, ValuePageFooterHeaderAndEndOfJob)
{
    values.text = L"first\r\nsecond\r\n";
    (*profile).WriteInt(L"PARAMETERS", L"LPERPAGE", 10);
    view->OnCommand(32782);
    auto dc = Printer(kA4);
    ASSERT_TRUE(PrintPage(*dc, 1));
    EXPECT_EQ(view->m_nPrintPages, 1);

    // The line height in device units is cut to a whole number: 3.883 · 7016 / 297 = 91.7 becomes
    // 91, and the positions below are multiples of that.
    const int32_t h = int32_t(3.883 * 7016 / 297);
    const auto texts = Texts(*dc);
    ASSERT_EQ(texts.size(), 4u); // two lines, the header, the footer
    EXPECT_EQ(texts[0].text, L"first");
    EXPECT_EQ(texts[1].text, L"second");
    EXPECT_EQ(texts[1].points[0].y - texts[0].points[0].y, h);
    EXPECT_EQ(texts[2].points[0].y, 0); // the header
    EXPECT_EQ(texts[3].text, L"accident.pro - 1/1");
    EXPECT_EQ(texts[3].textAlign & gdi::TA_RIGHT, uint32_t(gdi::TA_RIGHT));
    // The footer ends at the right page edge and starts at 13 · 91 = 1183. With its own line the
    // page spans 14 lines, the 10 text lines plus four.
    EXPECT_EQ(texts[3].points[0], (POINT{4961, 13 * h}));
    // The rules under the header and above the footer.
    const auto rules = Device(*dc).Calls("PolyPolyline");
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[1].points[0].y, 12 * h);
    // The default asked for is 0 and this test has not written the keys, so 1 shows that they are
    // stored in the profile.
    EXPECT_EQ((*profile).GetInt(L"OPTIONS", L"VAL_HEADER", 0), 1);
    EXPECT_EQ((*profile).GetInt(L"OPTIONS", L"VAL_FOOTER", 0), 1);

    // Page 2 of a one-page result ends the job.
    EXPECT_FALSE(PrintPage(*dc, 2));

    // Without the header: no header line and no rule.
    (*profile).WriteInt(L"OPTIONS", L"VAL_HEADER", 0);
    view->OnCommand(32782);
    auto plain = Printer(kA4);
    // Page 2 left continuePrinting false in the shared info, so this also shows that preparing a
    // valid page turns it on again.
    ASSERT_TRUE(PrintPage(*plain, 1));
    // The two text lines and the footer remain, with the footer's rule.
    EXPECT_EQ(Texts(*plain).size(), 3u);
    EXPECT_EQ(Device(*plain).Calls("PolyPolyline").size(), 1u);
}

TEST_F(PrintCommands, GraphicalPageLeavesRedrawOn)
{
    auto dc = Printer(kA4);
    // Whether redrawing was blocked or not beforehand, it must be allowed after the page; the flag
    // is cleared, not put back.
    for (int32_t before : {0, 1}) {
        g_pRefreshParams->m_bNoRedraw = before;
        view->OnCommand(32778);
        ASSERT_TRUE(PrintPage(*dc, 1));
        EXPECT_EQ(g_pRefreshParams->m_bNoRedraw, 0) << before;
    }
    EXPECT_FALSE(Device(*dc).Calls().empty());

    // The focused 3D window prints itself; the view draws nothing.
    Focused3D view3D;
    SetView3DPrintLink(&view3D);
    auto untouched = Printer(kA4);
    view->OnCommand(32797);
    // The page counts as printed even though nothing was drawn here, because the command went to
    // the 3D window instead.
    ASSERT_TRUE(PrintPage(*untouched, 1));
    EXPECT_EQ(view3D.posted, std::vector<int32_t>{kCmd3DPrint});
    EXPECT_TRUE(Device(*untouched).Calls().empty());

    // What the 3D window then asks for is its page, printed here, not passed back.
    auto page3D = Printer(kA4);
    view->OnCommand(32778);
    ASSERT_TRUE(PrintPage(*page3D, 1));
    // Still the single earlier entry: passing this mode on as well would send the two windows'
    // print requests round in a loop.
    EXPECT_EQ(view3D.posted, std::vector<int32_t>{kCmd3DPrint});
    EXPECT_FALSE(Device(*page3D).Calls().empty());
    SetView3DPrintLink(nullptr);
}

TEST_F(PrintCommands, PrintRestoresThePreviousView)
{
    g_ViewParams.centre = {5, 6};
    g_ViewParams.zoom = 8;
    g_ViewParams.prevCentre = {1, 2};
    g_ViewParams.prevZoom = 3;
    view->OnCommand(kCmdFilePrint);
    EXPECT_EQ(runner.prints, 1);
    EXPECT_EQ(g_ViewParams.zoom, 8); // no restore flag: nothing changes

    // The flag works once: the print swaps the previous centre and zoom back in and clears it, so
    // a further print leaves the view alone.
    g_ViewParams.restore = 1;
    view->OnCommand(kCmdFilePrint);
    EXPECT_EQ(g_ViewParams.centre.x, 1);
    EXPECT_EQ(g_ViewParams.centre.y, 2);
    EXPECT_EQ(g_ViewParams.zoom, 3);
    EXPECT_EQ(g_ViewParams.restore, 0);

    view->OnCommand(kCmdFilePrintPreview);
    EXPECT_EQ(runner.previews, 1);
}

TEST(ClipboardPrint, PictureRectangle)
{
    // The picture takes 80 % of the page width, 4800 · 0.8 = 3840 from a left margin of 480. Its
    // height keeps the 2:1 shape, 3840 / 2 = 1920, and starts at 10 % of 6600, so it ends at 660 +
    // 1920 = 2580.
    const RECT r = ClipboardPictureRect(1000, 500, 4800, 6600, 203, 279);
    EXPECT_EQ(r.left, 480);
    EXPECT_EQ(r.right, 4320);
    EXPECT_EQ(r.top, 660);
    EXPECT_EQ(r.bottom, 2580);
    // A picture without width has no aspect ratio to scale by, so the result is an empty
    // rectangle.
    const RECT none = ClipboardPictureRect(0, 500, 4800, 6600, 203, 279);
    EXPECT_EQ(none.right - none.left, 0);
}

TEST(ClipboardPrint, DamagedBitmapHeaders)
{
    const size_t stride = 4 * 3; // 4 pixels of 3 bytes
    // Two rows need 24 bytes, and a negative height means the same rows stored top-down. Three
    // rows would need 36 of the 24 held, and the huge width overflows 32 bits once multiplied by 3
    // bytes a pixel.
    const struct {
        const char* what;
        int32_t w, h;
        size_t pixelBytes;
        bool good;
    } cases[] = {
        {"whole", 4, 2, 2 * stride, true},
        {"bottom-up or top-down alike", 4, -2, 2 * stride, true},
        {"more rows claimed than held", 4, 3, 2 * stride, false},
        {"width 0", 0, 2, 2 * stride, false},
        {"height 0", 4, 0, 2 * stride, false},
        {"a huge width", 0x7FFFFFFF, 2, 2 * stride, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto dib = Dib24(c.w, c.h, c.pixelBytes);
        EXPECT_EQ(CheckedDibSize(dib.data(), dib.size()) != 0, c.good);
    }
    EXPECT_EQ(CheckedDibSize(nullptr, 100), 0u);
    const auto cut = Dib24(4, 2, 0);
    // 20 bytes are fewer than the 40 of the header, so the size must be refused before the
    // header's fields are believed.
    EXPECT_EQ(CheckedDibSize(cut.data(), 20), 0u);
}

TEST_F(PrintCommands, ClipboardPicturePage)
{
    ClipboardWith clipboard;
    SetClipboardPictureService(&clipboard);
    (*profile).WriteString(L"PARAMETERS", L"PRINTLIZSTRING", L"licensed");
    // 1000 pixels of 3 bytes make 3000 a row, already a multiple of 4, so the rows need no
    // padding. Picture and page match the rectangle test, which gives the same 480, 660, 4320 and
    // 2580.
    clipboard.bytes = Dib24(1000, 500, 3000u * 500u);
    const fw::DeviceCaps page{4800, 6600, 203, 279, 600, 600};
    view->OnCommand(346);
    auto dc = Printer(page);
    ASSERT_TRUE(PrintPage(*dc, 1));
    const auto frames = Device(*dc).Calls("PolyPolygon");
    ASSERT_FALSE(frames.empty());
    const std::vector<POINT>& p = frames.back().points;
    ASSERT_GE(p.size(), 4u);
    // Any three corners of a rectangle contain both its extremes in x and y, so the starting
    // corner and direction of the outline do not matter.
    EXPECT_EQ(std::min({p[0].x, p[1].x, p[2].x}), 480);
    // The outline runs through the last column and row inside.
    EXPECT_EQ(std::max({p[0].x, p[1].x, p[2].x}), 4320 - 1);
    EXPECT_EQ(std::min({p[0].y, p[1].y, p[2].y}), 660);
    EXPECT_EQ(std::max({p[0].y, p[1].y, p[2].y}), 2580 - 1);
    ASSERT_EQ(Texts(*dc).size(), 1u);
    EXPECT_EQ(Texts(*dc)[0].text, L"licensed");

    // A clipboard that cannot be opened: message 1124 and an empty page.
    fw::ScopedRecordingMessages messages;
    clipboard.open = false;
    auto empty = Printer(page);
    // The page still counts as printed, so the job ends normally after the message.
    ASSERT_TRUE(PrintPage(*empty, 1));
    EXPECT_EQ(messages.service.shown.size(), 1u);
    EXPECT_TRUE(Texts(*empty).empty());

    // A damaged picture prints nothing and asks nothing.
    clipboard.open = true;
    // The header claims 900 rows while the data holds 500. The message count stays at 1, the one
    // from the clipboard failure before.
    clipboard.bytes = Dib24(1000, 900, 3000u * 500u);
    auto damaged = Printer(page);
    ASSERT_TRUE(PrintPage(*damaged, 1));
    EXPECT_EQ(messages.service.shown.size(), 1u);
    EXPECT_TRUE(Device(*damaged).Calls("PolyPolygon").empty());
}

} // namespace
