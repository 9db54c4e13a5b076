#pragma once
// The phase table of the oldest projects: one table for all vehicles, which
// the reader converts into each vehicle's phases. The project file carries
// entries 0 to 60 in tagged block 12 (entries 0 to 30 in the short form of
// the oldest files) and the rest in a later section.
#include <cstdint>

namespace Zeichna {
class CBinInputFile;
class CBinOutputFile;
} // namespace Zeichna

constexpr int kOldPhaseRecords = 321;
// Entries of tagged block 12 and of the short form.
constexpr int kOldPhaseBlockEntries = 61;
constexpr int kOldPhaseShortEntries = 31;
constexpr int kOldPhaseValues = 18;
constexpr int kOldPhaseNameBytes = 50;

struct OldPhaseRecord {
    int32_t a = 0, b = 0, c = 0, d = 0; // identification
    int32_t e = 0;                      // row: vehicle index x 1000 plus the position
    int32_t f = 0;
    int32_t type = 0; // phase type code
    int32_t g = 0;    // width; 0 for an empty entry
    int32_t h = 0;
    double values[kOldPhaseValues] = {};
    char name[kOldPhaseNameBytes] = {}; // zero-terminated, 8-bit
    int32_t i = 0, j = 0;
};

extern OldPhaseRecord g_OldPhaseTable[kOldPhaseRecords];

void ClearOldPhaseTable();

// Bytes of one entry in each stored form.
constexpr uint64_t kOldPhaseBlockBytes = 16 + 5 * 2 + 18 * 8 + 50 + 8;
constexpr uint64_t kOldPhaseShortBytes = 8 + 5 * 2 + 9 * 8 + 100 + 8;
constexpr uint64_t kOldPhaseExtendedBytes = 16 + 5 * 4 + 18 * 8 + 50 + 8;

// Tagged block 12 form: the name is written as zeros and skipped when read;
// type 26 entries read back cleared.
void WriteOldPhaseBlockEntry(Zeichna::CBinOutputFile& file, const OldPhaseRecord& r);
void ReadOldPhaseBlockEntry(Zeichna::CBinInputFile& file, OldPhaseRecord& r);
// The short form of the oldest files: 16-bit identification, nine values.
void ReadOldPhaseShortEntry(Zeichna::CBinInputFile& file, OldPhaseRecord& r);
// The extended form of entries 61 to 320, the name included.
void WriteOldPhaseExtendedEntry(Zeichna::CBinOutputFile& file, const OldPhaseRecord& r);
void ReadOldPhaseExtendedEntry(Zeichna::CBinInputFile& file, OldPhaseRecord& r);
