/*
 * Tests what a CDiaWindow draws, hits and reads out. Most tests put a recording context behind the
 * window, fill the curve arrays directly, set or compute m_Range, draw, and then compare the
 * recorded calls in model coordinates, so positions are curve units and not pixels. The cursor and
 * drag tests draw through the window's own m_DC into a small white buffer and compare pixels
 * before and after. Font size, phase lines, grid, units, x axis and g_nMabaMode live outside the
 * window, so a changed value affects later drawings until it is set back.
 */
#include "platform/gdi/DC.h"
#include "platform/gdi/RasterDevice.h"
#include "program/project/diagrams/DiaWindow.h"
#include "program/project/diagrams/DiaWindowList.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "tests/program/project/diagrams/DiaTestSupport.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace dia_test {
namespace {

using Zeichna::RecordingDrawContext;

// A shown window whose device is a white back buffer.
struct BufferView : DiaWindowView {
    // The size 200 x 120 is repeated in Pixels and in the client rectangles of the pixel tests;
    // they have to change together.
    BufferView() : dc(std::make_unique<gdi::RasterDevice>(200, 120)) {}
    bool IsVisible() const override { return true; }
    // The same device comes back each time, so successive drawings add up in one buffer.
    CDC* AcquireDC() override { return &dc; }
    void ShowReadout(const std::wstring& text) override { readout = text; }
    // Copies the buffer row by row, so pixel (x, y) is element y * 200 + x; pixel (40, 60) is
    // element 12040.
    std::vector<uint32_t> Pixels() const
    {
        std::vector<uint32_t> p;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 200; ++x) p.push_back(dc.GetPixel(x, y));
        return p;
    }
    CDC dc;
    std::wstring readout;
};

class DiaDraw : public DiaTest {
protected:
    DiaDraw()
    {
        // Drawing goes to the recorder until a test points m_pDraw at m_w.m_DC to get real pixels.
        m_w.m_pDraw = &m_rec;
        DiaFontSize() = 10;
        DiaSeqLines() = 0;
    }
    // The flag outlives the fixture, so phase lines switched on by one test must not reach the
    // next.
    ~DiaDraw() override { DiaSeqLines() = 0; }

    // Curve i with x values xs and y values ys.
    void SetCurve(size_t i, std::vector<double> xs, std::vector<double> ys)
    {
        // Both arrays grow together because a curve is the pair of entries at one index. Skipped
        // indices become curves without values.
        if (m_w.m_XCurves.size() <= i) m_w.m_XCurves.resize(i + 1), m_w.m_YCurves.resize(i + 1);
        m_w.m_XCurves[i].m_Values = std::move(xs);
        m_w.m_YCurves[i].m_Values = std::move(ys);
        // The count follows the array size and not i, so replacing a lower curve keeps the higher
        // ones.
        m_w.m_nCurves = static_cast<int32_t>(m_w.m_XCurves.size());
    }
    // Clears the recording first, so Find sees the latest drawing alone. With a hit point the
    // result is the index of the curve hit, or -1.
    int Draw(const POINT* hit = nullptr, CDC* dc = nullptr, RECT rect = {0, 0, 1000, 400})
    {
        m_rec.Clear();
        return m_w.DrawDiagram(dc, rect, hit, 0, 0);
    }
    // The texts drawn, with their model positions.
    std::vector<const RecordingDrawContext::Call*> Texts(const std::wstring& text) const
    {
        // The pointers refer to calls held by the recorder; use them before the next Draw clears
        // it.
        std::vector<const RecordingDrawContext::Call*> found;
        for (const auto* c : m_rec.Find("DrawTextW"))
            if (c->text == text) found.push_back(c);
        return found;
    }

    // Declared before m_w so that it is destroyed after the window that points to it.
    RecordingDrawContext m_rec;
    CDiaWindow m_w;
};

TEST_F(DiaDraw, MirroredTimeOffsetAgreesInRangeDrawingAndValues)
{
    CCar& car = AddCar(4);
    // The offset is added before the mirror factor: the samples 0, 1, 2 become -(0 + 2) = -2, -3
    // and -4. The range ends at 0 and not at -2 because zero stays in it.
    car.m_dTimeOffset = 2;
    car.m_dDiaMirror[1] = -1;
    m_w.m_nType = kDiaSpeed;
    SetCurve(0, {0, 1, 2}, {10, 20, 30});

    float x0, x1, y0 = 0, y1 = 0;
    m_w.CalcDataRange(x0, x1, y0, y1);
    EXPECT_FLOAT_EQ(x0, -4);
    EXPECT_FLOAT_EQ(x1, 0);
    EXPECT_FLOAT_EQ(y1, 30);

    m_w.AutoRange();
    Draw();
    const auto lines = m_rec.Find("DrawPolyline");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0]->model.at(1).x, -3);
    EXPECT_DOUBLE_EQ(lines[0]->model.at(1).y, 20);

    std::wstring text;
    // Looking up a value has to undo the same shift: -3 is the sample at 1, and -2.5 is 0.5 in
    // curve time, halfway between 10 and 20.
    EXPECT_EQ(m_w.GetValuesAtX(-3, text, 2, 0), 1);
    EXPECT_EQ(text, L"20.00");
    EXPECT_EQ(m_w.GetValuesAtX(-2.5, text, 2, 0), 1);
    EXPECT_EQ(text, L"15.00");
}

TEST_F(DiaDraw, BuiltCurvesTakeTheVehicleOffsetsOnce)
{
    // Samples at 0, 1 and 2 s with the way 5 m per second; time offset 2 s,
    // way offset 7 m. Whether the table or the building shifts, the sample at
    // 1 s is drawn at 3 s and a way of 5 m at 12 m.
    CCar& car = AddCar(4);
    for (int k = 0; k < 3; ++k) {
        CDataSet& d = AddSet(car, k);
        d.way = 5.0 * k;
        d.vel = {5, 0, 0};
    }
    // The phase starts at the second data set, the one at 1 s, so its line belongs at 3 s with the
    // offset.
    car.GetSeqLines().PushBack(SeqLine{1, car.GetFirstPos()->next});
    car.m_dTimeOffset = 2;
    car.m_dWayOffset = 7;
    const struct {
        int type, maba;
    } cases[] = {{kDiaSpeed, 0}, {kDiaWay, 0}, {kDiaWayAndSpeed, 0}, {kDiaWay, 1}, {kDiaWayAndSpeed, 1}, {3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " maba " << c.maba);
        g_nMabaMode = c.maba;
        m_w.m_nType = c.type;
        m_w.BuildCurves();
        m_w.AutoRange();
        // Reads the recorder at the moment of the call, so it counts the lines of the latest Draw.
        auto verticalsAt = [&](double x) {
            int n = 0;
            for (const auto* l : m_rec.Find("DrawLine"))
                if (std::fabs(l->model[0].x - x) < 1e-6 && std::fabs(l->model[1].x - x) < 1e-6) ++n;
            return n;
        };
        DiaSeqLines() = 0;
        Draw();
        // Grid lines can stand at 3 and 5 as well, so the counts without phase lines serve as the
        // baseline. A line at 5 = 1 + 2 + 2 would mean that the offset was applied twice.
        const int without[2] = {verticalsAt(3), verticalsAt(5)};
        DiaSeqLines() = 1;
        Draw();
        const auto lines = m_rec.Find("DrawPolyline");
        ASSERT_EQ(lines.size(), static_cast<size_t>(m_w.m_nCurves));
        for (const auto* line : lines) EXPECT_DOUBLE_EQ(line->model.at(1).x, 3);
        if (c.type == kDiaWay || c.type == kDiaWayAndSpeed) {
            // The way sample of 5 m plus the offset of 7 m gives 12, and exactly one of the curves
            // shows the way.
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto* l) { return l->model.at(1).y == 12; }), 1);
        }
        // The phase line stands on its data set, where the curve shows it.
        if (m_w.m_YCurves[0].m_pCar) {
            EXPECT_GT(verticalsAt(3), without[0]);
        }
        EXPECT_EQ(verticalsAt(5), without[1]);
    }
    g_nMabaMode = 0;
}

TEST_F(DiaDraw, WayOffsetInFeetKeepsTheCurveWhereMetresPutIt)
{
    // The way 5 m a second, a stored way offset of 1 m: at 1 s the way-over-time
    // curve shows 6 m, in feet 6 m in feet; a drag up by 1 m in feet adds 1 m.
    CCar& car = AddCar(4);
    for (int k = 0; k < 3; ++k) AddSet(car, k).way = 5.0 * k;
    car.m_dWayOffset = 1;
    BufferView view;
    m_w.m_nType = kDiaWay;
    for (const int units : {0, 1}) {
        SCOPED_TRACE(units);
        Units(units);
        // The drag of the previous round left the offset at 2, so each round starts again from 1.
        car.m_dWayOffset = 1;
        m_w.BuildCurves();
        Draw();
        const auto lines = m_rec.Find("DrawPolyline");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NEAR(lines[0]->model.at(1).y, 6 * g_m2Ft, 1e-4);

        m_w.m_pView = &view;
        m_w.m_bDragging = 1;
        m_w.m_nDragCurve = 0;
        // Start and end share x = 1, so the drag is purely vertical. Its length is g_m2Ft in shown
        // units, which must come back as 1 m in the stored offset.
        m_w.m_DragStart = Tensa::Vector2f(1, static_cast<float>(6 * g_m2Ft));
        m_w.m_DragPos = Tensa::Vector2f(1, static_cast<float>(7 * g_m2Ft));
        m_w.ApplyOffsetDrag();
        EXPECT_NEAR(car.m_dWayOffset, 2, 1e-5);
        m_w.m_bDragging = 0;
        // The view is a local and dies before the window in the fixture, so the pointer is taken
        // back. It also keeps the next round's Draw free of a view.
        m_w.m_pView = nullptr;
    }
}

TEST_F(DiaDraw, ANewTypeClearsTheReadoutAndTheAnnotationTool)
{
    struct View : DiaWindowView {
        void ShowReadout(const std::wstring& text) override { calls.push_back(L"readout '" + text + L"'"); }
        void ResetAnnotationTool() override { calls.push_back(L"tool"); }
        std::vector<std::wstring> calls;
    } view;
    m_w.m_pView = &view;
    m_w.SetType(340);
    // Comparing the whole list fixes the order too: the readout is emptied before the tool is
    // reset.
    EXPECT_EQ(view.calls, (std::vector<std::wstring>{L"readout ''", L"tool"}));
    m_w.m_pView = nullptr;
}

TEST_F(DiaDraw, OffsetTableRows)
{
    // Distinct values show which of the eight offsets each row takes.
    CCar& car = AddCar(4);
    // The first four values are the mirror factors, the last four the offsets. The rows below show
    // the pairs: factor 0 goes with the way offset 40, factor 1 with the time offset 50, factor 2
    // with 60 and factor 3 with 70.
    const double d[8] = {0.5, 0.25, 0.125, 2, 40, 50, 60, 70};
    for (int i = 0; i < 4; ++i) car.m_dDiaMirror[i] = d[i];
    car.m_dWayOffset = d[4], car.m_dTimeOffset = d[5], car.m_dDiaOffset2 = d[6], car.m_dDiaOffset4 = d[7];
    const struct {
        int type, xAxis, maba, curve, imported;
        // Expected x offset, x factor, y offset and y factor. Rows with {} expect a default
        // DiaTransform, so none of the car's eight values is applied.
        DiaTransform t;
    } cases[] = {
        {0, 0, 0, 0, 0, {50, 0.25, 70, 2}},
        {0, 1, 0, 0, 0, {60, 0.125, 70, 2}},
        {1, 0, 0, 0, 0, {50, 0.25, 40, 0.5}},
        {1, 1, 0, 0, 0, {40, 0.5, 50, 0.25}},
        {1, 1, 1, 0, 0, {40, 0.5, 50, 0.25}},
        {1, 0, 1, 0, 0, {}},
        {2, 0, 0, 0, 0, {50, 0.25, 40, 0.5}},
        {2, 0, 0, 1, 0, {50, 0.25, 70, 2}},
        {2, 1, 0, 0, 0, {40, 0.5, 50, 0.25}},
        {2, 1, 0, 1, 0, {60, 0.125, 70, 2}},
        {2, 0, 1, 1, 0, {}},
        {2, 0, 0, 2, 0, {}}, // vehicle 2 is not there
        {0, 0, 0, 0, 1, {}},
        {3, 0, 0, 0, 0, {}},
    };
    const int32_t maba = g_nMabaMode;
    for (const auto& c : cases) {
        // Packs the row into one number for the failure message: type 2, x axis 1, curve 1 reads
        // 21010.
        SCOPED_TRACE(c.type * 10000 + c.xAxis * 1000 + c.maba * 100 + c.curve * 10 + c.imported);
        m_w.m_nType = c.type;
        DiaXAxis() = c.xAxis;
        g_nMabaMode = c.maba;
        m_w.m_bImported = c.imported;
        // No curves are filled in; the transform follows from the type, the axis, the modes and
        // the cars alone.
        const DiaTransform t = m_w.GetCurveTransform(c.curve);
        EXPECT_EQ(t.ox, c.t.ox);
        EXPECT_EQ(t.sx, c.t.sx);
        EXPECT_EQ(t.oy, c.t.oy);
        EXPECT_EQ(t.sy, c.t.sy);
    }
    g_nMabaMode = maba;
}

TEST_F(DiaDraw, DataRangeKeepsZeroAndWidensFlatCurves)
{
    AddCar(4);
    m_w.m_nType = 3;
    SetCurve(0, {3, 4, 5}, {0, 0, 0});
    // The 7s match no sample, so they show whether the call writes y or leaves it as it was.
    float x0, x1, y0 = 7, y1 = 7;
    m_w.CalcDataRange(x0, x1, y0, y1);
    EXPECT_FLOAT_EQ(x0, 0);
    EXPECT_FLOAT_EQ(x1, 5);
    EXPECT_FLOAT_EQ(y0, 0);
    EXPECT_FLOAT_EQ(y1, 0.001f);

    // Imported curves keep their own x range; an empty window leaves y alone.
    m_w.m_bImported = 1;
    m_w.CalcDataRange(x0, x1, y0, y1);
    EXPECT_FLOAT_EQ(x0, 3);
    CDiaWindow empty;
    y0 = 7;
    empty.CalcDataRange(x0, x1, y0, y1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(y0, 7);

    // The automatic flags choose the axes AutoRange takes; FitRange takes both.
    m_w.m_bImported = 0;
    // The order is left, top, right, bottom, with top the larger y. No data reaches 9, so a side
    // that AutoRange skips is easy to recognise.
    m_w.m_Range = Zeichna::fRect(-9, 9, 9, -9);
    m_w.m_bAutoX = 0;
    m_w.AutoRange();
    EXPECT_FLOAT_EQ(m_w.m_Range.left, -9);
    EXPECT_FLOAT_EQ(m_w.m_Range.top, 0.001f);
    m_w.FitRange();
    EXPECT_FLOAT_EQ(m_w.m_Range.left, 0);
    EXPECT_FLOAT_EQ(m_w.m_Range.right, 5);
}

TEST_F(DiaDraw, SmallYRangeGetsAnExponent)
{
    AddCar(4);
    m_w.m_nType = 3;
    SetCurve(0, {0, 10}, {0, 0.05});
    m_w.m_YCurves[0].m_strUnit = L"U";
    m_w.m_Range = Zeichna::fRect(0, 0.05f, 10, 0);
    // 160 pixels high, text lines 16: ny = 0.05 / 0.005 / 2 = 5, a step of 0.01.
    Draw(nullptr, nullptr, {0, 0, 1000, 160});
    // The power of ten moves to the unit so that the labels stay short: 0.03 * 100 is written as
    // 3, padded to six characters.
    EXPECT_EQ(Texts(L"U *1.E-2").size(), 1u);
    for (const wchar_t* label : {L"     1", L"     2", L"     3", L"     4"})
        EXPECT_EQ(Texts(label).size(), 1u) << label;
}

TEST_F(DiaDraw, LegendColumnsAndCurveNumbers)
{
    m_w.m_nType = 3;
    std::vector<double> xs(1000), ys(1000);
    // Each y lies between 0 and 6, inside the range, and x equals the value index, which makes
    // label positions easy to predict.
    for (size_t k = 0; k < xs.size(); ++k) xs[k] = static_cast<double>(k), ys[k] = static_cast<double>(k % 7);
    for (size_t i = 0; i < 26; ++i) {
        SetCurve(i, xs, ys);
        m_w.m_YCurves[i].m_strName = L"c";
    }
    m_w.m_Range = Zeichna::fRect(0, 10, 1000, 0);
    Draw();
    const auto first = Texts(L"1 - c"), next = Texts(L"26 - c"), last = Texts(L"25 - c");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(next.size(), 1u);
    ASSERT_EQ(last.size(), 1u);
    // One character 8 pixels of 1000 for 1000 units: cW = 8.
    EXPECT_NEAR(next[0]->model[0].x - first[0]->model[0].x, 40 * 8, 1e-3);
    EXPECT_NEAR(next[0]->model[0].y, 10, 1e-4);
    // 400 pixels cover 10 units, so a text line of 16 pixels is 0.4 high. Row 25 lies 24 lines
    // down at about 0.4, below the limit of 0.8, so the first column holds 25 entries.
    EXPECT_LT(last[0]->model[0].y, 10 - 23 * 0.4);

    // Curve index 7 carries "8" at value index int(1000 / 5 * 7) mod 1000 = 400.
    const auto number = Texts(L"8");
    ASSERT_FALSE(number.empty());
    bool at400 = false;
    // The same text may be drawn at several places, so one match at x = 400 is enough.
    for (const auto* c : number) at400 = at400 || std::fabs(c->model[0].x - 400) < 1e-3;
    EXPECT_TRUE(at400);
}

TEST_F(DiaDraw, TitleNamesTheVehicleSlotsOfShownCurves)
{
    AddCar(4);
    // The blanks around the name must not appear in the title.
    AddCar(4).m_strName = L" Van ";
    m_w.m_nType = 8;
    for (size_t i = 0; i < 40; ++i) SetCurve(i, {0, 1}, {0, 1});
    SetCurve(40, {}, {});
    // A hidden curve drops its slot together with the separator, which is why the expected empty
    // slots begin at 3.
    m_w.m_YCurves[2].m_bVisible = 0;
    m_w.m_strTitle = L"T";
    m_w.m_Range = Zeichna::fRect(0, 1, 1, 0);
    Draw();
    // Slots 0 and 1 by name, 3 to 31 empty; no slot past the table's 32.
    std::wstring expected = L"T : Car0, Van, ";
    // Slots 3 to 31 have no car but do have shown curves, so each adds a bare separator, 29 in
    // all.
    for (int j = 3; j < 32; ++j) expected += L", ";
    EXPECT_EQ(Texts(expected).size(), 1u);
}

TEST_F(DiaDraw, PrintedFontFollowsTheWindowCount)
{
    m_w.m_nType = 3;
    SetCurve(0, {0, 1}, {0, 1});
    m_w.m_Range = Zeichna::fRect(0, 1, 1, 0);
    std::vector<std::unique_ptr<CDiaWindow>> kept;
    // The window list is global. Its windows are parked in kept while the test fills the list with
    // its own, and go back at the end.
    std::swap(kept, g_DiaWindows.m_Windows);
    CDC printer;
    printer.m_bPrinting = true;
    for (const auto& [windows, height] : {std::pair{3, 30}, std::pair{1, 15}}) {
        g_DiaWindows.m_Windows.clear();
        for (int i = 0; i < windows; ++i) g_DiaWindows.m_Windows.push_back(std::make_unique<CDiaWindow>());
        // The page height stays at 600 pixels, so the font changes with the number of windows
        // alone.
        Draw(nullptr, &printer, {0, 0, 1000, 600});
        const auto fonts = m_rec.Find("SetFont");
        ASSERT_FALSE(fonts.empty());
        EXPECT_EQ(fonts.back()->font.height, height) << windows;
    }
    g_DiaWindows.m_Windows.clear();
    std::swap(kept, g_DiaWindows.m_Windows);
    Draw();
    // Off the printer the configured size of 10 applies, however many windows there are.
    EXPECT_EQ(m_rec.Find("SetFont").back()->font.height, 10);
}

TEST_F(DiaDraw, HitTestReachesFiveDeviceUnits)
{
    m_w.m_nType = 3;
    SetCurve(0, {0, 10, 20}, {0, 0, 0});
    SetCurve(1, {5}, {5});
    // One world unit is ten pixels; the point (10, 0) lies at (100, 200).
    m_w.m_Range = Zeichna::fRect(0, 20, 100, -20);
    const struct {
        POINT at;
        int hit;
    } cases[] = {{{100, 204}, 0}, {{100, 205}, -1}, {{103, 197}, 0}, {{50, 50}, -1}};
    // The limit itself is outside: 4 pixels below the point hits, 5 misses. (103, 197) is about
    // 4.2 pixels away and hits.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.x * 1000 + c.at.y);
        EXPECT_EQ(Draw(&c.at), c.hit);
        EXPECT_TRUE(m_rec.Find("DrawPolyline").empty()) << "a hit test draws nothing";
    }
    // The one-value curve at (5, 5), i.e. (50, 150), is never hit.
    const POINT single{50, 150};
    EXPECT_EQ(Draw(&single), -1);
}

TEST_F(DiaDraw, ValuesBeforeBetweenAndAfterTheSamples)
{
    m_w.m_nType = 3;
    SetCurve(0, {1, 2, 4}, {10, 20, 40});
    m_w.m_YCurves[0].m_strUnit = L"u";
    std::wstring text;
    // The third argument selects the form. 0 lists the shown curves with number and unit, and
    // before the first sample it uses that sample's value. 1 and 2 give a bare number with six or
    // two decimals and return 0 outside the curve.
    EXPECT_EQ(m_w.GetValuesAtX(0, text, 0, 0), 1);
    EXPECT_EQ(text, L"1: 10.00 u");
    EXPECT_EQ(m_w.GetValuesAtX(0, text, 1, 0), 0);
    EXPECT_EQ(text, L"0.000000");
    EXPECT_EQ(m_w.GetValuesAtX(0, text, 2, 0), 0);
    // A point just short of the first sample, here by 0.0005, still counts as on it.
    EXPECT_EQ(m_w.GetValuesAtX(0.9995, text, 2, 0), 1);
    EXPECT_EQ(text, L"10.00");
    // 3 is halfway from 2 to 4, so the value is halfway from 20 to 40.
    EXPECT_EQ(m_w.GetValuesAtX(3, text, 2, 0), 1);
    EXPECT_EQ(text, L"30.00");
    EXPECT_EQ(m_w.GetValuesAtX(5, text, 1, 0), 0);

    SetCurve(1, {0, 2}, {0, 2});
    m_w.m_YCurves[1].m_strUnit = L"v";
    // The result is 1 although two curves are listed: it tells that a value was found, not how
    // many.
    EXPECT_EQ(m_w.GetValuesAtX(1.5, text, 0, 0), 1);
    EXPECT_EQ(text, L"1: 15.00 u, 2: 1.50 v");
    m_w.m_YCurves[0].m_bVisible = 0;
    // With the first curve hidden, the single number comes from the next one shown.
    EXPECT_EQ(m_w.GetValuesAtX(1.5, text, 1, 0), 1);
    EXPECT_EQ(text, L"1.500000");
    CDiaWindow empty;
    EXPECT_EQ(empty.GetValuesAtX(1, text, 0, 0), 0);
}

TEST_F(DiaDraw, CursorDrawnTwiceLeavesTheBuffer)
{
    BufferView view;
    m_w.m_pView = &view;
    // The real context replaces the recorder because the test is about pixels that cancel each
    // other out.
    m_w.m_pDraw = &m_w.m_DC;
    m_w.m_nType = 3;
    SetCurve(0, {0, 10}, {0, 1});
    m_w.m_Range = Zeichna::fRect(0, 1, 10, 0);
    m_w.m_ClientRect = {0, 0, 200, 120};
    DiaFontSize() = 0;
    // 20 pixels per unit.
    const std::vector<uint32_t> before = view.Pixels();
    // The second argument is the phase of the movement: 0 shows the cursor, 1 moves it, 2 removes
    // it. Each drawn line must be drawn once more at its old place, or a trace stays in the
    // buffer.
    m_w.SetCursor(2, 0);
    const std::vector<uint32_t> shown = view.Pixels();
    EXPECT_NE(shown, before);
    EXPECT_NE(view.dc.GetPixel(40, 60), before[60 * 200 + 40]);
    m_w.SetCursor(6, 1);
    // x = 2 is pixel column 40 and x = 6 is column 120; the move restores the first and marks the
    // second.
    EXPECT_EQ(view.dc.GetPixel(40, 60), before[60 * 200 + 40]);
    EXPECT_NE(view.dc.GetPixel(120, 60), before[60 * 200 + 120]);
    m_w.SetCursor(0, 2);
    EXPECT_EQ(view.Pixels(), before);
    // The removing call passes x = 0, yet the readout still holds the value at 6, which is 6 / 10
    // = 0.60.
    EXPECT_NE(view.readout.find(L"1: 0.60"), std::wstring::npos)
        << std::string(view.readout.begin(), view.readout.end());

    // On a distance axis in feet the readout shows x in feet.
    Units(1);
    DiaXAxis() = 1;
    m_w.SetCursor(1, 0);
    EXPECT_EQ(view.readout.substr(0, 6), L" 3.281") << std::string(view.readout.begin(), view.readout.end());
    m_w.SetCursor(1, 2);
    Units(0);
    DiaXAxis() = 0;
    EXPECT_EQ(view.Pixels(), before);

    // A held button keeps other windows from drawing over the drag.
    m_w.m_bButtonDown = 1;
    m_w.SetCursor(2, 0);
    EXPECT_EQ(view.Pixels(), before);
    m_w.m_pView = nullptr;
}

TEST_F(DiaDraw, ReadoutTextTakesOnlyOneNumber)
{
    // A language text with stray conversions must not read arguments it is not given.
    m_folder.Write("odd.lng", "1707\tT %s %% %.1f %d\n");
    // The handler is given the name with .dll and takes its texts from the .lng file of the same
    // base name.
    ASSERT_EQ(m_app.GetResourceHandler().SetLangFile(L"odd.dll"), 1);
    ASSERT_EQ(LoadAppString(1707), L"T %s %% %.1f %d");
    BufferView view;
    m_w.m_pView = &view;
    m_w.m_pDraw = &m_w.m_DC;
    m_w.m_nType = 3;
    SetCurve(0, {0, 10}, {0, 1});
    m_w.m_Range = Zeichna::fRect(0, 1, 10, 0);
    m_w.m_ClientRect = {0, 0, 200, 120};
    m_w.SetCursor(2.5, 0);
    // Only %.1f receives the number and %% becomes one percent sign; %s and %d stay as written.
    // The curve value 2.5 / 10 = 0.25 follows directly.
    EXPECT_EQ(view.readout, L"T %s % 2.5 %d1: 0.25 ");
    m_w.m_pView = nullptr;
}

TEST_F(DiaDraw, DragFeedbackDrawnTwiceLeavesTheBuffer)
{
    CCar& car = AddCar(4);
    car.m_dDiaMirror[3] = 1;
    BufferView view;
    m_w.m_pView = &view;
    m_w.m_pDraw = &m_w.m_DC;
    m_w.m_nType = kDiaSpeed;
    SetCurve(0, {0, 5, 10}, {0, 1, 0});
    m_w.m_Range = Zeichna::fRect(0, 1, 10, 0);
    m_w.m_ClientRect = {0, 0, 200, 120};
    const std::vector<uint32_t> before = view.Pixels();
    const RECT rect = m_w.GetDiagramRect();
    m_w.DrawDiagram(&view.dc, rect, nullptr, 1, 0);
    EXPECT_NE(view.Pixels(), before);
    // The same call with the same drag state inverts the same pixels again, which restores the
    // buffer without repainting it.
    m_w.DrawDiagram(&view.dc, rect, nullptr, 1, 0);
    EXPECT_EQ(view.Pixels(), before);

    // Painting skips hidden windows and printers.
    EXPECT_GT(std::count(before.begin(), before.end(), 0xFFFFFFu), 0);
    CDC printer;
    printer.m_bPrinting = true;
    m_rec.Clear();
    m_w.m_pDraw = &m_rec;
    // A printing device gets neither a drawing nor a hit test, and the result is 0, not the -1 of
    // a test that found no curve.
    EXPECT_EQ(m_w.PaintTo(&printer, nullptr), 0);
    EXPECT_TRUE(m_rec.calls.empty());
    const POINT away{10, 110};
    EXPECT_EQ(m_w.PaintTo(&view.dc, &away), -1) << "a shown window paints and tests";
    EXPECT_EQ(m_rec.Find("BeginDraw").size(), 1u);
    m_w.m_pView = nullptr;
    // Without a view the window counts as hidden. The recorder is not cleared in between, so one
    // BeginDraw in total means that nothing new was painted.
    EXPECT_EQ(m_w.PaintTo(&view.dc, &away), 0);
    EXPECT_EQ(m_rec.Find("BeginDraw").size(), 1u);
}

TEST_F(DiaDraw, PhaseLinesAndTheTimeMarker)
{
    CCar& car = AddCar(4);
    CDataSet& a = AddSet(car, 0);
    CDataSet& b = AddSet(car, 1.5);
    car.GetSeqLines().PushBack(SeqLine{1, &a});
    car.GetSeqLines().PushBack(SeqLine{2, &b});
    m_w.m_nType = kDiaSpeed;
    SetCurve(0, {0, 1.5, 3}, {10, 20, -5});
    // BuildCurves is not called here, so the curve is tied to its car by hand; the phases are
    // found through it.
    m_w.m_YCurves[0].m_pCar = &car;
    m_w.m_Range = Zeichna::fRect(0, 20, 3, -5);
    // Counts only lines that run the full height of the range, from -5 to 20, so short ticks are
    // left out.
    auto verticalsAt = [&](double x) {
        int n = 0;
        for (const auto* c : m_rec.Find("DrawLine"))
            if (std::fabs(c->model[0].x - x) < 1e-6 && std::fabs(c->model[1].x - x) < 1e-6 &&
                std::fabs(c->model[0].y + 5) < 1e-6 && std::fabs(c->model[1].y - 20) < 1e-6)
                ++n;
        return n;
    };
    // The grid would add vertical lines of its own and spoil the counts.
    DiaGrid() = 0;
    Draw();
    EXPECT_EQ(verticalsAt(1.5), 0);
    DiaSeqLines() = 1;
    Draw();
    EXPECT_EQ(verticalsAt(1.5), 1);
    EXPECT_EQ(verticalsAt(0), 2); // the phase at 0 and the y axis
    m_w.m_bImported = 1;
    Draw();
    // Imported curves show no phases, even with a car attached.
    EXPECT_EQ(verticalsAt(1.5), 0);
    m_w.m_bImported = 0;

    // 2.25 matches neither a sample nor a phase, so the line found there can only be the marker.
    m_w.SetTimeMarker(1, 2.25);
    Draw();
    EXPECT_EQ(verticalsAt(2.25), 1);
    m_w.SetTimeMarker(0, 2.25);
    Draw();
    EXPECT_EQ(verticalsAt(2.25), 0);
    DiaGrid() = 1;
}

} // namespace
} // namespace dia_test
