#pragma once
// Model files in the binary X form built token by token from the format's
// description: each token a 16-bit code, then its payload, little-endian.
#include <cstdint>
#include <initializer_list>
#include <string>

namespace test_support {

class XBinary {
public:
    // The 16-byte header; doubles selects 64-bit floats.
    explicit XBinary(bool doubles = false);

    XBinary& Name(const std::string& name);
    XBinary& String(const std::string& text); // closed by a semicolon token
    XBinary& Integers(std::initializer_list<uint32_t> values);
    XBinary& Floats(std::initializer_list<double> values);
    XBinary& Open();
    XBinary& Close();
    // Any token code with the raw bytes that follow it.
    XBinary& Raw(uint16_t token, const std::string& payload = {});

    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    bool m_doubles;
};

// A unit cube of six quads written by hand: faces 0-2 red, 3-5 half-transparent
// blue with a texture ("tex\\blue.png"), in frame "Box" moved by (1, 2, 3);
// a template declaration and an unknown object to skip.
extern const char* const kCubeText;
// The same cube as binary tokens, with 32- or 64-bit floats.
std::string CubeBinary(bool doubles);

} // namespace test_support
