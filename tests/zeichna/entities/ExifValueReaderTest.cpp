/*
 * Checks how raw bytes from Exif and JPEG sections become numbers, comment text and frame data.
 * The numeric calls return their result and depend on the byte order last set on the reader. The
 * comment and frame calls write into the CExifInfo the reader was built on, so those tests look
 * for their results there. They set no byte order, since JPEG stores its lengths and sizes high
 * byte first.
 */
#include "zeichna/entities/ExifValueReader.h"
#include "zeichna/interchange/ExifInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Zeichna;

namespace {

// Takes ints so that character literals and values such as 0xFF can be listed without casts. Each
// is narrowed to one byte.
std::vector<uint8_t> B(std::initializer_list<int> bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Uses a new reader for each call, so the byte order of one case cannot carry over to the next.
double Value(const std::vector<uint8_t>& bytes, int format, bool motorola)
{
    CExifInfo info;
    ExifValueReader reader(info);
    reader.SetMotorolaOrder(motorola ? 1 : 0);
    return reader.ConvertExifValue(bytes, format);
}

} // namespace

TEST(ExifValueReader, ComponentsByFormatAndByteOrder)
{
    CExifInfo info;
    ExifValueReader reader(info);
    reader.SetMotorolaOrder(1);
    EXPECT_EQ(reader.ReadExifLong(B({1, 2, 3, 4})), 0x01020304u);
    reader.SetMotorolaOrder(0);
    EXPECT_EQ(reader.ReadExifLong(B({1, 2, 3, 4})), 0x04030201u);

    float onePointFive = 1.5f;
    uint8_t f[4];
    std::memcpy(f, &onePointFive, 4); // the machine is little-endian, as the format
    // 1/7 has no exact binary form, so all eight bytes have to arrive intact for the exact
    // comparison to hold.
    double third = 1.0 / 7.0;
    uint8_t d[8];
    std::memcpy(d, &third, 8);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int format;
        // Expected results for high byte first and low byte first. The bytes FF FE read as 0xFFFE
        // = 65534 or as 0xFEFF = 65279; as signed shorts they are 65536 less, which gives -2 and
        // -257.
        double big;
        double little;
    };
    const Case cases[] = {
        {"short", B({0xFF, 0xFE}), 3, 65534.0, 65279.0},
        {"signed short", B({0xFF, 0xFE}), 8, -2.0, -257.0},
        {"byte", B({0x80}), 1, 128.0, 128.0},
        {"signed byte", B({0x80}), 6, -128.0, -128.0},
        {"long", B({0xFF, 0xFF, 0xFF, 0xFF}), 4, 4294967295.0, 4294967295.0},
        {"signed long", B({0xFF, 0xFF, 0xFF, 0xFF}), 9, -1.0, -1.0},
        {"rational over zero", B({0, 0, 0, 1, 0, 0, 0, 0}), 5, 0.0, 0.0},
        // Numerator all ones over 1 in one order, over 2^24 in the other.
        {"rational -1", B({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1}), 5, -1.0, -1.0 / 16777216.0},
        {"signed rational -1", B({0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}), 10, -1.0 / 16777216.0, -1.0},
        {"text", B({'A', 0}), 2, 0.0, 0.0},
        {"undefined", B({1, 2, 3, 4}), 7, 0.0, 0.0},
        {"format 0", B({1}), 0, 0.0, 0.0},
        {"format 13", B({1, 2, 3, 4, 5, 6, 7, 8}), 13, 0.0, 0.0},
        {"float", std::vector<uint8_t>(f, f + 4), 11, 1.5, 1.5},
        {"double", std::vector<uint8_t>(d, d + 8), 12, third, third},
        {"long cut short", B({1, 2, 3}), 4, 0.0, 0.0},
    };
    // The float and double cases expect one value for both orders, because their bytes are taken
    // in the machine's order. Format 5 reads its numerator as signed, so all ones over 1 gives -1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Value(c.bytes, c.format, true), c.big);
        EXPECT_EQ(Value(c.bytes, c.format, false), c.little);
    }
    // One third, numerator 1 over denominator 3, little-endian.
    EXPECT_EQ(Value(B({1, 0, 0, 0, 3, 0, 0, 0}), 5, false), 1.0 / 3.0);
}

TEST(ExifValueReader, CommentText)
{
    CExifInfo info;
    // Old text that the first stored comment has to replace, not extend.
    std::strcpy(info.m_szComment, "old");
    ExifValueReader reader(info);
    const auto store = [&](const std::vector<uint8_t>& section) {
        // The first two bytes hold the section's length, high byte first, and count themselves: a
        // length of 7 leaves five bytes of text.
        reader.StoreJpegComment(section, static_cast<uint32_t>((section[0] << 8) | section[1]));
        return std::string(info.m_szComment);
    };
    // A CR directly before an LF is dropped and the LF stays, while the control byte 0x01 becomes
    // a question mark.
    EXPECT_EQ(store(B({0, 7, 'A', 0x0D, 0x0A, 'B', 0x01})), "A\nB?");
    // A CR without an LF after it becomes a question mark, also as the last byte.
    EXPECT_EQ(store(B({0, 6, 'A', 0x0D, 'B', 0x0D})), "A?B?");
    // A zero byte becomes a question mark as well, so it does not end the text early. The tab and
    // the bytes from 0x7F up are kept.
    EXPECT_EQ(store(B({0, 7, 0x7F, 0x80, 0, 0xFF, 0x09})), "\x7F\x80?\xFF\t");
    EXPECT_EQ(store(B({0, 2})), "");

    // 1500 printable bytes: positions 2 to 999; a CR at 999 followed by LF at
    // 1000 is dropped even though 1000 lies past the window.
    std::vector<uint8_t> longSection(1500, 'x');
    longSection[0] = 1500 >> 8;
    longSection[1] = 1500 & 0xFF;
    EXPECT_EQ(store(longSection), std::string(998, 'x'));
    longSection[999] = 0x0D;
    longSection[1000] = 0x0A;
    EXPECT_EQ(store(longSection), std::string(997, 'x'));

    // Length bytes claiming more than the section holds: nothing past it is read.
    std::vector<uint8_t> lying = B({0x10, 0x00, 'a', 'b'});
    reader.StoreJpegComment(lying, 0x1000);
    EXPECT_STREQ(info.m_szComment, "ab");
}

TEST(ExifValueReader, FrameInfo)
{
    CExifInfo info;
    ExifValueReader reader(info);
    // After the length 17 and one more byte come the height 0x01E0 = 480, the width 0x0280 = 640
    // and the component count 3. Height stands before width.
    std::vector<uint8_t> sof = B({0x00, 0x11, 0x08, 0x01, 0xE0, 0x02, 0x80, 0x03, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
    reader.StoreJpegFrameInfo(sof, 0xC0);
    EXPECT_EQ(info.m_nHeight, 480);
    EXPECT_EQ(info.m_nWidth, 640);
    EXPECT_EQ(info.m_bIsColor, 1);
    EXPECT_EQ(info.m_nProcess, 192);
    // Four components do not count as colour here, while three did.
    sof[7] = 4;
    // The height 0xFFFF has to come out as 65535 and not as -1.
    sof[3] = sof[4] = 0xFF;
    reader.StoreJpegFrameInfo(sof, 0xC2);
    EXPECT_EQ(info.m_bIsColor, 0);
    EXPECT_EQ(info.m_nHeight, 65535);
    EXPECT_EQ(info.m_nProcess, 194);
    // A section too short for the frame values stores zeros and reads nothing past it.
    reader.StoreJpegFrameInfo(B({0x00, 0x05, 0x08, 0x01, 0xE0}), 0xC1);
    EXPECT_EQ(info.m_nHeight, 0);
    EXPECT_EQ(info.m_nWidth, 0);
    // The process is stored even when the section is too short for the sizes.
    EXPECT_EQ(info.m_nProcess, 0xC1);
}
