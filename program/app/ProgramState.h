#pragma once
// Program-wide values that the profile parameters, the settings objects, the
// message boxes and the pick reset read and write. Their owners among the
// later subsystems use them from here.
#include <cstdint>
#include <string>

// Default road friction, reaction time [s] and braking build-up time [s].
extern double g_dDefMue;
extern double g_dDefReakt;
extern double g_dDefSchwellen;
// Zoom factor of raster images in the plan view.
extern double g_dBmpZoom;
// Autosave interval of the recovery file in minutes, 0 for none.
extern int16_t g_nAutoSaveInter;
// Folder of the dBase vehicle databases, kept upper-cased as stored.
extern std::wstring g_strVehicleDBDir;

// The project has changes not yet saved.
extern int32_t g_bModified;
extern int32_t g_EndSim;
extern int32_t g_bCollisionDetection;
extern int32_t g_bRurovDetectTrailer;
extern int32_t g_nLastSimRunKind;
extern int32_t g_bClipCol;
extern double g_dPenetrationDepth;   // [m]
extern double g_dIntegrStep;         // [s]
extern double g_TMax;                // [s]
extern int32_t g_SaveInter;
extern int32_t g_LinBrakeLag;

// Vehicles are drawn with their default body; follows bit 30 of the refresh mode.
extern int16_t g_bDefaultBodyStyle;

// File name and extension of the project, shown in the caption.
extern std::wstring g_strProjectFileName;

// The plan view's window, the default owner of message boxes.
extern void* g_hwndView;

// Edit modes that decide which drawing the plan view edits, and the multibody pick state.
extern int32_t g_bEditFollowPath;
extern int32_t g_bFrictionPolyMode;
extern int32_t g_bSlopePolyMode;
extern int32_t g_nMBPickState;
