/*
 * Builds small JPEG and Exif byte strings in memory and checks what the scanner and the record do
 * with them. The helpers nest: directories become TIFF data, that goes into an APP1 segment, and
 * segments are framed by a start of image, a frame and a scan. The bytes then go either through a
 * temporary file or straight to the Exif parser, and the tests compare the filled record, the
 * result and the error text. Later tests read the metadata segments of one file, write them into
 * another, and check that a failed save leaves the photo and its folder as they were.
 */
#include "zeichna/interchange/JpegExifScanner.h"

#include "tests/kzvlib/ToolRunner.h"
#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/interchange/ExifInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

using namespace Zeichna;
using namespace test_support;

namespace {

// Numbers in the byte order of the Exif data being built.
struct Order {
    bool motorola;
    std::string U16(uint16_t v) const { return motorola ? Be16(v) : Le16(v); }
    std::string U32(uint32_t v) const { return motorola ? Be32(v) : Le32(v); }
    std::string Rational(uint32_t num, uint32_t den) const { return U32(num) + U32(den); }
};

// One directory entry as a test describes it. Tiff takes the first that applies of dir, blob,
// offset and value. It writes format and count as given, without comparing them with the value, so
// a test can state a count or an offset that does not fit the data.
struct Entry {
    uint16_t tag;
    uint16_t format;
    uint32_t count;
    std::string value;   // its bytes, in the data's order
    int dir = -1;        // the value is the offset of that directory
    int blob = -1;       // the value is the offset of that blob
    int64_t offset = -1; // the value is this offset, whatever it holds
};

struct Dir {
    std::vector<Entry> entries;
    // Index into the list given to Tiff, not an offset. -1 writes a link of 0, which ends the
    // chain; an index of this directory or an earlier one makes a loop.
    int next = -1;
};

// TIFF data: the header, the directories from offset 8 on, the blobs, then
// the values that do not fit their entries.
std::string Tiff(const Order& o, const std::vector<Dir>& dirs, const std::vector<std::string>& blobs = {},
                 uint32_t firstOffset = 8)
{
    // Offsets are settled before a byte is written, because an entry may point at a directory or
    // blob that comes later. A directory takes 2 bytes of count, 12 per entry and 4 of link: with
    // one entry that is 18, so a second directory starts at 8 + 18 = 26.
    std::vector<uint32_t> dirAt;
    uint32_t at = 8;
    for (const Dir& d : dirs) {
        dirAt.push_back(at);
        at += static_cast<uint32_t>(2 + 12 * d.entries.size() + 4);
    }
    std::vector<uint32_t> blobAt;
    for (const std::string& b : blobs) {
        blobAt.push_back(at);
        at += static_cast<uint32_t>(b.size());
    }
    // The offset in the header is the caller's and the first directory still lies at 8, so a test
    // can make the two disagree.
    std::string s = (o.motorola ? "MM" : "II") + o.U16(42) + o.U32(firstOffset);
    std::string data;
    for (const Dir& d : dirs) {
        s += o.U16(static_cast<uint16_t>(d.entries.size()));
        for (const Entry& e : d.entries) {
            s += o.U16(e.tag) + o.U16(e.format) + o.U32(e.count);
            if (e.dir >= 0) {
                s += o.U32(dirAt[static_cast<size_t>(e.dir)]);
            } else if (e.blob >= 0) {
                s += o.U32(blobAt[static_cast<size_t>(e.blob)]);
            } else if (e.offset >= 0) {
                // The offset goes out unchecked, which lets a test point outside the data.
                s += o.U32(static_cast<uint32_t>(e.offset));
            } else if (e.value.size() <= 4) {
                // Up to 4 bytes sit in the entry itself, padded with zeros at the end in both byte
                // orders. A 16-bit 3 is therefore 03 00 00 00 in Intel order and 00 03 00 00 in
                // Motorola order.
                std::string v = e.value;
                v.resize(4, '\0');
                s += v;
            } else {
                // Here at has moved past the directories and blobs, so it is where the long values
                // begin. They follow one another in entry order without padding, so a value may
                // start at an odd offset.
                s += o.U32(at + static_cast<uint32_t>(data.size()));
                data += e.value;
            }
        }
        s += o.U32(d.next >= 0 ? dirAt[static_cast<size_t>(d.next)] : 0);
    }
    for (const std::string& b : blobs) s += b;
    return s + data;
}

std::string Segment(int marker, const std::string& payload)
{
    // The length of a JPEG segment is big-endian whatever the Exif order, and counts its own two
    // bytes: "JFIF" gives 6 and a segment of 8 bytes. The payload can hold at most 65533 bytes
    // before the 16-bit length wraps.
    return Bytes({0xFF, marker}) + Be16(static_cast<uint16_t>(payload.size() + 2)) + payload;
}

std::string ExifSegment(const std::string& tiff)
{
    // The explicit size keeps the two zero bytes; built from the bare literal, the string would
    // end after "Exif".
    return Segment(0xE1, std::string("Exif\0\0", 6) + tiff);
}

// Frame of 480 x 640, three components, then the scan and its data.
std::string FrameAndScan(const std::string& scanData = std::string(64, '\x5A'))
{
    // The frame holds the precision, then the height before the width, then three bytes for each
    // of the 3 components.
    return Segment(0xC0, Bytes({8}) + Be16(480) + Be16(640) + Bytes({3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1})) +
           Segment(0xDA, Bytes({1, 1, 0, 0, 0x3F, 0})) + scanData + Bytes({0xFF, 0xD9});
}

std::string Jpeg(const std::string& segments, const std::string& scanData = std::string(64, '\x5A'))
{
    return Bytes({0xFF, 0xD8}) + segments + FrameAndScan(scanData);
}

std::string Ascii(const std::string& s)
{
    return s + std::string(1, '\0');
}

// The result and the text are kept apart because they are independent: a scan can succeed with a
// message, and fail without one.
struct Scan {
    bool ok;
    std::string error;
};

// Runs the whole file path: the bytes are written to a temporary file and read back through a
// FILE. The record is the caller's, so its fields can be checked after the folder is gone.
Scan ScanBytes(const std::string& bytes, CExifInfo& info)
{
    TempFolder folder;
    folder.Write("p.jpg", bytes);
    FILE* f = std::fopen(folder.Path("p.jpg").c_str(), "rb");
    CJpegExifScanner scanner(&info);
    const bool ok = scanner.ReadSections(f);
    std::fclose(f);
    return {ok, scanner.GetErrorText()};
}

// The Exif section alone, in a block of exactly its size, so that a read
// beyond it is caught.
Scan ScanExif(const std::string& tiff, CExifInfo& info)
{
    const std::string data = std::string("Exif\0\0", 6) + tiff;
    const std::vector<uint8_t> bytes(data.begin(), data.end());
    CJpegExifScanner scanner(&info);
    // The second argument is the segment's length as it would stand in the file, which includes
    // the two length bytes that are not in the block.
    const bool ok = scanner.ReadExifSection(bytes, static_cast<uint32_t>(bytes.size() + 2));
    return {ok, scanner.GetErrorText()};
}

// Runs each of its tests once per byte order: false builds "II" data, true builds "MM" data.
class ExifOrders : public ::testing::TestWithParam<bool> {
protected:
    Order o{GetParam()};
};

} // namespace

TEST_P(ExifOrders, Fields)
{
    // The literal "N\0" becomes a string of one character, as the conversion stops at the zero.
    // The count of 2 still holds, since Tiff pads the entry with zeros.
    const Dir gps{{{1, 2, 2, "N\0"},
                   {2, 5, 3, o.Rational(48, 1) + o.Rational(30, 1) + o.Rational(1234, 100)},
                   {4, 5, 1, o.Rational(11, 1)}}};
    // Several values are stored in coded form. The shutter speed 3 is a power of two, so the
    // exposure is 1/2^3 = 0.125 s; 0x19 has its lowest bit set, which means the flash fired; the
    // user comment opens with 8 bytes naming its character set, and the text follows.
    const Dir exif{{{33437, 5, 1, o.Rational(28, 10)},
                    {34855, 3, 1, o.U16(4)},
                    {36864, 7, 4, "0230"},
                    {36867, 2, 20, Ascii("2021:03:04 10:11:12")},
                    {37377, 10, 1, o.Rational(3, 1)},
                    {37385, 3, 1, o.U16(0x19)},
                    {37386, 5, 1, o.Rational(50, 1)},
                    {37510, 7, 16, std::string("ASCII\0\0\0Hello   ", 16)},
                    {40962, 4, 1, o.U32(2000)},
                    {40963, 4, 1, o.U32(1500)},
                    {41486, 5, 1, o.Rational(1000, 1)},
                    {41488, 3, 1, o.U16(3)}}};
    // The last two entries lead to directories 1 and 2, so the list given to Tiff must stay in the
    // order ifd0, exif, gps. Orientation 9 is outside the valid 1 to 8.
    const Dir ifd0{{{271, 2, 6, Ascii("Maker")},
                    {272, 2, 4, "M1\0\0"},
                    {274, 3, 1, o.U16(9)},
                    {282, 5, 1, o.Rational(72, 1)},
                    {296, 3, 1, o.U16(3)},
                    {34665, 4, 1, "", 1},
                    {34853, 4, 1, "", 2}}};
    CExifInfo info;
    const Scan scan = ScanBytes(Jpeg(Segment(0xFE, "first comment") + ExifSegment(Tiff(o, {ifd0, exif, gps}))), info);
    // The bad orientation leaves a message and a field of 0, but does not fail the scan.
    EXPECT_TRUE(scan.ok);
    // The walk went on after the orientation.
    EXPECT_EQ(scan.error, "Undefined rotation value");
    EXPECT_EQ(info.m_bIsExif, 1);
    EXPECT_EQ(info.m_strMake, L"Maker");
    EXPECT_EQ(info.m_strModel, L"M1");
    EXPECT_EQ(info.m_nOrientation, 0);
    EXPECT_FLOAT_EQ(info.m_fXResolution, 72.0f);
    // Unit 3 is the centimetre, and the field holds one unit in inches.
    EXPECT_FLOAT_EQ(info.m_fResolutionUnit, 1.0f / 2.54f);
    EXPECT_FLOAT_EQ(info.m_fFNumber, 2.8f);
    // The stored 4 comes back as 800, while the 100 further down is kept as it is.
    EXPECT_EQ(info.m_nISOSpeed, 800);
    EXPECT_EQ(info.m_strExifVersion, L"0230");
    // Only the colons of the date turn into dots; those of the time stay.
    EXPECT_EQ(info.m_strDateTimeOriginal, L"2021.03.04 10:11:12");
    EXPECT_FLOAT_EQ(info.m_fExposureTime, 0.125f);
    EXPECT_EQ(info.m_bFlashUsed, 1);
    EXPECT_FLOAT_EQ(info.m_fFocalLength, 50.0f);
    // The Exif section emptied the comment section's text; its own user comment follows.
    EXPECT_STREQ(info.m_szComment, "Hello");
    // 2000 px x (1/2.54 inch per cm) / 1000 px per cm x 25.4 mm per inch.
    EXPECT_NEAR(info.m_fSensorWidth, 20.0f, 1e-4);
    EXPECT_EQ(info.m_strLatitudeRef, L"N");
    EXPECT_EQ(info.m_strLatitude, L"48\u00B0 30' 12.34''");
    // A component beyond the count reads as 0.
    EXPECT_EQ(info.m_strLongitude, L"11\u00B0 0' 0.00''");
    EXPECT_EQ(info.m_nHeight, 480);
    EXPECT_EQ(info.m_nWidth, 640);
    EXPECT_EQ(info.m_bIsColor, 1);
    EXPECT_EQ(info.m_nProcess, 0xC0);

    // ISO 100 stays, and interoperability tags land in the latitude fields.
    const Dir interop{{{1, 2, 4, "R98\0"}, {2, 7, 4, "0100"}}};
    // Nested one level deeper: directory 0 leads to this one, and its entry 40965 leads on to the
    // interoperability directory.
    const Dir iso{{{34855, 3, 1, o.U16(100)}, {40965, 4, 1, "", 2}}};
    CExifInfo second;
    ASSERT_TRUE(ScanExif(Tiff(o, {Dir{{{34665, 4, 1, "", 1}}}, iso, interop}), second).ok);
    EXPECT_EQ(second.m_nISOSpeed, 100);
    EXPECT_EQ(second.m_strLatitudeRef, L"R9");
    EXPECT_EQ(second.m_strLatitude.substr(0, 3), L"0\u00B0 ");
}

TEST_P(ExifOrders, ThumbnailInTheSecondDirectory)
{
    // Starts and ends like a JPEG, but the expected result is just these 7 bytes copied unchanged.
    const std::string thumb = Bytes({0xFF, 0xD8, 1, 2, 3, 0xFF, 0xD9});
    // Entry 513 takes the offset of blob 0 and 514 its length. The first directory takes 8 to 26
    // and this one 26 to 56, so the blob lies at 56.
    const Dir ifd1{{{513, 4, 1, "", -1, 0}, {514, 4, 1, o.U32(static_cast<uint32_t>(thumb.size()))}}};
    Dir ifd0{{{282, 5, 1, o.Rational(300, 1)}}, 1};
    TempFolder folder;
    folder.Write("t.jpg", Jpeg(ExifSegment(Tiff(o, {ifd0, ifd1}, {thumb}))));
    CExifInfo info;
    ASSERT_EQ(GetExifInfo(folder.Wide("t.jpg"), &info), 1);
    EXPECT_EQ(info.m_bIsExif, 1);
    // The link is read as 16 bits: in Motorola order that is the offset's
    // high half, 0, and the thumbnail's directory is not read.
    if (o.motorola) {
        EXPECT_EQ(info.m_nThumbnailSize, 0);
        EXPECT_EQ(info.m_pThumbnail, nullptr);
    } else {
        // Fatal on purpose: the comparison below reads that many bytes from the pointer.
        ASSERT_EQ(info.m_nThumbnailSize, static_cast<int32_t>(thumb.size()));
        EXPECT_EQ(std::memcmp(info.m_pThumbnail, thumb.data(), thumb.size()), 0);
        // A copied record comes without the thumbnail, unlike the property items, which are
        // duplicated.
        const CExifInfo copy(info);
        EXPECT_EQ(copy.m_pThumbnail, nullptr);
        EXPECT_EQ(copy.m_nThumbnailSize, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(IntelAndMotorola, ExifOrders, ::testing::Bool(),
                         [](const auto& p) { return p.param ? std::string("MM") : std::string("II"); });

TEST(JpegExifScanner, SectionTable)
{
    std::string kept;
    for (int i = 0; i < 18; ++i) kept += Segment(0xDB, std::string(3, char(i)));
    CExifInfo info;
    // 18 tables and the frame: 19 kept sections, and APP0 is not counted.
    EXPECT_TRUE(ScanBytes(Jpeg(Segment(0xE0, "JFIF") + kept), info).ok);
    // One more table makes 19, and the frame is then the twentieth section, which is refused.
    const Scan twenty = ScanBytes(Jpeg(kept + Segment(0xDB, "x")), info);
    EXPECT_FALSE(twenty.ok);
    EXPECT_EQ(twenty.error, "Too many sections in jpg file");

    // Three of these cases fail without a message, so a caller has to go by the result, not by the
    // text. The cut section declares 40 bytes, 38 of them after the length, but only 2 follow.
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"no start of image", "GIF89a", ""},
        {"length below 2", Bytes({0xFF, 0xD8, 0xFF, 0xDB, 0, 1}), "invalid marker"},
        {"cut section", Bytes({0xFF, 0xD8, 0xFF, 0xDB, 0, 40, 1, 2}), "Premature end of file?"},
        {"end of image first", Bytes({0xFF, 0xD8, 0xFF, 0xD9}) + Be16(2), ""},
        {"seven padding bytes", Bytes({0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Scan s = ScanBytes(c.bytes, info);
        EXPECT_FALSE(s.ok);
        EXPECT_EQ(s.error, c.error);
    }

    // An Exif section empties the comment read before it.
    CExifInfo emptied;
    EXPECT_TRUE(ScanBytes(Jpeg(Segment(0xFE, "before") + ExifSegment(Tiff(Order{false}, {Dir{}}))), emptied).ok);
    EXPECT_STREQ(emptied.m_szComment, "");
    EXPECT_EQ(emptied.m_bIsExif, 1);

    // A second comment is dropped; the first keeps its text.
    CExifInfo comments;
    // The carriage return is dropped, the line feed stays, and the control character 1 becomes a
    // question mark.
    EXPECT_TRUE(ScanBytes(Jpeg(Segment(0xFE, "one\r\ntwo\x01") + Segment(0xFE, "other")), comments).ok);
    EXPECT_STREQ(comments.m_szComment, "one\ntwo?");
}

TEST(JpegExifScanner, DamagedExifData)
{
    const Order ii{false};
    const Order mm{true};
    // Makes a directory of one entry with a raw offset. The data is then 8 + 18 = 26 bytes long,
    // which is the limit the offsets below are measured against.
    const auto entry = [](uint16_t tag, uint16_t format, uint32_t count, uint32_t offset) {
        return Dir{{{tag, format, count, "", -1, -1, offset}}};
    };
    std::string badAlign = Tiff(ii, {Dir{}});
    badAlign[0] = 'X';
    Dir self{{{282, 5, 1, ii.Rational(1, 1)}}};
    // The link leads back to the directory it belongs to, so the walk ends only if the scanner
    // stops it.
    self.next = 0;
    Dir selfSub{{{34665, 4, 1, "", 0}}};
    // Empty directories take 6 bytes, so the last one lies at 8 + 2999 * 6 = 18002. The links thus
    // fit the 16 bits that are read, and the chain can be followed to its end.
    std::vector<Dir> chain(3000);
    for (size_t i = 0; i + 1 < chain.size(); ++i) chain[i].next = static_cast<int>(i + 1);

    struct Case {
        const char* name;
        std::string tiff;
        bool ok;
        std::string error;
    } cases[] = {
        {"bad alignment marker", badAlign, false, "Invalid Exif alignment marker."},
        {"not 42", "II" + ii.U16(43) + ii.U32(8), false, "Invalid Exif start (1)"},
        {"first directory at 20", Tiff(ii, {Dir{}}, {}, 20), false, "Suspicious offset of first IFD value"},
        {"format 13", Tiff(mm, {Dir{{{271, 13, 1, "abcd"}}}}), false, "Illegal format code in EXIF dir"},
        {"value past the data", Tiff(ii, {entry(271, 2, 8, 30)}), false, "Illegal pointer offset value in EXIF."},
        // 0x20000001 rationals are 2^32 + 8 bytes, which 32 bits would wrap to 8.
        {"size past 2^32", Tiff(ii, {entry(33434, 5, 0x20000001u, 8)}), false, "Illegal pointer offset value in EXIF."},
        {"directory past the data", Tiff(ii, {Dir{{{271, 2, 2, "a"}}}}).substr(0, 18), false,
         "Illegally sized directory"},
        {"subdirectory outside", Tiff(ii, {entry(34665, 4, 1, 5000)}), false, "Illegal subdirectory link"},
        {"directory linking to itself", Tiff(ii, {self}), true, ""},
        {"subdirectory linking back", Tiff(ii, {selfSub}), true, ""},
        {"a chain of 3000 directories", Tiff(ii, chain), true, ""},
        {"an empty user comment", Tiff(ii, {Dir{{{37510, 7, 0, ""}}}}), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CExifInfo info;
        const Scan s = ScanExif(c.tiff, info);
        EXPECT_EQ(s.ok, c.ok);
        EXPECT_EQ(s.error, c.error);
    }

    // "ASCII" and three zero bytes, then other data: nothing is copied.
    const Dir comment{{{37510, 7, 8, std::string("ASCII\0\0\0", 8)}, {271, 2, 8, Ascii("Camera!")}}};
    CExifInfo info;
    ASSERT_TRUE(ScanExif(Tiff(ii, {comment}), info).ok);
    EXPECT_STREQ(info.m_szComment, "");
    EXPECT_EQ(info.m_strMake, L"Camera!");
    // A text without its zero byte stops at the value's end.
    const Dir open{{{272, 2, 6, "ABCDEF"}, {271, 2, 3, "XYZ"}}};
    ASSERT_TRUE(ScanExif(Tiff(ii, {open}), info).ok);
    EXPECT_EQ(info.m_strModel, L"ABCDEF");
    EXPECT_EQ(info.m_strMake, L"XYZ");
}

TEST(JpegExifScanner, RecordCopiesAndUnits)
{
    CExifInfo info;
    EXPECT_EQ(info.m_fResolutionUnit, 1.0f);
    EXPECT_EQ(info.m_nPropertySize, 0u);
    EXPECT_EQ(info.GetPropertyItems(), nullptr);
    info.m_strMake = L"Cam";
    std::strcpy(info.m_szComment, "note");
    // The items are whole segments, marker and length included, and the second argument says how
    // many there are: here one segment of 4 bytes.
    info.SetPropertyItems({0xFF, 0xE1, 0, 2}, 1);
    const CExifInfo copy(info);
    EXPECT_EQ(copy.m_strMake, L"Cam");
    EXPECT_STREQ(copy.m_szComment, "note");
    ASSERT_EQ(copy.m_nPropertySize, 4u);
    // Different pointers with equal bytes: the copy has its own block and does not share the
    // original's.
    EXPECT_NE(copy.GetPropertyItems(), info.GetPropertyItems());
    EXPECT_EQ(std::memcmp(copy.GetPropertyItems(), info.GetPropertyItems(), 4), 0);
    CExifInfo assigned;
    assigned = copy;
    EXPECT_EQ(assigned.m_nPropertyCount, 1u);

    float inches = 7;
    const struct {
        int code;
        bool known;
        float inches;
    } units[] = {
        {1, true, 1.0f}, {2, true, 1.0f}, {3, true, 1 / 2.54f}, {4, true, 1 / 25.4f}, {5, true, 1 / 25.4f / 1000},
        {0, false, 7},   {6, false, 7}};
    for (const auto& u : units) {
        SCOPED_TRACE(u.code);
        // 7 is none of the valid results. Setting it again for each code shows that an unknown
        // code leaves the caller's value alone, and that nothing is left over from the code
        // before.
        inches = 7;
        EXPECT_EQ(CExifInfo::UnitInInches(u.code, inches), u.known);
        EXPECT_FLOAT_EQ(inches, u.inches);
    }
}

TEST(GetExifInfo, KeepsTheMetadataSegments)
{
    const Order o{false};
    const std::string exif = ExifSegment(Tiff(o, {Dir{{{271, 2, 4, Ascii("Cam")}}}}));
    const std::string app2a = Segment(0xE2, "ICC_PROFILE one");
    const std::string app2b = Segment(0xE2, "ICC_PROFILE two!");
    TempFolder folder;
    folder.Write("p.jpg", Jpeg(Segment(0xE0, "JFIF") + exif + Segment(0xFE, "c") + app2a + app2b));
    CExifInfo info;
    // A leftover value, to show that the call sets the field anew.
    info.m_bIsExif = 7;
    ASSERT_EQ(GetExifInfo(folder.Wide("p.jpg"), &info), 1);
    EXPECT_EQ(info.m_bIsExif, 1);
    EXPECT_EQ(info.m_strMake, L"Cam");
    EXPECT_EQ(info.m_nPropertyCount, 3u);
    // The kept block is the Exif and APP2 segments in file order, headers included. APP0 and the
    // comment are not part of it, hence a count of 3 out of 5.
    const std::string block = exif + app2a + app2b;
    ASSERT_EQ(info.m_nPropertySize, block.size());
    EXPECT_EQ(std::memcmp(info.GetPropertyItems(), block.data(), block.size()), 0);

    folder.Write("p.png", "\x89PNG\r\n\x1a\n" + std::string(40, '\0'));
    CExifInfo png;
    // A file that is not a JPEG still counts as read and gives a record without metadata; a
    // missing file or a null record gives 0.
    EXPECT_EQ(GetExifInfo(folder.Wide("p.png"), &png), 1);
    EXPECT_EQ(png.m_bIsExif, 0);
    EXPECT_EQ(png.m_nPropertyCount, 0u);
    EXPECT_EQ(png.GetPropertyItems(), nullptr);
    EXPECT_EQ(GetExifInfo(folder.Wide("none.jpg"), &png), 0);
    EXPECT_EQ(GetExifInfo(folder.Wide("p.jpg"), nullptr), 0);
}

TEST(SaveExifInfo, ReplacesTheMetadataAndKeepsThePicture)
{
    const Order o{true};
    const Dir exif{{{36867, 2, 20, Ascii("2021:03:04 10:11:12")}, {37386, 5, 1, o.Rational(35, 1)}}};
    const Dir ifd0{{{271, 2, 8, Ascii("Colvex!")}, {272, 2, 4, Ascii("M2X")}, {34665, 4, 1, "", 1}}};
    TempFolder folder;
    // FF 00 within scan data stands for a plain FF byte and is not a marker, so the copy has to
    // carry it over as it is.
    const std::string scan = std::string(500, '\x11') + Bytes({0xFF, 0x00}) + std::string(300, '\x22');
    folder.Write("source.jpg", Jpeg(ExifSegment(Tiff(o, {ifd0, exif})) + Segment(0xE2, "extra")));
    const std::string target = Jpeg(Segment(0xE0, "JFIF") + Segment(0xE1, std::string("Exif\0\0", 6) + "junk") +
                                        Segment(0xDB, std::string(65, '\x01')),
                                    scan);
    folder.Write("target.jpeg", target);

    CExifInfo info;
    ASSERT_EQ(GetExifInfo(folder.Wide("source.jpg"), &info), 1);
    // The Exif and the APP2 segment; the target has just one Exif segment, so the written file
    // differs in length.
    ASSERT_EQ(info.m_nPropertyCount, 2u);
    ASSERT_EQ(info.SaveExifInfo(folder.Wide("target.jpeg")), 1);
    const std::string written = folder.Read("target.jpeg");
    // APP0 first, the record's segments in place of the old Exif block, then
    // tables, frame and scan byte for byte.
    EXPECT_EQ(written.substr(0, 2 + 8), target.substr(0, 2 + 8));
    // Found separately in both files, as the new metadata block shifts the scan.
    const size_t scanAt = target.find(Bytes({0xFF, 0xDA}));
    const size_t writtenScanAt = written.find(Bytes({0xFF, 0xDA}));
    EXPECT_EQ(written.substr(writtenScanAt), target.substr(scanAt));
    // 10 is the 2 bytes of the start of image plus the 8 of APP0, where the old Exif segment
    // began.
    EXPECT_EQ(written.substr(10, info.m_nPropertySize),
              std::string(reinterpret_cast<const char*>(info.GetPropertyItems()), info.m_nPropertySize));
    // Just the source and the target: a save leaves no further file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()),
              2);

    if (colvex_test::ToolNeeded("exiftool")) {
        // Limited to the Exif group, because the names and sizes of the two files differ anyway.
        const auto tags = [&](const char* name) {
            return colvex_test::RunTool({"exiftool", "-s", "-G1", "-EXIF:all", folder.Path(name).string()});
        };
        const colvex_test::ToolResult before = tags("source.jpg");
        const colvex_test::ToolResult after = tags("target.jpeg");
        EXPECT_EQ(before.exitCode, 0);
        // Guards the comparison that follows, which two empty outputs would also pass.
        EXPECT_NE(before.output.find("Colvex!"), std::string::npos) << before.output;
        EXPECT_EQ(after.output, before.output);
    }
}

TEST(SaveExifInfo, FailuresLeaveTheFile)
{
    TempFolder folder;
    const std::string photo = Jpeg(Segment(0xE0, "JFIF"));
    CExifInfo empty;
    CExifInfo items;
    // A complete segment: its length 4 covers the two length bytes and "ab", the text looked for
    // at the end.
    items.SetPropertyItems({0xFF, 0xE1, 0, 4, 'a', 'b'}, 1);
    folder.Write("a.jpg", photo);
    // Holds the bytes of a proper JPEG, so it is the file name that gets it refused; not.jpg is
    // the reverse, a fitting name with the wrong content.
    folder.Write("a.png", photo);
    folder.Write("not.jpg", "plain text");
    folder.Write("ro/b.jpg", photo);

    EXPECT_EQ(empty.SaveExifInfo(folder.Wide("a.jpg")), 0);
    EXPECT_EQ(items.SaveExifInfo(folder.Wide("a.png")), 0);
    EXPECT_EQ(items.SaveExifInfo(folder.Wide("not.jpg")), 0);
    EXPECT_EQ(items.SaveExifInfo(folder.Wide("missing.jpg")), 0);
    EXPECT_EQ(folder.Read("a.jpg"), photo);
    EXPECT_EQ(folder.Read("a.png"), photo);
    EXPECT_EQ(folder.Read("not.jpg"), "plain text");

    // Without write permission on the folder, no file can be created or replaced in it.
    ASSERT_EQ(::chmod(folder.Path("ro").c_str(), 0500), 0);
    // Root is not held back by folder permissions, so the save would not fail for it.
    if (::geteuid() != 0) {
        EXPECT_EQ(items.SaveExifInfo(folder.Wide("ro/b.jpg")), 0);
        EXPECT_EQ(folder.Read("ro/b.jpg"), photo);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path("ro")),
                                std::filesystem::directory_iterator()),
                  1);
    }
    ::chmod(folder.Path("ro").c_str(), 0700);

    // A write that fails half-way (beyond 4 KiB) keeps the photo, also for root.
    const std::string large = Jpeg(Segment(0xE0, "JFIF"), std::string(10000, '\x33'));
    folder.Write("ro/large.jpg", large);
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going beyond the size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write returns an error that the save has to handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = items.SaveExifInfo(folder.Wide("ro/large.jpg"));
    // Limit and handler are put back before the checks, so that they do not affect anything the
    // test writes from here on.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(folder.Read("ro/large.jpg"), large);
    // b.jpg and large.jpg: the half-written output is gone as well.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder.Path("ro")), std::filesystem::directory_iterator()),
        2);

    // The same record into a writable JPEG works.
    EXPECT_EQ(items.SaveExifInfo(folder.Wide("a.jpg")), 1);
    EXPECT_NE(folder.Read("a.jpg").find("ab"), std::string::npos);
}
