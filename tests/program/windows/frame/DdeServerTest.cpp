/*
 * Drives a DDE server by direct calls, with no client or window, through the opening of a
 * conversation, execute strings and data requests. The fixture hands it two callbacks: one tells
 * whether commands may run, the other records those that do. Requests read their values from the
 * global g_ServerCardata, which is set up anew before each test and emptied after it.
 */
#include "program/core/ServerCardata.h"
#include "program/automation/DdeServer.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

struct DdeServerTest : ::testing::Test {
    void SetUp() override
    {
        g_ServerCardata.Clear();
        g_ServerCardata.Init();
    }
    void TearDown() override { g_ServerCardata.Clear(); }

    // Both stand before server because its callbacks reach them through this: members are built in
    // the order of declaration and destroyed in reverse.
    bool enabled = true;
    std::vector<std::wstring> ran;
    DdeServer server{L"colvex100", [this] { return enabled; }, [this](const std::wstring& c) { ran.push_back(c); }};
};

std::string ReplyText(const DdeRequestReply& reply)
{
    // Flag word and format, little-endian, then the text and its NUL.
    EXPECT_TRUE(reply.isData);
    // Five bytes are the least a reply can have: four of header and the NUL of an empty text. The
    // function returns a value, so a fatal ASSERT cannot be used and the next line guards the
    // indexing itself.
    EXPECT_GE(reply.block.size(), 5u);
    if (reply.block.size() < 5) return {};
    EXPECT_EQ(reply.block[0], 0x00);
    EXPECT_EQ(reply.block[1], 0x30);
    EXPECT_EQ(reply.block[2], 1);
    EXPECT_EQ(reply.block[3], 0);
    EXPECT_EQ(reply.block.back(), 0);
    return std::string(reply.block.begin() + 4, reply.block.end() - 1);
}

TEST_F(DdeServerTest, InitiateOnlyForTheDdeTopicAndTheProgramsName)
{
    // The program's name matches in either case, the topic only as "DDE". The answer carries the
    // server's own spelling and the topic "System", although a request for "System" is itself
    // refused.
    const auto ack = server.OnDDEInitiate(L"COLVEX100", L"DDE");
    ASSERT_TRUE(ack.has_value());
    EXPECT_EQ(ack->application, L"colvex100");
    EXPECT_EQ(ack->topic, L"System");
    const struct {
        const wchar_t* application;
        const wchar_t* topic;
    } refused[] = {{L"colvex100", L"dde"}, {L"colvex100", L"System"}, {L"other", L"DDE"},
                   {L"", L"DDE"},          {L"colvex100", L""},       {L"colvex10", L"DDE"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.application, c.application + wcslen(c.application)));
        EXPECT_FALSE(server.OnDDEInitiate(c.application, c.topic).has_value());
    }
}

TEST_F(DdeServerTest, ExecuteBelowFiveHundredTwentyUnitsRunsTheCommand)
{
    const std::wstring fits(519, L'a');
    EXPECT_EQ(server.OnDDEExecute(fits), kDdeAckPositive);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0], fits);

    EXPECT_FALSE(server.OnDDEExecute(std::wstring(520, L'a')).has_value());
    // A character outside the basic plane takes two units of the limit.
    EXPECT_FALSE(server.OnDDEExecute(std::wstring(518, L'a') + L"\U0001F600").has_value());
    EXPECT_EQ(ran.size(), 1u);
    // The limit counts UTF-16 units: 518 + 2 = 520 is refused above, 517 + 2 = 519 passes here.
    // Where wchar_t has four bytes, size() would give 519 for the refused string and let it
    // through.
    EXPECT_EQ(server.OnDDEExecute(std::wstring(517, L'a') + L"\U0001F600"), kDdeAckPositive);
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(DdeServerTest, ExecuteWhileAModalDialogHoldsTheFrameIsAcknowledgedButNotRun)
{
    enabled = false;
    // The client gets the same positive answer as for a command that ran.
    EXPECT_EQ(server.OnDDEExecute(L"[RESET]"), kDdeAckPositive);
    EXPECT_TRUE(ran.empty());
}

TEST_F(DdeServerTest, RequestsAnswerTheAutomationValueBetweenABlankAndX)
{
    // BUSY reads 1 while the callback calculates and 0 once the result is published under
    // SOLUTION.
    const int result = PublishCalculatedSolution([] {
        EXPECT_EQ(g_ServerCardata.GetValue("BUSY"), "1");
        return 12.5;
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ReplyText(server.OnDDERequest(CF_TEXT, L"SOLUTION")), " 12.500000x");
    EXPECT_EQ(ReplyText(server.OnDDERequest(CF_TEXT, L"BUSY")), " 0x");
    // An unknown name still gets a data reply, with nothing between the blank and the x. Only the
    // clipboard format leads to the refusal below.
    EXPECT_EQ(ReplyText(server.OnDDERequest(CF_TEXT, L"NOSUCHNAME")), " x");

    const DdeRequestReply refused = server.OnDDERequest(2, L"SOLUTION");
    EXPECT_FALSE(refused.isData);
    EXPECT_TRUE(refused.block.empty());
    EXPECT_EQ(refused.ackStatus, kDdeAckNegative);
}

TEST_F(DdeServerTest, RequestedNamesAndValuesAreInTheEightBitCodePage)
{
    g_ServerCardata.Add("GR\xD6SSE");
    g_ServerCardata.SetValue("GR\xD6SSE", "\xFC");
    // The wide name has to become the single byte D6 to find the entry, and the value goes out as
    // the single byte FC. In UTF-8 each would take two bytes.
    EXPECT_EQ(ReplyText(server.OnDDERequest(CF_TEXT, L"GR\u00D6SSE")), " \xFCx");
}

} // namespace
