/*
 * Decodes numbers from an Exif block and text and frame data from JPEG sections. ReadExifLong and
 * ConvertExifValue return values in the byte order held in m_nMotorola, which must be set before
 * they are called. The two Store methods ignore that order and write straight into the CExifInfo
 * record given at construction, which has to outlive the reader.
 */
#include "zeichna/entities/ExifValueReader.h"

#include "zeichna/interchange/ExifInfo.h"

#include <algorithm>
#include <cstring>

namespace Zeichna {

namespace {

constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kTab = 0x09;
constexpr char kReplacement = '?';
constexpr size_t kCommentWindow = 1000;
constexpr size_t kMinFrameSection = 8;

} // namespace

uint32_t ExifValueReader::ReadExifLong(std::span<const uint8_t> p) const
{
    if (p.size() < 4) return 0;
    if (m_nMotorola)
        return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
               (static_cast<uint32_t>(p[2]) << 8) | p[3];
    return (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[1]) << 8) | p[0];
}

double ExifValueReader::ConvertExifValue(std::span<const uint8_t> p, int32_t format) const
{
    // Bytes per component, indexed by format code. The length test here covers all the fixed
    // indexes and the subspan in the cases below.
    static constexpr size_t kSizes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    if (format < 1 || format > 12 || p.size() < kSizes[format]) return 0.0;
    const auto u16 = [&] {
        return m_nMotorola ? static_cast<uint16_t>((p[0] << 8) | p[1]) : static_cast<uint16_t>((p[1] << 8) | p[0]);
    };
    switch (format) {
    case 1: return p[0];
    case 3: return u16();
    case 4: return ReadExifLong(p);
    case 5:
    case 10: {
        // Numerator first, denominator four bytes on: in big-endian order 00 00 00 01 00 00 00 04
        // gives 0.25.
        const auto den = static_cast<int32_t>(ReadExifLong(p.subspan(4)));
        if (den == 0) return 0.0;
        const auto num = static_cast<int32_t>(ReadExifLong(p));
        return static_cast<double>(num) / static_cast<double>(den);
    }
    case 6: return static_cast<int8_t>(p[0]);
    case 8: return static_cast<int16_t>(u16());
    case 9: return static_cast<int32_t>(ReadExifLong(p));
    case 11: {
        // Always little-endian, whatever the block's order.
        const uint32_t bits = (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[2]) << 16) |
                              (static_cast<uint32_t>(p[1]) << 8) | p[0];
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    case 12: {
        uint64_t bits = 0;
        // Starts at the last byte, so p[7] ends up most significant whatever the block's order.
        for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[static_cast<size_t>(i)];
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    default: return 0.0;
    }
}

void ExifValueReader::StoreJpegComment(std::span<const uint8_t> section, uint32_t length) const
{
    // Nothing is read beyond the section, whatever its length bytes say.
    const size_t size = std::min<size_t>(length, section.size());
    // The window counts the two length bytes, so at most 998 characters and the terminator are
    // written; kCommentSize must not be below 999.
    const size_t end = std::min(size, kCommentWindow);
    char text[CExifInfo::kCommentSize];
    size_t n = 0;
    for (size_t i = 2; i < end; ++i) {
        const uint8_t b = section[i];
        if (b == kCr) {
            // The look-ahead goes to size, not end, so a CR at the window's edge is still dropped
            // when its LF lies just outside. A CR without LF becomes a question mark.
            if (i + 1 < size && section[i + 1] == kLf) continue;
            text[n++] = kReplacement;
        } else if (b >= 0x20 || b == kLf || b == kTab) {
            text[n++] = static_cast<char>(b);
        } else {
            text[n++] = kReplacement;
        }
    }
    text[n] = '\0';
    std::memcpy(m_pInfo->m_szComment, text, n + 1);
}

void ExifValueReader::StoreJpegFrameInfo(std::span<const uint8_t> section, int32_t marker) const
{
    size_t size = 0;
    if (section.size() >= 2)
        size = std::min<size_t>((static_cast<size_t>(section[0]) << 8) | section[1], section.size());
    const auto at = [&](size_t i) -> uint32_t { return i < size ? section[i] : 0; };
    // Index 7 is the last byte needed, hence eight bytes or nothing: a shorter section gives zero
    // for size and colour, while the marker is stored regardless. Height bytes 04 38 give 4 * 256
    // + 56 = 1080.
    const bool whole = size >= kMinFrameSection;
    m_pInfo->m_nHeight = whole ? static_cast<int32_t>(at(3) * 256 + at(4)) : 0;
    m_pInfo->m_nWidth = whole ? static_cast<int32_t>(at(5) * 256 + at(6)) : 0;
    m_pInfo->m_bIsColor = whole && at(7) == 3 ? 1 : 0;
    m_pInfo->m_nProcess = marker;
}

} // namespace Zeichna
