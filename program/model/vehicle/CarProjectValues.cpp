/*
 * Stores a vehicle's driver values in the project file and reads them back in the same order;
 * older versions carry none, so both directions then succeed without touching anything.
 */
#include "program/model/vehicle/Car.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

namespace {

constexpr uint32_t kFirstVersionWithDriverValues = 0x1313140d;
// Steering ratio, driver model kind, three controller coefficients.
constexpr uint64_t kDriverValueBytes = 8 + 4 + 3 * 8;

} // namespace

int CCar::WriteToProFile(Zeichna::CBinOutputFile& file, uint32_t version) const
{
    if (version < kFirstVersionWithDriverValues) return 1;
    file.dWrite(m_dSteeringRatio);
    file.lWrite(m_nDriverModel);
    for (const double c : m_PID[1].coeff) file.dWrite(c);
    return 1;
}

int CCar::ReadFromProFile(Zeichna::CBinInputFile& file, uint32_t version)
{
    if (version < kFirstVersionWithDriverValues) return 1;
    // All 36 bytes must be there before the first read, so a short file returns 0 with the vehicle
    // unchanged.
    if (file.GetRemaining() < kDriverValueBytes) return 0;
    const double ratio = file.dRead();
    const int32_t kind = file.lRead();
    double coeff[3];
    for (double& c : coeff) c = file.dRead();
    m_dSteeringRatio = ratio;
    m_nDriverModel = kind;
    for (int k = 0; k < 3; ++k) m_PID[1].coeff[k] = coeff[k];
    return 1;
}
