/*
 * Gives the program-wide values their state at program start. They are plain globals without
 * change notification, so code that writes one has to see to dependent values itself.
 */
#include "program/core/ProgramState.h"

double g_dDefMue = 0.8;
double g_dDefReakt = 1.0;
double g_dDefSchwellen = 0.2;
double g_dBmpZoom = 1.0;
int16_t g_nAutoSaveInter = 1;
std::wstring g_strVehicleDBDir;

int32_t g_bModified = 0;
int32_t g_EndSim = 0;
int32_t g_bCollisionDetection = 0;
int32_t g_bRurovDetectTrailer = 0;
int32_t g_bRolloverContact = 0;
int32_t g_nLastSimRunKind = 0;
int32_t g_bClipCol = 1;
double g_dPenetrationDepth = 0.045;
double g_dIntegrStep = 0.005;
double g_TMax = 5.0;
int32_t g_SaveInter = 4;
int32_t g_LinBrakeLag = 0;

int16_t g_bDefaultBodyStyle = 1;

std::wstring g_strProjectFileName;

void* g_hwndView = nullptr;

int32_t g_bEditFollowPath = 0;
int32_t g_bFrictionPolyMode = 0;
int32_t g_bSlopePolyMode = 0;
int32_t g_nMBPickState = 0;

int32_t g_bCarChanged[32] = {};
double g_CoeffRest = 0.1;
double g_CoeffFriction = 0.6;
Tensa::Vector3d g_ImpactPoint(0, 0, 0);
// Points along +x with length 100, so it is not a unit vector.
Tensa::Vector2d g_ContactPlaneDir(100, 0);
double g_SecCollK = 0.1;
int32_t g_bAutoSecondaryCollisions = 1;
int32_t g_bSecCollAsPrimary = 1;
int32_t g_bSecCollUseK = 0;
// 5 km/h in metres per second: 5 / 3.6.
double g_SecCollVSep = 1.3888888888888888;
double g_dRurovIntegrStep = 0.001;

std::wstring g_strDocPath;
int32_t g_bUndoOn = 1;
int32_t g_bBitmapsChanged = 0;
char g_szDdeProjectPath[256] = {};
int32_t g_AnimWidth = 320;
int32_t g_AnimHeight = 200;
int32_t g_AnimFps = 5;

// Sets the low 16 bits, bit 0x4 among them.
int32_t g_nMessageLevel = 0xFFFF;
int32_t g_bShowEllipsoids = 0;
std::wstring g_strPrintTitle;
std::wstring g_strPrintComment1;
std::wstring g_strPrintComment2;
std::wstring g_strPrintComment3;
std::wstring g_strPrintComment4;
std::wstring g_strPrintDate;
std::wstring g_strProjectComments;
std::wstring g_strProjectText;
int32_t g_bCarDragPending = 0;
int32_t g_bImpactDrag = 0;
int32_t g_bDiagramGrid = 1;
// Starts at zoom 2: the shorter client side shows 60 / 2 = 30 m and GetScaleNumber gives 400 / 2 =
// 200.
CViewParams g_ViewParams;
