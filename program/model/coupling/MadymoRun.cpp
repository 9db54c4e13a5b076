/*
 * Runs the external occupant solver through a batch launcher, for one case or for a series of
 * forty. A run turns the parameters into a model name, writes the include files and starts the
 * launcher in the solver's folder; in batch mode it also waits and hands the kinematics to the
 * replay link. The series sets the parameters case by case and repeats that batch run, going on
 * only as long as the runs finish.
 */
#include "program/model/coupling/MadymoRun.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Cursor.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Process.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

OccupantReplayLink g_emptyReplay;
// Never null, so a batch run calls it without a test; with no replay installed the calls do
// nothing.
OccupantReplayLink* g_replay = &g_emptyReplay;

struct SeriesCase {
    int airbag, seatBelt, shoulderOnly, lapOnly, sideImpact;
};
// Five belt variants without the airbag, then the same five with it. Case n is row n - 1, so case
// 8 is the airbag with the shoulder belt alone.
constexpr SeriesCase kSeriesCases[10] = {
    {0, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 1, 1, 0, 0}, {0, 1, 0, 1, 0}, {0, 1, 0, 0, 1},
    {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 1, 1, 0, 0}, {1, 1, 0, 1, 0}, {1, 1, 0, 0, 1},
};

} // namespace

OccupantReplayLink& TheOccupantReplayLink()
{
    return *g_replay;
}
void SetOccupantReplayLink(OccupantReplayLink* link)
{
    g_replay = link ? link : &g_emptyReplay;
}

// Seat and drive side give the base name; departures from airbag and full belt are appended. The
// first belt flag set wins, and without a belt these flags are ignored. A left-hand drive driver
// with a lap belt and no airbag gives Driver_woAirbag_Lapbelt.
std::wstring MadymoModelName(const CarMadymoParams& p)
{
    std::wstring name =
        p.seatSide == 1 ? (p.leftHandDrive ? L"Occupant" : L"DriverR") : (p.leftHandDrive ? L"Driver" : L"OccupantL");
    if (!p.airbag) name += L"_woAirbag";
    if (p.seatBelt) {
        if (p.shoulderBeltOnly)
            name += L"_Shoulderbelt";
        else if (p.lapBeltOnly)
            name += L"_Lapbelt";
        else if (p.sideImpact)
            name += L"_SideImpact";
    } else {
        name += L"_woSeatBelt";
    }
    return name;
}

MadymoRunResult RunSolver(MadymoRunValues& values, bool batch, MadymoStatus& status)
{
    fw::ScopedWaitCursor wait;
    // Changes the caller's values too, and has to come before the include files are written from
    // them.
    if (values.params.sideImpact) values.params.pretensioner = 0;
    if (!WriteIncludeFiles(values)) return MadymoRunResult::NotRun;

    const fs::path folder = MadymoSolverFolder(values);
    const fs::path launcher = folder / (batch ? "run_Madymo_b.bat" : "run_Madymo.bat");
    const std::wstring model = MadymoModelName(values.params);
    fw::StartRequest request;
    request.program = launcher;
    request.arguments = {model, values.resultsFolder};
    request.options.workingDir = folder;
    // A batch run is waited for here, pumping, so that it can be cancelled;
    // an interactive one is left to run after a short look.
    request.options.waitMs = batch ? fw::StartOptions::kNoWait : 500;
    request.options.keepChild = batch;
    fw::ProcessLauncher& processes = fw::Processes();
    const fw::StartResult started = processes.Start(request);
    if (!started.Started()) {
        // A failure that still carries a pid counts as started for an interactive run, but ends a
        // batch run.
        if (started.pid != 0) {
            fw::ShowMessage(L"GetExitCodeProcess() failed\n");
            return batch ? MadymoRunResult::StartFailed : MadymoRunResult::Started;
        }
        // Loading the case's ".kn3" now would show what an earlier run left there.
        fw::ShowMessage(L"The occupant solver could not be started: " + fw::FromUtf8(launcher.string()) + L"\n" +
                            fw::FromUtf8(fw::DescribeStart(started)),
                        fw::MB_OK | fw::MB_ICONERROR);
        return MadymoRunResult::StartFailed;
    }
    if (!batch) return MadymoRunResult::Started;

    if (started.status == fw::StartStatus::Running) {
        while (processes.IsRunning(started.pid)) {
            status.Pump();
            if (status.Cancelled()) {
                processes.Terminate(started.pid);
                return MadymoRunResult::Cancelled;
            }
            // Keeps the wait from occupying a processor core, while a cancel is still noticed
            // quickly.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The files are expected under the model's name, for instance
    // 3drvwos/Driver_woAirbag_Shoulderbelt.kn3. The kinematics are loaded first because the video
    // shows the loaded replay.
    const std::wstring base = values.resultsFolder + L"/" + model;
    g_replay->LoadKinematics(base + L".kn3");
    g_replay->RecordVideo(base + L".avi");
    return MadymoRunResult::Finished;
}

MadymoRunResult OnCalculateAll(MadymoRunValues& values, MadymoStatus& status)
{
    // Kept because each case overwrites the folder in the values with its own, such as 7occsco.
    const std::wstring results = values.resultsFolder;
    static constexpr const wchar_t* kContact[2] = {L"wos", L"sco"};
    static constexpr const wchar_t* kSeat[2] = {L"drv", L"occ"};
    MadymoRunResult last = MadymoRunResult::Finished;
    int number = 0;
    status.Show();
    for (int contact = 0; contact < 2 && last == MadymoRunResult::Finished; ++contact)
        for (int seat = 0; seat < 2 && last == MadymoRunResult::Finished; ++seat) {
            values.params.sideContact = contact;
            values.params.seatSide = seat;
            const std::wstring suffix = std::wstring(kSeat[seat]) + kContact[contact];
            for (int n = 1; n <= 10 && last == MadymoRunResult::Finished; ++n) {
                values.resultsFolder = results + L"/" + std::to_wstring(n) + suffix;
                std::error_code ignored;
                fs::create_directory(fs::path(fw::ToUtf8(values.resultsFolder)), ignored);
                const SeriesCase& c = kSeriesCases[n - 1];
                CarMadymoParams& p = values.params;
                p.airbag = c.airbag;
                p.seatBelt = c.seatBelt;
                p.shoulderBeltOnly = c.shoulderOnly;
                p.lapBeltOnly = c.lapOnly;
                p.sideImpact = c.sideImpact;
                p.pretensioner = 0;
                ++number;
                status.SetTexts(std::to_wstring(number) + L"/40", MadymoModelName(p));
                // Whole percent, set before the case runs: the first shows 2, and the last shows
                // 100 while still working.
                status.SetProgress(number * 100 / 40);
                // A result other than Finished ends all three loops through their conditions, so
                // the window is still closed and the results folder put back.
                last = RunSolver(values, true, status);
                // Without a solver nothing of the series can run.
                if (last == MadymoRunResult::NotRun) break;
            }
        }
    status.Close();
    values.resultsFolder = results;
    return last;
}
