#pragma once
// The program state reset and the recovery file in a test: the project
// dispatcher's fixture with its recovery folder in the test's folder, a
// profile held in memory, the application object (headless) with the shipped
// English strings, the real reset behind the recording host, a manual clock and
// recorded links to the windows the reset reaches.
#include "platform/fw/Clock.h"
#include "platform/fw/Profile.h"
#include "program/app/ColvexApp.h"
#include "program/app/ProgramReset.h"
#include "program/app/RecoverFile.h"
#include "program/core/RegistryIO.h"
#include "program/project/diagrams/DiaWindowList.h"
#include "tests/program/project/ProjectFileOpSupport.h"

#include <string>
#include <vector>
#include "tests/support/SourcePaths.h"

class RecordingResetLinks : public ProgramResetLinks {
public:
    RecordingResetLinks() { SetProgramResetLinks(this); }
    ~RecordingResetLinks() override { SetProgramResetLinks(nullptr); }
    RecordingResetLinks(const RecordingResetLinks&) = delete;
    RecordingResetLinks& operator=(const RecordingResetLinks&) = delete;

    void ClearOccupantReplay() override
    {
        calls.push_back(L"occupant replay");
        ProgramResetLinks::ClearOccupantReplay();
    }
    void ResetSideView(double lengthFactor) override
    {
        calls.push_back(L"side view");
        sideViewLength = lengthFactor;
    }
    void ResetView3D() override { calls.push_back(L"view 3D"); }
    void ClearFEModel() override { calls.push_back(L"fe model"); }

    size_t Count(const std::wstring& call) const
    {
        size_t n = 0;
        for (const std::wstring& c : calls) n += c == call;
        return n;
    }

    std::vector<std::wstring> calls;
    double sideViewLength = 0;
};

class ProgramResetTest : public ProjectFileOpTest {
protected:
    ProgramResetTest()
    {
        fw::SetAppProfile(&m_profile);
        m_app.GetResourceHandler().SetLangDir(fw::FromUtf8(test_support::LangDirUtf8()));
        m_loaded = m_app.GetResourceHandler().SetLangFile(L"eng64.dll") == 1;
        m_host.onReset = [](int32_t first, int32_t op) { InitProgramState(static_cast<int16_t>(first), op); };
        g_bRecoverPending = 0;
        g_nLastAutoSaveMinute = 0;
        g_nAutoSaveInter = 1;
        g_nMessageLevel = 0xFFFF;
    }
    ~ProgramResetTest() override
    {
        g_bRecoverPending = 0;
        g_nLastAutoSaveMinute = 0;
        // What the reset leaves behind that other tests do not expect.
        g_DiaWindows.m_Windows.clear();
        fw::SetAppProfile(nullptr);
    }

    void SetUp() override { ASSERT_TRUE(m_loaded) << "eng64.lng did not load"; }

    std::wstring Stored(const wchar_t* section, const wchar_t* key) const
    {
        return m_profile.HasKey(section, key) ? m_profile.GetString(section, key, L"") : L"(none)";
    }

    fw::Profile m_profile;
    CColvexApp m_app;
    bool m_loaded = false;
    fw::ScopedManualClock m_clock;
    RecordingResetLinks m_links;
};
