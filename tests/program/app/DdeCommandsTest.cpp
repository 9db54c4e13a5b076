/*
 * Feeds command texts to app.OnDDECommand and checks what comes out: the return value, the entries
 * of g_ServerCardata, the vehicles in g_Cars and the calls the host has logged. The fixture
 * supplies the application, host, optimizer and profile that the commands act on. Several tests
 * first give a flag or an entry the opposite of the expected value, so that the result can only
 * come from the command. Flags that are plain globals outlive a test, so some tests write them
 * once more at the end.
 */
#include "AutomationTestSupport.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/EventPump.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cstring>

namespace {

using DdeCommands = AutomationTest;

TEST_F(DdeCommands, CarDataSetsByKeywordWhateverTheCase)
{
    // The fields are vehicle index, then value; the lower case keyword must reach the same entry
    // as the upper case one.
    EXPECT_TRUE(app.OnDDECommand(L"[cardata|wheelbase:0,2.7]"));
    EXPECT_DOUBLE_EQ(g_Cars[0].m_AxleData.axleDist[0], 2.7);
    EXPECT_EQ(g_ServerCardata.GetValue("BUSY"), "0");
    // Blanks lead a field away; behind the keyword they make it unknown.
    EXPECT_TRUE(app.OnDDECommand(L"[CARDATA| FYMAX_L1: 3, 85.5]"));
    EXPECT_DOUBLE_EQ(g_Cars[3].m_WheelData[0].fyMax, 0.855);
    // Had this been applied, fyMax would have become 0.1, since the value is a percentage (85.5
    // gave 0.855). The unchanged 0.855 shows that the field was ignored, although the command
    // still returns true.
    EXPECT_TRUE(app.OnDDECommand(L"[CARDATA|FYMAX_L1 :3,10]"));
    EXPECT_DOUBLE_EQ(g_Cars[3].m_WheelData[0].fyMax, 0.855);
}

TEST_F(DdeCommands, VehicleIndicesOutsideTheTableAreIgnoredButAnswerBusy)
{
    // Seeded with 1.0 so that a stray write of 2.7 through a bad index, or a clearing of the slot,
    // shows up after the loop.
    g_Cars[kExchangeSlot].m_AxleData.axleDist[0] = 1.0;
    const wchar_t* texts[] = {L"[CARDATA|WHEELBASE:32,2.7]", L"[CARDATA|WHEELBASE:-1,2.7]", L"[CARDATAREFRESH:99]",
                              L"[SETNEWPARAMS:32]",          L"[CARDATA|WHEELBASE:0]",      L"[CARDATA|WHEELBASE]"};
    for (const wchar_t* text : texts) {
        SCOPED_TRACE(fw::ToUtf8(text));
        // Set to 1 before each text, so the 0 read afterwards must have been written by that very
        // command and not by the one before.
        g_ServerCardata.SetValue("BUSY", "1");
        EXPECT_TRUE(app.OnDDECommand(text));
        EXPECT_EQ(g_ServerCardata.GetValue("BUSY"), "0");
    }
    EXPECT_DOUBLE_EQ(g_Cars[kExchangeSlot].m_AxleData.axleDist[0], 1.0);
    EXPECT_DOUBLE_EQ(g_Cars[0].m_AxleData.axleDist[0], 0.0);
    EXPECT_TRUE(optimizer.newStarts.empty());
    // Nothing published but BUSY.
    EXPECT_EQ(g_ServerCardata.GetValue("WHEELBASE"), "");
    EXPECT_EQ(g_ServerCardata.GetValue("NROFCARS"), "");

    // 31 is the last index accepted, against 32 in the list above, and the optimizer gets it
    // unchanged.
    EXPECT_TRUE(app.OnDDECommand(L"[SETNEWPARAMS:31]"));
    EXPECT_EQ(optimizer.newStarts, std::vector<int>{31});
    // Counterpart to the refused index 99: a valid refresh fills the table, and the zero wheelbase
    // of the untouched vehicle 1 appears as text with six decimals.
    EXPECT_TRUE(app.OnDDECommand(L"[CARDATAREFRESH:1]"));
    EXPECT_EQ(g_ServerCardata.GetValue("WHEELBASE"), "0.000000");
    EXPECT_EQ(g_ServerCardata.Size(), 187u);
}

TEST_F(DdeCommands, GoToPosReadsTheStoredStateAtTheTime)
{
    g_nCars = 1;
    CCar& car = g_Cars[0];
    car.InitDataSets();
    car.GetDynParams().SetPos(0, 0, 0);
    car.WriteDataSetFw(false);
    // The second data set is stored at 3 s with x = 30. The command's "1,5" is one number with a
    // decimal comma, 1.5 s, so the position is interpolated halfway: 30 * 1.5 / 3 = 15.
    car.m_dLocalTime = 3.0;
    car.GetDynParams().SetPos(30, 0, 0);
    car.WriteDataSetFw(false);
    EXPECT_TRUE(app.OnDDECommand(L"[GOTOPOS:1,5]"));
    EXPECT_NEAR(car.GetCOGPos().x, 15.0, 1e-9);
    EXPECT_EQ(g_ServerCardata.GetValue("BUSY"), "0");
}

TEST_F(DdeCommands, CommandsGoToTheirWindowsInTableOrder)
{
    struct Case {
        const wchar_t* text;
        bool result;
        std::vector<std::wstring> log;
    };
    // Each row gives the text, the expected return value and the complete host log. With two
    // commands in one text the order of the program's table decides, not that of the text: the
    // animation frame is drawn before the run is posted. The copy command returns false although
    // it was sent.
    const std::vector<Case> cases = {
        {L"[SIMFORWARD]", true, {L"frame post 32790"}},
        {L"[simforward_1]", true, {L"frame post 32789"}},
        {L"[STARTPOS]", true, {L"view post 32802"}},
        {L"[NEWSIM]", true, {L"view post 32803"}},
        {L"[STARTPOSNEWSIM]", true, {L"frame post 32788"}},
        {L"[CALCULATESOLUTION]", true, {L"message 1036"}},
        {L"[ZOOMALL]", true, {L"frame send 6901"}},
        {L"[SIMFORWARD][SAVE2DANIMFRAME]", true, {L"frame", L"frame post 32790"}},
        {L"[COPY2DWND]", false, {L"frame send 480"}},
        {L"[SETUPV42]", true, {}},
        {L"[LOADCARS]", true, {}}, // no main frame
        {L"HELLO", false, {}},
        {L"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fw::ToUtf8(c.text));
        host.log.clear();
        EXPECT_EQ(app.OnDDECommand(c.text), c.result);
        EXPECT_EQ(host.log, c.log);
    }
}

TEST_F(DdeCommands, OptimiserAnswersInTheTable)
{
    EXPECT_TRUE(app.OnDDECommand(L"[EVALUATESOLUTION]"));
    EXPECT_EQ(g_ServerCardata.GetValue("SOLUTION"), "1.250000");
    EXPECT_EQ(g_ServerCardata.GetValue("BUSY"), "0");
    // The word is recognised without brackets, in lower case and in the middle of other
    // characters.
    EXPECT_TRUE(app.OnDDECommand(L"xsetbusyx"));
    EXPECT_EQ(g_ServerCardata.GetValue("BUSY"), "1");
    g_bUndoOn = 1;
    EXPECT_TRUE(app.OnDDECommand(L"[RESETUNDO]"));
    EXPECT_EQ(g_bUndoOn, 0);
    // The flag is global, so it is not left at the 0 written by the command.
    g_bUndoOn = 1;
}

TEST_F(DdeCommands, ProjectPathsKeepTheirCase)
{
    test_support::TempFolder dir;
    const auto file = dir.Path() / "Unfall Mixed.pro";
    test_support::WriteFile(file, "x");
    const std::wstring path = fw::FromUtf8(file.string());

    // This form takes the path in a second pair of brackets and returns false even though the
    // project is opened; the form without the 1 takes the rest of the text and returns true. The
    // command word may be in any case, but the path must arrive unchanged.
    EXPECT_FALSE(app.OnDDECommand(L"[OPENPRO1][" + path + L"]"));
    EXPECT_EQ(host.log, std::vector<std::wstring>{L"open " + path});
    EXPECT_EQ(g_strProjectFileName, path);
    EXPECT_STREQ(g_szDdeProjectPath, file.string().c_str());

    host.log.clear();
    EXPECT_TRUE(app.OnDDECommand(L"[OpenPro] " + path));
    EXPECT_EQ(host.log, std::vector<std::wstring>{L"open " + path});

    // A missing file opens nothing; [OPENPRO] still keeps its path.
    host.log.clear();
    EXPECT_TRUE(app.OnDDECommand(L"[OPENPRO] /no/such/File.pro"));
    EXPECT_FALSE(app.OnDDECommand(L"[OPENPRO1][/no/such/Other.pro]"));
    EXPECT_TRUE(host.log.empty());
    EXPECT_STREQ(g_szDdeProjectPath, "/no/such/File.pro");

    EXPECT_FALSE(app.OnDDECommand(L"[SAVEPRO1][/tmp/Saved As.pro]"));
    EXPECT_EQ(g_strDocPath, L"/tmp/Saved As.pro");
    EXPECT_FALSE(app.OnDDECommand(L"[SAVECLIPBOARDEMF][/tmp/Pic.svg]"));
    // A path missing its bracket does nothing.
    EXPECT_FALSE(app.OnDDECommand(L"[SAVEPRO1][/tmp/x.pro"));
    // Two entries for three commands: the path without its closing bracket added none.
    EXPECT_EQ(host.log, (std::vector<std::wstring>{L"save /tmp/Saved As.pro", L"svg /tmp/Pic.svg"}));
}

TEST_F(DdeCommands, BackgroundPictureCommandsNeedAPicture)
{
    EXPECT_TRUE(app.OnDDECommand(L"BMPLADEN X /tmp/Bild.bmp"));
    EXPECT_TRUE(host.log.empty());
    host.picture = true;
    // Cleared first, so the 1 checked below comes from the commands that follow.
    g_bBitmapsChanged = 0;
    EXPECT_TRUE(app.OnDDECommand(L"bmpladen x /tmp/Bild.bmp"));
    EXPECT_TRUE(app.OnDDECommand(L"BMPZOOMFAKTOR 50"));
    EXPECT_EQ(host.log, (std::vector<std::wstring>{L"reload /tmp/Bild.bmp", L"invalidate view",
                                                   L"scale " + std::to_wstring(0.0), L"invalidate view"}));
    EXPECT_EQ(g_bBitmapsChanged, 1);
    g_bBitmapsChanged = 0;
}

TEST_F(DdeCommands, TextsAreCutAt255Characters)
{
    // The command word beyond the limit is not seen.
    EXPECT_FALSE(app.OnDDECommand(std::wstring(250, L' ') + L"[SIMFORWARD]"));
    // The command has 12 characters: 243 + 12 = 255 just fits, while 250 blanks leave room for
    // only its first 5.
    EXPECT_TRUE(app.OnDDECommand(std::wstring(243, L' ') + L"[SIMFORWARD]"));
}

TEST_F(DdeCommands, PumpingCommandsDoNotDispatchNestedEvents)
{
    // A delay above zero makes the command pause and pump events, which is what this test needs.
    profile.WriteInt(L"PARAMETERS", L"DDETIMEDELAY", 20);
    fw::ScopedEventPump pump;
    host.mainFrame = true;
    host.planView = true;
    int nested = 0;
    pump.pump.onDispatch = [&](const fw::PendingEvent&) {
        // A command that arrives while the pause pumps may not pump again.
        app.OnDDECommand(L"[LOADCARS]");
        nested += fw::DispatchPendingEvents();
    };
    pump.pump.queue.push_back({fw::PendingEvent::Other, 0});
    pump.pump.queue.push_back({fw::PendingEvent::Other, 0});
    EXPECT_TRUE(app.OnDDECommand(L"[LOADCARS]"));
    EXPECT_EQ(nested, 0);
    // Every event the outer pause dispatched ran its command once.
    EXPECT_GE(pump.pump.dispatched, 1);
    // One entry for the outer command plus one for each dispatched event, whose handler issues the
    // command again. With both queued events dispatched that makes 3.
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), L"load cars"), 1 + pump.pump.dispatched);
}

} // namespace
