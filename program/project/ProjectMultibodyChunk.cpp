/*
 * Saves and restores the multibody system's flags, belt-point setting and joint limits in one
 * versioned chunk, read in the order written.
 */
#include "program/model/multibody/MBSystem.h"
#include "program/project/ProjectChunks.h"

namespace {

// Lets ReadJointLimits pull its values straight from the chunk body. It holds only a reference, so
// the body must outlive it.
class ChunkJointRecords final : public CMBSystem::JointRecordSource {
public:
    explicit ChunkJointRecords(ChunkBody& body) : m_body(body) {}
    uint64_t Remaining() const override { return m_body.Remaining(); }
    int32_t Int() override { return m_body.I32(); }
    double Real() override { return m_body.F64(); }

private:
    ChunkBody& m_body;
};

} // namespace

int WriteMultibodyChunk(Zeichna::CBinOutputFile* file)
{
    ChunkScope chunk(file, kChunkMultibody, 3);
    file->lWrite(static_cast<int32_t>(g_pMBSystem->m_nFlags));
    file->BWrite(static_cast<unsigned char>(g_pMBSystem->m_nAdjustBeltPoints));
    g_pMBSystem->WriteJointLimits(*file);
    return 1;
}

int ReadMultibodyChunk(ChunkBody& body)
{
    CMBSystem& system = *g_pMBSystem;
    system.m_nFlags = static_cast<uint32_t>(body.I32());
    // Version 1 carries only the flags; fields a chunk is too old for keep their present values.
    if (body.Version() >= 2) system.m_nAdjustBeltPoints = body.Byte();
    if (body.Version() >= 3) {
        ChunkJointRecords records(body);
        if (system.ReadJointLimits(records) == 0) throw ChunkBodyShort{};
    }
    return 1;
}
