/*
 * Checks the application object: unit conversion and unit texts, string and language loading,
 * profile values, start and exit, and the updater. Settings pass through an in-memory profile that
 * the fixture installs globally, so tests prepare keys first, run the application, then read the
 * keys back. Message boxes are recorded instead of shown, and so are process starts in the tests
 * that install a recorder; the last test launches a real script. Several tests put the application
 * in an inner scope because its destruction is part of what they check.
 */
#include "kzvlib/KZVWinApp.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Process.h"
#include "platform/fw/Profile.h"
#include "platform/ui/CommandRouter.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

using KZVLib::CKZVWinApp;

namespace {

// Every test gets a profile of its own in memory and a recording message box.
class AppTest : public ::testing::Test {
protected:
    // The profile member is built before this body runs and destroyed after the destructor body,
    // so the global pointer never refers to a dead profile. Applications made in a test body or a
    // derived fixture are gone before the pointer is cleared.
    AppTest() { fw::SetAppProfile(&profile); }
    ~AppTest() override { fw::SetAppProfile(nullptr); }

    fw::Profile profile;
    fw::ScopedRecordingMessages messages;
};

TEST_F(AppTest, ConversionFactorsFollowTheUnitSystem)
{
    CKZVWinApp app;
    struct Case {
        int16_t unitWay;
        double cm2In, mm2In, nm2Ftlb, j2Ftlb, mpss2G;
    } cases[] = {
        {0, 1, 1, 1, 1, 1},
        {1, 0.39370078740157477, 0.03937007874015748, 0.7373170989084934, 0.7373170989084934, 0.1019367991845056},
        // Acceleration converts for every system but metric, the others only for 1.
        {2, 1, 1, 1, 1, 0.1019367991845056},
        {-1, 1, 1, 1, 1, 0.1019367991845056},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unitWay);
        app.m_nUnitWay = c.unitWay;
        // Compared exactly, without tolerance: a factor that differs in its last bit fails.
        EXPECT_EQ(app.Getcm2In(), c.cm2In);
        EXPECT_EQ(app.Getmm2In(), c.mm2In);
        EXPECT_EQ(app.GetNm2Ftlb(), c.nm2Ftlb);
        EXPECT_EQ(app.GetJ2Ftlb(), c.j2Ftlb);
        EXPECT_EQ(app.GetMpss2G(), c.mpss2G);
    }
    // 1 in = 2.54 cm, 1 g = 9.81 m/s^2: the tabulated factors are these to the last digit.
    EXPECT_EQ(0.39370078740157477, 1 / 2.54);
    EXPECT_EQ(0.1019367991845056, 1 / 9.81);

    // Unit 1 stays in radians; the others tried here give degrees, 180 / pi = 57.29577951308232.
    for (int32_t unit : {1, 2, 0}) {
        app.m_nAngVelUnit = unit;
        EXPECT_EQ(app.GetRadps2Gradps(), unit == 1 ? 1.0 : 57.29577951308232);
    }
    app.m_nUnitWay = 0;
    EXPECT_EQ(app.GetDistUnitText(), L"m");
    app.m_nUnitWay = 1;
    EXPECT_EQ(app.GetDistUnitText(), L"ft");
    app.m_nUnitWay = 2;
    EXPECT_EQ(app.GetDistUnitText(), L"");
}

using Op = std::function<void(const CKZVWinApp&, std::wstring&)>;

// Plain replacement writes over what follows: in "Name" the "ft" covers "me", giving "Naft", and
// in "[m] x" the longer bracket covers the blank. Padded forms keep the right edge instead: "a
// J" and "a ft-lb" are both 7 characters, the four extra ones taken from the blanks before the
// unit. With one blank available, "a J" loses it and still grows, to "aft-lb".
TEST_F(AppTest, UnitTexts)
{
    CKZVWinApp app;
    // The two unit settings are separate inputs: unitWay drives length, mass, energy and
    // acceleration texts, angVel the angular velocity texts.
    struct Case {
        const char* name;
        int16_t unitWay;
        int32_t angVel;
        Op op;
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {"m to ft", 1, 1, [](auto& a, auto& t) { a.ReplaceWUnitString(t, 0); }, L"m", L"ft"},
        {"inside words, overwriting", 1, 1, [](auto& a, auto& t) { a.ReplaceWUnitString(t, 0); }, L"Name", L"Naft"},
        {"kind 2 cm to ft", 1, 1, [](auto& a, auto& t) { a.ReplaceWUnitString(t, 2); }, L"cm", L"ft"},
        {"other kind stays m", 1, 1, [](auto& a, auto& t) { a.ReplaceWUnitString(t, 9); }, L"m", L"m"},
        {"bracket at the end", 1, 1, [](auto& a, auto& t) { a.ReplaceWUnitStringBr(t, 0); }, L"Length [m]",
         L"Length [ft]"},
        {"bracket swallows the blank", 1, 1, [](auto& a, auto& t) { a.ReplaceWUnitStringBr(t, 0); }, L"[m] x",
         L"[ft]x"},
        {"kg bracket", 2, 1, [](auto& a, auto& t) { a.ReplaceWUnitStringBr(t, 4); }, L"M [kg]", L"M [lb]"},
        {"energy keeps width", 1, 1, [](auto& a, auto& t) { a.ReplaceEnergyUnitStringJ(t, 1); }, L"a     J",
         L"a ft-lb"},
        {"energy with too few blanks", 1, 1, [](auto& a, auto& t) { a.ReplaceEnergyUnitStringJ(t, 1); }, L"a J",
         L"aft-lb"},
        {"energy plain", 1, 1, [](auto& a, auto& t) { a.ReplaceEnergyUnitStringJ(t, 0); }, L"a     J", L"a     ft-lb"},
        {"energy bracket", 1, 1, [](auto& a, auto& t) { a.ReplaceEnergyUnitStringBrJ(t, 0); }, L"E [J] [J]",
         L"E [ft-lb] [ft-lb]"},
        {"energy in system 2 keeps J", 2, 1, [](auto& a, auto& t) { a.ReplaceEnergyUnitStringJ(t, 1); }, L"a     J",
         L"a     J"},
        {"mm", 1, 1, [](auto& a, auto& t) { a.ReplaceWayUnitStringMM(t, 0); }, L"d mm, mm", L"d in, in"},
        {"accel to g", 1, 1, [](auto& a, auto& t) { a.ReplaceAccelUnitString(t, 0); }, L"a m/s\u00B2 b m/sec2",
         L"a g b g"},
        {"accel in system 2 to m/s2", 2, 1, [](auto& a, auto& t) { a.ReplaceAccelUnitString(t, 0); }, L"m/sec\u00B2",
         L"m/s2"},
        {"accel bracket padded", 1, 1, [](auto& a, auto& t) { a.ReplaceAccelUnitStringBr(t, 1); }, L"a [m/sec\u00B2]",
         L"a      [g]"},
        {"accel bracket padded short", 1, 1, [](auto& a, auto& t) { a.ReplaceAccelUnitStringBr(t, 1); }, L"[m/s2]",
         L"   [g]"},
        {"accel bracket plain", 1, 1, [](auto& a, auto& t) { a.ReplaceAccelUnitStringBr(t, 0); }, L"a [m/ss]",
         L"a [g]"},
        {"ang vel unit 1 untouched", 1, 1, [](auto& a, auto& t) { a.ReplaceAngVelUnitString(t); }, L"1/sec", L"1/sec"},
        {"ang vel 1/s found first", 0, 0, [](auto& a, auto& t) { a.ReplaceAngVelUnitString(t); }, L"1/sec", L"rad/sec"},
        {"ang vel rad/s to itself ends", 0, 0, [](auto& a, auto& t) { a.ReplaceAngVelUnitString(t); },
         L"w rad/s, rad/s", L"w rad/s, rad/s"},
        {"ang vel degrees", 0, 2, [](auto& a, auto& t) { a.ReplaceAngVelUnitString(t); }, L"rad/sec", L"\u00B0/sec"},
        {"ang vel bracket degrees", 0, 2, [](auto& a, auto& t) { a.ReplaceAngVelUnitStringBr(t); }, L"w [1/sec]",
         L"w [\u00B0/s]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.m_nUnitWay = c.unitWay;
        app.m_nAngVelUnit = c.angVel;
        // A fresh copy for each run, because the operations edit the text in place.
        std::wstring text = c.in;
        c.op(app, text);
        EXPECT_EQ(text, c.out);

        // Metric leaves every text alone (angular velocity: the unit 1).
        app.m_nUnitWay = 0;
        // Both settings are neutral here, so one check serves every operation, whichever setting
        // it looks at.
        app.m_nAngVelUnit = 1;
        text = c.in;
        c.op(app, text);
        EXPECT_EQ(text, c.in);
    }
}

TEST_F(AppTest, UnitTextsNeverGrowPastTheirRoom)
{
    CKZVWinApp app;
    app.m_nUnitWay = 1;
    app.m_nAngVelUnit = 0;

    // A buffer of capacity 8 inside a larger array: nothing past it changes.
    wchar_t buffer[16];
    // The filler shows any write beyond the stated capacity, since '#' occurs in none of the
    // texts.
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    std::wcscpy(buffer, L"JJJ");
    // Three replacements would need 15 characters. Capacity counts the terminator, so 8 leaves 7:
    // "ft-lbft".
    app.ReplaceEnergyUnitStringJ(buffer, 8, 0);
    EXPECT_STREQ(buffer, L"ft-lbft");
    for (size_t i = 8; i < 16; ++i) EXPECT_EQ(buffer[i], L'#') << i;

    std::fill(std::begin(buffer), std::end(buffer), L'#');
    std::wcscpy(buffer, L"x [m]");
    // "x [ft]" needs 7 places with its terminator. With 6 the closing bracket is cut and the
    // result is still terminated.
    app.ReplaceWUnitStringBr(buffer, 6, 0);
    EXPECT_STREQ(buffer, L"x [ft");
    EXPECT_EQ(buffer[6], L'#');

    std::fill(std::begin(buffer), std::end(buffer), L'#');
    std::wcscpy(buffer, L"[1/s]");
    app.ReplaceAngVelUnitStringBr(buffer, 7);
    EXPECT_STREQ(buffer, L"[rad/s");
    EXPECT_EQ(buffer[7], L'#');

    // A buffer without a terminator inside its capacity is read only that far.
    std::fill(std::begin(buffer), std::end(buffer), L'J');
    // Four J fill the whole capacity. The output is cut to three characters and the terminator
    // goes to index 3, so index 4 keeps its J.
    app.ReplaceEnergyUnitStringJ(buffer, 4, 0);
    EXPECT_STREQ(buffer, L"ft-");
    EXPECT_EQ(buffer[4], L'J');

    // A null buffer is accepted and ignored, whatever capacity is given.
    app.ReplaceEnergyUnitStringJ(nullptr, 10, 0);

    // The string form: 50 substitutions at most, then cut at 255 characters.
    std::wstring text(300, L'J');
    app.ReplaceEnergyUnitStringJ(text, 0);
    std::wstring expected;
    for (int i = 0; i < 50; ++i) expected += L"ft-lb";
    expected += L"JJJJJ";
    EXPECT_EQ(text, expected);
}

TEST_F(AppTest, StringLoadingAndColons)
{
    CKZVWinApp app;
    std::wstring text = L"kept";
    // An unknown id leaves the string as it was and returns the length of that old text, so a
    // nonzero result does not prove that the id was found.
    EXPECT_EQ(app.AppMyLoadString(1, text, 0), 4);
    EXPECT_EQ(text, L"kept");
    // No language file is loaded in this fixture, yet the id has a text.
    EXPECT_EQ(app.AppMyLoadString(5203, text, 0), 1);
    EXPECT_EQ(text, L"m");
    EXPECT_EQ(app.AppMyLoadString(1, 0), L"");

    char narrow[4] = "abc";
    // The size includes the terminator: 4 places hold "Fai", and the result counts the characters
    // stored, not the length of the full text.
    EXPECT_EQ(app.AppMyLoadString(33003, narrow, 4), 3);
    EXPECT_STREQ(narrow, "Fai");
    wchar_t wide[4] = L"abc";
    // Unlike the string form, the buffer form returns 0 for an unknown id, though it also leaves
    // the old content alone.
    EXPECT_EQ(app.AppMyLoadString(1, wide, 4), 0);
    EXPECT_STREQ(wide, L"abc");
    EXPECT_EQ(app.AppMyLoadString(5203, static_cast<wchar_t*>(nullptr), 4), 0);

    // Trailing white space goes first, then one colon, then the white space before it: "Word :  "
    // ends as "Word". A second colon stays, and blanks are trimmed even where there is no colon.
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"Word :  ", L"Word"},      {L"a::", L"a:"}, {L"Name:\t", L"Name"}, {L"  ", L""}, {L":", L""},
        {L"no colon ", L"no colon"}, {L"", L""},
    };
    for (const Case& c : cases) {
        std::wstring s = c.in;
        CKZVWinApp::ElimColon(s);
        EXPECT_EQ(s, c.out);
        // Sixteen places are enough since the text can only shrink; the longest input here has 9
        // characters.
        wchar_t buffer[16];
        std::wcscpy(buffer, c.in);
        CKZVWinApp::ElimColon(buffer);
        EXPECT_STREQ(buffer, c.out);
    }
    CKZVWinApp::ElimColon(static_cast<wchar_t*>(nullptr));
}

TEST_F(AppTest, ProfileDoubles)
{
    CKZVWinApp app;
    // A default comes back through its text form as well, so it survives unchanged only if six
    // decimals can hold it.
    EXPECT_EQ(app.GetProfileDouble(L"PARAMETERS", L"INTSTEPNORM", 0.005), 0.005);
    // "%lf" keeps six decimals.
    EXPECT_EQ(app.GetProfileDouble(L"PARAMETERS", L"NONE", 1.23456789), 1.234568);
    EXPECT_EQ(app.WriteProfileDouble(L"MABA", L"MAXDISP", 0.25), 1);
    EXPECT_EQ(profile.GetString(L"MABA", L"MAXDISP", L""), L"0.250000");
    // The default 9 differs from the stored value, which proves that the key was read.
    EXPECT_EQ(app.GetProfileDouble(L"MABA", L"MAXDISP", 9), 0.25);
    app.WriteProfileDouble(L"MABA", L"NEG", -1e7);
    EXPECT_EQ(profile.GetString(L"MABA", L"NEG", L""), L"-10000000.000000");

    // Parsing skips leading blanks and stops at the first character that does not fit, so "1,5"
    // gives 1. A key that exists but holds no number yields 0, not the default 7; this includes an
    // empty text.
    struct Case {
        const wchar_t* text;
        double value;
    } cases[] = {{L"abc", 0}, {L"  2.5xyz", 2.5}, {L"1,5", 1}, {L"-3e-2", -0.03}, {L"", 0}};
    for (const Case& c : cases) {
        profile.WriteString(L"S", L"K", c.text);
        EXPECT_EQ(app.GetProfileDouble(L"S", L"K", 7), c.value) << fw::ToUtf8(c.text);
    }
}

// Adds a folder of small language files, one id, a tab and the text per line, and an application
// that looks for them there. Callers ask for names ending in .dll, while the files on disk end in
// .lng.
class LanguageTest : public AppTest {
protected:
    void SetUp() override
    {
        folder.Write("eng64.lng", "5203\tm\n33002\tAttempt to load library file %1 failed\n");
        folder.Write("ger64.lng", "5203\tm (de)\n");
        folder.Write("cze64.lng", "5203\tm (cz)\n");
        app.GetResourceHandler().SetLangDir(folder.Wide() + L"/");
        // The code page is global to the process and a language change can leave it altered, so it
        // is set both before and after each test.
        fw::SetAnsiCodePage(fw::kCodePage1252);
    }
    void TearDown() override { fw::SetAnsiCodePage(fw::kCodePage1252); }

    test_support::TempFolder folder;
    CKZVWinApp app;
};

TEST_F(LanguageTest, SwitchingLanguages)
{
    // An empty name counts as success and loads nothing.
    EXPECT_EQ(app.ChangeLanguage(L"", 0), 1);
    EXPECT_EQ(app.GetLangFile(), L"");

    ASSERT_EQ(app.ChangeLanguage(L"eng64.dll", 1), 1);
    EXPECT_EQ(app.GetLangFile(), L"eng64.dll");
    EXPECT_EQ(KZVLib::GetToolkitResourceFile(),
              CKZVWinApp::GetModulePath() + L"Translations/ToolkitPro.ResourceEn.dll");
    const KZVLib::ResourceHandle eng = app.GetResourceHandler().GetLangResourceHandle();
    // Asking for the loaded file by the same spelling succeeds without a reload: the handle stays
    // the same.
    EXPECT_EQ(app.ChangeLanguage(L"eng64.dll", 0), 1);
    EXPECT_EQ(app.GetResourceHandler().GetLangResourceHandle(), eng);

    // Another spelling loads again.
    EXPECT_EQ(app.ChangeLanguage(L"ENG64.DLL", 1), 1);
    EXPECT_EQ(app.GetLangFile(), L"ENG64.DLL");

    // A failed load keeps the current language. The second argument decides about the message: 1
    // keeps it silent, 0 shows one box whose text is entry 33002 with %1 replaced by the file
    // name.
    EXPECT_EQ(app.ChangeLanguage(L"fre64.dll", 1), 0);
    EXPECT_TRUE(messages.service.shown.empty());
    EXPECT_EQ(app.ChangeLanguage(L"fre64.dll", 0), 0);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"Attempt to load library file fre64.dll failed");
    EXPECT_EQ(messages.service.shown[0].type, fw::MB_OK);
    EXPECT_EQ(app.GetLangFile(), L"ENG64.DLL");

    // Loading German replaces the text of id 5203 but leaves the code page at 1252.
    ASSERT_EQ(app.ChangeLanguage(L"ger64.dll", 0), 1);
    EXPECT_EQ(app.AppMyLoadString(5203, 0), L"m (de)");
    EXPECT_EQ(fw::GetAnsiCodePage(), fw::kCodePage1252);

    // The Czech file switches the 8-bit code page; going back does not undo it.
    ASSERT_EQ(app.ChangeLanguage(L"CZE64.dll", 0), 1);
    EXPECT_EQ(fw::GetAnsiCodePage(), fw::kCodePage1250);
    ASSERT_EQ(app.ChangeLanguage(L"eng64.dll", 0), 1);
    EXPECT_EQ(fw::GetAnsiCodePage(), fw::kCodePage1250);
}

// The toolkit file follows from the name alone, whatever its case, so no language files are needed
// here. A name without a match falls back to English, as "whatever" does.
TEST_F(LanguageTest, ToolkitTranslationFiles)
{
    struct Case {
        const wchar_t* library;
        const wchar_t* toolkit;
    } cases[] = {
        {L"GER64.DLL", L"ResourceDe.dll"},   {L"lang64.dll", L"ResourceDe.dll"},  {L"geo64.dll", L"ResourceEn.dll"},
        {L"ara64.dll", L"ResourceArSa.dll"}, {L"chi64.dll", L"ResourceZhCn.dll"}, {L"por64.dll", L"ResourcePt.dll"},
        {L"whatever", L"ResourceEn.dll"},
    };
    for (const Case& c : cases) {
        app.ChangeLanguageCodeJock(c.library);
        EXPECT_EQ(KZVLib::GetToolkitResourceFile(),
                  CKZVWinApp::GetModulePath() + L"Translations/ToolkitPro." + c.toolkit);
    }
}

TEST_F(AppTest, StartAndExitKeepTheirProfileKeys)
{
    // Switched off so that InitInstance starts no updater thread in this test.
    profile.WriteInt(L"PARAMETERS", L"AUTOCHECKFORUPDATES", 0);
    profile.WriteInt(L"PRINTING", L"PAPERSIZE", 8);
    {
        CKZVWinApp app;
        // The printer defaults do not exist until InitInstance builds them from the profile. Paper
        // size 8 comes from the stored key, while orientation 1 is the default for a missing one.
        EXPECT_FALSE(app.GetPrinterDefaults());
        EXPECT_EQ(app.InitInstance(), 1);
        EXPECT_EQ(app.m_nAngVelUnit, 1);
        ASSERT_TRUE(app.GetPrinterDefaults());
        EXPECT_EQ(app.GetPrinterDefaults()->orientation, 1);
        EXPECT_EQ(app.GetPrinterDefaults()->paperSize, 8);
        // Changed in memory only; ExitInstance is what writes it to the profile.
        app.GetPrinterDefaults()->orientation = 2;
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    EXPECT_EQ(profile.GetInt(L"PRINTING", L"ORIENTATION", 0), 2);
    EXPECT_EQ(profile.GetInt(L"PRINTING", L"PAPERSIZE", 0), 8);
    // Written also when no language file was loaded.
    EXPECT_TRUE(profile.HasKey(L"PARAMETERS", L"LANGUAGE"));
    // The default "x" tells an empty stored value from a missing key.
    EXPECT_EQ(profile.GetString(L"PARAMETERS", L"LANGUAGE", L"x"), L"");

    profile.WriteInt(L"PARAMETERS", L"ANGVELUNIT", 2);
    CKZVWinApp app;
    app.InitInstance();
    EXPECT_EQ(app.m_nAngVelUnit, 2);
    app.ExitInstance();
}

TEST_F(AppTest, UpdaterStartsWithItsOptionInTheProgramFolder)
{
    // Catches the starts, so no updater runs and the arguments can be inspected.
    fw::ScopedRecordingProcesses processes;
    const std::wstring folder = CKZVWinApp::GetModulePath();
    // Only the argument 1 adds "-mode silent" here; the menu command starts the updater without
    // arguments.
    CKZVWinApp::CheckForUpdates(1);
    CKZVWinApp app;
    app.CheckForUpdatesMenu();
    // A relative updater path is joined to the program folder, an absolute one is used as it
    // stands.
    profile.WriteString(L"PARAMETERS", L"UPDATER", L"tools/upd");
    CKZVWinApp::CheckForUpdates(0);
    profile.WriteString(L"PARAMETERS", L"UPDATER", L"/opt/upd");
    CKZVWinApp::CheckForUpdates(0);

    const auto& started = processes.launcher.started;
    ASSERT_EQ(started.size(), 4u);
    EXPECT_EQ(started[0].program, fw::ToUtf8(folder + L"updater"));
    EXPECT_EQ(started[0].arguments, (std::vector<std::wstring>{L"-mode", L"silent"}));
    EXPECT_EQ(started[0].options.workingDir, fw::ToUtf8(folder));
    // The application does not wait for the updater to end.
    EXPECT_EQ(started[0].options.waitMs, fw::StartOptions::kNoWait);
    EXPECT_TRUE(started[1].arguments.empty());
    EXPECT_EQ(started[2].program, fw::ToUtf8(folder + L"tools/upd"));
    EXPECT_EQ(started[3].program, "/opt/upd");
}

TEST_F(AppTest, CommandLooksForUpdatesThroughTheRouterWhileTheApplicationLives)
{
    fw::ScopedRecordingProcesses processes;
    ui::CommandRouter& router = ui::CommandRouter::Instance();
    const auto& started = processes.launcher.started;
    {
        // Constructing the application is enough to register the command; InitInstance is not
        // called here.
        CKZVWinApp app;
        EXPECT_TRUE(router.Route(KZVLib::kCmdCheckForUpdates));
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].program, fw::ToUtf8(CKZVWinApp::GetModulePath() + L"updater"));
        EXPECT_TRUE(started[0].arguments.empty()) << "asked for by the user: not silent";

        // The application is the last to be asked: a window's own handler wins.
        int own = 0;
        // The address of the counter also serves as the owner key by which Remove finds the
        // handler. It must be removed before the counter goes out of scope, because the handler
        // refers to it.
        router.Add(
            KZVLib::kCmdCheckForUpdates, [&own](int) { ++own; }, &own);
        EXPECT_TRUE(router.Route(KZVLib::kCmdCheckForUpdates));
        router.Remove(&own);
        EXPECT_EQ(own, 1);
        // Still one start: the later handler was asked first and ended the routing there.
        EXPECT_EQ(started.size(), 1u);
    }
    EXPECT_FALSE(router.Route(KZVLib::kCmdCheckForUpdates)) << "gone with the application";
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(AppTest, ExitDoesNotWaitForTheUpdaterThread)
{
    fw::ScopedRecordingProcesses processes;
    // A steady clock, so that a change of the system time cannot distort the measured span.
    const auto begin = std::chrono::steady_clock::now();
    {
        CKZVWinApp app; // updates checked by default
        app.InitInstance();
        app.ExitInstance();
    }
    {
        CKZVWinApp app; // and when only the destructor ends it
        app.InitInstance();
    }
    // The thread sleeps a minute before it starts anything: being cancelled,
    // it started nothing and ended at once.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(30));
    EXPECT_TRUE(processes.launcher.started.empty());
}

// No process recorder is installed, so the script really runs and reports its working folder and
// first two arguments.
TEST_F(AppTest, UpdaterRunsWithoutAShellAndLeavesOurFolderAlone)
{
    const test_support::TempFolder dir;
    // The script writes to a temporary name and then renames it, so once this file exists its line
    // is complete.
    const auto out = dir / "out.txt";
    // The blank in the name would split the path if a shell parsed the command.
    const auto program = dir / "upd ater";
    {
        std::ofstream script(program);
        script << "#!/bin/sh\nprintf '%s|%s|%s\\n' \"$(pwd)\" \"$1\" \"$2\" > '" << out.string() << ".tmp'\nmv '"
               << out.string() << ".tmp' '" << out.string() << "'\n";
    }
    ::chmod(program.c_str(), 0700);
    profile.WriteString(L"PARAMETERS", L"UPDATER", fw::FromUtf8(program.string()));

    const auto cwd = std::filesystem::current_path();
    CKZVWinApp::CheckForUpdates(1);
    // The child gets its own working folder; the folder of the calling process must not change.
    EXPECT_EQ(std::filesystem::current_path(), cwd);
    // The start does not wait for the script, so the result is polled, for at most 500 * 20 ms =
    // 10 seconds.
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    std::string folder = fw::ToUtf8(CKZVWinApp::GetModulePath());
    // GetModulePath ends in a slash, which pwd does not print. The path is also made canonical, so
    // that symbolic links do not spoil the comparison.
    folder.pop_back();
    EXPECT_EQ(line, std::filesystem::canonical(folder).string() + "|-mode|silent");
}

} // namespace
