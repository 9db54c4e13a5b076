#pragma once
// Bytes built by hand from a format's description: every stored number is
// little-endian, whatever the machine.
#include <cstdint>
#include <initializer_list>
#include <string>

namespace test_support {

// Each value one byte.
std::string Bytes(std::initializer_list<int> bytes);
std::string Le16(uint16_t v);
std::string Le32(uint32_t v);
std::string Le64(uint64_t v);
// IEEE 754 single and double precision.
std::string LeFloat(float v);
std::string LeDouble(double v);

} // namespace test_support
