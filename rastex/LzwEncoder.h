#pragma once
// The LZW encoder of TIFF strips and PostScript's LZWDecode filter: codes of
// 9 to 12 bits, Clear (256) first, End of information (257) last, a code one
// bit wider as soon as the next free code needs it (the early change), and a
// reset when the next free code reaches 4094. The sink packs the codes.
#include <cstdint>
#include <vector>

namespace rastex {

constexpr uint32_t kLzwClear = 256;
constexpr uint32_t kLzwEnd = 257;
constexpr uint32_t kLzwFirstFree = 258;
constexpr uint32_t kLzwResetAt = 4094;
constexpr uint32_t kLzwNone = 4096;

// The width the next free code needs: 9 to 12 bits.
inline int LzwCodeWidth(uint32_t next)
{
    if (next & 0x800) return 12;
    if (next & 0x400) return 11;
    if (next & 0x200) return 10;
    return 9;
}

// Strings as (prefix code, last byte) pairs. Each pair is in the table at
// most once, so a hash finds exactly the code a search over the table would;
// a generation number empties it without clearing.
class LzwStringTable {
public:
    LzwStringTable() : m_slots(kSlots) {}
    void Reset()
    {
        next = kLzwFirstFree;
        if (++m_generation == 0) {
            for (Slot& s : m_slots) s.generation = 0;
            m_generation = 1;
        }
    }
    uint32_t Find(uint32_t prefix, uint8_t c) const
    {
        const uint32_t key = prefix << 8 | c;
        for (uint32_t i = Hash(key);; i = (i + 1) & (kSlots - 1)) {
            const Slot& s = m_slots[i];
            if (s.generation != m_generation) return kLzwNone;
            if (s.key == key) return s.code;
        }
    }
    void Add(uint32_t prefix, uint8_t c)
    {
        const uint32_t key = prefix << 8 | c;
        uint32_t i = Hash(key);
        while (m_slots[i].generation == m_generation) i = (i + 1) & (kSlots - 1);
        m_slots[i] = Slot{key, next, m_generation};
        ++next;
    }
    uint32_t next = kLzwFirstFree;

private:
    static constexpr uint32_t kSlots = 8192; // at most 3836 strings: never more than half full
    static uint32_t Hash(uint32_t key) { return (key * 2654435761u) >> 19; }
    struct Slot {
        uint32_t key = 0;
        uint32_t code = 0;
        uint32_t generation = 0;
    };
    std::vector<Slot> m_slots;
    uint32_t m_generation = 1;
};

template <class Sink>
class LzwEncoder {
public:
    explicit LzwEncoder(Sink& sink) : m_sink(sink) {}

    void Start()
    {
        m_table.Reset();
        m_width = 9;
        m_current = kLzwNone;
        m_sink.PutCode(kLzwClear, m_width);
    }

    void Put(const uint8_t* bytes, size_t n)
    {
        size_t i = 0;
        if (n > 0 && m_current == kLzwNone) m_current = bytes[i++];
        for (; i < n; ++i) {
            const uint8_t c = bytes[i];
            const uint32_t found = m_table.Find(m_current, c);
            if (found != kLzwNone) {
                m_current = found;
                continue;
            }
            m_sink.PutCode(m_current, m_width);
            if (m_table.next == kLzwResetAt) {
                m_table.Reset();
                m_sink.PutCode(kLzwClear, m_width);
                m_width = 9;
            } else {
                m_table.Add(m_current, c);
                m_width = LzwCodeWidth(m_table.next);
            }
            m_current = c;
        }
    }

    void Finish()
    {
        if (m_current != kLzwNone) m_sink.PutCode(m_current, m_width);
        m_sink.PutCode(kLzwEnd, m_width);
        m_current = kLzwNone;
    }

private:
    Sink& m_sink;
    LzwStringTable m_table;
    int m_width = 9;
    uint32_t m_current = kLzwNone;
};

} // namespace rastex
