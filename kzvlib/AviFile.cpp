/*
 * Builds an AVI file as frames arrive: a fixed 246-byte header goes out with the first frame, one
 * chunk follows per frame, and closing appends the index and patches the sizes and counts left at
 * zero. m_appendState picks the append method: 1 sets the file up, 2 adds a frame, 0 refuses.
 * Bitmaps are turned into raw rows and join the raw path. A failed set-up or frame ends in
 * ReleaseMemory, which closes the file and sets state 0 for good, so one object writes at most one
 * file. m_fileBytes marks the end of the last complete chunk; index offsets and closing rest on
 * it.
 */
#include "kzvlib/AviFile.h"

#include "platform/fw/CodePage.h"

#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

#include <jpeglib.h>

namespace KZVLib {

namespace {

// Where the fixed headers put the fields that are known only at the end.
constexpr long kRiffSizeAt = 4;
// Start of the avih data: 12 bytes of RIFF header, 12 of the hdrl list header and 8 of the chunk
// header make 32. These offsets must move with any change to WriteHeaders.
constexpr long kAvihAt = 32;
constexpr long kStrhAt = 108;
constexpr long kMoviSizeAt = 238;
// Index offsets count from this tag, so the first frame's chunk at byte 246 gets offset 4.
constexpr long kMoviFourCCAt = 242;
constexpr uint32_t kHeaderBytes = 246;
// Set on each index entry, because a frame is stored whole and decodes without its neighbours.
constexpr uint32_t kKeyFrame = 0x10;
// Goes into the avih flags and announces the idx1 chunk that FinishFile writes.
constexpr uint32_t kHasIndex = 0x10;

// Raises ASCII letters byte by byte, so a code given as "mjpg" compares equal to "MJPG". Zero and
// the space in "DIB " pass through unchanged.
uint32_t UpperFourCC(uint32_t code)
{
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        uint32_t c = (code >> (8 * i)) & 0xFF;
        if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
        out |= c << (8 * i);
    }
    return out;
}

// Collects header bytes in memory, lowest byte first as RIFF wants it, whatever the byte order of
// the machine. U32(246) gives F6 00 00 00.
class Writer {
public:
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U16(uint16_t v)
    {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    // Copies exactly four characters without a terminator, so t must point to at least four.
    void Tag(const char* t) { bytes.insert(bytes.end(), t, t + 4); }
    std::vector<uint8_t> bytes;
};

// An empty write succeeds without touching the file; a short write counts as failure.
bool WriteAll(std::FILE* f, const void* data, size_t n)
{
    return n == 0 || std::fwrite(data, 1, n, f) == n;
}

// Leaves the file position behind the patched field, so code that appends afterwards must seek
// first.
bool PatchU32(std::FILE* f, long at, uint32_t v)
{
    Writer w;
    w.U32(v);
    return std::fseek(f, at, SEEK_SET) == 0 && WriteAll(f, w.bytes.data(), 4);
}

// mgr must stay the first member: the library hands back a pointer to it, and JpegErrorExit casts
// that to the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, so control jumps back to the setjmp in
// EncodeJpeg.
void JpegErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

} // namespace

// Indexed by m_appendState, so the order is refuse, first frame, later frames.
const CAviFile::AppendFunction CAviFile::s_appendByState[3] = {&CAviFile::AppendDummy, &CAviFile::AppendFrameFirstTime,
                                                               &CAviFile::AppendFrameUsual};

// Shares m_appendState with the table above and needs the same order. Either kind of call can
// therefore open the file and the other can continue it.
const CAviFile::AppendBitmapFunction CAviFile::s_appendBitmapByState[3] = {
    &CAviFile::AppendDummy, &CAviFile::AppendFrameFirstTime, &CAviFile::AppendFrameUsual};

// Only stores the settings, with the name cut to 260 characters. The file is created by the first
// frame, so an object that gets none leaves no file.
CAviFile::CAviFile(const std::wstring& fileName, uint32_t codec, uint32_t frameRate)
    : m_fileName(fileName.substr(0, 260)), m_codec(codec), m_frameRate(frameRate), m_rate(frameRate)
{}

// Stores both values unchecked; InitMovieCreation refuses a zero in either. The headers and the
// closing byte rate both use them, so they must stay fixed once the first frame is in.
void CAviFile::SetStreamRate(uint32_t scale, uint32_t rate)
{
    m_scale = scale;
    m_rate = rate;
}

void CAviFile::SetJpegQuality(int quality)
{
    m_jpegQuality = std::clamp(quality, 0, 100);
}

CAviFile::~CAviFile()
{
    Close();
}

// Later appends land in AppendDummy. A second call finds no open file and writes nothing.
void CAviFile::Close()
{
    ReleaseMemory();
}

CAviFile::HRESULT CAviFile::AppendNewFrame(int width, int height, const void* bits, int bitsPerPixel)
{
    return (this->*s_appendByState[m_appendState])(width, height, bits, bitsPerPixel);
}

CAviFile::HRESULT CAviFile::AppendNewFrame(gdi::HBITMAP bitmap)
{
    return (this->*s_appendBitmapByState[m_appendState])(bitmap);
}

CAviFile::HRESULT CAviFile::AppendDummy(int, int, const void*, int)
{
    return E_FAIL;
}

CAviFile::HRESULT CAviFile::AppendDummy(gdi::HBITMAP)
{
    return E_FAIL;
}

CAviFile::HRESULT CAviFile::AppendFrameFirstTime(gdi::HBITMAP bitmap)
{
    // A bitmap that cannot be read gives an empty format, which the set-up refuses.
    gdi::BITMAP info;
    // Reads the size and depth that the set-up needs, before any pixel is touched.
    if (bitmap) gdi::GetObject(bitmap, &info);
    if (InitMovieCreation(info.bmWidth, info.bmHeight, info.bmBitsPixel) != S_OK) {
        ReleaseMemory();
        return E_FAIL;
    }
    // Must be set before the frame is added: if that fails, ReleaseMemory puts 0 here, and a later
    // assignment would undo it.
    m_appendState = 2;
    return AppendFrameUsual(bitmap);
}

CAviFile::HRESULT CAviFile::AppendFrameUsual(gdi::HBITMAP bitmap)
{
    // A null data pointer sends the call down the raw method's failure path, which sets the
    // message and closes the file. A stream begun with 24-bit rows refuses bitmaps here.
    if (!bitmap || bitmap->IsMono() || bitmap->Width() != m_width || bitmap->Height() != m_height ||
        m_bitsPerPixel != 32)
        return AppendFrameUsual(m_width, m_height, nullptr, 32);
    try {
        // Kept between frames, so after the first bitmap the size is unchanged and nothing is
        // allocated.
        m_bitmapBits.resize(m_frameBytes);
    } catch (const std::bad_alloc&) {
        return AppendFrameUsual(m_width, m_height, nullptr, 32);
    }
    // Device-independent rows from the bottom, blue-green-red and a zero byte.
    bitmap->Flush();
    // At 32 bits a row has no padding, so out simply runs on from row to row. A pixel 0x00112233
    // is stored as 33 22 11 00.
    uint8_t* out = m_bitmapBits.data();
    for (int y = m_height - 1; y >= 0; --y) {
        const uint32_t* row = bitmap->Row(y);
        for (int x = 0; x < m_width; ++x, out += 4) {
            const uint32_t p = row[x];
            out[0] = static_cast<uint8_t>(p);
            out[1] = static_cast<uint8_t>(p >> 8);
            out[2] = static_cast<uint8_t>(p >> 16);
            out[3] = 0;
        }
    }
    return AppendFrameUsual(m_width, m_height, m_bitmapBits.data(), 32);
}

CAviFile::HRESULT CAviFile::AppendFrameFirstTime(int width, int height, const void* bits, int bitsPerPixel)
{
    if (InitMovieCreation(width, height, bitsPerPixel) != S_OK) {
        ReleaseMemory();
        return E_FAIL;
    }
    m_appendState = 2;
    return AppendFrameUsual(width, height, bits, bitsPerPixel);
}

// Records the text and hands back E_FAIL so that callers can return it directly. It releases
// nothing; that is left to the caller.
CAviFile::HRESULT CAviFile::Fail(const wchar_t* message)
{
    m_lastError = message;
    return E_FAIL;
}

// For an empty movie of 246 bytes and a 5-byte frame this gives 246 + 5 + 1 + 8 + 16 = 276, the
// finished file's 284 bytes less 8. The sum is made in 64 bits, so it can pass the 32-bit limit
// and be compared with it.
bool CAviFile::FitsInRiff(uint64_t fileBytes, uint64_t frameBytes, uint32_t frames)
{
    // After the frame: its chunk header and padded data, then the index of
    // every frame behind its own header. The RIFF size excludes the first 8 bytes.
    const uint64_t riff =
        fileBytes - 8 + 8 + frameBytes + (frameBytes & 1) + 8 + 16 * (static_cast<uint64_t>(frames) + 1);
    return fileBytes >= 8 && riff <= 0xFFFFFFFFu;
}

// Checks codec, format and time base before opening the file, and leaves cleaning up after a
// failure to the caller.
CAviFile::HRESULT CAviFile::InitMovieCreation(int width, int height, int bitsPerPixel)
{
    const uint32_t codec = UpperFourCC(m_codec);
    if (codec == 0 || codec == MakeFourCC('D', 'I', 'B', ' ')) {
        m_mjpeg = false;
    } else if (codec == MakeFourCC('M', 'J', 'P', 'G') || codec == MakeFourCC('M', 'P', 'G', '4') ||
               codec == MakeFourCC('M', 'S', 'V', 'C')) {
        m_mjpeg = true;
    } else {
        // Refused before the file is made, so a wrong choice leaves nothing behind.
        return Fail(L"Unable to Create Compressed Stream: Check your CODEC options");
    }
    // The stream header stores width and height in 16-bit fields, hence the upper limit.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF || (bitsPerPixel != 24 && bitsPerPixel != 32))
        return Fail(L"Unable to Set Video Stream Format");
    // WriteHeaders divides by the rate and FinishFile by the scale.
    if (m_scale == 0 || m_rate == 0) return Fail(L"Unable to Create Video Stream in the Movie File");

    m_width = width;
    m_height = height;
    m_bitsPerPixel = bitsPerPixel;
    // Rows are rounded up to 4 bytes: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3 words,
    // so 12 bytes.
    const size_t stride = (static_cast<size_t>(width) * bitsPerPixel + 31) / 32 * 4;
    m_frameBytes = stride * static_cast<size_t>(height);
    try {
        // MJPEG needs one row of red-green-blue scratch space; uncompressed frames are written
        // straight from the caller's data.
        m_buffer.assign(m_mjpeg ? static_cast<size_t>(width) * 3 : 0, 0);
        m_index.reserve(64);
    } catch (const std::bad_alloc&) {
        return Fail(L"Unable to Allocate Memory on Heap");
    }

    m_file.reset(std::fopen(fw::ToUtf8(m_fileName).c_str(), "wb"));
    if (!m_file) return Fail(L"Unable to Create the Movie File");
    if (!WriteHeaders()) return Fail(L"Unable to Create Video Stream in the Movie File");
    return S_OK;
}

// Lays out the headers in memory and writes them in one go. Fields known only at the end go out as
// zero and are patched by FinishFile.
bool CAviFile::WriteHeaders()
{
    const uint32_t w = static_cast<uint32_t>(m_width), h = static_cast<uint32_t>(m_height);
    const uint32_t suggested = w * h * 4;
    const uint16_t bitCount = static_cast<uint16_t>(m_mjpeg ? 24 : m_bitsPerPixel);
    const uint32_t imageSize = m_mjpeg ? w * h * 3 : static_cast<uint32_t>(m_frameBytes);

    Writer o;
    o.Tag("RIFF");
    o.U32(0);
    o.Tag("AVI ");
    o.Tag("LIST");
    // Counts from the hdrl tag at byte 20 to the movi list at byte 234.
    o.U32(214);
    o.Tag("hdrl");
    o.Tag("avih");
    o.U32(56);
    // Microseconds per frame: scale 1 and rate 25 give 40000. The product is made in 64 bits
    // because a large scale would overflow 32.
    o.U32(static_cast<uint32_t>(uint64_t(1000000) * m_scale / m_rate));
    o.U32(0);
    o.U32(0);
    o.U32(kHasIndex);
    o.U32(0);
    o.U32(0);
    o.U32(1);
    o.U32(suggested);
    o.U32(w);
    o.U32(h);
    for (int i = 0; i < 4; ++i) o.U32(0);
    o.Tag("LIST");
    // Counts from the strl tag at byte 96 to byte 234.
    o.U32(138);
    o.Tag("strl");
    o.Tag("strh");
    o.U32(56);
    o.Tag("vids");
    o.U32(m_mjpeg ? MakeFourCC('M', 'J', 'P', 'G') : 0);
    o.U32(0);
    o.U16(0);
    o.U16(0);
    o.U32(0);
    o.U32(m_scale);
    o.U32(m_rate);
    o.U32(0);
    o.U32(0);
    o.U32(suggested);
    o.U32(0xFFFFFFFFu);
    o.U32(0);
    o.U16(0);
    o.U16(0);
    o.U16(static_cast<uint16_t>(w));
    o.U16(static_cast<uint16_t>(h));
    o.Tag("strf");
    o.U32(40);
    o.U32(40);
    o.U32(w);
    o.U32(h);
    o.U16(1);
    o.U16(bitCount);
    o.U32(m_mjpeg ? MakeFourCC('M', 'J', 'P', 'G') : 0);
    o.U32(imageSize);
    for (int i = 0; i < 4; ++i) o.U32(0);
    o.Tag("strn");
    // Twelve letters and the terminator make 13; the fourteenth byte written below is the padding
    // to an even length, which a chunk size leaves out.
    o.U32(13);
    const char name[14] = "Video Stream";
    o.bytes.insert(o.bytes.end(), name, name + 14);
    o.Tag("LIST");
    o.U32(0);
    o.Tag("movi");
    // Catches an edit that changes the header length, since the patch offsets would then hit the
    // wrong fields.
    if (o.bytes.size() != kHeaderBytes) return false;
    m_fileBytes = kHeaderBytes;
    return WriteAll(m_file.get(), o.bytes.data(), o.bytes.size());
}

// Compresses one frame into memory with libjpeg and copies the result to jpeg, which stays
// unchanged when the library reports an error.
bool CAviFile::EncodeJpeg(const uint8_t* bits, std::vector<uint8_t>& jpeg)
{
    jpeg_compress_struct c{};
    JpegError err{};
    // The error manager must be in place before jpeg_create_compress, which can itself report an
    // error.
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        std::free(out);
        return false;
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &out, &outSize);
    c.image_width = static_cast<JDIMENSION>(m_width);
    c.image_height = static_cast<JDIMENSION>(m_height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; the quality comes after
    // because the defaults would overwrite it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, m_jpegQuality, TRUE);
    jpeg_start_compress(&c, TRUE);
    const size_t stride = m_frameBytes / static_cast<size_t>(m_height);
    const int bytesPerPixel = m_bitsPerPixel / 8;
    uint8_t* row = m_buffer.data();
    while (c.next_scanline < c.image_height) {
        // Device-independent rows run from the bottom; JPEG rows from the top.
        const uint8_t* src = bits + (static_cast<size_t>(m_height) - 1 - c.next_scanline) * stride;
        for (int x = 0; x < m_width; ++x) {
            // Swaps blue-green-red to red-green-blue and, at 32 bits, drops the fourth byte.
            row[x * 3] = src[x * bytesPerPixel + 2];
            row[x * 3 + 1] = src[x * bytesPerPixel + 1];
            row[x * 3 + 2] = src[x * bytesPerPixel];
        }
        JSAMPROW r = row;
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    jpeg.assign(out, out + outSize);
    std::free(out);
    return true;
}

// Adds one chunk, compressed if needed. m_index, m_fileBytes and m_nextFrame change only after the
// whole chunk is written, so they describe complete frames even after a failure.
CAviFile::HRESULT CAviFile::AppendFrameUsual(int width, int height, const void* bits, int bitsPerPixel)
{
    const wchar_t* const writeFailed = L"Unable to Write Video Stream to the output Movie File";
    if (width != m_width || height != m_height || bitsPerPixel != m_bitsPerPixel || !bits) {
        // The message is set before ReleaseMemory, which finishes the file with the frames it
        // already has and replaces the text only if no error was recorded.
        Fail(writeFailed);
        ReleaseMemory();
        return E_FAIL;
    }
    const uint8_t* data = static_cast<const uint8_t*>(bits);
    size_t size = m_frameBytes;
    std::vector<uint8_t> jpeg;
    if (m_mjpeg) {
        if (!EncodeJpeg(data, jpeg)) {
            Fail(writeFailed);
            ReleaseMemory();
            return E_FAIL;
        }
        data = jpeg.data();
        size = jpeg.size();
    }
    // Comes after compression because only then is the size known, and before writing so that a
    // refused frame leaves nothing to cut off.
    if (!FitsInRiff(m_fileBytes, size, m_nextFrame)) {
        Fail(writeFailed);
        ReleaseMemory();
        return E_FAIL;
    }

    std::FILE* f = m_file.get();
    Writer head;
    head.Tag(m_mjpeg ? "00dc" : "00db");
    head.U32(static_cast<uint32_t>(size));
    const uint8_t pad = 0;
    // RIFF chunks start at even offsets, so an odd frame gets one extra byte that its size field
    // does not count.
    const bool ok =
        WriteAll(f, head.bytes.data(), 8) && WriteAll(f, data, size) && ((size & 1) == 0 || WriteAll(f, &pad, 1));
    if (!ok) {
        // Cut the broken chunk off, so the frames before it stay readable.
        std::fflush(f);
        if (ftruncate(fileno(f), static_cast<off_t>(m_fileBytes)) != 0 ||
            std::fseek(f, static_cast<long>(m_fileBytes), SEEK_SET) != 0)
            m_file.reset();
        Fail(writeFailed);
        ReleaseMemory();
        return E_FAIL;
    }
    m_index.push_back({static_cast<uint32_t>(m_fileBytes - kMoviFourCCAt), static_cast<uint32_t>(size)});
    // A 5-byte frame moves the end by 8 + 5 + 1 = 14 bytes.
    m_fileBytes += 8 + size + (size & 1);
    if (size > m_largestChunk) m_largestChunk = static_cast<uint32_t>(size);
    ++m_nextFrame;
    return S_OK;
}

// Writes the index behind the last complete chunk, then fills in the header fields. The casts to
// 32 bits hold because FitsInRiff reserved room for the index with each accepted frame.
bool CAviFile::FinishFile()
{
    std::FILE* f = m_file.get();
    const uint32_t moviEnd = static_cast<uint32_t>(m_fileBytes);
    Writer idx;
    idx.Tag("idx1");
    idx.U32(static_cast<uint32_t>(16 * m_index.size()));
    for (const IndexEntry& e : m_index) {
        idx.Tag(m_mjpeg ? "00dc" : "00db");
        idx.U32(kKeyFrame);
        idx.U32(e.offset);
        idx.U32(e.size);
    }
    if (std::fseek(f, static_cast<long>(moviEnd), SEEK_SET) != 0 || !WriteAll(f, idx.bytes.data(), idx.bytes.size()))
        return false;
    const uint64_t total = moviEnd + idx.bytes.size();
    // The largest frame times the frame rate, capped at the 32-bit maximum: 50000 bytes at 25
    // frames per second give 1250000.
    const uint32_t bytesPerSecond = static_cast<uint32_t>(
        std::min<uint64_t>(static_cast<uint64_t>(m_largestChunk) * m_rate / m_scale, 0xFFFFFFFFu));
    return PatchU32(f, kRiffSizeAt, static_cast<uint32_t>(total - 8)) && PatchU32(f, kAvihAt + 4, bytesPerSecond) &&
           PatchU32(f, kAvihAt + 16, m_nextFrame) && PatchU32(f, kStrhAt + 32, m_nextFrame) &&
           PatchU32(f, kMoviSizeAt, moviEnd - kMoviSizeAt - 4);
}

// The common end for closing and for failures. The state goes to 0 first and never returns to 1.
void CAviFile::ReleaseMemory()
{
    m_appendState = 0;
    if (m_file) {
        // Finishing the headers and the index makes the frames so far a playable file.
        const bool finished = FinishFile();
        // Closing flushes buffered data and can fail, so its result is checked; release() is used
        // because the pointer's own deleter drops that result.
        const bool closed = std::fclose(m_file.release()) == 0;
        // An earlier, more exact message is kept.
        if ((!finished || !closed) && m_lastError == L"Method Succeeded")
            m_lastError = L"Unable to Write Video Stream to the output Movie File";
    }
    m_index.clear();
    m_index.shrink_to_fit();
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_bitmapBits.clear();
    m_bitmapBits.shrink_to_fit();
}

} // namespace KZVLib
