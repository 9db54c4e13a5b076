#pragma once
// File-name helpers of the drawing library, folder listings for symbol
// libraries, picture encoders, aspect rectangles, previews and metafiles.
// Paths split into drive ("C:" or a network share), directory (with its
// leading and trailing separator), file name and extension (with its dot);
// both '\' and '/' separate.
#include "platform/gdi/GdiTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

class CDC;

namespace Zeichna {

class CDxfDraw;

std::wstring AsciiUpper(std::wstring_view text);

// The four parts of a path, as the helpers below hand them out.
struct PathParts {
    std::wstring drive;
    std::wstring dir;
    std::wstring fname;
    std::wstring ext;
};
PathParts SplitPath(std::wstring_view path);

// `*` and `?` against a name, without regard to ASCII case.
bool MatchWildcardNoCase(std::wstring_view pattern, std::wstring_view name);

// A picture encoder class id in the platform's layout.
struct EncoderClsid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    bool operator==(const EncoderClsid&) const = default;
};

} // namespace Zeichna

std::wstring DxfGetExt(const std::wstring& path);
std::wstring DxfGetFName(const std::wstring& path);
std::wstring DxfGetFNameExt(const std::wstring& path);
std::wstring DxfGetDir(const std::wstring& path);
std::wstring DxfGetDrivePath(const std::wstring& path);
std::wstring DxfGetDrive(const std::wstring& path);
std::wstring DxfGetDrivePathFName(const std::wstring& path);
std::wstring DxfGetPathFNameExt(const std::wstring& path);
// File name and extension; a given, non-empty extension that differs from
// the path's replaces it.
void GetFNameExt(const std::wstring& path, std::wstring& out, const wchar_t* newExt);

// The user's documents folder with a trailing separator, created when
// missing; empty when there is none.
std::wstring DxfGetAppDataPath();
// The user's private temporary folder with a trailing separator.
std::wstring DxfGetTempPath();
// A new empty file "TMP..." in that folder; empty when it cannot be made.
std::wstring DxfGetTempFName();
// The first file (not folder) of the folder whose name matches the pattern,
// in name order without regard to case; empty when there is none.
std::wstring DxfFindFirstFile(const std::wstring& folder, const std::wstring& pattern);

void DxfGroupDlg(Zeichna::CDxfDraw* drawing);
void DxfUngroupDlg(Zeichna::CDxfDraw* drawing);

// The index of the encoder for exactly that MIME type, its class id in out;
// -1 when there is none.
int DxfGetEncoderClsid(const wchar_t* mimeType, Zeichna::EncoderClsid* out);

// Shrinks the rectangle about its centre to the aspect ratio w : h.
void DxfMatchAspectRect(RECT* rect, int w, int h);

// Draws the drawing file (".dxf" or another kind ReadIDF knows) into the
// rectangle of the device context; a file that cannot be read draws nothing.
void DxfPreview(const std::wstring& path, CDC* dc, const RECT& rect);

// Writes the whole drawing as a picture: an SVG file of that name, 2000
// units on its longer side. 1 on success; 0 without a drawing or when the
// file cannot be made or written.
int WriteEnhMetafile(Zeichna::CDxfDraw* drawing, const std::wstring& file);

// Writes the symbol library file of the ".dxf" and ".idf" drawings in the
// folder (which ends in a separator): a header line and at most 500 paths.
void MakeSymLib(const std::wstring& file, const std::wstring& folder);

// Reads a metafile's header and walks its records without drawing them.
// 1 when the file is a readable metafile, else 0 with the error shown.
int ReadMetafile(void* window, const char* path);
