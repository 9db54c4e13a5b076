#pragma once
// Numbers for addresses, 1, 2, 3 ... in the order they are added, as an archive
// numbers the classes and objects it has written. The addresses lie in a list
// in that order; a table of a prime size, grown when three quarters full,
// holds their numbers by open addressing with linear probing. An address is
// placed by its value modulo the size: objects allocated one after the other
// land near each other, so that a million lookups touch few cache lines and
// pages, and no stride of addresses crowds a prime size. Four bytes a slot
// and an entry per address keep the memory small: fresh memory is dear. A
// number can also be taken without an address (an object written once and
// never referred to again), which costs no memory at all.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace fw {

class PointerIndexMap {
public:
    // The number of the address, 0 when it has none.
    uint32_t Find(const void* key) const
    {
        if (m_slots.empty()) return 0;
        for (uint32_t i = Home(key);; i = Next(i)) {
            const uint32_t entry = m_slots[i];
            if (!entry) return 0;
            if (m_entries[entry - 1].key == key) return m_entries[entry - 1].number;
        }
    }

    // Gives a non-null address that has none the next number and returns it.
    uint32_t Add(const void* key)
    {
        assert(key && !Find(key));
        if (4 * (m_entries.size() + 1) > 3 * m_slots.size()) Grow();
        m_entries.push_back({key, ++m_count});
        Place(key, static_cast<uint32_t>(m_entries.size()));
        return m_count;
    }
    // The next number, for no address: nothing will find it.
    uint32_t Skip() { return ++m_count; }

    // The numbers given.
    size_t Size() const { return m_count; }

private:
    // Primes that roughly double, each far from a power of two, so that
    // strides of a power of two spread over the whole table.
    static constexpr uint32_t kSizes[] = {
        53u,        97u,        193u,       389u,       769u,        1543u,       3079u,
        6151u,      12289u,     24593u,     49157u,     98317u,      196613u,     393241u,
        786433u,    1572869u,   3145739u,   6291469u,   12582917u,   25165843u,   50331653u,
        100663319u, 201326611u, 402653189u, 805306457u, 1610612741u, 3221225473u, 4294967291u,
    };

    // The address in 16-byte units, folded to 32 bits, modulo the size; the
    // remainder by multiplication (Lemire's method) instead of a division.
    uint32_t Home(const void* key) const
    {
        const auto a = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
        const auto folded = static_cast<uint32_t>((a >> 4) ^ (a >> 36));
        const uint64_t low = m_magic * folded;
        return static_cast<uint32_t>((static_cast<unsigned __int128>(low) * m_slots.size()) >> 64);
    }
    uint32_t Next(uint32_t i) const { return i + 1 == m_slots.size() ? 0 : i + 1; }

    void Place(const void* key, uint32_t number)
    {
        uint32_t i = Home(key);
        while (m_slots[i]) i = Next(i);
        m_slots[i] = number;
    }

    void Grow()
    {
        size_t step = 0;
        while (step + 1 < std::size(kSizes) && kSizes[step] <= m_slots.size()) ++step;
        m_slots.assign(kSizes[step], 0);
        m_magic = UINT64_MAX / m_slots.size() + 1;
        for (size_t k = 0; k < m_entries.size(); ++k) Place(m_entries[k].key, static_cast<uint32_t>(k + 1));
    }

    struct Entry {
        const void* key;
        uint32_t number;
    };
    // Slots hold the place in m_entries plus one; 0 is empty.
    std::vector<uint32_t> m_slots;
    std::vector<Entry> m_entries;
    uint32_t m_count = 0;
    uint64_t m_magic = 0;
};

} // namespace fw
