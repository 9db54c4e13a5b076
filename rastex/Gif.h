#pragma once
// GIF files (87a and 89a): read into a 1-, 4- or 8-bit picture with every
// image drawn in file order; written with one image, a global or a local
// colour table, rows in order or interlaced, and no extension blocks.
#include "rastex/Dib.h"
#include "rastex/FormatDialogs.h"

#include <cstdint>

struct GifOptions {
    uint16_t version = 256;
    int32_t format = 87; // 87 or 89
    int32_t globalColorTable = 1;
    int32_t interlaced = 0;
    int32_t gray = 0; // handed to DIB24To8
};

extern "C" {

// A long read shows its progress; after the user's Cancel there, null
// without a warning and g_bConversionCancelled 1.
HDIB ConvertGIFtoDIB(const wchar_t* path);
int ConvertDIBtoGIF(const wchar_t* path, HDIB dib, int showDialog);
int ConvertDIBtoGIFEx(const wchar_t* path, HDIB dib, GifOptions* options);
int ConvertIsGIFFile(const wchar_t* path);

} // extern "C"

namespace rastex {

enum GifDialogControl : int {
    kGif87a = 802,
    kGif89a = 803,
    kGifGlobalTable = 804,
    kGifInterlaced = 805,
    kGifGray = 806,
};

// Dialog 800 "GIF-Conversion": edits the record it is given directly.
class GifDialogModel : public FormatDialogModel {
public:
    explicit GifDialogModel(GifOptions& options);
    int DialogId() const override { return kDlgGIF; }
    // What the dialog shows on opening.
    bool Checked(int control) const;
    bool Enabled(int control) const;
    // A click on a radio button or check box.
    void Click(int control);
    const GifOptions& Options() const { return m_options; }

private:
    GifOptions& m_options;
    bool m_grayEnabled;
};

// The library's own record, as ConvertDIBtoGIF last set it.
GifOptions& GifRecord();

} // namespace rastex
