/*
 * Frames sections of a binary file so that a reader can skip what it does not need. InitChunk
 * notes the start and writes a provisional header, the caller writes the body, and CloseChunk
 * derives the size from the current position; the same object must serve both calls. Inner
 * sections have to be closed before the outer one, whose size includes them. On reading,
 * ReadChunkHeader fills the fields from which GotoNextChunk finds the next section.
 */
#include "zeichna/document/KZVChunk.h"

#include "zeichna/document/BinOutputFile.h"

#include <cstring>
#include <typeinfo>

namespace Zeichna {

namespace {

void PutLE32(unsigned char* out, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    // Shifting the unsigned value fixes the byte order whatever the machine: 44 is stored as 44,
    // 0, 0, 0.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(u >> (8 * i));
}

int32_t GetLE32(const unsigned char* in)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(in[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

} // namespace

void CKZVChunk::WriteHeader(fw::CFile* file) const
{
    unsigned char header[12];
    PutLE32(header, m_nID);
    PutLE32(header + 4, m_nVersion);
    PutLE32(header + 8, m_nSize);
    file->Write(header, 12);
}

namespace {

// A drawing of a million entities closes two million sections: in our own
// writer the header is mostly still in the buffer and is rewritten there.
CBinOutputFile* AsBinOutput(fw::CFile* file)
{
    // The exact type is required; an object of a derived class takes the seek path in CloseChunk.
    return typeid(*file) == typeid(CBinOutputFile) ? static_cast<CBinOutputFile*>(file) : nullptr;
}

} // namespace

int CKZVChunk::InitChunk(int32_t id, int32_t version, fw::CFile* file)
{
    if (!file) return 0;
    m_nID = id;
    m_nVersion = version;
    m_nSize = 12;
    m_nStart = file->Seek(0, fw::CFile::current);
    WriteHeader(file);
    return 1;
}

int CKZVChunk::CloseChunk(fw::CFile* file)
{
    if (!file) return 0;
    const uint64_t end = file->Seek(0, fw::CFile::current);
    // The stored size is signed 32-bit: a larger section would wrap silently.
    if (end < m_nStart || end - m_nStart >= (uint64_t{1} << 31))
        throw fw::FileException(fw::FileException::genericException, -1, file->GetFilePath());
    // A section from 100 with a 30-byte body ends at 142 and gets size 42.
    m_nSize = static_cast<int32_t>(end - m_nStart);
    if (CBinOutputFile* out = AsBinOutput(file)) {
        unsigned char size[4];
        PutLE32(size, m_nSize);
        // The size follows id and version, hence offset 8. When Patch declines, the header is
        // rewritten through the file below.
        if (out->Patch(m_nStart + 8, size, 4)) return 1;
    }
    file->Seek(static_cast<int64_t>(m_nStart), fw::CFile::begin);
    WriteHeader(file);
    file->Seek(static_cast<int64_t>(end), fw::CFile::begin);
    return 1;
}

int CKZVChunk::ReadChunkHeader(fw::CFile* file)
{
    if (!file) return 0;
    m_nStart = file->Seek(0, fw::CFile::current);
    // Zeroed so that a short read leaves the missing fields at 0.
    unsigned char header[12] = {};
    const uint32_t got = file->Read(header, 12);
    m_nID = GetLE32(header);
    m_nVersion = GetLE32(header + 4);
    m_nSize = GetLE32(header + 8);
    return got == 12 && m_nSize > 0 ? 1 : 0;
}

int CKZVChunk::GotoNextChunk(fw::CFile* file)
{
    if (!file) return 0;
    file->Seek(static_cast<int64_t>(m_nStart + static_cast<uint64_t>(m_nSize)), fw::CFile::begin);
    return 1;
}

} // namespace Zeichna
