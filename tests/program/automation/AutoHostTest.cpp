#include "program/automation/AutoHost.h"

#include "program/core/ServerCardata.h"
#include "program/automation/DdeServer.h"

#include <gtest/gtest.h>

using automation::AutoHost;
using automation::AutoTable;
using automation::Json;

namespace {

struct Fixture {
    AutoTable table;
    std::vector<std::wstring> commands;
    bool frameEnabled = true;
    DdeServer dde{L"Colvex100", [this] { return frameEnabled; },
                  [this](const std::wstring& command) { commands.push_back(command); }};
    AutoHost host{table, [this] { return &dde; }};

    Json Dde(automation::ConnectionId connection, const char* form, Json params)
    {
        return host.Handle(connection, {{"id", 1}, {"method", std::string("$dde.") + form}, {"params", std::move(params)}});
    }
};

} // namespace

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
    EXPECT_EQ(f.commands, (std::vector<std::wstring>{L"[CARDATAREFRESH:0]"}));

    f.host.Closed(1);
    EXPECT_TRUE(f.Dde(1, "execute", {"[Z]"}).contains("error"));
}

TEST(AutoHost, DdeCommandLimitAndRequestText)
{
    Fixture f;
    ASSERT_FALSE(f.Dde(1, "initiate", {"COLVEX100", "DDE"}).contains("error"));
    EXPECT_EQ(f.Dde(1, "execute", {std::string(519, 'a')})["result"], true);
    EXPECT_TRUE(f.Dde(1, "execute", {std::string(520, 'a')}).contains("error"));
    EXPECT_EQ(f.commands.size(), 1u);

    g_ServerCardata.Clear();
    g_ServerCardata.Init();
    g_ServerCardata.SetValue("BUSY", "0");
    EXPECT_EQ(f.Dde(1, "request", {"BUSY"})["result"], " 0x");
    EXPECT_TRUE(f.Dde(1, "request", {"BUSY", 13}).contains("error"));
    EXPECT_TRUE(f.Dde(1, "request", {7}).contains("error"));
    EXPECT_EQ(f.Dde(1, "terminate", Json::array())["result"], true);
    EXPECT_TRUE(f.Dde(1, "request", {"BUSY"}).contains("error"));
}

TEST(AutoHost, OtherRequestsGoToTheTable)
{
    Fixture f;
    f.table.Add(automation::AutoRow{37, "GetDT", {}, automation::AutoType::Double,
                                    [](automation::AutoCall&) { return Json(0.06); }});
    EXPECT_EQ(f.host.Handle(1, {{"id", 2}, {"method", "GetDT"}})["result"], 0.06);
    EXPECT_TRUE(AutoHost::IsDdeForm({{"method", "$dde.request"}}));
    EXPECT_FALSE(AutoHost::IsDdeForm({{"method", "GetDT"}}));
}
