/*
 * Checks the drawing of a vehicle's sensor, both its cone and its position mark, without a real 3D
 * device. Sensor3D sets up a car and passes a recording context to the drawing method, then the
 * tests search the recorded calls for shapes, points and styles. Pen and brush are recorded as
 * calls of their own, so the style of a shape follows from what came before it.
 */
#include "program/scene/LitDrawing.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <cmath>
#include <numbers>

namespace {

using V3 = Tensa::Vector3d;

// The recording context with the highlight colour of the 3D context.
class LitContext : public Zeichna::RecordingDrawContext, public dx::LitDrawing {
public:
    void SetSpecularPower(float) override {}
    void SetSpecularEnable(bool) override {}
    void SetTwoSidedLighting(bool) override {}
    // Keeps only the last colour set and stays outside the recorded call list.
    void SetSpecularColor(uint32_t argb) override { specular = argb; }
    uint32_t specular = 0;
};

class Sensor3D : public CarTest {
protected:
    Sensor3D()
    {
        // The drawn z is the sensor's height plus this 0.5, so the apex at 0.5 appears at 1.0.
        m_car.SetCOGHeight(0.5);
        m_car.m_fSensorApex[0] = 1.0f;
        m_car.m_fSensorApex[1] = 0.25f;
        m_car.m_fSensorApex[2] = 0.5f;
        m_car.m_bSensor = 1;
    }
    // The pen and brush in force when the call was made.
    std::pair<Zeichna::PenStyle, Zeichna::BrushStyle> StylesAt(const Zeichna::RecordingDrawContext::Call* call) const
    {
        std::pair<Zeichna::PenStyle, Zeichna::BrushStyle> styles;
        for (const auto& c : m_dc.calls) {
            // Compares addresses, so the pointer must come from m_dc.calls itself, as those
            // returned by Find do.
            if (&c == call) break;
            if (c.op == "SetPen") styles.first = c.pen;
            if (c.op == "SetBrush") styles.second = c.brush;
        }
        return styles;
    }
    CCar m_car;
    LitContext m_dc;
};

TEST_F(Sensor3D, ConeOfThirtySixTrianglesFromTheApexAlongTheVehicle)
{
    m_car.m_fSensorRange = 20.0f;
    m_car.m_fSensorAngle = static_cast<float>(std::numbers::pi / 4);
    m_car.DXDrawSensorCone(m_dc);

    const auto triangles = m_dc.Find("DrawPolygon");
    ASSERT_EQ(triangles.size(), 36u);
    const V3 apex(1.0, 0.25, 1.0); // z from the centre-of-gravity height
    // The sensor angle is the full opening and the range runs along the slanted side: half of 45°
    // gives a length of about 18.48 and a rim radius of about 7.65.
    const double h = std::numbers::pi / 8, length = 20 * std::cos(h), radius = 20 * std::sin(h);
    for (size_t k = 0; k < triangles.size(); ++k) {
        const auto& t = triangles[k]->model;
        ASSERT_EQ(t.size(), 3u);
        EXPECT_NEAR(t[0].x, apex.x, 1e-6);
        EXPECT_NEAR(t[0].y, apex.y, 1e-6);
        EXPECT_NEAR(t[0].z, apex.z, 1e-6);
        for (int i = 1; i < 3; ++i) {
            EXPECT_NEAR(t[i].x - apex.x, length, 1e-4) << k;
            EXPECT_NEAR(std::hypot(t[i].y - apex.y, t[i].z - apex.z), radius, 1e-4) << k;
        }
        // Neighbouring triangles share their rim point; the last closes on the first.
        const auto& next = triangles[(k + 1) % 36]->model;
        EXPECT_NEAR(t[2].y, next[1].y, 1e-4);
        EXPECT_NEAR(t[2].z, next[1].z, 1e-4);
    }
    // Null pen, the cone's colour as brush and the translucent highlight.
    const auto [pen, brush] = StylesAt(triangles[0]);
    EXPECT_EQ(brush.color, 0x7f00ff00u);
    EXPECT_EQ(pen.style, 5u);
    EXPECT_EQ(m_dc.specular, 0x66FFFFFFu);
}

TEST_F(Sensor3D, HiddenConeDrawsNothing)
{
    m_car.m_bSensor = 0;
    m_car.DXDrawSensorCone(m_dc);
    // Not even a pen or brush may be set when the sensor is switched off.
    EXPECT_TRUE(m_dc.calls.empty());
}

TEST_F(Sensor3D, MarkIsACircleWithItsDiagonalsAtTheSensor)
{
    m_car.m_Colors[0] = 0x1234AB;
    m_car.m_dAfterRollover[0] = 2.0;
    m_car.m_dAfterRollover[1] = -0.5;
    m_car.m_dAfterRollover[2] = 0.25;
    m_car.DXDrawSensorPos(m_dc);

    const auto lines = m_dc.Find("DrawLine");
    // Has to stop the test here, because size() - 2 below is unsigned and would wrap for fewer
    // than two lines.
    ASSERT_GE(lines.size(), 2u);
    const V3 s(2.0, -0.5, 0.75);
    // The last two lines are the diagonals, crossing at the sensor.
    for (size_t i = lines.size() - 2; i < lines.size(); ++i) {
        const auto& l = lines[i]->model;
        ASSERT_EQ(l.size(), 2u);
        EXPECT_NEAR((l[0].x + l[1].x) / 2, s.x, 1e-6);
        EXPECT_NEAR((l[0].y + l[1].y) / 2, s.y, 1e-6);
        EXPECT_NEAR(l[0].z, s.z, 1e-6);
        // Each diagonal spans the full diameter, twice the radius 0.15.
        EXPECT_NEAR(std::hypot(l[1].x - l[0].x, l[1].y - l[0].y), 0.3, 1e-4);
        EXPECT_EQ(StylesAt(lines[i]).first.color, 0x1234ABu);
    }
    // The circle reaches 0.15 m from the sensor.
    double farthest = 0;
    // Takes the farthest point over all calls other than DrawLine, so the check does not depend on
    // which call draws the circle.
    for (const auto& c : m_dc.calls)
        if (c.op != "DrawLine")
            for (const V3& p : c.model) farthest = std::max(farthest, std::hypot(p.x - s.x, p.y - s.y));
    EXPECT_NEAR(farthest, 0.15, 1e-3);
}

} // namespace
