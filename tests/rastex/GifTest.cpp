/*
 * Checks GIF work at two levels: the bare LZW coder on strings of palette indices, and whole files
 * that are written from and read into bitmaps. Encode and Decode run the coder through temporary
 * files, while CodeReader and Pack take streams apart and build them code by code, so that code
 * widths and broken streams can be tested without trusting the coder to judge itself. The file
 * tests share a fixture with a folder and a message recorder; recorded messages pile up, so a test
 * clears them before it expects new ones. Screen and Image assemble files the writer would not
 * produce, with Encode supplying the pixel data. IndexAt reads results back and counts rows from
 * the bottom, whereas GIF counts from the top.
 */
#include "platform/fw/MessageService.h"
#include "platform/fw/ProgressService.h"
#include "rastex/DepthConversion.h"
#include "rastex/Gif.h"
#include "rastex/GifLzw.h"
#include "tests/kzvlib/ToolRunner.h"
#include "tests/rastex/DibBuilders.h"
#include "tests/support/SteppingClock.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <tuple>

using namespace rastex_test;

namespace {

// unique_ptr skips its deleter for a null pointer, so fclose is not reached with null.
struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

// Returns the sub-blocks as the coder wrote them, without the leading minimum code size. Callers
// that decode the result, or put it in a file, prepend char(m) themselves.
std::string Encode(const std::string& indices, uint32_t w, uint32_t h, int m)
{
    File f(std::tmpfile());
    EXPECT_EQ(rastex::GifLzwEncode(f.get(), reinterpret_cast<const uint8_t*>(indices.data()), w, h, m), 1);
    // The temporary file starts empty, so the position after encoding is the length of the stream.
    // The rewind that follows is also required by C between writing and reading the same stream.
    std::string data(size_t(std::ftell(f.get())), '\0');
    std::rewind(f.get());
    EXPECT_EQ(std::fread(data.data(), 1, data.size(), f.get()), data.size());
    return data;
}

// Decodes the size byte and sub-blocks; the buffer's w x h + 256 bytes.
std::string Decode(const std::string& stream, uint32_t w, uint32_t h, int* result = nullptr)
{
    File f(std::tmpfile());
    std::fwrite(stream.data(), 1, stream.size(), f.get());
    std::rewind(f.get());
    // Zero-filled, so a test can tell pixels that were not decoded from nonzero ones. The 256
    // bytes beyond w x h are part of what the decoder may write to.
    std::string out(size_t(w) * h + 256, '\0');
    const int r = rastex::GifLzwDecodeImage(f.get(), reinterpret_cast<uint8_t*>(out.data()), w, h);
    if (result) *result = r;
    return out;
}

std::string RandomIndices(size_t n, int m, unsigned seed)
{
    // The standard fixes the sequence of mt19937, so a seed gives the same indices on each
    // platform and a failure can be repeated. The modulo keeps values below 2^m, for example 0 to
    // 15 for m = 4.
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = char(rng() % (1u << m));
    return s;
}

// Codes of a stream of sub-blocks, read at the widths a decoder uses.
struct CodeReader {
    // Joins the payload of the sub-blocks and drops their length bytes, because codes run on
    // across block borders. It stops at the zero terminator or at the end of the string.
    explicit CodeReader(const std::string& blocks)
    {
        for (size_t at = 0; at < blocks.size() && blocks[at] != 0;) {
            // Without the cast a length of 255 would be -1 where char is signed, and turn into a
            // huge size_t.
            const size_t n = uint8_t(blocks[at]);
            data += blocks.substr(at + 1, n);
            at += n + 1;
        }
    }
    // Takes width bits, lowest first, from the running bit position. The caller has to track the
    // width; one wrong width shifts all later codes. Bits past the end read as 0 instead of
    // failing.
    uint32_t Next(unsigned width)
    {
        uint32_t code = 0;
        for (unsigned i = 0; i < width; ++i, ++bit)
            if (bit / 8 < data.size() && (uint8_t(data[bit / 8]) >> (bit % 8) & 1)) code |= 1u << i;
        return code;
    }
    std::string data;
    size_t bit = 0;
};

// LSB-first packing of codes at given widths into sub-blocks and terminator.
std::string Pack(const std::vector<std::pair<uint32_t, unsigned>>& codes, int m)
{
    // Example with m = 2 and the 3-bit codes 4, 1, 2, 5: 4 + 1*8 + 2*64 + 5*512 = 2700 = 0x0A8C,
    // so the bytes are 8C 0A and the result is 02 02 8C 0A 00. Unlike Encode, the size byte is
    // included.
    std::string bytes;
    uint32_t acc = 0;
    unsigned held = 0;
    for (const auto& [code, width] : codes) {
        // At most 7 bits are left over from the code before, so even the 13-bit codes used below
        // need only 20 of the 32 bits.
        acc |= code << held;
        held += width;
        while (held >= 8) {
            bytes += char(acc & 0xff);
            acc >>= 8;
            held -= 8;
        }
    }
    // The last partial byte goes out with zeros in its unused high bits.
    if (held) bytes += char(acc & 0xff);
    std::string out(1, char(m));
    // The length is a single byte, so the data is cut into pieces of at most 255.
    for (size_t at = 0; at < bytes.size(); at += 255) {
        const std::string part = bytes.substr(at, 255);
        out += char(part.size()) + part;
    }
    return out + '\0';
}

TEST(GifLzw, EncodeThenDecodeGivesTheBufferBack)
{
    fw::ScopedRecordingMessages messages;
    for (int m : {2, 4, 8})
        for (auto [w, h] : {std::pair<uint32_t, uint32_t>{1, 1}, {3, 5}, {17, 13}, {256, 256}, {1000, 70}}) {
            // A minimum code size of 2 is also what one-bit images use, so for m = 2 the indices
            // are only 0 and 1.
            const std::string indices = RandomIndices(size_t(w) * h, m == 2 ? 1 : m, w * 31 + h + unsigned(m));
            int result = 0;
            const std::string back = Decode(char(m) + Encode(indices, w, h, m), w, h, &result);
            EXPECT_EQ(result, 1) << m << " " << w << "x" << h;
            EXPECT_EQ(back.substr(0, indices.size()), indices) << m << " " << w << "x" << h;
        }
    // A long run of one value grows long strings.
    const std::string flat(300000, '\x05');
    // If each string is one pixel longer than the last, n strings cover n(n+1)/2 pixels: 774 of
    // them cover 299925 of the 300000, long before 4096 codes are used up.
    EXPECT_EQ(Decode('\x08' + Encode(flat, 600, 500, 8), 600, 500).substr(0, flat.size()), flat);
    EXPECT_EQ(Messages(messages), "");
}

// Walks the encoder's output with its own count of table entries, as a decoder would keep it. The
// switch of width and the place of the clear code must match that count exactly.
TEST(GifLzw, FullTableIsFollowedByAClearAtTwelveBitsThenNineBitCodes)
{
    const std::string indices = RandomIndices(256 * 256, 8, 7);
    CodeReader reader(Encode(indices, 256, 256, 8));
    unsigned width = 9;
    // With 8-bit pixels 256 is the clear code and 257 the end code, so the first free entry is
    // 258.
    uint32_t next = 258;
    ASSERT_EQ(reader.Next(9), 256u);
    bool sawFirst = false;
    for (;;) {
        const uint32_t code = reader.Next(width);
        ASSERT_NE(code, 257u) << "end before the table filled";
        // The first code after a clear has no predecessor and adds no entry; each later one adds
        // one. Once entry 511 is made, next is 512 and codes are read at 10 bits. From 258 to 4096
        // this takes 3838 additions, so 3839 codes in all.
        if (sawFirst && next < 4096) {
            ++next;
            if (next == (1u << width) && width < 12) ++width;
        }
        sawFirst = true;
        if (next == 4096) break;
    }
    // The code that filled the table is followed by the clear at 12 bits.
    EXPECT_EQ(reader.Next(12), 256u);
    const uint32_t afterClear = reader.Next(9);
    // Right after a clear the table holds no strings, so the code must be a plain pixel value. If
    // the encoder had kept 12 bits, this 9-bit read would not be lined up with its codes.
    EXPECT_LT(afterClear, 256u);
}

TEST(GifLzw, DecoderEdgeCases)
{
    fw::ScopedRecordingMessages messages;
    // An end code before the last pixel: no message, the rest 0.
    int result = 0;
    // For m = 2 the clear code is 4, the end code 5 and the first free entry 6, all at 3 bits. The
    // codes mean: clear, pixel 1, pixel 2, end, which is 2 of the 16 pixels.
    std::string out = Decode(Pack({{4, 3}, {1, 3}, {2, 3}, {5, 3}}, 2), 4, 4, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out.substr(0, 16), std::string("\x01\x02", 2) + std::string(14, '\0'));
    EXPECT_EQ(Messages(messages), "");

    // Too few pixels without an end code: the message.
    out = Decode(Pack({{4, 3}, {1, 3}}, 2), 4, 4, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Messages(messages), "Fehler im LZW-Teil des GIF-Bildes!;");
    // The recorder keeps what it was shown, so it is emptied here to let the next case be compared
    // on its own.
    messages.service.shown.clear();

    // A minimum code size of 12 is refused; the buffer stays zero.
    out = Decode(Pack({{1, 13}, {2, 13}}, 12), 2, 1, &result);
    // With 12-bit pixels the first codes would already need 13 bits, more than the 12 that GIF
    // allows.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, std::string(2 + 256, '\0'));
    EXPECT_EQ(Messages(messages), "Fehler im LZW-Teil des GIF-Bildes!;");
    messages.service.shown.clear();

    // A code beyond the next free one stops decoding.
    out = Decode(Pack({{4, 3}, {1, 3}, {7, 3}}, 2), 2, 1, &result);
    // After the clear and pixel 1 the next free code is 6. Code 6 would still be legal, meaning
    // the previous string plus its own first pixel, but 7 has no meaning yet.
    EXPECT_EQ(result, 0);

    // Past w x h + 256 the output is dropped (the buffer is checked by the sanitizers).
    std::vector<std::pair<uint32_t, unsigned>> many{{256, 9}};
    for (int i = 0; i < 2000; ++i) many.push_back({0, 9});
    Decode(Pack(many, 8), 1, 1, &result);
    EXPECT_EQ(result, 0);
}

TEST(GifLzw, FullTableWithoutClearAddsNoEntry)
{
    fw::ScopedRecordingMessages messages;
    // m = 2: fill the table with zeros, then keep sending code 5 (a string
    // made before) without a clear at 12 bits.
    std::vector<std::pair<uint32_t, unsigned>> codes{{4, 3}};
    // next and width mirror the decoder's state: 6 is the first free entry after the clear code 4
    // and the end code 5.
    uint32_t next = 6, width = 3, pixels = 0;
    codes.push_back({0, width});
    ++pixels;
    uint32_t len = 1; // the length of the previous string
    for (;;) {
        // Send code next (a string not yet in the table): prev + first.
        const uint32_t code = next <= 4095 ? next : 6;
        codes.push_back({code, width});
        const uint32_t strLen = next <= 4095 ? len + 1 : 2;
        pixels += strLen;
        len = strLen;
        if (next < 4096) {
            ++next;
            // The width grows when next reaches 8, 16 and so on up to 2048. At 4096 it must stay
            // at 12, the widest code there is.
            if (next == (1u << width) && next < 4096) ++width;
        }
        // The table is full after 4092 codes, counting the clear and the first pixel. The loop
        // ends at 4201, so 109 codes follow without a clear.
        if (codes.size() > 4200) break;
    }
    // For m = 2 this is the end code, sent at the full 12 bits because no clear has reset the
    // width.
    codes.push_back({5, 12});
    // One row that holds all pixels: 1 + 2 + ... + 4091 = 8370186 while the table fills, then 109
    // * 2 = 218, together 8370404.
    const uint32_t w = pixels, h = 1;
    int result = 0;
    const std::string out = Decode(Pack(codes, 2), w, h, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out.substr(0, w), std::string(w, '\0'));
}

// googletest builds a new fixture object for each test, so recorded messages do not carry over
// from one test to the next.
class GifFile : public ::testing::Test {
protected:
    std::wstring Path(const char* name) { return folder.Wide(name); }
    test_support::TempFolder folder;
    fw::ScopedRecordingMessages messages;
};

// The index of pixel (x, y), y counted from the bottom row.
unsigned IndexAt(HDIB dib, uint32_t x, uint32_t y)
{
    const BITMAPINFOHEADER h = HeaderOf(dib);
    // Rows are padded to a multiple of 4 bytes: 21 pixels at 4 bits are 84 bits, (84 + 31) / 32 =
    // 3 words, so 12 bytes.
    const size_t stride = (size_t(h.biWidth) * h.biBitCount + 31) / 32 * 4;
    const std::string p = PixelsOf(dib);
    const size_t bit = size_t(x) * h.biBitCount;
    const uint8_t byte = uint8_t(p[stride * y + bit / 8]);
    // Below 8 bits the leftmost pixel sits in the highest bits. For x = 10 at 1 bit, the pixel is
    // in byte 1 and is shifted down by 8 - 1 - 2 = 5. This works for depths whose pixels don't
    // cross a byte border.
    return h.biBitCount == 8 ? byte : (byte >> (8 - h.biBitCount - bit % 8)) & ((1u << h.biBitCount) - 1);
}

// A long read shows its progress rising to the end; Cancel part-way loads
// nothing and shows no warning.
TEST_F(GifFile, ALongReadShowsItsProgressAndCancelLoadsNothing)
{
    const Dib picture(RandomDib(800, 800, 8, 5));
    GifOptions options;
    ASSERT_EQ(ConvertDIBtoGIFEx(Path("big.gif").c_str(), picture.get(), &options), 1);
    // Declared after the file is written, so it is in force only for the two reads.
    const test_support::ScopedSteppingClock clock;
    {
        // Each read gets its own recorder in its own scope, so both can expect exactly one window
        // in the list.
        fw::ScopedRecordingProgress progress;
        const Dib back(ConvertGIFtoDIB(Path("big.gif").c_str()));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(PixelsOf(back.get()), PixelsOf(picture.get()));
        ASSERT_EQ(progress.service.windows.size(), 1u);
        const auto& window = progress.service.windows[0];
        EXPECT_EQ(window.captions[0], L"big.gif");
        EXPECT_GE(window.positions.size(), 4u); // a few updates, not one for each stretch
        EXPECT_TRUE(std::is_sorted(window.positions.begin(), window.positions.end()));
        EXPECT_GE(window.positions.back(), 80);
        EXPECT_TRUE(window.destroyed);
        EXPECT_EQ(g_bConversionCancelled, 0);
    }
    {
        fw::ScopedRecordingProgress progress;
        progress.service.cancelAt = 1;
        EXPECT_EQ(ConvertGIFtoDIB(Path("big.gif").c_str()), nullptr);
        // The flag is what marks the null above as a Cancel and not as an unreadable file.
        EXPECT_EQ(g_bConversionCancelled, 1);
        ASSERT_EQ(progress.service.windows.size(), 1u);
        // Shows that the read really stopped part-way and didn't run to the end before it gave up.
        EXPECT_LT(progress.service.windows[0].positions.back(), 100);
        EXPECT_TRUE(progress.service.windows[0].destroyed);
    }
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(GifFile, EveryLayoutReadsBackTheBitmap)
{
    for (uint16_t bits : {1, 4, 8})
        for (int format : {87, 89})
            for (int global : {0, 1})
                for (int interlaced : {0, 1}) {
                    // Sizes that don't divide evenly: 21 pixels end inside a byte at 1 and 4 bits,
                    // 13 bytes need row padding, and 11 rows fall into interlace passes of 2, 1, 3
                    // and 5 rows.
                    const int32_t w = bits == 8 ? 13 : 21, h = 11;
                    Dib dib(RandomDib(w, h, bits, bits + unsigned(format) + unsigned(2 * global + interlaced)));
                    GifOptions o;
                    o.format = format;
                    o.globalColorTable = global;
                    o.interlaced = interlaced;
                    ASSERT_EQ(ConvertDIBtoGIFEx(Path("a.gif").c_str(), dib.get(), &o), 1);
                    const std::string file = folder.Read("a.gif");
                    // Three bytes for each of 2^bits colours: 6, 48 or 768.
                    const unsigned table = 3u << bits;
                    EXPECT_EQ(file.substr(0, 6), format == 87 ? "GIF87a" : "GIF89a");
                    // Bit 7 announces the global table, bits 4 to 6 hold the colour resolution
                    // less one, and the low three bits the table size as a power of two less one.
                    // At 8 bits with a global table that gives 0xF7.
                    EXPECT_EQ(uint8_t(file[10]), (global ? 0x80 : 0) | (bits - 1) << 4 | (bits - 1));
                    // The signature takes 6 bytes and the screen descriptor 7. The comma directly
                    // after them or after the table also shows that no extension comes first.
                    const size_t descriptor = 13 + (global ? table : 0);
                    ASSERT_EQ(file[descriptor], ',');
                    // The comma and four 16-bit numbers take 9 bytes, then comes this byte: 0x80
                    // for a local table, 0x40 for interlaced.
                    EXPECT_EQ(uint8_t(file[descriptor + 9]),
                              (global ? 0 : 0x80) | (interlaced ? 0x40 : 0) | (bits - 1));
                    // The LZW minimum code size follows the descriptor and a possible local table.
                    // One-bit pictures must use 2 here, since the format has no smaller value.
                    EXPECT_EQ(file[descriptor + 10 + (global ? 0 : table)], char(bits == 1 ? 2 : bits));
                    EXPECT_EQ(file.back(), ';');
                    Dib back(ConvertGIFtoDIB(Path("a.gif").c_str()));
                    ASSERT_TRUE(back);
                    const BITMAPINFOHEADER bh = HeaderOf(back.get());
                    EXPECT_EQ(bh.biWidth, w);
                    EXPECT_EQ(bh.biHeight, h);
                    EXPECT_EQ(bh.biBitCount, bits);
                    for (uint32_t y = 0; y < uint32_t(h); ++y)
                        for (uint32_t x = 0; x < uint32_t(w); ++x)
                            ASSERT_EQ(IndexAt(back.get(), x, y), IndexAt(dib.get(), x, y))
                                << bits << " " << format << global << interlaced << " at " << x << "," << y;
                    // Compares the last colour table entry, which lies at 40 + 60 = 100 for 4
                    // bits; a table that was cut short or shifted would differ there.
                    EXPECT_EQ(BytesOf(back.get()).substr(40 + 4 * (1u << bits) - 4, 4),
                              BytesOf(dib.get()).substr(40 + 4 * (1u << bits) - 4, 4));
                }
    EXPECT_EQ(Messages(messages), "");
}

// Red, green, blue of every pixel, top row first, from the bitmap's table.
std::string RgbTopDown(HDIB dib)
{
    const BITMAPINFOHEADER h = HeaderOf(dib);
    const std::string bytes = BytesOf(dib);
    std::string rgb;
    // Starts at the highest y because the bitmap's first stored row is the bottom one, while the
    // tools give the top row first.
    for (int32_t y = h.biHeight - 1; y >= 0; --y)
        for (int32_t x = 0; x < h.biWidth; ++x) {
            const size_t at = 40 + 4 * IndexAt(dib, uint32_t(x), uint32_t(y));
            // A table entry is stored as blue, green, red and a spare byte, so it is read
            // backwards.
            rgb += std::string{bytes[at + 2], bytes[at + 1], bytes[at]};
        }
    return rgb;
}

TEST_F(GifFile, OutsideToolsReadOurFiles)
{
    if (!colvex_test::ToolNeeded("gif2rgb") || !colvex_test::ToolNeeded("giftext")) return;
    for (uint16_t bits : {1, 4, 8})
        for (int format : {87, 89})
            for (int global : {0, 1})
                for (int interlaced : {0, 1}) {
                    Dib dib(RandomDib(bits == 8 ? 13 : 21, 9, bits, unsigned(bits * format + 2 * global + interlaced)));
                    GifOptions o;
                    o.format = format;
                    o.globalColorTable = global;
                    o.interlaced = interlaced;
                    ASSERT_EQ(ConvertDIBtoGIFEx(Path("a.gif").c_str(), dib.get(), &o), 1);
                    // With -1 the tool writes a single file of interleaved red, green and blue
                    // bytes, the same layout that RgbTopDown returns.
                    const auto decoded = colvex_test::RunTool(
                        {"gif2rgb", "-1", "-o", (folder / "a.rgb").string(), (folder / "a.gif").string()});
                    ASSERT_EQ(decoded.exitCode, 0) << decoded.output;
                    EXPECT_EQ(folder.Read("a.rgb"), RgbTopDown(dib.get())) << bits << format << global << interlaced;
                    const auto text = colvex_test::RunTool({"giftext", (folder / "a.gif").string()});
                    ASSERT_EQ(text.exitCode, 0) << text.output;
                    const std::string image = std::string("Image is ") + (interlaced ? "Interlaced" : "Non Interlaced");
                    EXPECT_NE(text.output.find("ColorResolution = " + std::to_string(bits)), std::string::npos);
                    EXPECT_NE(text.output.find("Left = 0, Top = 0, Width = " + std::to_string(bits == 8 ? 13 : 21)),
                              std::string::npos);
                    EXPECT_NE(text.output.find(image), std::string::npos) << text.output;
                    EXPECT_NE(text.output.find(global ? "Has Global Color Map" : "No Global Color Map"),
                              std::string::npos);
                    // The writer adds no extension blocks, not even to files marked GIF89a.
                    EXPECT_EQ(text.output.find("Extension"), std::string::npos) << text.output;
                    if (!colvex_test::ToolNeeded("convert")) continue;
                    // The path is handed to the shell as $0 and not pasted into the command, so
                    // spaces in it do no harm. The gif: prefix names the input format, and the raw
                    // samples arrive on standard output.
                    const auto magick = colvex_test::RunTool(
                        {"sh", "-c", "convert \"gif:$0\" -depth 8 rgb:-", (folder / "a.gif").string()});
                    ASSERT_EQ(magick.exitCode, 0) << magick.output;
                    EXPECT_EQ(magick.output, RgbTopDown(dib.get())) << bits << format << global << interlaced;
                }
    // Random 8-bit indices that fill the table many times.
    Dib big(RandomDib(256, 256, 8, 3));
    ASSERT_EQ(ConvertDIBtoGIF(Path("b.gif").c_str(), big.get(), 0), 1);
    ASSERT_EQ(colvex_test::RunTool({"gif2rgb", "-1", "-o", (folder / "b.rgb").string(), (folder / "b.gif").string()})
                  .exitCode,
              0);
    EXPECT_EQ(folder.Read("b.rgb"), RgbTopDown(big.get()));
}

TEST_F(GifFile, DefaultsOfTheWriterAndTheDeeperDepths)
{
    rastex::RecordingFormatDialogs dialogs;
    rastex::SetFormatDialogService(&dialogs);
    Dib dib(RandomDib(9, 4, 4, 1));
    ASSERT_EQ(ConvertDIBtoGIF(Path("a.gif").c_str(), dib.get(), 0), 1);
    EXPECT_TRUE(dialogs.shown.empty());
    const std::string file = folder.Read("a.gif");
    EXPECT_EQ(file.substr(0, 6), "GIF87a");
    EXPECT_EQ(uint8_t(file[10]) & 0x80, 0x80);
    // 13 bytes of header, 48 of the 16-colour global table, then byte 9 of the image descriptor.
    // The value 3 is just the depth less one, with neither 0x80 nor 0x40 set.
    EXPECT_EQ(uint8_t(file[13 + 48 + 9]), 3); // in order, no local table

    // With the flag the dialog shows; cancel writes nothing.
    ASSERT_EQ(ConvertDIBtoGIF(Path("b.gif").c_str(), dib.get(), 1), 0);
    EXPECT_EQ(dialogs.shown, std::vector<int>{800});
    EXPECT_FALSE(std::filesystem::exists(folder / "b.gif"));
    // Plays the user: it checks the state the dialog opens with, clicks, and closes with OK.
    // Without an answer set, the call above ended as a cancel.
    dialogs.answer = [](rastex::FormatDialogModel& m) {
        auto& gif = dynamic_cast<rastex::GifDialogModel&>(m);
        EXPECT_TRUE(gif.Checked(rastex::kGif87a));
        EXPECT_FALSE(gif.Enabled(rastex::kGifGray));
        gif.Click(rastex::kGif89a);
        gif.Click(rastex::kGifInterlaced);
        return fw::IDOK;
    };
    ASSERT_EQ(ConvertDIBtoGIF(Path("b.gif").c_str(), dib.get(), 1), 1);
    EXPECT_EQ(folder.Read("b.gif").substr(0, 6), "GIF89a");
    // The choice is still in the shared record after the call, so this state outlives a single
    // conversion.
    EXPECT_EQ(rastex::GifRecord().interlaced, 1);
    // The recorder is a local object, so the service must stop pointing at it before the test
    // returns.
    rastex::SetFormatDialogService(nullptr);

    // 16 and 32 bits give the file of their 24-bit conversion.
    GifOptions o;
    o.gray = 1;
    for (uint16_t bits : {16, 32}) {
        Dib deep(RandomDib(7, 5, bits, bits));
        Dib wide(bits == 16 ? DIB16To24(deep.get(), 0) : DIB32To24(deep.get(), 0));
        // Both files are written with the same options, so only the source depth could make them
        // differ.
        ASSERT_EQ(ConvertDIBtoGIFEx(Path("d.gif").c_str(), deep.get(), &o), 1);
        ASSERT_EQ(ConvertDIBtoGIFEx(Path("w.gif").c_str(), wide.get(), &o), 1);
        EXPECT_EQ(folder.Read("d.gif"), folder.Read("w.gif"));
        // The low three bits are 7, so the colour table has 2 << 7 = 256 entries.
        EXPECT_EQ(uint8_t(folder.Read("w.gif")[10]) & 7, 7);
    }
    EXPECT_EQ(Messages(messages), "");
}

TEST_F(GifFile, WriterRefusals)
{
    GifOptions o;
    o.format = 88;
    Dib dib(RandomDib(3, 3, 8, 1));
    EXPECT_EQ(ConvertDIBtoGIFEx(Path("a.gif").c_str(), dib.get(), &o), 0);
    EXPECT_EQ(ConvertDIBtoGIFEx(Path("b.gif").c_str(), nullptr, &o), 0);
    EXPECT_EQ(ConvertDIBtoGIF(Path("b.gif").c_str(), nullptr, 0), 0);
    // The options still hold the unknown format 88, yet the only complaint is about the file. The
    // writer therefore creates the file before it looks at the format.
    EXPECT_EQ(ConvertDIBtoGIFEx(folder.Wide("no/such/c.gif").c_str(), dib.get(), &o), 0);
    EXPECT_EQ(Messages(messages), "Unknown GIF-Format!;Keine DIB vorhanden!;No DIB!;Unable to create GIF-File!;");
    EXPECT_EQ(folder.Read("a.gif"), "");
}

// A GIF file built by hand: screen, optional global table of 2^(s+1)
// grey entries, then the blocks.
std::string Screen(const char* version, uint16_t w, uint16_t h, int flags)
{
    // After the flags come two zero bytes, for the background colour and the aspect ratio, which
    // complete the 13-byte header.
    std::string s = std::string("GIF") + version + Le16(w) + Le16(h) + char(flags) + '\0' + '\0';
    // Entry i is the grey i * 16, cut to a byte: index 3 gives 48, and in a table of 256 the greys
    // repeat after 16 entries.
    if (flags & 0x80)
        for (int i = 0; i < (2 << (flags & 7)); ++i) s += std::string(3, char(i * 16));
    return s;
}

// An image of one index everywhere, m = 8 (or 2 for index < 2 and small).
std::string Image(uint16_t left, uint16_t top, uint16_t w, uint16_t h, uint8_t index, int flags = 0, int m = 8)
{
    std::string s = "," + Le16(left) + Le16(top) + Le16(w) + Le16(h) + char(flags);
    // The local greys fall from 255 while the global ones rise from 0, so a colour shows which
    // table it came from: entry 1 is 254 here and 16 there.
    if (flags & 0x80)
        for (int i = 0; i < (2 << (flags & 7)); ++i) s += std::string(3, char(255 - i));
    return s + char(m) + Encode(std::string(size_t(w) * h, char(index)), w, h, m);
}

TEST_F(GifFile, ReaderPlacesImages)
{
    // One image at (0, 0) smaller than the screen gives the image's size.
    folder.Write("a.gif", Screen("89a", 40, 30, 0xF7) + Image(0, 0, 10, 6, 3) + ";");
    Dib one(ConvertGIFtoDIB(Path("a.gif").c_str()));
    ASSERT_TRUE(one);
    EXPECT_EQ(HeaderOf(one.get()).biWidth, 10);
    EXPECT_EQ(HeaderOf(one.get()).biHeight, 6);
    EXPECT_EQ(HeaderOf(one.get()).biBitCount, 8);

    // An 8-bit image at an offset: 24 bits of the image's size.
    folder.Write("b.gif", Screen("89a", 40, 30, 0xF7) + Image(4, 3, 10, 6, 3) + ";");
    Dib offset(ConvertGIFtoDIB(Path("b.gif").c_str()));
    ASSERT_TRUE(offset);
    EXPECT_EQ(HeaderOf(offset.get()).biBitCount, 24);
    EXPECT_EQ(HeaderOf(offset.get()).biWidth, 10);
    EXPECT_EQ(HeaderOf(offset.get()).biHeight, 6);
    // Index 3 of the global table, 3 * 16 = 48, now as a true colour since the result has no
    // palette indices.
    EXPECT_EQ(Bgr(offset.get(), 0, 0), std::string(3, char(48)));
    EXPECT_EQ(Bgr(offset.get(), 9, 5), std::string(3, char(48)));

    // A 4-bit image at an offset: null.
    folder.Write("c.gif", Screen("89a", 40, 30, 0x83) + Image(4, 3, 10, 6, 3, 0, 4) + ";");
    EXPECT_FALSE(Dib(ConvertGIFtoDIB(Path("c.gif").c_str())));
    EXPECT_EQ(Messages(messages), "CropDIB: No DIB!;");
    messages.service.shown.clear();

    // Three images: the first one's edges, drawn over each other, the last table.
    folder.Write("d.gif", Screen("89a", 40, 30, 0xF7) + Image(0, 0, 8, 4, 1) + Image(2, 1, 20, 20, 2) +
                              Image(0, 0, 1, 1, 5, 0x87) + ";");
    Dib anim(ConvertGIFtoDIB(Path("d.gif").c_str()));
    ASSERT_TRUE(anim);
    EXPECT_EQ(HeaderOf(anim.get()).biWidth, 8);
    EXPECT_EQ(HeaderOf(anim.get()).biHeight, 4);
    // Row 3 is the top row here, so this is the single pixel of the third image. The second image
    // starts at column 2 of GIF row 1, which is y = 2, and is clipped at the 8 x 4 edges of the
    // first.
    EXPECT_EQ(IndexAt(anim.get(), 0, 3), 5u);
    EXPECT_EQ(IndexAt(anim.get(), 1, 3), 1u);
    EXPECT_EQ(IndexAt(anim.get(), 2, 2), 2u);
    EXPECT_EQ(IndexAt(anim.get(), 7, 0), 2u);
    // Entry 1 is 254, from the third image's local table; the global table has 16 there.
    EXPECT_EQ(BytesOf(anim.get()).substr(40 + 4, 3), std::string(3, char(254)));

    // At 1 bit a later image of index 0 clears what an earlier one set.
    folder.Write("e.gif", Screen("89a", 10, 2, 0x80) + Image(0, 0, 10, 2, 1, 0, 2) + Image(0, 0, 3, 2, 0, 0, 2) + ";");
    Dib oneBit(ConvertGIFtoDIB(Path("e.gif").c_str()));
    ASSERT_TRUE(oneBit);
    // Pixels 2 and 3 share a byte, so the later image must clear single bits and leave its
    // neighbours set.
    EXPECT_EQ(IndexAt(oneBit.get(), 2, 1), 0u);
    EXPECT_EQ(IndexAt(oneBit.get(), 3, 1), 1u);
    EXPECT_EQ(Messages(messages), "");
}

TEST_F(GifFile, ReaderBlocksAndRefusals)
{
    // Extensions change nothing.
    const std::string image = Image(0, 0, 5, 3, 7);
    // Lengths are passed explicitly where a block contains zero bytes, which would end the string
    // early. The comment text abc is a literal of its own, since otherwise its letters would be
    // read as further digits of the hex escape before it.
    const std::string extensions = std::string("!\xF9\x04\x01\x00\x00\x00\x00", 8) +
                                   "!\xFE\x03"
                                   "abc" +
                                   '\0' +
                                   std::string("!\xFF\x0B"
                                               "NETSCAPE2.0\x03\x01\x00\x00\x00",
                                               19);
    folder.Write("plain.gif", Screen("89a", 5, 3, 0xF7) + image + ";");
    folder.Write("ext.gif", Screen("89a", 5, 3, 0xF7) + extensions + image + ";");
    Dib plain(ConvertGIFtoDIB(Path("plain.gif").c_str()));
    Dib ext(ConvertGIFtoDIB(Path("ext.gif").c_str()));
    ASSERT_TRUE(plain);
    EXPECT_EQ(BytesOf(plain.get()), BytesOf(ext.get()));

    // Cut inside an extension: ends, no image, the screen's size.
    folder.Write("cut.gif", Screen("89a", 5, 3, 0xF7) + extensions.substr(0, 14));
    // 14 bytes are the whole first extension (8) and the comment block up to its text (6); only
    // the zero that closes the comment is absent.
    Dib cut(ConvertGIFtoDIB(Path("cut.gif").c_str()));
    ASSERT_TRUE(cut);
    EXPECT_EQ(HeaderOf(cut.get()).biWidth, 5);
    EXPECT_EQ(Messages(messages), "");

    // A 1-bit screen refuses a local table of 4 entries.
    folder.Write("one.gif",
                 Screen("89a", 4, 4, 0x80) + Image(0, 0, 4, 4, 1, 0, 2) + Image(0, 0, 4, 4, 1, 0x81, 2) + ";");
    Dib one(ConvertGIFtoDIB(Path("one.gif").c_str()));
    ASSERT_TRUE(one);
    // The bitmap from the first image is still returned, although the second image is refused with
    // a message.
    EXPECT_EQ(HeaderOf(one.get()).biBitCount, 1);
    EXPECT_EQ(Messages(messages), "Falsche Farbinformation im Image Descriptor;");
    messages.service.shown.clear();

    // Each case gives the file's bytes, the exact messages and whether a bitmap comes back. The
    // two don't go together: an unknown block or a lacking colour table is reported but still
    // yields a bitmap, while a cut descriptor yields one silently. In the last case the second
    // image runs to column 11 of a picture 4 wide.
    const struct {
        std::string bytes;
        std::string said;
        bool picture;
    } cases[] = {
        {"", "Not a GIF-File !;", false},
        {"GIX89a", "Not a GIF-File !;", false},
        {Screen("89a", 4, 4, 0) + Image(0, 0, 4, 4, 1) + ";", "The GIF-picture has no colortable!;", true},
        {Screen("89a", 4, 4, 0xF7) + "X", "Illegaler GIF-Block!;", true},
        {Screen("89a", 4, 4, 0xF7) + ",\x01", "", true},
        {Screen("89a", 4, 4, 0xF7) + Image(0, 0, 4, 4, 1) + Image(2, 1, 9, 2, 3) + ";", "", true},
    };
    for (const auto& c : cases) {
        folder.Write("x.gif", c.bytes);
        Dib dib(ConvertGIFtoDIB(Path("x.gif").c_str()));
        EXPECT_EQ(bool(dib), c.picture) << c.said;
        EXPECT_EQ(Messages(messages), c.said);
        messages.service.shown.clear();
    }
    EXPECT_EQ(ConvertIsGIFFile(Path("plain.gif").c_str()), 1);
    folder.Write("x.gif", "GIF90a");
    // The file test accepts only known versions and doesn't ask, unlike the reader, which puts the
    // question to the user.
    EXPECT_EQ(ConvertIsGIFFile(Path("x.gif").c_str()), 0);
    folder.Write("y.gif", "GIF87");
    EXPECT_EQ(ConvertIsGIFFile(Path("y.gif").c_str()), 0);
}

TEST_F(GifFile, UnknownVersionIsAsked)
{
    folder.Write("a.gif", Screen("90a", 5, 3, 0xF7) + Image(0, 0, 5, 3, 7) + ";");
    // The answers are used up in order: the first read is cancelled and the second goes on.
    messages.service.answers = {fw::IDCANCEL, fw::IDOK};
    EXPECT_FALSE(Dib(ConvertGIFtoDIB(Path("a.gif").c_str())));
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"Unbekannte GIF-Version: 90a\n\rWeiter?");
    EXPECT_EQ(messages.service.shown[0].caption, L"RASTEX_GIF_DLL");
    EXPECT_EQ(messages.service.shown[0].type, uint32_t(fw::MB_OKCANCEL | fw::MB_ICONQUESTION | fw::MB_TASKMODAL));
    Dib read(ConvertGIFtoDIB(Path("a.gif").c_str()));
    ASSERT_TRUE(read);
    // The top right pixel of the 5 x 3 image, so the unknown version was read like a known one.
    EXPECT_EQ(IndexAt(read.get(), 4, 2), 7u);
}

} // namespace
