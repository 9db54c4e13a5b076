#pragma once
// A drawing shown by one viewport over the world (−50,−50)–(50,50) on a
// 200 × 200 window, so (x, y) is pixel (100 + 2x, 100 − 2y); aperture 20,
// object snap on, trim mode on and the recording bar attached.
#include "tests/zeichna/tools/ModifyTestSupport.h"

#include "platform/fw/KeyState.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/render/DrawContextGDI.h"
#include "zeichna/tools/Viewport.h"

#include <gtest/gtest.h>

#include <vector>

namespace Zeichna {

// Reaches the object-snap state of a viewport.
class ViewportSnapTestAccess {
public:
    static bool Pick(Viewport& v, POINT pt, Tensa::Vector3f P, bool canLine)
    {
        return v.PickObjectSnap(pt, P, canLine);
    }
    static const std::vector<Viewport::SnapCandidate>& Candidates(const Viewport& v) { return v.m_candidates; }
    static int32_t Current(const Viewport& v) { return v.m_nCurrentCandidate; }
    static const Viewport::SnapCandidate& Shown(const Viewport& v) { return v.m_shown; }
    static void SetShown(Viewport& v, const Viewport::SnapCandidate& c) { v.m_shown = c; }
    static float Radius(const Viewport& v) { return v.m_fSnapRadius; }
};

} // namespace Zeichna

namespace tool_test {

struct SnapScene {
    SnapScene()
    {
        dc.SetMapping(Zeichna::fRect(-50, 50, 50, -50), RECT{0, 0, 200, 200}, 1);
        view.SetHWnd(&window);
        handler.SetActiveViewport(&view);
        handler.SetDxfPointer(&draw);
        handler.SetInputBar(&toolbar, &bar);
        handler.SetAperture(20);
        handler.EnableSnapObjects(true);
        handler.SetTrimMode(true);
        // The library's default, as the profile gives it.
        Zeichna::SetObjectSnapMarkerColor(0x00FF00);
    }
    ~SnapScene()
    {
        Zeichna::SetObjectSnapMarkerColor(m_savedMarker);
        handler.SetAction(nullptr, 0);
        handler.SetInputBar(nullptr, nullptr);
        handler.SetDxfPointer(nullptr);
    }

    template <class T>
    T* Add(T* entity, bool selected = false)
    {
        const util::ref_ptr<T> held(entity);
        draw.AddEntityImpl(entity, selected);
        return entity;
    }
    Zeichna::CDxfLine* Line(float x0, float y0, float x1, float y1, bool selected = false)
    {
        const Tensa::Vector2f p[2] = {{x0, y0}, {x1, y1}};
        return Add(new Zeichna::CDxfLine(p, 2, 0.0f, false, Tensa::Vector3f::UNIT_Z, 0.0f), selected);
    }
    Zeichna::CDxfLine* Polyline(std::vector<Tensa::Vector2f> pts, bool closed, bool selected = false)
    {
        return Add(new Zeichna::CDxfLine(pts.data(), pts.size(), 0.0f, closed, Tensa::Vector3f::UNIT_Z, 0.0f),
                   selected);
    }
    static POINT Px(float x, float y) { return POINT{int32_t(100 + 2 * x), int32_t(100 - 2 * y)}; }
    static Tensa::Vector3f At(float x, float y) { return Tensa::Vector3f(x, y, 0); }

    // The candidates under the cursor at (x, y).
    const std::vector<Zeichna::Viewport::SnapCandidate>& Snap(float x, float y, bool canLine = true)
    {
        Zeichna::ViewportSnapTestAccess::Pick(view, Px(x, y), At(x, y), canLine);
        return Zeichna::ViewportSnapTestAccess::Candidates(view);
    }
    // A click through the viewport, as the window hands it on.
    void Click(float x, float y)
    {
        view.LeftButtonDown(Px(x, y), At(x, y));
        view.LeftButtonUp(Px(x, y), At(x, y));
    }
    // Enter in the bar after typing.
    void Type(const std::wstring& text)
    {
        bar.TypeOver(text);
        bar.OnExecute();
    }

    const uint32_t m_savedMarker = Zeichna::GetObjectSnapMarkerColor();
    fw::ScopedKeyState keys;
    Log log;
    Zeichna::CDxfDraw draw;
    Zeichna::DrawHandler handler;
    Zeichna::DrawContextGDI dc;
    OffscreenWindow window{200, 200};
    Zeichna::Viewport view{dc, handler};
    ShownInputBar toolbar;
    RecordingBar bar{&log};
};

} // namespace tool_test
