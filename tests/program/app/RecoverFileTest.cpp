/*
 * Checks how a run that ended badly is noticed and how its copy is written and opened again.
 * CheckRecoveryAtStart() reads the RECOVER key left by the run before, sets g_bRecoverPending from
 * it and then stores 1 for the current run; MarkCleanEnd() stores 0. AutoSaveTick() compares the
 * minute of the manual clock with the last one taken and writes the copy when the interval is
 * reached and no offer is pending. The tests share these globals and the profile, so each case
 * sets them anew.
 */
#include "tests/program/app/ProgramResetSupport.h"

#include <cstring>

namespace {

class RecoverFile : public ProgramResetTest {
protected:
    void SetMinute(uint16_t minute) { m_clock.clock.now.minute = minute; }
    bool Written() const { return Exists(RecoveryFilePath()); }
    // Removing a file that does not exist is no error here, so a case may start with this even
    // when the one before wrote nothing.
    void RemoveCopy() const { std::filesystem::remove(fw::ToUtf8(RecoveryFilePath())); }
};

// Only a stored 1 counts as an unclean end, and even then an interval of 0 or CHECKRECOVER set to
// 0 suppresses the offer.
TEST_F(RecoverFile, StartCheckOffersTheCopyOnlyAfterAnUncleanEnd)
{
    struct Case {
        const char* label;
        const wchar_t* saveInter; // null: key absent
        const wchar_t* recover;
        const wchar_t* checkRecover;
        int32_t pending;
    } cases[] = {
        {"first start", nullptr, nullptr, nullptr, 0},       {"clean end", nullptr, L"0", nullptr, 0},
        {"unclean end", nullptr, L"1", nullptr, 1},          {"unclean end, offers on", L"4", L"1", L"1", 1},
        {"storage interval 0", L"0", L"1", nullptr, 0},      {"offers switched off", nullptr, L"1", L"0", 0},
        {"only 1 means running", nullptr, L"2", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The check itself writes RECOVER, so an absent key has to be restored for each case.
        for (const wchar_t* key : {L"SAVEINTER", L"RECOVER", L"CHECKRECOVER"}) m_profile.DeleteKey(L"PARAMETERS", key);
        if (c.saveInter) m_profile.WriteString(L"PARAMETERS", L"SAVEINTER", c.saveInter);
        if (c.recover) m_profile.WriteString(L"PARAMETERS", L"RECOVER", c.recover);
        if (c.checkRecover) m_profile.WriteString(L"PARAMETERS", L"CHECKRECOVER", c.checkRecover);
        // Starts from the opposite of the expected value, so the check has to set the mark both
        // ways and cannot just leave it.
        g_bRecoverPending = 1 - c.pending;
        CheckRecoveryAtStart();
        EXPECT_EQ(g_bRecoverPending, c.pending);
        EXPECT_EQ(Stored(L"PARAMETERS", L"RECOVER"), L"1");
    }
}

TEST_F(RecoverFile, CleanEndLeavesNothingToOfferAtTheNextStart)
{
    CheckRecoveryAtStart();
    MarkCleanEnd();
    EXPECT_EQ(Stored(L"PARAMETERS", L"RECOVER"), L"0");
    // Finds the 0 and offers nothing, but stores 1 again. The next check, with no clean end
    // between, reads that 1 as a run that was killed.
    CheckRecoveryAtStart();
    EXPECT_EQ(g_bRecoverPending, 0);
    // A run killed before its clean end.
    CheckRecoveryAtStart();
    EXPECT_EQ(g_bRecoverPending, 1);
}

// The distance between the two minutes counts in either direction and is not taken round the hour:
// 58 to 0 is 58, well over 5, though only two minutes have passed. From 20 back to 15 is 5 and
// saves, from 3 to 7 is 4 and does not. The last minute moves only when a tick is due, even if a
// pending offer holds back the copy.
TEST_F(RecoverFile, TicksSaveWhenTheMinuteOfTheHourMovedByTheInterval)
{
    struct Case {
        const char* label;
        int16_t interval;
        int32_t lastMinute;
        uint16_t minute;
        int32_t pending;
        bool written;
        int32_t lastAfter;
    } cases[] = {
        {"interval 1, same minute", 1, 0, 0, 0, false, 0},
        {"interval 1, next minute", 1, 0, 1, 0, true, 1},
        {"no autosave", 0, 0, 30, 0, false, 0},
        {"interval 2 from the start, minute 1", 2, 0, 1, 0, false, 0},
        {"interval 2 from the start, minute 2", 2, 0, 2, 0, true, 2},
        {"interval 2 from the start, minute 59", 2, 0, 59, 0, true, 59},
        {"the hour wraps: 58 to 0", 5, 58, 0, 0, true, 0},
        {"4 minutes on with interval 5", 5, 3, 7, 0, false, 3},
        {"backwards by the interval", 5, 20, 15, 0, true, 15},
        {"offer pending: minute taken, no copy", 1, 0, 1, 1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RemoveCopy();
        m_cursors.service.shown.clear();
        g_nAutoSaveInter = c.interval;
        g_nLastAutoSaveMinute = c.lastMinute;
        g_bRecoverPending = c.pending;
        SetMinute(c.minute);
        AutoSaveTick();
        EXPECT_EQ(Written(), c.written);
        EXPECT_EQ(g_nLastAutoSaveMinute, c.lastAfter);
        EXPECT_EQ(g_bRecoverPending, c.pending);
    }
}

// Writing the copy is not a save: the project keeps its path and its marks for unsaved changes,
// and nothing enters the list of recent files.
TEST_F(RecoverFile, TheCopyLeavesTheProjectItsNameAndChanges)
{
    BuildProject(2, 3, 2);
    g_strDocPath = m_dir.Wide("accident.pro");
    g_strProjectFileName = L"accident.pro";
    g_bModified = 1;
    g_bDataModified = 1;
    g_bCarChanged[1] = 1;
    SetMinute(1);
    AutoSaveTick();

    const std::string bytes = test_support::ReadFile(fw::ToUtf8(RecoveryFilePath()));
    // The version is read from bytes 4 to 7, so at least eight are needed.
    ASSERT_GE(bytes.size(), 8u);
    int32_t version = 0;
    std::memcpy(&version, bytes.data() + 4, 4);
    EXPECT_EQ(version, 0x13131442);
    EXPECT_EQ(g_strDocPath, m_dir.Wide("accident.pro"));
    EXPECT_EQ(g_strProjectFileName, L"accident.pro");
    EXPECT_EQ(g_bModified, 1);
    EXPECT_EQ(g_bDataModified, 1);
    EXPECT_EQ(g_bCarChanged[1], 1);
    EXPECT_TRUE(m_host.recent.empty());
    EXPECT_TRUE(m_host.resets.empty());
    EXPECT_TRUE(m_messages.service.shown.empty());
}

TEST_F(RecoverFile, ReadingOpensWithoutAskingAndFindsTheBareName)
{
    BuildProject(1, 2, 1);
    g_strPrintTitle = L"Saved for recovery";
    WriteRecoverFile();
    // The title and the modified mark differ from the copy, so the old title can return only from
    // the file, and a save question would have its reason.
    g_strPrintTitle = L"Edited since";
    g_bModified = 1;

    // Null stands for the program's own recovery copy.
    ASSERT_EQ(ReadRecoverFile(nullptr), 1);
    // Operation 104 skips the save-changes question.
    EXPECT_TRUE(m_messages.service.shown.empty());
    ASSERT_FALSE(m_host.resets.empty());
    EXPECT_EQ(m_host.resets.back(), (std::pair<int32_t, int32_t>{0, PROJ_OPENRECOVER}));
    EXPECT_EQ(g_strPrintTitle, L"Saved for recovery");
    EXPECT_EQ(g_nCars, 1);

    // A full path handed over from outside opens the same way.
    const std::wstring outside = Saved("outside.pro");
    // Emptied so that the title checked below must come from the file just named.
    g_strPrintTitle.clear();
    ASSERT_EQ(ReadRecoverFile(outside.c_str()), 1);
    EXPECT_EQ(g_strPrintTitle, L"Saved for recovery");
    // A path handed in stays the project's path, whereas the program's own copy opens without one.
    EXPECT_EQ(g_strDocPath, outside);
}

// With both variables unset there is no folder for the copy and the path is empty. The tick still
// takes the minute, so it does not try again until the next interval, and it shows no message.
TEST_F(RecoverFile, WithoutAPrivateFolderNothingIsWritten)
{
    test_support::ScopedEnv noState("XDG_STATE_HOME", nullptr);
    test_support::ScopedEnv noHome("HOME", nullptr);
    ASSERT_TRUE(RecoveryFilePath().empty());
    SetMinute(1);
    AutoSaveTick();
    EXPECT_EQ(g_nLastAutoSaveMinute, 1);
    EXPECT_TRUE(m_messages.service.shown.empty());
    EXPECT_TRUE(m_cursors.service.shown.empty());
}

} // namespace
