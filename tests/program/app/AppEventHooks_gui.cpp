/*
 * Runs AppEventHooks against a real wx frame and button. Keys are sent to the frame while the
 * splash is up, and button handlers throw so that the hooks have to turn the exception into a
 * message and a decision. The tests then check that the next click still works or that the main
 * loop ends with a failure code.
 */
#include "program/windows/app/AppEventHooks.h"

#include "kzvlib/ui/SplashWnd.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/ui/Driving.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "tavlin/Throwable.h"

#include <wx/button.h>
#include <wx/frame.h>

#include <cstdlib>
#include <stdexcept>

namespace {

class AppEvents : public ::testing::Test {
protected:
    AppEvents()
    {
        // The order matters: the application is built with its profile in place, and the hooks
        // hold on to the application, so they come after it and go before it.
        fw::SetAppProfile(&profile);
        app = std::make_unique<CColvexApp>();
        hooks = std::make_unique<AppEventHooks>(*app);
        frame = new wxFrame(nullptr, wxID_ANY, "Main");
        button = new wxButton(frame, 1234, "Go");
        frame->Show();
        ui::RunPendingEvents();
    }
    ~AppEvents() override
    {
        KZVLib::CSplashWnd::HideSplashScreen();
        frame->Destroy();
        // Destroy only marks the frame for deletion, and wx deletes it while handling pending
        // events. That has to happen while the hooks and the application still exist. The button
        // goes with its parent.
        ui::RunPendingEvents();
        hooks.reset();
        app.reset();
        fw::SetAppProfile(nullptr);
    }

    void KeyDown(int code)
    {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.SetEventObject(frame);
        // The event is handled before this returns, so a test can check its effect on the next
        // line.
        frame->GetEventHandler()->ProcessEvent(key);
    }

    fw::Profile profile;
    fw::ScopedRecordingMessages messages;
    std::unique_ptr<CColvexApp> app;
    std::unique_ptr<AppEventHooks> hooks;
    wxFrame* frame = nullptr;
    wxButton* button = nullptr;
};

TEST_F(AppEvents, FunctionKeysPassTheSplashOtherKeysEndIt)
{
    int keys = 0;
    frame->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent&) { ++keys; });
    ASSERT_NE(KZVLib::CSplashWnd::ShowSplashScreen(2001, frame), nullptr);

    for (int code : {WXK_F1, WXK_F5, WXK_F12}) KeyDown(code);
    EXPECT_EQ(keys, 3) << "function keys reach the window under the splash";
    EXPECT_NE(KZVLib::CSplashWnd::GetSplashWnd(), nullptr);

    KeyDown('A');
    EXPECT_EQ(keys, 3) << "another key only ends the splash";
    EXPECT_EQ(KZVLib::CSplashWnd::GetSplashWnd(), nullptr);
    ui::RunPendingEvents();
    KeyDown('A');
    EXPECT_EQ(keys, 4);
}

TEST_F(AppEvents, ErrorOfACommandHandlerIsShownAndIgnoreGoesOn)
{
    int clicks = 0;
    button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        // Only the first click throws, so the second one can show that the handler still runs and
        // brings no further box.
        if (++clicks == 1) throw std::runtime_error("broken");
    });
    messages.service.answers = {fw::IDIGNORE};
    ui::drive::Click(button);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    const fw::MessageRecord& box = messages.service.shown[0];
    EXPECT_EQ(box.caption, L"Error!");
    EXPECT_EQ(box.type, fw::MB_ABORTRETRYIGNORE | fw::MB_ICONERROR);
    // rfind from position 0 finds the text only at the very start, which makes this a prefix
    // check.
    EXPECT_EQ(box.text.rfind(L"An unhandled error occurred in your program.\n\ntype\tstd::runtime_error\n", 0), 0u)
        << fw::ToUtf8(box.text);
    char numbers[64];
    // For a command the window number is the control's id, 1234 or 0x04d2, and the message is the
    // wx event type. wx assigns that type at run time, so the expected lines are built and not
    // written out.
    std::snprintf(numbers, sizeof numbers, "HWND\t0x%04x\nmsg\t0x%04x\n", 1234u, static_cast<unsigned>(wxEVT_BUTTON));
    EXPECT_NE(box.text.find(fw::FromUtf8(numbers)), std::wstring::npos) << fw::ToUtf8(box.text);
    EXPECT_FALSE(ui::EndedByException());

    ui::drive::Click(button);
    EXPECT_EQ(clicks, 2) << "the program goes on";
    EXPECT_EQ(messages.service.shown.size(), 1u);
}

TEST_F(AppEvents, InputErrorsAreReportedByThemselves)
{
    button->Bind(wxEVT_BUTTON, [](wxCommandEvent&) { Tavlin::ParseException::_Raise(L"Not a number.", 0, -1); });
    ui::drive::Click(button);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"Not a number.");
    EXPECT_FALSE(ui::EndedByException());
}

TEST_F(AppEvents, AbortEndsTheMainLoopWithAFailure)
{
    button->Bind(wxEVT_BUTTON, [](wxCommandEvent&) { throw std::logic_error("broken"); });
    messages.service.answers = {fw::IDABORT};
    // The click is queued first and runs once the loop has started. Its Abort is what makes
    // RunMainLoop return, so without it the test would wait.
    ui::Post([this] { ui::drive::Click(button); });
    EXPECT_EQ(ui::RunMainLoop(), EXIT_FAILURE);
    EXPECT_EQ(messages.service.shown.size(), 1u);
}

} // namespace
