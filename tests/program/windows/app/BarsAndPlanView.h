#pragma once
// What a user does with the running program's bars and its plan view: a
// button pressed, a click, a letter typed.
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Notify.h"
#include "platform/ui/UiApp.h"
#include "program/app/FrameGlobals.h"
#include "program/windows/frame/ui/MainFrame.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/ui/ColvexViewWnd.h"

#include <gtest/gtest.h>

#include <wx/aui/auibar.h>
#include <wx/event.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cstdint>
#include <functional>
#include <vector>

// The first tool of the frame's bars that passes the test, pressed as the
// toolkit reports a click on it; false when no bar holds one.
inline bool PressBarTool(const std::function<bool(const wxAuiToolBarItem&)>& test)
{
    for (wxWindow* child : g_pMainFrame->GetChildren()) {
        auto* bar = dynamic_cast<wxAuiToolBar*>(child);
        if (!bar) continue;
        for (size_t i = 0; i < bar->GetToolCount(); ++i) {
            const wxAuiToolBarItem* tool = bar->FindToolByIndex(static_cast<int>(i));
            if (!test(*tool)) continue;
            wxCommandEvent click(wxEVT_TOOL, tool->GetId());
            click.SetEventObject(bar);
            bar->ProcessWindowEvent(click);
            ui::RunPendingEvents();
            return true;
        }
    }
    return false;
}

// The button that shows the text.
inline bool PressButton(const wxString& text)
{
    return PressBarTool([&](const wxAuiToolBarItem& tool) { return tool.GetLabel() == text; });
}

// The button of the command.
inline bool PressCommandButton(int id)
{
    return PressBarTool([&](const wxAuiToolBarItem& tool) { return ui::FromWindowId(tool.GetId()) == id; });
}

// A letter key as the toolkit reports it: the key, then the character it typed.
inline void TypeKey(wxWindow* window, wxChar c)
{
    for (const wxEventType type : {wxEVT_KEY_DOWN, wxEVT_CHAR, wxEVT_KEY_UP}) {
        wxKeyEvent key(type);
        key.m_uniChar = type == wxEVT_CHAR ? c : static_cast<wxChar>(wxToupper(c));
        key.m_keyCode = static_cast<int>(key.m_uniChar);
        key.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(key);
    }
    ui::RunPendingEvents();
}

// The mouse moved to a point of the window and a button clicked there.
inline void ClickAt(wxWindow* window, const wxPoint& at, int button = ui::drive::LeftButton)
{
    ui::drive::MouseMove(window, at);
    ui::drive::MousePress(window, at, button);
    ui::drive::MouseRelease(window, at, button);
    ui::RunPendingEvents();
}

// The plan view's pixels once the toolkit has painted, after a resize under way has ended.
inline std::vector<uint32_t> Shown(CColvexViewWnd& wnd)
{
    for (int i = 0; i < 500 && ThePlanView() && ThePlanView()->m_bInSizeMove; ++i) {
        ui::RunPendingEvents();
        wxMilliSleep(10);
    }
    ui::RunPendingEvents();
    wnd.Update();
    std::vector<uint32_t> all;
    const gdi::Bitmap* pixels = wnd.Buffer().GetPixels();
    if (!pixels) return all;
    for (int32_t y = 0; y < pixels->Height(); ++y)
        all.insert(all.end(), pixels->Row(y), pixels->Row(y) + pixels->Width());
    return all;
}

// A text typed over an edit of the window, which the user then leaves.
inline void TypeInto(wxWindow* parent, int id, const char* text)
{
    auto* edit = ui::FindControlAs<wxTextCtrl>(parent, id);
    ASSERT_NE(edit, nullptr) << id;
    ui::drive::TypeOver(edit, text);
    ui::drive::Leave(edit);
}
