#pragma once
// The plan view's refresh, storage and display options and the diagram
// settings. The application object holds the one instance.
#include "program/core/RegistryIO.h"

#include <cstdint>

class CRefreshParams : public CRegistryIO {
public:
    CRefreshParams();
    CRefreshParams(const CRefreshParams&) = delete;
    CRefreshParams& operator=(const CRefreshParams&) = delete;
    ~CRefreshParams() override;

    // Writes the diagram keys and the right-hand-drive switch.
    void Save() override;
    // Reads them; LoadRightHandDrive gives the value read.
    void Load() override;
    int32_t LoadRightHandDrive();

    // Bit 30 decides the vehicles' default body; changing it rebuilds the bodies.
    void SetRefreshMode(uint32_t mode);

    int16_t m_nWhen2Save = 0;
    double m_dTIncr = 0;
    double m_dSIncr = 0;
    int32_t m_bAlignPosMarks = 1; // step marks on whole multiples of the step
    uint32_t m_CurveColors[200] = {};
    double m_dImpFactor = 0;
    int32_t m_bShowGrid = 0;
    int32_t m_nGridMode = 0;
    double m_dGridSize = 0;
    int32_t m_bShowInactiveCars = 1;
    int32_t m_bUpdateInactiveCars = 0;
    int32_t m_bRefreshOnMouseMove = 1;
    int32_t m_bDrawTimeLabels = 1;
    int32_t m_bDrawWheelCross = 0;
    int32_t m_bDrawSensorPos = 0;
    int32_t m_bNoRedraw = 0;
    int32_t m_bDrawImpactOutlines = 1;
    int32_t m_bShowImpactPoints = 0; // impact points P, P' and S
    double m_dTireMarkLimit = 0;
    int32_t m_bShowSimProgress = 1; // update the time display during runs
    int32_t m_bShowRurovDetectShape = 1;
    int32_t m_bShowCustomVehPos = 1;
    int32_t m_bGridSwitch = 0; // grid drawing and 3D view
    uint32_t m_GridColor2 = 235u | 240u << 8 | 247u << 16;
    uint32_t m_GridColor = 215u | 225u << 8 | 238u << 16;
    int32_t m_bShowSightLines = 1;
    int32_t m_bRightHandDrivenCars = 0; // OPTIONS/RIGHTHANDDRIVENCARS
    int32_t m_bSceneDisplaySwitch = 1;  // scene drawing
    int32_t m_DiaXAxis = 0;             // DIAGRAMS/XAXIS
    int32_t m_bDrawSeqLines = 0;        // DIAGRAMS/DRAWSEQLINES
    int32_t m_nDiaFontSize = 0;         // DIAGRAMS/FONTSIZE
    uint32_t m_RefreshMode = 0;
    int32_t m_bVehicleDisplaySwitch = 0; // vehicle drawing and plan view
    int32_t m_bShowMomentumLabels = 0;   // momentum arrows of collisions without their bands
};

// The application object's instance while it lives: the first one made
// publishes itself here.
extern CRefreshParams* g_pRefreshParams;

// Rebuilds the vehicles' bodies when the default body style changed; the
// model installs it as its library loads.
void SetBodyStyleChanged(void (*rebuild)());
