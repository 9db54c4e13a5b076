/*
 * Reads a JPEG file section by section up to the start of scan and fills a CExifInfo record on the
 * way. ReadSections finds each marker, loads the section and passes it to the frame, comment or
 * Exif reader. ReadExifSection checks the header and sets the byte order in m_values, which Get16
 * and Get32 then depend on. ReadDirectory walks the entries and calls itself for linked
 * directories. All of them write to one record, and m_visited and m_nDepth keep that recursion
 * finite.
 */
#include "zeichna/interchange/JpegExifScanner.h"

#include "platform/fw/CodePage.h"
#include "zeichna/interchange/ExifInfo.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace Zeichna {

namespace {

// Bytes per component, indexed by an entry's format code. ReadDirectory refuses codes above 12
// before it uses the table. Code 0 gives size 0 and so an empty value.
constexpr uint32_t kBytesPerFormat[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
constexpr size_t kEntrySize = 12;
// The closing zero lands at index 199 at the latest, so the record's comment buffer needs at least
// 200 bytes.
constexpr size_t kUserCommentMax = 199;
// Links to sub-directories and links to a next directory both recurse and both count towards this
// limit, which bounds the stack a file can use.
constexpr int kMaxDepth = 32;

// Counts one level of ReadDirectory. The destructor lowers the count again on each of that
// function's many early returns.
struct DepthScope {
    explicit DepthScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~DepthScope() { --m_depth; }
    int& m_depth;
};

// Up to the first zero byte or the value's end.
std::wstring TextOf(std::span<const uint8_t> value, size_t limit = SIZE_MAX)
{
    // With a limit of 2 a reference stored as 'N', 0 gives "N", and one stored without its zero
    // byte still ends in time.
    const size_t n = std::min(value.size(), limit);
    size_t len = 0;
    while (len < n && value[len] != 0) ++len;
    return fw::DecodeCodePage(std::string_view(reinterpret_cast<const char*>(value.data()), len), fw::kCodePage1252);
}

// Integer conversion of a stored value: what no 32-bit integer holds gives 0x80000000.
int32_t Truncated(double v)
{
    // Written as a negated "less than" so that NaN, for which each comparison is false, takes this
    // way out together with the infinities. Casting such a value to an integer would be undefined.
    if (!(std::fabs(v) < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Degrees and minutes as integers, seconds with two decimals, in the C locale.
std::wstring DegreesText(double degrees, double minutes, double seconds)
{
    char text[400]; // the largest double in full
    const auto r = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 2);
    // to_chars uses a point whatever the locale is. If it fails, the seconds are left empty and
    // the rest of the text is still built. For example 52, 30 and 12.5 give 52° 30' 12.50''.
    const std::wstring s = r.ec == std::errc() ? std::wstring(text, r.ptr) : std::wstring();
    return std::to_wstring(Truncated(degrees)) + L"\u00B0 " + std::to_wstring(Truncated(minutes)) + L"' " + s + L"''";
}

// C4, C8 and CC lie inside the range but are left out: in JPEG they mark Huffman tables, a
// reserved extension and arithmetic coding conditions, not frame headers.
bool IsFrameMarker(int marker)
{
    return (marker >= 0xC0 && marker <= 0xC3) || (marker >= 0xC5 && marker <= 0xC7) ||
           (marker >= 0xC9 && marker <= 0xCB) || (marker >= 0xCD && marker <= 0xCF);
}

} // namespace

// The header declares m_pOwnInfo, m_pInfo and m_values in this order and each is initialised from
// the one before, so the declarations must not be reordered. An own record is made only when the
// caller passes none.
CJpegExifScanner::CJpegExifScanner(CExifInfo* info)
    : m_pOwnInfo(info ? nullptr : std::make_unique<CExifInfo>()), m_pInfo(info ? info : m_pOwnInfo.get()),
      m_values(*m_pInfo)
{}

// Defined here because the header only forward-declares CExifInfo, and unique_ptr needs the
// complete type to delete it.
CJpegExifScanner::~CJpegExifScanner() = default;

// Returns false so that callers can set the text and leave in one statement. Text alone does not
// mean failure: an undefined orientation or a failed sub-directory leaves some while the walk goes
// on.
bool CJpegExifScanner::Fail(const char* text)
{
    m_strError = text;
    return false;
}

// Bytes outside the span read as 0. The size is compared by subtraction after the first test, so a
// large offset cannot wrap. Bytes 01 12 give 274 in Motorola order and 4609 in the other.
uint16_t CJpegExifScanner::Get16(std::span<const uint8_t> b, size_t at) const
{
    if (at > b.size() || b.size() - at < 2) return 0;
    return m_values.GetMotorolaOrder() ? static_cast<uint16_t>(b[at] << 8 | b[at + 1])
                                       : static_cast<uint16_t>(b[at + 1] << 8 | b[at]);
}

uint32_t CJpegExifScanner::Get32(std::span<const uint8_t> b, size_t at) const
{
    // This only keeps subspan within its precondition. An offset equal to the size passes an empty
    // span on to ReadExifLong.
    if (at > b.size()) return 0;
    return m_values.ReadExifLong(b.subspan(at));
}

bool CJpegExifScanner::ReadSections(FILE* file)
{
    if (!file) return false;
    int c0 = std::fgetc(file);
    int c1 = std::fgetc(file);
    if (c0 != 0xFF || c1 != 0xD8) {
        // A TIFF-like start "II*" is taken too.
        if (std::fseek(file, 1, SEEK_SET) != 0) return false;
        // c0 still holds byte 0, so after the seek to offset 1 these two reads give bytes 1 and 2
        // of the file.
        c1 = std::fgetc(file);
        const int c2 = std::fgetc(file);
        if (c0 != 0x49 || c1 != 0x49 || c2 != 0x2A) return false;
    }
    bool haveComment = false;
    for (;;) {
        // Passes over up to six 0xFF bytes, the one that introduces the marker among them; a
        // seventh ends the scan. EOF is not 0xFF, so it leaves the loop as well and is caught
        // below.
        int marker = 0;
        for (int a = 0; a < 7; ++a) {
            marker = std::fgetc(file);
            if (marker != 0xFF) break;
            if (a >= 6) {
                std::fputs("too many padding unsigned chars\n", stdout);
                return false;
            }
        }
        const int lh = std::fgetc(file);
        const int ll = std::fgetc(file);
        // Tested before the shift below, which must not work on a negative EOF.
        if (marker == EOF || lh == EOF || ll == EOF) return Fail("Premature end of file?");
        const uint32_t length = static_cast<uint32_t>(lh << 8 | ll);
        // The length counts its own two bytes, so 2 is an empty section and 16 means 14 more
        // bytes. A smaller value would make length - 2 wrap in the read below.
        if (length < 2) return Fail("invalid marker");

        Section section;
        section.marker = marker;
        section.length = length;
        try {
            section.bytes.resize(length);
        } catch (const std::bad_alloc&) {
            return Fail("Could not allocate memory");
        }
        // The length bytes stay in front of the payload, so readers get the section as it stands
        // in the file, and the Exif reader is given the part from index 2.
        section.bytes[0] = static_cast<uint8_t>(lh);
        section.bytes[1] = static_cast<uint8_t>(ll);
        if (std::fread(section.bytes.data() + 2, 1, length - 2, file) != length - 2)
            return Fail("Premature end of file?");
        // Stored before it is read, so that the span below points into the vector's own copy.
        // After a pop_back in one of the branches that span is dangling and must not be used.
        m_sections.push_back(std::move(section));
        const Section& s = m_sections.back();
        const std::span<const uint8_t> bytes(s.bytes);

        if (IsFrameMarker(marker)) {
            ReadFrameHeader(bytes, marker);
        } else if (marker == 0xD9) {
            std::fputs("No image in jpeg!\n", stdout);
            return false;
        } else if (marker == 0xDA) {
            // Compressed image data follows, which is not divided into sections with lengths, so
            // the walk has to end here.
            return true;
        } else if (marker == 0xE0) {
            m_sections.pop_back();
        } else if (marker == 0xE1) {
            // The length test keeps the four compared bytes inside the section. A failed Exif
            // block clears m_bIsExif but does not end the scan, and a later Exif section sets the
            // flag anew.
            if (length >= 6 && std::memcmp(bytes.data() + 2, "Exif", 4) == 0)
                m_pInfo->m_bIsExif = ReadExifSection(bytes.subspan(2), length) ? 1 : 0;
            else
                m_sections.pop_back();
        } else if (marker == 0xFE) {
            if (!haveComment) {
                ReadComment(bytes, length);
                haveComment = true;
            } else {
                m_sections.pop_back();
            }
        }
        // Dropped sections do not count. The twentieth section kept ends the scan, unless it is
        // the start of scan, which has already returned.
        if (m_sections.size() >= kMaxSections) return Fail("Too many sections in jpg file");
    }
}

// Resets what belongs to one Exif block, checks the "Exif" and TIFF headers, then walks the
// directories. m_visited must be emptied here, or offsets seen in an earlier block would be
// skipped in this one.
bool CJpegExifScanner::ReadExifSection(std::span<const uint8_t> data, uint32_t length)
{
    CExifInfo& info = *m_pInfo;
    info.m_bFlashUsed = 0;
    std::memset(info.m_szComment, 0, CExifInfo::kCommentSize);
    m_nLargestDimension = 0;
    m_visited.clear();

    // Nothing is read beyond the section, whatever its length bytes say.
    data = data.first(std::min<size_t>(data.size(), length >= 2 ? length - 2 : 0));
    static constexpr uint8_t kHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (data.size() < 6 || std::memcmp(data.data(), kHeader, 6) != 0) return Fail("Incorrect Exif header");
    // Offsets stored in the block count from this point, not from the start of the section, so
    // this span is handed to ReadDirectory.
    const std::span<const uint8_t> tiff = data.subspan(6);
    // The byte order has to be set before the first Get16 or Get32. The check for 42 below then
    // confirms it: 2A 00 reads as 42 only in the Intel order.
    if (tiff.size() >= 2 && tiff[0] == 'I' && tiff[1] == 'I')
        m_values.SetMotorolaOrder(0);
    else if (tiff.size() >= 2 && tiff[0] == 'M' && tiff[1] == 'M')
        m_values.SetMotorolaOrder(1);
    else
        return Fail("Invalid Exif alignment marker.");
    if (tiff.size() < 8 || Get16(tiff, 2) != 42) return Fail("Invalid Exif start (1)");
    const uint32_t first = Get32(tiff, 4);
    if (first < 8 || first > 16) return Fail("Suspicious offset of first IFD value");
    if (!ReadDirectory(8, tiff, info)) return false;

    // Done after the whole walk, because the image size and the resolution may stand in different
    // directories and in either order. 2000 pixels at 4000 per unit with a unit of 1 inch give
    // 12.7 mm. A resolution of zero is left out, as it is the divisor.
    if (info.m_fFocalPlaneXResolution != 0.0f)
        info.m_fSensorWidth =
            static_cast<float>(m_nLargestDimension) * info.m_fFocalPlaneUnit / info.m_fFocalPlaneXResolution * 25.4f;
    return true;
}

// A directory is a 16-bit count, that many 12-byte entries and a link to the next one. A failure
// stops this directory only, and values already stored in the record stay there.
bool CJpegExifScanner::ReadDirectory(uint32_t offset, std::span<const uint8_t> tiff, CExifInfo& info)
{
    // A directory already read in this walk is not read again, nor one
    // nested deeper than any camera writes them.
    if (m_nDepth >= kMaxDepth || !m_visited.insert(offset).second) return true;
    const DepthScope depth(m_nDepth);
    // The first test must come first: with an offset past the end the subtraction would wrap to a
    // huge number.
    if (offset > tiff.size() || tiff.size() - offset < 2) return Fail("Illegally sized directory");
    const uint32_t entries = Get16(tiff, offset);
    // Three entries at offset 8 end at 8 + 2 + 36 = 46. Checking the end once keeps the fixed 12
    // bytes of each entry inside the data for the whole loop.
    const uint64_t end = uint64_t(offset) + 2 + kEntrySize * uint64_t(entries);
    if (end > tiff.size()) return Fail("Illegally sized directory");

    uint64_t thumbOffset = 0;
    uint64_t thumbLength = 0;
    for (uint32_t e = 0; e < entries; ++e) {
        // Inside an entry the tag is at 0, the format at 2, the component count at 4 and the value
        // or its offset at 8.
        const size_t entry = offset + 2 + kEntrySize * e;
        const uint16_t tag = Get16(tiff, entry);
        const uint16_t format = Get16(tiff, entry + 2);
        const uint32_t components = Get32(tiff, entry + 4);
        if (format > 12) return Fail("Illegal format code in EXIF dir");
        // In 64 bits: the product of a large count and size must not wrap.
        const uint64_t size = uint64_t(components) * kBytesPerFormat[format];
        std::span<const uint8_t> value;
        // Up to four bytes are stored in the entry itself; a larger value is stored elsewhere and
        // the entry holds its offset. Two components of format 3 take 4 bytes and fit, one of
        // format 5 takes 8 and does not.
        if (size > 4) {
            const uint32_t at = Get32(tiff, entry + 8);
            if (size + at > tiff.size()) return Fail("Illegal pointer offset value in EXIF.");
            value = tiff.subspan(at, static_cast<size_t>(size));
        } else {
            value = tiff.subspan(entry + 8, static_cast<size_t>(size));
        }
        // Numbers read their component even when the count says less, as far
        // as the entry's own four bytes hold it.
        const std::span<const uint8_t> number = size > 4 ? value : tiff.subspan(entry + 8, 4);
        const double v = EntryValue(number, format);
        const uint32_t step = kBytesPerFormat[format];
        // Components past the stored count read as 0, so a latitude with only two of them gets
        // 0.00 seconds. The clamp keeps subspan valid, and for format 5 component 2 starts at byte
        // 16.
        const auto component = [&](uint32_t i) {
            return i < components ? EntryValue(value.subspan(std::min<size_t>(value.size(), size_t(i) * step)), format)
                                  : 0.0;
        };
        float unit = 0;

        // Tags are matched by number alone, whichever directory they stand in. When a tag occurs
        // again in a linked directory, most cases simply overwrite the earlier value.
        switch (tag) {
        case 1: info.m_strLatitudeRef = TextOf(value, 2); break;
        case 3: info.m_strLongitudeRef = TextOf(value, 2); break;
        case 2:
        case 4: {
            (tag == 2 ? info.m_strLatitude : info.m_strLongitude) =
                DegreesText(component(0), component(1), component(2));
            break;
        }
        case 5: info.m_strAltitudeRef = TextOf(value, 1); break;
        case 271: info.m_strMake = TextOf(value); break;
        case 272: info.m_strModel = TextOf(value); break;
        case 274: {
            const int32_t o = Truncated(v);
            if (o >= 1 && o <= 8) {
                info.m_nOrientation = o;
            } else {
                // An undefined orientation is reported through the text only; the entry loop goes
                // on.
                info.m_nOrientation = 0;
                m_strError = "Undefined rotation value";
            }
            break;
        }
        case 282: info.m_fXResolution = static_cast<float>(v); break;
        case 283: info.m_fYResolution = static_cast<float>(v); break;
        case 296:
            if (CExifInfo::UnitInInches(Truncated(v), unit)) info.m_fResolutionUnit = unit;
            break;
        // A negative double must not be cast to an unsigned type. The argument order matters too:
        // with NaN in second place std::max returns the 0.0.
        case 513: thumbOffset = static_cast<uint64_t>(std::max(0.0, v)); break;
        case 514: thumbLength = static_cast<uint64_t>(std::max(0.0, v)); break;
        case 33434: info.m_fExposureTime = static_cast<float>(v); break;
        case 33437: info.m_fFNumber = static_cast<float>(v); break;
        case 37377:
            // The stored value is a base-2 logarithm: 5 gives 1/32 second. It only fills a gap,
            // and since tag 33434 overwrites it, the order of the two tags does not matter.
            if (info.m_fExposureTime == 0.0f) info.m_fExposureTime = static_cast<float>(1.0 / std::exp2(v));
            break;
        case 37378:
        case 37381:
            // The aperture is logarithmic as well: 4 gives 2^(4/2) = f/4. An f-number already
            // present is kept, while tag 33437 replaces this one.
            if (info.m_fFNumber == 0.0f) info.m_fFNumber = static_cast<float>(std::exp2(v / 2.0));
            break;
        case 34850: info.m_nExposureProgram = Truncated(v); break;
        case 34855:
            info.m_nISOSpeed = Truncated(v);
            // A value below 50 is taken as a multiple of 200, so 2 becomes 400 while 100 stays as
            // it is.
            if (info.m_nISOSpeed < 50) info.m_nISOSpeed *= 200;
            break;
        case 37122: info.m_nCompressedBitsPerPixel = Truncated(v); break;
        case 36864: info.m_strExifVersion = TextOf(value); break;
        case 36867:
            info.m_strDateTimeOriginal = TextOf(value);
            // The length test makes indices 4 and 7 valid. YYYY:MM:DD becomes YYYY.MM.DD, and the
            // colons of a time behind it stay.
            if (info.m_strDateTimeOriginal.size() >= 8) {
                info.m_strDateTimeOriginal[4] = L'.';
                info.m_strDateTimeOriginal[7] = L'.';
            }
            break;
        case 37379: info.m_fBrightness = static_cast<float>(v); break;
        case 37380: info.m_fExposureBias = static_cast<float>(v); break;
        case 37382: info.m_fSubjectDistance = static_cast<float>(v); break;
        case 37383: info.m_nMeteringMode = Truncated(v); break;
        case 37384: info.m_nLightSource = Truncated(v); break;
        // Any of the lowest three bits counts as flash used: 25 gives 1, 16 gives 0.
        case 37385: info.m_bFlashUsed = (Truncated(v) & 7) ? 1 : 0; break;
        case 37386: info.m_fFocalLength = static_cast<float>(v); break;
        case 37510: {
            // A copy, because trailing spaces are overwritten with zeros and the section's bytes
            // are only viewed as const.
            std::vector<uint8_t> text(value.begin(), value.end());
            for (size_t i = text.size(); i-- > 0 && text[i] == ' ';) text[i] = 0;
            size_t start = 0;
            bool copy = true;
            // Behind an "ASCII" prefix the text starts at the first byte from 5 to 9 that is
            // neither zero nor a space: with three zeros after the prefix, start is 8. If there is
            // none, the stored comment is left as it was. Without the prefix the text starts at 0.
            if (text.size() >= 5 && std::memcmp(text.data(), "ASCII", 5) == 0) {
                copy = false;
                // Only within the value's own bytes.
                for (size_t a = 5; a < 10 && a < text.size(); ++a) {
                    if (text[a] != 0 && text[a] != ' ') {
                        start = a;
                        copy = true;
                        break;
                    }
                }
            }
            if (copy) {
                const size_t n = std::min(kUserCommentMax, text.size() - start);
                size_t len = 0;
                while (len < n && text[start + len] != 0) ++len;
                // An empty vector may return a null data pointer, which memcpy must not be given
                // even for zero bytes.
                if (len) std::memcpy(info.m_szComment, text.data() + start, len);
                info.m_szComment[len] = 0;
            }
            break;
        }
        case 40962:
        // Width and height both come here and the larger one stays, ready for the sensor width in
        // ReadExifSection.
        case 40963: m_nLargestDimension = std::max(m_nLargestDimension, Truncated(v)); break;
        case 41486: info.m_fFocalPlaneXResolution = static_cast<float>(v); break;
        case 41487: info.m_fFocalPlaneYResolution = static_cast<float>(v); break;
        case 41488:
            if (CExifInfo::UnitInInches(Truncated(v), unit)) info.m_fFocalPlaneUnit = unit;
            break;
        case 34665:
        case 34853:
        case 40965: {
            // The link is read straight from the entry's last four bytes, whatever format and
            // count the entry states.
            const uint32_t at = Get32(tiff, entry + 8);
            if (at >= tiff.size()) return Fail("Illegal subdirectory link");
            // The result is ignored on purpose of the loop: a broken sub-directory leaves its
            // error text, and the remaining entries here are still read.
            ReadDirectory(at, tiff, info);
            break;
        }
        default: break;
        }
    }

    // The link to the next directory is taken as 16 bits.
    const uint16_t next = end + 2 <= tiff.size() ? Get16(tiff, static_cast<size_t>(end)) : 0;
    // Zero means that no directory follows.
    if (next) {
        if (next >= tiff.size()) return Fail("Illegal subdirectory link");
        ReadDirectory(next, tiff, info);
    }
    // Offset and length come from two separate tags in any order, so the thumbnail can only be
    // taken after the loop. A range that leaves the data is dropped without failing the directory.
    if (thumbOffset && thumbLength && thumbOffset + thumbLength <= tiff.size())
        info.SetThumbnail(tiff.data() + thumbOffset, static_cast<size_t>(thumbLength));
    return true;
}

} // namespace Zeichna
