#include "tests/support/XFileBytes.h"

#include "tests/support/Bytes.h"

namespace test_support {

XBinary::XBinary(bool doubles) : m_bytes(doubles ? "xof 0303bin 0064" : "xof 0303bin 0032"), m_doubles(doubles) {}

XBinary& XBinary::Raw(uint16_t token, const std::string& payload)
{
    m_bytes += Le16(token) + payload;
    return *this;
}

XBinary& XBinary::Name(const std::string& name) { return Raw(1, Le32(uint32_t(name.size())) + name); }

XBinary& XBinary::String(const std::string& text) { return Raw(2, Le32(uint32_t(text.size())) + text + Le16(20)); }

XBinary& XBinary::Integers(std::initializer_list<uint32_t> values)
{
    std::string payload = Le32(uint32_t(values.size()));
    for (const uint32_t v : values) payload += Le32(v);
    return Raw(6, payload);
}

XBinary& XBinary::Floats(std::initializer_list<double> values)
{
    std::string payload = Le32(uint32_t(values.size()));
    for (const double v : values) payload += m_doubles ? LeDouble(v) : LeFloat(float(v));
    return Raw(7, payload);
}

XBinary& XBinary::Open() { return Raw(10); }
XBinary& XBinary::Close() { return Raw(11); }

} // namespace test_support
