#include "program/scene/RadixSorter.h"

#include <cstring>
#include <utility>

namespace dx {

namespace {

// Whether key b is smaller than key a, read as the kind says.
bool Smaller(uint32_t b, uint32_t a, RadixSorter::KeyKind kind)
{
    switch (kind) {
    case RadixSorter::KEYS_SIGNED: return int32_t(b) < int32_t(a);
    default: return b < a;
    }
}

} // namespace

RadixSorter::RadixSorter() = default;

void RadixSorter::CountHistograms(const uint32_t* keys, uint32_t count, KeyKind kind, bool& sorted)
{
    std::memset(m_Histograms, 0, sizeof(m_Histograms));
    const bool fromArray = !AreRanksValid();
    const uint32_t* ranks = m_pRanks.get();
    sorted = true;
    uint32_t previous = keys[fromArray ? 0 : ranks[0]];
    uint32_t i = 0;
    for (; i < count; ++i) {
        const uint32_t k = keys[fromArray ? i : ranks[i]];
        if (i > 0 && Smaller(k, previous, kind)) {
            sorted = false;
            break;
        }
        previous = k;
        ++m_Histograms[0][k & 0xFF];
        ++m_Histograms[1][(k >> 8) & 0xFF];
        ++m_Histograms[2][(k >> 16) & 0xFF];
        ++m_Histograms[3][k >> 24];
    }
    for (; i < count; ++i) {
        const uint32_t k = keys[fromArray ? i : ranks[i]];
        ++m_Histograms[0][k & 0xFF];
        ++m_Histograms[1][(k >> 8) & 0xFF];
        ++m_Histograms[2][(k >> 16) & 0xFF];
        ++m_Histograms[3][k >> 24];
    }
}

void RadixSorter::Sort(const uint32_t* keys, uint32_t count, KeyKind kind)
{
    if (!keys || count == 0 || (count & kRanksInvalid)) return;
    const uint32_t oldSize = GetSize();
    if (count != oldSize) {
        m_nCurrentSize = count | kRanksInvalid;
        if (count > oldSize || !m_pRanks) {
            m_pRanks = std::make_unique<uint32_t[]>(count);
            m_pRanks2 = std::make_unique<uint32_t[]>(count);
        }
    }

    if (kind == KEYS_FLOAT) {
        // Floats sort as unsigned once negative ones have all bits flipped and
        // positive ones their sign: equal keys then keep their order too.
        if (m_nFloatCapacity < count) {
            m_pFloatKeys = std::make_unique<uint32_t[]>(count);
            m_nFloatCapacity = count;
        }
        for (uint32_t i = 0; i < count; ++i)
            m_pFloatKeys[i] = (keys[i] & 0x80000000u) ? ~keys[i] : (keys[i] | 0x80000000u);
        keys = m_pFloatKeys.get();
        kind = KEYS_UNSIGNED;
    }

    bool sorted = false;
    CountHistograms(keys, count, kind, sorted);
    if (sorted) {
        if (!AreRanksValid())
            for (uint32_t i = 0; i < count; ++i) m_pRanks[i] = i;
        return;
    }

    uint32_t negatives = 0;
    if (kind != KEYS_UNSIGNED)
        for (int b = 128; b < 256; ++b) negatives += m_Histograms[3][b];

    for (int pass = 0; pass < 4; ++pass) {
        const uint32_t* hist = m_Histograms[pass];
        const int shift = pass * 8;
        // All keys share this byte: nothing to do.
        if (hist[(keys[0] >> shift) & 0xFF] == count) continue;

        if (pass < 3 || kind == KEYS_UNSIGNED) {
            m_Offsets[0] = 0;
            for (int b = 1; b < 256; ++b) m_Offsets[b] = m_Offsets[b - 1] + hist[b - 1];
        } else {
            // Signed: the negative keys come first.
            m_Offsets[0] = negatives;
            for (int b = 1; b < 128; ++b) m_Offsets[b] = m_Offsets[b - 1] + hist[b - 1];
            m_Offsets[128] = 0;
            for (int b = 129; b < 256; ++b) m_Offsets[b] = m_Offsets[b - 1] + hist[b - 1];
        }

        const bool fromArray = !AreRanksValid();
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t index = fromArray ? i : m_pRanks[i];
            m_pRanks2[m_Offsets[(keys[index] >> shift) & 0xFF]++] = index;
        }
        m_nCurrentSize &= ~kRanksInvalid;
        std::swap(m_pRanks, m_pRanks2);
    }
}

} // namespace dx
