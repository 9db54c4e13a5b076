/*
 * Supplies the drawing library with models, textures and pictures. LoadPicture looks for the file
 * at its path, then by name in the program directory, then by asking the user; a reader chosen by
 * the extension loads it, and further steps raise low colour depths to 24 bits and expand
 * run-length data. Bitmap handles change owner along the way: a step that succeeds frees its
 * input, so only the returned handle may be used afterwards. Texture creation turns exceptions
 * into null, while model loading lets them through.
 */
#include "program/model/render3d/RenderDevice.h"

#include "kzvlib/KZVHelpers.h"
#include "platform/fw/Cursor.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/StoredPath.h"
#include "program/core/AppHelpers.h"
#include "program/core/FileDialog.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/model/render3d/Mesh.h"
#include "program/model/render3d/Texture.h"
#include "program/scene/Direct3DGlobals.h"
#include "rastex/BmpFile.h"
#include "rastex/DepthConversion.h"
#include "rastex/EpsFile.h"
#include "rastex/Gif.h"
#include "rastex/Jpeg.h"
#include "rastex/Pcx.h"
#include "rastex/PhotoCd.h"
#include "rastex/TifFile.h"
#include "rastex/WholeBitmap.h"
#include "zeichna/document/PictureDib.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cstring>
#include <filesystem>
#include <memory>

namespace refact {

namespace {

bool ImageFileMessages()
{
    return (g_nMessageLevel & kMessageImageFiles) != 0;
}

// The file name and extension after the last separator of either kind.
std::wstring FileNameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring UpperExtension(const std::wstring& path)
{
    const std::wstring name = FileNameOf(path);
    // The dot is sought in the file name only, so a.b\pic has no extension; otherwise the dot is
    // part of the result, as in .PNG.
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos) return {};
    std::wstring ext = name.substr(dot);
    for (wchar_t& c : ext)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return ext;
}

// The drawing library's reader drops transparency; transparent parts lie on
// opaque white, as the 3D view has always shown them.
HDIB ReadPngOnWhite(const std::wstring& path)
{
    const std::filesystem::path file = fw::ToLocalPath(path);
    HDIB dib = Zeichna::LoadPictureDib(file);
    if (!dib) return nullptr;
    cv::Mat image = cv::imread(file.string(), cv::IMREAD_UNCHANGED);
    // An image that cannot be read, has no alpha or differs in size keeps the bitmap already
    // loaded.
    if (image.channels() != 4 || image.cols != Zeichna::GetDibWidth(dib) || image.rows != Zeichna::GetDibHeight(dib))
        return dib;
    // Full scale maps exactly: 65535 / 257 = 255.
    if (image.depth() == CV_16U) image.convertTo(image, CV_8U, 1.0 / 257.0);
    if (image.depth() != CV_8U) return dib;
    fw::GlobalLockScope lock(dib);
    // DIB rows are padded to four bytes: 5 pixels take 15 bytes and a stride of 16.
    const size_t stride = (static_cast<size_t>(image.cols) * 24 + 31) / 32 * 4;
    // Relies on 24-bit pixels directly after the header, with no colour table between.
    uint8_t* bits = lock.bytes() + sizeof(BITMAPINFOHEADER);
    for (int y = 0; y < image.rows; ++y) {
        const uint8_t* in = image.ptr<uint8_t>(y);
        // The DIB is written bottom row first, while the decoded image starts at the top.
        uint8_t* out = bits + stride * static_cast<size_t>(image.rows - 1 - y);
        for (int x = 0; x < image.cols; ++x, in += 4, out += 3) {
            const unsigned a = in[3];
            // Blends with white and rounds: alpha 0 gives 255, alpha 255 keeps the value, and
            // black at alpha 128 gives 32512 / 255 = 127.
            for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>((in[c] * a + 255u * (255u - a) + 127u) / 255u);
        }
    }
    return dib;
}

HDIB ReadPictureFile(const std::wstring& path)
{
    const std::wstring ext = UpperExtension(path);
    const wchar_t* p = path.c_str();
    if (ext == L".BMP") return ReadDIB(p);
    if (ext == L".GIF") return ConvertGIFtoDIB(p);
    if (ext == L".TIF") return ConvertTIFtoDIB(p);
    if (ext == L".PNG") return ReadPngOnWhite(path);
    if (ext == L".PCX") return ConvertPCXtoDIB(p);
    if (ext == L".JPG" || ext == L".JPEG") return ConvertJPGtoDIB(p, 0, nullptr);
    if (ext == L".PCD") return ConvertPCDtoDIB(p);
    if (ext == L".EPS") return ConvertEPStoDIB(p);
    // LoadPicture shows no message for an extension without a reader.
    return nullptr;
}

// Each step keeps the picture it was given when it fails.
HDIB Replace(HDIB dib, HDIB converted)
{
    if (!converted) return dib;
    fw::GlobalFree(dib);
    return converted;
}

unsigned BitsOf(HDIB dib)
{
    BITMAPINFOHEADER h{};
    if (!dib || fw::GlobalSize(dib) < sizeof h) return 0;
    fw::GlobalLockScope lock(dib);
    if (!lock.get()) return 0;
    std::memcpy(&h, lock.get(), sizeof h);
    return h.biBitCount;
}

template <class Make>
Zeichna::CDXTexture* MakeTexture(Make make)
{
    // The pointer frees the texture when make returns false or throws; release hands it to the
    // caller only after success.
    auto texture = std::make_unique<Texture>();
    try {
        if (!make(*texture)) return nullptr;
    } catch (...) {
        // The drawing library marks the entry and does not ask again.
        return nullptr;
    }
    return texture.release();
}

} // namespace

RenderDevice::RenderDevice(std::function<std::wstring()> programDirectory)
    : m_ProgramDirectory(std::move(programDirectory))
{}

bool RenderDevice::CanLoadMeshes() const
{
    return g_pD3DDevice != nullptr;
}

Zeichna::CDXMesh* RenderDevice::CreateMesh(const std::wstring& modelFile, const std::wstring& modelFolder)
{
    return new Mesh(modelFile, modelFolder);
}

void RenderDevice::ReleaseMesh(Zeichna::CDXMesh* mesh)
{
    // The cast needs a Mesh behind the pointer, which CreateMesh and Mesh::Clone both give.
    delete static_cast<Mesh*>(mesh);
}

HDIB RenderDevice::LoadPicture(std::wstring& path, bool silent)
{
    // The search runs on a copy; the caller's path changes only once a picture is ready.
    std::wstring working = path;
    if (!MyFileExists(working.c_str()) && m_ProgramDirectory)
        working = KZVFixPath(m_ProgramDirectory()) + FileNameOf(path);
    if (!MyFileExists(working.c_str()) && !silent && ImageFileMessages()) {
        std::wstring question = LoadAppString(kStrLookForPicture);
        // The text may lack the %1 mark; the path then follows it on a new line.
        if (const size_t at = question.find(L"%1"); at != std::wstring::npos)
            question.replace(at, 2, working);
        else
            question += (question.empty() ? L"" : L"\n") + working;
        if (fw::ShowMessage(question, fw::MB_YESNO | fw::MB_ICONQUESTION) != fw::IDYES) return nullptr;
        FileDialogSetup setup;
        setup.open = true;
        setup.fileName = working;
        setup.flags = 0x2 | 0x4; // overwrite prompt, hide read-only
        std::wstring chosen;
        if (!ShowFileDialog(nullptr, setup, chosen)) return nullptr;
        working = chosen;
    }
    // Reached with a missing file when silent, with messages switched off, or when the chosen name
    // does not exist.
    if (!MyFileExists(working.c_str())) {
        if (!silent && ImageFileMessages()) ErrorBoxText(kStrPictureUnreadable, working);
        return nullptr;
    }
    const std::wstring ext = UpperExtension(working);
    HDIB dib = nullptr;
    {
        fw::ScopedWaitCursor wait;
        // Cleared first, or a cancel from an earlier picture would hide this one's failure.
        g_bConversionCancelled = 0;
        dib = ReadPictureFile(working);
    }
    // The user's Cancel in the reader's progress window is no failure to report.
    if (!dib && g_bConversionCancelled) return nullptr;
    if (!dib) {
        const bool known = ext == L".BMP" || ext == L".GIF" || ext == L".TIF" || ext == L".PNG" || ext == L".PCX" ||
                           ext == L".JPG" || ext == L".JPEG" || ext == L".PCD" || ext == L".EPS";
        if (known && ImageFileMessages()) ErrorBoxText(kStrPictureUnreadable, working);
        return nullptr;
    }
    // The depth is read anew before each step, so a 1-bit picture goes through 8 to 24 bits; 24
    // bits and more pass unchanged.
    if (BitsOf(dib) == 1) dib = Replace(dib, DIB1To8(dib));
    if (BitsOf(dib) == 4) dib = Replace(dib, DIB4To8(dib));
    if (BitsOf(dib) < 24) dib = Replace(dib, DIB8To24(dib, 0));
    dib = ExpandRLEBitmap(dib);
    path = working;
    return dib;
}

Zeichna::CDXTexture* RenderDevice::CreateTextureFromDIB(HDIB dib, bool texture, const gdi::ColorMatrix* matrix,
                                                        int32_t whiteThreshold)
{
    return refact::CreateTextureFromDIB(dib, texture, matrix ? &matrix->m[0][0] : nullptr, whiteThreshold);
}

Zeichna::CDXTexture* RenderDevice::CreateTextureFromFile(const std::wstring& path)
{
    return refact::CreateTextureFromFile(path);
}

void RenderDevice::ReleaseTexture(Zeichna::CDXTexture* texture)
{
    delete texture;
}

Zeichna::CDXTexture* CreateTextureFromDIB(HDIB dib, bool stretch, const float* colorMatrix, int32_t whiteThreshold)
{
    if (!dib) return nullptr;
    return MakeTexture([&](Texture& t) { return t.InitFromDIB(dib, stretch, colorMatrix, whiteThreshold); });
}

Zeichna::CDXTexture* CreateTextureFromFile(const std::wstring& path)
{
    if (path.empty()) return nullptr;
    return MakeTexture([&](Texture& t) { return t.InitFromFile(path); });
}

HDIB ExpandRLEBitmap(HDIB dib)
{
    BITMAPINFOHEADER h{};
    if (!dib || fw::GlobalSize(dib) < sizeof h) return dib;
    {
        // The lock ends with this block, before the handle is converted and freed below.
        fw::GlobalLockScope lock(dib);
        if (!lock.get()) return dib;
        std::memcpy(&h, lock.get(), sizeof h);
    }
    // Only a plain BITMAPINFOHEADER is expanded; larger header kinds and uncompressed data come
    // back as they are.
    if (h.biSize != sizeof h || h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS) return dib;
    if (HDIB expanded = RLEtoDIB(dib)) {
        fw::GlobalFree(dib);
        return expanded;
    }
    // After a failure the compressed bitmap is returned unchanged, and the message is the only
    // sign of it.
    fw::ShowMessage(L"Error in decompressing of RLE-Bitmap", fw::MB_OK | fw::MB_ICONEXCLAMATION, L"");
    return dib;
}

} // namespace refact
