#include "program/core/RefreshParams.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <numbers>
#include <string>

namespace {

using V3 = Tensa::Vector3d;

// A four-wheeled car with its centre of gravity 0.5 m high, so a wheel's
// mark lies at z 0.04 when the body stands at z 0.5.
class Tracks3D : public CarTest {
protected:
    Tracks3D()
    {
        m_car.m_nWheels = 4;
        const double x[4] = {1.2, 1.2, -1.5, -1.5}, y[4] = {0.75, -0.75, 0.75, -0.75};
        for (int i = 0; i < 4; ++i) {
            m_car.m_dWheelX[i] = x[i];
            m_car.m_dWheelY[i] = y[i];
            m_car.m_WheelColors[i] = 0x100 + uint32_t(i);
            m_car.m_WheelData[i].tireWidth = 0.2;
        }
        m_car.m_dCogHeight = 0.5;
        m_car.m_Colors[3] = 0x333333;
        m_refresh.m_dTireMarkLimit = 0.95;
    }

    // One step per entry: time, x position, longitudinal force of every wheel
    // (Fz 4000 N, µ 0.8, so 3100 N uses 97 %), roll angle.
    struct Step {
        double t, x, fx = 3100, fz = 4000, roll = 0;
    };
    void Steps(std::initializer_list<Step> steps)
    {
        m_car.FreeAllDataSets();
        for (const Step& s : steps) {
            CDataSet* set = m_car.CreateDataSet();
            set->time = s.t;
            set->pos = V3(s.x, 0, 0.5);
            set->phi = V3(s.roll, 0, 0);
            for (int i = 0; i < 4; ++i) {
                set->wheelState[i].fz = s.fz;
                set->wheelState[i].fx = s.fx;
                set->mu[i] = 0.8;
            }
            m_car.AddDataSetAtEnd(set);
        }
    }
    void Draw(uint32_t mode, int style, double t = 10000)
    {
        m_refresh.m_RefreshMode = mode;
        m_dc.Clear();
        m_car.DXDrawTracks(m_dc, t, style);
    }
    // The drawings op made in the pen (lines) or brush (bands) of colour.
    std::vector<const Zeichna::RecordingDrawContext::Call*> InColour(uint32_t colour, const std::string& op) const
    {
        std::vector<const Zeichna::RecordingDrawContext::Call*> out;
        uint32_t pen = ~0u, brush = ~0u;
        for (const auto& c : m_dc.calls) {
            if (c.op == "SetPen") pen = c.pen.color;
            if (c.op == "SetBrush") brush = c.brush.color;
            if (c.op == op && (op == "DrawPolyline" ? pen : brush) == colour) out.push_back(&c);
        }
        return out;
    }
    // The mark of wheel i: the drawing in its colour.
    std::vector<const Zeichna::RecordingDrawContext::Call*> MarksOf(int i, const char* op = "DrawPolyline") const
    {
        return InColour(m_car.m_WheelColors[i], op);
    }

    // What a draw gave, as text to compare draws by.
    std::string Picture() const
    {
        std::string out;
        for (const auto& c : m_dc.calls) {
            out += c.op + " " + std::to_string(c.pen.color) + " " + std::to_string(c.brush.color) + ":";
            for (const auto& p : c.model)
                out += " " + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
            out += "\n";
        }
        return out;
    }

    CRefreshParams m_refresh;
    CCar& m_car = g_Cars[0];
    Zeichna::RecordingDrawContext m_dc;
};

TEST_F(Tracks3D, WhenWheelsMark)
{
    constexpr double side = std::numbers::pi / 2 + 0.01, roof = std::numbers::pi;
    const struct {
        const char* what;
        uint32_t mode;
        double limit;
        std::initializer_list<Step> steps;
        size_t marks;
    } cases[] = {
        {"all marks, limit 100 %", 0x400, 1.0, {{0, 0}, {0.1, 1}, {0.2, 2}}, 0},
        {"all marks, default limit", 0x400, 0.95, {{0, 0}, {0.1, 1}, {0.2, 2}}, 4},
        {"all marks ignore the forces", 0x400, 0.95, {{0, 0, 0, 0}, {0.1, 1, 0, 0}}, 4},
        {"near the limit", 0x1000, 0.95, {{0, 0}, {0.1, 1}, {0.2, 2}}, 4},
        {"below the limit", 0x1000, 0.95, {{0, 0, 3000}, {0.1, 1, 3000}}, 0},
        {"airborne, Fz 1 N", 0x1000, 0.95, {{0, 0, 3100, 1}, {0.1, 1, 3100, 1}}, 0},
        {"on its side", 0x1000, 0.95, {{0, 0, 3100, 4000, side}, {0.1, 1, 3100, 4000, side}}, 0},
        {"on its roof", 0x1000, 0.95, {{0, 0, 3100, 4000, roof}, {0.1, 1, 3100, 4000, roof}}, 0},
        {"paths only", 0x800, 0.95, {{0, 0}, {0.1, 1}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_refresh.m_dTireMarkLimit = c.limit;
        Steps(c.steps);
        for (const int style : {0, 1}) {
            Draw(c.mode, style);
            size_t n = 0;
            for (int i = 0; i < 4; ++i) n += MarksOf(i, style ? "DrawTriangleStrip" : "DrawPolyline").size();
            EXPECT_EQ(n, c.marks) << "style " << style;
        }
    }
    // Wheel 0 marks its whole path, 0.04 above the ground.
    m_refresh.m_dTireMarkLimit = 0.95;
    Steps({{0, 0}, {0.1, 1}, {0.2, 2}});
    Draw(0x400, 0);
    const auto line = MarksOf(0);
    ASSERT_EQ(line.size(), 1u);
    ASSERT_EQ(line[0]->model.size(), 3u);
    EXPECT_NEAR(line[0]->model[0].x, 1.2, 1e-6);
    EXPECT_NEAR(line[0]->model[2].x, 3.2, 1e-6);
    EXPECT_NEAR(line[0]->model[2].y, 0.75, 1e-6);
    EXPECT_NEAR(line[0]->model[2].z, 0.04, 1e-6);
}

TEST_F(Tracks3D, MarkResumingAfterABreak)
{
    // The second step uses too little friction and breaks the mark.
    Steps({{0, 0}, {0.1, 1, 0}, {0.2, 2}, {0.3, 3}});
    Draw(0x1000, 0);
    auto lines = MarksOf(0);
    ASSERT_EQ(lines.size(), 1u); // the single point before the break draws nothing
    ASSERT_EQ(lines[0]->model.size(), 2u);
    EXPECT_NEAR(lines[0]->model[0].x, 3.2, 1e-6);

    // A band reaches back to the step that did not mark; the cross vector is
    // the tyre's half width across the direction of travel.
    Draw(0x1000, 1);
    const auto bands = MarksOf(0, "DrawTriangleStrip");
    ASSERT_EQ(bands.size(), 1u);
    ASSERT_EQ(bands[0]->model.size(), 6u);
    EXPECT_EQ(bands[0]->count, 4u);
    EXPECT_NEAR(bands[0]->model[0].x, 2.2, 1e-6);
    EXPECT_NEAR(bands[0]->model[0].y, 0.85, 1e-6);
    EXPECT_NEAR(bands[0]->model[1].y, 0.65, 1e-6);
    EXPECT_NEAR(bands[0]->model[5].x, 4.2, 1e-6);
}

TEST_F(Tracks3D, StandingWheelAndEarlyTime)
{
    // Less than 1 mm between two steps adds nothing to a band.
    Steps({{0, 0}, {0.1, 0.0005}, {0.2, 1}});
    Draw(0x400, 1);
    const auto bands = MarksOf(0, "DrawTriangleStrip");
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0]->model.size(), 4u);

    // Before the first step only the first step counts: a single point.
    Steps({{1, 0}, {1.1, 1}, {1.2, 2}});
    for (const int style : {0, 1}) {
        Draw(0x400 | 0x800, style, 0.5);
        EXPECT_TRUE(m_dc.Find("DrawTriangleStrip").empty());
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(MarksOf(i).empty());
    }
    // The vehicle's time offset counts: t 1.15 with offset 0.1 stops at the second step.
    m_car.m_dTimeOffset = 0.1;
    Draw(0x400, 0, 1.15);
    ASSERT_EQ(MarksOf(0).size(), 1u);
    EXPECT_EQ(MarksOf(0)[0]->model.size(), 2u);
}

TEST_F(Tracks3D, CentreOfGravityPathAndOccupant)
{
    Steps({{0, 0}, {0.1, 1}, {0.2, 2}});
    Draw(0x800, 0, 0.1);
    EXPECT_EQ(m_dc.Find("DrawPolyline").size(), 1u);
    const auto paths = InColour(0x333333, "DrawPolyline");
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(paths[0]->model.size(), 2u);
    EXPECT_NEAR(paths[0]->model[1].x, 1.0, 1e-6);
    EXPECT_NEAR(paths[0]->model[1].z, 0.5, 1e-6);

    m_car.m_nType = 8;
    Draw(0x400 | 0x800 | 0x1000, 1);
    EXPECT_TRUE(m_dc.calls.empty());
}

TEST_F(Tracks3D, TwinTyres)
{
    for (int i = 0; i < 2; ++i) {
        m_car.m_WheelData[i].twinTires = 1;
        m_car.m_WheelData[i].twinSpacing = 0.3;
    }
    Steps({{0, 0}, {0.1, 1}});
    Draw(0x400, 0);
    // Left wheel: the first mark the spacing to the right, the second at the wheel.
    const auto left = MarksOf(0);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_NEAR(left[0]->model[0].y, 0.45, 1e-6);
    EXPECT_NEAR(left[1]->model[0].y, 0.75, 1e-6);
    // Right wheel: the first mark the spacing further right.
    const auto right = MarksOf(1);
    ASSERT_EQ(right.size(), 2u);
    EXPECT_NEAR(right[0]->model[0].y, -0.45, 1e-6);
    EXPECT_NEAR(right[1]->model[0].y, -0.75, 1e-6);
}

TEST_F(Tracks3D, TurntableAxleTurnsWithTheDrawbar)
{
    m_car.m_nType = 6;
    Steps({{0, 0}, {0.1, 1}, {0.2, 2}});
    for (CDataSet* d = m_car.GetFirstPos(); d; d = d->next) d->steer[0] = d->steer[1] = std::numbers::pi / 2;
    Draw(0x400, 0);
    // A quarter turn puts wheel 0 at (x − y, 0); the turn is not stacked step on step.
    const auto line = MarksOf(0);
    ASSERT_EQ(line.size(), 1u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(line[0]->model[k].x, double(k) + 1.2 - 0.75, 1e-6);
        EXPECT_NEAR(line[0]->model[k].y, 0.0, 1e-6);
    }
}

// The marks are kept between draws: a history changed in any way the
// program changes it draws anew, an unchanged one as before, at any time.
TEST_F(Tracks3D, KeptMarksFollowTheHistory)
{
    Steps({{0, 0}, {0.1, 1}, {0.2, 2, 0}, {0.3, 3}, {0.4, 4}, {0.5, 5}});
    std::string at[2];
    for (const int style : {0, 1}) {
        Draw(0x1000 | 0x800, style, 0.3);
        at[style] = Picture();
        Draw(0x1000 | 0x800, style);
        const std::string whole = Picture();
        EXPECT_NE(whole, at[style]);
        Draw(0x1000 | 0x800, style, 0.3);
        EXPECT_EQ(Picture(), at[style]) << "style " << style << ": the same time draws the same";
        Draw(0x1000 | 0x800, style);
        EXPECT_EQ(Picture(), whole);
    }
    const auto pathLength = [this] {
        const auto paths = InColour(0x333333, "DrawPolyline");
        return paths.size() == 1 ? paths[0]->model.size() : 0u;
    };

    // A step added at the end.
    CDataSet* set = m_car.CreateDataSet();
    *set = *m_car.GetLastPos();
    set->time = 0.6;
    set->pos.x = 6;
    m_car.AddDataSetAtEnd(set);
    Draw(0x400 | 0x800, 0);
    EXPECT_EQ(pathLength(), 7u);
    ASSERT_EQ(MarksOf(0).size(), 1u);
    EXPECT_NEAR(MarksOf(0)[0]->model.back().x, 7.2, 1e-6);

    // A reset and a new run of as many steps, in the very records of the old one.
    const CDataSet* first = m_car.GetFirstPos();
    Steps({{0, 10}, {0.1, 11}, {0.2, 12}, {0.3, 13}, {0.4, 14}, {0.5, 15}, {0.6, 16}});
    ASSERT_EQ(m_car.GetFirstPos(), first);
    Draw(0x400 | 0x800, 0);
    ASSERT_EQ(MarksOf(0).size(), 1u);
    EXPECT_NEAR(MarksOf(0)[0]->model.front().x, 11.2, 1e-6);

    // The last step rewritten in place, as a run that reaches its time again does.
    m_car.m_dLocalTime = 0.6;
    m_car.GetDynParams().SetPos(20, 0, 0.5);
    m_car.WriteDataSet(1, true);
    ASSERT_EQ(m_car.GetDataSetCount(), 7u);
    Draw(0x400 | 0x800, 0);
    EXPECT_NEAR(MarksOf(0)[0]->model.back().x, 21.2, 1e-6);

    // A wheel moved; a project closed (no history at all) and the next one's.
    m_car.m_dWheelY[0] = 0.5;
    Draw(0x400 | 0x800, 0);
    EXPECT_NEAR(MarksOf(0)[0]->model.back().y, 0.5, 1e-6);
    m_car.FreeAll();
    Draw(0x400 | 0x800, 0);
    EXPECT_TRUE(m_dc.calls.empty());
    Steps({{0, -10}, {0.1, -9}, {0.2, -8}, {0.3, -7}, {0.4, -6}, {0.5, -5}, {0.6, -4}});
    Draw(0x400 | 0x800, 0);
    ASSERT_EQ(MarksOf(0).size(), 1u);
    EXPECT_NEAR(MarksOf(0)[0]->model.front().x, -8.8, 1e-6);
}

} // namespace
