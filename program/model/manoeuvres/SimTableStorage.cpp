/*
 * Stores each vehicle's steering rows and then its braking rows, both in one row layout that
 * differs only in which member holds the driving value. Reading checks every count against the
 * bytes left before allocating, and fills local tables that replace the vehicles' own at the very
 * end. The vehicles must already be in use when the tables are read, since the stored count is
 * checked against g_nCars.
 */
#include "program/model/manoeuvres/SimTableStorage.h"

#include "program/model/vehicle/Car.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

#include <algorithm>
#include <vector>

namespace {

// The driving value, the time, the value count.
constexpr uint64_t kRowHeadBytes = 8 + 8 + 4;

// The order of the fields must match ReadRow, and the three written before the values must add up
// to kRowHeadBytes.
void WriteRow(Zeichna::CBinOutputFile& file, double drivingValue, const CSimBaseData& row)
{
    file.dWrite(drivingValue);
    file.dWrite(row.m_dTime);
    file.lWrite(static_cast<int32_t>(row.m_Values.size()));
    for (const double v : row.m_Values) file.dWrite(v);
}

// False when the file cannot hold the row.
template <class Row>
bool ReadRow(Zeichna::CBinInputFile& file, double Row::*drivingValue, Row& row)
{
    if (file.GetRemaining() < kRowHeadBytes) return false;
    row.*drivingValue = file.dRead();
    row.m_dTime = file.dRead();
    const int32_t n = file.lRead();
    // Dividing the remaining bytes avoids an overflow that multiplying n could cause. With 80
    // bytes left at most 10 values are accepted, so a damaged count cannot trigger a huge
    // allocation.
    if (n < 0 || uint64_t(n) > file.GetRemaining() / 8) return false;
    row.m_Values.resize(static_cast<size_t>(n));
    for (double& v : row.m_Values) v = file.dRead();
    return true;
}

template <class Row>
bool ReadRows(Zeichna::CBinInputFile& file, double Row::*drivingValue, std::vector<Row>& rows)
{
    if (file.GetRemaining() < 4) return false;
    const int32_t count = file.lRead();
    // Each row needs at least its head of 20 bytes, so 100 remaining bytes allow no more than 5
    // rows. ReadRow then checks the values of each row.
    if (count < 0 || uint64_t(count) > file.GetRemaining() / kRowHeadBytes) return false;
    rows.resize(static_cast<size_t>(count));
    for (Row& row : rows)
        if (!ReadRow(file, drivingValue, row)) return false;
    return true;
}

} // namespace

void WriteSimTables(Zeichna::CBinOutputFile& file)
{
    const int cars = std::clamp<int>(g_nCars, 0, kMaxCars);
    file.sWrite(static_cast<short>(cars));
    for (int c = 0; c < cars; ++c) {
        const CSimTableData& table = g_Cars[c].GetSimTable();
        file.lWrite(static_cast<int32_t>(table.m_Steering.size()));
        for (const CSimSteeringData& row : table.m_Steering) WriteRow(file, row.m_dSteeringWheelAngle, row);
        file.lWrite(static_cast<int32_t>(table.m_Braking.size()));
        for (const CSimBrakingData& row : table.m_Braking) WriteRow(file, row.m_dAcceleration, row);
    }
}

int ReadSimTables(Zeichna::CBinInputFile& file)
{
    if (file.GetRemaining() < 2) return 0;
    const int cars = file.sRead();
    // Fewer stored vehicles than are in use is valid; those beyond the count keep the tables they
    // have.
    if (cars < 0 || cars > std::clamp<int>(g_nCars, 0, kMaxCars)) return 0;
    std::vector<CSimTableData> tables(static_cast<size_t>(cars));
    for (CSimTableData& table : tables) {
        if (!ReadRows(file, &CSimSteeringData::m_dSteeringWheelAngle, table.m_Steering)) return 0;
        if (!ReadRows(file, &CSimBrakingData::m_dAcceleration, table.m_Braking)) return 0;
    }
    // Reached only after every table was read completely, so a failure halfway leaves all vehicles
    // as they were.
    for (int c = 0; c < cars; ++c) g_Cars[c].GetSimTable() = std::move(tables[static_cast<size_t>(c)]);
    return 1;
}
