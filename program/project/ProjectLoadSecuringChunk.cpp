/*
 * Stores the global load-securing record as one chunk and replaces it on reading.
 */
#include "program/project/ProjectChunks.h"
#include "program/model/vehicledata/LoadSecuring.h"

int WriteLoadSecuringChunk(Zeichna::CBinOutputFile* file)
{
    // Only a project that has the record stores it.
    if (!g_pLoadSecuring) return 1;
    ChunkScope chunk(file, kChunkLoadSecuring, CLoadSecuring::kVersion);
    g_pLoadSecuring->Write(*file);
    return 1;
}

int ReadLoadSecuringChunk(ChunkBody& body)
{
    const int32_t version = body.Version();
    std::unique_ptr<CLoadSecuring> record = CLoadSecuring::Read(body.TakeRest(), version);
    // Thrown before the assignment, so an unreadable chunk leaves the present record in place.
    if (!record) throw ChunkBodyShort{};
    g_pLoadSecuring = std::move(record);
    return 1;
}
