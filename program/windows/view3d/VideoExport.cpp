/*
 * Exports a span of the scene's time as an AVI file or as numbered picture files. WriteVideo
 * drives it: a VideoFrameRenderer draws each time step into an off-screen buffer, or reads the
 * picture of a recorded sequence, and leaves the result in a bitmap it owns; the loop then hands
 * that bitmap to the AVI writer or saves it. A step without a picture leaves the bitmap as it was.
 * The remaining functions choose the file and translate the compressor settings between chooser,
 * options and profile.
 */
#include "program/windows/view3d/VideoExport.h"

#include "kzvlib/AviFile.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Cursor.h"
#include "platform/fw/EventPump.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/core/AppHelpers.h"
#include "program/core/FileDialog.h"
#include "program/core/ProgramSettings.h"
#include "program/windows/frame/OpenGLOptions.h"
#include "program/project/ImageFiles.h"
#include "program/scene/Camera.h"
#include "program/scene/PixelBuffer.h"
#include "program/scene/RenderBuffer.h"
#include "program/scene/SceneManager.h"
#include "program/scene/SceneNode.h"
#include "program/scene/SurfaceLock.h"
#include "program/scene/Viewport.h"
#include "program/windows/view3d/VideoSettings.h"
#include "rastex/BayerFrame.h"
#include "rastex/BmpFile.h"
#include "rastex/Filters.h"
#include "rastex/Jpeg.h"
#include "rastex/Pcx.h"
#include "rastex/TifFile.h"
#include "rastex/WholeBitmap.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>

// WriteVideo clears it at the start and tests it before each further frame. Any value other than 0
// ends the loop and keeps the dialog open.
int g_bVideoAbort = 0;

namespace {

constexpr uint32_t kStrPreparing = 6050;
constexpr uint32_t kStrFirstFrame = 6051;
constexpr uint32_t kStrCompressing = 6052;
constexpr uint32_t kStrWriting = 6053;
constexpr uint32_t kStrWriteFailed = 6222;

std::wstring Upper(std::wstring s)
{
    for (wchar_t& c : s) c = wchar_t(std::towupper(c));
    return s;
}

bool FileExists(const std::wstring& path)
{
    struct stat st {};
    return ::stat(fw::ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The search goes on behind the inserted text. AnimationFileFilter replaces ", *.mpg" by a text
// that contains it again, so starting over from the same place would never end.
void ReplaceAll(std::wstring& s, const std::wstring& from, const std::wstring& to)
{
    for (size_t at = s.find(from); at != std::wstring::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// The white reference of JPEG frames; 255 each leaves them as they are.
struct WhiteReference {
    int red, green, blue;
};

// Writes each value back as it was read, so a missing key ends up in the profile with 255.
WhiteReference ReadWhiteReference()
{
    fw::Profile& profile = fw::AppProfile();
    WhiteReference w{};
    int* values[3] = {&w.red, &w.green, &w.blue};
    const wchar_t* keys[3] = {L"R_VALUE", L"G_VALUE", L"B_VALUE"};
    for (int i = 0; i < 3; ++i) {
        *values[i] = profile.GetInt(L"JPGVIDEO", keys[i], 255);
        profile.WriteInt(L"JPGVIDEO", keys[i], *values[i]);
    }
    return w;
}

// Picks the reader by the extension, looked for anywhere in the upper-case name and in this order;
// a name with none of them is read by ReadBAY, the one reader that gets gamma. Only JPEG pictures
// are balanced. The caller owns the bitmap returned and has to expect null.
HDIB ReadFramePicture(const std::wstring& path, const std::wstring& name, float gamma, bool whiteBalance)
{
    const std::wstring upper = Upper(name);
    if (upper.find(L".DIB") != std::wstring::npos) return ReadDIB(path.c_str());
    if (upper.find(L".PCX") != std::wstring::npos) return ConvertPCXtoDIB(path.c_str());
    if (upper.find(L".JPG") != std::wstring::npos || upper.find(L".JPEG") != std::wstring::npos) {
        HDIB dib = ConvertJPGtoDIB(path.c_str(), 0, nullptr);
        if (!dib || !whiteBalance) return dib;
        const WhiteReference w = ReadWhiteReference();
        if (w.red == 255 && w.green == 255 && w.blue == 255) return dib;
        if (HDIB balanced = WhiteBallance(dib, float(w.red), float(w.green), float(w.blue))) {
            fw::GlobalFree(dib);
            return balanced;
        }
        return dib;
    }
    if (upper.find(L".TIF") != std::wstring::npos) return ConvertTIFtoDIB(path.c_str());
    return ReadBAY(path.c_str(), gamma, 1, 0);
}

// Turns the dimmed drawing of the animation off for one frame.
class DrawAnimDimOff {
public:
    explicit DrawAnimDimOff(COpenGLOptions& options) : m_options(options), m_saved(options.m_bDrawAnimDim)
    {
        m_options.m_bDrawAnimDim = 0;
    }
    // Puts the value back on every way out of RenderFrame, an exception included.
    ~DrawAnimDimOff() { m_options.m_bDrawAnimDim = m_saved; }
    DrawAnimDimOff(const DrawAnimDimOff&) = delete;
    DrawAnimDimOff& operator=(const DrawAnimDimOff&) = delete;

private:
    COpenGLOptions& m_options;
    int32_t m_saved;
};

// The fixed-time drawing of the 3D window for the length of an export.
class AnimTimeScope {
public:
    explicit AnimTimeScope(VideoExportScene& scene) : m_scene(scene) { m_scene.BeginAnimTime(); }
    ~AnimTimeScope() { m_scene.EndAnimTime(); }
    AnimTimeScope(const AnimTimeScope&) = delete;
    AnimTimeScope& operator=(const AnimTimeScope&) = delete;

private:
    VideoExportScene& m_scene;
};

// Points into the locked block: valid only as long as the lock is held and the bitmap not freed.
struct DibView {
    BITMAPINFOHEADER* header = nullptr;
    uint8_t* bits = nullptr;
    size_t stride = 0;
};

// The header and pixel rows of a locked packed bitmap, checked against the block's size.
bool ViewDib(const fw::GlobalLockScope& lock, HDIB dib, DibView& view)
{
    const size_t size = fw::GlobalSize(dib);
    if (!lock.get() || size < sizeof(BITMAPINFOHEADER)) return false;
    auto* header = static_cast<BITMAPINFOHEADER*>(lock.get());
    if (header->biSize < sizeof(BITMAPINFOHEADER) || header->biWidth <= 0 || header->biHeight == 0) return false;
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 * 4 = 32
    // bytes.
    const size_t stride = (size_t(header->biWidth) * header->biBitCount + 31) / 32 * 4;
    const size_t offset = header->biSize + size_t(GetColorsInPalette(header)) * sizeof(RGBQUAD);
    // A negative height marks a bitmap stored top row first. It is widened before the sign
    // changes, as the smallest 32-bit number has no positive counterpart.
    const size_t rows = size_t(header->biHeight < 0 ? -int64_t(header->biHeight) : header->biHeight);
    // The offset is compared first; otherwise size - offset could wrap round to a huge number and
    // let the block pass.
    if (offset > size || stride * rows > size - offset) return false;
    view.header = header;
    view.bits = lock.bytes() + offset;
    view.stride = stride;
    return true;
}

bool IsCopiedFormat(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 ||
           format == D3DFMT_X1R5G5B5;
}

void ShowWriteError()
{
    g_VideoFileName.clear();
    fw::ShowMessage(LoadAppString(kStrWriteFailed), fw::MB_OK | fw::MB_ICONINFORMATION, L"WriteAVI Error");
}

std::wstring FormatTime(const wchar_t* format, double value)
{
    wchar_t text[64];
    std::swprintf(text, 64, format, value);
    return text;
}

} // namespace

VideoFrameRenderer::VideoFrameRenderer(VideoExportScene& scene, int32_t width, int32_t height, D3DFORMAT colour,
                                       D3DFORMAT depth)
    : m_Scene(scene), m_nWidth(width), m_nHeight(height)
{
    // A device that refuses a surface throws; what was made so far goes again.
    try {
        m_hDIB = CreateEmptyDIB_RGB(unsigned(width), unsigned(height));
        const COpenGLOptions& options = scene.GetOptions();
        m_pCamera = new dx::Camera();
        m_pCamera->SetFixedYaw(true, D3DXVECTOR3(0, 0, 1));
        m_pCamera->SetPolygonMode(options.m_bWireFrame ? 2 : 3);
        m_pCamera->SetShadingMode(options.m_bGouraud ? 2 : 1);
        if (dx::SceneManager* manager = scene.GetSceneManager()) {
            manager->GetRootNode()->AttachObject(m_pCamera.get());
            m_bCameraAttached = true;
        }
        m_pViewport = new dx::Viewport(m_pCamera.get());
        m_pViewport->m_nBackground = 0xFFFFFF;
        m_pViewport->m_bShowOverlays = scene.IsStatusTextShown();
        m_pRenderBuffer = std::make_unique<dx::RenderBuffer>(width, height, colour, depth, 0);
        m_pRenderBuffer->SetMultisample(scene.GetMultisampleType(), scene.GetMultisampleQuality());
        m_pRenderBuffer->AddViewport(m_pViewport);
        if (dx::RenderTargetListener* listener = scene.GetRenderTargetListener())
            m_pRenderBuffer->AddListener(listener);
        m_pPixelBuffer = new dx::PixelBuffer2D(width, height, m_pRenderBuffer->GetColorFormat(), 0, D3DPOOL_SYSTEMMEM);
    } catch (...) {
        // No destructor runs for an object whose constructor threw, so the viewport and the
        // camera's place in the scene would be left behind.
        Release();
        throw;
    }
}

VideoFrameRenderer::~VideoFrameRenderer()
{
    Release();
}

// Runs from the destructor and for a half-built object, where the later steps never happened. The
// viewport leaves the render buffer before it is deleted, and the camera is let go last because
// the viewport was made with it.
void VideoFrameRenderer::Release()
{
    if (m_pRenderBuffer) m_pRenderBuffer->RemoveViewport(m_pViewport);
    m_hDIB = fw::GlobalFree(m_hDIB);
    m_pPixelBuffer = nullptr;
    m_pRenderBuffer.reset();
    delete m_pViewport;
    m_pViewport = nullptr;
    if (m_bCameraAttached) {
        if (dx::SceneManager* manager = m_Scene.GetSceneManager())
            manager->GetRootNode()->DetachObject(m_pCamera.get());
        m_bCameraAttached = false;
    }
    m_pCamera = nullptr;
}

// Draws into the render buffer, copies that to system memory and from there into the bitmap; each
// step reads what the one before left.
void VideoFrameRenderer::RenderScene()
{
    m_pRenderBuffer->Update(true);
    m_pPixelBuffer->BlitFrom(m_pRenderBuffer->GetPixelBuffer(), 2);
    CopyToDIB();
}

// Takes the scene as it stands: unlike RenderFrame it sets no time and leaves the dimming option
// alone.
void VideoFrameRenderer::Capture()
{
    RenderScene();
}

// For a sequence t is a frame number and nothing is drawn; otherwise it is a time, set before the
// scene is rendered.
void VideoFrameRenderer::RenderFrame(double t, const FrameSequence* sequence)
{
    DrawAnimDimOff dimOff(m_Scene.GetOptions());
    if (sequence) {
        ReadSequenceFrame(t, *sequence);
        return;
    }
    m_Scene.SetAnimTime(t);
    RenderScene();
}

void VideoFrameRenderer::ReadSequenceFrame(double t, const FrameSequence& sequence)
{
    const std::optional<std::wstring> formatted = FormatFrameName(CheckedFramePattern(sequence.m_strPattern), int(t));
    if (!formatted) return;
    std::wstring name = *formatted;
    HDIB picture = nullptr;
    if (FileExists(sequence.m_strFolder + name)) {
        picture = ReadFramePicture(sequence.m_strFolder + name, name, sequence.m_fGamma, true);
    } else if (name.size() >= 3) {
        // Some cameras name their frames with "T0" after the third character.
        name.insert(3, L"T0");
        // ABC0012.JPG is thus looked for as ABCT00012.JPG, and read without white balance.
        if (FileExists(sequence.m_strFolder + name))
            picture = ReadFramePicture(sequence.m_strFolder + name, name, sequence.m_fGamma, false);
    }
    // Without a picture the frame stays as it was: the previous one is written again.
    if (!picture) return;
    // The old frame goes only once a new one is read. The new one may have another size and depth,
    // and a handle taken from an earlier GetDIB is no longer good.
    fw::GlobalFree(m_hDIB);
    m_hDIB = picture;
}

void VideoFrameRenderer::CopyToDIB()
{
    if (!m_pPixelBuffer || !m_pPixelBuffer->GetSurface()) return;
    const D3DFORMAT format = m_pPixelBuffer->GetFormat();
    if (!IsCopiedFormat(format)) return;
    // A picture of a sequence may have left another size: the frame gets its own again.
    if (GetDIBWidth(m_hDIB) != m_nWidth || GetDIBHeight(m_hDIB) != m_nHeight || GetDIBBitPerPixel(m_hDIB) != 24) {
        // Made before the old one is freed: if this fails, m_hDIB still holds its bitmap.
        if (HDIB fresh = CreateEmptyDIB_RGB(unsigned(m_nWidth), unsigned(m_nHeight))) {
            fw::GlobalFree(m_hDIB);
            m_hDIB = fresh;
        } else {
            return;
        }
    }
    fw::GlobalLockScope dibLock(m_hDIB);
    DibView dib;
    if (!ViewDib(dibLock, m_hDIB, dib)) return;
    const std::unique_ptr<dx::SurfaceLock> lock = m_pPixelBuffer->Lock(D3DLOCK_READONLY);
    CopyRowsToDIB(static_cast<const uint8_t*>(lock->GetBits()), size_t(lock->GetPitch()), format, m_nWidth, m_nHeight,
                  dib.bits);
}

// Writes 24-bit rows, blue first, each padded to 4 bytes; dib must have room for height of them.
// Returns false, with nothing written, for a format other than the four known.
bool CopyRowsToDIB(const uint8_t* source, size_t pitch, D3DFORMAT format, int32_t width, int32_t height, uint8_t* dib)
{
    if (!IsCopiedFormat(format)) return false;
    const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
    for (int32_t i = 0; i < height; ++i) {
        // The bitmap stores its bottom row first, so the rows are taken from the source in
        // reverse: with height 4, i = 0 reads row 3.
        const uint8_t* in = source + size_t(height - 1 - i) * pitch;
        uint8_t* out = dib + size_t(i) * stride;
        for (int32_t x = 0; x < width; ++x, out += 3) {
            if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
                out[0] = in[4 * x];
                out[1] = in[4 * x + 1];
                out[2] = in[4 * x + 2];
                continue;
            }
            // The 16-bit colours are moved to the top of their byte and the bits below stay 0:
            // white in D3DFMT_R5G6B5, 0xFFFF, becomes 248, 252, 248.
            const unsigned v = unsigned(in[2 * x]) | unsigned(in[2 * x + 1]) << 8;
            out[0] = uint8_t((v & 0x1F) << 3);
            if (format == D3DFMT_X1R5G5B5) {
                out[1] = uint8_t((v >> 2) & 0xF8);
                out[2] = uint8_t((v >> 7) & 0xF8);
            } else {
                out[1] = uint8_t((v >> 3) & 0xFC);
                out[2] = uint8_t((v >> 8) & 0xF8);
            }
        }
    }
    return true;
}

// Puts the counter before the extension: run.jpg with 3 gives "run 0003.jpg". A dot in a folder
// name is no extension, so /a.b/run becomes "/a.b/run 0003".
std::wstring VideoFrameFileName(const std::wstring& baseName, int counter)
{
    const size_t slash = baseName.find_last_of(L'/');
    const size_t nameAt = slash == std::wstring::npos ? 0 : slash + 1;
    size_t dot = baseName.find_last_of(L'.');
    if (dot == std::wstring::npos || dot < nameAt) dot = baseName.size();
    wchar_t number[16];
    std::swprintf(number, 16, L" %04d", counter);
    return baseName.substr(0, dot) + number + baseName.substr(dot);
}

void WriteVideoFrameFile(const std::wstring& baseName, HDIB dib, int counter)
{
    SaveDIBToFileEx(VideoFrameFileName(baseName, counter), dib, 0, false);
}

// Handler 0 or DIB keeps the defaults of VideoWriterChoice; any other compressor is written as
// Motion JPEG, with the quality divided by 100 and capped at 100: 7500 gives 75.
VideoWriterChoice WriterChoiceFor(const VideoCompressOptions& options)
{
    VideoWriterChoice choice;
    const uint32_t handler = options.fccHandler;
    if (handler == 0 || handler == KZVLib::CAviFile::MakeFourCC('D', 'I', 'B', ' ')) return choice;
    choice.codec = KZVLib::CAviFile::MakeFourCC('M', 'J', 'P', 'G');
    choice.quality = int(std::min<uint32_t>(options.dwQuality / 100, 100));
    return choice;
}

// Opening adds the avs type, saving adds picture types unless only AVI is wanted. The replacements
// look for exact pieces of the filter text; where these are missing, the types stay as they were.
std::wstring AnimationFileFilter(const std::wstring& filter, bool save, bool aviOnly)
{
    std::wstring out = filter;
    if (save && !aviOnly) {
        ReplaceAll(out, L"(*.avi, *.mpg)", L"(*.avi, *.mpg, *.jpg, *.png, *.tif, *.bmp, *.gif)");
        ReplaceAll(out, L"|*.avi;*.mpg|", L"|*.avi;*.mpg;*.jpg;*.png;*.tif;*.bmp;*.gif|");
    } else if (!save) {
        ReplaceAll(out, L", *.mpg", L", *.mpg, *.avs");
        ReplaceAll(out, L";*.mpg", L";*.mpg;*.avs");
    }
    // The list is to end with two bars: one ending in a single bar gets the second here.
    if (out.size() > 2 && out.compare(out.size() - 2, 2, L"||") != 0) out += L'|';
    return out;
}

// Writes the frame at t0, then one for each dt up to t1, until the abort flag is set or an AVI
// frame cannot be written. The extension of fileName decides between AVI and single pictures; a
// sequence replaces t0 and t1 by its frame numbers.
void WriteVideo(VideoExportScene& scene, VideoExportProgress* dialog, const std::wstring& fileName, int fps, int width,
                int height, double t0, double t1, int n, const FrameSequence* sequence, bool closeWhenDone)
{
    fw::ScopedWaitCursor wait;
    if (width == 0 || height == 0 || fps <= 0) return;
    const size_t slash = fileName.find_last_of(L'/');
    const size_t nameAt = slash == std::wstring::npos ? 0 : slash + 1;
    const size_t dot = fileName.find_last_of(L'.');
    const std::wstring extension = dot != std::wstring::npos && dot >= nameAt ? Upper(fileName.substr(dot)) : L"";
    // ".mpg" has no writer of its own: it is written as AVI.
    const bool aviMode = extension == L".AVI" || extension == L".MPG";
    // Rounded down to multiples of 4, so 1023 becomes 1020, and a size below 4 becomes 0 and is
    // refused.
    width -= width % 4;
    height -= height % 4;
    if (width <= 0 || height <= 0) return;
    auto status = [dialog](const std::wstring& text) {
        if (dialog) dialog->SetStatusText(text);
    };
    const bool preview = dialog && dialog->IsPreviewOn();

    status(LoadAppString(kStrPreparing));
    g_bVideoAbort = 0;
    bool failed = false;
    VideoFrameRenderer renderer(scene, width, height, scene.GetDisplayFormat(), scene.GetDepthStencilFormat());
    {
        AnimTimeScope animTime(scene);
        if (sequence) {
            t0 = sequence->m_nFirstFrame;
            t1 = sequence->m_nLastFrame;
        }
        FitWVTToRect(g_FilmRect, width, height, g_FilmWVT);
        renderer.RenderFrame(t0, sequence);
        int counter = 0;
        if (!aviMode) WriteVideoFrameFile(fileName, renderer.GetDIB(), counter++);
        status(LoadAppString(kStrFirstFrame));

        std::unique_ptr<KZVLib::CAviFile> avi;
        auto writeFrame = [&]() {
            // Locks the bitmap anew for each frame and takes the size from its header, as a
            // sequence picture can replace the bitmap by one of another size.
            fw::GlobalLockScope lock(renderer.GetDIB());
            DibView dib;
            if (!ViewDib(lock, renderer.GetDIB(), dib) ||
                avi->AppendNewFrame(dib.header->biWidth, dib.header->biHeight, dib.bits, dib.header->biBitCount) !=
                    KZVLib::CAviFile::S_OK)
                failed = true;
        };
        if (aviMode) {
            const VideoWriterChoice choice = WriterChoiceFor(g_VideoCompressOptions);
            avi = std::make_unique<KZVLib::CAviFile>(fileName, choice.codec, uint32_t(fps));
            avi->SetStreamRate(1000, uint32_t(fps) * 1000);
            avi->SetJpegQuality(choice.quality);
            status(LoadAppString(kStrCompressing));
            writeFrame();
        }

        double dt = 1.0 / fps;
        // n puts that many extra steps between two frames: 25 fps with n = 3 gives 0.04 / 4 = 0.01
        // s, which plays four times slower in the AVI.
        if (n != 0) dt /= n + 1;
        if (sequence) dt = 1;
        status(LoadAppString(kStrWriting));
        status(fileName);

        for (double t = t0 + dt; !failed && t <= t1 && !g_bVideoAbort;) {
            FitWVTToRect(g_FilmRect, width, height, g_FilmWVT);
            renderer.RenderFrame(t, sequence);
            if (!aviMode) WriteVideoFrameFile(fileName, renderer.GetDIB(), counter++);
            // No division by 0: inside the loop t0 < t <= t1 holds.
            if (dialog) dialog->SetProgress(int((t - t0) / (t1 - t0) * 100));
            t += dt;
            if (sequence) {
                wchar_t text[32];
                std::swprintf(text, 32, L"frame %d    ", int(t));
                status(text);
            } else {
                status(FormatTime(L"t = %.3f s", t));
            }
            if (preview) dialog->ShowPreview(renderer.GetDIB());
            if (aviMode) writeFrame();
            // Lets the windows handle their events between frames, so that an abort can take
            // effect at the next test.
            fw::DispatchEvent();
        }
        // Reached after an abort or a failed write too, and before the error message is shown.
        if (avi) avi->Close();
    }
    if (failed) ShowWriteError();
    if (!g_bVideoAbort && closeWhenDone && dialog) dialog->Close();
}

namespace {

constexpr uint32_t kFlagDataRate = 2, kFlagKeyFrames = 4, kFlagValid = 8;
constexpr uint32_t kDefaultHandler = 0x4356534D;
constexpr uint32_t kStrAnimationFilter = 1202;

// Two digits a byte: 0x0A, 0xFF give 0AFF.
std::wstring HexText(const std::vector<uint8_t>& bytes)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring text;
    for (const uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

} // namespace

// Reads the stored settings only if they are marked valid. Key frames and data rate count only
// with their flag set and are 0 otherwise, the value StoreCompressorChoice takes as off.
VideoCompressorChoice CompressorChoiceFromOptions(const VideoCompressOptions& options)
{
    VideoCompressorChoice choice;
    if (options.dwFlags & kFlagValid) {
        choice.fccType = options.fccType;
        choice.fccHandler = options.fccHandler;
        choice.quality = options.dwQuality;
        choice.state = options.params;
        choice.keyFrameEvery = options.dwFlags & kFlagKeyFrames ? options.dwKeyFrameEvery : 0;
        // From bytes to units of 1024: 300000 becomes 292 and would be stored back as 299008.
        choice.dataRate = options.dwFlags & kFlagDataRate ? options.dwBytesPerSecond / 1024 : 0;
    } else {
        choice.fccType = KZVLib::CAviFile::MakeFourCC('v', 'i', 'd', 'c');
        choice.fccHandler = kDefaultHandler;
        // The quality the chooser shows until one is chosen: the stored default.
        choice.quality = 10000;
    }
    return choice;
}

// Updates the options and writes them to the profile at once. It marks them valid, so the next
// CompressorChoiceFromOptions uses them.
void StoreCompressorChoice(const VideoCompressorChoice& choice, VideoCompressOptions& options)
{
    options.params = choice.state;
    options.dwKeyFrameEvery = choice.keyFrameEvery;
    options.fccType = choice.fccType;
    options.fccHandler = choice.fccHandler;
    options.dwQuality = choice.quality;
    options.dwBytesPerSecond = choice.dataRate * 1024;
    options.dwFlags = kFlagValid | (choice.keyFrameEvery ? kFlagKeyFrames : 0) | (choice.dataRate ? kFlagDataRate : 0);
    fw::Profile& profile = fw::AppProfile();
    const wchar_t* section = L"AVICOMPOPT";
    profile.WriteInt(section, L"FCCTYPE", int32_t(options.fccType));
    profile.WriteInt(section, L"DWFLAGS", int32_t(options.dwFlags));
    profile.WriteInt(section, L"FCCHANDLER", int32_t(options.fccHandler));
    profile.WriteInt(section, L"DWQUALITY", int32_t(options.dwQuality));
    profile.WriteInt(section, L"KEYFRAMES", int32_t(options.dwKeyFrameEvery));
    profile.WriteInt(section, L"BPS", int32_t(options.dwBytesPerSecond));
    profile.WriteInt(section, L"DWFLAGS", int32_t(options.dwFlags));
    profile.WriteString(section, L"PARAMS", HexText(options.params));
    profile.WriteString(section, L"FORMAT", HexText(options.format));
}

// Cancelling leaves name as it was and returns false.
bool SelectAnimationFile(std::wstring& name, bool save, void* parent, bool aviOnly)
{
    FileDialogSetup setup;
    setup.open = !save;
    setup.filters = SplitFileFilter(AnimationFileFilter(LoadAppString(kStrAnimationFilter), save, aviOnly));
    setup.defaultExtension = L"avi";
    setup.fileName = name;
    setup.flags = 0x800006;
    std::wstring chosen;
    if (!ShowFileDialog(parent, setup, chosen)) return false;
    name = chosen;
    const CProgramSettings* settings = GetProgramSettings();
    if (settings && settings->m_bAutoUpdateAnimPath) {
        // The folder is stored with its closing slash; a name without one stores an empty path.
        const size_t slash = chosen.find_last_of(L'/');
        fw::AppProfile().WriteString(L"DIRECTORIES", L"ANIMPATH",
                                     slash == std::wstring::npos ? std::wstring() : chosen.substr(0, slash + 1));
    }
    return true;
}
