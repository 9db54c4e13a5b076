/*
 * Gives each test a known starting state in the program's globals and takes its own objects out of
 * them again afterwards. A test calls commands on app; what they hand on reaches host or optimizer
 * through the registered links, and the test then checks the log, the targets or the globals
 * themselves. Because all of this is shared global state, two of these fixtures must not be alive
 * at the same time.
 */
#pragma once
// An application object with a profile held in memory, a fresh vehicle table
// and a fresh automation table, and a host that records what the commands
// hand on.
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/core/AutomationLinks.h"
#include "program/app/ColvexApp.h"
#include "program/core/ProgramState.h"
#include "program/core/ServerCardata.h"
#include "program/model/vehicle/Car.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

class AutomationTest : public ::testing::Test {
protected:
    AutomationTest()
    {
        // The members are built before this body runs, so app is constructed while this profile is
        // not yet registered.
        fw::SetAppProfile(&profile);
        for (CCar& car : g_Cars) {
            // Rebuilding in place keeps the address of each slot and drops whatever an earlier
            // test left in it. The destructor must run first so that the old object gives up what
            // it holds.
            car.~CCar();
            new (&car) CCar();
        }
        g_nCars = 0;
        g_ServerCardata.Clear();
        g_ServerCardata.Init();
        g_CoeffRest = 0.1;
        g_CoeffFriction = 0.6;
        g_SecCollK = 0.1;
        g_ImpactPoint = Tensa::Vector3d(0, 0, 0);
        g_ContactPlaneDir = Tensa::Vector2d(100, 0);
        SetDdeHost(&host);
        SetOptimizerLink(&optimizer);
    }
    ~AutomationTest() override
    {
        // The links and the profile point at members, which are destroyed after this body; left
        // registered, they would dangle into the next test.
        SetDdeHost(nullptr);
        SetOptimizerLink(nullptr);
        fw::SetAppProfile(nullptr);
    }

    // Carries nothing out: each request becomes one text in call order, so a test can compare the
    // whole log. PostCommand(Target::MainFrame, 5) gives "frame post 5". The three flags are the
    // answers a test chooses beforehand.
    struct Host : DdeHost {
        bool HasMainFrame() override { return mainFrame; }
        bool PlanViewActive() override { return planView; }
        void PostCommand(Target t, int id) override { log.push_back(Name(t) + L" post " + std::to_wstring(id)); }
        void SendCommand(Target t, int id) override { log.push_back(Name(t) + L" send " + std::to_wstring(id)); }
        void PostMessage(uint32_t m) override { log.push_back(L"message " + std::to_wstring(m)); }
        void Save2DAnimFrame() override { log.push_back(L"frame"); }
        void InvalidateMainFrame() override { log.push_back(L"invalidate frame"); }
        void InvalidatePlanView() override { log.push_back(L"invalidate view"); }
        void OpenProject(const std::wstring& p) override { log.push_back(L"open " + p); }
        void SaveProjectAs(const std::wstring& p) override { log.push_back(L"save " + p); }
        bool SaveClipboardPicture(const std::wstring& p) override
        {
            log.push_back(L"svg " + p);
            return true;
        }
        bool HasBackgroundPicture() override { return picture; }
        void ReloadBackground(const std::wstring& p) override { log.push_back(L"reload " + p); }
        void SetBackgroundScale(double s) override { log.push_back(L"scale " + std::to_wstring(s)); }
        void LoadCars() override { log.push_back(L"load cars"); }
        static std::wstring Name(Target t) { return t == Target::MainFrame ? L"frame" : L"view"; }

        bool mainFrame = false, planView = false, picture = false;
        std::vector<std::wstring> log;
    } host;

    struct Optimizer : OptimizerLink {
        // The result depends on the index, so a mixed-up vehicle shows: vehicle 2 gives 12.
        double GetCarEES(int car) override { return 10.0 + car; }
        double GetTargetEES(int car) override { return target[car]; }
        void SetTargetEES(int car, double v) override { target[car] = v; }
        double EvaluateSolution() override { return 1.25; }
        void SetCarNewStart(int car) override { newStarts.push_back(car); }
        // One slot for each vehicle index from 0 to 31.
        double target[32] = {};
        std::vector<int> newStarts;
    } optimizer;

    fw::Profile profile;
    fw::ScopedRecordingMessages messages;
    CColvexApp app;
};
