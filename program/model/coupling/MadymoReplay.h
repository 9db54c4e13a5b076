#pragma once
// The one occupant replay of the program, reached from the 3D window's load
// command, from a finished batch run, and through the lower layers' access.
#include "program/core/OccupantReplay.h"
#include "program/model/coupling/MadymoKin3.h"
#include "program/model/coupling/MadymoRun.h"
#include "program/model/coupling/Kin3Link.h"
#include "program/model/coupling/OccupantLinks3D.h"

#include <functional>

class MadymoReplay : public OccupantReplayAccess,
                     public Kin3Reader,
                     public OccupantReplayLink,
                     public View3DKinematicsLink {
public:
    // Kin3Reader
    bool Load(const std::wstring& path) override { return m_Kin3.Load(path) == 1; }
    // OccupantReplayLink
    void LoadKinematics(const std::wstring& kn3Path) override { m_Kin3.Load(kn3Path); }
    void RecordVideo(const std::wstring& aviPath) override
    {
        if (recordVideo) recordVideo(aviPath);
    }
    // OccupantReplayAccess
    bool IsLoaded() override { return m_Kin3.IsLoaded(); }
    void Draw2D(Zeichna::DrawContext& dc, double t) override { m_Kin3.Draw2D(dc, t); }
    void GetTimeRange(double& first, double& last) override { m_Kin3.GetTimeRange(first, last); }
    void Clear() override { m_Kin3.Clear(); }
    // View3DKinematicsLink
    bool HasFrames() const override { return !m_Kin3.Frames().empty(); }
    void Draw3D(Zeichna::DrawContext& dc, double t) override { m_Kin3.Draw3D(dc, t); }

    CMadymoKin3& Kin3() { return m_Kin3; }
    // The 3D window's video of the replay; none without the window.
    std::function<void(const std::wstring& aviPath)> recordVideo;

private:
    CMadymoKin3 m_Kin3;
};

MadymoReplay& TheMadymoReplay();
// Puts the replay behind the 3D window's reader and drawing, the batch run's
// link and the lower layers' access.
void InstallMadymoReplay();
