#pragma once
// Byte helpers for the storage tests of arcs and circles: records written
// to and read from a temporary file.
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/KZVChunk.h"

#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/zeichna/document/SymbolTestSupport.h"

#include <cstring>
#include <string>

namespace curve_test {

inline std::string LeDouble(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return symbol_test::Le32(static_cast<uint32_t>(bits)) + symbol_test::Le32(static_cast<uint32_t>(bits >> 32));
}

inline std::string Floats(std::initializer_list<float> values)
{
    std::string s;
    for (float f : values) s += symbol_test::LeFloat(f);
    return s;
}

// A common chunk of version 0: group 3, layer 1.
inline std::string CommonChunkV0()
{
    return symbol_test::Le32(17) + symbol_test::Le32(0) + symbol_test::Le32(20) + symbol_test::Le32(3) +
           symbol_test::Le32(1);
}

inline std::string Chunk(int32_t id, int32_t version, const std::string& body)
{
    return symbol_test::Le32(static_cast<uint32_t>(id)) + symbol_test::Le32(static_cast<uint32_t>(version)) +
           symbol_test::Le32(static_cast<uint32_t>(12 + body.size())) + body;
}

// What a write into a file leaves there.
template <class F>
std::string Written(F write)
{
    test_support::TempFolder dir;
    {
        Zeichna::CBinOutputFile out;
        out.Open(dir.Wide("w.bin"));
        write(out);
        out.Close();
    }
    return test_support::ReadFile(dir.Path("w.bin"));
}

// The answer of a read from a file holding the bytes.
template <class F>
int ReadFrom(const std::string& bytes, F read)
{
    test_support::TempFolder dir;
    test_support::WriteFile(dir.Path("r.bin"), bytes);
    Zeichna::CBinInputFile in;
    if (!in.Open(dir.Wide("r.bin"))) return -100;
    return read(in);
}

// The answer of ReadChunk for a file holding one chunk.
template <class E>
int ReadChunkFrom(const std::string& bytes, E& entity)
{
    return ReadFrom(bytes, [&](Zeichna::CBinInputFile& in) {
        Zeichna::CKZVChunk chunk;
        if (!chunk.ReadChunkHeader(&in)) return -100;
        return entity.ReadChunk(in, chunk);
    });
}

} // namespace curve_test
