#pragma once
// Events and listener interfaces: a source fires an event under an id and
// every listener connected under that id is served in the order of
// connection, until one stops it. Events are value objects on the stack; the
// lists never own a listener.
#include <cstdint>

namespace Tavlin {

class EventListenerList;

class Event {
public:
    int GetType() const { return m_type; }
    int GetId() const { return m_id; }
    // The key under which the listener being served was connected.
    int GetKey() const { return m_key; }
    void SetKey(int key) { m_key = key; }

    void Stop() { m_stopped = true; }
    void Consume() { m_consumed = true; }
    bool IsStopped() const { return m_stopped; }
    bool IsConsumed() const { return m_consumed; }

protected:
    Event(int type, int id) : m_type(type), m_id(id) {}
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;
    ~Event() = default;

private:
    friend class EventListenerList;
    virtual void Dispatch(void* listener) = 0;

    int m_type;
    int m_id;
    int m_key = -1;
    bool m_stopped = false;
    bool m_consumed = false;
};

class ActionEvent;
class AdjustmentEvent;
class ControlEvent;
class SpinButtonEvent;
class ItemEvent;
class KeyEvent;
class MouseEvent;
class PropertyChangeEvent;

// Listener interfaces: no data and no virtual destructor, since nothing
// deletes a listener through them.
class ActionListener {
public:
    virtual void Action(ActionEvent& event) = 0;

protected:
    ~ActionListener() = default;
};

class AdjustmentListener {
public:
    virtual void AdjustmentValueChanged(AdjustmentEvent& event) = 0;

protected:
    ~AdjustmentListener() = default;
};

class ControlListener {
public:
    virtual void ControlNotify(ControlEvent&) {}

protected:
    ~ControlListener() = default;
};

class SpinButtonListener {
public:
    virtual void SpinPosChanging(SpinButtonEvent& event) = 0;

protected:
    ~SpinButtonListener() = default;
};

class ItemListener {
public:
    virtual void ItemSelected(ItemEvent&) {}
    virtual void ItemChecked(ItemEvent&) {}

protected:
    ~ItemListener() = default;
};

class KeyListener {
public:
    virtual void KeyTyped(KeyEvent&) {}
    virtual void KeyPressed(KeyEvent&) {}
    virtual void KeyReleased(KeyEvent&) {}

protected:
    ~KeyListener() = default;
};

class MouseListener {
public:
    virtual void MouseClicked(MouseEvent&) {}
    virtual void MousePressed(MouseEvent&) {}
    virtual void MouseReleased(MouseEvent&) {}
    virtual void MouseDragged(MouseEvent&) {}
    virtual void MouseMoved(MouseEvent&) {}
    virtual void MouseEntered(MouseEvent&) {}
    virtual void MouseExited(MouseEvent&) {}

protected:
    ~MouseListener() = default;
};

class PropertyChangeListener {
public:
    virtual void PropertyChange(const PropertyChangeEvent& event) = 0;

protected:
    ~PropertyChangeListener() = default;
};

class VetoableChangeListener {
public:
    virtual void VetoableChange(const PropertyChangeEvent& event) = 0;

protected:
    ~VetoableChangeListener() = default;
};

class ActionEvent : public Event {
public:
    ActionEvent(int id, int value) : Event(0, id), m_value(value) {}
    int GetValue() const { return m_value; }

private:
    void Dispatch(void* listener) override { static_cast<ActionListener*>(listener)->Action(*this); }
    int m_value;
};

class AdjustmentEvent : public Event {
public:
    AdjustmentEvent(int type, int id, int value, bool adjusting)
        : Event(type, id), m_value(value), m_adjusting(adjusting)
    {}
    int GetValue() const { return m_value; }
    bool IsAdjusting() const { return m_adjusting; }

private:
    void Dispatch(void* listener) override
    {
        static_cast<AdjustmentListener*>(listener)->AdjustmentValueChanged(*this);
    }
    int m_value;
    bool m_adjusting;
};

// The type is the control's notification code.
class ControlEvent : public Event {
public:
    ControlEvent(int code, int id, void* window) : Event(code, id), m_window(window) {}
    void* GetWindow() const { return m_window; }

private:
    void Dispatch(void* listener) override { static_cast<ControlListener*>(listener)->ControlNotify(*this); }
    void* m_window;
};

class SpinButtonEvent : public Event {
public:
    SpinButtonEvent(int id, int delta) : Event(0, id), m_delta(delta) {}
    int GetDelta() const { return m_delta; }

private:
    void Dispatch(void* listener) override { static_cast<SpinButtonListener*>(listener)->SpinPosChanging(*this); }
    int m_delta;
};

// Modifier bits: 0x01 left Shift, 0x02 left Ctrl, 0x04 left Alt, 0x10 right
// Shift, 0x20 right Ctrl, 0x40 right Alt, 0x1000 left, 0x2000 middle and
// 0x4000 right mouse button.
class InputEvent : public Event {
public:
    enum : uint32_t {
        LeftShift = 0x01,
        LeftCtrl = 0x02,
        LeftAlt = 0x04,
        RightShift = 0x10,
        RightCtrl = 0x20,
        RightAlt = 0x40,
        LeftButton = 0x1000,
        MiddleButton = 0x2000,
        RightButton = 0x4000,
        ButtonMask = 0x7000,
    };

    uint32_t GetModifiers() const { return m_modifiers; }
    bool IsShiftDown() const { return (m_modifiers & 0x11) != 0; }
    bool IsControlDown() const { return (m_modifiers & 0x22) != 0; }
    bool IsAltDown() const { return (m_modifiers & 0x44) != 0; }

    // The modifier bits for the key-state flags of a mouse message (0x01 left,
    // 0x02 right, 0x10 middle button): buttons from the flags when any is
    // set, else from the physical buttons; the keys from their state now.
    static uint32_t GetModifiers(uint32_t keyStateFlags);

protected:
    InputEvent(int type, int id, uint32_t modifiers) : Event(type, id), m_modifiers(modifiers) {}

private:
    uint32_t m_modifiers;
};

class KeyEvent : public InputEvent {
public:
    enum Type { Typed = 0, Pressed = 1, Released = 2 };
    KeyEvent(int type, int id, int keyCode, char16_t character, uint32_t modifiers)
        : InputEvent(type, id, modifiers), m_keyCode(keyCode), m_character(character)
    {}
    int GetKeyCode() const { return m_keyCode; }
    char16_t GetKeyChar() const { return m_character; }

private:
    void Dispatch(void* listener) override;
    int m_keyCode;
    char16_t m_character;
};

class MouseEvent : public InputEvent {
public:
    enum Type { Clicked = 0, Pressed = 1, Released = 2, Moved = 3, Dragged = 4, Entered = 5, Exited = 6 };
    MouseEvent(int type, int id, int x, int y, uint32_t modifiers) : InputEvent(type, id, modifiers), m_x(x), m_y(y) {}
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    bool IsLeftButton() const { return (GetModifiers() & ButtonMask) == LeftButton; }
    bool IsMiddleButton() const { return (GetModifiers() & ButtonMask) == MiddleButton; }
    bool IsRightButton() const { return (GetModifiers() & ButtonMask) == RightButton; }

private:
    void Dispatch(void* listener) override;
    int m_x;
    int m_y;
};

class ItemEvent : public Event {
public:
    enum Type { Selected = 0, Checked = 1 };
    ItemEvent(Type type, int id, int first, int second, int third)
        : Event(type, id), m_first(first), m_second(second), m_third(third)
    {}
    int GetFirst() const { return m_first; }
    int GetSecond() const { return m_second; }
    int GetThird() const { return m_third; }

private:
    void Dispatch(void* listener) override;
    int m_first;
    int m_second;
    int m_third;
};

// A plain record, not an Event: the list sets the destination id to the key
// of the connection it serves.
class PropertyChangeEvent {
public:
    PropertyChangeEvent(void* source, int srcId, const void* newValue, const void* oldValue, uint64_t itemIndex)
        : m_source(source), m_srcId(srcId), m_oldValue(oldValue), m_newValue(newValue), m_itemIndex(itemIndex)
    {}

    void* GetSource() const { return m_source; }
    int GetSrcId() const { return m_srcId; }
    int GetDestId() const { return m_destId; }
    void SetDestId(int id) { m_destId = id; }
    const void* GetOldValue() const { return m_oldValue; }
    const void* GetNewValue() const { return m_newValue; }
    uint64_t GetItemIndex() const { return m_itemIndex; }

private:
    void* m_source;
    int m_srcId;
    int m_destId = 0;
    const void* m_oldValue;
    const void* m_newValue;
    uint64_t m_itemIndex;
};

} // namespace Tavlin
