/*
 * Plays a video file in a frame window of its own. PlayVideoFile closes the former player, has
 * Open decode the first picture as proof that the file is a video, and starts the timer. Each tick
 * reads the next frame, converts it to a bitmap and asks the canvas to repaint; the slider seeks
 * through the same path. The running timer is the play state, and m_nFrame must follow the read
 * position of m_video, because the time shown is computed from it.
 */
#include "program/windows/view3d/ui/VideoPlayerWnd.h"

#include "platform/fw/CodePage.h"
#include "platform/ui/Notify.h"
#include "program/core/ProgramState.h"

#include <opencv2/imgproc.hpp>

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

CVideoPlayerWnd* g_pVideoPlayerWnd = nullptr;

namespace {

// Takes both kinds of slash; a path without one is returned whole.
std::wstring FileNameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Only a regular file, read by FFmpeg: other back ends would take a name as
// a camera, an image sequence or a pipeline.
bool OpenVideo(const std::wstring& path, cv::VideoCapture& video, cv::Mat& first)
{
    std::error_code ec;
    const std::filesystem::path file(fw::ToUtf8(path));
    // The error code overload reports a missing or unreadable path as false instead of throwing.
    if (path.empty() || !std::filesystem::is_regular_file(file, ec)) return false;
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    if (ec) return false;
    try {
        if (!video.open(absolute.string(), cv::CAP_FFMPEG)) return false;
        // A file that opens but yields no picture is no video either.
        return video.read(first) && !first.empty();
    } catch (const cv::Exception&) {
        return false;
    }
}

} // namespace

CVideoPlayerWnd* CVideoPlayerWnd::Open(wxWindow* parent, const std::wstring& path)
{
    cv::VideoCapture video;
    cv::Mat first;
    if (!OpenVideo(path, video, first)) return nullptr;
    return new CVideoPlayerWnd(parent, path, std::move(video), std::move(first));
}

// The first picture is already read from the video, so m_nFrame starts at 0 and the next read
// delivers frame 1.
CVideoPlayerWnd::CVideoPlayerWnd(wxWindow* parent, const std::wstring& path, cv::VideoCapture&& video, cv::Mat&& first)
    : wxFrame(parent, wxID_ANY, FileNameOf(path), wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxMAXIMIZE_BOX | wxCLOSE_BOX |
                  (parent ? wxFRAME_FLOAT_ON_PARENT : 0)),
      m_strPath(path), m_video(std::move(video)), m_timer(this)
{
    const double fps = m_video.get(cv::CAP_PROP_FPS);
    // A rate of 0, NaN or 1000 and more is not believed; the default of 25 then stays, so later
    // divisions by m_dFps are sound.
    if (fps > 0 && fps < 1000) m_dFps = fps;
    const double frames = m_video.get(cv::CAP_PROP_FRAME_COUNT);
    // A count the reader cannot tell may come as NaN or beyond any frame number.
    m_nFrames = frames >= 1 && frames < 1e9 ? int(frames) : 0;

    auto* panel = new wxPanel(this);
    m_canvas = new wxPanel(panel, wxID_ANY, wxDefaultPosition, wxSize(first.cols, first.rows));
    // wxAutoBufferedPaintDC requires this style on the window it paints.
    m_canvas->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_canvas->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaintPicture(); });
    m_canvas->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        m_canvas->Refresh(false);
        event.Skip();
    });
    m_play = new wxToggleButton(panel, ui::ToWindowId(IDC_PLAY), L"Play");
    // Asks the timer rather than the button, whose state the click has already flipped; Play and
    // Stop then set the button to match.
    m_play->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { IsPlaying() ? Stop() : Play(); });
    // A slider needs a maximum above its minimum, hence at least 1. With 250 frames it runs from 0
    // to 249; with an unknown count or a single frame it is disabled.
    m_position = new wxSlider(panel, ui::ToWindowId(IDC_POSITION), 0, 0, std::max(m_nFrames - 1, 1));
    m_position->Enable(m_nFrames > 1);
    m_position->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { Seek(m_position->GetValue()); });
    m_status = new wxStaticText(panel, ui::ToWindowId(IDC_STATUS), L"");

    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    bar->Add(m_play, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    bar->Add(m_position, 1, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_canvas, 1, wxEXPAND);
    sizer->Add(bar, 0, wxEXPAND);
    sizer->Add(m_status, 0, wxEXPAND | wxALL, 2);
    panel->SetSizer(sizer);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(panel, 1, wxEXPAND);
    SetSizerAndFit(outer);

    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { NextFrame(); });
    // Destroy deletes the window later, so the timer and the global pointer are dealt with first
    // and nobody reaches a dying player.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        Stop();
        if (g_pVideoPlayerWnd == this) g_pVideoPlayerWnd = nullptr;
        Destroy();
    });
    ShowFrame(first);
    UpdateStatus();
}

CVideoPlayerWnd::~CVideoPlayerWnd()
{
    // Covers a window deleted without a close event, as when its parent is destroyed.
    m_timer.Stop();
    if (g_pVideoPlayerWnd == this) g_pVideoPlayerWnd = nullptr;
}

void CVideoPlayerWnd::Play()
{
    // At the end a new start plays from the first frame.
    if (m_nFrames > 0 && m_nFrame >= m_nFrames - 1) Seek(0);
    // The timer repeats at whole milliseconds: 25 frames a second give 40, and 29.97 give 33.
    m_timer.Start(std::max(1, int(std::lround(1000.0 / m_dFps))));
    m_play->SetValue(true);
    UpdateStatus();
}

void CVideoPlayerWnd::Stop()
{
    m_timer.Stop();
    if (m_play) m_play->SetValue(false);
    if (m_status) UpdateStatus();
}

void CVideoPlayerWnd::NextFrame()
{
    cv::Mat frame;
    bool read = false;
    try {
        read = m_video.read(frame) && !frame.empty();
    } catch (const cv::Exception&) {}
    // The end of the file, or a damaged rest of it: the last picture stays.
    if (!read) {
        Stop();
        return;
    }
    ++m_nFrame;
    ShowFrame(frame);
    UpdateStatus();
}

// Positions and then reads, which leaves the video just behind the shown frame, so playing goes on
// with frame + 1. If the read fails, the old picture and m_nFrame stay.
void CVideoPlayerWnd::Seek(int frame)
{
    cv::Mat picture;
    try {
        m_video.set(cv::CAP_PROP_POS_FRAMES, frame);
        if (!m_video.read(picture) || picture.empty()) return;
    } catch (const cv::Exception&) {
        return;
    }
    m_nFrame = frame;
    ShowFrame(picture);
    UpdateStatus();
}

// wxImage wants packed RGB bytes while OpenCV delivers gray, BGR or BGRA. The rows are copied one
// by one because those of a cv::Mat may have gaps between them.
void CVideoPlayerWnd::ShowFrame(const cv::Mat& frame)
{
    cv::Mat rgb;
    if (frame.channels() == 1)
        cv::cvtColor(frame, rgb, cv::COLOR_GRAY2RGB);
    else if (frame.channels() == 4)
        cv::cvtColor(frame, rgb, cv::COLOR_BGRA2RGB);
    else
        cv::cvtColor(frame, rgb, cv::COLOR_BGR2RGB);
    wxImage image(rgb.cols, rgb.rows, false);
    for (int y = 0; y < rgb.rows; ++y)
        std::copy_n(rgb.ptr<unsigned char>(y), size_t(rgb.cols) * 3, image.GetData() + size_t(y) * rgb.cols * 3);
    m_picture = std::make_unique<wxBitmap>(image);
    m_canvas->Refresh(false);
}

void CVideoPlayerWnd::OnPaintPicture()
{
    wxAutoBufferedPaintDC dc(m_canvas);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    if (!m_picture || !m_picture->IsOk()) return;
    // The picture fills the window, its shape kept.
    const wxSize area = m_canvas->GetClientSize();
    // The smaller ratio wins, so the whole picture fits. 1920x1080 in an area of 960x700 gives s =
    // 0.5, a size of 960x540 and a top margin of 80; DrawBitmap gets 160, as its coordinates are
    // scaled too.
    const double s = std::min(double(area.x) / m_picture->GetWidth(), double(area.y) / m_picture->GetHeight());
    // An area without width or height gives 0, by which the offsets below would be divided.
    if (!(s > 0)) return;
    const int w = int(m_picture->GetWidth() * s), h = int(m_picture->GetHeight() * s);
    dc.SetUserScale(s, s);
    dc.DrawBitmap(*m_picture, int(((area.x - w) / 2) / s), int(((area.y - h) / 2) / s));
}

std::wstring CVideoPlayerWnd::StatusText() const
{
    wchar_t position[64];
    std::swprintf(position, 64, L"%.2f s", m_nFrame / m_dFps);
    return FileNameOf(m_strPath) + L"   " + position + L"   " + (IsPlaying() ? L"Playing" : L"Stopped");
}

void CVideoPlayerWnd::UpdateStatus()
{
    // The count may be lower than the frames really read, so the position is held to the slider's
    // end. Setting it here raises no slider event and so causes no seek.
    if (m_position && m_nFrames > 1) m_position->SetValue(std::min(m_nFrame, m_nFrames - 1));
    if (m_status) m_status->SetLabel(StatusText());
}

void CloseVideoPlayer()
{
    // The global is cleared before the window is told to close, so it is already null while the
    // close handler runs.
    if (CVideoPlayerWnd* player = std::exchange(g_pVideoPlayerWnd, nullptr)) player->Close(true);
}

void PlayVideoFile(const std::wstring& path)
{
    CloseVideoPlayer();
    auto* parent = static_cast<wxWindow*>(g_hwndView);
    g_pVideoPlayerWnd = CVideoPlayerWnd::Open(parent, path);
    if (!g_pVideoPlayerWnd) return;
    g_pVideoPlayerWnd->Show();
    g_pVideoPlayerWnd->Play();
}
