#pragma once
// Walks a JPEG file's sections up to the start of scan and fills an Exif
// record from its frame header, its first comment and its Exif block. Every
// value is read from the bytes of its own section and nothing beyond them.
#include "zeichna/entities/ExifValueReader.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace Zeichna {

class CExifInfo;

class CJpegExifScanner {
public:
    static constexpr size_t kMaxSections = 20;

    struct Section {
        std::vector<uint8_t> bytes; // the two length bytes first
        int32_t marker = 0;
        uint32_t length = 0;
    };

    // The record filled: the caller's, or one of the scanner's own.
    explicit CJpegExifScanner(CExifInfo* info = nullptr);
    ~CJpegExifScanner();
    CJpegExifScanner(const CJpegExifScanner&) = delete;
    CJpegExifScanner& operator=(const CJpegExifScanner&) = delete;

    // True when the start of scan was reached.
    bool ReadSections(FILE* file);
    // The section from its first byte behind the length bytes; `length`
    // counts the length bytes too.
    bool ReadExifSection(std::span<const uint8_t> section, uint32_t length);
    // The directory at `offset` of the TIFF data.
    bool ReadDirectory(uint32_t offset, std::span<const uint8_t> tiff, CExifInfo& info);

    double EntryValue(std::span<const uint8_t> value, int32_t format) const
    {
        return m_values.ConvertExifValue(value, format);
    }
    void ReadComment(std::span<const uint8_t> section, uint32_t length) const
    {
        m_values.StoreJpegComment(section, length);
    }
    void ReadFrameHeader(std::span<const uint8_t> section, int32_t marker) const
    {
        m_values.StoreJpegFrameInfo(section, marker);
    }

    const std::string& GetErrorText() const { return m_strError; }
    const std::vector<Section>& GetSections() const { return m_sections; }
    CExifInfo& GetInfo() const { return *m_pInfo; }

private:
    bool Fail(const char* text);
    uint16_t Get16(std::span<const uint8_t> bytes, size_t at) const;
    uint32_t Get32(std::span<const uint8_t> bytes, size_t at) const;

    std::unique_ptr<CExifInfo> m_pOwnInfo;
    CExifInfo* m_pInfo;
    ExifValueReader m_values;
    std::string m_strError;
    int32_t m_nLargestDimension = 0;
    int m_nDepth = 0; // of the directory being read
    std::vector<Section> m_sections;
    // Directories read in this walk: a link back to one is not followed.
    std::set<uint32_t> m_visited;
};

} // namespace Zeichna
