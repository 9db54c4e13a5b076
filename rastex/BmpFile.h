#pragma once
// BMP files: reading (40-byte and OS/2 core headers), writing, and the test
// for a BMP file. Paths are wide strings, opened as UTF-8 file names.
#include "rastex/Dib.h"

extern "C" {

// 1 for a file with "BM" and a 40- or 12-byte header, else 0.
int IsBMPFile(const wchar_t* path);
// A new packed bitmap of the file, or null after a warning. A long read
// shows its progress; after the user's Cancel there, null without a warning
// and g_bConversionCancelled 1.
HDIB ReadDIB(const wchar_t* path);
// 1 when the file header and the whole block were written, else 0. The file
// is written beside the target and takes its place at the end; a long write
// shows its progress, and the user's Cancel there gives 0 without a warning,
// no file and an existing one as it was, and g_bConversionCancelled 1.
int WriteDIB(const wchar_t* path, HDIB dib);

} // extern "C"

// The header and colour table of the BMP file open on the descriptor, as a
// new block; the descriptor is left at the pixels. Null after a warning.
HDIB ReadDIBInfo(int fd);
