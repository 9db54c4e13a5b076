/*
 * Builds one cube both as text and as binary tokens, so that a model reader can be tried on either
 * form. XBinary starts with the header and grows a single string: the typed methods pack a payload
 * and hand it to Raw, which puts the token code in front and returns the object for chaining.
 * Nothing checks that Open and Close balance; that is up to the caller.
 */
#include "tests/support/XFileBytes.h"

#include "tests/support/Bytes.h"

namespace test_support {

XBinary::XBinary(bool doubles) : m_bytes(doubles ? "xof 0303bin 0064" : "xof 0303bin 0032"), m_doubles(doubles) {}

XBinary& XBinary::Raw(uint16_t token, const std::string& payload)
{
    m_bytes += Le16(token) + payload;
    return *this;
}

XBinary& XBinary::Name(const std::string& name)
{
    return Raw(1, Le32(uint32_t(name.size())) + name);
}

XBinary& XBinary::String(const std::string& text)
{
    return Raw(2, Le32(uint32_t(text.size())) + text + Le16(20));
}

XBinary& XBinary::Integers(std::initializer_list<uint32_t> values)
{
    // The count goes first: Integers({8}) gives code 6, count 1 and value 8, ten bytes in all.
    std::string payload = Le32(uint32_t(values.size()));
    for (const uint32_t v : values) payload += Le32(v);
    return Raw(6, payload);
}

XBinary& XBinary::Floats(std::initializer_list<double> values)
{
    std::string payload = Le32(uint32_t(values.size()));
    // The width must match the header from the constructor, which holds for the whole file.
    for (const double v : values) payload += m_doubles ? LeDouble(v) : LeFloat(float(v));
    return Raw(7, payload);
}

XBinary& XBinary::Open()
{
    return Raw(10);
}
XBinary& XBinary::Close()
{
    return Raw(11);
}

// The raw literal keeps both backslashes of the texture name, while the escape in CubeBinary
// yields one.
const char* const kCubeText = R"(xof 0303txt 0032
template Unused { <11111111-2222-3333-4444-555555555555> DWORD a; }
// a comment
# another
Header { 1; 0; 1; }
Material Red { 1.0; 0.0; 0.0; 1.0;; 5.0; 0.5; 0.5; 0.5;; 0.0; 0.0; 0.0;; }
Frame Box {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 1,2,3,1;; }
  Mesh Cube {
    8;
    0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;, 0;0;1;, 1;0;1;, 1;1;1;, 0;1;1;;
    6;
    4;0,3,2,1;, 4;4,5,6,7;, 4;0,1,5,4;, 4;1,2,6,5;, 4;2,3,7,6;, 4;3,0,4,7;;
    MeshMaterialList {
      2; 6; 0,0,0,1,1,1;
      { Red }
      Material Blue { 0.0; 0.0; 1.0; 0.5;; 1.0; 0;0;0;; 0;0;0;; TextureFilename { "tex\\blue.png"; } }
    }
    Unknown { 7; "ignored"; }
  }
}
)";

std::string CubeBinary(bool doubles)
{
    XBinary b(doubles);
    b.Name("Material").Name("Red").Open().Floats({1, 0, 0, 1, 5, 0.5, 0.5, 0.5, 0, 0, 0}).Close();
    b.Name("Frame").Name("Box").Open();
    b.Name("FrameTransformMatrix").Open().Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}).Close();
    b.Name("Mesh").Name("Cube").Open().Integers({8});
    b.Floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1});
    // Six faces, each a corner count and four indices: 1 + 6 * 5 = 31 integers.
    b.Integers({6, 4, 0, 3, 2, 1, 4, 4, 5, 6, 7, 4, 0, 1, 5, 4, 4, 1, 2, 6, 5, 4, 2, 3, 7, 6, 4, 3, 0, 4, 7});
    b.Name("MeshMaterialList").Open().Integers({2, 6, 0, 0, 0, 1, 1, 1});
    b.Open().Name("Red").Close();
    b.Name("Material").Name("Blue").Open().Floats({0, 0, 1, 0.5, 1, 0, 0, 0, 0, 0, 0});
    b.Name("TextureFilename").Open().String("tex\\blue.png").Close();
    // Ends Blue, MeshMaterialList, Cube and Box, in that order.
    b.Close().Close().Close().Close();
    return b.Bytes();
}

} // namespace test_support
