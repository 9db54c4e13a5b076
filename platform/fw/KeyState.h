#pragma once
// Which keys and mouse buttons are held down. The logic asks by the numeric
// virtual-key codes of the platform the system was written against; the window
// layer installs an implementation over the toolkit, tests a settable one.
#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace fw {

enum : int32_t {
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_CANCEL = 0x03,
    VK_MBUTTON = 0x04,
    VK_XBUTTON1 = 0x05,
    VK_XBUTTON2 = 0x06,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_NUMPAD0 = 0x60,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SEPARATOR = 0x6C,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F12 = 0x7B,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_LSHIFT = 0xA0,
    VK_RSHIFT = 0xA1,
    VK_LCONTROL = 0xA2,
    VK_RCONTROL = 0xA3,
    VK_LMENU = 0xA4,
    VK_RMENU = 0xA5,
};

class KeyStateService {
public:
    virtual ~KeyStateService() = default;
    // The key or the physical mouse button is held down now.
    virtual bool IsDown(int32_t vk) const = 0;
    // A toggle key (Caps Lock, Num Lock) is on.
    virtual bool IsToggled(int32_t vk) const = 0;
    // The user swapped the mouse buttons (left-handed use).
    virtual bool ButtonsSwapped() const = 0;
    // The characters the key just pressed produced with the keys held and
    // the keyboard layout (Shift, AltGr and dead keys composed); empty for a
    // key that produced none.
    virtual std::wstring KeyCharacters(int32_t /*vk*/) const { return std::wstring(); }
};

// Nothing held, nothing toggled: the state of a program without a window.
class NoKeysService : public KeyStateService {
public:
    bool IsDown(int32_t) const override { return false; }
    bool IsToggled(int32_t) const override { return false; }
    bool ButtonsSwapped() const override { return false; }
};

// Tests press and release keys by hand. A left or right Shift, Ctrl or Alt
// also counts as the key without side, as the platform reported it.
class SettableKeyState : public KeyStateService {
public:
    bool IsDown(int32_t vk) const override;
    bool IsToggled(int32_t vk) const override { return toggled.count(vk) != 0; }
    bool ButtonsSwapped() const override { return swapped; }
    std::wstring KeyCharacters(int32_t vk) const override
    {
        const auto it = characters.find(vk);
        return it == characters.end() ? std::wstring() : it->second;
    }

    void Press(int32_t vk) { down.insert(vk); }
    void Release(int32_t vk) { down.erase(vk); }
    void ReleaseAll() { down.clear(); }

    std::set<int32_t> down;
    std::set<int32_t> toggled;
    bool swapped = false;
    // What each key types.
    std::map<int32_t, std::wstring> characters;
};

KeyStateService& KeyState();
// Installs a service (not owned); null restores the one that reports nothing.
void SetKeyStateService(KeyStateService* service);

// The 16-bit key state as the platform reported it: the top bit (a negative
// value) while the key is down, bit 0 while a toggle key is on.
int16_t GetKeyState(int32_t vk);
// The same for the physical state now; mouse buttons are physical, so a caller
// that wants the logical left button honours ButtonsSwapped itself.
int16_t GetAsyncKeyState(int32_t vk);

class ScopedKeyState {
public:
    ScopedKeyState();
    ~ScopedKeyState();
    ScopedKeyState(const ScopedKeyState&) = delete;
    ScopedKeyState& operator=(const ScopedKeyState&) = delete;
    SettableKeyState keys;

private:
    KeyStateService* m_previous;
};

} // namespace fw
