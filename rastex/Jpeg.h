#pragma once
// JPEG files: written as baseline JFIF through libjpeg at a chosen quality;
// read into a 24-bit picture.
#include "rastex/Dib.h"
#include "rastex/FormatDialogs.h"

#include <cstdint>

struct JpgOptions {
    uint16_t version = 256;
    int32_t quality = 100; // 1 to 100
};

extern "C" {

// A new 24-bit picture, bottom row first; null without a message when the
// file cannot be read or turned into RGB. The last two arguments are unused.
HDIB ConvertJPGtoDIB(const wchar_t* path, int showDialog, uint16_t* reserved);
int ConvertDIBtoJPG(const wchar_t* path, HDIB dib, int showDialog);
int ConvertDIBtoJPGEx(const wchar_t* path, HDIB dib, JpgOptions* options);
int ConvertIsJPGFile(const wchar_t* path);

} // extern "C"

namespace rastex {

enum JpgDialogControl : int {
    kJpgQualityValue = 608,
    kJpgQualityBar = 609,
};

// The codes of a horizontal scroll bar's messages.
enum ScrollCode : int {
    kScrollLineLeft = 0,
    kScrollLineRight = 1,
    kScrollPageLeft = 2,
    kScrollPageRight = 3,
    kScrollThumbPosition = 4,
    kScrollThumbTrack = 5,
    kScrollLeftmost = 6,
    kScrollRightmost = 7,
    kScrollEnd = 8,
};

// Dialog 600 "JPEG-Conversion": works on a copy of the record, which OK
// writes back.
class JpgDialogModel : public FormatDialogModel {
public:
    explicit JpgDialogModel(JpgOptions& options) : m_options(options), m_work(options) {}
    int DialogId() const override { return kDlgJPG; }
    int Quality() const { return m_work.quality; }
    // True when the code is one the dialog handles.
    bool Scroll(int code, int position);
    void Ok() { m_options = m_work; }

private:
    JpgOptions& m_options;
    JpgOptions m_work;
};

JpgOptions& JpgRecord();

} // namespace rastex
