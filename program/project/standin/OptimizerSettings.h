#pragma once
// Stand-in for the optimiser's settings until the optimiser is built: what
// the project file keeps of them, program-wide and per vehicle.
#include "platform/tensa/Vector3.h"

#include <cstdint>

struct OptimizerCarWeights {
    double m_dRestDistWeight = 0, m_dRestAngleWeight = 0;
    // Distance and angle weight of each intermediate position.
    double m_dTargetWeights[10][2] = {};
    double m_dEESWeight = 0, m_dEESTarget = 0;
    double m_dVMin = 0, m_dVMax = 0;      // [m/s]
    Tensa::Vector3d m_StartPos;
};

struct COptimizer {
    int32_t m_bVarySpeeds = 0, m_bVaryImpactXY = 0, m_bVaryImpactZ = 0, m_nMethod = 0;
    int32_t m_bVaryPositions = 0, m_bVaryRestitution = 0, m_bVaryFriction = 0;
    OptimizerCarWeights m_Cars[32];
};

inline COptimizer g_Optimizer;
