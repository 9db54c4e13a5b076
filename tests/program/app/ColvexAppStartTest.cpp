/*
 * Starts and ends the application object in-process, without its main window, and checks the
 * globals, files, profile entries and messages that this leaves. The fixture gives each test
 * temporary folders for configuration, program and user data, and records messages instead of
 * showing them. A typical test prepares the profile or the folders, calls Start, looks at the
 * running application, calls ExitInstance and then reloads the profile to see what was written
 * back. Many results live in process-wide globals, so tests put back what they replace there. The
 * last test runs the built program as a separate process instead.
 */
#include "program/app/ColvexApp.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Process.h"
#include "platform/fw/Profile.h"
#include "program/app/ColvexMain.h"
#include "program/model/manoeuvres/DriverRuleBase.h"
#include "program/model/multibody/MBEngine.h"
#include "program/app/PrintFrame.h"
#include "program/core/ProgramState.h"
#include "program/app/No3DDevice.h"
#include "program/app/SceneDevice.h"
#include "platform/d3d/CreationFailure.h"
#include "platform/d3d/RecordingDevice.h"
#include "program/scene/AdapterList.h"
#include "program/scene/NoDeviceReason.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/app/UserFolders.h"
#include "program/core/SceneDrawing.h"
#include "program/core/ServerCardata.h"
#include "program/model/terrain/RoadParams.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/ForwardRun.h"
#include "tests/kzvlib/ToolRunner.h"
#include "tests/support/Files.h"
#include "tests/support/SourcePaths.h"
#include "tests/support/TempFolder.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

std::wstring W(const std::filesystem::path& path)
{
    return fw::FromUtf8(path.string());
}

// Every start has a profile and a program folder of its own, as a fresh
// installation would.
class AppStartTest : public ::testing::Test {
protected:
    AppStartTest()
    {
        profile.WriteInt(L"PARAMETERS", L"AUTOCHECKFORUPDATES", 0);
        // The application reads its settings through this pointer, so it has to be set before a
        // test calls Start. The destructor clears it while the profile member still exists, since
        // members are destroyed only after the destructor body.
        fw::SetAppProfile(&profile);
    }
    ~AppStartTest() override { fw::SetAppProfile(nullptr); }

    std::wstring ProgramDir() const { return W(programDir.Path()) + L"/"; }
    // A start-up with the command line given; the application is left
    // started for the test to look at.
    int Start(CColvexApp& app, std::vector<std::wstring> args = {})
    {
        // Folder and command line are inputs of InitInstance and have to be set first. The folder
        // is passed without a closing slash; the application adds it, which is why ProgramDir
        // appends one for comparisons.
        app.SetProgramFolder(W(programDir.Path()));
        app.SetCommandLine(std::move(args));
        return app.InitInstance();
    }

    // The user's data folder, where the driver rules go.
    std::filesystem::path DataDir() const { return dataHome / "colvex"; }

    // The order of these members matters: dataEnv and profile are initialised from the folders
    // declared above them, and are destroyed before those folders.
    test_support::TempFolder configDir;
    test_support::TempFolder programDir;
    test_support::TempFolder dataHome;
    test_support::ScopedEnv dataEnv{"XDG_DATA_HOME", dataHome.Path().c_str()};
    fw::Profile profile{configDir / "KZV.ini"};
    fw::ScopedRecordingMessages messages;
    fw::ScopedRecordingProcesses processes;
};

TEST_F(AppStartTest, StartsAndEndsWithTheProfileWrittenBack)
{
    // Kept outside the block so that the file written at start can be compared with the one found
    // after the application is gone.
    std::string driver2;
    {
        CColvexApp app;
        ASSERT_EQ(Start(app), 1);
        EXPECT_TRUE(messages.service.shown.empty());
        EXPECT_EQ(&TheApp(), &app);
        EXPECT_EQ(&TheProjectHost(), static_cast<ProjectHost*>(&app));
        EXPECT_EQ(g_strModulePath, ProgramDir());
        // The data folders are the user's own, never the program's.
        EXPECT_EQ(g_strDxfCarPath, DefaultDataFolder(L"DXFCARPATH"));
        EXPECT_EQ(g_strCarDataPath, DefaultDataFolder(L"CARDATAPATH"));
        EXPECT_NE(g_strDxfCarPath, ProgramDir());
        // Nothing but the update entry was set in the profile, so these are the built-in defaults.
        // ProfileValuesOfStartUp shows the same settings coming from the profile.
        EXPECT_EQ(g_dTimeStep, 0.005);
        EXPECT_EQ(g_dMabaMaxDisp, 0.25);
        EXPECT_EQ(g_dFzMaxFactor, 20.0);
        EXPECT_EQ(app.m_nFerrovanVersion, 0);
        EXPECT_EQ(app.m_nCmdShow, kShowMaximized);
        EXPECT_TRUE(app.m_bShowSplash);
        // The one document, titled by the reset's application title.
        ASSERT_NE(app.GetDocument(), nullptr);
        EXPECT_TRUE(app.GetDocument()->GetPathName().empty());
        EXPECT_EQ(app.GetDocument()->GetTitle(), app.m_strAppTitle);
        EXPECT_FALSE(app.m_strAppTitle.empty());
        EXPECT_TRUE(g_ServerCardata.Has("BUSY"));
        EXPECT_TRUE(g_ServerCardata.Has("SOLUTION"));

        // Without a rule file, the default rules are written to driver2.fzy
        // in the user's data folder: the program's folder may not be written.
        const auto rules = DataDir() / "driver2.fzy";
        ASSERT_TRUE(std::filesystem::exists(rules));
        driver2 = test_support::ReadFile(rules);
        EXPECT_GT(app.m_DriverRules.GetNrOfRules(), 0);
        EXPECT_EQ(app.ExitInstance(), 0);
        // ExitInstance already withdraws the application as project host, while the object itself
        // still exists.
        EXPECT_NE(&TheProjectHost(), static_cast<ProjectHost*>(&app));
    }
    // Reads the file again, so the checks below see what reached the disk and not just values held
    // in memory.
    profile.Reload();
    EXPECT_EQ(profile.GetString(L"MABA", L"MAXDISP", L""), L"0.250000");
    // The default "x" tells an entry that was written empty from one that is missing.
    EXPECT_EQ(profile.GetString(L"PARAMETERS", L"PRINTFRAME", L"x"), L"");
    EXPECT_EQ(profile.GetInt(L"PARAMETERS", L"USEDEFAULTFRAMES", 0), 1);
    EXPECT_EQ(profile.GetInt(L"PARAMETERS", L"ANGVELUNIT", 0), 1);
    // Read but never written back.
    for (const auto& [section, key] : {std::pair{L"PARAMETERS", L"INTSTEPNORM"},
                                       {L"PARAMETERS", L"DRIVERMOD"},
                                       {L"PARAMETERS", L"FZMAXING"},
                                       {L"MABA", L"MABAVER"},
                                       {L"DIRECTX9", L"ADAPTER"},
                                       {L"DIRECTX", L"DEVTYPE"}})
        EXPECT_EQ(profile.GetString(section, key, L"absent"), L"absent") << key;
    // The first start names the user's data folders in the profile.
    EXPECT_EQ(profile.GetString(L"DIRECTORIES", L"DXFCARPATH", L""), DefaultDataFolder(L"DXFCARPATH"));
    // At exit the rules go to driver1.fzy; driver2.fzy is left as it was.
    EXPECT_TRUE(std::filesystem::exists(DataDir() / "driver1.fzy"));
    EXPECT_EQ(test_support::ReadFile(DataDir() / "driver2.fzy"), driver2);
    // Neither start nor exit may leave a file in the program's folder.
    EXPECT_TRUE(std::filesystem::is_empty(programDir.Path()));
    EXPECT_EQ(AppIfAny(), nullptr);
}

// Start-up and shut-down run several times in one process, each from a
// fresh profile and program folder, and end with the same state.
TEST_F(AppStartTest, RunsAgainAndAgainWithFreshFolders)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // These folders, the environment setting and the profile below belong to one round and
        // hide the fixture's own, so no round finds files of the round before.
        test_support::TempFolder config, program, data;
        test_support::ScopedEnv dataEnv("XDG_DATA_HOME", data.Path().c_str());
        fw::Profile own(config / "KZV.ini");
        own.WriteInt(L"PARAMETERS", L"AUTOCHECKFORUPDATES", 0);
        // Round 1 uses another value than its neighbours. Its 0.5 must come back as 0.500000 and
        // round 2 must show 0.250000 again, which would fail if a value were carried over between
        // starts.
        own.WriteString(L"MABA", L"MAXDISP", round == 1 ? L"0.5" : L"0.25");
        fw::SetAppProfile(&own);
        {
            CColvexApp app;
            app.SetProgramFolder(W(program.Path()));
            ASSERT_EQ(app.InitInstance(), 1);
            EXPECT_EQ(g_strModulePath, W(program.Path()) + L"/");
            // Each start's library carries a multibody run on the engine.
            ASSERT_EQ(GetMBEngine(), &TheODEEngine());
            CMBSystem& mb = *g_pMBSystem;
            // The system is reached through a global and may hold bodies from earlier use, so it
            // is emptied before Body(0) can mean the body added here.
            mb.Clear();
            mb.m_bUseODE = true;
            mb.AddBody()->SetInitPos({0, 0, 5});
            mb.InitSimulation(0);
            ASSERT_TRUE(mb.Step(0.002, false));
            // One step of free fall from rest: the velocity is -9.81 * 0.002 = -0.01962, which
            // shows that the engine really integrated the body.
            EXPECT_NEAR(mb.Body(0).m_Vel.z, -9.81 * 0.002, 1e-12);
            app.ExitInstance();
            // Shut-down has to take back the engine and its world, or the next round would start
            // on leftovers of this one.
            EXPECT_EQ(GetMBEngine(), nullptr);
            EXPECT_EQ(g_ODEWorld, nullptr);
            mb.Clear();
        }
        own.Reload();
        EXPECT_EQ(own.GetString(L"MABA", L"MAXDISP", L""), round == 1 ? L"0.500000" : L"0.250000");
        EXPECT_TRUE(std::filesystem::exists(data / "colvex" / "driver1.fzy"));
        EXPECT_TRUE(std::filesystem::exists(data / "colvex" / "driver2.fzy"));
    }
    // The profile of the last round is gone with the loop, so the pointer returns to the
    // fixture's.
    fw::SetAppProfile(&profile);
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(AppStartTest, ProfileValuesOfStartUp)
{
    // The values differ from the defaults seen in the first test, so a setting that is not read
    // shows up as a failure.
    profile.WriteString(L"PARAMETERS", L"INTSTEPNORM", L"0.002");
    profile.WriteInt(L"MABA", L"MABAVER", 3);
    profile.WriteString(L"PARAMETERS", L"FZMAXING", L"12.5");
    profile.WriteInt(L"PARAMETERS", L"ANGVELUNIT", 0);
    profile.WriteInt(L"PARAMETERS", L"USEDEFAULTFRAMES", 0);
    profile.WriteString(L"DIRECTORIES", L"CARDATAPATH", L"/data/cars/");
    // This version number comes from a separate file in the program's folder, not from the
    // profile; without the file it is 0, as the first test shows.
    test_support::WriteFile(programDir / "Ferrovan.ini", "[PARAMETERS]\nFERROVANSVERSION=7\n");
    CColvexApp app;
    ASSERT_EQ(Start(app), 1);
    EXPECT_EQ(g_dTimeStep, 0.002);
    EXPECT_EQ(g_nMabaMode, 3);
    EXPECT_EQ(g_dFzMaxFactor, 12.5);
    EXPECT_EQ(app.m_nAngVelUnit, 0);
    EXPECT_EQ(g_bStdPrintFrame, 0);
    EXPECT_EQ(g_strCarDataPath, L"/data/cars/");
    // The two data folders are settled independently: the one named in the profile is kept and the
    // other still gets its default.
    EXPECT_EQ(g_strDxfCarPath, DefaultDataFolder(L"DXFCARPATH"));
    EXPECT_EQ(app.m_nFerrovanVersion, 7);
    app.ExitInstance();
    profile.Reload();
    // The text is still 0.002 and not 0.002000, as a value written back with six decimals would
    // be.
    EXPECT_EQ(profile.GetString(L"PARAMETERS", L"INTSTEPNORM", L""), L"0.002");
    // The defaults passed here are the opposite of the expected values, so a missing entry fails
    // the test.
    EXPECT_EQ(profile.GetInt(L"PARAMETERS", L"ANGVELUNIT", 1), 0);
    EXPECT_EQ(profile.GetInt(L"PARAMETERS", L"USEDEFAULTFRAMES", 1), 0);
}

// The bounds are 0.00001 and 0.01, both included. A value outside them is replaced by 0.005 and
// not moved to the nearer bound: 0.02 gives 0.005, not 0.01. Text that is no number, an empty
// text, nan and inf end the same way.
TEST(AppTimeStep, OnlyFiniteStepsWithinTheBoundsAreTaken)
{
    const struct {
        const wchar_t* text;
        double step;
    } cases[] = {
        {L"0.00001", 1e-5}, {L"0.01", 0.01}, {L"0.002", 0.002}, {L"0.02", 0.005}, {L"0", 0.005}, {L"abc", 0.005},
        {L"-0.001", 0.005}, {L"nan", 0.005}, {L"inf", 0.005},   {L"1e-6", 0.005}, {L"", 0.005},
    };
    for (const auto& c : cases) EXPECT_EQ(TimeStepFromProfile(c.text), c.step) << fw::ToUtf8(c.text);
}

TEST_F(AppStartTest, AGivenRuleFileIsReadAndNeverOverwritten)
{
    // A rule file of the user's, named by the profile: read at start, kept at exit.
    std::string written;
    {
        // The file is made from one set of default rules. The application's own defaults are built
        // twice, so the rule count tells which of the two sources was used.
        ExpertSystem rules;
        AddDefaultDriverRules(rules);
        const auto file = configDir / "mine.fzy";
        ASSERT_TRUE(rules.WriteToFile(W(file)));
        written = test_support::ReadFile(file);
        profile.WriteString(L"PARAMETERS", L"DRIVERMOD", W(file));
    }
    {
        CColvexApp app;
        ASSERT_EQ(Start(app), 1);
        // Read in place of the twice-built defaults: the rules of the file only.
        ExpertSystem once;
        AddDefaultDriverRules(once);
        EXPECT_EQ(app.m_DriverRules.GetNrOfRules(), once.GetNrOfRules());
        app.ExitInstance();
    }
    EXPECT_EQ(test_support::ReadFile(configDir / "mine.fzy"), written);
    // driver2.fzy is written only when the defaults had to be used for want of a rule file. The
    // copy made at exit goes to driver1.fzy even when the profile names a file.
    EXPECT_FALSE(std::filesystem::exists(DataDir() / "driver2.fzy"));
    EXPECT_TRUE(std::filesystem::exists(DataDir() / "driver1.fzy"));

    // A damaged rule file does not leave the driver without rules.
    test_support::WriteFile(configDir / "mine.fzy", "no rules here\n");
    CColvexApp app;
    ASSERT_EQ(Start(app), 1);
    EXPECT_GT(app.m_DriverRules.GetNrOfRules(), 0);
    app.ExitInstance();
    EXPECT_EQ(test_support::ReadFile(configDir / "mine.fzy"), "no rules here\n");
}

TEST_F(AppStartTest, RulesAnOlderInstallationLeftBesideTheProgramAreReadThere)
{
    // Rules of the user's own (one rule fewer than the defaults) beside the program.
    ExpertSystem rules;
    AddDefaultDriverRules(rules);
    ASSERT_GT(rules.GetNrOfRules(), 1);
    // With one rule fewer than the defaults, the count checked after the start can only match if
    // this file was read.
    rules.DeleteRule(0);
    ASSERT_TRUE(rules.WriteToFile(W(programDir / "driver2.fzy")));
    const std::string written = test_support::ReadFile(programDir / "driver2.fzy");
    {
        CColvexApp app;
        ASSERT_EQ(Start(app), 1);
        EXPECT_EQ(app.m_DriverRules.GetNrOfRules(), rules.GetNrOfRules());
        app.ExitInstance();
    }
    // The program's folder is read but not written: the old file keeps its content, and the rules
    // saved at exit go to the data folder.
    EXPECT_EQ(test_support::ReadFile(programDir / "driver2.fzy"), written);
    EXPECT_FALSE(std::filesystem::exists(programDir / "driver1.fzy"));
    EXPECT_FALSE(std::filesystem::exists(DataDir() / "driver2.fzy"));
    EXPECT_TRUE(std::filesystem::exists(DataDir() / "driver1.fzy"));
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(AppStartTest, CommandLineOpensOneFileOrStartsForAutomation)
{
    // Without a switch the first argument is the file to open and a second one is ignored. An
    // automation switch counts with either prefix, in upper or lower case and at any position, and
    // then no file is opened even if one is named.
    const struct {
        std::vector<std::wstring> args;
        bool automation;
        std::wstring path;
    } cases[] = {
        {{}, false, L""},
        {{L"/tmp/a.pro"}, false, L"/tmp/a.pro"},
        {{L"/tmp/a.pro", L"/tmp/b.pro"}, false, L"/tmp/a.pro"},
        {{L"-Automation"}, true, L""},
        {{L"/EMBEDDING", L"/tmp/a.pro"}, true, L""},
        {{L"/tmp/a.pro", L"-automation"}, true, L""},
        {{L"-Embedding"}, true, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("none") : fw::ToUtf8(c.args.front()));
        // A new application for each row, because the start mode, window state and document path
        // are all set by InitInstance.
        CColvexApp app;
        ASSERT_EQ(Start(app, c.args), 1);
        EXPECT_EQ(app.IsAutomationStart(), c.automation);
        EXPECT_EQ(app.m_nCmdShow, c.automation ? kShowMinimized : kShowMaximized);
        EXPECT_EQ(app.m_bShowSplash, !c.automation);
        ASSERT_NE(app.GetDocument(), nullptr);
        EXPECT_EQ(app.GetDocument()->GetPathName(), c.path);
        app.ExitInstance();
    }
}

// Without the 3D device the program starts as always and says nothing; what
// needs the device tells why.
TEST_F(AppStartTest, FailingDeviceLeavesTheProgramRunningWithoutIt)
{
    struct FailingDevice : SceneDeviceCreator {
        bool CreateDevice(int32_t adapter, int32_t type) override
        {
            asked = {adapter, type};
            return false;
        }
        // Starts with values that no expected request has, so a creator that was never called
        // cannot pass the comparison below.
        std::pair<int32_t, int32_t> asked{-1, -1};
    } device;
    // Has to be installed before the start, which is when the device is requested. It is taken out
    // again right after Start so that the second start in this test gets a working device.
    SetSceneDeviceCreator(&device);
    profile.WriteInt(L"DIRECTX9", L"ADAPTER", 2);
    {
        CColvexApp app;
        EXPECT_EQ(Start(app), 1);
        SetSceneDeviceCreator(nullptr);
        // Adapter 2 comes from the profile entry above; the type 1 is the default, as no entry was
        // written for it.
        EXPECT_EQ(device.asked, std::make_pair(2, 1));
        EXPECT_TRUE(messages.service.shown.empty());
        EXPECT_TRUE(std::filesystem::exists(DataDir() / "driver2.fzy"));
        ASSERT_NE(app.GetDocument(), nullptr);
        EXPECT_EQ(dx::NoDeviceReason(), L"the 3D device could not be created");

        // Each command tells; what repeats tells no more after that.
        EXPECT_TRUE(TellNoSceneDevice());
        EXPECT_TRUE(TellNoSceneDevice());
        // TellNoSceneDevice shows a message on every call, while the Once form stays quiet as soon
        // as the reason has been told by either. Hence two messages after three calls.
        EXPECT_FALSE(TellNoSceneDeviceOnce());
        ASSERT_EQ(messages.service.shown.size(), 2u);
        EXPECT_EQ(messages.service.shown[0].text, L"Failed to initialize DirectX.\nthe 3D device could not be created");
        app.ExitInstance();
    }
    // A start that makes the device forgets the reason.
    {
        CColvexApp app;
        ASSERT_EQ(Start(app), 1);
        EXPECT_EQ(dx::NoDeviceReason(), L"");
        // With a device there is nothing to tell: both functions return false and the message
        // count stays at the two from the first start.
        EXPECT_FALSE(TellNoSceneDevice());
        EXPECT_FALSE(TellNoSceneDeviceOnce());
        EXPECT_EQ(messages.service.shown.size(), 2u);
        app.ExitInstance();
    }
}

TEST_F(AppStartTest, MakesTheDeviceOnTheProfilesAdapterAndReleasesItWithTheApplication)
{
    d3d::ScopedRecordingDirect3D recording;
    // The profile asks for adapter 5 but only 0 and 1 exist. The start must still make a device,
    // and it does so on adapter 1.
    recording.Config().adapters.resize(2);
    profile.WriteInt(L"DIRECTX9", L"ADAPTER", 5);
    {
        CColvexApp app;
        ASSERT_EQ(Start(app), 1);
        EXPECT_TRUE(messages.service.shown.empty());
        // Both globals point into the application object, so they must be null once it is gone, as
        // checked after the block.
        EXPECT_EQ(g_pAdapterList, &app.m_D3DAdapters);
        ASSERT_EQ(app.m_D3DAdapters.m_Adapters.size(), 2u);
        EXPECT_EQ(g_pAdapter, &app.m_D3DAdapters.m_Adapters[1]);
        ASSERT_NE(g_pD3DDevice, nullptr);
        EXPECT_EQ(d3d::RecordingDevice::Live(), 1);
        app.ExitInstance();
    }
    EXPECT_EQ(g_pD3D, nullptr);
    EXPECT_EQ(g_pD3DDevice, nullptr);
    EXPECT_EQ(g_pAdapterList, nullptr);
    // The counts of live objects show that device and Direct3D object were really released, not
    // just that the pointers were cleared.
    EXPECT_EQ(d3d::RecordingDevice::Live(), 0);
    EXPECT_EQ(d3d::RecordingDirect3D::Live(), 0);
}

// The platform's reasons, as the device's creation failed: the start goes on
// silently and the first thing that repeats tells once.
TEST_F(AppStartTest, FailuresOfTheDeviceKeepTheirReasonAndTheStartGoesOn)
{
    {
        SCOPED_TRACE("refused capability query");
        d3d::ScopedRecordingDirect3D recording;
        // The Direct3D object itself can be created here; the start fails later, at the capability
        // query, and then has to release what it already holds.
        recording.Config().factoryFaults["GetDeviceCaps"][1] = D3DERR_NOTAVAILABLE;
        {
            CColvexApp app;
            EXPECT_EQ(Start(app), 1);
            EXPECT_TRUE(messages.service.shown.empty());
            EXPECT_FALSE(dx::NoDeviceReason().empty());
            app.ExitInstance();
        }
        recording.Config().factoryFaults.clear();
        EXPECT_EQ(g_pD3D, nullptr);
        EXPECT_EQ(g_pAdapterList, nullptr);
        EXPECT_EQ(d3d::RecordingDirect3D::Live(), 0);
    }
    {
        SCOPED_TRACE("no Direct3D object");
        // The former factory is returned on installing and put back after the block, so that later
        // tests do not get the failing one.
        const auto previous = d3d::InstallDirect3DFactory([]() -> IDirect3D9* {
            // The factory leaves its reason here before returning null; the same text must appear
            // after the fixed first line of the message.
            d3d::SetCreationFailure("no surfaceless EGL display (EGL_BAD_PARAMETER)");
            return nullptr;
        });
        {
            CColvexApp app;
            EXPECT_EQ(Start(app), 1);
            EXPECT_TRUE(messages.service.shown.empty());
            EXPECT_EQ(g_pD3DDevice, nullptr);
            EXPECT_TRUE(TellNoSceneDeviceOnce());
            EXPECT_FALSE(TellNoSceneDeviceOnce());
            app.ExitInstance();
        }
        d3d::InstallDirect3DFactory(previous);
        ASSERT_EQ(messages.service.shown.size(), 1u);
        EXPECT_EQ(messages.service.shown[0].text,
                  L"Failed to initialize DirectX.\nno surfaceless EGL display (EGL_BAD_PARAMETER)");
        // The rules file exists, so the start went on past the failed device.
        EXPECT_TRUE(std::filesystem::exists(DataDir() / "driver2.fzy"));
    }
}

TEST_F(AppStartTest, RecentFileListKeepsFourProjectFiles)
{
    // The start keeps only project files from the stored list, so the picture is dropped and x.pro
    // remains.
    profile.WriteString(L"Recent File List", L"File1", L"/old/x.pro");
    profile.WriteString(L"Recent File List", L"File2", L"/old/picture.jpg");
    {
        CColvexApp app;
        ASSERT_EQ(Start(app), 1);
        EXPECT_EQ(app.RecentFiles(), std::vector<std::wstring>{L"/old/x.pro"});
        for (const wchar_t* path : {L"/p/a.pro", L"/p/b.PRO", L"/p/c.txt", L"/p.pro/d", L"/p/e.Pro", L"/p/f.pro",
                                    L"/p/a.pro", L"/p/g.dxf", L"/p/h.pro"})
            app.AddToRecentFileList(path);
        // The ending is compared without regard to case and only at the end of the path, so c.txt,
        // /p.pro/d and g.dxf are not taken. After f.pro the list is f, e, b, a and x.pro has
        // dropped out; a.pro, added again, moves to the front instead of appearing twice; h.pro
        // then pushes out b.PRO.
        EXPECT_EQ(app.RecentFiles(), (std::vector<std::wstring>{L"/p/h.pro", L"/p/a.pro", L"/p/f.pro", L"/p/e.Pro"}));
        app.ExitInstance();
    }
    profile.Reload();
    EXPECT_EQ(profile.GetString(L"Recent File List", L"File1", L""), L"/p/h.pro");
    EXPECT_EQ(profile.GetString(L"Recent File List", L"File4", L""), L"/p/e.Pro");
}

TEST_F(AppStartTest, NewRoadAndEditRoadRunTheSheetOnFreshRoads)
{
    CColvexApp app;
    ASSERT_EQ(Start(app), 1);
    std::vector<const CRoadParams*> edited;
    // Replaces the road dialog by a function that only records which road it was given. It refers
    // to the local vector, so it is removed before the test ends.
    CColvexApp::SetRoadSheet([&](CRoadParams& road, SlopePolygonList& polygons) {
        edited.push_back(&road);
        EXPECT_EQ(&polygons, &g_SlopePolygons);
    });
    g_bSlopePolyMode = 0;
    app.m_RefreshParams.m_RefreshMode = 0x1;
    app.OnNewRoad();
    EXPECT_EQ(edited.size(), 1u);
    EXPECT_EQ(g_bSlopePolyMode, 1);
    EXPECT_EQ(g_DrawHandler.GetDxfPointer(), &g_SlopePolygons);
    // The flag 0x800000 is added to the mode set above; the 0x1 already there must survive.
    EXPECT_EQ(app.m_RefreshParams.m_RefreshMode, 0x800001u);
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), 0);

    util::ref_ptr<CRoadParams> road(new CRoadParams());
    edited.clear();
    EXPECT_EQ(app.EditRoad(road.get()), 1);
    EXPECT_EQ(app.EditRoad(road.get()), 1);
    ASSERT_EQ(edited.size(), 2u);
    // The sheet works on a road object other than the one passed in. Only the addresses are
    // compared here; the recorded roads themselves are not used after the call.
    EXPECT_NE(edited[0], road.get());
    EXPECT_NE(edited[1], road.get());
    CColvexApp::SetRoadSheet(nullptr);

    // An explicit edit drawing, then back to the active drawing: without a
    // main frame the edit modes do not count, so that is the scene drawing.
    Zeichna::CDxfDraw own;
    // SetEditDxf returns the drawing that was current before the call. Here that is still the
    // slope polygon list set by OnNewRoad.
    EXPECT_EQ(app.SetEditDxf(&own, 3), &g_SlopePolygons);
    EXPECT_EQ(g_DrawHandler.GetDxfPointer(), &own);
    EXPECT_EQ(app.m_nEditMode, 3);
    // Returns the handler to a lasting drawing before the local one goes out of scope.
    EXPECT_EQ(app.SetEditDxf(nullptr, -1), &own);
    EXPECT_EQ(g_DrawHandler.GetDxfPointer(), &g_DxfDraw);
    g_bSlopePolyMode = 0;
    EXPECT_EQ(app.SetEditDxf(nullptr, -1), &g_DxfDraw);
    EXPECT_EQ(g_DrawHandler.GetDxfPointer(), &g_DxfDraw);
    app.ExitInstance();
}

TEST_F(AppStartTest, DocumentFolderAndProgramDirectory)
{
    CColvexApp app;
    ASSERT_EQ(Start(app), 1);
    EXPECT_EQ(app.GetProgramDirectory(), ProgramDir());
    // The document path is a global, so the former value is saved and put back for the code that
    // runs later.
    const std::wstring kept = g_strDocPath;
    g_strDocPath = L"/cases/2026/crossing.pro";
    // Everything after the last slash is cut off and the slash is kept; an empty path gives an
    // empty folder.
    EXPECT_EQ(app.GetDocumentFolder(), L"/cases/2026/");
    g_strDocPath.clear();
    EXPECT_EQ(app.GetDocumentFolder(), L"");
    g_strDocPath = kept;
    // A null owner stands for the plan view, and an address the application does not know is
    // reported as Other.
    EXPECT_EQ(app.OwnerKind(nullptr), ProjectOwnerKind::PlanView);
    int dummy = 0;
    EXPECT_EQ(app.OwnerKind(&dummy), ProjectOwnerKind::Other);
    app.ExitInstance();
}

// The built program answers --version without a display and without a profile.
TEST(ColvexProgram, VersionWithoutDisplay)
{
    test_support::TempFolder config;
    test_support::ScopedEnv noDisplay("DISPLAY", nullptr);
    // Points the program at an empty folder for its configuration. That the folder is still empty
    // after each of the two runs shows that no profile was created.
    test_support::ScopedEnv ownConfig("COLVEX_CONFIG_DIR", config.Path().c_str());
    const auto result = colvex_test::RunTool({test_support::BuiltProgram(), "--version"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "Colvex 1.0.0.0\n");
    EXPECT_TRUE(std::filesystem::is_empty(config.Path()));

    // Without a display the start ends with a message, the profile untouched.
    const auto start = colvex_test::RunTool({test_support::BuiltProgram()});
    EXPECT_EQ(start.exitCode, 1);
    // Only part of the text is compared, and the full output is printed if it is missing.
    EXPECT_NE(start.output.find("cannot open a display"), std::string::npos) << start.output;
    EXPECT_TRUE(std::filesystem::is_empty(config.Path()));
}

} // namespace
