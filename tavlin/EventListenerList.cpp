/*
 * Delivers events to the listeners connected under an id. Connections lie in one vector sorted by
 * id and, within an id, by order of connection, so firing finds the first match and walks on until
 * the id changes. Each event's Dispatch casts the untyped listener to its interface and picks the
 * callback by event type. Property changes take a separate path: ordinary ones reach the remaining
 * listeners even when one throws, while a vetoable one is undone at the first exception.
 */
#include "tavlin/EventListenerList.h"

#include "platform/fw/KeyState.h"

#include <algorithm>
#include <exception>

namespace Tavlin {

// The cast from void* adjusts nothing, so the stored pointer must have been a KeyListener* when it
// was connected. In a class with several bases the interface can lie at another address than the
// object itself. The same holds for the other Dispatch methods and their interfaces.
void KeyEvent::Dispatch(void* listener)
{
    KeyListener* l = static_cast<KeyListener*>(listener);
    switch (GetType()) {
    case Typed: l->KeyTyped(*this); break;
    case Pressed: l->KeyPressed(*this); break;
    case Released: l->KeyReleased(*this); break;
    default: break;
    }
}

void MouseEvent::Dispatch(void* listener)
{
    MouseListener* l = static_cast<MouseListener*>(listener);
    switch (GetType()) {
    case Clicked: l->MouseClicked(*this); break;
    case Pressed: l->MousePressed(*this); break;
    case Released: l->MouseReleased(*this); break;
    case Moved: l->MouseMoved(*this); break;
    case Dragged: l->MouseDragged(*this); break;
    case Entered: l->MouseEntered(*this); break;
    case Exited: l->MouseExited(*this); break;
    default: break;
    }
}

void ItemEvent::Dispatch(void* listener)
{
    ItemListener* l = static_cast<ItemListener*>(listener);
    switch (GetType()) {
    case Selected: l->ItemSelected(*this); break;
    case Checked: l->ItemChecked(*this); break;
    default: break;
    }
}

// If the flags name a button, the buttons come from them alone: 0x11 gives left and middle,
// 0x3000. Shift, Ctrl and Alt are read from the keyboard at the time of the call in either case.
uint32_t InputEvent::GetModifiers(uint32_t keyStateFlags)
{
    // The top bit of the key state means the key is down now, which makes the signed result
    // negative.
    auto down = [](int32_t vk) { return fw::GetAsyncKeyState(vk) < 0; };
    uint32_t bits = 0;
    constexpr uint32_t kLeft = 0x01, kRight = 0x02, kMiddle = 0x10;
    if (keyStateFlags & (kLeft | kRight | kMiddle)) {
        if (keyStateFlags & kLeft) bits |= LeftButton;
        if (keyStateFlags & kMiddle) bits |= MiddleButton;
        if (keyStateFlags & kRight) bits |= RightButton;
    } else {
        // The asynchronous state is that of the physical buttons, so left and right are exchanged
        // here when the user has swapped them.
        const bool swapped = fw::KeyState().ButtonsSwapped();
        if (down(fw::VK_LBUTTON)) bits |= swapped ? RightButton : LeftButton;
        if (down(fw::VK_MBUTTON)) bits |= MiddleButton;
        if (down(fw::VK_RBUTTON)) bits |= swapped ? LeftButton : RightButton;
    }
    if (down(fw::VK_LCONTROL)) bits |= LeftCtrl;
    if (down(fw::VK_RCONTROL)) bits |= RightCtrl;
    if (down(fw::VK_LSHIFT)) bits |= LeftShift;
    if (down(fw::VK_RSHIFT)) bits |= RightShift;
    if (down(fw::VK_LMENU)) bits |= LeftAlt;
    if (down(fw::VK_RMENU)) bits |= RightAlt;
    return bits;
}

// Gives the first connection whose id is not below the one asked for. That may be the end or a
// connection of a larger id, so the result must be checked before use.
const EventListenerList::Connection* EventListenerList::Find(int id) const
{
    return std::lower_bound(begin(), end(), id, [](const Connection& c, int i) { return c.id < i; });
}

// Connecting the same id, listener and key again does nothing, but another key makes a further
// connection. The loop stops behind the last record of the id, which keeps the vector sorted and
// the order of connection intact: with ids 3, 5, 5, 8 a new 5 goes in before the 8.
void EventListenerList::Connect(int id, void* listener, int key)
{
    size_t i = FindIndex(id);
    for (; i < m_connections.size() && m_connections[i].id == id; ++i) {
        const Connection& c = m_connections[i];
        if (c.listener == listener && c.key == key) return;
    }
    m_connections.insert(m_connections.begin() + static_cast<std::ptrdiff_t>(i), Connection{id, key, listener});
}

// Removes the one exact match, as Connect admits no duplicates; without a match nothing happens.
void EventListenerList::Disconnect(int id, void* listener, int key)
{
    for (size_t i = FindIndex(id); i < m_connections.size() && m_connections[i].id == id; ++i) {
        const Connection& c = m_connections[i];
        if (c.listener == listener && c.key == key) {
            m_connections.erase(m_connections.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

// Drops the listener under every id and key. Addresses are compared, so it takes the same
// interface pointer that was connected.
void EventListenerList::Disconnect(void* listener)
{
    std::erase_if(m_connections, [listener](const Connection& c) { return c.listener == listener; });
}

// Returns true when a listener stopped the event; consuming it does not end the round. A listener
// that connects under the same id during the round is added behind the others and still served in
// it.
bool EventListenerList::FireEvent(Event& event)
{
    const int id = event.GetId();
    // Positions, not pointers: the size is read anew at every step.
    for (size_t i = FindIndex(id); i < m_connections.size() && m_connections[i].id == id; ++i) {
        // Set before each dispatch, so that a listener connected several times can tell which
        // connection is being served.
        event.SetKey(m_connections[i].key);
        event.Dispatch(m_connections[i].listener);
        if (event.IsStopped()) return true;
    }
    return false;
}

bool ActionListenerList::FireAction(int id, int value)
{
    return Fire<ActionEvent>(id, value);
}

bool AdjustmentListenerList::FireAdjustmentValueChanged(int type, int id, int value, bool adjusting)
{
    return Fire<AdjustmentEvent>(type, id, value, adjusting);
}

// Reports whether the event was consumed, not whether it was stopped, so the result of FireEvent
// is not used.
bool ControlListenerList::FireControlNotify(int code, int id, void* window)
{
    ControlEvent event(code, id, window);
    FireEvent(event);
    return event.IsConsumed();
}

bool SpinButtonListenerList::FireSpinPosChanging(int id, int delta)
{
    return Fire<SpinButtonEvent>(id, delta);
}

bool ItemListenerList::FireItemSelected(int id, int first, int second, int third)
{
    return Fire<ItemEvent>(ItemEvent::Selected, id, first, second, third);
}

bool ItemListenerList::FireItemChecked(int id, int first, int second, int third)
{
    return Fire<ItemEvent>(ItemEvent::Checked, id, first, second, third);
}

bool KeyListenerList::FireKeyTyped(int id, int keyCode, char16_t character, uint32_t modifiers)
{
    return Fire<KeyEvent>(KeyEvent::Typed, id, keyCode, character, modifiers);
}

bool KeyListenerList::FireKeyPressed(int id, int keyCode, char16_t character, uint32_t modifiers)
{
    return Fire<KeyEvent>(KeyEvent::Pressed, id, keyCode, character, modifiers);
}

bool KeyListenerList::FireKeyReleased(int id, int keyCode, char16_t character, uint32_t modifiers)
{
    return Fire<KeyEvent>(KeyEvent::Released, id, keyCode, character, modifiers);
}

bool MouseListenerList::FireMouseClicked(int id, int x, int y, uint32_t modifiers)
{
    return Fire<MouseEvent>(MouseEvent::Clicked, id, x, y, modifiers);
}

bool MouseListenerList::FireMousePressed(int id, int x, int y, uint32_t modifiers)
{
    return Fire<MouseEvent>(MouseEvent::Pressed, id, x, y, modifiers);
}

bool MouseListenerList::FireMouseReleased(int id, int x, int y, uint32_t modifiers)
{
    return Fire<MouseEvent>(MouseEvent::Released, id, x, y, modifiers);
}

bool MouseListenerList::FireMouseDragged(int id, int x, int y, uint32_t modifiers)
{
    return Fire<MouseEvent>(MouseEvent::Dragged, id, x, y, modifiers);
}

bool MouseListenerList::FireMouseMoved(int id, int x, int y, uint32_t modifiers)
{
    return Fire<MouseEvent>(MouseEvent::Moved, id, x, y, modifiers);
}

// Entering and leaving carry no position or modifiers; the zeros are placeholders, not
// coordinates.
bool MouseListenerList::FireMouseEntered(int id)
{
    return Fire<MouseEvent>(MouseEvent::Entered, id, 0, 0, 0);
}

bool MouseListenerList::FireMouseExited(int id)
{
    return Fire<MouseEvent>(MouseEvent::Exited, id, 0, 0, 0);
}

void PropertyChangeListenerList::Serve(void* source, int id, const void* newValue, const void* oldValue,
                                       uint64_t itemIndex)
{
    PropertyChangeEvent event(source, id, newValue, oldValue, itemIndex);
    size_t i = FindIndex(id);
    while (i < Count() && At(i).id == id) {
        // A copy, because the listener may connect or disconnect during the call and so move or
        // remove the record.
        const Connection served = At(i);
        event.SetDestId(served.key);
        const size_t count = Count();
        try {
            static_cast<PropertyChangeListener*>(served.listener)->PropertyChange(event);
        } catch (...) {
            // A failing listener must not keep the others from hearing of the change.
        }
        // When the list shrank and the served record left this position (it
        // or an earlier one was disconnected), the next record moved into it.
        const bool servedStillHere =
            i < Count() && At(i).id == served.id && At(i).listener == served.listener && At(i).key == served.key;
        // If the record at position 4 disconnects itself, the count falls and its successor now
        // lies at 4, so i stays. If it disconnects a later one instead, it is still at 4 itself
        // and i moves on.
        if (Count() == count || servedStillHere) ++i;
    }
}

// An exception from a listener is its veto. Those served before it are then called in reverse
// order with old and new value exchanged, and the veto is thrown on to the caller. If the third of
// four listeners objects, the second and then the first are told to revert; the third gets no
// second call and the fourth hears nothing.
void VetoableChangeListenerList::FireVetoableChange(void* source, int id, const void* newValue, const void* oldValue)
{
    PropertyChangeEvent event(source, id, newValue, oldValue, 0);
    const size_t first = FindIndex(id);
    for (size_t i = first; i < Count() && At(i).id == id; ++i) {
        event.SetDestId(At(i).key);
        try {
            static_cast<VetoableChangeListener*>(At(i).listener)->VetoableChange(event);
        } catch (...) {
            const std::exception_ptr veto = std::current_exception();
            PropertyChangeEvent revert(source, id, oldValue, newValue, 0);
            // The limit allows for a list that shrank during the vetoing call. The decrement
            // follows the comparison, so the loop starts just before the vetoing position, ends at
            // first, and does not run when the first listener objects.
            for (size_t j = std::min(i, Count()); j-- > first;) {
                revert.SetDestId(At(j).key);
                try {
                    static_cast<VetoableChangeListener*>(At(j).listener)->VetoableChange(revert);
                } catch (...) {
                    // The first veto is the one reported.
                }
            }
            std::rethrow_exception(veto);
        }
    }
}

} // namespace Tavlin
