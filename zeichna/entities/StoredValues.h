#pragma once
// Checks on the numbers of stored entity records before they are used: a
// whole number kept as a float, and the bytes a chunk still holds.
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/KZVChunk.h"

#include <algorithm>
#include <cstdint>

namespace Zeichna {

// A whole number stored as a float, taken only when it lies in [lo, hi]; a
// NaN never does.
inline bool FloatToInt(float f, int32_t lo, int32_t hi, int32_t& out)
{
    if (!(f >= static_cast<float>(lo) && f <= static_cast<float>(hi))) return false;
    out = static_cast<int32_t>(f);
    return true;
}

// The bytes a reader may still take from a chunk: up to the chunk's end,
// never beyond the file's.
inline uint64_t ChunkBytesLeft(const CBinInputFile& file, const CKZVChunk& chunk)
{
    const uint64_t inFile = file.GetRemaining();
    const uint64_t end = chunk.GetStart() + static_cast<uint64_t>(std::max(chunk.GetSize(), 0));
    const uint64_t pos = file.GetPosition();
    return std::min(inFile, end > pos ? end - pos : 0);
}

} // namespace Zeichna
