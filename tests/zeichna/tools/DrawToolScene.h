/*
 * Wires a drawing, a controller, a viewport and an input bar together so that a test can run
 * drawing tools on an offscreen window. Pointer and key input goes straight to the current tool,
 * typed values go through the bar, and results are read from the drawing, the window's pixels or
 * the call log. Values that tools share through statics and global settings are set again by the
 * constructor, so a test does not depend on the one before it.
 */
#pragma once
// The drawing tools' fixture: world (-50,-50)–(50,50) on a 200 × 200 window,
// so (x, y) is pixel (100 + 2x, 100 - 2y); a controller with the recording
// input bar; two decimals for lengths, one for angles; the tools' shared
// values at their start values.
#include "tests/zeichna/tools/ToolTestSupport.h"

#include "platform/fw/KeyState.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/render/DrawContextGDI.h"
#include "zeichna/tools/DrawCircleAction.h"
#include "zeichna/tools/DrawLineAction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tool_test {

// Reports itself visible, so code that asks for the bar finds it open and showing it has nothing
// to do.
struct ShownBar : Zeichna::DrawInputBar {
    bool IsBarVisible() const override { return true; }
    void ShowBar() override {}
};

struct DrawScene {
    static constexpr uint32_t kLeft = Zeichna::DrawAction::ModLeftButton;
    static constexpr uint32_t kShift = Zeichna::DrawAction::ModLeftShift;

    explicit DrawScene(bool withBar = true)
    {
        dc.SetMapping(Zeichna::fRect(-50, 50, 50, -50), RECT{0, 0, 200, 200}, 1);
        view.SetHWnd(&window);
        handler.SetActiveViewport(&view);
        handler.SetDxfPointer(&draw);
        if (withBar) handler.SetInputBar(&toolbar, &bar);
        Zeichna::g_LibSettings.SetLinearPrecision(2);
        Zeichna::g_LibSettings.SetAngularPrecision(1);
        Zeichna::DrawAction::s_lastPoint = Tensa::Vector3f(0, 0, 0);
        Zeichna::DrawLineAction::s_connect = false;
        Zeichna::DrawCircleAction::s_lastRadius = 1.0f;
    }
    ~DrawScene()
    {
        // The tool ends first, while the bar and the drawing are still attached. The bar is
        // declared after the controller and so destroyed before it; detaching it here keeps the
        // controller from holding a dead pointer.
        handler.SetAction(nullptr, 0);
        handler.SetInputBar(nullptr, nullptr);
        handler.SetDxfPointer(nullptr);
    }

    // Fractions of a pixel are cut off: (10, 5) gives (120, 90), and x = 0.3 gives 100.6, hence
    // 100. At keeps the exact world value.
    static POINT Px(float x, float y) { return POINT{int32_t(100 + 2 * x), int32_t(100 - 2 * y)}; }
    static Tensa::Vector3f At(float x, float y) { return Tensa::Vector3f(x, y, 0); }

    // Null when no tool runs. The input helpers below use the result unchecked, so they need a
    // running tool.
    Zeichna::DrawAction* Tool() const { return handler.GetAction(); }
    // A wrong or absent tool is reported as a failure but does not stop the test; the result is
    // then null.
    template <class T>
    T* Start(int32_t code)
    {
        handler.SetCurrDrawAction(code);
        auto* tool = dynamic_cast<T*>(handler.GetAction());
        EXPECT_NE(tool, nullptr) << "command " << code;
        return tool;
    }
    // Pointer and keys reach whichever tool is on top now.
    void Click(float x, float y, uint32_t modifiers = kLeft) { Tool()->MousePressed(Px(x, y), At(x, y), modifiers); }
    void Move(float x, float y, uint32_t modifiers = 0) { Tool()->MouseMoved(Px(x, y), At(x, y), modifiers); }
    void RightClick(float x, float y)
    {
        // The tool is looked up again for the release, so the press must leave one running.
        Tool()->MousePressed(Px(x, y), At(x, y), Zeichna::DrawAction::ModRightButton);
        Tool()->MouseReleased(Px(x, y), At(x, y), Zeichna::DrawAction::ModRightButton);
    }
    bool Key(unsigned key) { return Tool()->KeyPressed(key, 0); }
    bool Option(unsigned id) { return Tool()->HandleOption(id, false); }
    // Typed into the bar and confirmed with Enter.
    void Type(const std::wstring& text)
    {
        bar.TypeOver(text);
        bar.OnExecute();
    }
    // Enter in the bar on the field's proposal.
    void Confirm() { bar.OnExecute(); }

    Zeichna::CDxfLine* AddLine(float x0, float y0, float x1, float y1, bool selected = false)
    {
        // This reference ends with the function; the returned pointer stays valid because the
        // drawing holds the line.
        const util::ref_ptr<Zeichna::CDxfLine> line(
            new Zeichna::CDxfLine(At(x0, y0), At(x1, y1), Tensa::Vector3f(0, 0, 1), 0.0f));
        draw.AddEntityImpl(line.get(), selected);
        return line.get();
    }
    size_t Count() const { return size_t(draw.GetNumEntities()); }
    Zeichna::Entity* Last() const { return draw.GetLastEntity(); }
    // Null for an empty drawing as well as for a last entity of another type.
    template <class T>
    T* LastAs() const
    {
        return Count() ? dynamic_cast<T*>(Last()) : nullptr;
    }
    std::vector<uint32_t> Pixels() const { return window.Pixels(); }
    bool Logged(const std::string& what) const { return std::find(log.begin(), log.end(), what) != log.end(); }
    // The last show or hide the bar saw of an option button.
    bool Shown(int id) const
    {
        const std::string show = "bar.ShowOption " + std::to_string(id), hide = "bar.HideOption " + std::to_string(id),
                          add = "bar.AddOption " + std::to_string(id),
                          remove = "bar.RemoveOption " + std::to_string(id);
        // Read from the newest entry back, so the first match is the button's present state. An
        // add entry carries more text after the id and is therefore compared by its beginning.
        for (auto it = log.rbegin(); it != log.rend(); ++it) {
            if (*it == show || it->rfind(add, 0) == 0) return true;
            if (*it == hide || *it == remove) return false;
        }
        // A button the log never mentions counts as not shown.
        return false;
    }

    fw::ScopedKeyState keys;
    // Declared before the bar, which keeps a pointer to it.
    Log log;
    Zeichna::CDxfDraw draw;
    Zeichna::DrawHandler handler;
    Zeichna::DrawContextGDI dc;
    OffscreenWindow window{200, 200};
    Zeichna::Viewport view{dc, handler};
    ShownBar toolbar;
    RecordingBar bar{&log};
};

// Compares x and y; z is left out.
inline void ExpectPoint(const Tensa::Vector3f& p, float x, float y, float tolerance = 1e-5f)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
}

} // namespace tool_test
