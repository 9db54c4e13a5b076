/*
 * Holds the global phase table and moves single entries between memory and the stored layouts. The
 * fields follow each other without tags or lengths, so a reader must consume exactly the bytes of
 * its form or all later reads shift. Every reader resets the record first and finishes by clearing
 * entries of type 26.
 */
#include "program/model/manoeuvres/LegacyPhaseTable.h"

#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

#include <cstring>

OldPhaseRecord g_OldPhaseTable[kOldPhaseRecords];

namespace {

constexpr int32_t kClearedType = 26;

// Zeroes the type and the first two values only. The row, g and the remaining values survive, so
// an entry with g = 3 still does not count as empty.
void ClearType26(OldPhaseRecord& r)
{
    if (r.type != kClearedType) return;
    r.type = 0;
    r.values[0] = r.values[1] = 0.0;
}

void SkipBytes(Zeichna::CBinInputFile& file, int n)
{
    for (int k = 0; k < n; ++k) file.BRead();
}

} // namespace

void ClearOldPhaseTable()
{
    for (OldPhaseRecord& r : g_OldPhaseTable) r = OldPhaseRecord();
}

void WriteOldPhaseBlockEntry(Zeichna::CBinOutputFile& file, const OldPhaseRecord& r)
{
    for (const int32_t v : {r.a, r.b, r.c, r.d}) file.lWrite(v);
    for (const int32_t v : {r.e, r.f, r.type, r.g, r.h}) file.sWrite(static_cast<short>(v));
    for (const double v : r.values) file.dWrite(v);
    const char zeros[kOldPhaseNameBytes] = {};
    file.Write(zeros, sizeof zeros);
    file.lWrite(r.i);
    file.lWrite(r.j);
}

void ReadOldPhaseBlockEntry(Zeichna::CBinInputFile& file, OldPhaseRecord& r)
{
    r = OldPhaseRecord();
    for (int32_t* v : {&r.a, &r.b, &r.c, &r.d}) *v = file.lRead();
    for (int32_t* v : {&r.e, &r.f, &r.type, &r.g, &r.h}) *v = file.sRead();
    for (double& v : r.values) v = file.dRead();
    // The stored name bytes must still be consumed, or i and j would be read from inside them.
    SkipBytes(file, kOldPhaseNameBytes);
    r.i = file.lRead();
    r.j = file.lRead();
    ClearType26(r);
}

void ReadOldPhaseShortEntry(Zeichna::CBinInputFile& file, OldPhaseRecord& r)
{
    r = OldPhaseRecord();
    for (int32_t* v : {&r.a, &r.b, &r.c, &r.d, &r.e, &r.f, &r.type, &r.g, &r.h}) *v = file.sRead();
    // Values 9 to 17 have no place in this form and keep the 0 from the reset above.
    for (int k = 0; k < 9; ++k) r.values[k] = file.dRead();
    SkipBytes(file, 100);
    r.i = file.lRead();
    r.j = file.lRead();
    ClearType26(r);
}

void WriteOldPhaseExtendedEntry(Zeichna::CBinOutputFile& file, const OldPhaseRecord& r)
{
    for (const int32_t v : {r.a, r.b, r.c, r.d, r.e, r.f, r.type, r.g, r.h}) file.lWrite(v);
    for (const double v : r.values) file.dWrite(v);
    char name[kOldPhaseNameBytes] = {};
    // Copies 49 of the 50 bytes, so the last one stays 0 and the stored name is terminated even if
    // r.name is not.
    std::memcpy(name, r.name, kOldPhaseNameBytes - 1);
    file.Write(name, sizeof name);
    file.lWrite(r.i);
    file.lWrite(r.j);
}

void ReadOldPhaseExtendedEntry(Zeichna::CBinInputFile& file, OldPhaseRecord& r)
{
    r = OldPhaseRecord();
    for (int32_t* v : {&r.a, &r.b, &r.c, &r.d, &r.e, &r.f, &r.type, &r.g, &r.h}) *v = file.lRead();
    for (double& v : r.values) v = file.dRead();
    file.Read(r.name, kOldPhaseNameBytes);
    // A stored name that fills all 50 bytes loses its last one to the terminator.
    r.name[kOldPhaseNameBytes - 1] = 0;
    r.i = file.lRead();
    r.j = file.lRead();
    ClearType26(r);
}
