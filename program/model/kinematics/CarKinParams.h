#pragma once
// The kinematics record every vehicle carries: the inputs and results of the
// kinematics dialog bar, the v-s-t phase table and, in vehicle 0 only, the
// throw-distance page. Texts hold a number as "%.2lf" or are empty when the
// value is unknown; "entered" flags are 1 where the user typed the value.
#include <cstdint>
#include <string>

struct CarKinParams {
    // Pre-impact braking: DA, DS, DSB, DSR, DSS, DTB, DTR, DTS, DV0, DV1, DAV,
    // DTRV, DVV, DSV, DV2ZUL.
    double preValues[15] = {};
    // BA, BS, BSB, two flags without a key, then BTB, BTR, BTS, BV0, BV1.
    int32_t preFlags[10] = {};
    // Post-impact run-out: DA, DSB, DV0, DV1, DTGES and the flags BA, SB, V0, V1, TGES.
    double postValues[5] = {};
    int32_t postFlags[5] = {};
    // Acceleration or stopping: AA, AB, S, SA, SB, TA, TB, TR, TS, V0, V1, VMAX,
    // VR, VS, VB, TK, SR, SS, SK; flags BVMAX, BAA, BACCONLY, BS, BV0, BV1, BT.
    double accStopValues[19] = {};
    int32_t accStopFlags[7] = {};
    // Collision: DS, DA, DV, DVP, DDELTAV, DPHI, DPHIP, DEES, DK; flags BEES, BAUTOGETS.
    double collValues[9] = {};
    int32_t collFlags[2] = {};

    // The v-s-t table; its members from here to vstReactionEntered are the
    // text part that CopyStrings copies.
    std::wstring vstDs[8];
    int32_t vstDsEntered[8] = {};
    std::wstring vstA[8];
    int32_t vstAEntered[8] = {};
    std::wstring vstDt[8];
    int32_t vstDtEntered[8] = {};
    std::wstring vstVPrime[9];
    int32_t vstVPrimeEntered[9] = {};
    std::wstring vstDv[9];
    int32_t vstDvEntered[9] = {};
    std::wstring vstV[9];
    std::wstring vstSiE[8];
    std::wstring vstTiE[8];
    int32_t vstTimeOriginBoundary = 0;
    int32_t vstReactionBoundary = 0;
    double vstPermittedSpeed = 0; // m/s
    double vstAvoidDecel = 0;     // m/s², kept negative
    double vstEscapeTime = 0;     // s
    std::wstring vstComment;
    std::wstring vstThresholdTime;
    int32_t vstThresholdEntered = 0;
    std::wstring vstReactionTime;
    int32_t vstReactionEntered = 0;

    // The throw-distance page, used in vehicle 0's record only.
    int32_t throwBrakedMode = 0;
    double throwValues[14] = {};
    double throwSpeedTolerances[2] = {}; // m/s

    int32_t preImpactMode = 0;

    // Copies the v-s-t text part member by member; each text becomes a string
    // of its own. The record's assignment copies the whole record.
    static void CopyStrings(CarKinParams& target, const CarKinParams& source);
};
