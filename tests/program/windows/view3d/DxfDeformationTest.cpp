#include "program/windows/view3d/DxfDeformation.h"

#include "platform/fw/Profile.h"
#include "program/model/vehicle/DxfTime.h"
#include "tests/program/model/collision/ImpactTestSupport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

class DxfDeformation : public ImpactTest {
protected:
    DxfDeformation() { fw::SetAppProfile(&m_profile); }
    ~DxfDeformation() override { fw::SetAppProfile(nullptr); }

    void SetPlastic(const wchar_t* value) { m_profile.WriteString(L"PARAMETERS", L"FPLASTIC", value); }

    static Zeichna::CDxfLine* AddLine(Zeichna::CDxfDraw& drawing, std::vector<Tensa::Vector3f> points)
    {
        auto* line = new Zeichna::CDxfLine(points.data(), points.size(), false);
        drawing.AddEntityImpl(line, false);
        return line;
    }

    fw::Profile m_profile;
};

// The point 10 cm beyond the contact line on each side of the vehicle, with
// the direction towards the vehicle and the line running with the origin on
// its left; after the dent it lies (1 - f) as far beyond.
TEST_F(DxfDeformation, VerticesBeyondTheLineEndAtTheirShareOfTheDistance)
{
    const struct {
        const char* side;
        float line[4];
        double direction;
        Tensa::Vector3f vertex;
        Tensa::Vector3f outward; // unit vector away from the vehicle
    } sides[] = {
        {"front", {2, -1, 2, 1}, kPi, {2.1f, 0.5f, 0.3f}, {1, 0, 0}},
        {"rear", {-2, 1, -2, -1}, 0.0, {-2.1f, -0.5f, 0.3f}, {-1, 0, 0}},
        {"left", {1, 1, -1, 1}, -kPi / 2, {0.2f, 1.1f, 0.3f}, {0, 1, 0}},
        {"right", {-1, -1, 1, -1}, kPi / 2 + 4 * kPi, {0.2f, -1.1f, 0.3f}, {0, -1, 0}},
    };
    const struct {
        const wchar_t* setting;
        double beyond; // [m] after the dent; below 0 inside the line
    } factors[] = {{L"0.9", 0.01}, {L"5", -0.1}, {L"0", 0.099}, {nullptr, 0.01}};

    for (const auto& f : factors) {
        if (f.setting)
            SetPlastic(f.setting);
        else
            m_profile.DeleteKey(L"PARAMETERS", L"FPLASTIC");
        for (const auto& s : sides) {
            SCOPED_TRACE(s.side);
            Zeichna::CDxfDraw drawing;
            Zeichna::CDxfLine* line = AddLine(drawing, {s.vertex, {0, 0, 0}});
            DeformDxfDraw(drawing, s.line, 2, s.direction);
            const Tensa::Vector3f p = line->GetWorldPoint(0);
            const Tensa::Vector3f expected = s.vertex - s.outward * float(0.1 - f.beyond);
            EXPECT_NEAR(p.x, expected.x, 1e-5);
            EXPECT_NEAR(p.y, expected.y, 1e-5);
            EXPECT_EQ(p.z, 0.3f);
            const Tensa::Vector3f origin = line->GetWorldPoint(1);
            EXPECT_EQ(origin.x, 0.0f);
            EXPECT_EQ(origin.y, 0.0f);
        }
    }
    EXPECT_EQ(m_profile.GetString(L"PARAMETERS", L"FPLASTIC", L""), L"0.90");
    EXPECT_EQ(m_profile.GetString(L"PARAMETERS", L"NELASTIC", L""), L"0.10");
}

TEST_F(DxfDeformation, OnlyPolylinesAndSolidsWithinTheLinesReachMove)
{
    SetPlastic(L"0.5");
    const float line[4] = {2, -1, 2, 1};
    Zeichna::CDxfDraw drawing;
    // Beyond the line but outside its y range, and inside the line.
    Zeichna::CDxfLine* outside = AddLine(drawing, {{2.5f, 1.5f, 0}, {1.5f, 0, 0}});
    drawing.AppendToSolid(2.2f, 0, 0, 2.2f, 0.5f, 1, 1, 0.5f, 1, 1, 0, 0, 0, 0, 0, nullptr, nullptr);
    auto* solid = static_cast<Zeichna::CDxfSolid*>(drawing.GetEntities()[size_t(drawing.GetNumEntities() - 1)].get());
    auto* arc = new Zeichna::CDxfArc(Tensa::Vector3f(3, 0, 0), 0.5f, 0.0, 1.5, Tensa::Vector3f(0, 0, 1), 0.0f);
    auto* circle = new Zeichna::CDxfCircle(Tensa::Vector3f(3, 0, 0), 0.5f, Tensa::Vector3f(0, 0, 1), 0.0f);
    drawing.AddEntityImpl(arc, false);
    drawing.AddEntityImpl(circle, false);

    // A single point is no line.
    DeformDxfDraw(drawing, line, 1, kPi);
    EXPECT_EQ(solid->GetPoints()[0].x, 2.2f);

    DeformDxfDraw(drawing, line, 2, kPi);
    EXPECT_EQ(outside->GetWorldPoint(0).x, 2.5f);
    EXPECT_EQ(outside->GetWorldPoint(1).x, 1.5f);
    const float x[4] = {2.1f, 2.1f, 1, 1}, z[4] = {0, 1, 1, 0};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(solid->GetPoints()[k].x, x[k], 1e-6) << k;
        EXPECT_EQ(solid->GetPoints()[k].z, z[k]) << k;
    }
    EXPECT_EQ(arc->GetCenter().x, 3.0f);
    EXPECT_EQ(circle->GetCenter().x, 3.0f);
}

// Vehicle 0 (4 m by 2 m, centre of gravity in the middle) at the origin
// heading +x; vehicle 1 turned across it, its rear corner 0.2 m into the front.
class DeformByCollisionsTest : public DxfDeformation {
protected:
    DeformByCollisionsTest()
    {
        for (int i = 0; i < 3; ++i) PlaceCar(i, 0, 0, 0).m_dWheelX[0] = 0.0;
        SetPlastic(L"0.9");
    }

    // Collision no stored with vehicle 0 (or the first) at the origin and the
    // other across at otherX; the impact on the x axis.
    void Store(int no, int car1, int car2, double time, double otherX, double impactX)
    {
        const bool swapped = car2 == 0;
        CDataSet* a = Append(g_Cars[car1], time, swapped ? otherX : 0.0);
        CDataSet* b = Append(g_Cars[car2], time, swapped ? 0.0 : otherX);
        (swapped ? a : b)->phi = Tensa::Vector3d(0, 0, kPi / 2);
        CRurovData r;
        r.car1 = car1;
        r.car2 = car2;
        r.time = time;
        r.impactPoint[0] = impactX;
        r.dataSet1 = a;
        r.dataSetSerial1 = a->serial.Get();
        r.dataSet2 = b;
        r.dataSetSerial2 = b->serial.Get();
        g_RurovList.SetRurov(no, &r, 1);
        g_LastCalcRurovNo = int16_t(no);
    }
};

TEST_F(DeformByCollisionsTest, EachCollisionOfTheVehicleAddsADrawingDentedOnTopOfTheOneBefore)
{
    // Vehicle 1 stands across with its side 1.8 m and then 1.7 m ahead of vehicle 0's centre.
    Store(0, 0, 1, 1.0, 2.8, 1.8);
    Store(1, 1, 0, 2.0, 2.7, 1.7);
    Store(2, 1, 2, 3.0, 2.7, 1.7);

    CDxfTime set;
    Zeichna::CDxfDraw* first = set.AddDrawing();
    DxfDeformation::AddLine(*first, {{2, 0.5f, 0}, {-2, 0.5f, 0}});
    set.SetDrawingName(0, L"Body");
    set.AddDrawing(); // an old dented drawing goes
    ASSERT_TRUE(DeformByCollisions(set, 0));

    ASSERT_EQ(set.DrawingCount(), 3);
    EXPECT_EQ(set.GetDrawingName(1), L"Body (1)");
    EXPECT_EQ(set.GetDrawingName(2), L"Body (2)");
    EXPECT_DOUBLE_EQ(set.GetDrawingTime(1), 1.001);
    EXPECT_DOUBLE_EQ(set.GetDrawingTime(2), 2.001);
    EXPECT_EQ(set.FindDrawing(1)->m_nState, 2);
    const auto front = [&](int i) {
        return static_cast<const Zeichna::CDxfLine*>(set.FindDrawing(i)->GetEntities()[0].get())->GetWorldPoint(0);
    };
    // The contact line at x = 1.8: 2 cm of the 20 cm stay beyond it.
    EXPECT_EQ(front(0).x, 2.0f);
    EXPECT_NEAR(front(1).x, 1.82, 1e-5);
    // The second dent starts from the first: 1.82 is 0.12 beyond 1.7.
    EXPECT_NEAR(front(2).x, 1.712, 1e-5);
    EXPECT_EQ(front(2).y, 0.5f);
}

TEST_F(DeformByCollisionsTest, CollisionsWithoutCrossingsStatesOrDrawingsLeaveTheSetAsItIs)
{
    // Vehicle 1 4 m away: no overlap.
    Store(0, 0, 1, 1.0, 6.0, 2.0);
    CDxfTime set;
    DxfDeformation::AddLine(*set.AddDrawing(), {{2, 0.5f, 0}, {-2, 0.5f, 0}});
    set.SetDrawingName(0, L"Body");
    ASSERT_TRUE(DeformByCollisions(set, 0));
    ASSERT_EQ(set.DrawingCount(), 2);
    EXPECT_EQ(static_cast<const Zeichna::CDxfLine*>(set.FindDrawing(1)->GetEntities()[0].get())->GetWorldPoint(0).x,
              2.0f);

    // A state the history has given away since is never read.
    Store(0, 0, 1, 1.0, 2.8, 1.8);
    CRurovData r;
    ASSERT_TRUE(g_RurovList.GetRurov(0, &r));
    r.dataSetSerial2 += 1;
    g_RurovList.SetRurov(0, &r, 1);
    ASSERT_TRUE(DeformByCollisions(set, 0));
    ASSERT_EQ(set.DrawingCount(), 2);
    EXPECT_EQ(static_cast<const Zeichna::CDxfLine*>(set.FindDrawing(1)->GetEntities()[0].get())->GetWorldPoint(0).x,
              2.0f);

    CDxfTime none;
    EXPECT_FALSE(DeformByCollisions(none, 0));
    EXPECT_EQ(none.DrawingCount(), 0);
}

} // namespace
