#pragma once
// A section of the binary stream: a 12-byte header (id, version, size of the
// whole section including the header, each a signed 32-bit value) and a body
// that may hold further sections. Works on any file object.
#include "platform/fw/File.h"

#include <cstdint>

namespace Zeichna {

class CKZVChunk {
public:
    // Writes the header with size 12; 0 without a file.
    int InitChunk(int32_t id, int32_t version, fw::CFile* file);
    // Rewrites the header with the final size and returns to the end; raises
    // fw::FileException when the section reached 2 GiB, which the size cannot hold.
    int CloseChunk(fw::CFile* file);
    // 1 when 12 bytes were read and the size is above 0.
    int ReadChunkHeader(fw::CFile* file);
    // Moves behind the section, however much of the body was read.
    int GotoNextChunk(fw::CFile* file);

    int32_t GetChunkID() const { return m_nID; }
    int32_t GetVersion() const { return m_nVersion; }
    int32_t GetSize() const { return m_nSize; }
    uint64_t GetStart() const { return m_nStart; }

private:
    void WriteHeader(fw::CFile* file) const;

    uint64_t m_nStart = 0;
    int32_t m_nID = 0;
    int32_t m_nVersion = 0;
    int32_t m_nSize = 0;
};

} // namespace Zeichna
