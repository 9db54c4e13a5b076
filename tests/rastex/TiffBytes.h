#pragma once
// TIFF files built by hand from the format's description, and the first
// directory of a file taken apart, for the tests of the TIFF writer, the
// reader and the EPS preview.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rastex_test {

enum : uint16_t { kTiffAscii = 2, kTiffShort = 3, kTiffLong = 4, kTiffRational = 5 };

struct TiffEntry {
    uint16_t tag = 0;
    uint16_t type = kTiffShort;
    std::vector<uint32_t> values; // SHORT/LONG values; RATIONAL as numerator, denominator pairs
    // Overrides where the values lie: the value field holds this number.
    bool rawField = false;
    uint32_t field = 0;
    uint32_t count = 0; // with rawField: the count written
};

inline TiffEntry Short(uint16_t tag, std::vector<uint32_t> v)
{
    return {tag, kTiffShort, std::move(v)};
}
inline TiffEntry Long(uint16_t tag, std::vector<uint32_t> v)
{
    return {tag, kTiffLong, std::move(v)};
}
inline TiffEntry Rational(uint16_t tag, uint32_t num, uint32_t den)
{
    return {tag, kTiffRational, {num, den}};
}
inline TiffEntry Raw(uint16_t tag, uint16_t type, uint32_t count, uint32_t field)
{
    TiffEntry e{tag, type, {}};
    e.rawField = true;
    e.count = count;
    e.field = field;
    return e;
}

class TiffWriterOfBytes {
public:
    explicit TiffWriterOfBytes(bool bigEndian) : m_big(bigEndian) {}
    std::string U16(uint32_t v) const
    {
        return m_big ? std::string{char(v >> 8), char(v)} : std::string{char(v), char(v >> 8)};
    }
    std::string U32(uint32_t v) const
    {
        return m_big ? U16(v >> 16) + U16(v & 0xFFFF) : U16(v & 0xFFFF) + U16(v >> 16);
    }

private:
    bool m_big;
};

// Header, the data from offset 8 (padded to even), the directory, and the
// values that do not fit their entries after it.
inline std::string TiffFile(const std::vector<TiffEntry>& entries, const std::string& data, bool bigEndian = false)
{
    const TiffWriterOfBytes w(bigEndian);
    std::string head = bigEndian ? "MM" : "II";
    head += w.U16(42);
    std::string body = data;
    if (body.size() % 2) body += '\0';
    const uint32_t dir = uint32_t(8 + body.size());
    head += w.U32(dir);
    std::string ifd = w.U16(uint32_t(entries.size()));
    std::string extra;
    const uint32_t extraAt = dir + 2 + 12 * uint32_t(entries.size()) + 4;
    for (const TiffEntry& e : entries) {
        ifd += w.U16(e.tag) + w.U16(e.type);
        if (e.rawField) {
            ifd += w.U32(e.count) + w.U32(e.field);
            continue;
        }
        std::string bytes;
        for (uint32_t v : e.values) bytes += e.type == kTiffShort ? w.U16(v) : w.U32(v);
        const uint32_t count = e.type == kTiffRational ? uint32_t(e.values.size() / 2) : uint32_t(e.values.size());
        ifd += w.U32(count);
        if (bytes.size() <= 4) {
            bytes.resize(4, '\0');
            ifd += bytes;
        } else {
            ifd += w.U32(extraAt + uint32_t(extra.size()));
            extra += bytes;
        }
    }
    ifd += w.U32(0);
    return head + body + ifd + extra;
}

// The first directory of a little-endian file: each tag's type, count,
// value field and, where they lie elsewhere, the values' bytes.
struct TiffField {
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t field = 0;
    std::vector<uint32_t> values;
};
struct ParsedTiff {
    uint32_t dirOffset = 0;
    uint32_t entryCount = 0;
    std::string lastEntry; // the 12 bytes of the last entry
    std::map<uint16_t, TiffField> fields;
};

inline uint32_t Le16At(const std::string& s, size_t at)
{
    return uint8_t(s[at]) | uint32_t(uint8_t(s[at + 1])) << 8;
}
inline uint32_t Le32At(const std::string& s, size_t at)
{
    return Le16At(s, at) | Le16At(s, at + 2) << 16;
}

inline ParsedTiff ParseTiff(const std::string& s)
{
    ParsedTiff p;
    p.dirOffset = Le32At(s, 4);
    p.entryCount = Le16At(s, p.dirOffset);
    for (uint32_t i = 0; i < p.entryCount; ++i) {
        const size_t e = p.dirOffset + 2 + 12 * size_t(i);
        if (i + 1 == p.entryCount) p.lastEntry = s.substr(e, 12);
        TiffField f;
        const uint16_t tag = uint16_t(Le16At(s, e));
        f.type = uint16_t(Le16At(s, e + 2));
        f.count = Le32At(s, e + 4);
        f.field = Le32At(s, e + 8);
        const size_t size = f.type == kTiffShort ? 2 : f.type == kTiffAscii ? 1 : f.type == kTiffRational ? 8 : 4;
        const size_t at = size * f.count <= 4 ? e + 8 : f.field;
        const size_t n = f.type == kTiffRational ? 2 * f.count : f.count;
        for (size_t k = 0; k < n && f.type != kTiffAscii && tag != 0; ++k)
            f.values.push_back(f.type == kTiffShort ? Le16At(s, at + 2 * k) : Le32At(s, at + 4 * k));
        if (tag != 0) p.fields[tag] = f;
    }
    return p;
}

} // namespace rastex_test
