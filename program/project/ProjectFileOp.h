#pragma once
// The one way a whole project is opened or saved: it settles the path, asks
// about unsaved changes, resets the program, keeps the document path, the
// title, the recent-file list, the change flags and the undo store, and leaves
// the reading and writing to OpenProject and SaveProject.
#include "program/project/ProjectFile.h"

#include <cstdint>
#include <filesystem>
#include <string>

enum : int16_t {
    PROJ_OPEN = 100,
    PROJ_SAVE = kProOpSave,
    PROJ_SAVEAS = kProOpSaveAs,
    PROJ_SAVECOPY = kProOpSaveCopy, // the recovery copy: names and flags untouched
    PROJ_OPENRECOVER = 104,         // the recovery file or a file handed over from outside
    PROJ_OPENSNAPSHOT = 105,
    PROJ_SAVESNAPSHOT = kProOpSnapshot, // with the vehicles' stored time histories
    PROJ_SAVESNAPSHOT_NODATA = kProOpSnapshotWithoutData,
};

// The plan view's Save As, posted when the save-changes question is answered Yes.
constexpr int32_t kCmdProjectSaveAs = 6969;
// Question 1170: save the changes first?
constexpr uint32_t kStrSaveChanges = 1170;

// The recovery file's name; a bare name containing it opens from the recovery folder.
inline constexpr wchar_t kRecoverFileName[] = L"RECOVER_V100.PRO";

// owner: the window that asked, null for the plan view. action: stored in the
// header (the undo store's edit number, else 0). version: the version word to
// write; opens ignore it. 1 when carried out (also when the save-changes
// question was answered Yes or Cancel), 0 when the file could not be read or
// written and for any other code.
int ProjectFileOp(void* owner, int16_t op, const std::wstring& path, int32_t action = 0,
                  int32_t version = kProVersionCurrent);

// A ".qvt" or ".pct" path (any case): a project template, kept out of the recent-file list.
bool IsProjectTemplate(const std::wstring& path);

// The private folder of the recovery file, below the user's state folder
// ($XDG_STATE_HOME/colvex, else ~/.local/state/colvex), with a trailing
// separator; empty when it cannot be made safely. It outlives a reboot, the
// temporary folder does not.
std::wstring RecoveryFolder();
// The recovery file's whole path; empty when there is no recovery folder.
std::wstring RecoveryFilePath();
