/*
 * Sets up a drawing, a handler and a viewport on an in-memory window, so that a test can work a
 * tool without a real one. The Scene constructor wires them together and attaches the recording
 * bar only on request. Tests fill the drawing through Line or Add, then send the mouse through the
 * viewport with Drag or hand a tool matching pixel and world positions themselves.
 */
#pragma once
// A drawing shown by one viewport: world (0,0)–(100,100) on a 200 × 200
// window, so (x, y) is pixel (2x, 200 − 2y).
#include "tests/zeichna/tools/ToolTestSupport.h"

#include "platform/fw/KeyState.h"

#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/render/DrawContextGDI.h"

#include <gtest/gtest.h>

namespace tool_test {

struct ShownInputBar : Zeichna::DrawInputBar {
    bool IsBarVisible() const override { return true; }
    void ShowBar() override {}
};

struct Scene {
    explicit Scene(bool withBar = false)
    {
        dc.SetMapping(Zeichna::fRect(0, 100, 100, 0), RECT{0, 0, 200, 200}, 1);
        view.SetHWnd(&window);
        handler.SetActiveViewport(&view);
        handler.SetDxfPointer(&draw);
        if (withBar) handler.SetInputBar(&toolbar, &bar);
    }
    ~Scene()
    {
        // The action ends while bar and drawing are still attached, so it can still take its
        // options off the bar.
        handler.SetAction(nullptr, 0);
        handler.SetInputBar(nullptr, nullptr);
        handler.SetDxfPointer(nullptr);
    }

    template <class T>
    T* Add(T* entity, bool selected)
    {
        // Keeps a reference through the call. The raw pointer returned adds none, so it is valid
        // only while something else holds the entity.
        const util::ref_ptr<T> held(entity);
        draw.AddEntityImpl(entity, selected);
        return entity;
    }
    Zeichna::CDxfLine* Line(float x0, float y0, float x1, float y1, bool selected = true)
    {
        const Tensa::Vector3f p[2] = {{x0, y0, 0}, {x1, y1, 0}};
        return Add(new Zeichna::CDxfLine(p, 2, false), selected);
    }
    // World (10, 4) becomes pixel (20, 192); the casts drop fractions of a pixel.
    static POINT Px(float x, float y) { return POINT{int32_t(2 * x), int32_t(200 - 2 * y)}; }
    static Tensa::Vector3f At(float x, float y) { return Tensa::Vector3f(x, y, 0); }
    // Undoes Px: pixel (20, 192) gives (10, 4) again, and an odd pixel such as x = 25 gives 12.5.
    static Tensa::Vector3f World(POINT pt) { return Tensa::Vector3f(pt.x / 2.0f, (200 - pt.y) / 2.0f, 0); }
    // Through the viewport, as the window hands the mouse on.
    void Drag(POINT from, POINT to)
    {
        view.LeftButtonDown(from, World(from));
        view.MouseMove(to, World(to));
        view.LeftButtonUp(to, World(to));
    }

    // Destruction runs upwards from the bottom: bar and view go before handler, and handler before
    // draw. The bar keeps the address of log, which therefore has to be declared ahead of it.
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

// Order counts: vertex 0 is compared with a and vertex 1 with b, so a line with swapped ends
// fails. z is not compared.
inline void ExpectEnds(const Zeichna::CDxfLine& line, const Tensa::Vector3f& a, const Tensa::Vector3f& b,
                       float tolerance = 1e-5f)
{
    const Tensa::Vector3f p = line.GetWorldPoint(0);
    const Tensa::Vector3f q = line.GetWorldPoint(1);
    EXPECT_NEAR(p.x, a.x, tolerance);
    EXPECT_NEAR(p.y, a.y, tolerance);
    EXPECT_NEAR(q.x, b.x, tolerance);
    EXPECT_NEAR(q.y, b.y, tolerance);
}

} // namespace tool_test
