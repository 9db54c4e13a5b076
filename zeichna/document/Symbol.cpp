/*
 * Holds a named table entry's state and tells its listeners when the name or flags really change.
 * Its count of users is separate from the reference count that owns the object: it calls SetLive
 * when the first user arrives and when the last one leaves. Only name and flags are stored.
 */
#include "zeichna/document/Symbol.h"

#include "platform/fw/Archive.h"
#include "platform/fw/MessageService.h"

namespace Zeichna {

FW_IMPLEMENT_SERIAL_ABSTRACT(Symbol, fw::CObject, fw::VERSIONABLE_SCHEMA | 0)

int CompareNameNoCase(std::wstring_view a, std::wstring_view b)
{
    // Only A to Z fold, so other letters that differ in case stay different names.
    const auto fold = [](wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; };
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const wchar_t x = fold(a[i]);
        const wchar_t y = fold(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    // A name that is the start of another sorts first: "Wall" before "wall2".
    return a.size() < b.size() ? -1 : 1;
}

Symbol::Symbol(const Symbol& other)
    : fw::CObject(other), util::RefBase(), m_strName(other.m_strName), m_nFlags(other.m_nFlags)
{}

Symbol::~Symbol() = default;

bool Symbol::SetName(const std::wstring& name)
{
    if (name == m_strName) return false;
    m_strName = name;
    FirePropertyChange(SymbolPropName, &m_strName, nullptr);
    return true;
}

void Symbol::SetFlags(uint16_t flags)
{
    if (flags == m_nFlags) return;
    m_nFlags = flags;
    FirePropertyChange(SymbolPropFlags, nullptr, nullptr);
}

// SetLive runs while the count is still 0, so IsLive is false inside it. If it throws, the user is
// counted all the same, which keeps later RemoveReference calls in balance.
void Symbol::AddReference()
{
    if (m_nUsage == 0) {
        try {
            SetLive(true);
        } catch (const fw::Exception& e) {
            fw::ShowMessage(e.GetErrorMessage(), fw::MB_OK | fw::MB_ICONEXCLAMATION);
        } catch (...) {}
    }
    ++m_nUsage;
}

// Each call must match an earlier AddReference. An exception from SetLive is swallowed, and the
// count still drops.
void Symbol::RemoveReference()
{
    if (m_nUsage == 1) {
        try {
            SetLive(false);
        } catch (...) {}
    }
    --m_nUsage;
}

void Symbol::Connect(int id, Tavlin::PropertyChangeListener* listener, int key)
{
    m_listeners.Connect(id, listener, key);
}

void Symbol::Disconnect(int id, Tavlin::PropertyChangeListener* listener, int key)
{
    m_listeners.Disconnect(id, listener, key);
}

void Symbol::Disconnect(Tavlin::PropertyChangeListener* listener)
{
    m_listeners.Disconnect(listener);
}

void Symbol::DisconnectAll()
{
    m_listeners.DisconnectAll();
}

void Symbol::FirePropertyChange(int id, const void* newValue, const void* oldValue)
{
    m_listeners.FirePropertyChange(static_cast<Symbol*>(this), id, newValue, oldValue, 0);
}

void Symbol::Serialize(fw::CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<uint8_t>(1) << m_strName;
        // Zero flags are left out. Reading then leaves the member as it was, which is 0 in a new
        // symbol.
        if (m_nFlags != 0) ar << static_cast<uint8_t>(2) << m_nFlags;
        ar << static_cast<uint8_t>(0);
        return;
    }
    for (;;) {
        uint8_t tag = 0;
        ar >> tag;
        switch (tag) {
        case 0: return;
        case 1: ar >> m_strName; break;
        case 2: ar >> m_nFlags; break;
        // Records carry no length, so an unknown tag cannot be skipped.
        default: ar.Fail(fw::ArchiveException::genericException);
        }
    }
}

} // namespace Zeichna
