#pragma once
// What the drawing library knows of a photograph from its JPEG sections and
// Exif block. Only the fields the section helpers fill so far.
#include <cstdint>

namespace Zeichna {

class CExifInfo {
public:
    static constexpr size_t kCommentSize = 1000;

    int32_t m_nHeight = 0;    // lines of the frame
    int32_t m_nWidth = 0;     // samples per line
    int32_t m_bIsColor = 0;   // 1 when the frame has three components
    int32_t m_nProcess = 0;   // start-of-frame marker, 0xC0 to 0xCF
    char m_szComment[kCommentSize] = {}; // 8-bit text ending in a zero byte
};

} // namespace Zeichna
