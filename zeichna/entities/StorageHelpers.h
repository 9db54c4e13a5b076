#pragma once
// Checks the readers of the entity records share: whole numbers stored as
// floats, and the bytes left in a chunk.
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
inline uint64_t BytesLeft(const CBinInputFile& file, const CKZVChunk& chunk)
{
    const uint64_t inFile = file.GetRemaining();
    const uint64_t end = chunk.GetStart() + static_cast<uint64_t>(std::max(chunk.GetSize(), 0));
    const uint64_t pos = file.GetPosition();
    return std::min(inFile, end > pos ? end - pos : 0);
}

// The leading numbers of the older project-file records: the two colour
// words and the group number, or in the oldest records one colour index.
struct ProRecordHead {
    bool words = false;
    int32_t word1 = 0;
    int32_t word2 = 0;
    int32_t group = 0;
    int32_t colorIndex = 0;

    // Checks the numbers at v[at...]; at moves past them. False when one of
    // them is no whole number in its range.
    bool Parse(const float* v, size_t& at, bool withWords)
    {
        words = withWords;
        if (!words) return FloatToInt(v[at++], 0, 0xFFFF, colorIndex);
        const bool ok = FloatToInt(v[at], 0, 0xFFFF, word1) && FloatToInt(v[at + 1], 0, 0xFFFF, word2) &&
                        FloatToInt(v[at + 2], 0, 0xFFFF, group);
        at += 3;
        return ok;
    }
};

} // namespace Zeichna
