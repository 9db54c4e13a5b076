#pragma once
// A radix sort of 32-bit keys that keeps its permutation from call to call,
// so that keys whose order did not change cost one reading.
#include <cstdint>
#include <memory>

namespace dx {

class RadixSorter {
public:
    enum KeyKind : int { KEYS_UNSIGNED = 0, KEYS_SIGNED = 1, KEYS_FLOAT = 2 };

    RadixSorter();
    RadixSorter(const RadixSorter&) = delete;
    RadixSorter& operator=(const RadixSorter&) = delete;

    // Ranks such that keys[ranks[0]], keys[ranks[1]], ... ascend; equal keys
    // keep the order the ranks had (array order when they were invalid).
    void Sort(const uint32_t* keys, uint32_t count, KeyKind kind);
    void InvalidateRanks() { m_nCurrentSize |= kRanksInvalid; }
    bool AreRanksValid() const { return (m_nCurrentSize & kRanksInvalid) == 0; }
    uint32_t GetSize() const { return m_nCurrentSize & ~kRanksInvalid; }
    const uint32_t* GetRanks() const { return m_pRanks.get(); }

private:
    static constexpr uint32_t kRanksInvalid = 0x80000000u;

    void CountHistograms(const uint32_t* keys, uint32_t count, KeyKind kind, bool& sorted);

    uint32_t m_nCurrentSize = kRanksInvalid; // top bit: ranks invalid
    uint32_t m_Histograms[4][256] = {};
    uint32_t m_Offsets[256] = {};
    std::unique_ptr<uint32_t[]> m_pRanks;
    std::unique_ptr<uint32_t[]> m_pRanks2;
    std::unique_ptr<uint32_t[]> m_pFloatKeys; // float keys in unsigned order
    uint32_t m_nFloatCapacity = 0;
};

} // namespace dx
