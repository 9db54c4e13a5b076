#pragma once
// Lists of listeners kept sorted by event id; within one id in the order of
// connection. Used on the GUI thread only.
#include "tavlin/Event.h"

#include <cstddef>
#include <vector>

namespace Tavlin {

class EventListenerList {
public:
    struct Connection {
        int id;
        int key;
        void* listener;
    };

    void DisconnectAll() { m_connections.clear(); }
    bool HasListeners() const { return !m_connections.empty(); }
    size_t Count() const { return m_connections.size(); }

    // The first record whose id is not less than the given one (the end when none).
    const Connection* Find(int id) const;
    const Connection* begin() const { return m_connections.data(); }
    const Connection* end() const { return m_connections.data() + m_connections.size(); }

    // Serves the records of the event's id; true when a listener stopped it.
    bool FireEvent(Event& event);

protected:
    // The same listener under the same id and key is connected once.
    void Connect(int id, void* listener, int key);
    // Removes the first record with that id, listener and key.
    void Disconnect(int id, void* listener, int key);
    // Removes every record of the listener.
    void Disconnect(void* listener);

    size_t FindIndex(int id) const { return static_cast<size_t>(Find(id) - begin()); }
    const Connection& At(size_t i) const { return m_connections[i]; }
    // Builds an event of type E from the arguments and serves it.
    template <class E, class... Args>
    bool Fire(const Args&... args)
    {
        E event(args...);
        return FireEvent(event);
    }

private:
    std::vector<Connection> m_connections;
};

// A typed list: connecting takes the listener interface, so the list hands
// every record's pointer back as that interface.
template <class Listener>
class TypedListenerList : public EventListenerList {
public:
    void Connect(int id, Listener* listener, int key = 0) { EventListenerList::Connect(id, listener, key); }
    void Disconnect(int id, Listener* listener, int key = 0) { EventListenerList::Disconnect(id, listener, key); }
    void Disconnect(Listener* listener) { EventListenerList::Disconnect(static_cast<void*>(listener)); }
};

class ActionListenerList : public TypedListenerList<ActionListener> {
public:
    bool FireAction(int id, int value);
};

class AdjustmentListenerList : public TypedListenerList<AdjustmentListener> {
public:
    bool FireAdjustmentValueChanged(int type, int id, int value, bool adjusting);
};

class ControlListenerList : public TypedListenerList<ControlListener> {
public:
    // True when a listener consumed the notification.
    bool FireControlNotify(int code, int id, void* window);
};

class SpinButtonListenerList : public TypedListenerList<SpinButtonListener> {
public:
    bool FireSpinPosChanging(int id, int delta);
};

class ItemListenerList : public TypedListenerList<ItemListener> {
public:
    bool FireItemSelected(int id, int first, int second, int third);
    bool FireItemChecked(int id, int first, int second, int third);
};

class KeyListenerList : public TypedListenerList<KeyListener> {
public:
    bool FireKeyTyped(int id, int keyCode, char16_t character, uint32_t modifiers);
    bool FireKeyPressed(int id, int keyCode, char16_t character, uint32_t modifiers);
    bool FireKeyReleased(int id, int keyCode, char16_t character, uint32_t modifiers);
};

class MouseListenerList : public TypedListenerList<MouseListener> {
public:
    bool FireMouseClicked(int id, int x, int y, uint32_t modifiers);
    bool FireMousePressed(int id, int x, int y, uint32_t modifiers);
    bool FireMouseReleased(int id, int x, int y, uint32_t modifiers);
    bool FireMouseDragged(int id, int x, int y, uint32_t modifiers);
    bool FireMouseMoved(int id, int x, int y, uint32_t modifiers);
    bool FireMouseEntered(int id);
    bool FireMouseExited(int id);
};

class PropertyChangeListenerList : public TypedListenerList<PropertyChangeListener> {
public:
    // Every listener of the id is served; what a listener throws is dropped,
    // and a listener may disconnect itself while it is served.
    void FirePropertyChange(void* source, int id, const void* newValue, const void* oldValue, uint64_t itemIndex = 0)
    {
        // Most objects have no listener: no event is built for them.
        if (Count() != 0) Serve(source, id, newValue, oldValue, itemIndex);
    }

private:
    void Serve(void* source, int id, const void* newValue, const void* oldValue, uint64_t itemIndex);
};

class VetoableChangeListenerList : public TypedListenerList<VetoableChangeListener> {
public:
    // A listener vetoes by throwing: the listeners served before it get the
    // change reverted (old and new exchanged), latest first, and the
    // exception goes on to the caller.
    void FireVetoableChange(void* source, int id, const void* newValue, const void* oldValue);
};

} // namespace Tavlin
