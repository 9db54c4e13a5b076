// The processor-side image helpers of the 3D layer on 4096 x 4096 images:
// pixel conversion, box halving and reading image files, each beside a plain
// loop or the format library alone over the same data in the same run.
#include "platform/d3d/D3DX9Tex.h"
#include "platform/d3d/ImageFile.h"
#include "platform/d3d/RecordingDevice.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr uint32_t kSize = 4096;

// Freed blocks stay with the process, as in a program that loads picture after
// picture: each run then measures the code, not the first touch of fresh pages
// (slow on virtual machines), which the plain loops beside it never pay.
const bool kKeepFreedMemory = [] {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();
// 4096 * 4096 * 4 = 67,108,864 bytes, the size of the source picture. Conversion and halving both
// report their rate against this input size, whatever the size of their output, so a routine and
// its plain loop can be compared directly.
constexpr int64_t kSourceBytes = int64_t(kSize) * kSize * 4;

// A picture with smooth regions and fine detail, so that the compressed
// formats have real work.
std::vector<uint32_t> Picture()
{
    std::vector<uint32_t> p(size_t(kSize) * kSize);
    uint32_t noise = 12345;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            // A linear congruential step that wraps modulo 2^32. The fixed seed gives the same
            // picture in each run, so timings and compressed sizes stay comparable.
            noise = noise * 1103515245u + 12345u;
            // Red rises by one per 16 columns and green by one per 16 rows, so each crosses 0 to
            // 255 once over 4096. Blue changes from pixel to pixel: at x = 100, y = 33 the XOR is
            // 69 and the noise adds 0 to 15. The noise comes from bits 16 to 19 because the low
            // bits of such a generator repeat after short periods.
            const uint32_t r = (x / 16) & 0xFF, g = (y / 16) & 0xFF, b = ((x ^ y) + ((noise >> 16) & 15)) & 0xFF;
            p[size_t(y) * kSize + x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    return p;
}

// Owns a private temporary folder with one picture stored in four formats. The constructor does
// the slow encoding once; the benchmarks borrow the paths, which stay valid as long as this object
// lives.
struct Files {
    std::filesystem::path folder;
    std::string bmp, dds, png, jpeg;

    Files()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/colvex-d3dx-bench-XXXXXX";
        // mkdtemp replaces the X characters in place, so the pattern holds the real folder name
        // only after this call. Without a folder there is nothing to measure, hence the abort.
        if (!mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        const std::vector<uint32_t> pixels = Picture();
        bmp = Write("big.bmp", Bmp(pixels));
        dds = Write("big.dds", Dds(pixels));
        png = Write("big.png", Png(pixels));
        jpeg = Write("big.jpg", Jpeg(pixels));
    }
    ~Files()
    {
        std::error_code ignored;
        // The overload with an error code reports failure without throwing, which matters inside a
        // destructor.
        std::filesystem::remove_all(folder, ignored);
    }

    // Writes in binary mode, so no byte is translated, and returns the full path. A file that
    // can't be opened or is written short ends the program, because a truncated picture would give
    // meaningless timings.
    std::string Write(const char* name, const std::string& bytes) const
    {
        const std::string path = (folder / name).string();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
        std::fclose(f);
        return path;
    }
    static void Le32(std::string& s, uint32_t v)
    {
        // Low byte first whatever the host's byte order: 4096 (0x1000) becomes 00 10 00 00.
        for (int i = 0; i < 4; ++i) s += char(v >> (8 * i));
    }
    static std::string Bmp(const std::vector<uint32_t>& p)
    {
        std::string s = "BM";
        // File size: 54 header bytes plus 67,108,864 pixel bytes, 67,108,918 in total. The 54 are
        // a 14-byte file header and the 40-byte info header that starts with the value 40.
        Le32(s, 54 + uint32_t(p.size()) * 4);
        Le32(s, 0);
        Le32(s, 54);
        Le32(s, 40);
        Le32(s, kSize);
        Le32(s, kSize);
        // One plane and 32 bits per pixel, as two 16-bit values. The explicit length is needed
        // because the literal contains zero bytes and would otherwise end after the first
        // character.
        s += std::string("\x01\x00\x20\x00", 4);
        // Six zero fields, the first of which means no compression, complete the 40-byte info
        // header.
        for (int i = 0; i < 6; ++i) Le32(s, 0);
        // A positive height means that the bottom row comes first. The test runs before the
        // decrement, so the unsigned counter covers 4095 down to 0 without wrapping. Rows of
        // four-byte pixels need no padding.
        for (uint32_t y = kSize; y-- > 0;) s.append(reinterpret_cast<const char*>(&p[size_t(y) * kSize]), kSize * 4);
        return s;
    }
    static std::string Dds(const std::vector<uint32_t>& p)
    {
        std::string s = "DDS ";
        // Header size, flags for the fields that are filled in, height, width, row pitch of 16,384
        // bytes, depth and one mip level.
        for (uint32_t v : {124u, 0x100Fu, kSize, kSize, kSize * 4, 0u, 1u}) Le32(s, v);
        // Eleven reserved 32-bit fields. The magic, 28 bytes, these 44 and the 52 that follow make
        // the 128 bytes before the pixels.
        s += std::string(44, '\0');
        // The pixel format: its own size, the flags for RGB with alpha, no four-character code, 32
        // bits and the four channel masks. The rest are the capability fields. The masks match the
        // words of Picture, so the pixels go in unchanged and top row first.
        for (uint32_t v : {32u, 0x41u, 0u, 32u, 0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u, 0x1000u, 0u, 0u, 0u, 0u})
            Le32(s, v);
        s.append(reinterpret_cast<const char*>(p.data()), p.size() * 4);
        return s;
    }
    static std::string Png(const std::vector<uint32_t>& p)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = image.height = kSize;
        image.format = PNG_FORMAT_BGR;
        std::vector<uint8_t> rgb(size_t(kSize) * kSize * 3);
        // On a little-endian host the low three bytes of a word are blue, green and red, the order
        // of PNG_FORMAT_BGR; the constant alpha is dropped.
        for (size_t i = 0; i < p.size(); ++i) std::memcpy(&rgb[3 * i], &p[i], 3);
        png_alloc_size_t size = 0;
        // With a null buffer libpng only reports the size it needs, and the second call then
        // writes into a string of that size. A row stride of 0 means tightly packed rows.
        png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr);
        std::string out(size, '\0');
        if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr)) std::abort();
        out.resize(size);
        return out;
    }
    static std::string Jpeg(const std::vector<uint32_t>& p)
    {
        jpeg_compress_struct info{};
        jpeg_error_mgr error{};
        // The standard handler prints a message and exits the process on a fatal error, so the
        // calls below have no failure path of their own.
        info.err = jpeg_std_error(&error);
        jpeg_create_compress(&info);
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = info.image_height = kSize;
        info.input_components = 4;
        // The input format must be set before jpeg_set_defaults, which derives the file's colour
        // space from it. BGRX is the byte order of the picture's words on a little-endian host,
        // with the fourth byte ignored.
        info.in_color_space = JCS_EXT_BGRX;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 90, TRUE);
        jpeg_start_compress(&info, TRUE);
        // jpeg_write_scanlines advances next_scanline, which both selects the row and ends the
        // loop.
        while (info.next_scanline < kSize) {
            JSAMPROW row =
                const_cast<JSAMPROW>(reinterpret_cast<const uint8_t*>(&p[size_t(info.next_scanline) * kSize]));
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        // Buffer and size are final only after jpeg_finish_compress. The library allocated the
        // buffer, and destroying the compressor does not release it, so it is copied here and
        // freed below.
        std::string out(reinterpret_cast<const char*>(buffer), size);
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return out;
    }
};

// Built at the first call, which the callers make before their timed loop, and removed from disk
// when the program ends normally.
const Files& TheFiles()
{
    static const Files files;
    return files;
}

const std::vector<uint32_t>& ThePicture()
{
    static const std::vector<uint32_t> picture = Picture();
    return picture;
}

// Widens byte by byte without decoding, so the path is expected to be plain ASCII.
std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

// One device shared by the benchmarks, switched to count-only before its first use and
// deliberately kept for the life of the process.
d3d::RecordingDevice* Device()
{
    static d3d::RecordingDevice* device = [] {
        auto* d = d3d::RecordingDevice::Create();
        d->SetCountOnly(true);
        return d;
    }();
    return device;
}

void BM_LoadSurfaceArgbTo565(benchmark::State& state)
{
    d3d::ComPtr<IDirect3DSurface9> surface;
    Device()->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, surface.Out(), nullptr);
    const RECT r{0, 0, LONG(kSize), LONG(kSize)};
    const uint32_t* picture = ThePicture().data();
    for (auto _ : state) {
        // The null destination rectangle means the whole surface. Source and target have equal
        // size, so no filter is needed and the loop times the format conversion. The surface is
        // created outside it.
        if (FAILED(D3DXLoadSurfaceFromMemory(surface.get(), nullptr, nullptr, picture, D3DFMT_A8R8G8B8, kSize * 4,
                                             nullptr, &r, D3DX_FILTER_NONE, 0)))
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(state.iterations() * kSourceBytes);
}
BENCHMARK(BM_LoadSurfaceArgbTo565)->Unit(benchmark::kMillisecond);

// The plain loop: truncating shifts, no rounding.
void BM_PlainLoopArgbTo565(benchmark::State& state)
{
    std::vector<uint16_t> out(size_t(kSize) * kSize);
    const uint32_t* in = ThePicture().data();
    for (auto _ : state) {
        for (size_t i = 0; i < out.size(); ++i) {
            const uint32_t c = in[i];
            // 0xFF804020 gives 0x8000 from red, 0x0200 from green and 0x0004 from blue, together
            // 0x8204.
            out[i] = uint16_t(((c >> 8) & 0xF800) | ((c >> 5) & 0x7E0) | ((c >> 3) & 0x1F));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * kSourceBytes);
}
BENCHMARK(BM_PlainLoopArgbTo565)->Unit(benchmark::kMillisecond);

void BM_BoxHalving(benchmark::State& state)
{
    d3d::ComPtr<IDirect3DSurface9> surface;
    Device()->CreateOffscreenPlainSurface(kSize / 2, kSize / 2, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, surface.Out(),
                                          nullptr);
    const RECT r{0, 0, LONG(kSize), LONG(kSize)};
    const uint32_t* picture = ThePicture().data();
    for (auto _ : state) {
        // The target has half the width and height, so the box filter averages 2 x 2 source pixels
        // into one.
        if (FAILED(D3DXLoadSurfaceFromMemory(surface.get(), nullptr, nullptr, picture, D3DFMT_A8R8G8B8, kSize * 4,
                                             nullptr, &r, D3DX_FILTER_BOX, 0)))
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(state.iterations() * kSourceBytes);
}
BENCHMARK(BM_BoxHalving)->Unit(benchmark::kMillisecond);

void BM_PlainLoopBoxHalving(benchmark::State& state)
{
    std::vector<uint8_t> out(size_t(kSize / 2) * (kSize / 2) * 4);
    const auto* in = reinterpret_cast<const uint8_t*>(ThePicture().data());
    for (auto _ : state) {
        for (uint32_t y = 0; y < kSize / 2; ++y) {
            const uint8_t* r0 = in + size_t(2 * y) * kSize * 4;
            const uint8_t* r1 = r0 + size_t(kSize) * 4;
            uint8_t* o = out.data() + size_t(y) * (kSize / 2) * 4;
            for (uint32_t x = 0; x < kSize / 2 * 4; ++x) {
                // x counts output bytes. For x = 9 the channel is 1 and px is 17, the green byte
                // of source pixel 4; px + 4 is the same channel of pixel 5.
                const uint32_t c = x % 4, px = x / 4 * 8 + c;
                // Adding 2 rounds to nearest: a sum of 10 gives 3, not 2. The largest case, (4 *
                // 255 + 2) >> 2, is 255 and still fits a byte.
                o[x] = uint8_t((r0[px] + r0[px + 4] + r1[px] + r1[px + 4] + 2) >> 2);
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * kSourceBytes);
}
BENCHMARK(BM_PlainLoopBoxHalving)->Unit(benchmark::kMillisecond);

// The rate counts bytes of the file, not decoded pixels, so PNG and JPEG rates can't be set
// against those of BMP. The image lives inside the loop, so its allocation and release are timed
// as well.
void ReadFile(benchmark::State& state, const std::string& path)
{
    const int64_t bytes = int64_t(std::filesystem::file_size(path));
    for (auto _ : state) {
        d3d::ImageData image;
        if (FAILED(d3d::ReadImageFile(Wide(path), &image, false))) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(image.levels.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void TextureFromFile(benchmark::State& state, const std::string& path)
{
    const int64_t bytes = int64_t(std::filesystem::file_size(path));
    for (auto _ : state) {
        d3d::ComPtr<IDirect3DTexture9> texture;
        // Keeps the file's own dimensions and format and asks for a single mip level, so neither
        // scaling nor a mip chain enters the time.
        if (FAILED(D3DXCreateTextureFromFileExW(Device(), Wide(path).c_str(), D3DX_DEFAULT_NONPOW2,
                                                D3DX_DEFAULT_NONPOW2, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                D3DX_FILTER_NONE, D3DX_DEFAULT, 0, nullptr, nullptr, texture.Out())))
            state.SkipWithError("texture failed");
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

// The plain library call: the file's bytes into memory.
void PlainRead(benchmark::State& state, const std::string& path)
{
    const size_t bytes = std::filesystem::file_size(path);
    // Allocated once and reused, so the loop times opening, copying and closing the file.
    std::vector<uint8_t> buffer(bytes);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f || std::fread(buffer.data(), 1, bytes, f) != bytes) state.SkipWithError("fread failed");
        if (f) std::fclose(f);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

void BM_ReadBmp(benchmark::State& state)
{
    ReadFile(state, TheFiles().bmp);
}
void BM_ReadDds(benchmark::State& state)
{
    ReadFile(state, TheFiles().dds);
}
void BM_TextureFromBmp(benchmark::State& state)
{
    TextureFromFile(state, TheFiles().bmp);
}
void BM_TextureFromDds(benchmark::State& state)
{
    TextureFromFile(state, TheFiles().dds);
}
void BM_PlainFreadBmp(benchmark::State& state)
{
    PlainRead(state, TheFiles().bmp);
}
BENCHMARK(BM_ReadBmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureFromBmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureFromDds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFreadBmp)->Unit(benchmark::kMillisecond);

void BM_ReadPng(benchmark::State& state)
{
    ReadFile(state, TheFiles().png);
}
BENCHMARK(BM_ReadPng)->Unit(benchmark::kMillisecond);

// libpng alone: the same file into BGRA.
void BM_LibpngAlone(benchmark::State& state)
{
    std::vector<uint8_t> out(size_t(kSize) * kSize * 4);
    const std::string& path = TheFiles().png;
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) state.SkipWithError("png header");
        // Set between the two calls: the first reads the header and fills in the file's format,
        // the second converts to the one asked for here. The file has no alpha channel, so libpng
        // supplies opaque alpha.
        image.format = PNG_FORMAT_BGRA;
        if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) state.SkipWithError("png data");
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_LibpngAlone)->Unit(benchmark::kMillisecond);

void BM_ReadJpeg(benchmark::State& state)
{
    ReadFile(state, TheFiles().jpeg);
}
BENCHMARK(BM_ReadJpeg)->Unit(benchmark::kMillisecond);

// libjpeg alone: the same file into BGRX.
void BM_LibjpegAlone(benchmark::State& state)
{
    std::vector<uint8_t> out(size_t(kSize) * kSize * 4);
    const std::string& path = TheFiles().jpeg;
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        jpeg_decompress_struct info{};
        jpeg_error_mgr error{};
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, f);
        jpeg_read_header(&info, TRUE);
        // jpeg_read_header chooses a default output format, so the override has to come after it
        // and before jpeg_start_decompress.
        info.out_color_space = JCS_EXT_BGRX;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            // The fixed row length holds because the file was written kSize pixels wide.
            JSAMPROW row = out.data() + size_t(info.output_scanline) * kSize * 4;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        // The library's stdio source leaves the file open, so it is closed here, after the
        // decompressor is done with it.
        std::fclose(f);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_LibjpegAlone)->Unit(benchmark::kMillisecond);

} // namespace
