/*
 * Answers key queries through one installed service, falling back to one that reports nothing
 * held. The 16-bit queries look the service up on each call, so a newly installed one takes effect
 * at once.
 */
#include "platform/fw/KeyState.h"

namespace fw {

namespace {

KeyStateService* g_keys = nullptr;

int32_t SidelessKey(int32_t vk)
{
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
    default: return 0;
    }
}

} // namespace

bool SettableKeyState::IsDown(int32_t vk) const
{
    if (down.count(vk)) return true;
    // A held sided key also answers for its sideless code: holding VK_LSHIFT makes VK_SHIFT down,
    // but not VK_RSHIFT.
    for (const int32_t k : down)
        if (SidelessKey(k) == vk) return true;
    return false;
}

KeyStateService& KeyState()
{
    static NoKeysService none;
    return g_keys ? *g_keys : none;
}

void SetKeyStateService(KeyStateService* service)
{
    g_keys = service;
}

int16_t GetKeyState(int32_t vk)
{
    const KeyStateService& s = KeyState();
    uint16_t v = 0;
    if (s.IsDown(vk)) v |= 0x8000;
    if (s.IsToggled(vk)) v |= 0x0001;
    return static_cast<int16_t>(v);
}

int16_t GetAsyncKeyState(int32_t vk)
{
    return static_cast<int16_t>(KeyState().IsDown(vk) ? 0x8000 : 0);
}

ScopedKeyState::ScopedKeyState() : m_previous(g_keys)
{
    SetKeyStateService(&keys);
}

ScopedKeyState::~ScopedKeyState()
{
    // Nested scopes must end in reverse order, since each restores the pointer it found.
    SetKeyStateService(m_previous);
}

} // namespace fw
