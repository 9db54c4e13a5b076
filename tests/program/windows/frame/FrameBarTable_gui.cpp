/*
 * Pins the order, group starts and visibility of the controls on one toolbar, and samples the
 * resource numbers in the bar tables.
 */
#include "program/windows/frame/ui/FrameBarTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(FrameBarTable, SimulationBarCarriesItsControlsInTheirPlaces)
{
    const std::vector<ui::CommandBarControl> controls = ToolbarControls(141);
    std::vector<int> ids;
    for (const ui::CommandBarControl& c : controls) ids.push_back(c.id);
    const std::vector<int> expected = {4000,  32849, 32793, 32792, 32791, 32788, 32789, 32790, 32794,
                                       32848, 4001,  4002,  32807, 32803, 7176,  7177,  7182,  7183};
    EXPECT_EQ(ids, expected);
    for (const ui::CommandBarControl& c : controls) {
        // A hidden control can still start a group: 7176 does so although it is not visible.
        const bool group = c.id == 4000 || c.id == 32849 || c.id == 4001 || c.id == 4002 || c.id == 32807 ||
                           c.id == 32803 || c.id == 7176;
        EXPECT_EQ(c.beginGroup, group) << c.id;
        EXPECT_EQ(c.visible, c.id != 7176 && c.id != 7177) << c.id;
    }
    EXPECT_EQ(FrameBarTable(0)[0].resource, 128);
    EXPECT_EQ(FrameBarTable(3)[0].resource, 259);
    EXPECT_EQ(ToolbarControls(353).back().id, 4003);
    // An unknown toolbar number gives an empty list, so callers must check before they use front()
    // or back().
    EXPECT_TRUE(ToolbarControls(4711).empty());
}

} // namespace
