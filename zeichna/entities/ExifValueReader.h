#pragma once
// The small steps of reading a photograph's Exif block and JPEG sections:
// 32-bit values and directory-entry components in the block's byte order,
// the comment section's text and the start-of-frame section's size, colour
// flag and process. Every step is handed the bytes it may read and reads
// nothing beyond them.
#include <cstddef>
#include <cstdint>
#include <span>

namespace Zeichna {

class CExifInfo;

class ExifValueReader {
public:
    explicit ExifValueReader(CExifInfo& info) : m_pInfo(&info) {}

    // 0 little-endian ("II"), anything else big-endian ("MM"); JPEG sections
    // are big-endian whatever it says.
    void SetMotorolaOrder(int32_t motorola) { m_nMotorola = motorola; }
    int32_t GetMotorolaOrder() const { return m_nMotorola; }

    // Four bytes in the block's order; 0 when fewer are given.
    uint32_t ReadExifLong(std::span<const uint8_t> place) const;
    // One component of an entry's value by its format code (1 to 12); 0 for
    // the text and undefined formats, any other code, a rational over 0, or
    // fewer bytes than the component needs.
    double ConvertExifValue(std::span<const uint8_t> place, int32_t format) const;
    // The comment section from its two length bytes on, of the length they
    // give; the text replaces the record's comment.
    void StoreJpegComment(std::span<const uint8_t> section, uint32_t length) const;
    // The start-of-frame section from its two length bytes on; values whose
    // bytes lie beyond the section's length or the bytes given become 0.
    void StoreJpegFrameInfo(std::span<const uint8_t> section, int32_t marker) const;

private:
    CExifInfo* m_pInfo;
    int32_t m_nMotorola = 0;
};

} // namespace Zeichna
