/*
 * Checks the listener lists by connecting small recording listeners, firing events and comparing
 * what was logged. The recorders write into one shared text log, so a single comparison shows who
 * was called, in which order and with which values. The fixture empties that log before each test,
 * and a test that fires again clears it in between. Listeners can also stop an event, disconnect
 * during a call or throw, which shows how the lists behave when a notification does not run
 * straight through.
 */
#include "tavlin/EventListenerList.h"

#include "platform/fw/KeyState.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Tavlin;

namespace {

// Shared by the recorders of different types, so their calls form one sequence. Entries left over
// from an earlier firing would break the exact comparisons.
std::vector<std::string> g_log;

struct Actor : ActionListener {
    Actor(std::string n, bool stop = false) : name(std::move(n)), stops(stop) {}
    void Action(ActionEvent& e) override
    {
        // The key is the third argument of Connect and the value the second argument of
        // FireAction: Connect(3, &a, 1) and FireAction(3, 42) give "A:1:42". Logging comes before
        // Stop, so the stopping listener still shows up.
        g_log.push_back(name + ":" + std::to_string(e.GetKey()) + ":" + std::to_string(e.GetValue()));
        if (stops) e.Stop();
    }
    std::string name;
    bool stops;
};

// Logs first, then acts on its switches in a fixed order: disconnect itself, disconnect another
// listener, throw. The list is borrowed and must be set before either disconnect switch is used.
struct Property : PropertyChangeListener {
    Property(std::string n, PropertyChangeListenerList* l = nullptr) : name(std::move(n)), list(l) {}
    void PropertyChange(const PropertyChangeEvent& e) override
    {
        g_log.push_back(name + ":" + std::to_string(e.GetDestId()));
        if (disconnectSelf) list->Disconnect(this);
        if (disconnect) list->Disconnect(disconnect);
        if (fail) throw std::runtime_error("listener failed");
    }
    std::string name;
    PropertyChangeListenerList* list;
    bool disconnectSelf = false;
    bool fail = false;
    PropertyChangeListener* disconnect = nullptr;
};

// The event carries its values as untyped pointers and this listener casts them to std::string, so
// whoever fires to it must pass addresses of std::string objects.
struct Vetoable : VetoableChangeListener {
    explicit Vetoable(std::string n, bool v = false) : name(std::move(n)), veto(v) {}
    void VetoableChange(const PropertyChangeEvent& e) override
    {
        g_log.push_back(name + ":" + std::to_string(e.GetDestId()) + ":" +
                        *static_cast<const std::string*>(e.GetOldValue()) + ">" +
                        *static_cast<const std::string*>(e.GetNewValue()));
        // A veto is an invalid_argument and a failed revert a runtime_error, so a test can tell
        // which of the two reached the caller.
        if (veto) throw std::invalid_argument("veto by " + name);
        // Only a revert call has "new" as its old value, because the values come back swapped. The
        // failure therefore never hits the first notification.
        if (failRevert && *static_cast<const std::string*>(e.GetOldValue()) == "new")
            throw std::runtime_error("revert failed");
    }
    std::string name;
    bool veto;
    bool failRevert = false;
};

struct Mouse : MouseListener {
    void MouseClicked(MouseEvent&) override { g_log.push_back("clicked"); }
    void MousePressed(MouseEvent&) override { g_log.push_back("pressed"); }
    void MouseReleased(MouseEvent&) override { g_log.push_back("released"); }
    void MouseDragged(MouseEvent&) override { g_log.push_back("dragged"); }
    void MouseMoved(MouseEvent&) override { g_log.push_back("moved"); }
    void MouseEntered(MouseEvent& e) override
    {
        // FireMouseEntered takes no position or flags, so the sum of all three is expected to be
        // 0.
        g_log.push_back("entered " + std::to_string(e.GetX() + e.GetY() + int(e.GetModifiers())));
    }
    void MouseExited(MouseEvent&) override { g_log.push_back("exited"); }
};

class Events : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
};

} // namespace

TEST_F(Events, ListenersAreServedInConnectionOrderUntilOneStops)
{
    ActionListenerList list;
    Actor a("A"), b("B", true), c("C"), other("X");
    list.Connect(5, &other, 0);
    list.Connect(3, &a, 1);
    list.Connect(3, &b, 2);
    list.Connect(3, &c, 3);
    // Same id, listener and key as the first record of A, so nothing is added. Key 7 makes a
    // separate record, and six Connect calls leave five records.
    list.Connect(3, &a, 1); // the same record again
    list.Connect(3, &a, 7); // another key
    EXPECT_EQ(list.Count(), 5u);
    // B stops the event, so C and the second record of A are not reached, and the result is true.
    EXPECT_TRUE(list.FireAction(3, 42));
    EXPECT_EQ(g_log, (std::vector<std::string>{"A:1:42", "B:2:42"}));

    g_log.clear();
    list.Disconnect(3, &b, 2);
    EXPECT_FALSE(list.FireAction(3, 1));
    EXPECT_EQ(g_log, (std::vector<std::string>{"A:1:1", "C:3:1", "A:7:1"}));

    // Removal needs id, listener and key to match a record. Neither this call nor the next one
    // does, so the count stays at 5 - 1 = 4.
    list.Disconnect(3, &b, 2); // not connected: nothing changes
    list.Disconnect(4, &a, 1);
    EXPECT_EQ(list.Count(), 4u);
    // Without id and key, both records of A go (keys 1 and 7), which leaves those of X and C.
    list.Disconnect(&a);
    EXPECT_EQ(list.Count(), 2u);
    g_log.clear();
    EXPECT_FALSE(list.FireAction(4, 1));
    EXPECT_TRUE(g_log.empty());
    list.DisconnectAll();
    EXPECT_FALSE(list.HasListeners());
}

TEST_F(Events, ConsumedControlNotificationCountsAsHandled)
{
    struct Consumer : ControlListener {
        void ControlNotify(ControlEvent& e) override
        {
            if (e.GetType() == 0x300) e.Consume();
        }
    } consumer;
    // Overrides nothing and is connected first, so the event has to pass a listener that does not
    // consume it before it reaches the consumer.
    struct Plain : ControlListener {
    } plain;
    ControlListenerList list;
    list.Connect(1001, &plain);
    list.Connect(1001, &consumer);
    EXPECT_TRUE(list.FireControlNotify(0x300, 1001, nullptr));
    EXPECT_FALSE(list.FireControlNotify(0x200, 1001, nullptr));
}

TEST_F(Events, MouseAndKeyTypesReachTheirOperations)
{
    Mouse mouse;
    MouseListenerList list;
    list.Connect(1, &mouse);
    list.FireMouseClicked(1, 0, 0, 0);
    list.FireMousePressed(1, 0, 0, 0);
    list.FireMouseReleased(1, 0, 0, 0);
    list.FireMouseMoved(1, 0, 0, 0);
    list.FireMouseDragged(1, 0, 0, 0);
    list.FireMouseEntered(1);
    list.FireMouseExited(1);
    // Type 7 matches none of the mouse operations, so firing it must add no entry to the log
    // compared below.
    MouseEvent unknown(7, 1, 0, 0, 0);
    list.FireEvent(unknown);
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"clicked", "pressed", "released", "moved", "dragged", "entered 0", "exited"}));

    EXPECT_TRUE(MouseEvent(0, 1, 0, 0, 0x1000 | 0x22).IsLeftButton());
    // A second button flag beside 0x1000 is enough to make this no plain left click.
    EXPECT_FALSE(MouseEvent(0, 1, 0, 0, 0x1000 | 0x4000).IsLeftButton());
    EXPECT_TRUE(MouseEvent(0, 1, 0, 0, 0x20).IsControlDown());
    EXPECT_TRUE(MouseEvent(0, 1, 0, 0, 0x40).IsAltDown());
    EXPECT_FALSE(MouseEvent(0, 1, 0, 0, 0x22).IsShiftDown());
}

TEST_F(Events, ModifiersComeFromTheFlagsOrThePhysicalButtons)
{
    fw::ScopedKeyState keys;
    EXPECT_EQ(InputEvent::GetModifiers(0x01 | 0x10), 0x3000u);
    EXPECT_EQ(InputEvent::GetModifiers(0x02), 0x4000u);
    keys.keys.Press(fw::VK_LSHIFT);
    keys.keys.Press(fw::VK_RCONTROL);
    keys.keys.Press(fw::VK_LBUTTON);
    // Without button flags the pressed keys decide: the left button gives 0x1000, the left shift
    // key 0x01 and the right control key 0x20.
    EXPECT_EQ(InputEvent::GetModifiers(0), 0x1000u | 0x01 | 0x20);
    // With swapped buttons the same physical left button counts as 0x4000.
    keys.keys.swapped = true;
    EXPECT_EQ(InputEvent::GetModifiers(0), 0x4000u | 0x01 | 0x20);
    // Flags win over the physical state.
    EXPECT_EQ(InputEvent::GetModifiers(0x10), 0x2000u | 0x01 | 0x20);
}

TEST_F(Events, PropertyChangeSurvivesSelfDisconnectionAndFailingListeners)
{
    PropertyChangeListenerList list;
    Property a("A", &list), b("B", &list), c("C", &list), d("D", &list);
    for (Property* p : {&a, &b, &c, &d}) list.Connect(100, p, p->name[0]);
    a.disconnectSelf = true;
    b.fail = true;
    int value = 1;
    // A leaves the list in the middle of the walk and B throws. Both C and D must still be called
    // once, and the exception must not reach this test.
    list.FirePropertyChange(nullptr, 100, &value, &value, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A:65", "B:66", "C:67", "D:68"}));
    // Only A is gone; a listener that throws stays connected.
    EXPECT_EQ(list.Count(), 3u);

    // Disconnecting a later listener neither skips nor repeats anyone.
    g_log.clear();
    b.fail = false;
    // B now removes D before its turn, so D must not be called although it was connected when the
    // firing began.
    b.disconnect = &d;
    list.FirePropertyChange(nullptr, 100, &value, &value, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"B:66", "C:67"}));
}

TEST_F(Events, VetoRevertsTheEarlierListenersLatestFirst)
{
    VetoableChangeListenerList list;
    Vetoable a("A"), b("B"), c("C", true), d("D");
    list.Connect(7, &a, 1);
    list.Connect(7, &b, 2);
    list.Connect(7, &c, 3);
    list.Connect(7, &d, 4);
    const std::string before = "old", after = "new";
    // The new value is passed before the old one. C vetoes, so B and then A are called again with
    // the values swapped; C itself is not reverted and D hears nothing.
    EXPECT_THROW(list.FireVetoableChange(nullptr, 7, &after, &before), std::invalid_argument);
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"A:1:old>new", "B:2:old>new", "C:3:old>new", "B:2:new>old", "A:1:new>old"}));

    // A failure while reverting does not replace the veto.
    g_log.clear();
    a.failRevert = true;
    c.veto = false;
    b.veto = true;
    try {
        list.FireVetoableChange(nullptr, 7, &after, &before);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "veto by B");
    }
    // A logs its revert call before it throws, so the entry is there even though the revert
    // failed.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A:1:old>new", "B:2:old>new", "A:1:new>old"}));
}
