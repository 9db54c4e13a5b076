/*
 * Turns numbers into byte strings by shifting, so the result does not depend on the machine's byte
 * order. The little-endian functions share one helper, and the floating-point ones pass their bit
 * pattern to the integer ones.
 */
#include "tests/support/Bytes.h"

#include <bit>

namespace test_support {

namespace {

std::string LittleEndian(uint64_t v, int size)
{
    std::string s(static_cast<size_t>(size), '\0');
    // Lowest byte first: 0x1234 with size 2 becomes 34 12.
    for (int i = 0; i < size; ++i) s[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

} // namespace

std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (const int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

std::string Le16(uint16_t v)
{
    return LittleEndian(v, 2);
}
std::string Le32(uint32_t v)
{
    return LittleEndian(v, 4);
}
std::string Le64(uint64_t v)
{
    return LittleEndian(v, 8);
}
std::string LeFloat(float v)
{
    return Le32(std::bit_cast<uint32_t>(v));
}
std::string LeDouble(double v)
{
    return Le64(std::bit_cast<uint64_t>(v));
}
std::string Be16(uint16_t v)
{
    return Bytes({v >> 8, v & 0xFF});
}
std::string Be32(uint32_t v)
{
    // High half first; the second cast drops the upper 16 bits.
    return Be16(static_cast<uint16_t>(v >> 16)) + Be16(static_cast<uint16_t>(v));
}

} // namespace test_support
