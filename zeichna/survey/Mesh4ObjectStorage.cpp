/*
 * Stores a chain of quadrilaterals in three forms: tagged values in an archive, nested chunks, and
 * plain records whose layout depends on a version number. Each writer puts out the measured values
 * and then walks the child list, and the matching reader rebuilds the children recursively and
 * links them to this object. Corners are recomputed by UpdateMeshPoints once the values are in.
 * Chunks and records carry no field tags, so the order and width of their reads have to mirror the
 * writes exactly.
 */
#include "zeichna/survey/Mesh4Object.h"

#include "platform/fw/Archive.h"
#include "platform/fw/FwException.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/KZVChunk.h"

namespace Zeichna {

namespace {

// A chain nested deeper than any surveyed network refuses the whole file.
[[noreturn]] void RefuseNesting(const CBinInputFile& file)
{
    // Thrown, not returned, so that it leaves all the nested readers at once.
    throw fw::FileException(fw::FileException::genericException, -1, file.GetFName());
}

} // namespace

// Side i goes under tag 30 + i, so tag 32 fills m_dSide[2], and the diagonal follows under 34.
// Values may arrive in another order, but the list has to end with tag 0.
void CMesh4Object::Serialize(fw::CArchive& ar)
{
    CDxfObject::Serialize(ar);
    if (ar.IsStoring()) {
        WriteCommonTags(ar);
        // Type 0 is left out, and the reader then keeps the type the object already has.
        if (m_Data.m_nMeshType != 0) ar << uint8_t(25) << m_Data.m_nMeshType;
        for (int i = 0; i < 4; ++i) ar << uint8_t(30 + i) << m_Data.m_dSide[i];
        ar << uint8_t(34) << m_Data.m_dDiagonal;
        ar << uint8_t(50) << int32_t(GetNumSubObjects());
        for (CMeshObject* s = m_pFirstChild; s; s = s->GetNextSibling()) ar.WriteObject(s);
        ar << uint8_t(0);
        return;
    }
    const ReadScope scope(this);
    if (scope.TooDeep()) ar.Fail(fw::ArchiveException::genericException);
    for (;;) {
        uint8_t tag = 0;
        ar >> tag;
        if (tag == 0) break;
        if (ReadCommonTag(ar, tag)) continue;
        switch (tag) {
        case 25: ar >> m_Data.m_nMeshType; break;
        case 30:
        case 31:
        case 32:
        case 33: ar >> m_Data.m_dSide[tag - 30]; break;
        case 34: ar >> m_Data.m_dDiagonal; break;
        case 50: {
            int32_t n = 0;
            ar >> n;
            if (n < 0) ar.Fail(fw::ArchiveException::genericException);
            for (int32_t i = 0; i < n; ++i) {
                // Checked before each object, so a large count in a short archive fails as soon as
                // the data runs out.
                if (!ar.CanRead(2)) ar.Fail(fw::ArchiveException::endOfFile);
                CMesh4Object* sub = ar.ReadObjectOf<CMesh4Object>();
                // Has to pass before the link is made, since SetParentMesh is called through the
                // pointer.
                if (!AcceptsReadSubMesh(sub)) ar.Fail(fw::ArchiveException::badIndex);
                sub->SetParentMesh(this);
            }
            break;
        }
        default: ar.Fail(fw::ArchiveException::genericException);
        }
    }
    m_bSubMeshesInFile = m_pFirstChild != nullptr;
    UpdateMeshPoints();
}

// The children are written before CloseChunk, so their chunks lie inside this one. The reader
// relies on that when it checks a nested chunk against its parent's end.
int CMesh4Object::SaveChunk(CBinOutputFile& file, const CDxfDraw* draw) const
{
    CKZVChunk chunk;
    chunk.InitChunk(kChunkId, 0, &file);
    CDxfObject::SaveChunk(file, draw);
    file.sWrite(short(m_Data.m_nMeshType));
    for (double s : m_Data.m_dSide) file.dWrite(s);
    file.dWrite(m_Data.m_dDiagonal);
    file.dWrite(m_dRotation);
    file.dWrite(m_OffsetPoint.x);
    file.dWrite(m_OffsetPoint.y);
    file.BWrite(uint8_t(m_bShowDistances));
    file.fWrite(m_fTextSize);
    file.sWrite(short(m_nInsertionPos));
    file.BWrite(uint8_t(m_bShowMeshNumber));
    file.BWrite(uint8_t(m_bShowPointNames));
    for (uint32_t c : {m_crLine, m_crMeshNumber, m_crPointName, m_crDistance}) file.DWWrite(c);
    file.sWrite(short(GetNumSubObjects()));
    for (CMeshObject* s = m_pFirstChild; s; s = s->GetNextSibling())
        static_cast<CMesh4Object*>(s)->SaveChunk(file, draw);
    chunk.CloseChunk(&file);
    return 1;
}

// Holds the depth scope around the actual reading, so the early returns in ReadChunkNested release
// it too. A sub-mesh comes back through this method and is counted as one level deeper.
int CMesh4Object::ReadChunk(CBinInputFile& file, const CKZVChunk& chunk)
{
    const ReadScope scope(this);
    if (scope.TooDeep()) RefuseNesting(file);
    return ReadChunkNested(file, chunk);
}

// Returns 0 as soon as the base part or a nested chunk fails, and each enclosing level passes that
// on. A negative count reads no sub-meshes.
int CMesh4Object::ReadChunkNested(CBinInputFile& file, const CKZVChunk& chunk)
{
    if (!CDxfObject::ReadChunk(file, chunk)) return 0;
    m_Data.m_nMeshType = file.sRead();
    for (double& s : m_Data.m_dSide) s = file.dRead();
    m_Data.m_dDiagonal = file.dRead();
    m_dRotation = file.dRead();
    m_OffsetPoint.x = file.dRead();
    m_OffsetPoint.y = file.dRead();
    m_bShowDistances = file.BRead();
    m_fTextSize = file.fRead();
    m_nInsertionPos = file.sRead();
    m_bShowMeshNumber = file.BRead();
    m_bShowPointNames = file.BRead();
    m_crLine = file.DWRead();
    m_crMeshNumber = file.DWRead();
    m_crPointName = file.DWRead();
    m_crDistance = file.DWRead();
    const int n = file.sRead();
    // A chunk starting at 100 with size 200 ends at 300, so a nested one at 250 with size 60 would
    // reach 310 and is refused.
    const uint64_t end = chunk.GetStart() + static_cast<uint64_t>(chunk.GetSize());
    for (int i = 0; i < n; ++i) {
        CKZVChunk nested;
        if (!nested.ReadChunkHeader(&file)) return 0;
        // A section that cannot hold its own header or leaves its parent's
        // is damaged: the sub-meshes read so far stay.
        if (nested.GetSize() < 12 || nested.GetStart() + static_cast<uint64_t>(nested.GetSize()) > end) return 0;
        // A chunk with another id is stepped over but still uses up one of the n entries.
        if (nested.GetChunkID() == kChunkId) {
            util::ref_ptr<CMesh4Object> sub(new CMesh4Object());
            const int ok = sub->ReadChunk(file, nested);
            // Linked before the result is tested, so a sub-mesh that was read in part stays in the
            // chain.
            sub->SetParentMesh(this);
            if (!ok) return 0;
        }
        // Goes by the nested chunk's header, not by how much the sub-mesh consumed, so unread
        // bytes at its end do not shift the next header.
        nested.GotoNextChunk(&file);
    }
    UpdateMeshPoints();
    return 1;
}

// Fields are added by version: 105 has rotation, offset, distance switch and text size but no
// insertion position, 110 has the position and both name switches, and the colours need 111 or
// more. A change to a condition here needs the same change in ReadObject.
int CMesh4Object::SaveObject(CBinOutputFile& file, const CDxfDraw* draw, uint32_t version, int flag) const
{
    // Sub-meshes are saved with flag 0 and carry no type number, because ReadObject creates them
    // as CMesh4Object without reading one.
    if (flag) file.usWrite(TypeMesh4);
    CDxfObject::SaveObject(file, draw, version, flag);
    // The number of measurement records that follow, read back as the loop count in ReadObject.
    file.usWrite(1);
    file.sWrite(short(m_Data.m_nMeshType));
    for (double s : m_Data.m_dSide) file.dWrite(s);
    file.dWrite(m_Data.m_dDiagonal);
    if (version > 100) {
        file.dWrite(m_dRotation);
        file.dWrite(m_OffsetPoint.x);
        file.dWrite(m_OffsetPoint.y);
    }
    if (version > 104) {
        file.BWrite(uint8_t(m_bShowDistances));
        file.fWrite(m_fTextSize);
    }
    if (version > 108) file.sWrite(short(m_nInsertionPos));
    if (version >= 110) {
        file.BWrite(uint8_t(m_bShowMeshNumber));
        file.BWrite(uint8_t(m_bShowPointNames));
    }
    file.sWrite(short(GetNumSubObjects()));
    for (CMeshObject* s = m_pFirstChild; s; s = s->GetNextSibling())
        static_cast<CMesh4Object*>(s)->SaveObject(file, draw, version, 0);
    // The colours come after the sub-meshes, so a parent's colours stand behind the complete
    // records of its children.
    if (version > 110)
        for (uint32_t c : {m_crLine, m_crMeshNumber, m_crPointName, m_crDistance}) file.DWWrite(c);
    return 1;
}

// A field that the version lacks keeps its present value: a sub-mesh from version 108 or earlier
// stays at Side3, which its constructor set. The result is 1 even after a short read, so the
// file's count of short reads is what tells a caller about it.
int CMesh4Object::ReadObject(CBinInputFile& file, uint32_t version)
{
    const ReadScope scope(this);
    if (scope.TooDeep()) RefuseNesting(file);
    // The count belongs to the file, so a short read inside a sub-mesh also stops the loops of its
    // parents.
    const uint64_t shortBefore = file.GetShortReads();
    CDxfObject::ReadObject(file, version);
    const int records = file.usRead();
    // Each record overwrites the one before, so the last one counts. Watching for short reads
    // keeps a large record count from looping on after the data has ended.
    for (int i = 0; i < records && file.GetShortReads() == shortBefore; ++i) {
        m_Data.m_nMeshType = file.sRead();
        for (double& s : m_Data.m_dSide) s = file.dRead();
        m_Data.m_dDiagonal = file.dRead();
    }
    if (version > 100) {
        m_dRotation = file.dRead();
        m_OffsetPoint.x = file.dRead();
        m_OffsetPoint.y = file.dRead();
    }
    if (version > 104) {
        m_bShowDistances = file.BRead();
        m_fTextSize = file.fRead();
    }
    if (version > 108) m_nInsertionPos = file.sRead();
    if (version >= 110) {
        m_bShowMeshNumber = file.BRead();
        m_bShowPointNames = file.BRead();
    }
    const int n = file.sRead();
    // A record cut short ends the reading: the caller sees the short read.
    for (int i = 0; i < n && file.GetShortReads() == shortBefore; ++i) {
        util::ref_ptr<CMesh4Object> sub(new CMesh4Object());
        sub->ReadObject(file, version);
        sub->SetParentMesh(this);
    }
    if (version > 110) {
        m_crLine = file.DWRead();
        m_crMeshNumber = file.DWRead();
        m_crPointName = file.DWRead();
        m_crDistance = file.DWRead();
    }
    // Comes last because the corners depend on sides, diagonal, rotation, offset and insertion
    // position together.
    UpdateMeshPoints();
    return 1;
}

} // namespace Zeichna
