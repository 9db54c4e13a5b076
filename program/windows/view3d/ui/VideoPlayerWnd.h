#pragma once
// The player of finished videos: a small window below the main view showing
// the file's name, the position and the mode, its frames decoded by OpenCV.
// There is at most one; opening a file closes the one before.
#include <opencv2/core/mat.hpp>
#include <opencv2/videoio.hpp>

#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>
#include <string>

class wxPanel;
class wxSlider;
class wxStaticText;
class wxToggleButton;

class CVideoPlayerWnd : public wxFrame {
public:
    enum : int { IDC_PLAY = 1001, IDC_POSITION = 1002, IDC_STATUS = 1003 };

    // Null, with no window made, when the file cannot be decoded.
    static CVideoPlayerWnd* Open(wxWindow* parent, const std::wstring& path);
    ~CVideoPlayerWnd() override;

    void Play();
    void Stop();
    bool IsPlaying() const { return m_timer.IsRunning(); }
    int GetFrameIndex() const { return m_nFrame; }
    int GetFrameCount() const { return m_nFrames; }
    const std::wstring& GetPath() const { return m_strPath; }
    // "name   position   mode" as the status line shows it.
    std::wstring StatusText() const;

private:
    CVideoPlayerWnd(wxWindow* parent, const std::wstring& path, cv::VideoCapture&& video, cv::Mat&& first);
    void ShowFrame(const cv::Mat& frame);
    void NextFrame();
    void Seek(int frame);
    void UpdateStatus();
    void OnPaintPicture();

    std::wstring m_strPath;
    cv::VideoCapture m_video;
    wxTimer m_timer;
    double m_dFps = 25;
    int m_nFrame = 0;  // the frame shown, counted from 0
    int m_nFrames = 0; // 0 when the file does not tell
    std::unique_ptr<wxBitmap> m_picture;
    wxPanel* m_canvas = nullptr;
    wxToggleButton* m_play = nullptr;
    wxSlider* m_position = nullptr;
    wxStaticText* m_status = nullptr;
};

// The open player; null when there is none.
extern CVideoPlayerWnd* g_pVideoPlayerWnd;

// Closes the open player, then opens one on the file as a child of the main
// view's window. A file that cannot be played leaves no player and nothing
// is reported. The path is used as it is.
void PlayVideoFile(const std::wstring& path);
// Closes the open player, if any.
void CloseVideoPlayer();
