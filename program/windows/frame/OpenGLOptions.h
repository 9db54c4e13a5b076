#pragma once
// The settings of the 3D view (profile section OPENGL) and the arithmetic of
// its options dialog that needs no window.
#include "program/core/RegistryIO.h"

#include <cstdint>

class COpenGLOptions : public CRegistryIO {
public:
    // Writes every key the options dialog edits; OGLSHININESS, which nothing
    // here edits, is only read.
    void Save() override;
    void Load() override;

    int32_t m_bSky = 1;
    int32_t m_bGround = 1;
    int32_t m_bBitmaps = 1;
    int32_t m_bBitmapsOnSlopes = 1;
    int32_t m_bFog = 0;
    int32_t m_bShadows = 0;
    int32_t m_bGouraud = 1;
    int32_t m_bAntialias = 0;
    int32_t m_bDetailedWheels = 1;
    int32_t m_bSkidMarks = 0;
    int32_t m_bTexts = 0;
    int32_t m_bWireFrame = 0;
    int32_t m_bVehicleNumbers = 1;
    int32_t m_bDrawCars = 1;
    int32_t m_bLightSources = 1;
    int32_t m_bDrawAnimDim = 0;
    int32_t m_bUseEnvMap = 1;
    int32_t m_bDrawVelVector = 1;
    int32_t m_bUse3DWndDimensions = 0;
    int32_t m_bFurtherSwitch = 0;
    float m_fFogDist = 100;           // [m]
    float m_fShininess = 20;          // 0 .. 128
    uint32_t m_GroundColor = 3254833; // Windows colour, red in the low byte
    uint32_t m_BackgroundColor = 16777215;
    uint32_t m_FogColor = 13421772;
    double m_dAnimTMin = -1000; // [s]
    double m_dAnimTMax = 1000;  // [s]
    int32_t m_bGroup388A = 0;
    int32_t m_bGroup388B = 1;
    int32_t m_nTransparency = 0; // [%] 0 .. 100
};

namespace OGLOptions {

// The dialog's slow-down ratio n sets the window's speed factor 1 / n, and 1
// for n below 2; the window's factor opens as 1 / factor (factor taken as at
// least 0.001).
double SpeedFactorFromRatio(int ratio);
int RatioFromSpeedFactor(double speed);

// The ratios the list offers, in order.
constexpr int kRatios[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 30, 40, 50, 100, 200, 500, 1000};

// Combo 1046 and the camera film's half height [m]: 0.012, 0.0135, 0.0122;
// -1 when it is none of them. Any entry off the list gives 0.012.
int FilmEntryFromHalfHeight(double h);
double HalfHeightFromFilmEntry(int entry);
// The export frame size of an entry: 720 × 540, 608 × 456, otherwise 450 × 300.
void AnimFrameSize(int entry, int32_t& width, int32_t& height);
// Sets g_AnimWidth/g_AnimHeight for the entry and writes 3DANIMAT/CXANIM, CYANIM.
void ApplyAnimFrameSize(int entry);

// The camera list: value 0 for the free camera, 1 .. cars for the vehicles,
// cars + 1 for the multibody system.
int CameraEntryCount(int cars);

} // namespace OGLOptions
