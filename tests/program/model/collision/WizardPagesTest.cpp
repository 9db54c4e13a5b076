/*
 * Checks which wizard pages are shown and in what order, with pages held as bits of a mask. Free
 * functions turn a mask into a page list, option ticks into a mask, and limit the friction value.
 * WizardPageSet keeps a list between calls: Update compares the wanted mask with the pages already
 * added, so its order depends on earlier updates.
 */
#include "program/model/collision/WizardPages.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace {

TEST(WizardPages, PagesStandInTheSheetsOrderWithTheOptionsPage)
{
    // The order is not that of the bits: 0x20 comes before 0x10, and 0x400 before 0x100. The
    // options page 0x40 joins every mask except the empty one.
    struct Case {
        const char* name;
        int32_t mask;
        std::vector<int32_t> pages;
    } cases[] = {
        {"nothing", 0, {}},
        {"vehicles only", 0x1, {0x1, 0x40}},
        {"sequences before collision", 0x30, {0x20, 0x10, 0x40}},
        {"default", kWizardDefaultMask, {0x1, 0x2, 0x4, 0x8, 0x20, 0x10, 0x400, 0x100, 0x200, 0x40}},
        {"both kinematics pages", 0x480, {0x80, 0x400, 0x40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WizardPagesInOrder(c.mask), c.pages);
    }
}

TEST(WizardPages, OptionItemsMapToTheirPages)
{
    std::array<bool, 10> ticked{};
    EXPECT_EQ(WizardMaskFromTicks(ticked), 0);
    // Item numbers are not bit numbers: item 4 (sequences) is 0x20, while item 5 (collision) is
    // 0x10.
    ticked[3] = ticked[5] = true; // friction, collision
    EXPECT_EQ(WizardMaskFromTicks(ticked), 0x18);
    ticked = {};
    ticked[4] = ticked[7] = true; // sequences, kinematics bar
    EXPECT_EQ(WizardMaskFromTicks(ticked), 0x420);
    ticked.fill(true);
    EXPECT_EQ(WizardMaskFromTicks(ticked), 0x7BF) << "every page but options";
}

TEST(WizardPages, FrictionPresetsAndLimits)
{
    // Numbers outside 0 to 4 fall back to 0.8, the value of preset 0.
    const std::pair<int, double> presets[] = {{-1, 0.8}, {0, 0.8}, {1, 0.5}, {2, 0.4}, {3, 0.3}, {4, 0.1}, {5, 0.8}};
    for (const auto& [preset, mu] : presets) EXPECT_DOUBLE_EQ(WizardPresetFriction(preset), mu) << preset;
    EXPECT_DOUBLE_EQ(LimitWizardFriction(20), 10);
    EXPECT_DOUBLE_EQ(LimitWizardFriction(0.001), 0.01);
    EXPECT_DOUBLE_EQ(LimitWizardFriction(-1), 0.01);
    EXPECT_DOUBLE_EQ(LimitWizardFriction(0.5), 0.5);
}

} // namespace

namespace {

TEST(WizardPageSet, UpdateAddsAtTheEndAndRemovesWithoutMoving)
{
    WizardPageSet set;
    // These are all bits of 0x7FF except 0x80, the first kinematics page.
    EXPECT_EQ(set.showMask, 0x77F);
    set.showMask = 0x001;
    set.Update();
    EXPECT_EQ(set.pages, (std::vector<int32_t>{kWizardVehicles, kWizardOptions}));
    // Update writes the options bit back into showMask, turning 0x001 into 0x041.
    EXPECT_EQ(set.showMask, 0x041);

    // The default set, then the first kinematics page by the update alone:
    // it comes after the options page.
    set = WizardPageSet();
    set.Update();
    ASSERT_EQ(set.pages.size(), 10u);
    EXPECT_EQ(set.pages.back(), kWizardOptions);
    set.showMask = 0x7FF;
    const std::vector<WizardPageSet::Change> changes = set.Update();
    // Only bit 0x80 is new, so exactly one change is reported and the ten present pages keep their
    // places.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].added);
    EXPECT_EQ(set.pages.size(), 11u);
    EXPECT_EQ(set.pages[9], kWizardOptions);
    EXPECT_EQ(set.pages[10], kWizardKinematics);

    // Emptied first, the pages come back in the fixed order.
    set.showMask = 0;
    set.Update();
    EXPECT_TRUE(set.pages.empty());
    EXPECT_EQ(set.addedMask, 0);
    EXPECT_EQ(set.showMask, 0) << "an empty mask gets no options page";
    // With the list empty, all pages are added in a single pass and so follow kWizardPageOrder.
    set.showMask = 0x7FF;
    set.Update();
    EXPECT_EQ(set.pages, std::vector<int32_t>(kWizardPageOrder.begin(), kWizardPageOrder.end()));
    EXPECT_EQ(set.IndexOf(kWizardCamera), 8);
    EXPECT_EQ(set.IndexOf(0x800), -1);
}

} // namespace
