#pragma once
// Writes an AVI video one frame at a time: uncompressed device-independent
// frames, or MJPEG for the compressor codes the callers pass.
#include "platform/gdi/Gdi.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace KZVLib {

class CAviFile {
public:
    using HRESULT = int32_t;
    static constexpr HRESULT S_OK = 0;
    static constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

    static constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
    {
        return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
    }

    // "MJPG", "MPG4" and "MSVC" write MJPEG frames, 0 and "DIB " uncompressed ones.
    explicit CAviFile(const std::wstring& fileName = L"Output.avi", uint32_t codec = MakeFourCC('M', 'P', 'G', '4'),
                      uint32_t frameRate = 1);
    ~CAviFile();
    CAviFile(const CAviFile&) = delete;
    CAviFile& operator=(const CAviFile&) = delete;

    // One frame as device-independent rows: bottom row first, blue-green-red
    // (and a fourth byte at 32 bits), each row padded to a multiple of 4 bytes.
    // 24 and 32 bits per pixel. Every frame has the size of the first.
    HRESULT AppendNewFrame(int width, int height, const void* bits, int bitsPerPixel);
    // One frame from a colour bitmap, written at 32 bits per pixel; every
    // bitmap has the size of the first frame.
    HRESULT AppendNewFrame(gdi::HBITMAP bitmap);
    void Close();
    // The stream's time base before the first frame: rate / scale frames
    // per second (by default the frame rate over 1).
    void SetStreamRate(uint32_t scale, uint32_t rate);
    // The MJPEG quality, 0..100 (by default 100).
    void SetJpegQuality(int quality);

    const std::wstring& GetLastErrorMessage() const { return m_lastError; }
    uint32_t GetFrameRate() const { return m_frameRate; }

    // Whether a frame of frameBytes still fits when the file holds fileBytes
    // and frames frames: the RIFF size, index included, stays below 4 GiB.
    static bool FitsInRiff(uint64_t fileBytes, uint64_t frameBytes, uint32_t frames);

private:
    using AppendFunction = HRESULT (CAviFile::*)(int, int, const void*, int);
    static const AppendFunction s_appendByState[3];
    using AppendBitmapFunction = HRESULT (CAviFile::*)(gdi::HBITMAP);
    static const AppendBitmapFunction s_appendBitmapByState[3];

    HRESULT AppendFrameFirstTime(int width, int height, const void* bits, int bitsPerPixel);
    HRESULT AppendFrameUsual(int width, int height, const void* bits, int bitsPerPixel);
    HRESULT AppendDummy(int width, int height, const void* bits, int bitsPerPixel);
    HRESULT AppendFrameFirstTime(gdi::HBITMAP bitmap);
    HRESULT AppendFrameUsual(gdi::HBITMAP bitmap);
    HRESULT AppendDummy(gdi::HBITMAP bitmap);
    HRESULT InitMovieCreation(int width, int height, int bitsPerPixel);
    HRESULT Fail(const wchar_t* message);
    void ReleaseMemory();
    bool WriteHeaders();
    bool EncodeJpeg(const uint8_t* bits, std::vector<uint8_t>& jpeg);
    bool FinishFile();

    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    struct IndexEntry {
        uint32_t offset;
        uint32_t size;
    };

    std::wstring m_fileName;
    uint32_t m_codec;
    uint32_t m_frameRate;
    uint32_t m_scale = 1, m_rate;
    int m_jpegQuality = 100;
    std::wstring m_lastError = L"Method Succeeded";
    int m_appendState = 1;

    std::unique_ptr<std::FILE, FileCloser> m_file;
    bool m_mjpeg = false;
    int m_width = 0, m_height = 0, m_bitsPerPixel = 0;
    size_t m_frameBytes = 0;
    uint32_t m_nextFrame = 0;
    uint64_t m_fileBytes = 0;
    uint32_t m_largestChunk = 0;
    std::vector<IndexEntry> m_index;
    std::vector<uint8_t> m_buffer;
    std::vector<uint8_t> m_bitmapBits;
};

} // namespace KZVLib
