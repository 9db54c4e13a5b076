/*
 * Moves the switches between the object's fields and the application profile, and keeps the
 * remembered answers as single bits in memory. Load supplies a default for each entry the profile
 * lacks. It has to run before Save, which would otherwise write the zeros of a new object over
 * switches whose default is 1.
 */
#include "program/core/ProgramSettings.h"

#include "platform/fw/Profile.h"
#include "program/core/ProgramState.h"

#include <memory>

void CProgramSettings::Load()
{
    const fw::Profile& p = fw::AppProfile();
    m_bAutoUpdateProjPath = p.GetInt(L"DIRECTORIES", L"AUTOUPDATE_PROJPATH", 1);
    m_bAutoUpdateAnimPath = p.GetInt(L"DIRECTORIES", L"AUTOUPDATE_ANIMPATH", 1);
    m_bAutoUpdateBmpPath = p.GetInt(L"DIRECTORIES", L"AUTOUPDATE_BMPPATH", 1);
    m_bAutoUpdateDxfPath = p.GetInt(L"DIRECTORIES", L"AUTOUPDATE_DXFPATH", 1);
    m_bExplodeBlocks = p.GetInt(L"DXFIMPORT", L"EXPLODEBLOCKS", 0);
    m_bReadUnreferencedBlocks = p.GetInt(L"DXFIMPORT", L"READUNREFERENCEDBLOCKS", 0);
    m_bWriteUnreferencedBlocks = p.GetInt(L"DXFEXPORT", L"WRITEUNREFERENCEDBLOCKS", 0);
    m_bBackwardSimKinematic = p.GetInt(L"PARAMETERS", L"BACKWARDSSIMKINEMATIC", 1);
    m_bABS = p.GetInt(L"PARAMETERS", L"ABS", 0);
    m_bAutGenVehOutline = p.GetInt(L"PARAMETERS", L"AUTGENVEHOUTLINE", 1);
    // The comparison reduces the number to true or false. The integer fields above keep it as
    // read, so a stored 2 stays 2 and is saved as 2.
    m_bSaveBmpInPro = p.GetInt(L"PARAMETERS", L"SAVEBMPINPRO", 0) != 0;
    m_bSaveDXObjects = p.GetInt(L"PARAMETERS", L"SAVEDXOBJECTS", 0) != 0;
}

void CProgramSettings::Save()
{
    fw::Profile& p = fw::AppProfile();
    p.WriteString(L"DIRECTORIES", L"TESKER", g_strVehicleDBDir);
    p.WriteInt(L"DIRECTORIES", L"AUTOUPDATE_PROJPATH", m_bAutoUpdateProjPath);
    p.WriteInt(L"DIRECTORIES", L"AUTOUPDATE_ANIMPATH", m_bAutoUpdateAnimPath);
    p.WriteInt(L"DIRECTORIES", L"AUTOUPDATE_BMPPATH", m_bAutoUpdateBmpPath);
    p.WriteInt(L"DIRECTORIES", L"AUTOUPDATE_DXFPATH", m_bAutoUpdateDxfPath);
    p.WriteInt(L"DXFIMPORT", L"EXPLODEBLOCKS", m_bExplodeBlocks);
    p.WriteInt(L"DXFIMPORT", L"READUNREFERENCEDBLOCKS", m_bReadUnreferencedBlocks);
    p.WriteInt(L"DXFEXPORT", L"WRITEUNREFERENCEDBLOCKS", m_bWriteUnreferencedBlocks);
    p.WriteInt(L"PARAMETERS", L"SAVEBMPINPRO", m_bSaveBmpInPro ? 1 : 0);
    p.WriteInt(L"PARAMETERS", L"SAVEDXOBJECTS", m_bSaveDXObjects ? 1 : 0);
}

int CProgramSettings::GetFlag(int n) const
{
    // Shifting a 32-bit value by a negative count or by 32 and more is undefined.
    if (n < 0 || n > 31) return 0;
    return (m_RememberedAnswers >> n) & 1u;
}

void CProgramSettings::SetFlag(int n, bool on)
{
    if (n < 0 || n > 31) return;
    // SetFlag(3, true) on 0 stores 8, and GetFlag(3) then yields (8 >> 3) & 1 = 1.
    if (on)
        m_RememberedAnswers |= 1u << n;
    else
        m_RememberedAnswers &= ~(1u << n);
}

// Callers borrow the pointer and must not delete it.
CProgramSettings* GetProgramSettings()
{
    static std::unique_ptr<CProgramSettings> settings;
    if (!settings) settings = std::make_unique<CProgramSettings>();
    return settings.get();
}
