#pragma once
// What the application helpers need around them in a test: a profile held in
// memory, an application object with the shipped English strings, recorded
// message boxes and a fresh vehicle table.
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/core/AppHelpers.h"
#include "program/model/vehicle/Car.h"

#include <gtest/gtest.h>

#include <new>
#include "tests/support/SourcePaths.h"

class AppTest : public ::testing::Test {
protected:
    AppTest()
    {
        fw::SetAppProfile(&profile);
        app.GetResourceHandler().SetLangDir(fw::FromUtf8(test_support::LangDirUtf8()));
        loaded = app.GetResourceHandler().SetLangFile(L"eng64.dll") == 1;
        FreshVehicles();
    }
    // The vehicles a test set up go with it: a later test in the same process
    // starts from none, as the program does.
    ~AppTest() override
    {
        FreshVehicles();
        fw::SetAppProfile(nullptr);
    }
    static void FreshVehicles()
    {
        for (CCar& car : g_Cars) {
            car.~CCar();
            new (&car) CCar();
        }
        g_nCars = 0;
    }

    void SetUp() override { ASSERT_TRUE(loaded) << "eng64.lng did not load"; }

    std::wstring Str(uint32_t n) const { return app.AppMyLoadString(n, 0); }

    fw::Profile profile;
    KZVLib::CKZVWinApp app;
    fw::ScopedRecordingMessages messages;
    bool loaded = false;
};
