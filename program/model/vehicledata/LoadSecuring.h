#pragma once
// The load-securing calculation of the project: whether friction, tie-down
// lashings and blocking hold a load against the inertia forces a standard
// prescribes. One record per project; chunk 30 of the project file keeps it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Zeichna {
class CBinOutputFile;
}

class CLoadSecuring {
public:
    enum Direction { kForward = 0, kBackward = 1, kSideways = 2 };
    enum Result { kInertia = 0, kFriction, kToSecure, kTieDown, kBlocking, kReserved, kRemaining, kResultRows };
    // The layout the writer uses and what each version adds.
    static constexpr int32_t kVersion = 3;
    static constexpr size_t kSizeV1 = 271, kSizeV2 = 279, kSizeV3 = 283;

    CLoadSecuring() { SetDefaults(); }

    // The defaults, computed once.
    void SetDefaults();
    // Both transfer coefficients from the standard.
    void SetStandardFactors();
    void Compute();
    // The body's wall capacity in that direction exceeds its blocking force.
    bool WallHolds(int direction) const;
    // The fewest lashings whose remaining forces sum to less than 1 N; 100
    // when even 99 do not.
    int RequiredLashings();

    void Write(Zeichna::CBinOutputFile& file) const;
    // The chunk's fields (little-endian) into a fresh record; null when the
    // chunk is shorter than its version's layout. Indices out of range fall
    // back to their defaults; a later version's further fields are passed over.
    static std::unique_ptr<CLoadSecuring> Read(std::string_view bytes, int32_t version);

    double m_dPayload, m_dLoadMass; // [kg]
    double m_dMue;
    double m_dLashingPointForce, m_dStf;              // [N]
    double m_dAlpha;                                  // lashing angle [rad]
    double m_dCxForward, m_dCxBackward, m_dCy, m_dCz; // [g]
    int32_t m_nLashings, m_nFrictionPreset;
    double m_dKForward, m_dKBackSide;
    int32_t m_nStandard;               // 0 VDI 2700:2002 ... 3 EN12195-1:2011
    bool m_bBlocked[3];                // front, rear, side
    double m_dResults[kResultRows][3]; // [N], per direction
    int32_t m_nBodyType;               // 0 L, 1 XL
};

// Null until the dialog or a project file needs one.
extern std::unique_ptr<CLoadSecuring> g_pLoadSecuring;
// The record, made with the defaults when there is none.
CLoadSecuring& TheLoadSecuring();

// The standards the dialog offers, by index.
extern const char* const kLoadSecuringStandards[4];
// The friction coefficient a preset text names as "(a-b)": the mean of the
// numbers after the first "(" and the following "-" (0 for a piece without one).
double PresetFriction(const std::wstring& text);
