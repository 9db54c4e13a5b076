#pragma once
// The list file of a batch of frame-sequence videos: entries of eight lines
// (frame folder, video file, two comment lines, first and last frame, the
// frame-name pattern and a number that only travels along).
#include <cstdint>
#include <cstdio>
#include <string>

struct FrameListEntry {
    std::wstring folder; // prefix of the frame files, ends with a separator
    std::wstring videoFile;
    std::wstring comment1, comment2;
    int32_t firstFrame = 0, lastFrame = 0;
    std::wstring pattern; // frame-name pattern, checked by the caller
    double number = 0;
};

// The next entry of an open list file; false when its first line cannot be
// read, which ends the list. Missing later lines read as empty, so an entry
// cut short at the end has no pattern. Windows separators in the two paths
// become '/'; numbers that do not read are 0.
bool ReadFrameListEntry(FILE* file, FrameListEntry& entry);
