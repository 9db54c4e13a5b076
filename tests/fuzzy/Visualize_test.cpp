#include "fuzzy/ExpertSystem.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>

namespace {

struct Text {
    float x, y;
    std::wstring text;
    float height;
    bool centred;
};

// Keeps what is drawn; maps like a plain window-to-viewport transform.
class RecordingCanvas : public DiagramCanvas {
public:
    void SetIdentity() override { ++identities; }
    void SetMapping(float wl, float wt, float wr, float wb, const DiagramRect& d) override
    {
        world[0] = wl, world[1] = wt, world[2] = wr, world[3] = wb;
        device = d;
        mappings.push_back(d);
    }
    void SetPen(uint32_t colour) override { pen = colour; }
    void SetBrush(uint32_t colour) override { brush = colour; }
    void SetTextHeight(float h) override { height = h; }
    void SetTextCentred(bool c) override { centred = c; }
    void DrawLine(double x1, double y1, double x2, double y2, double) override
    {
        lines.push_back({x1, y1, x2, y2, static_cast<double>(pen)});
    }
    void DrawLineT(int x1, int y1, int x2, int y2) override { pixelLines.push_back({x1, y1, x2, y2}); }
    void DrawPolygon(int count, const DiagramPoint* p, double) override
    {
        polygons.emplace_back(p, p + count);
        polygonBrushes.push_back(brush);
    }
    bool MapPoint(const DiagramPoint& w, int& x, int& y) override
    {
        x = static_cast<int>(std::lround(device.left + (w.x - world[0]) / (world[2] - world[0]) *
                                                           (device.right - device.left)));
        y = static_cast<int>(std::lround(device.top + (w.y - world[1]) / (world[3] - world[1]) *
                                                          (device.bottom - device.top)));
        return true;
    }
    void DrawText(float x, float y, float, const std::wstring& text) override
    {
        texts.push_back({x, y, text, height, centred});
    }

    int identities = 0;
    float world[4] = {};
    DiagramRect device;
    uint32_t pen = 0, brush = 0;
    float height = 0;
    bool centred = false;
    std::vector<DiagramRect> mappings;
    std::vector<std::array<double, 5>> lines;
    std::vector<std::array<int, 4>> pixelLines;
    std::vector<std::vector<DiagramPoint>> polygons;
    std::vector<uint32_t> polygonBrushes;
    std::vector<Text> texts;
};

void AddVariables(ExpertSystem& es, int count)
{
    for (int i = 0; i < count; ++i)
        es.AddMSFkt(L"v" + std::to_wstring(i), L"t", 0, 1, 2, 3, 0, 1, 1, 0);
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
        RecordingCanvas canvas;
        es.Visualize(canvas, {10, 0, 310, 300}, c.first);
        ASSERT_EQ(canvas.mappings.size(), c.tops.size()) << c.variables << " " << c.first;
        const int h = c.tops.size() > 1 ? c.tops[1] - c.tops[0] : 300;
        for (std::size_t i = 0; i < c.tops.size(); ++i) {
            EXPECT_EQ(canvas.mappings[i].top, c.tops[i]);
            EXPECT_EQ(canvas.mappings[i].bottom, c.tops[i] + h);
            EXPECT_EQ(canvas.mappings[i].left, 10);
            EXPECT_EQ(canvas.mappings[i].right, 310);
        }
    }
}

TEST(Visualize, EmptyBaseDrawsNothing)
{
    ExpertSystem es;
    RecordingCanvas canvas;
    es.Visualize(canvas, {0, 0, 100, 100}, 0);
    EXPECT_TRUE(canvas.mappings.empty());
    EXPECT_TRUE(canvas.lines.empty());
    EXPECT_TRUE(canvas.texts.empty());
}

TEST(Visualize, DiagramOfOneVariable)
{
    ExpertSystem es;
    es.AddMSFkt(L"alpha", L"lneg", -180, -180, -135, -90, 0, 1, 1, 0);
    es.AddMSFkt(L"alpha", L"lpos", 90, 135, 180, 180, 0, 1, 1, 0);
    es.AddMSFkt(L"out", L"x", 0, 1, 1, 2, 0, 1, 1, 0);
    es.AddRule(L"1", L"if alpha = lpos then out = x");
    es.SetInput(L"alpha", 112.5);   // LPOS at 0.5
    es.Infere();
    RecordingCanvas canvas;
    es.Visualize(canvas, {0, 0, 400, 200}, 0);

    // World window widened by a fifth of the range each side: 360 -> 72.
    ASSERT_EQ(canvas.mappings.size(), 2u);
    EXPECT_EQ(canvas.identities, 2);

    // Terms: three red segments each, then the activated area in grey.
    const uint32_t red = DiagramRGB(255, 0, 0);
    EXPECT_EQ(canvas.lines[0], (std::array<double, 5>{-180, 0, -180, 1, double(red)}));
    EXPECT_EQ(canvas.lines[5], (std::array<double, 5>{180, 1, 180, 0, double(red)}));
    ASSERT_GE(canvas.polygons.size(), 2u);
    EXPECT_EQ(canvas.polygonBrushes[1], DiagramRGB(128, 128, 128));
    const float lposY[4] = {0, 0.5f, 0.5f, 0};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(canvas.polygons[1][i].y, lposY[i]);
    EXPECT_FLOAT_EQ(canvas.polygons[0][1].y, 0);

    // Axes in black: y axis, x axis over the terms, the current value.
    EXPECT_EQ(canvas.lines[6], (std::array<double, 5>{0, 0, 0, 1, 0}));
    EXPECT_EQ(canvas.lines[7], (std::array<double, 5>{-180, 0, 180, 0, 0}));
    EXPECT_EQ(canvas.lines[8], (std::array<double, 5>{112.5, 0, 112.5, 1, 0}));

    // The first diagram's texts: two term names, the variable name, five y
    // labels and eight x labels (step 50 from 0 to 150 and to -150).
    std::vector<Text> first;
    for (const Text& t : canvas.texts) {
        if (t.text == L"OUT") break;
        first.push_back(t);
    }
    ASSERT_EQ(first.size(), 2u + 1 + 5 + 8 + 1);   // the second diagram's term name ends the run
    EXPECT_EQ(first[0].text, L"LNEG");
    EXPECT_FLOAT_EQ(first[0].y, 0.5f);
    EXPECT_TRUE(first[0].centred);
    EXPECT_FLOAT_EQ(first[0].height, 0.15f);
    EXPECT_EQ(first[2].text, L"ALPHA");
    EXPECT_FLOAT_EQ(first[2].y, 1.2f);
    EXPECT_EQ(first[3].text, L" 0.2");
    EXPECT_FLOAT_EQ(first[3].height, 0.1f);
    EXPECT_EQ(first[7].text, L" 1.0");
    const wchar_t* xLabels[] = {L" 0.0", L" 50.0", L" 100.0", L" 150.0",
                                L" 0.0", L" -50.0", L" -100.0", L" -150.0"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(first[8 + i].text, xLabels[i]);
        EXPECT_TRUE(first[8 + i].centred);
        EXPECT_FLOAT_EQ(first[8 + i].y, -0.025f);
    }
    EXPECT_FALSE(canvas.centred);

    // Six y ticks (0 to 1 in fifths) and eight x ticks of 3 pixels each side.
    ASSERT_GE(canvas.pixelLines.size(), 14u);
    const auto& y0 = canvas.pixelLines[0];
    EXPECT_EQ(y0[2] - y0[0], 6);
    EXPECT_EQ(y0[1], y0[3]);
    EXPECT_EQ(y0[0] + 3, 200);        // x 0 sits in the middle of the row
    EXPECT_EQ(y0[1], 86);             // y 0 at 1.2 / 1.4 of the height 100
    const auto& x0 = canvas.pixelLines[6];
    EXPECT_EQ(x0[3] - x0[1], 6);
    EXPECT_EQ(x0[0], x0[2]);
}

TEST(Visualize, NiceTickSteps)
{
    const struct {
        double range;
        int parts;
        double step;
    } cases[] = {
        {360, 5, 50}, {0, 5, 1},    {10, 0, 1},   {1, 5, 0.2},     {7, 5, 1},
        {30, 5, 5},   {1000, 5, 200}, {-360, 5, 50}, {0.003, 5, 0.0005},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(NiceTickStep(c.range, c.parts), c.step, 1e-12) << c.range << " " << c.parts;
}
