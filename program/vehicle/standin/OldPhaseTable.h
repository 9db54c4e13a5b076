#pragma once
// Stand-in for the old global phase table that the project reader fills for
// projects of the oldest formats, until the project file exists: 321 records
// of 240 bytes, four 32-bit ints, five 16-bit values (the type the third),
// per-wheel doubles from byte 32 and two 32-bit ints at bytes 228 and 232.
#include <cstdint>

constexpr int kOldPhaseRecords = 321;
constexpr int kOldPhaseRecordBytes = 240;
constexpr int kOldPhaseTypeOffset = 20;
constexpr int kOldPhaseValuesOffset = 32;
// The per-wheel doubles that fit before the ints at byte 228.
constexpr int kOldPhaseWheelValues = 24;

struct OldPhaseRecord {
    uint8_t bytes[kOldPhaseRecordBytes] = {};
};

extern OldPhaseRecord g_OldPhaseTable[kOldPhaseRecords];
