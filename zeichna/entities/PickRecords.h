#pragma once
// The records Pick appends to the byte vector of the picking context. Each
// begins with its own size, by which readers step from record to record.
#include "platform/tensa/AffineTransformation3.h"
#include "platform/util/PodVector.h"

#include <cstdint>
#include <cstring>

namespace Zeichna {

class Entity;

struct PickRecordHeader {
    uint64_t size;
    int32_t kind;
};

// Kind 0: a hit with the placement of the block references passed.
struct PickRecordPlaced {
    uint64_t size;
    int32_t kind;
    int32_t zero;
    Entity* entity;
    Tensa::AffineTransformation3d transform;
    int32_t depth;
};

// Kind 1: a hit with its distance from the pick point.
struct PickRecordDistance {
    uint64_t size;
    int32_t kind;
    float distance;
    Entity* entity;
};

template <class Record>
void AppendPickRecord(util::PodVector<char>& picks, const Record& record)
{
    std::memcpy(picks.Grow(sizeof(Record)), &record, sizeof(Record));
}

// Calls f(header, bytes) for every complete record.
template <class F>
void ForEachPickRecord(const util::PodVector<char>& picks, F f)
{
    size_t at = 0;
    while (picks.Size() - at >= sizeof(PickRecordHeader)) {
        PickRecordHeader header;
        std::memcpy(&header, picks.Data() + at, sizeof(header));
        if (header.size < sizeof(PickRecordHeader) || header.size > picks.Size() - at) break;
        f(header, picks.Data() + at);
        at += static_cast<size_t>(header.size);
    }
}

} // namespace Zeichna
