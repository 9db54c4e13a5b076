#pragma once
// Sub-chunks: a 12-byte header (id, version, size of the whole sub-chunk,
// little-endian int32) and a body of little-endian fields.
#include "platform/elastra/FEError.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace run {

constexpr size_t kSubChunkHeader = 12;

class ChunkWriter {
public:
    ChunkWriter(std::vector<uint8_t>& out, int32_t id, int32_t version) : m_Out(out), m_Start(out.size())
    {
        Int(id);
        Int(version);
        Int(0);
    }
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;
    ~ChunkWriter()
    {
        const uint64_t size = m_Out.size() - m_Start;
        const int32_t s = size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
        Put(m_Start + 8, s);
    }
    void Int(int32_t v) { Raw(&v, 4); }
    void Double(double v) { Raw(&v, 8); }
    void Float(float v) { Raw(&v, 4); }
    void Text(const std::string& s)
    {
        Int(static_cast<int32_t>(s.size()));
        Raw(s.data(), s.size());
    }
    void Raw(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        m_Out.insert(m_Out.end(), b, b + n);
    }

private:
    void Put(size_t at, int32_t v) { std::memcpy(m_Out.data() + at, &v, 4); }
    std::vector<uint8_t>& m_Out;
    size_t m_Start;
};

// Every read checks what remains; running past the body is a damaged chunk.
class ChunkReader {
public:
    ChunkReader(const uint8_t* body, size_t size) : m_Data(body), m_Size(body ? size : 0) {}
    size_t Remaining() const { return m_Size - m_Pos; }
    int32_t Int() { return Get<int32_t>(); }
    double Double() { return Get<double>(); }
    float Float() { return Get<float>(); }
    std::string Text()
    {
        const int32_t n = Int();
        if (n < 0 || static_cast<size_t>(n) > Remaining()) Damaged();
        std::string s(reinterpret_cast<const char*>(m_Data + m_Pos), static_cast<size_t>(n));
        m_Pos += static_cast<size_t>(n);
        return s;
    }
    // A count of records of at least `each` bytes that must fit in what remains.
    size_t Count(size_t each)
    {
        const int32_t n = Int();
        if (n < 0 || static_cast<uint64_t>(n) * each > Remaining()) Damaged();
        return static_cast<size_t>(n);
    }
    void Raw(void* p, size_t n)
    {
        if (n > Remaining()) Damaged();
        // An empty list has no storage to copy into.
        if (n == 0) return;
        std::memcpy(p, m_Data + m_Pos, n);
        m_Pos += n;
    }
    [[noreturn]] static void Damaged() { throw FEError("The finite-element model data are damaged."); }

private:
    template <class T>
    T Get()
    {
        T v;
        Raw(&v, sizeof v);
        return v;
    }
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Pos = 0;
};

} // namespace run
