#include "program/project/LegacyVehicleRecord.h"

#include "program/vehicle/Car.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

int LegacyWheelSlots(int32_t version)
{
    if (version < 0x13131396) return 6;
    if (version < 0x131313f6) return 10;
    return 40;
}

int WriteLegacyVehicleRecord(Zeichna::CBinOutputFile&, CCar&, int16_t, int32_t)
{
    return 0;
}

int ReadLegacyVehicleRecord(Zeichna::CBinInputFile&, CCar&, int16_t, int32_t, int)
{
    return 0;
}
