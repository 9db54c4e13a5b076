/*
 * Checks that each display refresh of a run updates the registered values window once, and that a
 * refresh also works when none is registered.
 */
#include "program/app/AppRunCouplings.h"

#include "program/app/ToolWindows.h"

#include <gtest/gtest.h>

namespace {

class CountingValuesWindow : public ToolWindow {
public:
    bool IsOpen() const override { return true; }
    bool IsVisible() const override { return true; }
    int32_t Show(int32_t) override { return 1; }
    bool Enable(bool) override { return true; }
    void Close() override {}
    void Destroy() override {}
    void Update() override { ++updates; }
    int updates = 0;
};

TEST(AppRunCouplings, EveryPassRefreshesTheValuesWindow)
{
    CountingValuesWindow values;
    ToolWindows().Add(ToolSlot::ValuesWnd, &values);
    ApplicationRunCouplings().RefreshDisplays(1.0);
    ApplicationRunCouplings().RefreshDisplays(2.0);
    // The window is a local object in a process-wide list, so it has to leave the list before the
    // test ends.
    ToolWindows().Remove(ToolSlot::ValuesWnd, &values);
    EXPECT_EQ(values.updates, 2);
    // Without the window the pass goes on as before.
    ApplicationRunCouplings().RefreshDisplays(3.0);
}

} // namespace
