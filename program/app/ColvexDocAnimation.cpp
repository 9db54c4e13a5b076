#include "program/app/ColvexDoc.h"

#include "kzvlib/AviFile.h"
#include "platform/fw/CodePage.h"
#include "platform/gdi/MemDC.h"
#include "program/core/AutomationLinks.h"
#include "program/model/vehicle/UserDynamics.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

namespace {

// The recording of the plan view; null while none is open.
std::unique_ptr<KZVLib::CAviFile> g_pAviFile;

// Width of the reduced copy of a video frame [pixels].
constexpr int kVideoFrameCopyWidth = 300;

bool Refuse(std::string* error, const std::string& why)
{
    if (error) *error = why;
    return false;
}

// The picture area-averaged to `width` pixels, its height in proportion, and
// written under `path` in the format its extension selects.
bool WriteReducedCopy(const cv::Mat& picture, int width, const std::string& path, std::string* error)
{
    if (width < 1) return Refuse(error, "the width of the copy must be at least 1");
    const int64_t source = std::max(picture.cols, 1);
    // A strip wider than high would round to no rows at all.
    const int64_t height = std::max<int64_t>(int64_t(width) * picture.rows / source, 1);
    if (height > 0x7FFF'FFFF) return Refuse(error, "the copy of " + path + " would be too high");
    try {
        cv::Mat small;
        cv::resize(picture, small, cv::Size(width, static_cast<int>(height)), 0, 0, cv::INTER_AREA);
        if (!cv::imwrite(path, small)) return Refuse(error, "cannot write " + path);
    } catch (const cv::Exception& e) {
        return Refuse(error, "cannot write " + path + ": " + e.what());
    } catch (const std::bad_alloc&) {
        return Refuse(error, "no memory for the copy " + path);
    }
    return true;
}

} // namespace

std::string CColvexDoc::ReducedCopyName(const std::string& path)
{
    const std::filesystem::path p(path);
    std::string name = p.stem().string() + "k" + p.extension().string();
    return (p.parent_path() / name).string();
}

bool CColvexDoc::Open2DAnimFile(const std::string& path, int16_t frameRate)
{
    Close2DAnimFile();
    // Below 1 the writer gets 0, which it refuses at the first frame, rather
    // than a rate its header would divide by.
    const uint32_t rate = frameRate < 1 ? 0u : static_cast<uint32_t>(frameRate);
    g_pAviFile =
        std::make_unique<KZVLib::CAviFile>(fw::FromUtf8(path), KZVLib::CAviFile::MakeFourCC('M', 'S', 'V', 'C'), rate);
    return true;
}

void CColvexDoc::Close2DAnimFile()
{
    if (!g_pAviFile) return;
    g_pAviFile->Close();
    g_pAviFile.reset();
}

bool CColvexDoc::Save2DAnimFrame(std::string* error)
{
    if (!g_pAviFile) return true;
    KZVLib::CAviFile& writer = *g_pAviFile;
    bool appended = true;
    Dde().DrawPlanViewFrame([&](Zeichna::CMemDC& frame) {
        // The user's library may draw over the scene before the frame is kept.
        g_DynLib.CallAnimFrame(&frame);
        const gdi::HDC device = frame.GetSafeHdc();
        appended = writer.AppendNewFrame(device ? device->GetCurrentBitmap() : nullptr) == KZVLib::CAviFile::S_OK;
    });
    if (!appended) return Refuse(error, fw::ToUtf8(writer.GetLastErrorMessage()));
    return true;
}

bool CColvexDoc::MakeSmallPict(const std::string& path, int16_t width, std::string* error)
{
    cv::Mat picture;
    try {
        picture = cv::imread(path, cv::IMREAD_COLOR);
    } catch (const cv::Exception&) {
        // A file OpenCV cannot decode counts as no picture.
        return true;
    }
    if (picture.empty()) return true;
    return WriteReducedCopy(picture, width, ReducedCopyName(path), error);
}

bool CColvexDoc::SaveVideoFrame(const std::string& videoPath, const std::string& imagePath, std::string* error)
{
    // Only a video file, read as one: other back ends take a name as a
    // camera, an image sequence or a pipeline, and FFmpeg takes "proto:"
    // names as network or other sources.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(videoPath, ec)) return true;
    const std::filesystem::path file = std::filesystem::absolute(videoPath, ec);
    if (ec) return true;
    cv::Mat frame;
    try {
        cv::VideoCapture video(file.string(), cv::CAP_FFMPEG);
        if (!video.isOpened()) return true;
        const double frames = video.get(cv::CAP_PROP_FRAME_COUNT);
        // A count the reader cannot tell may come as NaN or beyond any frame number.
        const double middle = frames > 0 && frames < 1e15 ? std::floor(frames / 2) : 0.0;
        video.set(cv::CAP_PROP_POS_FRAMES, middle);
        if (!video.read(frame) || frame.empty()) return true;
    } catch (const cv::Exception&) {
        return true;
    }
    try {
        if (!cv::imwrite(imagePath, frame)) return Refuse(error, "cannot write " + imagePath);
    } catch (const cv::Exception& e) {
        return Refuse(error, "cannot write " + imagePath + ": " + e.what());
    }
    return WriteReducedCopy(frame, kVideoFrameCopyWidth, ReducedCopyName(imagePath), error);
}
