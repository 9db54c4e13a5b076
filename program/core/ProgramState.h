#pragma once
// Program-wide values that the profile parameters, the settings objects, the
// message boxes and the pick reset read and write. Their owners among the
// later subsystems use them from here.
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"
#include "platform/tensa/TensaFwd.h"

#include <cstdint>
#include <string>
#include <utility>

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
// The ellipsoid (rollover) contact model; it excludes the mesh contact and the contact detection.
extern int32_t g_bRolloverContact;
extern int32_t g_nLastSimRunKind;
extern int32_t g_bClipCol;
extern double g_dPenetrationDepth; // [m]
extern double g_dIntegrStep;       // [s]
extern double g_TMax;              // [s]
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

// Per vehicle slot: its data changed since the project was saved.
extern int32_t g_bCarChanged[32];
// The current impact: restitution, contact friction, impact point [m] and
// contact-plane direction; the restitution of secondary collisions.
extern double g_CoeffRest;
extern double g_CoeffFriction;
extern Tensa::Vector3d g_ImpactPoint;
extern Tensa::Vector2d g_ContactPlaneDir;
extern double g_SecCollK;
// Secondary collisions of a run: calculated automatically, with the primary
// collision's settings, by restitution (1) or by separation speed (0), and
// that separation speed [m/s].
extern int32_t g_bAutoSecondaryCollisions;
extern int32_t g_bSecCollAsPrimary;
extern int32_t g_bSecCollUseK;
extern double g_SecCollVSep;
// Step width of the impact integration [s].
extern double g_dRurovIntegrStep;

// The project's path as the document holds it.
extern std::wstring g_strDocPath;
// Undo snapshots are taken.
extern int32_t g_bUndoOn;
// A command replaced or reloaded a background picture; the project save clears it.
extern int32_t g_bBitmapsChanged;
// The project the open commands of automation named, in Windows-1252.
extern char g_szDdeProjectPath[256];
// Size [pixels] and frame rate of recorded videos.
extern int32_t g_AnimWidth;
extern int32_t g_AnimHeight;
extern int32_t g_AnimFps;

// Which messages are shown; bit 0x4 the project reader's file-open report.
extern int32_t g_nMessageLevel;
// The rollover detector's ellipsoids are drawn.
extern int32_t g_bShowEllipsoids;
// The print title and its four comment lines.
extern std::wstring g_strPrintTitle;
extern std::wstring g_strPrintComment1;
extern std::wstring g_strPrintComment2;
extern std::wstring g_strPrintComment3;
extern std::wstring g_strPrintComment4;
// The print frame's date line and the project's comments.
extern std::wstring g_strPrintDate;
extern std::wstring g_strProjectComments;
// A text the project file keeps and nothing else reads.
extern std::wstring g_strProjectText;

// Plan-view and diagram states the program reset puts back: a vehicle is
// being dragged and is placed on button release, the impact point is being
// dragged, diagrams draw their grid lines (set only at start-up).
extern int32_t g_bCarDragPending;
extern int32_t g_bImpactDrag;
extern int32_t g_bDiagramGrid;

// The plan view's centre [m] and zoom with the view before the last zoom,
// scroll or pan. The shorter client side shows 60 / zoom metres.
struct CViewParams {
    static constexpr double kMinZoom = 0.001;

    int32_t restore = 0;                // a print preview saved the view: put it back after printing
    Tensa::Vector2f centre{0.0f, 0.0f}; // [m]
    double zoom = 2.0;
    Tensa::Vector2f prevCentre{0.0f, 0.0f};
    double prevZoom = 2.0;

    // A new project's view: zoom 2, centred on the origin; the restore flag stays.
    void Reset()
    {
        centre = prevCentre = Tensa::Vector2f(0.0f, 0.0f);
        zoom = prevZoom = 2.0;
    }
    void SaveCurrent()
    {
        prevCentre = centre;
        prevZoom = zoom;
    }
    void RestorePrevious()
    {
        centre = prevCentre;
        zoom = prevZoom;
    }
    void SwapWithPrevious()
    {
        std::swap(centre, prevCentre);
        std::swap(zoom, prevZoom);
    }
    // The N of the scale "1:N" shown to the user.
    double GetScaleNumber() const { return 400.0 / (zoom > kMinZoom ? zoom : kMinZoom); }
};
extern CViewParams g_ViewParams;
