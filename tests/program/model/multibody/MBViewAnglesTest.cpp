#include "program/model/multibody/MBViewAngles.h"

#include "platform/fw/NotifyCodes.h"

#include <gtest/gtest.h>

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180;

TEST(MBViewAngles, EachViewTurnsAboutItsOwnAngle)
{
    struct Case {
        int view;
        double shown; // of the angles (10°, 20°, 30°)
        Tensa::Vector3d afterFifty;
    } cases[] = {
        {kMBViewTop, 30 * kDeg, {10 * kDeg, 20 * kDeg, 50 * kDeg}},
        {kMBViewRight, -20 * kDeg, {10 * kDeg, -50 * kDeg, 30 * kDeg}},
        {kMBViewFront, 10 * kDeg, {50 * kDeg, 20 * kDeg, 30 * kDeg}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        Tensa::Vector3d angles(10 * kDeg, 20 * kDeg, 30 * kDeg);
        EXPECT_DOUBLE_EQ(MBViewAngle(angles, c.view), c.shown);
        MBSetViewAngle(angles, c.view, 50 * kDeg);
        EXPECT_EQ(angles, c.afterFifty);
    }
}

TEST(MBViewAngles, ScrollBarStepsWrapExceptAtTheEnds)
{
    struct Case {
        int position;
        int code;
        int thumb;
        int result;
    } cases[] = {
        {0, ui::SB_LINEUP, 0, -1},
        {0, ui::SB_LINEDOWN, 0, 1},
        {-175, ui::SB_PAGEUP, 0, 175},
        {175, ui::SB_PAGEDOWN, 0, -175},
        {-180, ui::SB_LINEUP, 0, 179},
        {180, ui::SB_LINEDOWN, 0, -179},
        {12, ui::SB_THUMBTRACK, 77, 77},
        {12, ui::SB_THUMBPOSITION, -180, -180},
        {12, 6, 0, -180},
        {12, 7, 0, 180},
        {12, ui::SB_ENDSCROLL, 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " code " << c.code);
        EXPECT_EQ(MBAngleScrollPosition(c.position, c.code, c.thumb), c.result);
    }
    EXPECT_EQ(MBAngleScrollDegrees(-10.4 * kDeg), -10);
    EXPECT_EQ(MBAngleScrollDegrees(-10.6 * kDeg), -11);
}

} // namespace
