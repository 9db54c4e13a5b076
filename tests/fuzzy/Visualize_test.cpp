#include "fuzzy/ExpertSystem.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/TextTestSupport.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

// Window positions far off the row are held to what an int holds.
int ToInt(float v)
{
    if (!(v > -2147483520.0f)) return INT32_MIN;
    return v < 2147483520.0f ? static_cast<int>(v) : INT32_MAX;
}

using Zeichna::RecordingDrawContext;

struct Text {
    float x, y;
    std::wstring text;
    int32_t fontHeight; // device pixels, negative: character height
    int align;
};

struct Line {
    double x1, y1, x2, y2;
    uint32_t pen;
    bool operator==(const Line&) const = default;
};

// Also keeps the mappings, which the recording context does not log.
class Recorder : public RecordingDrawContext {
public:
    void SetMapping(const Zeichna::fRect& world, const RECT& window, Zeichna::WVT::ScaleMode mode) override
    {
        worlds.push_back(world);
        mappings.push_back(window);
        modes.push_back(mode);
        RecordingDrawContext::SetMapping(world, window, mode);
    }

    std::vector<Zeichna::fRect> worlds;
    std::vector<RECT> mappings;
    std::vector<int> modes;
};

// The log replayed into what was drawn with which pen, brush, font and
// alignment.
struct Drawing {
    explicit Drawing(const RecordingDrawContext& dc)
    {
        uint32_t pen = 0, brush = 0;
        int32_t font = 0;
        for (const auto& c : dc.calls) {
            if (c.op == "SetPen")
                pen = c.pen.color;
            else if (c.op == "SetBrush")
                brush = c.brush.color;
            else if (c.op == "SetFont")
                font = c.font.height;
            else if (c.op == "SetTextAlign")
                align = c.style;
            else if (c.op == "DrawLine")
                lines.push_back({c.model[0].x, c.model[0].y, c.model[1].x, c.model[1].y, pen});
            else if (c.op == "DrawLineT")
                pixelLines.push_back(
                    {ToInt(c.window[0].x), ToInt(c.window[0].y), ToInt(c.window[1].x), ToInt(c.window[1].y)});
            else if (c.op == "DrawPolygon") {
                polygons.push_back(c.model);
                polygonBrushes.push_back(brush);
            } else if (c.op == "DrawTextW")
                texts.push_back({float(c.model[0].x), float(c.model[0].y), c.text, font, align});
        }
    }

    int align = 0;
    std::vector<Line> lines;
    std::vector<std::array<int, 4>> pixelLines;
    std::vector<std::vector<Tensa::Vector3d>> polygons;
    std::vector<uint32_t> polygonBrushes;
    std::vector<Text> texts;
};

constexpr int kCentred = gdi::TA_CENTER | gdi::TA_TOP;
constexpr int kLeftTop = gdi::TA_LEFT | gdi::TA_TOP;

void AddVariables(ExpertSystem& es, int count)
{
    for (int i = 0; i < count; ++i) es.AddMSFkt(L"v" + std::to_wstring(i), L"t", 0, 1, 2, 3, 0, 1, 1, 0);
}

} // namespace

TEST(Visualize, RowsOfTheRectangle)
{
    const struct {
        int variables;
        int16_t first;
        std::vector<int> tops;
    } cases[] = {
        {5, 0, {0, 100, 200, 300, 400}},
        {5, 3, {0, 150}},
        {1, 0, {0}},
        {2, 4, {}},
    };
    for (const auto& c : cases) {
        ExpertSystem es;
        AddVariables(es, c.variables);
        Recorder dc;
        es.Visualize(dc, {10, 0, 310, 300}, c.first);
        ASSERT_EQ(dc.mappings.size(), c.tops.size()) << c.variables << " " << c.first;
        const int h = c.tops.size() > 1 ? c.tops[1] - c.tops[0] : 300;
        for (std::size_t i = 0; i < c.tops.size(); ++i) {
            EXPECT_EQ(dc.mappings[i].top, c.tops[i]);
            EXPECT_EQ(dc.mappings[i].bottom, c.tops[i] + h);
            EXPECT_EQ(dc.mappings[i].left, 10);
            EXPECT_EQ(dc.mappings[i].right, 310);
            EXPECT_EQ(dc.modes[i], 0);
        }
    }
}

TEST(Visualize, EmptyBaseDrawsNothing)
{
    ExpertSystem es;
    Recorder dc;
    es.Visualize(dc, {0, 0, 100, 100}, 0);
    EXPECT_TRUE(dc.mappings.empty());
    EXPECT_TRUE(dc.calls.empty());
}

TEST(Visualize, DiagramOfOneVariable)
{
    ExpertSystem es;
    es.AddMSFkt(L"alpha", L"lneg", -180, -180, -135, -90, 0, 1, 1, 0);
    es.AddMSFkt(L"alpha", L"lpos", 90, 135, 180, 180, 0, 1, 1, 0);
    es.AddMSFkt(L"out", L"x", 0, 1, 1, 2, 0, 1, 1, 0);
    es.AddRule(L"1", L"if alpha = lpos then out = x");
    es.SetInput(L"alpha", 112.5); // LPOS at 0.5
    es.Infere();
    Recorder dc;
    dc.Translate(1000, 50, 0); // a world matrix left over from other drawing
    es.Visualize(dc, {0, 0, 400, 200}, 0);
    const Drawing drawn(dc);

    // World window widened by a fifth of the range each side: 360 -> 72;
    // y from 1.2 at the top to -0.2 at the bottom.
    ASSERT_EQ(dc.mappings.size(), 2u);
    EXPECT_FLOAT_EQ(dc.worlds[0].left, -252);
    EXPECT_FLOAT_EQ(dc.worlds[0].right, 252);
    EXPECT_FLOAT_EQ(dc.worlds[0].top, 1.2f);
    EXPECT_FLOAT_EQ(dc.worlds[0].bottom, -0.2f);

    // Terms: three red segments each, then the activated area in grey.
    const uint32_t red = gdi::RGB(255, 0, 0);
    EXPECT_EQ(drawn.lines[0], (Line{-180, 0, -180, 1, red}));
    EXPECT_EQ(drawn.lines[5], (Line{180, 1, 180, 0, red}));
    ASSERT_GE(drawn.polygons.size(), 2u);
    EXPECT_EQ(drawn.polygonBrushes[1], gdi::RGB(128, 128, 128));
    const float lposY[4] = {0, 0.5f, 0.5f, 0};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(drawn.polygons[1][i].y, lposY[i]);
    EXPECT_FLOAT_EQ(drawn.polygons[0][1].y, 0);

    // Axes in black: y axis, x axis over the terms, the current value.
    EXPECT_EQ(drawn.lines[6], (Line{0, 0, 0, 1, 0}));
    EXPECT_EQ(drawn.lines[7], (Line{-180, 0, 180, 0, 0}));
    EXPECT_EQ(drawn.lines[8], (Line{112.5, 0, 112.5, 1, 0}));

    // The first diagram's texts: two term names, the variable name, five y
    // labels and eight x labels (step 50 from 0 to 150 and to -150). Font
    // heights along y: the row's 100 pixels hold 1.4 units, so 0.15 units are
    // 10.7 and 0.1 units 7.1 pixels.
    std::vector<Text> first;
    for (const Text& t : drawn.texts) {
        if (t.text == L"OUT") break;
        first.push_back(t);
    }
    ASSERT_EQ(first.size(), 2u + 1 + 5 + 8 + 1); // the second diagram's term name ends the run
    EXPECT_EQ(first[0].text, L"LNEG");
    // Centroid: square part -180..-135 (area 45 at -157.5) and ramp -135..-90
    // (area 22.5 at -120) give -145.
    EXPECT_FLOAT_EQ(first[0].x, -145);
    EXPECT_FLOAT_EQ(first[0].y, 0.5f);
    EXPECT_EQ(first[0].align, kCentred);
    EXPECT_EQ(first[0].fontHeight, -11);
    EXPECT_EQ(first[2].text, L"ALPHA");
    EXPECT_FLOAT_EQ(first[2].x, 0);
    EXPECT_FLOAT_EQ(first[2].y, 1.2f);
    EXPECT_EQ(first[2].fontHeight, -11);
    EXPECT_EQ(first[3].text, L" 0.2");
    EXPECT_FLOAT_EQ(first[3].y, 0.25f);
    EXPECT_EQ(first[3].fontHeight, -7);
    EXPECT_EQ(first[7].text, L" 1.0");
    const wchar_t* xLabels[] = {L" 0.0", L" 50.0", L" 100.0", L" 150.0", L" 0.0", L" -50.0", L" -100.0", L" -150.0"};
    const float xs[] = {0, 50, 100, 150, 0, -50, -100, -150};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(first[8 + i].text, xLabels[i]);
        EXPECT_EQ(first[8 + i].align, kCentred);
        EXPECT_FLOAT_EQ(first[8 + i].x, xs[i]);
        EXPECT_FLOAT_EQ(first[8 + i].y, -0.025f);
    }
    EXPECT_EQ(drawn.align, kLeftTop);

    // Six y ticks (0 to 1 in fifths) and eight x ticks of 3 pixels each side.
    ASSERT_GE(drawn.pixelLines.size(), 14u);
    const auto& y0 = drawn.pixelLines[0];
    EXPECT_EQ(y0[2] - y0[0], 6);
    EXPECT_EQ(y0[1], y0[3]);
    EXPECT_EQ(y0[0] + 3, 200);             // x 0 sits in the middle of the row
    EXPECT_EQ(y0[1], 86);                  // y 0 at 1.2 / 1.4 of the height 100
    EXPECT_EQ(drawn.pixelLines[5][1], 14); // y 1 at 0.2 / 1.4
    const auto& x0 = drawn.pixelLines[6];
    EXPECT_EQ(x0[3] - x0[1], 6);
    EXPECT_EQ(x0[0], x0[2]);
    EXPECT_EQ(x0[0], 200);
    EXPECT_EQ(drawn.pixelLines[7][0], 240); // x 50 at 200 + 50 / 504 * 400 = 239.7

    // The second diagram one row lower: "OUT" from -0.4 to 2.4, so x 0 at
    // 0.4 / 2.8 of 400 = 57.1 and y 0 at 100 + 86.
    ASSERT_GT(drawn.pixelLines.size(), 14u + 6);
    const auto& y0b = drawn.pixelLines[14];
    EXPECT_EQ(y0b[0] + 3, 57);
    EXPECT_EQ(y0b[1], 186);
}

TEST(Visualize, OnAMemoryDevice)
{
    ExpertSystem es;
    es.AddMSFkt(L"a", L"t", 0, 25, 75, 100, 0, 1, 1, 0);
    es.AddMSFkt(L"b", L"u", 0, 1, 1, 2, 0, 1, 1, 0);
    es.AddRule(L"1", L"if a = t then b = u");
    es.SetInput(L"a", 50); // T fully active
    es.Infere();

    gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(nullptr, 400, 400);
    ASSERT_NE(bitmap, nullptr);
    auto mem = std::make_unique<CDC>();
    ASSERT_TRUE(mem->CreateCompatibleDC(nullptr));
    mem->SelectObject(bitmap);
    const gdi::COLORREF white = gdi::RGB(255, 255, 255);
    mem->FillSolidRect({0, 0, 400, 400}, white);
    const gdi::HGDIOBJ font = gdi::GetStockObject(gdi::DEFAULT_GUI_FONT);
    mem->SelectObject(font);
    const std::size_t objects = gdi::LiveObjectCount();
    es.Visualize(mem.get(), {0, 0, 400, 400}, 0);

    // First row 200 pixels high: world x -20..120 over 400 pixels, y 1.2..-0.2
    // over 200, so world (x, y) lies at ((x + 20) * 400 / 140, (1.2 - y) * 200 / 1.4).
    const struct {
        int x, y;
        gdi::COLORREF color;
        const char* what;
    } pixels[] = {
        {57, 50, 0, "y axis at world (0, 0.85)"},
        {57, 128, 0, "y axis at world (0, 0.3)"},
        {143, 129, gdi::RGB(128, 128, 128), "term area at world (30, 0.3)"},
        {314, 57, white, "above the falling edge at world (90, 0.8)"},
        {20, 128, white, "left of the y axis"},
        {57, 190, white, "below the x axis"},
    };
    for (const auto& p : pixels) EXPECT_EQ(mem->GetPixel(p.x, p.y), p.color) << p.what;
    // The drawing context is gone with its pens, brushes and fonts, and the
    // device has its own font back.
    EXPECT_EQ(gdi::LiveObjectCount(), objects);
    EXPECT_EQ(mem->SelectObject(font), font);
    mem.reset();
    EXPECT_TRUE(gdi::DeleteObject(bitmap));
}

TEST(Visualize, NiceTickSteps)
{
    const struct {
        double range;
        int parts;
        double step;
    } cases[] = {
        {360, 5, 50}, {0, 5, 1},      {10, 0, 1},    {1, 5, 0.2},        {7, 5, 1},
        {30, 5, 5},   {1000, 5, 200}, {-360, 5, 50}, {0.003, 5, 0.0005},
    };
    for (const auto& c : cases) EXPECT_NEAR(NiceTickStep(c.range, c.parts), c.step, 1e-12) << c.range << " " << c.parts;
}

TEST(Visualize, TicksOfTermsFarFromZero)
{
    // The x ticks run from 0 in steps of the range's tick step. Terms at
    // 1000..1010 (step 2) keep the whole run, 506 ticks from 0 to 1010; at
    // 5000..5010 the 2499 ticks left of the row are skipped and the run starts
    // at 4998, the first in view (the window is 5000 - 2 .. 5010 + 2); a term
    // at 1e17 has a range of 0 and step 1, which no longer moves the run there.
    const struct {
        double x1, x4;
        size_t ticks;
        double first, last;
    } cases[] = {
        {1000, 1010, 506, 0, 1010},
        {5000, 5010, 7, 4998, 5010},
        {-5010, -5000, 7, -4998, -5010},
        {1e17, 1e17, 1, 1e17, 1e17},
    };
    for (const auto& c : cases) {
        ExpertSystem es;
        es.AddMSFkt(L"far", L"t", c.x1, c.x1, c.x4, c.x4, 0, 1, 1, 0);
        Recorder dc;
        es.Visualize(dc, {0, 0, 400, 200}, 0);
        const Drawing drawn(dc);
        std::vector<float> xs;
        for (const Text& t : drawn.texts)
            if (t.y == -0.025f) xs.push_back(t.x);
        ASSERT_EQ(xs.size(), c.ticks) << c.x1;
        EXPECT_FLOAT_EQ(xs.front(), float(c.first)) << c.x1;
        EXPECT_FLOAT_EQ(xs.back(), float(c.last)) << c.x1;
    }
}
