#pragma once
// Opening and saving through the dispatcher: a recording host whose reset
// empties the project as the program's reset does, the private temporary
// folder and the user's state folder inside the test's folder, recorded
// cursors, the undo store on and empty.
#include "platform/fw/CodePage.h"
#include "platform/fw/Cursor.h"
#include "program/core/ProgramState.h"
#include "program/project/ProjectFileOp.h"
#include "program/project/UndoRedo.h"
#include "tests/program/project/ProjectFileSupport.h"
#include "tests/program/project/RecordingProjectHost.h"

#include <filesystem>
#include <string>

class ProjectFileOpTest : public ProjectFileTest {
protected:
    ProjectFileOpTest()
        : m_tmpText((m_dir / "tmp").string()), m_stateText((m_dir / "state").string()),
          m_tmp("TMPDIR", m_tmpText.c_str()), m_state("XDG_STATE_HOME", m_stateText.c_str())
    {
        std::filesystem::create_directories(m_dir / "tmp");
        std::filesystem::create_directories(m_dir / "prog");
        m_host.programDirectory = m_dir.Wide("prog") + L"/";
        m_host.onReset = [this](int32_t, int32_t) {
            // Messages shown before the reset stay to be checked.
            const auto shown = m_messages.service.shown;
            ResetProject();
            m_messages.service.shown = shown;
            g_strDocPath.clear();
            g_strProjectFileName.clear();
        };
        g_strDocPath.clear();
        g_bModified = 0;
        g_bSimStarted = 0;
        g_nMessageLevel = 0x10;
        g_bUndoOn = 1;
        g_UndoRedo.m_nDepth = 10;
        g_UndoRedo.Reset();
    }
    ~ProjectFileOpTest() override
    {
        g_UndoRedo.Reset();
        g_strDocPath.clear();
    }

    // Saves the current project as a file to open, without the dispatcher.
    std::wstring Saved(const char* name)
    {
        EXPECT_EQ(SaveProject(Path(name), kProOpSaveCopy, 0), 0);
        return Path(name);
    }

    static bool Exists(const std::wstring& path) { return std::filesystem::exists(fw::ToUtf8(path)); }
    static bool SnapshotExists(int32_t n) { return Exists(g_UndoRedo.GetSnapshotName(n)); }

    std::string m_tmpText;
    std::string m_stateText;
    test_support::ScopedEnv m_tmp;
    test_support::ScopedEnv m_state;
    RecordingProjectHost m_host;
    fw::ScopedRecordingCursors m_cursors;
};
