#pragma once
// The recovery copy of the project: written at intervals while the program
// runs, offered at the next start when the last run did not end cleanly.
// PARAMETERS/RECOVER is 1 from the main frame's creation to the plan view's
// clean destruction; a crash leaves it 1.
#include <cstdint>

// A recovery offer is due at the next program-state reset.
extern int32_t g_bRecoverPending;
// The minute of the hour (0 to 59) of the last autosave; 0 at program start.
extern int32_t g_nLastAutoSaveMinute;

// Saves the current project as a copy into the recovery file; the document
// path, the recent-file list and the change flags stay as they are.
void WriteRecoverFile();
// Opens a project file through the opener's recovery path, without asking
// about unsaved changes; null opens the recovery file itself. 1 when read.
int ReadRecoverFile(const wchar_t* path);

// At the main frame's creation: decides whether the recovery file is to be
// offered and marks the run as not yet ended cleanly.
void CheckRecoveryAtStart();
// Every tick of the plan view's one-second timer: writes the recovery file
// when the minute of the hour has moved on by the autosave interval.
void AutoSaveTick();
// At the plan view's destruction on a clean close.
void MarkCleanEnd();
