#pragma once
// The occupant solver's include files: written into the solver's "inc"
// folder from a vehicle's occupant settings and its stored motion.
#include "program/model/vehicle/CarMadymoParams.h"

#include <filesystem>
#include <string>

// What a run works from: the sheet's values and where the solver lives.
struct MadymoRunValues {
    CarMadymoParams params;
    int car = 0;             // the vehicle the settings belong to
    std::wstring solverPath; // the solver program; its folder holds the launchers
    std::wstring resultsFolder;
};

// Seconds of a maximum-simulation-time index; 1e-6 for an unknown index.
double GetMaxSimTime(int index);
// Seconds of a pulse-duration index; 0 means no smoothing window.
double GetPulseDuration(int index);

// Removes the files of one folder that match the pattern ("*.*" is every
// name): regular files and symbolic links (the link, never what it points
// to); sub-folders stay. 1.
int DeleteFilesInFolder(const std::filesystem::path& folder, const std::wstring& pattern);

std::filesystem::path MadymoSolverFolder(const MadymoRunValues& values);

// Each writer gives false when its file cannot be opened.
bool WriteSeatFile(const std::filesystem::path& path, const MadymoRunValues& values);
bool WriteGeneralVariables(const std::filesystem::path& path, const MadymoRunValues& values);
bool WriteMassProperties(const std::filesystem::path& path, const MadymoRunValues& values);
// Also appends the initial conditions to the general-variables file.
bool WriteMotionFunctions(const std::filesystem::path& path, const std::filesystem::path& generalPath,
                          const MadymoRunValues& values);
bool WriteCogMotion(const std::filesystem::path& path, const MadymoRunValues& values);
bool WriteInteriorFile(const std::filesystem::path& path, const MadymoRunValues& values);

// Stores the values into the vehicle's record, empties "inc" and writes the
// six files there; false, writing nothing, when the solver program is missing.
bool WriteIncludeFiles(const MadymoRunValues& values);
