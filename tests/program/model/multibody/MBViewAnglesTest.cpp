/*
 * Checks two groups of helpers with tables of cases: reading and setting the one angle a view
 * shows, and turning a scroll bar code into the next position in whole degrees. Each angle row
 * starts from a new vector, so a value set in one row cannot reach the next.
 */
#include "program/model/multibody/MBViewAngles.h"

#include "platform/fw/NotifyCodes.h"
#include "platform/tensa/Units.h"

#include <gtest/gtest.h>

namespace {

using Tensa::kDegToRad;

TEST(MBViewAngles, EachViewTurnsAboutItsOwnAngle)
{
    struct Case {
        int view;
        double shown; // of the angles (10°, 20°, 30°)
        Tensa::Vector3d afterFifty;
    } cases[] = {
        {kMBViewTop, 30 * kDegToRad, {10 * kDegToRad, 20 * kDegToRad, 50 * kDegToRad}},
        {kMBViewRight, -20 * kDegToRad, {10 * kDegToRad, -50 * kDegToRad, 30 * kDegToRad}},
        {kMBViewFront, 10 * kDegToRad, {50 * kDegToRad, 20 * kDegToRad, 30 * kDegToRad}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        Tensa::Vector3d angles(10 * kDegToRad, 20 * kDegToRad, 30 * kDegToRad);
        EXPECT_DOUBLE_EQ(MBViewAngle(angles, c.view), c.shown);
        // The right view works with the negated y angle: 20° reads as -20°, and setting 50° stores
        // -50°.
        MBSetViewAngle(angles, c.view, 50 * kDegToRad);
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
    // A step past an end wraps by 360: page up from -175 gives -185, which becomes 175.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " code " << c.code);
        EXPECT_EQ(MBAngleScrollPosition(c.position, c.code, c.thumb), c.result);
    }
    EXPECT_EQ(MBAngleScrollDegrees(-10.4 * kDegToRad), -10);
    // Rounding goes to the nearest degree; truncation would give -10 here.
    EXPECT_EQ(MBAngleScrollDegrees(-10.6 * kDegToRad), -11);
}

} // namespace
