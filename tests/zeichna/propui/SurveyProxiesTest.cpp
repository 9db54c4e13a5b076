/*
 * Checks the grid values of tyre mark targets, traffic lights and point clouds, and how they are
 * converted on their way to the entity. The entities are added before the model is built, and
 * CountSelection then makes a proxy for each. Edits change the grid first and the entities at
 * ApplyAll. The traffic light offset is a static value shared by all lights, so it outlives a
 * scene and needs resetting.
 */
#include "zeichna/propui/SurveyProxies.h"

#include "platform/fw/MessageService.h"
#include "tests/zeichna/propui/PropUiTestSupport.h"
#include "tests/zeichna/propui/ProxyTestSupport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/OptTireMarkInfo.h"
#include "zeichna/survey/DxfTrafficLight.h"
#include "zeichna/survey/PointCloud.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

using namespace Zeichna;
using Tensa::Vector3f;

namespace {

using propui_test::F;
using propui_test::Item;
using propui_test::Type;

struct Scene : propui_test::DrawScene {
    // The offset is static and would otherwise carry over into the next test.
    ~Scene() { CDxfTrafficLight::m_fT0 = 0.0f; }
};

} // namespace

TEST(SurveyProxies, TyreMarkTargetShowsPercentagesAndAPlanePosition)
{
    propui_test::EnglishStrings language;
    Scene s;
    COptTireMarkInfo* target = s.Add(new COptTireMarkInfo(Vector3f(1, 2, 0)));
    target->CommonInit();
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    ASSERT_EQ(m.Proxies().size(), 1u);
    // Fractions are shown as percentages with four digits in all, so 100 has one decimal and 95
    // has two.
    EXPECT_EQ(Item(m, 2902).GetValueText(), L"100.0 %");
    EXPECT_EQ(Item(m, 2903).GetValueText(), L"95.00 %");
    // The position's caption item holds X and Y only.
    EXPECT_EQ(Item(m, 2900, 2).Children().size(), 2u);
    EXPECT_EQ(Item(m, 2905).Constraints().size(), 32u);
    EXPECT_EQ(Item(m, 2906).Constraints().size(), 4u);

    // Angles are brought into one turn as soon as they are typed: 450 - 360 = 90 degrees, stored
    // as pi / 2.
    Type(m, 2901, 450.0);
    EXPECT_NEAR(Item(m, 2901).GetDouble(), 90.0, 1e-9);
    // Typed as a percentage, stored as the fraction 0.5.
    Type(m, 2903, 50.0);
    Type(m, 2900, 6.0 * F(), 1);
    PropGridItem& vehicle = Item(m, 2905);
    // The last of the 32 entries; the index is stored as it is.
    vehicle.SetIndex(31);
    m.OnGridNotify(3, vehicle);
    m.ApplyAll();
    EXPECT_NEAR(target->GetDirection(), 3.141592653589793 / 2.0, 1e-9);
    EXPECT_DOUBLE_EQ(target->GetThreshold(), 0.5);
    EXPECT_FLOAT_EQ(target->GetPosition().y, 6.0f);
    EXPECT_EQ(target->GetVehicleIndex(), 31);
}

TEST(SurveyProxies, TrafficLightSizeIsTheLampFrame)
{
    propui_test::EnglishStrings language;
    fw::ScopedRecordingMessages messages;
    Scene s;
    CDxfTrafficLight* light = s.Add(new CDxfTrafficLight(Vector3f(0, 0, 0), 0.2f));
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    ASSERT_EQ(m.Proxies().size(), 1u);
    // The frame shown is 7.4 times the point size: 7.4 * 0.2 = 1.48. Typing 7.4 below therefore
    // gives a point size of 1.
    EXPECT_NEAR(Item(m, 3002).GetDouble(), 1.48 * F(), 1e-5);
    Type(m, 3002, 200.0 * F());
    EXPECT_EQ(messages.service.shown.size(), 1u);
    // A refused value must not remain in the grid; the item returns to the previous size.
    EXPECT_NEAR(Item(m, 3002).GetDouble(), 1.48 * F(), 1e-5);
    Type(m, 3002, 7.4 * F());
    m.ApplyAll();
    EXPECT_NEAR(light->GetPointSize(), 1.0f, 1e-6f);
}

TEST(SurveyProxies, TrafficLightsShareOneOffsetAndTakePlanAndLampsAtApply)
{
    propui_test::EnglishStrings language;
    Scene s;
    CDxfTrafficLight* a = s.Add(new CDxfTrafficLight(Vector3f(0, 0, 0), 0.2f));
    CDxfTrafficLight* b = s.Add(new CDxfTrafficLight(Vector3f(5, 0, 0), 0.2f));
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    ASSERT_EQ(m.Proxies().size(), 2u);
    EXPECT_FALSE(Item(m, 3003).IsEmpty()) << "one offset for all lights";
    Type(m, 3003, 3.5);
    // Yellow is switched off on its own, so red and green must remain set in the draw mode.
    PropGridItem& yellow = Item(m, 3005);
    yellow.SetBool(false);
    m.OnGridNotify(3, yellow);
    // The plan is set directly in the proxies, not through the grid. The cast holds because the
    // scene contains nothing but traffic lights.
    for (const auto& proxy : m.Proxies()) static_cast<PropertiesDlgModel::TempTrafficLight&>(*proxy).m_nPlan = 1;
    // Cleared just before Apply, so that a set mark afterwards can only come from ApplyAll.
    s.draw.SetTrafficLightTMinMaxDirty(false);
    m.ApplyAll();
    EXPECT_FLOAT_EQ(CDxfTrafficLight::m_fT0, 3.5f);
    for (CDxfTrafficLight* light : {a, b}) {
        EXPECT_EQ(light->GetTLIndex(), 1);
        EXPECT_EQ(light->GetDrawMode(), CDxfTrafficLight::LampRed | CDxfTrafficLight::LampGreen);
        EXPECT_TRUE(light->IsTMinMaxDirty());
    }
}

TEST(SurveyProxies, PointCloudSize)
{
    propui_test::EnglishStrings language;
    fw::ScopedRecordingMessages messages;
    Scene s;
    PointCloud* cloud = s.Add(new PointCloud());
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    ASSERT_EQ(m.Proxies().size(), 1u);
    EXPECT_EQ(m.Grid().Find(kCategoryPoints)->Children().size(), 1u);
    // 25 is above the allowed size and gives one message; the 4 typed next is accepted.
    Type(m, 3300, 25.0 * F());
    EXPECT_EQ(messages.service.shown.size(), 1u);
    Type(m, 3300, 4.0 * F());
    m.ApplyAll();
    EXPECT_FLOAT_EQ(cloud->GetPointSize(), 4.0f);
}
