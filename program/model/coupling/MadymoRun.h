#pragma once
// Starting the occupant solver on the include files, alone or over the
// forty restraint cases of a series.
#include "program/model/coupling/MadymoFiles.h"

#include <string>

// The window that shows a long run and lets the user cancel it.
class MadymoStatus {
public:
    virtual ~MadymoStatus() = default;
    virtual void Show() {}
    virtual void SetTexts(const std::wstring& first, const std::wstring& second) { (void)first, (void)second; }
    virtual void SetProgress(int percent) { (void)percent; }
    virtual void Close() {}
    // Lets the windows repaint while the solver works.
    virtual void Pump() {}
    virtual bool Cancelled() { return false; }
};

// Where a finished batch run's kinematics go: the 3D view's replay and its
// video. Empty until the replay is built.
class OccupantReplayLink {
public:
    virtual ~OccupantReplayLink() = default;
    virtual void LoadKinematics(const std::wstring& kn3Path) { (void)kn3Path; }
    virtual void RecordVideo(const std::wstring& aviPath) { (void)aviPath; }
};
OccupantReplayLink& TheOccupantReplayLink();
// Not owned; null puts the empty link back.
void SetOccupantReplayLink(OccupantReplayLink* link);

// The solver's model deck for the seat, the drive side and the restraints.
std::wstring MadymoModelName(const CarMadymoParams& p);

enum class MadymoRunResult {
    NotRun,      // the solver program is missing: nothing written, nothing started
    Started,     // interactive: the solver works on by itself
    Finished,    // batch: ended and its kinematics handed on
    Cancelled,   // batch: the user stopped it
    StartFailed, // the launcher could not be started; the user was told why
};

// One run. Batch runs wait for the solver with the status window pumping
// and load its ".kn3" into the replay and record a video; an interactive run
// waits at most 500 ms.
MadymoRunResult RunSolver(MadymoRunValues& values, bool batch, MadymoStatus& status);

// The forty cases, each in its own folder under the results folder. Stops at
// a cancel or at a launcher that cannot be started. The results folder comes
// back as it was; the values and the record keep the last case.
MadymoRunResult OnCalculateAll(MadymoRunValues& values, MadymoStatus& status);
