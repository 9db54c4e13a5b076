/*
 * Checks how automation requests are answered: first by calling AutoHost directly with JSON, for
 * DDE conversations and table methods, then through a real AutoServer socket with the document's
 * table behind it. For the second part the fixture plays the GUI thread: Call sends a line, runs
 * the functions the server posts and returns the parsed reply. Those tests check that a message or
 * a refused value becomes an error reply, that the old values stay and that the connection goes on
 * serving. Much of the program's state is global, so the tests set the globals they depend on
 * first.
 */
#include "program/automation/AutoHost.h"

#include "platform/fw/CodePage.h"
#include "program/app/AppDocuments.h"
#include "program/app/ColvexDoc.h"
#include "program/app/DocDispatch.h"
#include "program/automation/AutoClient.h"
#include "program/automation/AutoServer.h"
#include "program/automation/DdeServer.h"
#include "program/core/AppHelpers.h"
#include "program/core/ServerCardata.h"
#include "program/model/vehicle/ForwardRun.h"
#include "program/project/ProjectFile.h"
#include "program/project/ProjectFileOp.h"
#include "tests/program/app/AutomationTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include "tests/support/SourcePaths.h"

using automation::AutoHost;
using automation::AutoServer;
using automation::AutoTable;
using automation::Json;

namespace {

// A host over an empty table and a DDE server whose commands land in a list. The lambdas hold this
// and the host refers to table, so what they use is declared before them and the fixture must stay
// where it was built.
struct Fixture {
    AutoTable table;
    std::vector<std::wstring> commands;
    // Read by the lambda below at the moment a command comes in, so a test can switch it between
    // two requests.
    bool frameEnabled = true;
    DdeServer dde{L"Colvex100", [this] { return frameEnabled; },
                  [this](const std::wstring& command) { commands.push_back(command); }};
    AutoHost host{table, [this] { return &dde; }};

    // Builds the request as a client would send it: the form "execute" becomes the method
    // "$dde.execute". The host is called without a socket, so the connection number is whatever
    // the test picks.
    Json Dde(automation::ConnectionId connection, const char* form, Json params)
    {
        return host.Handle(connection,
                           {{"id", 1}, {"method", std::string("$dde.") + form}, {"params", std::move(params)}});
    }
};

} // namespace

// Follows one conversation in order: before an initiate, after a refused one, after an accepted
// one, from another connection and after Closed. The refused and the accepted initiate differ only
// in the topic, "dde" against "DDE", so case counts there, while "colvex100" is taken for
// "Colvex100".
TEST(AutoHost, DdeNeedsAnAcceptedInitiateOnTheSameConnection)
{
    Fixture f;
    EXPECT_TRUE(f.Dde(1, "execute", {"[CARDATAREFRESH:0]"}).contains("error"));
    EXPECT_TRUE(f.Dde(1, "initiate", {"colvex100", "dde"}).contains("error"));
    EXPECT_TRUE(f.Dde(1, "execute", {"[CARDATAREFRESH:0]"}).contains("error"));
    EXPECT_TRUE(f.commands.empty());

    EXPECT_EQ(f.Dde(1, "initiate", {"colvex100", "DDE"})["result"]["application"], "Colvex100");
    EXPECT_EQ(f.Dde(1, "execute", {"[CARDATAREFRESH:0]"})["result"], true);
    EXPECT_TRUE(f.Dde(2, "execute", {"[X]"}).contains("error"));
    // A modal dialog keeps the command from running; it is still acknowledged.
    f.frameEnabled = false;
    EXPECT_EQ(f.Dde(1, "execute", {"[Y]"})["result"], true);
    // A single entry: neither the refused executes nor the acknowledged [Y] reached the command
    // callback.
    EXPECT_EQ(f.commands, (std::vector<std::wstring>{L"[CARDATAREFRESH:0]"}));

    // Closed ends the conversation, so a connection that gets the same number later has to
    // initiate again.
    f.host.Closed(1);
    EXPECT_TRUE(f.Dde(1, "execute", {"[Z]"}).contains("error"));
}

// 519 characters is the longest command accepted; 520 is an error and adds nothing to commands.
// The conversation survives that error and goes on answering until terminate ends it.
TEST(AutoHost, DdeCommandLimitAndRequestText)
{
    Fixture f;
    ASSERT_FALSE(f.Dde(1, "initiate", {"COLVEX100", "DDE"}).contains("error"));
    EXPECT_EQ(f.Dde(1, "execute", {std::string(519, 'a')})["result"], true);
    EXPECT_TRUE(f.Dde(1, "execute", {std::string(520, 'a')}).contains("error"));
    EXPECT_EQ(f.commands.size(), 1u);

    // The card data is shared by the whole process, so it is emptied and set up again before the
    // test's value goes in.
    g_ServerCardata.Clear();
    g_ServerCardata.Init();
    g_ServerCardata.SetValue("BUSY", "0");
    // The stored "0" comes back with a space before it and an x after it, so a client does not get
    // the bare value.
    EXPECT_EQ(f.Dde(1, "request", {"BUSY"})["result"], " 0x");
    EXPECT_TRUE(f.Dde(1, "request", {"BUSY", 13}).contains("error"));
    EXPECT_TRUE(f.Dde(1, "request", {7}).contains("error"));
    EXPECT_EQ(f.Dde(1, "terminate", Json::array())["result"], true);
    EXPECT_TRUE(f.Dde(1, "request", {"BUSY"}).contains("error"));
}

// A method without the "$dde." prefix is looked up in the table and needs no initiate. The row is
// added after the host was built, which works because the host refers to the table and keeps no
// copy of it.
TEST(AutoHost, OtherRequestsGoToTheTable)
{
    Fixture f;
    f.table.Add(automation::AutoRow{
        37, "GetDT", {}, automation::AutoType::Double, [](automation::AutoCall&) { return Json(0.06); }});
    EXPECT_EQ(f.host.Handle(1, {{"id", 2}, {"method", "GetDT"}})["result"], 0.06);
    EXPECT_TRUE(AutoHost::IsDdeForm({{"method", "$dde.request"}}));
    EXPECT_FALSE(AutoHost::IsDdeForm({{"method", "GetDT"}}));
}

namespace {

// A program serving a client, through a real socket: the automation test
// application, the document's table, and the GUI thread's queue run by the test.
class RequestMessages : public AutomationTest {
protected:
    // Members are built in the order they are declared, and the chain depends on it: table needs
    // doc, host needs table, and the server's hooks use mutex, posted and host. Moving a
    // declaration can leave a hook with a member that is not built yet.
    RequestMessages()
        : doc(*app.Documents().OnFileNew()), table(automation::BuildDocumentTable([this] { return &doc; })),
          host(table, []() -> const DdeServer* { return nullptr; }),
          server(AutoServer::Hooks{[this](std::function<void()> fn) {
                                       // Posting can come from the server's own thread while the
                                       // test thread empties the queue in Call, hence the lock.
                                       std::lock_guard lock(mutex);
                                       posted.push_back(std::move(fn));
                                   },
                                   [this](automation::ConnectionId connection, const Json& request) {
                                       return host.Handle(connection, request);
                                   },
                                   {},
                                   {},
                                   {}})
    {
        // The messages' texts come from the English language file.
        app.GetResourceHandler().SetLangDir(fw::FromUtf8(test_support::LangDirUtf8()));
        EXPECT_EQ(app.GetResourceHandler().SetLangFile(L"eng64.dll"), 1);
        EXPECT_TRUE(server.Start(folder / "1.sock"));
        EXPECT_TRUE(client.Connect(folder / "1.sock"));
    }
    // Closes the client and stops the server before the members go, so that no hook runs on a
    // queue or host already destroyed.
    ~RequestMessages() override
    {
        client.Close();
        server.Stop();
    }

    // Sends one request and plays the GUI thread until its reply is there. The blocking read has a
    // thread of its own, because the answer is made only when this thread runs what the server
    // posted; reading here would wait for ever. A failed send or a connection that ends without a
    // line gives a null Json.
    Json Call(const std::string& method, Json params)
    {
        const std::string line = Json{{"id", 1}, {"method", method}, {"params", std::move(params)}}.dump();
        if (!client.SendLine(line)) return Json();
        auto reply = std::async(std::launch::async, [this] { return client.ReadLine(); });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (reply.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready &&
               std::chrono::steady_clock::now() < until) {
            std::deque<std::function<void()>> calls;
            {
                // The queue is swapped out under the lock but run after its release: a running
                // call may post again, and one thread cannot lock a std::mutex twice. Whatever it
                // posts is run in the next round.
                std::lock_guard lock(mutex);
                calls.swap(posted);
            }
            for (auto& fn : calls) fn();
        }
        if (reply.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ADD_FAILURE() << "no reply to " << method;
            // Meant to end the pending read, on which the get below would otherwise go on waiting.
            client.Close();
        }
        const std::optional<std::string> text = reply.get();
        return text ? Json::parse(*text) : Json();
    }

    test_support::TempFolder folder;
    CColvexDoc& doc;
    AutoTable table;
    AutoHost host;
    std::mutex mutex;
    std::deque<std::function<void()>> posted;
    AutoServer server;
    automation::AutoClient client;
};

} // namespace

// The same file fails for two reasons: its content is no project, or unsaved changes raise the
// question to save. Both must come back as kErrFailed with the message's text, leave the modified
// flag alone and show no box.
TEST_F(RequestMessages, AMessageBecomesTheErrorReplyAndNoBoxIsShown)
{
    const std::filesystem::path damaged = folder / "damaged.pro";
    std::ofstream(damaged) << "not a project";
    const struct {
        const char* label;
        int32_t modified;
        uint32_t text;
    } cases[] = {
        {"damaged project", 0, kStrProReadFailed},
        // The question to save is answered as declined: the changes stay.
        {"unsaved changes", 1, kStrSaveChanges},
    };
    // The message level is global too, so it is kept here and put back before the last part, which
    // expects a box.
    const int32_t level = g_nMessageLevel;
    // Only the project's own flag counts here, whatever earlier tests changed.
    g_bDataModified = 0;
    for (int32_t& changed : g_bCarChanged) changed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        g_bModified = c.modified;
        g_nMessageLevel = 0x10;
        const Json reply = Call("OpenDocument", {damaged.string()});
        ASSERT_TRUE(reply.contains("error")) << reply.dump();
        EXPECT_EQ(reply["id"], 1);
        EXPECT_EQ(reply["error"]["code"], automation::kErrFailed);
        // Comparing with the loaded text keeps the test free of its wording. The check for an
        // empty text matters because find succeeds at position 0 for an empty string, which would
        // let the comparison below pass with no message at all.
        const std::string expected = fw::ToUtf8(LoadAppString(c.text));
        ASSERT_FALSE(expected.empty());
        EXPECT_NE(reply["error"]["message"].get<std::string>().find(expected), std::string::npos) << reply.dump();
        EXPECT_EQ(g_bModified, c.modified);
        EXPECT_TRUE(messages.service.shown.empty());
        // The next request is served as usual.
        EXPECT_EQ(Call("GetObjectsCount", Json::array())["result"], 0);
    }

    g_nMessageLevel = level;
    // The same failure caused in the window still shows its box.
    g_bModified = 0;
    // Called directly on this thread with no request around it, so the same failure goes to the
    // message service instead of into a reply.
    TheFileOpeners().ProjectFileOp(nullptr, PROJ_OPEN, damaged.wstring(), 0, kProVersionCurrent);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_NE(messages.service.shown[0].text.find(LoadAppString(kStrProReadFailed)), std::wstring::npos);
}

// A value that a window clamps or refuses is refused by number as well: an
// error reply that names the parameter and its range, and the old value stays.
TEST_F(RequestMessages, ParametersOutOfTheWindowsRangesAreRefusedAndKeepTheirValue)
{
    // The settings go back as they were for the tests that run after.
    struct Kept {
        // The initializers copy the globals when kept is built, and the destructor writes them
        // back even when an ASSERT leaves the test early.
        double mue = g_dDefMue, step = g_dTimeStep, current = g_dCurTimeStep, rest = g_CoeffRest;
        ~Kept()
        {
            g_dDefMue = mue;
            g_dTimeStep = step;
            g_dCurTimeStep = current;
            g_CoeffRest = rest;
        }
    } kept;
    // Start values that the checks below rely on: friction 0.8 and step 0.005 for the old column,
    // and 1000 for the indexed roll stiffness.
    g_nCars = 1;
    g_dDefMue = 0.8;
    g_dTimeStep = g_dCurTimeStep = 0.005;
    g_Cars[0].m_nWheels = 4;
    g_Cars[0].m_dRollStiffness[0] = 1000.0;
    // One refused write. In old, 0.0 means that the earlier value is not checked; range is the
    // text that the error message must contain.
    const struct Case {
        const char* name;
        int param;
        double old, bad;
        const char* range;
    } cases[] = {
        {"COEFF_REST", 151, 0.1, 3.0, "-1 to 1"},
        {"COEFF_REST", 151, 0.1, 1e308, "-1 to 1"},
        {"COEFF_FRICTION", 150, 0.6, -2.0, "0 to 150"},
        {"COEFF_FRICT", 149, 0.8, -2.0, "0.01 to 5"},
        {"COEFF_REST2", 152, 0.1, 1.5, "-1 to 1"},
        {"INTEGRATIONSTEP", 106, 0.005, 1e-300, "1e-05 to 0.01"},
        {"INTEGRATIONSTEP", 106, 0.005, 0.0, "1e-05 to 0.01"},
        {"INTEGRATIONSTEP", 106, 0.005, 1.0, "1e-05 to 0.01"},
        {"PENETRATION_DEPTH", 105, 0.0, -0.5, "0 to 0.075"},
        {"WEIGHT", 302, 0.0, -1000.0, "0.01 to 1000000"},
        {"IMP_RESTITUTION", 626, 0.0, 2.0, "-1 to 1"},
        {"CHASSIS_FRICTION", 630, 0.0, 0.0, "0.01 to 20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.bad));
        // Reading the value first lets the rows without a known old value prove as well that the
        // refusal changed nothing.
        const Json before = Call("GetParameterDouble", {0, c.param});
        if (c.old != 0.0) {
            EXPECT_DOUBLE_EQ(before["result"].get<double>(), c.old);
        }
        const Json reply = Call("SetParameterDouble", {0, c.param, c.bad});
        ASSERT_TRUE(reply.contains("error")) << reply.dump();
        EXPECT_FALSE(reply.contains("result"));
        EXPECT_EQ(reply["error"]["code"], automation::kErrParams);
        const std::string message = reply["error"]["message"];
        EXPECT_NE(message.find(c.name), std::string::npos) << message;
        EXPECT_NE(message.find(c.range), std::string::npos) << message;
        EXPECT_EQ(Call("GetParameterDouble", {0, c.param})["result"], before["result"]);
    }
    // The current step is a separate global from g_dTimeStep, and the three refused steps must not
    // have reached it either.
    EXPECT_EQ(g_dCurTimeStep, 0.005);

    // The ends of a range are taken.
    EXPECT_FALSE(Call("SetParameterDouble", {0, 151, -1.0}).contains("error"));
    EXPECT_EQ(Call("GetParameterDouble", {0, 151})["result"], -1.0);
    EXPECT_FALSE(Call("SetParameterDouble", {0, 106, 1e-5}).contains("error"));
    EXPECT_EQ(g_dTimeStep, 1e-5);

    // The roll-stiffness table by index, and a list of values: one refused value sets none.
    EXPECT_TRUE(Call("SetParameterDouble_2", {0, 611, 0, -5.0}).contains("error"));
    EXPECT_EQ(Call("GetParameterDouble_2", {0, 611, 0})["result"], 1000.0);
    // 0.5 alone would do for parameter 149, whose range is 0.01 to 5, but 7 lies outside -1 to 1
    // for 151. The values are therefore checked before the first is stored: g_dDefMue stays 0.8
    // although its entry comes first.
    const Json list = Call("SetParameterArray2", {2, {0, 0}, {0, 0}, {149, 151}, {0.5, 7.0}, 0, "", 0});
    ASSERT_TRUE(list.contains("error")) << list.dump();
    EXPECT_NE(list["error"]["message"].get<std::string>().find("vVal: COEFF_REST (151)"), std::string::npos);
    EXPECT_EQ(g_dDefMue, 0.8);
    EXPECT_TRUE(messages.service.shown.empty());
}
