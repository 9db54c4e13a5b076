#pragma once
// A drawing shown by one viewport with the input bar: world (−50,−50)–(50,50)
// on a 200 × 200 window, so (x, y) is pixel (100 + 2x, 100 − 2y). The last
// point and the remembered tool settings start at their start values.
#include "tests/zeichna/tools/ToolTestSupport.h"

#include "platform/fw/KeyState.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/render/DrawContextGDI.h"
#include "zeichna/tools/DrawRectAction.h"

#include <vector>

namespace tool_test {

struct DrawToolScene {
    struct Toolbar : Zeichna::DrawInputBar {
        bool IsBarVisible() const override { return true; }
        void ShowBar() override {}
    };

    DrawToolScene()
    {
        Zeichna::DrawAction::s_lastPoint = Tensa::Vector3f(0, 0, 0);
        Zeichna::DrawRectAction::s_polyline = false;
        dc.SetMapping(Zeichna::fRect(-50, 50, 50, -50), RECT{0, 0, 200, 200}, 1);
        view.SetHWnd(&window);
        handler.SetActiveViewport(&view);
        handler.SetDxfPointer(&draw);
        handler.SetInputBar(&toolbar, &bar);
    }
    ~DrawToolScene()
    {
        handler.SetAction(nullptr, 0);
        handler.SetInputBar(nullptr, nullptr);
        handler.SetDxfPointer(nullptr);
        Zeichna::DrawAction::s_lastPoint = Tensa::Vector3f(0, 0, 0);
        Zeichna::DrawRectAction::s_polyline = false;
    }

    static POINT Px(float x, float y) { return POINT{int32_t(100 + 2 * x), int32_t(100 - 2 * y)}; }
    static Tensa::Vector3f At(float x, float y) { return Tensa::Vector3f(x, y, 0); }

    // Through the viewport, as the window hands the mouse on.
    void Click(float x, float y)
    {
        view.LeftButtonDown(Px(x, y), At(x, y));
        view.LeftButtonUp(Px(x, y), At(x, y));
    }
    void Move(float x, float y) { view.MouseMove(Px(x, y), At(x, y)); }
    void RightClick()
    {
        view.RightButtonPressed(Px(0, 0), At(0, 0));
        view.RightButtonReleased();
    }
    // Text typed into the bar and Enter.
    void Type(const std::wstring& text)
    {
        bar.TypeOver(text);
        bar.OnExecute();
    }
    // Enter on the bar's proposal.
    void Enter() { bar.OnExecute(); }

    template <class T>
    T* Tool() const
    {
        return dynamic_cast<T*>(handler.GetAction());
    }
    template <class T>
    std::vector<T*> All() const
    {
        std::vector<T*> found;
        for (const auto& e : draw.GetEntities())
            if (auto* t = dynamic_cast<T*>(e.get())) found.push_back(t);
        return found;
    }
    template <class T>
    T* Add(T* entity, bool selected)
    {
        const util::ref_ptr<T> held(entity);
        draw.AddEntityImpl(entity, selected);
        return entity;
    }

    fw::ScopedKeyState keys;
    Log log;
    Zeichna::CDxfDraw draw;
    Zeichna::DrawHandler handler;
    Zeichna::DrawContextGDI dc;
    OffscreenWindow window{200, 200};
    Zeichna::Viewport view{dc, handler};
    Toolbar toolbar;
    RecordingBar bar{&log};
};

} // namespace tool_test
