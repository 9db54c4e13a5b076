/*
 * Holds the data of a photograph and carries its raw metadata segments from one JPEG file to
 * another. CollectJpegMetadata walks a file's markers up to the start of scan and gathers the
 * segments in a block; SetPropertyItems stores such a block in the record, and SaveExifInfo builds
 * a new file around it in memory before replacing the old one. The decoded fields play no part in
 * saving: changing the make or the comment does not alter the block that is written.
 */
#include "zeichna/interchange/ExifInfo.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/TempFolder.h"
#include "zeichna/document/FileHelpers.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>

namespace Zeichna {

namespace {

constexpr uint8_t kMarkerStartOfImage = 0xD8;
constexpr uint8_t kMarkerEndOfImage = 0xD9;
constexpr uint8_t kMarkerStartOfScan = 0xDA;
constexpr uint8_t kMarkerApp0 = 0xE0;

bool IsMetadataMarker(uint8_t marker)
{
    // APP0 (0xE0) is outside the range, so a file being saved keeps its own APP0 segments.
    return marker >= 0xE1 && marker <= 0xEF;
}

// Markers that stand alone, without length bytes.
bool IsStandalone(uint8_t marker)
{
    // These are TEM and the restart markers; the two bytes after them would otherwise be misread
    // as a length.
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

struct Segment {
    size_t offset; // of the 0xFF byte
    size_t size;   // marker and length bytes included
    uint8_t marker;
};

// The segments between the start of image and the start of scan; `scan` is
// the offset of the start-of-scan marker. False for no JPEG or one that ends
// before its scan.
bool SplitJpeg(const std::string& bytes, std::vector<Segment>& segments, size_t& scan)
{
    if (bytes.size() < 2 || static_cast<uint8_t>(bytes[0]) != 0xFF ||
        static_cast<uint8_t>(bytes[1]) != kMarkerStartOfImage)
        return false;
    size_t pos = 2;
    for (;;) {
        if (pos >= bytes.size() || static_cast<uint8_t>(bytes[pos]) != 0xFF) return false;
        // Extra 0xFF fill bytes may precede a marker. The segment starts at the first of them, so
        // they are copied along with it.
        const size_t start = pos;
        while (pos < bytes.size() && static_cast<uint8_t>(bytes[pos]) == 0xFF) ++pos;
        if (pos >= bytes.size()) return false;
        const auto marker = static_cast<uint8_t>(bytes[pos++]);
        if (marker == kMarkerStartOfScan) {
            scan = start;
            return true;
        }
        if (marker == kMarkerEndOfImage) return false;
        if (IsStandalone(marker)) {
            segments.push_back({start, pos - start, marker});
            continue;
        }
        if (bytes.size() - pos < 2) return false;
        const size_t length =
            static_cast<size_t>(static_cast<uint8_t>(bytes[pos]) << 8 | static_cast<uint8_t>(bytes[pos + 1]));
        // The length counts its own two bytes but not the marker: bytes 00 10 move pos on by 16
        // and, without fill bytes, give a segment of 18. Comparing with the bytes left keeps pos
        // inside the file.
        if (length < 2 || bytes.size() - pos < length) return false;
        pos += length;
        segments.push_back({start, pos - start, marker});
    }
}

// A block of whole metadata segments, nothing else.
bool IsSegmentBlock(const uint8_t* block, size_t size)
{
    size_t pos = 0;
    while (pos < size) {
        // Fill bytes are refused here, since a second 0xFF is not a metadata marker;
        // CollectJpegMetadata puts none into its block.
        if (size - pos < 4 || block[pos] != 0xFF || !IsMetadataMarker(block[pos + 1])) return false;
        const size_t length = static_cast<size_t>(block[pos + 2] << 8 | block[pos + 3]);
        if (length < 2 || size - pos - 2 < length) return false;
        pos += 2 + length;
    }
    return size > 0;
}

bool ReadWholeFile(const std::wstring& path, std::string& bytes)
{
    std::ifstream in(std::filesystem::path(fw::ToUtf8(path)), std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

CExifInfo::CExifInfo() = default;

CExifInfo::CExifInfo(const CExifInfo& other)
{
    CopyFields(other);
}

CExifInfo& CExifInfo::operator=(const CExifInfo& other)
{
    // Assigning a record to itself must stop here, because CopyFields clears the thumbnail and the
    // record would lose its own.
    if (this != &other) CopyFields(other);
    return *this;
}

CExifInfo::~CExifInfo() = default;

// Members are copied one by one, so a new field must be added here or copies silently lack it.
void CExifInfo::CopyFields(const CExifInfo& o)
{
    m_strExifVersion = o.m_strExifVersion;
    m_strMake = o.m_strMake;
    m_strModel = o.m_strModel;
    m_strDateTimeOriginal = o.m_strDateTimeOriginal;
    m_nHeight = o.m_nHeight;
    m_nWidth = o.m_nWidth;
    m_nOrientation = o.m_nOrientation;
    m_bIsColor = o.m_bIsColor;
    m_nProcess = o.m_nProcess;
    m_bFlashUsed = o.m_bFlashUsed;
    m_fFocalLength = o.m_fFocalLength;
    m_fExposureTime = o.m_fExposureTime;
    m_fFNumber = o.m_fFNumber;
    m_fSubjectDistance = o.m_fSubjectDistance;
    m_fSensorWidth = o.m_fSensorWidth;
    m_fExposureBias = o.m_fExposureBias;
    m_nLightSource = o.m_nLightSource;
    m_nMeteringMode = o.m_nMeteringMode;
    m_nExposureProgram = o.m_nExposureProgram;
    m_nISOSpeed = o.m_nISOSpeed;
    m_nCompressedBitsPerPixel = o.m_nCompressedBitsPerPixel;
    m_fFocalPlaneXResolution = o.m_fFocalPlaneXResolution;
    m_fFocalPlaneYResolution = o.m_fFocalPlaneYResolution;
    m_fFocalPlaneUnit = o.m_fFocalPlaneUnit;
    m_fXResolution = o.m_fXResolution;
    m_fYResolution = o.m_fYResolution;
    m_fResolutionUnit = o.m_fResolutionUnit;
    m_fBrightness = o.m_fBrightness;
    std::memcpy(m_szComment, o.m_szComment, kCommentSize);
    m_strLatitudeRef = o.m_strLatitudeRef;
    m_strLatitude = o.m_strLatitude;
    m_strLongitudeRef = o.m_strLongitudeRef;
    m_strLongitude = o.m_strLongitude;
    m_strAltitudeRef = o.m_strAltitudeRef;
    m_strUnused = o.m_strUnused;
    m_bIsExif = o.m_bIsExif;
    // A copy carries no thumbnail.
    m_thumbnail.clear();
    m_pThumbnail = nullptr;
    m_nThumbnailSize = 0;
    // The new block is allocated before the old one is let go. If that throws, the old block, its
    // size and its count still belong together.
    std::unique_ptr<uint8_t[]> block;
    if (o.m_pPropertyItems && o.m_nPropertySize) {
        block.reset(new uint8_t[o.m_nPropertySize]);
        std::memcpy(block.get(), o.m_pPropertyItems.get(), o.m_nPropertySize);
    }
    m_pPropertyItems = std::move(block);
    m_nPropertySize = m_pPropertyItems ? o.m_nPropertySize : 0;
    m_nPropertyCount = m_pPropertyItems ? o.m_nPropertyCount : 0;
}

// Dividing a resolution by the result gives dots per inch: 100 at code 3, the centimetre, is 100 /
// 0.3937 = 254. For an unknown code inches keeps its former value.
bool CExifInfo::UnitInInches(int code, float& inches)
{
    switch (code) {
    case 1:
    case 2: inches = 1.0f; return true;
    case 3: inches = 1.0f / 2.54f; return true;
    case 4: inches = 1.0f / 25.4f; return true;
    case 5: inches = 1.0f / 25.4f / 1000.0f; return true;
    default: return false;
    }
}

void CExifInfo::SetThumbnail(const uint8_t* bytes, size_t size)
{
    m_thumbnail.assign(bytes, bytes + size);
    // The pointer is taken after assign, which may move the storage; an empty thumbnail gives
    // null.
    m_pThumbnail = m_thumbnail.empty() ? nullptr : m_thumbnail.data();
    m_nThumbnailSize = static_cast<int32_t>(m_thumbnail.size());
}

void CExifInfo::SetPropertyItems(std::vector<uint8_t> block, uint32_t count)
{
    // The old block goes first, so an empty argument leaves the record without metadata. The count
    // is stored as given; SaveExifInfo only requires that it is not zero.
    m_pPropertyItems.reset();
    m_nPropertySize = 0;
    m_nPropertyCount = 0;
    if (block.empty()) return;
    m_pPropertyItems.reset(new uint8_t[block.size()]);
    std::memcpy(m_pPropertyItems.get(), block.data(), block.size());
    m_nPropertySize = static_cast<uint32_t>(block.size());
    m_nPropertyCount = count;
}

int CExifInfo::SaveExifInfo(const std::wstring& path) const
{
    const std::wstring ext = AsciiUpper(DxfGetExt(path));
    if (ext != L".JPG" && ext != L".JPEG") return 0;
    // The block is checked before the file is read, because it is inserted as it stands and a
    // wrong length in it would make readers lose the segments behind it.
    if (!m_pPropertyItems || !m_nPropertyCount || !IsSegmentBlock(m_pPropertyItems.get(), m_nPropertySize)) return 0;
    try {
        std::string bytes;
        if (!ReadWholeFile(path, bytes)) return 0;
        std::vector<Segment> segments;
        size_t scan = 0;
        if (!SplitJpeg(bytes, segments, scan)) return 0;

        // The record's segments go where the file's first stood, or behind
        // the leading APP0 segments when it has none.
        size_t insertAt = segments.size();
        // Finds the first segment that is not APP0, whether metadata or not. For APP0, APP1, DQT
        // that is index 1, and the new file runs: start of image, APP0, the block, DQT, scan. The
        // old APP1 is dropped.
        for (size_t i = 0; i < segments.size(); ++i) {
            if (segments[i].marker != kMarkerApp0) {
                insertAt = i;
                break;
            }
        }
        std::string out;
        out.reserve(bytes.size() + m_nPropertySize);
        out.append(bytes, 0, 2);
        const auto insert = [&] { out.append(reinterpret_cast<const char*>(m_pPropertyItems.get()), m_nPropertySize); };
        for (size_t i = 0; i < segments.size(); ++i) {
            // Inserting comes before the test below, since the segment at this index may itself be
            // metadata that is skipped.
            if (i == insertAt) insert();
            if (!IsMetadataMarker(segments[i].marker)) out.append(bytes, segments[i].offset, segments[i].size);
        }
        // The loop never reaches this index when the file has only APP0 segments, or none, before
        // the scan.
        if (insertAt == segments.size()) insert();
        out.append(bytes, scan, std::string::npos);
        return fw::ReplaceFileContents(std::filesystem::path(fw::ToUtf8(path)), out) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

bool CollectJpegMetadata(const std::wstring& path, std::vector<uint8_t>& block, uint32_t& count)
{
    // Cleared first, and filled only after the scan was reached, so a false result leaves both
    // outputs empty.
    block.clear();
    count = 0;
    std::FILE* file = std::fopen(fw::ToUtf8(path).c_str(), "rb");
    if (!file) return false;
    // Only the segments before the scan are read, not the picture.
    std::vector<uint8_t> found;
    uint32_t n = 0;
    bool whole = false;
    uint8_t head[2];
    if (std::fread(head, 1, 2, file) == 2 && head[0] == 0xFF && head[1] == kMarkerStartOfImage) {
        for (;;) {
            int c = std::fgetc(file);
            if (c != 0xFF) break;
            while (c == 0xFF) c = std::fgetc(file);
            if (c == EOF || c == kMarkerEndOfImage) break;
            const auto marker = static_cast<uint8_t>(c);
            if (marker == kMarkerStartOfScan) {
                whole = true;
                break;
            }
            if (IsStandalone(marker)) continue;
            uint8_t len[2];
            if (std::fread(len, 1, 2, file) != 2) break;
            const size_t length = static_cast<size_t>(len[0] << 8 | len[1]);
            if (length < 2) break;
            if (!IsMetadataMarker(marker)) {
                // Two bytes of the length are already read, hence the minus 2. Seeking past the
                // end of the file can succeed; the next fgetc then returns EOF and the walk ends
                // without a result.
                if (std::fseek(file, static_cast<long>(length - 2), SEEK_CUR) != 0) break;
                continue;
            }
            const size_t at = found.size();
            found.resize(at + 2 + length);
            // The head is rebuilt with a single 0xFF, whatever fill bytes the file had. With
            // length 16 the block grows by 18 bytes: 4 set here and 14 read behind them.
            found[at] = 0xFF;
            found[at + 1] = marker;
            found[at + 2] = len[0];
            found[at + 3] = len[1];
            if (std::fread(found.data() + at + 4, 1, length - 2, file) != length - 2) break;
            ++n;
        }
    }
    std::fclose(file);
    // Every way out of the loop other than the start of scan counts as failure. A JPEG without
    // metadata still succeeds, with an empty block and a count of 0.
    if (!whole) return false;
    block = std::move(found);
    count = n;
    return true;
}

} // namespace Zeichna
