#pragma once
// The plan view's videos: the simulation played from the first stored time
// to the last, with the values and diagram windows laid over it, and a
// cross-fade between the first two pictures. Frames go into an AVI file at
// 25 per second. The file chooser, the compressor choice, the progress
// window, the overlays and the player belong to the windows, which install
// them; tests script them.
#include "program/windows/planview/ViewCommands.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CColvexView;
class CDC;

// The progress window of an export, closed when its object goes.
class VideoProgress {
public:
    virtual ~VideoProgress() = default;
    virtual void SetPos(int32_t position) = 0; // 0..100
    // The user pressed its Cancel.
    virtual bool Cancelled() { return false; }
};

struct VideoExportHooks {
    // The file to write, the default name preset; false when cancelled.
    // Without one no video is made.
    std::function<bool(std::wstring& path)> selectFile;
    // Lets the user choose the compressor (VideoCompressor()); a cancelled
    // choice keeps the one chosen last.
    std::function<void()> chooseCompressor;
    // The progress window with a title and a text string; minimised when the
    // values window shows, so as not to cover it.
    std::function<std::unique_ptr<VideoProgress>(uint32_t title, uint32_t text, bool minimised)> progress;
    // Esc or a mouse button since the last call; without one the program's
    // own check.
    std::function<bool()> userAbort;
    // Draws the visible values and diagram windows at time t into the frame,
    // each at its place over the view's client area.
    std::function<void(CDC& frame, double t)> drawOverlays;
    // Plays the finished file.
    std::function<void(const std::wstring& path)> play;
    // Waits before the first frame, so that the chooser's windows are gone [ms].
    std::function<void(uint32_t ms)> wait;
};

VideoExportHooks& TheVideoExportHooks();

// The compressor (a four-character code) chosen last; the writer's default at first.
uint32_t& VideoCompressor();

// The times of the animation's frames: t0 stepped by 1 / rate, summed, while
// not above t1. Empty when t1 is below t0.
std::vector<double> AnimationFrameTimes(double t0, double t1, uint32_t rate);
// The frame sizes of a view's client: whole multiples of 4 for the
// animation, even numbers for the cross-fade.
void AnimationFrameSize(int32_t& cx, int32_t& cy);
void CrossFadeFrameSize(int32_t& cx, int32_t& cy);
// The cross-fade's transparencies of the second picture, frame by frame:
// i / 50 for i = 0 to 50, then for i = 50 down to 1 (101 frames).
std::vector<double> CrossFadeTransparencies();

// The exports; the number of frames written, -1 when none was started.
int32_t ExportAnimationVideo(CColvexView& view);
int32_t ExportCrossFadeVideo(CColvexView& view);
