#pragma once
// The video-export settings the 3D window reads when it is made: the frame
// size and rate, the camera's film and the compression options, and the
// mapping of the film onto a picture.
#include "zeichna/render/WVT.h"
#include "zeichna/render/fRect.h"

#include <cstdint>
#include <string>
#include <vector>

// The compressor's choice (profile section AVICOMPOPT). Flags: 2 data rate
// given, 4 key frames given, 8 valid.
struct VideoCompressOptions {
    uint32_t fccType = 0;
    uint32_t fccHandler = 0;
    uint32_t dwKeyFrameEvery = 0;
    uint32_t dwQuality = 0;
    uint32_t dwBytesPerSecond = 0;
    uint32_t dwFlags = 0;
    std::vector<uint8_t> format;
    std::vector<uint8_t> params;
    uint32_t dwInterleaveEvery = 0;
};

extern Zeichna::fRect g_FilmRect; // [m], the camera's film, centred on 0, y up
extern Zeichna::WVT g_FilmWVT;    // the film onto the picture in pixels
extern std::wstring g_VideoFileName;
extern VideoCompressOptions g_VideoCompressOptions;

// The frame size and rate (g_AnimWidth, g_AnimHeight, g_AnimFps) and the
// film, into film and g_FilmRect (section 3DANIMAT). A frame size or rate
// outside what the export offers (100 .. 5000 pixels, 1 .. 1000 frames per
// second) counts as missing. The film strings are written back as read.
void LoadVideoSettings(Zeichna::fRect& film);
// The six numbers of the compression options; the blocks start empty.
void LoadVideoCompressOptions();

// The world rectangle fills the view's height, centred, y up on the screen.
void FitWVTToRect(const Zeichna::fRect& world, int32_t width, int32_t height, Zeichna::WVT& wvt);
