#pragma once
// Operations the project writer and reader share with the rest of the
// program: copying the files a project refers to, the time range of all
// stored results, and recomputing the simulation after the manoeuvre phases changed.
#include <string>

// Copies like the shell's copy without prompts: "folder/*.*" copies the
// folder's files and subfolders into destination (created when missing,
// existing files replaced); a file or folder is copied into destination when
// that is a folder, else as destination. 0 on success, otherwise the length of
// the error's text. A destination inside the source folder is refused.
int ShellCopy(const std::wstring& destination, const std::wstring& source);

// Copies the vehicles' loaded 3D models, the scene's mesh objects (each with
// its whole folder) and the pictures into the folder named after the project
// beside it ("P/accident.pro" -> "P/accident/"). Failures are not reported.
void CopyReferencedFiles(const std::wstring& projectPath);

// Earliest and latest time of every vehicle's stored results (with its local
// time offset), the replay and the finite-element results [s]; the range
// always contains 0.
void GetResultTimeRange(double& earliest, double& latest);

// Reruns the whole simulation with the kinematic model after the manoeuvre
// phases changed; asks first (5300) when any active vehicle has stored
// results. False when the user declined.
bool RecalcSequences();
