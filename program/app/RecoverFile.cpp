#include "program/app/RecoverFile.h"

#include "platform/fw/Clock.h"
#include "platform/fw/Profile.h"
#include "program/core/ProgramState.h"
#include "program/project/ProjectFileOp.h"

#include <cstdlib>

int32_t g_bRecoverPending = 0;
int32_t g_nLastAutoSaveMinute = 0;

namespace {

constexpr const wchar_t* kSectionParameters = L"PARAMETERS";

int32_t ReadInt(const wchar_t* key, int32_t def)
{
    return fw::AppProfile().GetInt(kSectionParameters, key, def);
}

} // namespace

void WriteRecoverFile()
{
    // Without a private recovery folder there is nowhere safe to write the copy.
    const std::wstring path = RecoveryFilePath();
    if (path.empty()) return;
    ProjectFileOp(g_hwndView, PROJ_SAVECOPY, path, 0, kProVersionCurrent);
}

int ReadRecoverFile(const wchar_t* path)
{
    // The bare name is looked up in the recovery folder by the opener.
    return ProjectFileOp(g_hwndView, PROJ_OPENRECOVER, path ? std::wstring(path) : std::wstring(kRecoverFileName), 0,
                         kProVersionCurrent);
}

void CheckRecoveryAtStart()
{
    g_bRecoverPending = 0;
    if (ReadInt(L"SAVEINTER", 1) != 0 && ReadInt(L"RECOVER", 0) == 1) g_bRecoverPending = 1;
    fw::AppProfile().WriteInt(kSectionParameters, L"RECOVER", 1);
    if (ReadInt(L"CHECKRECOVER", 1) == 0) g_bRecoverPending = 0;
}

void AutoSaveTick()
{
    if (g_nAutoSaveInter == 0) return;
    // Minutes of the hour, not elapsed time: a save also falls due when the hour wraps.
    const int32_t minute = fw::Clock().Now().minute;
    if (std::abs(g_nLastAutoSaveMinute - minute) < g_nAutoSaveInter) return;
    g_nLastAutoSaveMinute = minute;
    // The copy an unclean end left stays until the user has answered the offer.
    if (!g_bRecoverPending) WriteRecoverFile();
}

void MarkCleanEnd()
{
    fw::AppProfile().WriteInt(kSectionParameters, L"RECOVER", 0);
}
