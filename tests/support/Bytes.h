#pragma once
// Bytes built by hand from a format's description: little-endian numbers,
// and big-endian ones for the formats that store them so (JPEG, Motorola
// Exif data), whatever the machine.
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
std::string Be16(uint16_t v);
std::string Be32(uint32_t v);

} // namespace test_support
