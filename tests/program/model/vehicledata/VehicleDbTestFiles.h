#pragma once
// SQLite vehicle databases made by the tests: a file, its tables and rows
// from SQL text, and the program folder pointed at the test's folder.
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/app/ColvexApp.h"
#include "program/core/ProgramState.h"
#include "tests/support/SourcePaths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace vehicledb_test {

inline void MakeDatabase(const std::filesystem::path& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string why = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << why;
}

// The program folder is the test's folder; English texts; a profile in
// memory; message boxes recorded.
class VehicleDbTest : public ::testing::Test {
protected:
    VehicleDbTest()
    {
        m_app.GetResourceHandler().SetLangDir(fw::FromUtf8(test_support::LangDirUtf8()));
        m_bLoaded = m_app.GetResourceHandler().SetLangFile(L"eng64.dll") == 1;
        m_savedModulePath = g_strModulePath;
        m_savedDbPath = g_strVehicleDBDir;
        g_strModulePath = m_folder.Wide() + L"/";
        fw::SetAppProfile(&m_profile);
    }
    ~VehicleDbTest() override
    {
        fw::SetAppProfile(nullptr);
        g_strModulePath = m_savedModulePath;
        g_strVehicleDBDir = m_savedDbPath;
    }
    void SetUp() override { ASSERT_TRUE(m_bLoaded) << "eng64.lng did not load"; }

    KZVLib::CKZVWinApp m_app;
    fw::ScopedRecordingMessages m_messages;
    test_support::TempFolder m_folder;
    fw::Profile m_profile;
    bool m_bLoaded = false;
    std::wstring m_savedModulePath;
    std::wstring m_savedDbPath;
};

} // namespace vehicledb_test
