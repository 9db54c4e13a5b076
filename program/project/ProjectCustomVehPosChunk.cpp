/*
 * Stores the custom vehicle positions as a count and one record each, and replaces the current
 * ones when reading.
 */
#include "program/project/ProjectChunks.h"
#include "program/model/vehicledata/CustomVehPositions.h"

#include <vector>

namespace {
// Time, an empty name's byte count and the mask.
constexpr uint64_t kSmallestRecord = 16;
} // namespace

int WriteCustomVehPosChunk(Zeichna::CBinOutputFile* file)
{
    ChunkScope chunk(file, kChunkCustomVehPos, 0);
    file->lWrite(static_cast<int32_t>(g_pCustomVehPositions->GetCount()));
    for (const CCustomVehPos& pos : g_pCustomVehPositions->Records()) {
        file->dWrite(pos.time);
        file->WriteString(pos.name);
        file->lWrite(static_cast<int32_t>(pos.mask));
    }
    return 1;
}

int ReadCustomVehPosChunk(ChunkBody& body)
{
    const int32_t count = body.I32();
    if (count < 0) throw ChunkBodyShort{};
    // Checked before the vector is sized: a count of 10 with 100 bytes left fails, since only 6
    // records of 16 bytes fit.
    body.Require(static_cast<uint64_t>(count), kSmallestRecord);
    std::vector<CCustomVehPos> read(static_cast<size_t>(count));
    for (CCustomVehPos& pos : read) {
        pos.time = body.FiniteF64();
        pos.name = body.String();
        pos.mask = static_cast<uint32_t>(body.I32());
    }
    // Reached only after the last record was read, so a short chunk leaves the old positions in
    // place.
    g_pCustomVehPositions->RemoveAll();
    for (const CCustomVehPos& pos : read) g_pCustomVehPositions->Append(pos);
    return 1;
}
