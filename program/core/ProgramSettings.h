#pragma once
// Folders, update switches, drawing exchange switches and the remembered
// answers of the Yes/No questions.
#include "program/core/RegistryIO.h"

#include <cstdint>

class CProgramSettings : public CRegistryIO {
public:
    void Save() override;
    void Load() override;

    // The remembered answer of question n (0 to 31); 0 for any other n.
    int GetFlag(int n) const;
    // Sets or clears bit n; numbers outside 0 to 31 change nothing.
    void SetFlag(int n, bool on);

    uint32_t m_Color = 255u | 80u << 8 | 80u << 16;
    int32_t m_bAutoUpdateProjPath = 0;
    int32_t m_bAutoUpdateAnimPath = 0;
    int32_t m_bAutoUpdateBmpPath = 0;
    int32_t m_bAutoUpdateDxfPath = 0;
    int32_t m_bExplodeBlocks = 0;
    int32_t m_bReadUnreferencedBlocks = 0;
    int32_t m_bWriteUnreferencedBlocks = 0;
    int32_t m_bBackwardSimKinematic = 0;
    int32_t m_bABS = 0;
    int32_t m_bAutGenVehOutline = 0;
    bool m_bSaveBmpInPro = false;
    bool m_bSaveDXObjects = false;
    // Held for the run only.
    uint32_t m_RememberedAnswers = 0;
};

// The one program settings object, made (and registered) at the first call;
// it lives to program exit.
CProgramSettings* GetProgramSettings();
