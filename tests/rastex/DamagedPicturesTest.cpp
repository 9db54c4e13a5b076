// Damaged picture files, one table per reader: each case gives one clear
// report, asks for no more memory than a small multiple of its file, and
// leaves nothing allocated behind. Memory is what the library's global
// blocks held at most while the reader ran.
#include "platform/fw/GlobalMemory.h"
#include "platform/fw/MessageService.h"
#include "rastex/BmpFile.h"
#include "rastex/EpsFile.h"
#include "rastex/Gif.h"
#include "rastex/GifLzw.h"
#include "rastex/Jpeg.h"
#include "rastex/Pcx.h"
#include "rastex/PhotoCd.h"
#include "rastex/PictureGuard.h"
#include "rastex/TifFile.h"
#include "rastex/WholeBitmap.h"
#include "tests/rastex/DibBuilders.h"
#include "tests/rastex/TiffBytes.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

using namespace rastex_test;
using test_support::Be16;

namespace {

// The tables below fill this by position. A case that stops after texts keeps loads false, so
// refusal is the default and a case whose picture survives must say true.
struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::wstring> texts; // the report, in order
    bool loads = false;              // the pictures it could read stay
};

struct Reading {
    bool loaded = false;
    std::vector<std::wstring> texts;
    size_t peak = 0;     // bytes the reader held at most, beyond what was held before
    size_t leftOver = 0; // bytes still held once the picture, if any, is freed
};

using Reader = std::function<HDIB(const wchar_t*)>;

// Runs a reader once and measures it against the bytes in use just before, so blocks a test
// already holds, such as the card in the Jpeg test, do not count. The order matters: the baseline
// is taken and the peak restarted before the call, and the picture is freed before the last count,
// or a loaded picture would look like a leak.
Reading Read(const Reader& read, const std::wstring& path)
{
    fw::ScopedRecordingMessages messages;
    const size_t before = fw::GlobalBytesInUse();
    fw::ResetGlobalBytesPeak();
    Dib dib(read(path.c_str()));
    Reading r;
    r.peak = fw::GlobalBytesPeak() - before;
    r.loaded = dib != nullptr;
    dib.reset();
    // The subtraction is unsigned: if more were freed than allocated, the result would be a huge
    // number instead of a negative one, and the comparison with 0 would still fail.
    r.leftOver = fw::GlobalBytesInUse() - before;
    for (const auto& m : messages.service.shown) r.texts.push_back(m.text);
    return r;
}

class DamagedPictures : public ::testing::Test {
protected:
    test_support::TempFolder folder;

    // Each case is written under the same file name and read back from disk. The checks do not
    // stop the loop, so one failing case does not hide those after it, and the trace names the
    // case.
    void Check(const Reader& read, const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            folder.Write("picture", c.bytes);
            const Reading r = Read(read, folder.Wide("picture"));
            EXPECT_EQ(r.loaded, c.loads);
            EXPECT_EQ(r.texts, c.texts);
            // The limit follows the file's length, not the size its header claims. The 62-byte
            // bitmap in the Bmp test may use 2 x 62 + 4096 = 4220 bytes; the fixed part gives tiny
            // files room for buffers that do not shrink with them. A picture that loads has to fit
            // in as well.
            EXPECT_LE(r.peak, 2 * c.bytes.size() + 4096);
            EXPECT_EQ(r.leftOver, 0u);
        }
    }
};

// The LZW data of w x h indices of one value, with its size byte.
std::string GifData(uint32_t w, uint32_t h, uint8_t index, int m = 8)
{
    // Closing also removes the file, because tmpfile() gives one that is deleted when it is
    // closed.
    struct Close {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Close> f(std::tmpfile());
    const std::string indices(size_t(w) * h, char(index));
    EXPECT_EQ(rastex::GifLzwEncode(f.get(), reinterpret_cast<const uint8_t*>(indices.data()), w, h, m), 1);
    // The position after encoding is the length of the data, so it must be taken before the
    // rewind.
    std::string data(size_t(std::ftell(f.get())), '\0');
    std::rewind(f.get());
    EXPECT_EQ(std::fread(data.data(), 1, data.size(), f.get()), data.size());
    return char(m) + data;
}

// The flags byte 0xF7 announces a global table of 256 entries; 0x07 has the same size bits without
// the table bit. The header takes 13 bytes, or 13 + 768 = 781 with its grey table. The zeros are
// added as characters, since a string literal holding only a zero would add nothing.
std::string GifScreen(uint16_t w, uint16_t h, bool table = true)
{
    std::string s = "GIF89a" + Le16(w) + Le16(h) + char(table ? 0xF7 : 0x07) + '\0' + '\0';
    if (table)
        for (int i = 0; i < 256; ++i) s += std::string(3, char(i));
    return s;
}

// A 10-byte descriptor whose zero flags mean no local colour table and no interlacing. The caller
// must append the LZW data itself, matching or not.
std::string GifImage(uint16_t left, uint16_t top, uint16_t w, uint16_t h)
{
    return "," + Le16(left) + Le16(top) + Le16(w) + Le16(h) + '\0';
}

std::string PcxHeader(int bits, int planes, int w, int h, int rle, int bytesPerLine)
{
    std::string hd(128, '\0');
    hd[0] = 10;
    hd[1] = 5;
    hd[2] = char(rle);
    hd[3] = char(bits);
    // The header stores the last column and row, not the size, with the window starting at 0. A
    // width of 65536 is therefore stored as 65535, the highest value 16 bits hold.
    hd.replace(8, 2, Le16(uint16_t(w - 1)));
    hd.replace(10, 2, Le16(uint16_t(h - 1)));
    hd[65] = char(planes);
    hd.replace(66, 2, Le16(uint16_t(bytesPerLine)));
    return hd;
}

TEST_F(DamagedPictures, Bmp)
{
    // This report is expected where the file holds too little for what its header claims, or the
    // picture has no pixels; the other one where the header names a combination the reader does
    // not take.
    const std::wstring info = L"ReadDIBInfo: Error in reading of dibinformationblock!";
    const std::wstring format = L"ReadDIBInfo: Unknown DIB-Format!";
    const std::string good = FileHeader(0, 0) + InfoHeader(2, 2, 8, 2) + Bytes({0, 0, 0, 0, 255, 255, 255, 0}) +
                             Bytes({0, 1, 0, 0, 1, 0, 0, 0});
    // 62 bytes that once made a picture of 4.3 GB.
    const std::string huge = FileHeader(62, 0) + InfoHeader(32768, 32768, 32, 1) + Le32(0) + Le32(0);
    ASSERT_EQ(huge.size(), 62u);
    // The format cases carry 64 bytes or more behind the header, more than their small rows need,
    // so a shortage of data cannot be the cause of the refusal. The last case fills its 124-byte
    // header with 84 extra bytes and adds 2 rows of 8 bytes, leaving only the compression code to
    // object to.
    Check(
        ReadDIB,
        {
            {"huge claim", huge, {info}},
            {"rows beyond the file", FileHeader(0, 0) + InfoHeader(1000, 1000, 24) + std::string(100, '\x55'), {info}},
            {"bit fields sized beyond the file",
             FileHeader(0, 0) + InfoHeader(2, 2, 16, 0, BI_BITFIELDS, 0xFFFFFF00u) + std::string(20, '\0'),
             {info}},
            {"cut inside its rows", good.substr(0, good.size() - 1), {info}},
            {"pixel offset beyond the end", FileHeader(0, 100000) + good.substr(14), {info}},
            {"no pixels", FileHeader(0, 0) + InfoHeader(0, 2, 24) + std::string(8, '\0'), {info}},
            {"bad bit count", FileHeader(0, 0) + InfoHeader(2, 2, 7) + std::string(64, '\0'), {format}},
            {"bad compression code", FileHeader(0, 0) + InfoHeader(2, 2, 8, 2, 9) + std::string(64, '\0'), {format}},
            {"run lengths of 24 bits",
             FileHeader(0, 0) + InfoHeader(2, 2, 24, 0, BI_RLE8) + std::string(64, '\0'),
             {format}},
            {"bit fields of 8 bits",
             FileHeader(0, 0) + InfoHeader(2, 2, 8, 2, BI_BITFIELDS) + std::string(64, '\0'),
             {format}},
            {"cut V5 header",
             FileHeader(0, 0) + Le32(124) + InfoHeader(2, 2, 24).substr(4) + std::string(20, '\0'),
             {info}},
            {"V5 header of a compression the library lacks",
             FileHeader(0, 0) + Le32(124) + InfoHeader(2, 2, 24, 0, 4).substr(4) + std::string(84 + 16, '\0'),
             {format}},
        });
}

TEST_F(DamagedPictures, Gif)
{
    const std::wstring damaged = L"No GIF!";
    const std::wstring lzw = L"Fehler im LZW-Teil des GIF-Bildes!";
    // 14 bytes claiming a screen of 4.3 billion pixels.
    const std::string huge = GifScreen(65535, 65535, false) + ";";
    ASSERT_EQ(huge.size(), 14u);
    // No closing ";" here, so that further images can be appended before the file is ended.
    const std::string good = GifScreen(4, 4) + GifImage(0, 0, 4, 4) + GifData(4, 4, 7);
    // A broken image below the picture: decoded, refused, and not placed.
    const std::string broken = GifImage(0, 4, 4, 4) + Bytes({8, 2, 0xFF, 0x01, 0});
    // Each broken image is 15 bytes. Its data, read from the lowest bit, starts with the 9-bit
    // code 0x1FF = 511, far beyond the codes a fresh table has. The 2000 failures must add up
    // neither in reports, where one text is expected, nor in memory.
    std::string many = good;
    for (int i = 0; i < 2000; ++i) many += broken;
    // A claim the data cannot support is refused outright while nothing has been read, but once a
    // picture exists, a later bad image costs only a report. The 60000 x 60000 image shows this:
    // 3.6 billion pixels backed by the data of one, yet the first picture is kept.
    Check(ConvertGIFtoDIB, {
                               {"huge claim", huge, {damaged}},
                               {"screen beyond its data", GifScreen(2000, 2000) + ";", {damaged}},
                               {"window beyond its data",
                                GifScreen(10, 10) + GifImage(5000, 5000, 100, 100) + GifData(1, 1, 0) + ";",
                                {damaged}},
                               {"cut descriptor", "GIF89a" + Le16(10) + "\x05", {damaged}},
                               {"cut before the screen's flags", "GIF89a" + Le16(10) + Le16(10), {damaged}},
                               {"many broken images", many + ";", {lzw}, true},
                               {"an image its data cannot fill",
                                good + GifImage(0, 0, 60000, 60000) + GifData(1, 1, 0) + ";",
                                {lzw},
                                true},
                               {"illegal block", GifScreen(4, 4) + "X", {L"Illegaler GIF-Block!"}, true},
                           });

    // The images read before the broken ones stay.
    folder.Write("many.gif", many + ";");
    // Check frees what it loads, so the file is read again here to look at the picture itself.
    fw::ScopedRecordingMessages messages;
    Dib dib(ConvertGIFtoDIB(folder.Wide("many.gif").c_str()));
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(HeaderOf(dib.get()).biWidth, 4);
    EXPECT_EQ(HeaderOf(dib.get()).biHeight, 4);
    // Rows of 4 bytes need no padding, so the 16 indices follow each other directly.
    EXPECT_EQ(PixelsOf(dib.get()), std::string(16, '\x07'));
}

TEST_F(DamagedPictures, Pcx)
{
    const std::wstring decode = L"Fehler beim Dekodieren der PCX-Datei!";
    // The first case claims 65536 lines of 8192 bytes, 512 MB. In the second, a run takes two
    // bytes and gives at most 63, so 1024 bytes yield 512 x 63 = 32256 of the 27 million needed.
    // The third has a small window, but its uncompressed lines of 65534 bytes come to 65 MB.
    Check(ConvertPCXtoDIB,
          {
              {"huge claim", PcxHeader(1, 1, 65536, 65536, 1, 8192) + "\xFF\x00", {decode}},
              {"window beyond its data", PcxHeader(8, 3, 3000, 3000, 1, 3000) + std::string(1024, '\xFF'), {decode}},
              {"lines beyond their data", PcxHeader(1, 1, 8, 1000, 0, 65534) + std::string(100, '\0'), {decode}},
          });
}

TEST_F(DamagedPictures, Tiff)
{
    const std::wstring decode = L"Fehler beim Dekodieren der TIFF-Datei!";
    // Builds the directory of an 8-bit grey picture with one sample per pixel. Entries are listed
    // by rising tag number, the order TIFF demands.
    const auto grey = [](uint32_t w, uint32_t h, uint32_t compression, std::vector<uint32_t> offsets,
                         std::vector<uint32_t> counts, uint32_t rows) {
        return std::vector<TiffEntry>{Long(256, {w}),
                                      Long(257, {h}),
                                      Short(258, {8}),
                                      Short(259, {compression}),
                                      Short(262, {1}),
                                      Long(273, std::move(offsets)),
                                      Short(277, {1}),
                                      Long(278, {rows}),
                                      Long(279, std::move(counts))};
    };
    // Every strip: Clear, then a code the table does not have yet (500), most significant bit first.
    const std::string badStrip = Bytes({0x80, 0x7D, 0x00});
    std::string strips;
    std::vector<uint32_t> offsets, counts;
    // One strip per row. The strips lie back to back from offset 8, behind the file header: strip
    // 0 at 8, strip 199 at 8 + 3 x 199 = 605.
    for (uint32_t s = 0; s < 200; ++s) {
        offsets.push_back(8 + 3 * s);
        counts.push_back(3);
        strips += badStrip;
    }
    // PackBits does best with 128 equal bytes from a pair of bytes, so 100 bytes can give 50 x 128
    // = 6400, not the million claimed. The 200 broken strips must give a single report, and the
    // picture stays.
    Check(
        ConvertTIFtoDIB,
        {
            {"huge claim", TiffFile(grey(65535, 65535, 5, {8}, {3}, 65535), badStrip), {decode}},
            {"rows beyond the file", TiffFile(grey(1000, 1000, 1, {8}, {100}, 1000), std::string(100, '\0')), {decode}},
            {"PackBits beyond their best",
             TiffFile(grey(1000, 1000, 32773, {8}, {100}, 1000), std::string(100, '\x81')),
             {decode}},
            {"many broken strips",
             TiffFile(grey(4, 200, 5, offsets, counts, 1), strips),
             {L"Ung\u00fcltiger LZW-Code 500!"},
             true},
        });
}

TEST_F(DamagedPictures, Eps)
{
    const auto eps = [](const char* w, const char* h) {
        return std::string("%!PS-Adobe-3.0 EPSF-3.0\r\n/RastexEpsX      ") + w + " def\r\n/RastexEpsY      " + h +
               " def\r\nRastexEpsWidth RastexEpsHeight scale\r\n/picstr 1 string def\r\nimage\r\n00ff\r\n";
    };
    const std::wstring decode = L"Fehler beim Dekodieren der EPS-Datei!";
    // The text holds two bytes of pixels, 00 and ff. That is one row of the 2 x 2 picture, so the
    // last case fails by a single row.
    Check(ConvertEPStoDIB, {
                               {"huge claim", eps("100000", "100000"), {decode}},
                               {"rows beyond the text", eps("30000", "30000"), {decode}},
                               {"one row more than the text", eps("2", "2"), {decode}},
                           });
}

TEST_F(DamagedPictures, Jpeg)
{
    // A real file whose frame header then claims 20000 x 20000 pixels.
    Dib card(CreateEmptyDIB_RGB(16, 16));
    JpgOptions options;
    ASSERT_EQ(ConvertDIBtoJPGEx(folder.Wide("card.jpg").c_str(), card.get(), &options), 1);
    const std::string file = folder.Read("card.jpg");
    const size_t sof = file.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    std::string huge = file;
    // Behind the marker come two bytes of length and one of precision, so height and width start
    // at offset 5. The file keeps its length, and only the claim grows, to 1.2 GB at 24 bits.
    huge.replace(sof + 5, 4, Be16(20000) + Be16(20000));
    // The reader reports nothing itself: its caller says the picture could not be loaded.
    const Reader jpeg = [](const wchar_t* path) { return ConvertJPGtoDIB(path, 0, nullptr); };
    // The cut leaves just the first byte of the height. The intact file shows that the two
    // refusals come from the changes made to it.
    Check(jpeg, {
                    {"huge claim", huge, {}},
                    {"cut inside its frame header", file.substr(0, sof + 6), {}},
                    {"intact", file, {}, true},
                });
}

TEST_F(DamagedPictures, PhotoCd)
{
    std::string pack(196608 + 256 * 2304, '\0');
    pack.replace(2048, 7, "PCD_IPI");
    const std::wstring reading = L"Fehler beim Lesen der PCD-Datei!";
    // The whole pack of 196608 + 589824 = 786432 bytes loads although it is zero apart from its
    // mark, so the refusals above it are due to length alone, down to one missing byte.
    Check(ConvertPCDtoDIB, {
                               {"cut after the orientation", pack.substr(0, 194636), {reading}},
                               {"cut inside the Base image", pack.substr(0, 196608 + 1000), {reading}},
                               {"last byte missing", pack.substr(0, pack.size() - 1), {reading}},
                               {"whole", pack, {}, true},
                           });
}

TEST(PictureGuard, LimitsAndRatios)
{
    // 900 million pixels is the most allowed. One more row fails even at 1 bit, where it would
    // need little memory, so pixels are limited separately from bytes.
    EXPECT_TRUE(rastex::PictureWithinLimits(30000, 30000, 8));
    EXPECT_FALSE(rastex::PictureWithinLimits(30000, 30001, 1));
    EXPECT_FALSE(rastex::PictureWithinLimits(0, 5, 24));
    // 27000 rows of 27000 pixels pass 2 GB at 24 bits, not at 16.
    EXPECT_TRUE(rastex::PictureWithinLimits(27000, 27000, 16));
    // 729 million pixels x 3 = 2.187 billion bytes, above 2^31 = 2147483648; two bytes per pixel
    // give 1.458 billion.
    EXPECT_FALSE(rastex::PictureWithinLimits(27000, 27000, 24));
    EXPECT_TRUE(rastex::DataCanGive(640, 10, 64));
    // The arguments are bytes needed, bytes present and the best ratio: 10 x 64 = 640 is just
    // enough for 640 and one short for 641.
    EXPECT_FALSE(rastex::DataCanGive(641, 10, 64));
    EXPECT_TRUE(rastex::DataCanGive(0, 0, 1));
    // (2^52 - 1) x 2731 is about two thirds of 2^64, so this huge supply still falls short of the
    // need.
    EXPECT_FALSE(rastex::DataCanGive(UINT64_MAX, UINT64_MAX / 4096, 2731));
}

} // namespace
