/*
 * Checks how the properties dialog edits circles, arcs and ellipses. Each test puts entities in a
 * Scene, builds a PropertiesDlgModel on its handler and calls CountSelection, which must come
 * before any row is looked up. Typing into one row updates the rows that depend on it, and
 * ApplyAll then carries the values to the entities. Rows show lengths multiplied by F(), so
 * lengths typed or expected carry that factor, while angles and ratios do not.
 */
#include "zeichna/propui/CircleProxies.h"

#include "platform/fw/MessageService.h"
#include "tests/zeichna/propui/PropUiTestSupport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zeichna;
using Tensa::Vector3f;

namespace {

constexpr double kPi = 3.141592653589793;

// Owns the drawing and the handler that points to it. The pointer is cleared in the destructor
// body, while both members still exist.
struct Scene {
    Scene() { handler.SetDxfPointer(&draw); }
    ~Scene() { handler.SetDxfPointer(nullptr); }
    template <class T>
    T* Add(T* entity)
    {
        // Holds a reference during the call. After the return the drawing keeps the entity alive,
        // so the plain pointer is good as long as the Scene is.
        const util::ref_ptr<T> held(entity);
        draw.AddEntityImpl(entity, true);
        return entity;
    }
    CDxfCircle* Circle(float r) { return Add(new CDxfCircle(Vector3f(1, 2, 0), r, Vector3f(0, 0, 1), 0.0f)); }
    CDxfArc* Arc(float r, double fromDeg, double toDeg)
    {
        return Add(
            new CDxfArc(Vector3f(0, 0, 0), r, fromDeg * kPi / 180.0, toDeg * kPi / 180.0, Vector3f(0, 0, 1), 0.0f));
    }
    CDxfDraw draw;
    DrawHandler handler;
};

double F()
{
    return g_LibSettings.GetLengthFactor();
}

// Acts as a user would: sets the row, then notifies the model, which is what makes dependent rows
// follow. A failed ASSERT leaves this helper but not the calling test.
void Type(PropertiesDlgModel& m, int id, double value, uint64_t data = 0)
{
    PropGridItem* item = m.Grid().Find(id, data);
    ASSERT_NE(item, nullptr) << id;
    item->SetDouble(value);
    m.OnGridNotify(3, *item);
}

double Shown(const PropertiesDlgModel& m, int id, uint64_t data = 0)
{
    const PropGridItem* item = m.Grid().Find(id, data);
    // A missing row gives NAN, which fails any EXPECT_NEAR, so callers need no null check.
    return item ? item->GetDouble() : NAN;
}

} // namespace

TEST(CircleProxies, RadiusDiameterAndCircumferenceFollowEachOther)
{
    propui_test::EnglishStrings language;
    // The radius each typed value must lead to: a circumference of 10 gives 10 / (2 * pi) = 5 /
    // pi, a diameter of 3 gives 1.5.
    struct Case {
        int id;
        double typed, radius;
    } cases[] = {
        {2405, 10.0, 5.0 / kPi},
        {2404, 3.0, 1.5},
        {2403, 2.5, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Scene s;
        CDxfCircle* circle = s.Circle(1.0f);
        PropertiesDlgModel m(s.handler);
        m.CountSelection();
        ASSERT_EQ(m.Proxies().size(), 1u);
        Type(m, c.id, c.typed * F());
        EXPECT_NEAR(Shown(m, 2403), c.radius * F(), 1e-5);
        EXPECT_NEAR(Shown(m, 2404), 2.0 * c.radius * F(), 1e-5);
        // The wider tolerance allows for the radius error being multiplied by 2 * pi.
        EXPECT_NEAR(Shown(m, 2405), 2.0 * c.radius * kPi * F(), 1e-4);
        m.ApplyAll();
        EXPECT_NEAR(circle->GetRadius(), c.radius, 1e-5);
    }

    // A new centre reaches the circle at Apply.
    Scene s;
    CDxfCircle* circle = s.Circle(1.0f);
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    // The z part of the direction (0, 0, 1), not a length, hence no F().
    EXPECT_NEAR(Shown(m, 2400, 2), 1.0, 1e-9);
    Type(m, 2402, 4.0 * F(), 0);
    m.ApplyAll();
    EXPECT_NEAR(circle->GetWorldCenter().x, 4.0f, 1e-5f);
    EXPECT_NEAR(circle->GetWorldCenter().y, 2.0f, 1e-5f);
}

TEST(CircleProxies, ARefusedRadiusChangesNoCircle)
{
    propui_test::EnglishStrings language;
    // Lives longer than both scenes, so the message counts add up: 1 after the first refusal, 2
    // after the second.
    fw::ScopedRecordingMessages messages;
    {
        Scene s;
        CDxfCircle* a = s.Circle(1.0f);
        CDxfCircle* b = s.Circle(2.0f);
        PropertiesDlgModel m(s.handler);
        m.CountSelection();
        Type(m, 2403, 0.0);
        // Radii 1 and 2 have no common value to go back to, so the row is empty after the refusal,
        // and ApplyAll must leave both circles alone.
        EXPECT_TRUE(m.Grid().Find(2403)->IsEmpty());
        m.ApplyAll();
        EXPECT_FLOAT_EQ(a->GetRadius(), 1.0f);
        EXPECT_FLOAT_EQ(b->GetRadius(), 2.0f);
        EXPECT_EQ(messages.service.shown.size(), 1u);
    }
    Scene s;
    s.Circle(1.5f);
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    // A circumference of 1e6 means a radius of about 159155, which is refused. With a single
    // circle the row can return to 1.5.
    Type(m, 2405, 1e6 * F());
    EXPECT_NEAR(Shown(m, 2403), 1.5 * F(), 1e-5) << "the old radius shows again";
    EXPECT_EQ(messages.service.shown.size(), 2u);
}

TEST(CircleProxies, ArcAnglesSweepAndPoints)
{
    propui_test::EnglishStrings language;
    Scene s;
    CDxfArc* arc = s.Arc(2.0f, 350.0, 10.0);
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    ASSERT_EQ(m.Proxies().size(), 1u);
    // The arc runs through zero: from 350 to 10 degrees is 20, not -340. Its length is radius
    // times sweep in radians.
    EXPECT_NEAR(Shown(m, 2306), 20.0, 1e-4);
    EXPECT_NEAR(Shown(m, 2307), 2.0 * 20.0 * kPi / 180.0 * F(), 1e-4);
    EXPECT_TRUE(m.Grid().Find(2306)->IsReadOnly());

    Type(m, 2304, -90.0); // the same as 270°
    EXPECT_NEAR(Shown(m, 2304), 270.0, 1e-4);
    // From 270 to 10 degrees is 100. The start point then lies at y = 2 * sin(270°) = -2, and
    // moves to -3 with the radius.
    EXPECT_NEAR(Shown(m, 2306), 100.0, 1e-4);
    EXPECT_NEAR(Shown(m, 2308, 1), -2.0 * F(), 1e-4);
    Type(m, 2303, 3.0 * F());
    EXPECT_NEAR(Shown(m, 2307), 3.0 * 100.0 * kPi / 180.0 * F(), 1e-4);
    EXPECT_NEAR(Shown(m, 2308, 1), -3.0 * F(), 1e-4);
    m.ApplyAll();
    EXPECT_FLOAT_EQ(arc->GetRadius(), 3.0f);
    // The entity stores radians, and the typed -90 arrives as 270 degrees, 1.5 * pi.
    EXPECT_NEAR(arc->GetStartAngle(), 1.5 * kPi, 1e-6);
    EXPECT_NEAR(arc->GetWorldStartPoint().y, -3.0f, 1e-4f);
}

TEST(CircleProxies, ArcsChosenAmongLinesTakeTheRadiusAlone)
{
    propui_test::EnglishStrings language;
    Scene s;
    const Vector3f p[2] = {{0, 0, 0}, {3, 4, 0}};
    CDxfLine* line = s.Add(new CDxfLine(p, 2, false));
    CDxfArc* arc = s.Arc(1.0f, 0.0, 90.0);
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    ASSERT_EQ(m.GetFilter(), PropKindAll);
    EXPECT_EQ(m.Grid().Find(2303), nullptr);
    // OnKindChanged takes a position in the list, not the kind itself, so the arc entry is looked
    // up by its data.
    size_t arcs = 0;
    for (size_t i = 0; i < m.Kinds().size(); ++i)
        if (m.Kinds()[i].data == PropKindArc) arcs = i;
    m.OnKindChanged(arcs);
    ASSERT_NE(m.Grid().Find(2303), nullptr);
    Type(m, 2303, 5.0 * F());
    m.ApplyAll();
    EXPECT_FLOAT_EQ(arc->GetRadius(), 5.0f);
    EXPECT_NEAR(line->GetWorldPoint(1).x, 3.0f, 1e-6f);
}

TEST(CircleProxies, EllipseAxesAndRatio)
{
    propui_test::EnglishStrings language;
    Scene s;
    // The first radius is the minor one: Apply keeps that order.
    const Tensa::Ellipse2f shape({0, 0}, {1, 0}, {0, 1}, 1.0f, 2.0f);
    CDxfCircle* ellipse = s.Add(new CDxfCircle(shape, 0.0f));
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    ASSERT_EQ(m.Proxies().size(), 1u);
    EXPECT_EQ(m.Grid().Find(2403), nullptr);
    // The radii are 1 and 2, so the major is 2 and the ratio, minor by major, is 0.5.
    EXPECT_NEAR(Shown(m, 100018), 2.0 * F(), 1e-5);
    EXPECT_NEAR(Shown(m, 100020), 0.5, 1e-6);
    EXPECT_NEAR(Shown(m, 100021, 1), 2.0 * F(), 1e-5) << "the major axis lies along the second direction";
    EXPECT_TRUE(m.Grid().Find(100021, 0)->IsReadOnly());

    Type(m, 100019, 3.0 * F());
    EXPECT_NEAR(Shown(m, 100019), 2.0 * F(), 1e-5) << "never above the major";
    EXPECT_NEAR(Shown(m, 100020), 1.0, 1e-6);
    // The ratio is raised to its lower limit of 0.0005, which makes the minor radius 2 * 0.0005 =
    // 0.001.
    Type(m, 100020, 0.0001);
    EXPECT_NEAR(Shown(m, 100020), 0.0005, 1e-7);
    EXPECT_NEAR(Shown(m, 100019), 0.001 * F(), 1e-7);
    Type(m, 100020, 0.25);
    m.ApplyAll();
    // A ratio of 0.25 gives a minor radius of 2 * 0.25 = 0.5, and it must land in radius[0], where
    // the minor one was.
    EXPECT_NEAR(ellipse->GetEllipse()->radius[0], 0.5f, 1e-6f);
    EXPECT_NEAR(ellipse->GetEllipse()->radius[1], 2.0f, 1e-6f);
}
