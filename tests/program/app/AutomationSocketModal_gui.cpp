// The socket's requests inside a modal loop: the DDE forms run, everything
// else waits until the dialog has gone.
#include "program/windows/app/AutomationSocket.h"

#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "program/automation/AutoClient.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>

using automation::AutoClient;
using automation::Json;
using namespace std::chrono_literals;

TEST(AutomationSocket, InsideADialogOnlyTheDdeFormsRun)
{
    ASSERT_TRUE(ui::StartApp());
    test_support::TempFolder folder;
    CColvexApp app;
    const std::filesystem::path socket = folder / "modal.sock";
    OpenAutomationSocket(app, socket.string());
    ASSERT_EQ(AutomationSocketPath(), socket);

    AutoClient dde, other;
    ASSERT_TRUE(dde.Connect(socket));
    ASSERT_TRUE(other.Connect(socket));
    std::future<std::optional<std::string>> ddeReply, otherReply;
    bool ddeInDialog = false, otherInDialog = true;

    wxDialog dialog(nullptr, wxID_ANY, "modal");
    std::function<void()> check;
    // Runs inside the dialog's loop: both requests arrive while it is open.
    ui::Post([&] {
        ASSERT_TRUE(dde.SendLine(R"({"id":1,"method":"$dde.initiate","params":["colvex100","DDE"]})"));
        ASSERT_TRUE(other.SendLine(R"({"id":2,"method":"$describe"})"));
        ddeReply = std::async(std::launch::async, [&] { return dde.ReadLine(); });
        otherReply = std::async(std::launch::async, [&] { return other.ReadLine(); });
        // The dialog's loop must go on while the replies are awaited.
        check = [&, started = std::chrono::steady_clock::now()] {
            const auto waited = std::chrono::steady_clock::now() - started;
            if (ddeReply.wait_for(0s) == std::future_status::ready && waited > 700ms) {
                ddeInDialog = true;
                otherInDialog = otherReply.wait_for(0s) == std::future_status::ready;
                dialog.EndModal(wxID_OK);
            } else if (waited > 20s) {
                dialog.EndModal(wxID_CANCEL);
            } else {
                std::this_thread::sleep_for(2ms);
                ui::Post(check);
            }
        };
        ui::Post(check);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_TRUE(ddeInDialog);
    EXPECT_FALSE(otherInDialog);

    // Back in the main loop the held request runs.
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (otherReply.valid() && otherReply.wait_for(5ms) != std::future_status::ready &&
           std::chrono::steady_clock::now() < until)
        ui::RunPendingEvents();
    CloseAutomationSocket();
    EXPECT_FALSE(std::filesystem::exists(socket));
    ASSERT_TRUE(ddeReply.valid() && otherReply.valid());
    const std::optional<std::string> ddeLine = ddeReply.get(), otherLine = otherReply.get();
    ASSERT_TRUE(ddeLine && otherLine);
    // Without a main frame the conversation is refused, but the request ran.
    EXPECT_EQ(Json::parse(*ddeLine)["id"], 1) << *ddeLine;
    EXPECT_TRUE(Json::parse(*otherLine)["result"].contains("methods")) << *otherLine;
}
