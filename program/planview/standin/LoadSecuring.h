#pragma once
// Stands for the load-securing record CLoadSecuring and its pointer
// g_pLoadSecuring, which come with the load-securing dialog (its
// calculation, chunk 30 of the project file). Until then the record holds
// the inputs with their defaults and no results.
#include <cstdint>
#include <memory>
#include <numbers>

class CLoadSecuring {
public:
    CLoadSecuring() { SetDefaults(); }
    void SetDefaults()
    {
        m_dPayload = 10000.0;
        m_dLoadMass = 5000.0;
        m_dMue = 0.2;
        m_dLashingPointForce = 10000.0;
        m_dStf = 5000.0;
        m_dAlpha = 70.0 * std::numbers::pi / 180.0;
        m_dCxForward = 0.8;
        m_dCxBackward = 0.5;
        m_dCy = 0.5;
        m_dCz = 1.0;
        m_nLashings = 4;
        m_nFrictionPreset = 0;
        m_dKForward = 1.5;
        m_dKBackSide = 1.5;
        m_nStandard = 1;
        m_bBlocked[0] = m_bBlocked[1] = m_bBlocked[2] = false;
        m_nBodyType = 0;
    }

    double m_dPayload, m_dLoadMass;        // [kg]
    double m_dMue;
    double m_dLashingPointForce, m_dStf;   // [N]
    double m_dAlpha;                       // lashing angle [rad]
    double m_dCxForward, m_dCxBackward, m_dCy, m_dCz;   // [g]
    int32_t m_nLashings, m_nFrictionPreset;
    double m_dKForward, m_dKBackSide;
    int32_t m_nStandard;
    bool m_bBlocked[3];                    // front, rear, side
    int32_t m_nBodyType;
};

inline std::unique_ptr<CLoadSecuring> g_pLoadSecuring;
