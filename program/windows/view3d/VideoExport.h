#pragma once
// The video export of the 3D view: the scene rendered off screen frame after
// frame for successive times (or a numbered sequence of existing pictures
// read in its place) and written into an AVI file or as numbered pictures.
// The loop needs no window: the 3D window and the export dialog are reached
// through the two small interfaces below.
#include "platform/d3d/D3D9.h"
#include "platform/util/RefBase.h"
#include "program/scene/RenderTarget.h"
#include "program/windows/view3d/FramePattern.h"
#include "rastex/Dib.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class COpenGLOptions;
struct VideoCompressOptions;
namespace dx {
class Camera;
class PixelBuffer2D;
class RenderBuffer;
class SceneManager;
class Viewport;
} // namespace dx

// Set by the export dialog's Cancel (or the automation's abort); the loop
// ends after the frame it is writing.
extern int g_bVideoAbort;

// A numbered sequence of frame pictures made into a video. The export reads
// the frames, the folder, the pattern and the gamma.
struct FrameSequence {
    std::wstring m_strComment1, m_strComment2;
    int32_t m_nFirstFrame = 0, m_nLastFrame = 0;
    int32_t m_nFrameRate = 0; // [1/s] of the camera
    std::wstring m_strFolder; // ends with a separator
    std::wstring m_strPattern = L"F%05d.bay";
    int32_t m_nCommentPos = 0;
    float m_fGamma = 1.0f;
    double m_dValue = 0;
};

// The 3D window as the export sees it: its scene and how it draws it.
class VideoExportScene {
public:
    virtual dx::SceneManager* GetSceneManager() = 0;
    // Prepares every frame of a target as the window prepares its own.
    virtual dx::RenderTargetListener* GetRenderTargetListener() = 0;
    virtual COpenGLOptions& GetOptions() = 0;
    // The status text is shown, so the frames show the overlays.
    virtual bool IsStatusTextShown() const = 0;
    virtual void SetAnimTime(double t) = 0;
    // The fixed-time drawing for the length of an export.
    virtual void BeginAnimTime() = 0;
    virtual void EndAnimTime() = 0;
    // The colour format of the adapter's display mode, the window's depth
    // and stencil format and multisampling.
    virtual D3DFORMAT GetDisplayFormat() const = 0;
    virtual D3DFORMAT GetDepthStencilFormat() const = 0;
    virtual D3DMULTISAMPLE_TYPE GetMultisampleType() const = 0;
    virtual DWORD GetMultisampleQuality() const = 0;

protected:
    ~VideoExportScene() = default;
};

// The export dialog as the loop drives it.
class VideoExportProgress {
public:
    virtual void SetStatusText(const std::wstring& text) = 0; // the status line
    virtual void SetProgress(int percent) = 0;                // the bar, 0..100
    virtual bool IsPreviewOn() = 0;                           // the preview box is checked
    virtual void ShowPreview(HDIB frame) = 0;                 // into the preview control
    virtual void Close() = 0;                                 // as its Cancel button would

protected:
    ~VideoExportProgress() = default;
};

// The scene rendered off screen at one size, and the last frame as a packed
// 24-bit bitmap. Lives for one export or one print.
class VideoFrameRenderer {
public:
    VideoFrameRenderer(VideoExportScene& scene, int32_t width, int32_t height, D3DFORMAT colour, D3DFORMAT depth);
    ~VideoFrameRenderer();
    VideoFrameRenderer(const VideoFrameRenderer&) = delete;
    VideoFrameRenderer& operator=(const VideoFrameRenderer&) = delete;

    // The scene as the window shows it now, into the frame picture.
    void Capture();
    // The scene at time t, or with a sequence the picture of frame int(t).
    void RenderFrame(double t, const FrameSequence* sequence);
    void CopyToDIB();

    HDIB GetDIB() const { return m_hDIB; }
    int32_t GetWidth() const { return m_nWidth; }
    int32_t GetHeight() const { return m_nHeight; }
    dx::Camera* GetCamera() const { return m_pCamera.get(); }
    dx::Viewport* GetViewport() const { return m_pViewport; }

private:
    void RenderScene();
    // Destroys in the order the parts depend on each other; each part may be missing.
    void Release();
    void ReadSequenceFrame(double t, const FrameSequence& sequence);

    VideoExportScene& m_Scene;
    int32_t m_nWidth, m_nHeight;
    HDIB m_hDIB = nullptr;
    util::ref_ptr<dx::Camera> m_pCamera;
    bool m_bCameraAttached = false;
    dx::Viewport* m_pViewport = nullptr; // owned by the render buffer
    std::unique_ptr<dx::RenderBuffer> m_pRenderBuffer;
    util::ref_ptr<dx::PixelBuffer2D> m_pPixelBuffer; // in system memory
};

// The rows of a locked surface of the format (A8R8G8B8, X8R8G8B8, R5G6B5,
// X1R5G5B5) into 24-bit rows from the bottom, blue, green, red, each padded
// to 4 bytes; false, writing nothing, for any other format.
bool CopyRowsToDIB(const uint8_t* source, size_t pitch, D3DFORMAT format, int32_t width, int32_t height, uint8_t* dib);

// Writes the picture as "<folder><name> <counter, 4 digits><extension>".
void WriteVideoFrameFile(const std::wstring& baseName, HDIB dib, int counter);
// The frame file's name WriteVideoFrameFile writes.
std::wstring VideoFrameFileName(const std::wstring& baseName, int counter);

// The export from t0 to t1 [s] at fps, slow-motion index n (ratio n + 1),
// or of the sequence's frames; AVI for ".avi" and ".mpg", numbered pictures
// otherwise. dialog may be null (automation, tests); with closeWhenDone the
// dialog closes unless the export was aborted.
void WriteVideo(VideoExportScene& scene, VideoExportProgress* dialog, const std::wstring& fileName, int fps, int width,
                int height, double t0, double t1, int n, const FrameSequence* sequence, bool closeWhenDone);

// What the writer makes of the chosen compression: MJPEG (with its quality
// 0..100) or uncompressed frames. A handler the writer lacks writes MJPEG at
// quality / 100.
struct VideoWriterChoice {
    uint32_t codec = 0; // the writer's code: 'MJPG' or 0
    int quality = 100;
};
VideoWriterChoice WriterChoiceFor(const VideoCompressOptions& options);

// The compressor chooser's values (what the system's chooser record holds):
// preset from the options, and stored back into them and the profile.
struct VideoCompressorChoice {
    uint32_t fccType = 0;
    uint32_t fccHandler = 0;
    uint32_t quality = 0;       // 0..10000
    uint32_t keyFrameEvery = 0; // 0: not given
    uint32_t dataRate = 0;      // [KiB/s], 0: not given
    std::vector<uint8_t> state;
};
// The chooser's preset: the options' values when they are valid (flag 8),
// else type "vidc" and the default handler.
VideoCompressorChoice CompressorChoiceFromOptions(const VideoCompressOptions& options);
// The choice into the options (flags 4, 2 and 8 as given) and the profile
// section AVICOMPOPT.
void StoreCompressorChoice(const VideoCompressorChoice& choice, VideoCompressOptions& options);

// The animation file dialog: name is the initial name and takes the choice;
// false when cancelled, which changes nothing.
bool SelectAnimationFile(std::wstring& name, bool save, void* parent, bool aviOnly);

// The animation file dialog's filter: text 1202 widened for the save dialog
// by the picture formats, for the open dialog by ".avs".
std::wstring AnimationFileFilter(const std::wstring& filter, bool save, bool aviOnly);
