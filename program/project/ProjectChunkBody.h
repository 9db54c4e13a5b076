#pragma once
// The body of one settings chunk held in memory, read field by field. A field
// that would run past the chunk's end throws ChunkBodyShort: nothing outside
// the chunk is ever read.
#include "platform/fw/CodePage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

struct ChunkBodyShort {};

class ChunkBody {
public:
    ChunkBody(const std::string& bytes, int32_t version) : m_bytes(bytes), m_version(version) {}

    int32_t Version() const { return m_version; }
    const std::string& Bytes() const { return m_bytes; }
    size_t Remaining() const { return m_bytes.size() - m_pos; }
    // Fails unless `count` items of `size` bytes each can still be read.
    void Require(uint64_t count, uint64_t size) const
    {
        if (size != 0 && count > Remaining() / size) throw ChunkBodyShort{};
    }

    uint8_t Byte() { return Get<uint8_t>(); }
    int16_t I16() { return Get<int16_t>(); }
    int32_t I32() { return Get<int32_t>(); }
    float F32() { return Get<float>(); }
    double F64() { return Get<double>(); }
    // A real the program takes as a coordinate, time or shape: one that is no
    // number makes the chunk damaged, as a field past its end does.
    double FiniteF64()
    {
        const double v = F64();
        if (!std::isfinite(v)) throw ChunkBodyShort{};
        return v;
    }
    // Red, green, blue: three bytes.
    uint32_t Color()
    {
        Require(3, 1);
        const auto* b = reinterpret_cast<const unsigned char*>(m_bytes.data() + m_pos);
        m_pos += 3;
        return b[0] | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16;
    }
    // A 32-bit byte count and 8-bit text, cut at its first zero byte as the
    // stream reads it; a count of 0 or below is the empty text.
    std::wstring String()
    {
        const int32_t n = I32();
        if (n <= 0) return {};
        Require(static_cast<uint64_t>(n), 1);
        std::string bytes(m_bytes.data() + m_pos, static_cast<size_t>(n));
        m_pos += static_cast<size_t>(n);
        return fw::DecodeCodePage(bytes.c_str(), fw::GetAnsiCodePage());
    }

    // Everything not read yet, which counts as read from then on.
    std::string TakeRest()
    {
        std::string rest = m_bytes.substr(m_pos);
        m_pos = m_bytes.size();
        return rest;
    }

private:
    template <class T>
    T Get()
    {
        Require(1, sizeof(T));
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, m_bytes.data() + m_pos, sizeof(T));
        m_pos += sizeof(T);
        if constexpr (std::endian::native == std::endian::big) std::reverse(bytes, bytes + sizeof(T));
        T v;
        std::memcpy(&v, bytes, sizeof(T));
        return v;
    }

    const std::string& m_bytes;
    int32_t m_version;
    size_t m_pos = 0;
};
