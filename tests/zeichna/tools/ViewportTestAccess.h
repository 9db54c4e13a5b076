#pragma once
// Reaches the viewport's grip state, which only its mouse handling touches.
#include "zeichna/tools/Viewport.h"

namespace Zeichna {

class ViewportTestAccess {
public:
    static util::PodVector<Grip>& Grips(Viewport& v) { return v.m_grips; }
    static bool PickGrips(Viewport& v, POINT& pt, Tensa::Vector3f& P, bool pressed)
    {
        return v.PickGrips(pt, P, pressed);
    }
    // What the press does after it started the grips tool.
    static void ForgetCursorOnGrip(Viewport& v) { v.m_bCursorOnGrip = false; }
};

} // namespace Zeichna
