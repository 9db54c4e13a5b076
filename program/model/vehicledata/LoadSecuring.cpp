/*
 * Works out, per direction, how much of the inertia force on a load is left after friction,
 * lashings and blocking, and keeps inputs and results as a chunk of the project file. Compute
 * turns the input fields into the m_dResults table; WallHolds only reads that table, while
 * RequiredLashings reruns Compute with trial counts. Assigning a field or calling
 * SetStandardFactors leaves the table as it was, so Compute has to follow before results are used
 * or written. Write and Read share one fixed field order.
 */
#include "program/model/vehicledata/LoadSecuring.h"

#include "kzvlib/CLocaleText.h"
#include "zeichna/document/BinOutputFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

std::unique_ptr<CLoadSecuring> g_pLoadSecuring;

// Indexed by m_nStandard, so the order has to agree with the cases in SetStandardFactors and the
// tests for 3 in Compute.
const char* const kLoadSecuringStandards[4] = {"VDI 2700:2002", "VDI 2700:2011", "EN12195-1:2004", "EN12195-1:2011"};

namespace {

constexpr double kG = 9.81;

// Fields of a chunk whose size was checked before.
class Fields {
public:
    // Keeps a view, not a copy, so the bytes must outlive the reader; Get does no bounds check of
    // its own.
    explicit Fields(std::string_view bytes) : m_bytes(bytes) {}
    double F64() { return Get<double>(); }
    int32_t I32() { return Get<int32_t>(); }
    uint8_t Byte() { return Get<uint8_t>(); }

private:
    template <class T>
    T Get()
    {
        unsigned char b[sizeof(T)];
        std::memcpy(b, m_bytes.data() + m_pos, sizeof(T));
        m_pos += sizeof(T);
        if constexpr (std::endian::native == std::endian::big) std::reverse(b, b + sizeof(T));
        T v;
        std::memcpy(&v, b, sizeof(T));
        return v;
    }
    std::string_view m_bytes;
    size_t m_pos = 0;
};

} // namespace

CLoadSecuring& TheLoadSecuring()
{
    if (!g_pLoadSecuring) g_pLoadSecuring = std::make_unique<CLoadSecuring>();
    return *g_pLoadSecuring;
}

void CLoadSecuring::SetDefaults()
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
    Compute();
}

void CLoadSecuring::SetStandardFactors()
{
    switch (m_nStandard) {
    case 0: m_dKForward = m_dKBackSide = 2.0; break;
    case 3:
        m_dKForward = 1.6;
        m_dKBackSide = 1.818;
        break;
    default: m_dKForward = m_dKBackSide = 1.5; break;
    }
}

// With the defaults, forward: 5000 kg weigh 49050 N, inertia is 39240 N and friction 9810 N, so
// 29430 N are to be secured. Four lashings give sin(70 deg) * 4 * 1.5 * 0.2 * 5000, about 5638 N,
// which leaves about 23792 N. In a blocked direction the wall takes that whole rest and the
// remaining force is 0.
void CLoadSecuring::Compute()
{
    // Only standard 3 has its own coefficient for rear and side; under the others the stored one
    // is overwritten by the forward value.
    if (m_nStandard != 3) m_dKBackSide = m_dKForward;
    const double w = m_dLoadMass * kG;
    const double c[3] = {m_dCxForward, m_dCxBackward, m_dCy};
    const double k[3] = {m_dKForward, m_nStandard == 3 ? m_dKBackSide : m_dKForward,
                         m_nStandard == 3 ? m_dKBackSide : m_dKForward};
    for (int d = 0; d < 3; ++d) {
        double* r[kResultRows];
        for (int row = 0; row < kResultRows; ++row) r[row] = &m_dResults[row][d];
        *r[kInertia] = w * c[d];
        *r[kFriction] = w * m_dMue;
        *r[kToSecure] = std::max(0.0, *r[kInertia] - *r[kFriction]);
        *r[kTieDown] = std::sin(m_dAlpha) * m_nLashings * k[d] * m_dMue * m_dStf;
        *r[kBlocking] = m_bBlocked[d] ? std::max(0.0, *r[kToSecure] - *r[kTieDown]) : 0.0;
        *r[kReserved] = 0.0;
        *r[kRemaining] = std::max(0.0, *r[kToSecure] - *r[kTieDown] - *r[kBlocking] - *r[kReserved]);
    }
}

// Uses the blocking force of the last Compute. The default payload weighs 98100 N, so the front
// wall bears 39240 N for body type 0 and 49050 N for type 1; the 50000 N cap takes effect above
// about 12742 kg.
bool CLoadSecuring::WallHolds(int direction) const
{
    if (direction < 0 || direction > 2) return false;
    const double p = m_dPayload * kG;
    const double xl[3] = {0.5 * p, 0.3 * p, 0.4 * p};
    const double l[3] = {std::min(0.4 * p, 50000.0), std::min(0.25 * p, 31000.0), 0.3 * p};
    const double capacity = m_nBodyType == 1 ? xl[direction] : l[direction];
    return capacity > m_dResults[kBlocking][direction];
}

// Tries counts upwards through m_nLashings itself, then restores it and recomputes so the table
// fits the kept count again. With the defaults 20 lashings leave about 1239 N forward and 21 leave
// none, so the answer is 21.
int CLoadSecuring::RequiredLashings()
{
    const int32_t kept = m_nLashings;
    int answer = 100;
    for (int n = 1; n <= 99; ++n) {
        m_nLashings = n;
        Compute();
        if (m_dResults[kRemaining][0] + m_dResults[kRemaining][1] + m_dResults[kRemaining][2] < 1.0) {
            answer = n;
            break;
        }
    }
    m_nLashings = kept;
    Compute();
    return answer;
}

// The order is the file layout: 100 bytes of inputs and three blocks of 1 + 7 * 8 bytes make the
// 271 of version 1; the last two fields add 8 and 4. New fields belong at the end.
void CLoadSecuring::Write(Zeichna::CBinOutputFile& file) const
{
    for (double v : {m_dPayload, m_dLoadMass, m_dMue, m_dLashingPointForce, m_dStf, m_dAlpha, m_dCxForward,
                     m_dCxBackward, m_dCy, m_dCz})
        file.dWrite(v);
    file.lWrite(m_nLashings);
    file.lWrite(m_nFrictionPreset);
    file.dWrite(m_dKForward);
    file.lWrite(m_nStandard);
    for (int d = 0; d < 3; ++d) {
        // Front, rear, side: the blocking flag of the direction's own wall.
        const uint8_t flag = m_bBlocked[d] ? 1 : 0;
        file.Write(&flag, 1);
        for (int row = 0; row < kResultRows; ++row) file.dWrite(m_dResults[row][d]);
    }
    file.dWrite(m_dKBackSide);
    file.lWrite(m_nBodyType);
}

std::unique_ptr<CLoadSecuring> CLoadSecuring::Read(std::string_view bytes, int32_t version)
{
    const size_t layout = version <= 1 ? kSizeV1 : version == 2 ? kSizeV2 : kSizeV3;
    if (bytes.size() < layout) return nullptr;
    Fields body(bytes);
    auto r = std::make_unique<CLoadSecuring>();
    // Supplies the replacements for indices out of range. Fields an older version lacks keep what
    // the constructor of r gave them, and the results are taken as stored, without a Compute.
    const CLoadSecuring defaults;
    for (double* v : {&r->m_dPayload, &r->m_dLoadMass, &r->m_dMue, &r->m_dLashingPointForce, &r->m_dStf, &r->m_dAlpha,
                      &r->m_dCxForward, &r->m_dCxBackward, &r->m_dCy, &r->m_dCz})
        *v = body.F64();
    r->m_nLashings = body.I32();
    r->m_nFrictionPreset = body.I32();
    r->m_dKForward = body.F64();
    r->m_nStandard = body.I32();
    for (int d = 0; d < 3; ++d) {
        r->m_bBlocked[d] = body.Byte() != 0;
        for (int row = 0; row < kResultRows; ++row) r->m_dResults[row][d] = body.F64();
    }
    if (version >= 2) r->m_dKBackSide = body.F64();
    if (version >= 3) r->m_nBodyType = body.I32();
    // What indexes the dialog's lists falls back to its default.
    if (r->m_nLashings < 1 || r->m_nLashings > 50) r->m_nLashings = defaults.m_nLashings;
    if (r->m_nFrictionPreset < 0 || r->m_nFrictionPreset > 9) r->m_nFrictionPreset = defaults.m_nFrictionPreset;
    if (r->m_nStandard < 0 || r->m_nStandard > 3) r->m_nStandard = defaults.m_nStandard;
    if (r->m_nBodyType < 0 || r->m_nBodyType > 1) r->m_nBodyType = defaults.m_nBodyType;
    return r;
}

double PresetFriction(const std::wstring& text)
{
    // Pieces between the "(", "-" and ")" characters; the second and third hold the range.
    std::wstring pieces[3];
    int piece = 0;
    for (wchar_t c : text) {
        if (c == L'(' || c == L'-' || c == L')') {
            // The third separator ends the scan, so piece never indexes past pieces[2].
            // "(0.2-0.3)" yields 0.2 and 0.3, hence 0.25.
            if (++piece > 2) break;
            continue;
        }
        pieces[piece] += c;
    }
    const double a = KZVLib::LeadingDouble(pieces[1]);
    const double b = KZVLib::LeadingDouble(pieces[2]);
    return (a + b) / 2.0;
}
