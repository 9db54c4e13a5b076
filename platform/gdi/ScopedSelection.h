#pragma once
// Scope guards for drawing on a device: a pen, brush or font selected for a
// scope (and deleted after it when the scope made it), and a clip rectangle
// for a scope.
#include "platform/gdi/Device.h"

namespace gdi {

class ScopedSelection {
public:
    ScopedSelection(Device& dc, HGDIOBJ object, bool owned)
        : m_dc(dc), m_object(object), m_owned(owned), m_old(dc.SelectObject(object))
    {}
    ~ScopedSelection()
    {
        m_dc.SelectObject(m_old);
        if (m_owned) DeleteObject(m_object);
    }
    ScopedSelection(const ScopedSelection&) = delete;
    ScopedSelection& operator=(const ScopedSelection&) = delete;

private:
    Device& m_dc;
    HGDIOBJ m_object;
    bool m_owned;
    HGDIOBJ m_old;
};

class ScopedClip {
public:
    ScopedClip(Device& dc, const RECT& rc) : m_dc(dc) { dc.IntersectClipRect(rc.left, rc.top, rc.right, rc.bottom); }
    ~ScopedClip() { m_dc.ResetClip(); }
    ScopedClip(const ScopedClip&) = delete;
    ScopedClip& operator=(const ScopedClip&) = delete;

private:
    Device& m_dc;
};

} // namespace gdi
