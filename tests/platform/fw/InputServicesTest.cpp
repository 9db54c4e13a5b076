#include "platform/fw/EventPump.h"
#include "platform/fw/KeyState.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyState, KeepsThePlatformCodes)
{
    EXPECT_EQ(fw::VK_LBUTTON, 0x01);
    EXPECT_EQ(fw::VK_RBUTTON, 0x02);
    EXPECT_EQ(fw::VK_SHIFT, 0x10);
    EXPECT_EQ(fw::VK_CONTROL, 0x11);
    EXPECT_EQ(fw::VK_MENU, 0x12);
    EXPECT_EQ(fw::VK_ESCAPE, 0x1B);
    EXPECT_EQ(fw::VK_RETURN, 0x0D);
    EXPECT_EQ(fw::VK_UP, 0x26);
    EXPECT_EQ(fw::VK_DOWN, 0x28);
}

TEST(KeyState, NothingIsHeldWithoutAWindowLayer)
{
    for (int32_t vk : {fw::VK_ESCAPE, fw::VK_SHIFT, fw::VK_RBUTTON, fw::VK_CAPITAL}) {
        EXPECT_EQ(fw::GetKeyState(vk), 0) << vk;
        EXPECT_EQ(fw::GetAsyncKeyState(vk), 0) << vk;
    }
    EXPECT_FALSE(fw::KeyState().ButtonsSwapped());
}

TEST(KeyState, TestsPressKeysAsThePlatformReportedThem)
{
    {
        fw::ScopedKeyState keys;
        keys.keys.Press(fw::VK_ESCAPE);
        keys.keys.Press(fw::VK_RSHIFT);
        keys.keys.toggled.insert(fw::VK_CAPITAL);
        // Held is the top bit of a 16-bit value, so the state reads as negative.
        EXPECT_LT(fw::GetKeyState(fw::VK_ESCAPE), 0);
        EXPECT_NE(fw::GetAsyncKeyState(fw::VK_ESCAPE) & 0x8000, 0);
        // A right Shift is also "Shift", but not the left one.
        EXPECT_LT(fw::GetKeyState(fw::VK_SHIFT), 0);
        EXPECT_EQ(fw::GetKeyState(fw::VK_LSHIFT), 0);
        EXPECT_EQ(fw::GetKeyState(fw::VK_CONTROL), 0);
        // A toggle key that is on but not held: bit 0 only.
        EXPECT_EQ(fw::GetKeyState(fw::VK_CAPITAL), 1);
        // The asynchronous state does not report the toggle.
        EXPECT_EQ(fw::GetAsyncKeyState(fw::VK_CAPITAL), 0);
        keys.keys.Release(fw::VK_ESCAPE);
        EXPECT_EQ(fw::GetKeyState(fw::VK_ESCAPE), 0);
    }
    // The right Shift was never released; it is the end of the block that clears it.
    EXPECT_EQ(fw::GetKeyState(fw::VK_SHIFT), 0);
}

TEST(EventPump, NothingIsPendingWithoutAWindowLayer)
{
    EXPECT_EQ(fw::PeekEvent().kind, fw::PendingEvent::None);
    EXPECT_FALSE(fw::DispatchEvent());
    EXPECT_EQ(fw::DispatchPendingEvents(), 0);
}

TEST(EventPump, PeekLeavesTheEventAndDispatchTakesIt)
{
    fw::ScopedEventPump events;
    events.pump.queue = {{fw::PendingEvent::KeyDown, fw::VK_ESCAPE}, {fw::PendingEvent::Other, 0}};
    const auto e = fw::PeekEvent();
    EXPECT_EQ(e.kind, fw::PendingEvent::KeyDown);
    EXPECT_EQ(e.key, fw::VK_ESCAPE);
    EXPECT_EQ(fw::PeekEvent().key, fw::VK_ESCAPE);
    EXPECT_TRUE(fw::DispatchEvent());
    EXPECT_EQ(fw::PeekEvent().kind, fw::PendingEvent::Other);
    // DispatchEvent took the first of the two events, so one is left to count here.
    EXPECT_EQ(fw::DispatchPendingEvents(), 1);
    EXPECT_EQ(events.pump.dispatched, 2);
    EXPECT_FALSE(fw::DispatchEvent());
}

TEST(EventPump, AHandlerInsideThePumpCannotPumpAgain)
{
    fw::ScopedEventPump events;
    events.pump.queue = {
        {fw::PendingEvent::MouseDown, fw::VK_LBUTTON}, {fw::PendingEvent::Other, 0}, {fw::PendingEvent::Other, 0}};
    // -1 means the handler has not run yet. The values below start as something the pump must
    // overwrite, so a handler that never ran cannot pass.
    int nestedDispatched = -1;
    fw::PendingEvent nestedPeek{fw::PendingEvent::Other, 99};
    bool inside = false;
    events.pump.onDispatch = [&](const fw::PendingEvent&) {
        // Only the first event records; the two dispatched at the end of the test return here and
        // leave the results alone.
        if (nestedDispatched >= 0) return;
        inside = fw::IsDispatchingEvent();
        nestedPeek = fw::PeekEvent();
        // Tries both ways of dispatching; the sum is 0 only if both refuse.
        nestedDispatched = fw::DispatchPendingEvents() + (fw::DispatchEvent() ? 1 : 0);
    };
    EXPECT_TRUE(fw::DispatchEvent());
    EXPECT_TRUE(inside);
    EXPECT_EQ(nestedPeek.kind, fw::PendingEvent::None);
    EXPECT_EQ(nestedDispatched, 0);
    // The nested calls took nothing, so both later events still wait for the outer caller.
    EXPECT_EQ(events.pump.queue.size(), 2u);
    EXPECT_FALSE(fw::IsDispatchingEvent());
    EXPECT_EQ(fw::DispatchPendingEvents(), 2);
}

} // namespace
